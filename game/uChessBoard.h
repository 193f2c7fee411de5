#pragma once

#include <cstdint>

#include "game/uSquaredBoard.h"

namespace app {
// The board of chess and its variants: a squared board that can find pieces.
class TChessBoard : public TSquaredBoard {
public:
    // The first used square (used-square order) holding the king of APlayer; 0 when none.
    std::int64_t FindKingPos(std::int64_t APlayer) const
    {
        return FindPiecePos(APlayer == 0 ? cKing : static_cast<std::int8_t>(-cKing));
    }
    // The first used square holding exactly APiece; 0 when none.
    std::int64_t FindPiecePos(std::int8_t APiece) const;
};
}  // namespace app
