#include "variants/uCrazyhouseChessMoveGenerator.h"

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
        // Used squares run row by row from the top: a pawn skips the first and the last row.
        const std::int64_t first = kind == cPawn ? width : 0;
        const std::int64_t last  = kind == cPawn ? count - width : count;
        TMove*             out   = list->FAddMovePointer;
        for (std::int64_t n = first; n < last; ++n) {
            const std::int8_t square = used[side == 0 ? n : count - 1 - n];
            if (cells[square] != cEmptySquare)
                continue;
            if (checks[0] != 0 && !IsLegal(square, piece, mkDrop))
                continue;
            *out++ = TMove{sizeof(TMove), 0, square, square, piece, cEmptySquare, mkDrop, 0};
        }
        const auto added = static_cast<std::uint64_t>(out - list->FAddMovePointer);
        list->FAddMovePointer = out;
        list->Count += added;
        list->Size += added * sizeof(TMove);
    }
    return list;
}
}  // namespace app
