#pragma once

// Move text of the shogi family: USI's form ("7g7f", "7g7f+", "P*5e"), xboard's ("c3c4",
// "b2h8+", "P@e4"), the other forms each accepts, and the reader of a move text.
// TShogiPosition's MoveToString, StringToMove and IsAlternativeMoveText forward here; nothing
// here changes the position.

#include <memory>
#include <string>

#include "game/uMoveNotation.h"

namespace app {
class TShogiPosition;
struct TMove;

std::string            ShogiMoveToString(const TShogiPosition& APosition, const TMove& AMove);
std::string            ShogiMoveToString(const TShogiPosition& APosition, const TMove& AMove, TMoveNotation ANotation);
bool                   IsAlternativeShogiMoveText(const TShogiPosition& APosition, const TMove& AMove,
                                                  const std::string& AText, TMoveNotation ANotation);
std::unique_ptr<TMove> ShogiStringToMove(const TShogiPosition& APosition, const std::string& AMove);
}  // namespace app
