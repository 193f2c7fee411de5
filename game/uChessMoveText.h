#pragma once

// Move text of chess and its variants: the plain form, each protocol's dialect, the other forms
// a dialect accepts, and the reader of a move text. TChessPosition's MoveToString,
// StringToMove and IsAlternativeMoveText forward here; nothing here changes the position.

#include <memory>
#include <string>

#include "game/uMoveNotation.h"

namespace app {
class TChessPosition;
struct TMove;

// Coordinates ("e2e4", "e7e8q"), drops ("N@f3"), "--" for the null move; castling as the king's
// move (onto its own rook where the destination would read as a king step), or "O-O" /
// "O-O-O" when the position's UseCastleStrings says so.
std::string            ChessMoveToString(const TChessPosition& APosition, const TMove& AMove);
std::string            ChessMoveToString(const TChessPosition& APosition, const TMove& AMove, TMoveNotation ANotation);
bool                   IsAlternativeChessMoveText(const TChessPosition& APosition, const TMove& AMove,
                                                  const std::string& AText, TMoveNotation ANotation);
std::unique_ptr<TMove> ChessStringToMove(const TChessPosition& APosition, const std::string& AMove);
}  // namespace app
