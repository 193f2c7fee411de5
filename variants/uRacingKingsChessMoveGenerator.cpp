#include "variants/uRacingKingsChessMoveGenerator.h"

#include "game/uChessPosition.h"
#include "variants/uKingOfTheHillChessMoveGenerator.h"

namespace app {
namespace {
std::int64_t Sign(std::int64_t AValue)
{
    return (AValue > 0) - (AValue < 0);
}
}  // namespace

void TRacingKingsChessMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    if (FChessPosition != nullptr)
        PrepareGoal();
}

void TRacingKingsChessMoveGenerator::PrepareGoal()
{
    const TChessBoard& board = FChessPosition->Board();
    FWinSquares.fill(false);
    for (std::int64_t x = 0; x < board.SqXC(); ++x)
        FWinSquares[static_cast<std::size_t>(board.XYToI(x, board.SqY()) & 127)] = true;
    FGoalStride = board.SqXC2();
    FGoalHeight = board.SqYC();
}

bool TRacingKingsChessMoveGenerator::LineReaches(std::int64_t AFrom, std::int64_t ATarget,
                                                 std::int64_t AStep, std::int64_t AVacated) const
{
    for (std::int64_t square = AFrom + AStep; square != ATarget; square += AStep) {
        if (Squares[square] != cEmptySquare && square != AVacated)
            return false;
    }
    return true;
}

bool TRacingKingsChessMoveGenerator::GivesCheck(const TMove& AMove) const
{
    const TChessBoard& board  = FChessPosition->Board();
    const std::int64_t king   = FOpponentKingPos;
    const std::int64_t stride = board.SqXC2();
    const std::int64_t from   = AMove.FromSquare;
    const std::int64_t to     = AMove.ToSquare;
    std::int8_t        kind   = Kind(AMove.MovingPiece);
    if (IsPromotion(AMove.Kind))
        kind = AMove.Kind;
    std::int64_t kx, ky, tx, ty, fx, fy;
    board.IToXY(king, kx, ky);
    board.IToXY(to, tx, ty);
    board.IToXY(from, fx, fy);

    // The moved piece from its destination.
    const std::int64_t dx = kx - tx;
    const std::int64_t dy = ky - ty;
    switch (kind) {
    case cPawn: {
        const std::int64_t forward = AMove.MovingPiece > 0 ? 1 : -1;
        if (dy == forward && (dx == 1 || dx == -1))
            return true;
        break;
    }
    case cKnight:
        if ((dx * dx + dy * dy) == 5)
            return true;
        break;
    case cBishop:
    case cRook:
    case cQueen: {
        const bool straight = dx == 0 || dy == 0;
        const bool diagonal = dx == dy || dx == -dy;
        if ((straight && kind != cBishop) || (diagonal && kind != cRook))
            if (LineReaches(to, king, Sign(dx) + Sign(dy) * stride, from))
                return true;
        break;
    }
    default:
        break;
    }

    // A line of another slider opened by leaving the from-square.
    const std::int64_t ex = fx - kx;
    const std::int64_t ey = fy - ky;
    const bool         straight = ex == 0 || ey == 0;
    if (!straight && ex != ey && ex != -ey)
        return false;
    const std::int64_t step = Sign(ex) + Sign(ey) * stride;
    for (std::int64_t square = king + step; square != from; square += step)
        if (square == to || Squares[square] != cEmptySquare)
            return false;
    std::int64_t square = from + step;
    for (;; square += step) {
        if (square == to)
            return false;  // the moved piece blocks the line again
        if (Squares[square] != cEmptySquare)
            break;
    }
    const std::int8_t cell = Squares[square];
    if (cell == cOffBoardSquare || !IsOwn(cell))
        return false;
    const std::int8_t sliderKind = Kind(cell);
    return sliderKind == cQueen || (straight ? sliderKind == cRook : sliderKind == cBishop);
}

TMoveList* TRacingKingsChessMoveGenerator::Generate()
{
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FGoalStride || board.SqYC() != FGoalHeight)
        PrepareGoal();
    TMoveList* list = inherited::Generate();
    FWinMove         = false;
    FSide            = FChessPosition->Side();
    FOpponentKingPos = static_cast<std::int8_t>(board.FindKingPos(FSide ^ 1));
    Squares          = FChessPosition->Board().Squares().data();
    // Moves that would give check leave the list; the rest keep their order.
    list->RemoveIf([this](const TMove& AMove) {
        if (FOpponentKingPos != 0 && GivesCheck(AMove))
            return true;
        if (Kind(AMove.MovingPiece) == cKing && FWinSquares[static_cast<std::size_t>(AMove.ToSquare)])
            FWinMove = true;
        return false;
    });
    if (FWinMove)
        FScore = cWinningMoveScore;
    return list;
}

std::uint64_t TRacingKingsChessMoveGenerator::CountMoves()
{
    std::uint64_t count = 0;
    if (CountChessMoves(count, true))
        return count;
    TMoveListScope scope(*this);
    return scope.List().Count;
}
}  // namespace app
