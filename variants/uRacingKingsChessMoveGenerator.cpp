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
        FGoal.Update(FChessPosition->Board());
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

bool TRacingKingsChessMoveGenerator::Decided()
{
    const TChessBoard& board = FChessPosition->Board();
    FGoal.Update(board);
    if (const TChessBits* bits = FChessPosition->Bits(); bits != nullptr)
        return DecidedOn(*bits, FChessPosition->Side());
    const std::int8_t* squares = board.Squares().data();
    bool               arrived[2] = {false, false};
    for (const std::int8_t square : FGoal.List())
        if (squares[square] == cKing || squares[square] == -cKing)
            arrived[squares[square] < 0 ? 1 : 0] = true;
    if (!arrived[0] && !arrived[1])
        return false;
    if (arrived[1] || FChessPosition->Side() == 0)
        return true;
    // White got there first: Black draws if its king can step onto the last rank too. No
    // move may give check, so a king step is legal exactly where White does not attack.
    const std::int64_t king = board.FindKingPos(1);
    if (king == 0)
        return true;
    const auto     stride  = static_cast<int>(board.SqXC2());
    const TOffsetA offsets = DirectionTable(stride, 1);
    auto*          cells   = FChessPosition->Board().Squares().data();
    cells[king]            = cEmptySquare;  // the king no longer shields the squares behind it
    bool caughtUp          = false;
    for (std::size_t d = 0; d < 8 && !caughtUp; ++d) {
        const int         target = static_cast<int>(king) + offsets[d];
        const std::int8_t cell   = cells[target];
        caughtUp = FGoal.Contains(static_cast<std::size_t>(target & 127)) && cell != cOffBoardSquare && cell >= 0 &&
                   !Attacked(cells, target, offsets, TSides(1));
    }
    cells[king] = static_cast<std::int8_t>(-cKing);
    return !caughtUp;
}

bool TRacingKingsChessMoveGenerator::DecidedOn(const TChessBits& ABits, int ASideToMove) const
{
    const std::uint64_t arrived = ABits.ByKind[cKing] & FDecisiveKingSquares;
    if (arrived == 0)
        return false;  // most positions of a race: no king at the goal
    const std::uint64_t blackKings = ABits.Pieces(1, cKing);
    if ((arrived & blackKings) != 0 || ASideToMove == 0 || blackKings == 0)
        return true;
    // White got there first: Black draws if its king can step onto the last rank too, as
    // Decided says.
    const int           king   = __builtin_ctzll(blackKings);
    const TAttackers    white(ABits, 1);
    const std::uint64_t lifted = white.Occupied & ~blackKings;
    for (std::uint64_t steps = cBitGeometry.King[static_cast<std::size_t>(king)] & FDecisiveKingSquares & ~ABits.ByColor[1];
         steps != 0; steps &= steps - 1) {
        const int  to       = __builtin_ctzll(steps);
        const bool attacked = Sliders().Indexing() == TSliderIndexing::Pext
                                  ? white.Attack<TSliderIndexing::Pext>(Sliders(), to, lifted)
                                  : white.Attack<TSliderIndexing::Magic>(Sliders(), to, lifted);
        if (!attacked)
            return false;
    }
    return true;
}

TMoveList* TRacingKingsChessMoveGenerator::Generate()
{
    const TChessBoard& board = FChessPosition->Board();
    TMoveList* list = inherited::Generate();
    FWinMove         = false;
    // Moves that would give check leave the list; the rest keep their order. The fast routine
    // has left out all but castling.
    const auto tested = [this](const TMove& AMove) {
        return !FListedWithoutChecks || AMove.Kind == mkKingSideCastle || AMove.Kind == mkQueenSideCastle;
    };
    bool anyTested = false;
    for (std::uint64_t i = 0; i < list->Count && !anyTested; ++i)
        anyTested = tested(list->Moves()[i]);
    if (anyTested) {
        FSide            = FChessPosition->Side();
        FOpponentKingPos = static_cast<std::int8_t>(board.FindKingPos(FSide ^ 1));
        Squares          = FChessPosition->Board().Squares().data();
        list->RemoveIf([&](const TMove& AMove) { return tested(AMove) && FOpponentKingPos != 0 && GivesCheck(AMove); });
    }
    for (std::uint64_t i = 0; i < list->Count && !FWinMove; ++i) {
        const TMove& move = list->Moves()[i];
        FWinMove          = Kind(move.MovingPiece) == cKing && FGoal.Contains(static_cast<std::size_t>(move.ToSquare));
    }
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
