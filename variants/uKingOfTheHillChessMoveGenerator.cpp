#include "variants/uKingOfTheHillChessMoveGenerator.h"

#include "game/uChessPosition.h"

namespace app {
void TKingOfTheHillChessMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    if (FChessPosition != nullptr)
        FHill.Update(FChessPosition->Board());
}

bool TKingOfTheHillChessMoveGenerator::Decided()
{
    if (const TChessBits* bits = FChessPosition->Bits())
        return DecidedOn(*bits, FChessPosition->Side());
    const TChessBoard& board = FChessPosition->Board();
    FHill.Update(board);
    const std::int8_t* squares = board.Squares().data();
    for (const std::int8_t square : FHill.List())
        if (squares[square] == cKing || squares[square] == -cKing)
            return true;
    return false;
}

TMoveList* TKingOfTheHillChessMoveGenerator::Generate()
{
    FHill.Update(FChessPosition->Board());
    TMoveList* list = inherited::Generate();
    // A listed king step onto the hill wins. Scanning the finished list keeps chess's fast
    // generation; castling never ends on the hill.
    FWinMove = false;
    for (std::uint64_t i = 0; i < list->Count; ++i) {
        const TMove& move = list->Moves()[i];
        if ((move.MovingPiece == cKing || move.MovingPiece == -cKing) && move.Kind == mkOrdinary &&
            FHill.Contains(static_cast<std::size_t>(move.ToSquare))) {
            FWinMove = true;
            break;
        }
    }
    if (FWinMove)
        FScore = cWinningMoveScore;
    return list;
}
}  // namespace app
