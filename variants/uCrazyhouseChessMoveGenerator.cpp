#include "variants/uCrazyhouseChessMoveGenerator.h"

#include "game/uChessBits.h"
#include "game/uChessPosition.h"

namespace app {
TMoveList* TCrazyhouseChessMoveGenerator::Generate()
{
    TMoveList*                  list    = inherited::Generate();
    const TChessPosition&       position = *FChessPosition;
    const TChessCapturedPieces& pocket   = position.CapturedPieces();
    const int                   side     = position.Side();
    const auto&                 checks   = FCheckingPiecePosition[static_cast<std::size_t>(side)];
    const TChessBoard&          board    = position.Board();
    const std::int8_t*          cells    = board.Squares().data();
    const std::int8_t*          used     = board.UsedSquares().data();
    const std::int64_t          count    = board.UsedSquareCount();
    const std::int64_t          width    = board.SqXC();
    FSide = side;
    // The empty squares in the side's used-square order, once for all kinds; used squares run
    // row by row from the top, so a pawn skips the first and the last row's entries.
    std::int8_t  empty[128];
    bool         pawnRow[128];
    std::int64_t empties = 0;
    bool         any     = false;
    for (std::int8_t kind = cKing; kind >= cPawn; --kind)
        any = any || pocket.Count(side, kind) > 0;
    if (!any)
        return list;
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int64_t index  = side == 0 ? n : count - 1 - n;
        const std::int8_t  square = used[index];
        empty[empties]   = square;
        pawnRow[empties] = index >= width && index < count - width;
        empties += cells[square] == cEmptySquare;
    }
    for (std::int8_t kind = cKing; kind >= cPawn; --kind) {
        const std::int64_t pieces = pocket.Count(side, kind);
        if (pieces <= 0)
            continue;
        if (Evaluate())
            FScores.Scores[static_cast<std::size_t>(side)].Add(
                (pieces > 2 ? pieces : 2) * FEvaluation->Material[static_cast<std::size_t>(kind)] + 100, kind,
                stMaterial);
        if (checks[1] != 0)
            continue;  // double check: only the king moves
        const auto piece = static_cast<std::int8_t>(side == 0 ? kind : -kind);
        TMove*     out   = list->AddPosition();
        for (std::int64_t n = 0; n < empties; ++n) {
            const std::int8_t square = empty[n];
            if ((kind == cPawn && !pawnRow[n]) || (checks[0] != 0 && !IsLegal(square, piece, mkDrop)))
                continue;
            *out++ = TMove{sizeof(TMove), 0, square, square, piece, cEmptySquare, mkDrop, 0};
        }
        list->Commit(out);
    }
    return list;
}

std::uint64_t TCrazyhouseChessMoveGenerator::CountMoves()
{
    std::uint64_t count = 0;
    if (!CountChessMoves(count)) {
        TMoveListScope scope(*this);
        return scope.List().Count;
    }
    return count + CountDrops(*FChessPosition->Bits(), FChessPosition->Side());
}
}  // namespace app
