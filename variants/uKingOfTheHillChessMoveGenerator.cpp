#include "variants/uKingOfTheHillChessMoveGenerator.h"

#include "game/uChessPosition.h"

namespace app {
void TKingOfTheHillChessMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    if (FChessPosition != nullptr)
        PrepareHill();
}

void TKingOfTheHillChessMoveGenerator::PrepareHill()
{
    const TChessBoard& board = FChessPosition->Board();
    const std::int64_t w     = board.SqXC();
    const std::int64_t h     = board.SqYC();
    FHillSquares.fill(false);
    std::size_t n = 0;
    for (const std::int64_t x : {(w - 1) / 2, w / 2})
        for (const std::int64_t y : {(h - 1) / 2, h / 2}) {
            FHill[n++] = static_cast<std::int8_t>(board.XYToI(x, y));
            FHillSquares[static_cast<std::size_t>(board.XYToI(x, y) & 127)] = true;
        }
    FHillStride = board.SqXC2();
    FHillHeight = h;
}

bool TKingOfTheHillChessMoveGenerator::Decided()
{
    if (const TChessBits* bits = FChessPosition->Bits())
        return DecidedOn(*bits, FChessPosition->Side());
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FHillStride || board.SqYC() != FHillHeight)
        PrepareHill();
    // Odd boards have fewer than four hill squares; the list repeats them.
    const std::int8_t* squares = board.Squares().data();
    for (const std::int8_t square : FHill)
        if (squares[square] == cKing || squares[square] == -cKing)
            return true;
    return false;
}

TMoveList* TKingOfTheHillChessMoveGenerator::Generate()
{
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FHillStride || board.SqYC() != FHillHeight)
        PrepareHill();
    TMoveList* list = inherited::Generate();
    // A listed king step onto the hill wins. Scanning the finished list keeps chess's fast
    // generation; castling never ends on the hill.
    FWinMove = false;
    for (std::uint64_t i = 0; i < list->Count; ++i) {
        const TMove& move = list->Moves()[i];
        if ((move.MovingPiece == cKing || move.MovingPiece == -cKing) && move.Kind == mkOrdinary &&
            FHillSquares[static_cast<std::size_t>(move.ToSquare)]) {
            FWinMove = true;
            break;
        }
    }
    if (FWinMove)
        FScore = cWinningMoveScore;
    return list;
}
}  // namespace app
