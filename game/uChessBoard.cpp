/*
 * Finds a piece by walking the used-square list in order and comparing signed codes, so the side
 * matters too.
 */
#include "game/uChessBoard.h"

namespace app {
std::int64_t TChessBoard::FindPiecePos(std::int8_t APiece) const
{
    const TSquares& squares = Squares();
    for (std::int64_t i = 0; i < UsedSquareCount(); ++i) {
        const std::int8_t square = UsedSquares()[static_cast<std::size_t>(i)];
        if (squares[static_cast<std::size_t>(square)] == APiece)
            return square;
    }
    return 0;
}
}  // namespace app
