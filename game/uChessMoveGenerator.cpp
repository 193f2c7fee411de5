/*
 * Generates the moves of a chess position as pseudo-move passes over a mailbox board, and scores
 * the position on the way when evaluation is on. Setting a position builds tables that depend on
 * the board's size; generating then collects the pieces of both sides, tries a fast path, and
 * otherwise runs two passes. The first pass walks the side not to move and leaves attack counts,
 * pins and checking pieces behind; the second reads them to list moves for the side to move. The
 * order of the passes therefore matters, and the shared state must be cleared before they start.
 */
#include "game/uChessMoveGenerator.h"

#include <algorithm>
#include <cstring>

#include "game/uChessPosition.h"

namespace app {
TChessMoveGenerator::TChessMoveGenerator()
{
    __builtin_cpu_init();
    SetPopCount(true);
}

TChessMoveGenerator::~TChessMoveGenerator() = default;

// A null position is accepted here and simply leaves the tables unbuilt. Generate reads the
// position without testing it, so a real one must be set before generating.
void TChessMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    FChessPosition = static_cast<TChessPosition*>(APosition);
    // No board has a stride of -1, so the tables count as stale until PrepareTables records the
    // real dimensions.
    FTableStride   = -1;
    // Once set, this flag stays set: a later position with FPlainChess off does not clear it.
    FCountsTwoPlies = FCountsTwoPlies || FPlainChess;
    if (FChessPosition != nullptr)
        PrepareTables();
}

// Needs a non-null FChessPosition. Runs when a position is set and again when Generate finds that
// the stride, height or width differs from the recorded values. What is built here depends on the
// board's geometry, not on where the pieces stand.
void TChessMoveGenerator::PrepareTables()
{
    const TChessBoard& board = FChessPosition->Board();
    FCastlingPaths           = {};  // the destinations may move with the board
    if (!FEvaluation)
        FEvaluation = std::make_unique<TChessEvaluation>();
    FEvaluation->SetSquaredBoard(&board);

    const std::int64_t width  = board.SqXC();
    const std::int64_t height = board.SqYC();
    const auto         s      = static_cast<std::int8_t>(board.SqXC2());
    FTableStride = board.SqXC2();
    FTableHeight = height;
    FTableWidth  = width;

    // Both tables are indexed by square number, and that numbering changes with the board size, so
    // old marks have to go before new ones are written.
    FPromotionSquares = {};
    FDoubleSquares    = {};
    for (std::int64_t x = 0; x < width; ++x) {
        // Index 0 is White, who promotes on the highest row; index 1 is Black, who promotes on row
        // 0.
        FPromotionSquares[0][static_cast<std::size_t>(board.XYToI(x, height - 1))] = 1;
        FPromotionSquares[1][static_cast<std::size_t>(board.XYToI(x, 0))]          = 1;
        // The entry is the signed code of the pawn that may double-step from that square, so
        // PawnMoves can compare it directly with the piece. With 8 rows, row 1 gets 1 and row 6
        // gets -1; boards under 7 rows have no double step.
        if (height >= 7) {
            FDoubleSquares[static_cast<std::size_t>(board.XYToI(x, 1))]          = 1;
            FDoubleSquares[static_cast<std::size_t>(board.XYToI(x, height - 2))] = -1;
        }
    }
    // One offset table per side, so the generators can use the same direction numbers for both
    // colours. PawnMoves relies on 0 and 1 being its captures, 4 its forward step and 7 the step
    // back; 8 to 15 are the knight jumps.
    FOffsets = {DirectionTable(s, 0), DirectionTable(s, 1)};
    PrepareRowCollect();
    FTableStart = static_cast<std::int64_t>(board.StP());
    FBitRows    = width == 8 && height == 8;
    const std::int64_t kingSide  = CastlingKingColumn(width, true);
    const std::int64_t queenSide = CastlingKingColumn(width, false);
    // The order is White king side, White queen side, Black king side, Black queen side.
    FFinalKPos = {static_cast<std::int8_t>(board.XYToI(kingSide, 0)),
                  static_cast<std::int8_t>(board.XYToI(queenSide, 0)),
                  static_cast<std::int8_t>(board.XYToI(kingSide, height - 1)),
                  static_cast<std::int8_t>(board.XYToI(queenSide, height - 1))};
}

// ---------------------------------------------------------------------------------------------
// Generation

TMoveList* TChessMoveGenerator::Generate()
{
    FMoveList = inherited::Generate();
    // A decided game keeps the list as the inherited call returned it, and no pass runs.
    if (FMayBeDecided && Decided())
        return FMoveList;
    const TChessBoard& board = FChessPosition->Board();
    // A position string of another size replaces the cells: rebuild what depends on them.
    if (board.SqXC2() != FTableStride || board.SqYC() != FTableHeight || board.SqXC() != FTableWidth)
        PrepareTables();
    // This raw pointer is fetched again on each call because the cells may have been replaced
    // since the last one. It has to follow the rebuild above.
    Squares     = FChessPosition->Board().Squares().data();
    FMaxPrior   = 0;
    FCanPromote = false;
    FRemove     = {};
    FKingPos    = {};
    // Zero means "no checker" in these slots, and a zero in the first slot is what lets AddMove
    // skip its legality test. A checker left from an earlier position would wrongly filter the
    // moves.
    FCheckingPiecePosition = {};
    FListedWithoutChecks   = false;
    CollectPieces();
    // The fast path may decline by returning false. The two general passes then run on the pieces
    // already collected.
    if (CanGenerateFast() && GenerateFast())
        return FMoveList;
    // Attack counts only ever grow during the passes, so leftovers would bar the king from squares
    // that nobody attacks now.
    FAffectedSquares[0].fill(0);
    FAffectedSquares[1].fill(0);
    FPinned.fill(0);
    // Evaluation is a template argument, so the plain variant carries no scoring work in its inner
    // loops. Without evaluation FScore keeps its previous value.
    if (FEvaluate) {
        FScores.Clear();
        RunPass<false, true>();
        RunPass<true, true>();
        UpdateScore();
    } else {
        RunPass<false, false>();
        RunPass<true, false>();
    }
    return FMoveList;
}

// With AMovePass false the side not to move is walked to record attacks, pins and checks; with it
// true the side to move is walked and its moves are listed. FSide, Ofst, FMoveCount and
// FScoreOfSide are set here for the piece methods below, which depend on them.
template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::RunPass()
{
    const int sideToMove = FChessPosition->Side();
    FSide        = AMovePass ? sideToMove : sideToMove ^ 1;
    Ofst         = FOffsets[static_cast<std::size_t>(FSide)];
    FMoveCount   = 0;
    FScoreOfSide = &FScores.Scores[static_cast<std::size_t>(FSide)];
    // The second slot is filled only when RecordCheck has already seen one checker. No block or
    // capture by another piece can answer two checks at once, so the other pieces are skipped.
    if (AMovePass && FCheckingPiecePosition[static_cast<std::size_t>(FSide)][1] != 0) {
        // Double check: only the king may move.
        const std::int8_t king  = FKingPos[static_cast<std::size_t>(FSide)];
        const std::int8_t piece = Squares[king];
        if (AEvaluate)
            FScoreOfSide->Add(FEvaluation->Material[cKing], cKing, stMaterial);
        PieceMoves<AMovePass, AEvaluate>(king, piece);
    } else {
        GeneratePieces<AMovePass, AEvaluate>();
    }
    // FMoveCount is the mobility of this side. In the attack pass nothing enters the list, yet
    // AddMove still counts when evaluating.
    if (AEvaluate) {
        FScoreOfSide->Add(FEvaluation->GetMoveBonus(static_cast<std::int64_t>(FMoveCount)), stSpace);
        FScores.Complexity += static_cast<std::int64_t>(FMoveCount);
    }
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::GeneratePieces()
{
    // Pieces were collected in used-square order; Black visits them from the last.
    const std::int8_t* pieces = FPieceSquares[static_cast<std::size_t>(FSide)].data();
    const std::int64_t count  = FPieceCount[static_cast<std::size_t>(FSide)];
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int8_t square = pieces[FSide == 0 ? n : count - 1 - n];
        const std::int8_t piece  = Squares[square];
        // The range test keeps the index inside the material table: a cell code beyond the king in
        // either direction adds nothing.
        if (AEvaluate && piece <= cKing && piece >= -cKing)
            FScoreOfSide->Add(FEvaluation->Material[static_cast<std::size_t>(Kind(piece))], piece, stMaterial);
        PieceMoves<AMovePass, AEvaluate>(square, piece);
    }
}

// Prepares CollectPieces to handle a row of 8 cells at once while still yielding squares in
// used-square order. It needs exactly 8 columns, at most 16 rows and at most two different column
// orders. FRowCollect is cleared first, so each early return leaves the square-by-square scan in
// force.
void TChessMoveGenerator::PrepareRowCollect()
{
    const TChessBoard& board = FChessPosition->Board();
    FRowCollect              = false;
    if (board.SqXC() != 8 || board.SqYC() > 16)
        return;
    // Rows are consecutive in the used-square list, top row first; each has its own order.
    std::array<std::array<std::uint8_t, 8>, 2> orders{};
    std::size_t                                orderCount = 0;
    const std::int64_t                         rows       = board.SqYC();
    for (std::int64_t row = 0; row < rows; ++row) {
        std::array<std::uint8_t, 8> order{};
        for (std::size_t k = 0; k < 8; ++k) {
            std::int64_t x = 0;
            std::int64_t y = 0;
            board.IToXY(board.UsedSquares()[static_cast<std::size_t>(row * 8) + k], x, y);
            order[k] = static_cast<std::uint8_t>(x);
        }
        // Rows with the same column order share one table; a new order takes the next free slot.
        std::size_t index = 0;
        while (index < orderCount && orders[index] != order)
            ++index;
        if (index == orderCount) {
            if (orderCount == orders.size())
                return;  // more row orders than tables: scan square by square
            orders[orderCount++] = order;
        }
        FRowOrderIndex[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(index);
        FRowStart[static_cast<std::size_t>(row)] =
            static_cast<std::int8_t>(board.XYToI(0, rows - 1 - row));
    }
    // For each occupancy mask, pack the occupied columns into bytes, lowest byte first, in the
    // row's visiting order. With mask 5 (columns 0 and 2), the order 0 to 7 gives bytes 0, 2 and
    // the order 7 to 0 gives bytes 2, 0; the count is 2 in both cases. Eight columns at most means
    // the shift never exceeds 56.
    for (std::size_t index = 0; index < orderCount; ++index)
        for (std::size_t mask = 0; mask < 256; ++mask) {
            std::uint64_t columns = 0;
            std::uint8_t  count   = 0;
            for (std::size_t k = 0; k < 8; ++k)
                if ((mask >> orders[index][k]) & 1)
                    columns |= std::uint64_t(orders[index][k]) << (8 * count++);
            FRowOrders[index].Columns[mask] = columns;
            FRowOrders[index].Count[mask]   = count;
        }
    FRowCollect = true;
}

// Fills FPieceSquares and FPieceCount for both sides. Both branches must give the same order,
// since GeneratePieces takes its move order from it.
void TChessMoveGenerator::CollectPieces()
{
    const TChessBoard& board   = FChessPosition->Board();
    const std::int8_t* squares = Squares;
    std::int8_t*       white   = FPieceSquares[0].data();
    std::int8_t*       black   = FPieceSquares[1].data();
    std::int64_t       whites  = 0;
    std::int64_t       blacks  = 0;
    if (FRowCollect) {
        // A row of 8 cells is one load; its occupancy masks pick the columns in row order.
        const std::int64_t rows = board.SqYC();
        for (std::int64_t row = 0; row < rows; ++row) {
            const std::int8_t start     = FRowStart[static_cast<std::size_t>(row)];
            const __m128i     cells     = LoadRow(squares + start);
            const auto        whiteMask = static_cast<std::size_t>(RowWhite(cells));
            const auto        blackMask = static_cast<std::size_t>(RowBlack(cells));
            const TRowOrder&    order = FRowOrders[FRowOrderIndex[static_cast<std::size_t>(row)]];
            // Square numbers stay below 128, so adding the row start to every byte never carries.
            const std::uint64_t base  = std::uint64_t(static_cast<std::uint8_t>(start)) * 0x0101010101010101ULL;
            // Adding the row start turns column bytes into square numbers: columns 0 and 2 with a
            // start of 21 become squares 21 and 23.
            const std::uint64_t whiteSquares = order.Columns[whiteMask] + base;
            const std::uint64_t blackSquares = order.Columns[blackMask] + base;
            // Eight bytes are written however few pieces the row has. The count advances only by
            // the real pieces, so the next row overwrites the surplus, and the arrays need room
            // for a full 8-byte write at the last position.
            std::memcpy(white + whites, &whiteSquares, 8);
            std::memcpy(black + blacks, &blackSquares, 8);
            whites += order.Count[whiteMask];
            blacks += order.Count[blackMask];
        }
    } else {
        const std::int8_t* used  = board.UsedSquares().data();
        const std::int64_t count = board.UsedSquareCount();
        // Branch-free: every square is written, the count advances only for a piece.
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int8_t square = used[i];
            const std::int8_t cell   = squares[square];
            white[whites]            = square;
            whites += (cell > 0) & (cell != cOffBoardSquare);
            black[blacks] = square;
            blacks += cell < 0;
        }
    }
    FPieceCount = {whites, blacks};
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::PieceMoves(std::int8_t ASquare, std::int8_t APiece)
{
    switch (Kind(APiece)) {
    case cPawn:
        PawnMoves<AMovePass, AEvaluate>(ASquare, APiece);
        break;
    case cKnight:
        KnightMoves<AMovePass, AEvaluate>(ASquare, APiece);
        break;
    // Directions 0 to 3 are the bishop's, 4 to 7 the rook's, and the queen takes both ranges.
    case cBishop:
        SliderMoves<AMovePass, AEvaluate>(ASquare, APiece, 0, 3);
        break;
    case cRook:
        SliderMoves<AMovePass, AEvaluate>(ASquare, APiece, 4, 7);
        break;
    case cQueen:
        SliderMoves<AMovePass, AEvaluate>(ASquare, APiece, 0, 7);
        break;
    case cKing:
        KingMoves<AMovePass, AEvaluate>(ASquare, APiece);
        break;
    default:
        break;  // chess knows no other piece
    }
}

// Notes that the piece on AAttacker attacks the king of the side opposite FSide. The first checker
// goes in slot 0 and later ones in the next free slot; once the slots are full, further checkers
// are not stored. A second or later check weighs twice as much in the score as the first.
template <bool AEvaluate>
void TChessMoveGenerator::RecordCheck(std::int8_t AAttacker, std::int8_t AKingSquare, std::int8_t APiece)
{
    const std::size_t opponent = static_cast<std::size_t>(FSide ^ 1);
    FKingPos[opponent]         = AKingSquare;
    if (FCheckingPiecePosition[opponent][0] == 0) {
        FCheckingPiecePosition[opponent][0] = AAttacker;
        if (AEvaluate)
            FScoreOfSide->Add(-FEvaluation->KingSafety(), APiece, stAttack);
    } else {
        auto& checks = FCheckingPiecePosition[opponent];
        for (std::size_t slot = 1; slot < checks.size(); ++slot)
            if (checks[slot] == 0) {
                checks[slot] = AAttacker;
                break;
            }
        if (AEvaluate)
            FScoreOfSide->Add(-2 * FEvaluation->KingSafety(), APiece, stAttack);
    }
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::PawnTarget(std::int8_t AFrom, std::int8_t ATo, std::int8_t APiece,
                                     std::int8_t ACaptured)
{
    if (FPromotionSquares[static_cast<std::size_t>(FSide)][static_cast<std::size_t>(ATo)] != 0) {
        if (AEvaluate)
            FScoreOfSide->Add(FEvaluation->PassedPawnsWeight(), APiece, stAttack);
        // Each promotion choice becomes a move of its own, with the piece kind as the move kind.
        // If FPromotePawnTo is 5, the kinds are 5, 4, 3 and 2, in that order.
        for (std::int64_t kind = FPromotePawnTo; kind >= 2; --kind)
            AddMove<AMovePass, AEvaluate>(AFrom, ATo, APiece, ACaptured, static_cast<std::int8_t>(kind));
    } else {
        AddMove<AMovePass, AEvaluate>(AFrom, ATo, APiece, ACaptured, mkOrdinary);
    }
}

// Handles the two captures first, then the step forward and the double step. Captures count as
// attacks even when no move results, while forward steps never do, because a pawn does not attack
// the square in front of it.
template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::PawnMoves(std::int8_t ASquare, std::int8_t APiece)
{
    std::uint8_t* attacks = FAffectedSquares[static_cast<std::size_t>(FSide)].data();
    const std::uint8_t pin = AMovePass ? FPinned[static_cast<std::size_t>(ASquare)] : 0;
    for (int direction = 0; direction < 2; ++direction) {
        // Pins are consulted only in the move pass, after the attack pass has recorded them. A
        // pinned pawn may capture only along its own pin line: code 4 fits direction 0 and code 8
        // fits direction 1.
        if (pin != 0 && pin != (direction == 0 ? 4 : 8))
            continue;
        const int         to   = ASquare + Ofst[static_cast<std::size_t>(direction)];
        const std::int8_t cell = Squares[to];
        if (cell == cOffBoardSquare)
            continue;
        // Counted before looking at the cell's content: an empty square is closed to the enemy
        // king, and a friendly piece standing there is protected from it.
        ++attacks[to];
        if (AEvaluate && cell == APiece)
            FScoreOfSide->Add(FEvaluation->PawnStructureWeight(), APiece, stSafety);
        if (cell == cEmptySquare) {
            if (to == FChessPosition->EnPassant()) {
                if (AMovePass) {
                    // Only a real victim: a stray en-passant field must not conjure a pawn.
                    const int victim = to + Ofst[7];
                    // The victim stands one step behind the target, seen from the capturing pawn.
                    // The extra king test is needed because two pawns leave the same row at once,
                    // which the pin table, looking past a single piece, does not notice.
                    if (Squares[victim] != -APiece || EnPassantExposesKing(ASquare, to))
                        continue;
                }
                AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cEmptySquare, mkEnPassant);
            }
        } else if (IsOpponent(cell) || (FSelfCaptures && cell != cOffBoardSquare)) {
            // A pawn's code is 1 or -1, so this product is the king code of the other colour.
            if (FMateKing && cell == -APiece * cKing)
                RecordCheck<AEvaluate>(ASquare, to, APiece);
            if (AEvaluate)
                FScoreOfSide->Add(FEvaluation->Activity(APiece, cell), APiece, stAttack);
            PawnTarget<AMovePass, AEvaluate>(ASquare, to, APiece, cell);
        }
    }
    // Both pawns of a neighbouring pair see each other here, so the pair earns the weight twice,
    // whereas the diagonal support above is credited only to the supporting pawn.
    if (AEvaluate && FEvaluation->PawnStructureWeight() != 0) {
        if (Squares[ASquare - 1] == APiece)
            FScoreOfSide->Add(FEvaluation->PawnStructureWeight(), APiece, stSafety);
        if (Squares[ASquare + 1] == APiece)
            FScoreOfSide->Add(FEvaluation->PawnStructureWeight(), APiece, stSafety);
    }
    // Code 1 is a pin along the file, where stepping forward keeps the king covered. Any other pin
    // forbids the forward moves.
    if (pin != 0 && pin != 1)
        return;
    const int to = ASquare + Ofst[4];
    if (Squares[to] != cEmptySquare)
        return;
    if (AEvaluate)
        FScoreOfSide->Add(FEvaluation->Activity(APiece, cEmptySquare), APiece, stSpace);
    if (FPromotionSquares[static_cast<std::size_t>(FSide)][static_cast<std::size_t>(to)] != 0) {
        PawnTarget<AMovePass, AEvaluate>(ASquare, to, APiece, cEmptySquare);
        return;
    }
    AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cEmptySquare, mkOrdinary);
    // Reached only when the single step was free, so both squares on the way are known to be
    // empty.
    if (FDoubleSquares[static_cast<std::size_t>(ASquare)] == APiece) {
        const int twice = to + Ofst[4];
        if (Squares[twice] == cEmptySquare) {
            if (AEvaluate)
                FScoreOfSide->Add(FEvaluation->Activity(APiece, cEmptySquare), APiece, stSpace);
            AddMove<AMovePass, AEvaluate>(ASquare, twice, APiece, cEmptySquare, mkDoubleStep);
        }
    }
}

// Counts the attack and the activity for one step of a knight or king, and returns the cell so
// that the caller can decide about a move. Off the board nothing is counted, which also keeps the
// border out of the attack table.
template <bool AEvaluate>
inline std::int8_t TChessMoveGenerator::StepOnto(int ATo, std::int8_t APiece, TScoreType AScoreType)
{
    const std::int8_t cell = Squares[ATo];
    if (cell == cOffBoardSquare)
        return cell;
    ++FAffectedSquares[static_cast<std::size_t>(FSide)][static_cast<std::size_t>(ATo)];
    if (AEvaluate)
        FScoreOfSide->Add(FEvaluation->Activity(APiece, cell), APiece, AScoreType);
    return cell;
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::KnightMoves(std::int8_t ASquare, std::int8_t APiece)
{
    // A knight jump always leaves the line of a pin, so any pin code stops it completely.
    if (AMovePass && FPinned[static_cast<std::size_t>(ASquare)] != 0)
        return;
    for (std::size_t direction = 8; direction < 16; ++direction) {
        const int         to   = ASquare + Ofst[direction];
        const std::int8_t cell = StepOnto<AEvaluate>(to, APiece, stSpace);
        if (cell == cOffBoardSquare)
            continue;
        if (cell == cEmptySquare || FSelfCaptures) {
            AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cell, mkOrdinary);
        } else if (IsOpponent(cell)) {
            if (FMateKing && cell == (APiece < 0 ? cKing : -cKing))
                RecordCheck<AEvaluate>(ASquare, to, APiece);
            AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cell, mkOrdinary);
        }
    }
}

// Walks each ray until a piece or the border stops it. The attack pass also looks beyond the first
// enemy piece to find pins, which the move pass then obeys.
template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::SliderMoves(std::int8_t ASquare, std::int8_t APiece, int AFirstDirection,
                                      int ALastDirection)
{
    std::uint8_t*      attacks      = FAffectedSquares[static_cast<std::size_t>(FSide)].data();
    const std::uint8_t pin          = AMovePass ? FPinned[static_cast<std::size_t>(ASquare)] : 0;
    const std::int8_t  opponentKing = APiece < 0 ? cKing : static_cast<std::int8_t>(-cKing);
    for (int direction = AFirstDirection; direction <= ALastDirection; ++direction) {
        // A pinned slider may still move along its pin line, so only directions with the same code
        // remain open.
        if (pin != 0 && pin != cPinCodeOfDirection[static_cast<std::size_t>(direction)])
            continue;
        const std::int8_t step = Ofst[static_cast<std::size_t>(direction)];
        int               to   = ASquare;
        for (;;) {
            to += step;
            const std::int8_t cell = Squares[to];
            if (cell == cOffBoardSquare)
                break;
            ++attacks[to];
            if (AEvaluate)
                FScoreOfSide->Add(FEvaluation->Activity(APiece, cell), APiece, stSpace);
            if (cell == cEmptySquare) {
                AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cEmptySquare, mkOrdinary);
                continue;
            }
            // The friendly piece was already counted as attacked above, which is how a protected
            // piece becomes untouchable for the enemy king.
            if (!IsOpponent(cell)) {
                if (FSelfCaptures)
                    AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cell, mkOrdinary);
                break;
            }
            // The ray ends at the king, so the squares behind it are not marked as attacked.
            // IsLegal makes up for this by refusing king moves anywhere on a checking slider's
            // line.
            if (cell == opponentKing && FMateKing) {
                RecordCheck<AEvaluate>(ASquare, to, APiece);
                break;
            }
            AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cell, mkOrdinary);
            if (AMovePass)
                break;  // nothing the move pass needs lies behind the first piece
            // Look behind the first piece for the king it may shield.
            const std::int8_t hit = to;
            for (;;) {
                to += step;
                const std::int8_t behind = Squares[to];
                if (behind == cEmptySquare)
                    continue;
                // Only the king directly behind, with nothing but empty squares between, makes the
                // first piece pinned. The code is stored in the pinned side's own direction terms,
                // because that side's pass reads it.
                if (behind == opponentKing && FMateKing)
                    FPinned[static_cast<std::size_t>(hit)] =
                        cPinCodeForOpponent[static_cast<std::size_t>(direction)];
                break;
            }
            break;
        }
    }
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::KingMoves(std::int8_t ASquare, std::int8_t APiece)
{
    const std::uint8_t* opponentAttacks = FAffectedSquares[static_cast<std::size_t>(FSide ^ 1)].data();
    const std::int8_t   opponentKing    = APiece < 0 ? cKing : static_cast<std::int8_t>(-cKing);
    for (std::size_t direction = 0; direction < 8; ++direction) {
        const int         to   = ASquare + Ofst[direction];
        const std::int8_t cell = StepOnto<AEvaluate>(to, APiece, stSafety);
        if (cell == cOffBoardSquare)
            continue;
        if (cell != cEmptySquare && !IsOpponent(cell) && !FSelfCaptures)
            continue;
        // In the attack pass the other side's counts are still zero, so the king ranges freely
        // there; in the move pass they are complete. StepOnto has already counted the square, so
        // even a forbidden step keeps the enemy king away.
        if (FMateKing && opponentAttacks[to] != 0)
            continue;
        if (FMateKing && cell == opponentKing)
            RecordCheck<AEvaluate>(ASquare, to, APiece);
        AddMove<AMovePass, AEvaluate>(ASquare, to, APiece, cell, mkOrdinary);
    }
    // In the attack pass castling only counts towards mobility.
    if (AMovePass || AEvaluate)
        Castling<AMovePass, AEvaluate>(ASquare, APiece);
}

template <bool AMovePass, bool AEvaluate>
void TChessMoveGenerator::Castling(std::int8_t ASquare, std::int8_t APiece)
{
    const std::uint8_t* opponentAttacks = FAffectedSquares[static_cast<std::size_t>(FSide ^ 1)].data();
    // A king in check may not castle. The squares on its path are tested through the first
    // callback given to Castle, and the second receives each castling move it finds. Both tests
    // apply only while FMateKing is on.
    if (FMateKing && opponentAttacks[ASquare] != 0)
        return;
    Castle(Squares, ASquare, FChessPosition->Castles(), static_cast<int>(FSide), FFinalKPos, FMateKing,
           [&](int ASquareOnPath) { return FMateKing && opponentAttacks[ASquareOnPath] != 0; },
           [&](int ADestination, std::int8_t AKind) {
               AddMove<AMovePass, AEvaluate>(ASquare, static_cast<std::int8_t>(ADestination), APiece, cEmptySquare,
                                             AKind);
           });
}

// ---------------------------------------------------------------------------------------------
// Adding moves

template <bool AMovePass, bool AEvaluate>
inline void TChessMoveGenerator::AddMove(std::int8_t AFrom, std::int8_t ATo, std::int8_t APiece,
                                         std::int8_t ACaptured, std::int8_t AKind)
{
    if (!AMovePass && !AEvaluate)
        return;  // only mobility would count it
    // The first capture throws away the quiet moves gathered so far and restarts the count; from
    // then on quiet moves are dropped. The flag is kept per side because both passes count moves.
    if (FMustCapture) [[unlikely]] {
        const bool capture = ACaptured != cEmptySquare || AKind == mkEnPassant;
        bool&      removed = FRemove[static_cast<std::size_t>(FSide)];
        if (capture && !removed) {
            removed    = true;
            FMoveCount = 0;
            if (AMovePass)
                FMoveList->Clear();
        } else if (!capture && removed) {
            return;
        }
    }
    if (AMovePass) {
        // Without a check the pin and attack tests in the piece methods have already done the
        // filtering, so the costlier legality test runs only when a checker is recorded.
        if (FMateKing && FCheckingPiecePosition[static_cast<std::size_t>(FSide)][0] != 0 &&
            !IsLegal(ATo, APiece, AKind))
            return;
        std::uint8_t priority = 0;
        if (AEvaluate) {
            const auto&         material        = FEvaluation->Material;
            const std::uint8_t* opponentAttacks = FAffectedSquares[static_cast<std::size_t>(FSide ^ 1)].data();
            const std::int64_t  moving   = material[static_cast<std::size_t>(Kind(APiece) <= cKing ? Kind(APiece) : 0)];
            const std::int64_t  attacked = opponentAttacks[static_cast<std::size_t>(ATo)];
            std::int64_t        value    = 0;
            // The byte conversion below turns -128 into 128, so an even trade starts one above the
            // quiet baseline of 127. Taking a piece worth 900 with one worth 100 on an attacked
            // square gives 25 - 128 = -103, stored as 153; the reverse gives -25 - 128 = -153,
            // stored as 103, among the quiet moves.
            if (ACaptured != cEmptySquare) {
                const std::int8_t  kind     = Kind(ACaptured);
                const std::int64_t captured = material[static_cast<std::size_t>(kind <= cKing ? kind : 0)];
                value = attacked != 0 ? (captured - moving) / 32 - 128 : captured / 32 - 128;
            } else if (attacked != 0) {
                value = 127 - 2 * attacked - moving / 32;
            } else {
                value = FEvaluation->Pri[static_cast<std::size_t>(ATo)] -
                        FEvaluation->Pri[static_cast<std::size_t>(AFrom)] + 127;
            }
            // AKind is the new piece's kind here, so the gain in material raises the priority:
            // from 100 to 900 adds 25.
            if (IsPromotion(AKind)) {
                value += (material[static_cast<std::size_t>(AKind <= cKing ? AKind : 0)] - moving) / 32;
                FCanPromote = true;
            }
            priority = static_cast<std::uint8_t>(value);
            if (priority > FMaxPrior)
                FMaxPrior = priority;
        }
        TMove* move = FMoveList->Add(sizeof(TMove));
        const TMove record = {sizeof(TMove), priority, AFrom, ATo, APiece, ACaptured, AKind, 0};
        *move = record;
    }
    ++FMoveCount;
}

// Tells whether ATarget lies on the line through king and checker, on either side of the king, or
// strictly between the two if asked. The king and checker must share a row, column or diagonal for
// the sign steps to describe that line. King (4,0), checker (4,7) and target (4,3) give step
// (0,1), m = 3 and distance 7, so the target is between.
bool TChessMoveGenerator::OnLine(std::int64_t AKing, std::int64_t AChecker, std::int64_t ATarget,
                                 bool AStrictlyBetween) const
{
    const TChessBoard& board = FChessPosition->Board();
    std::int64_t kx, ky, cx, cy, tx, ty;
    board.IToXY(AKing, kx, ky);
    board.IToXY(AChecker, cx, cy);
    board.IToXY(ATarget, tx, ty);
    const std::int64_t sx = (cx > kx) - (cx < kx);
    const std::int64_t sy = (cy > ky) - (cy < ky);
    const std::int64_t dx = tx - kx;
    const std::int64_t dy = ty - ky;
    // ATarget = K + m × (sx, sy) for some m ≠ 0.
    std::int64_t m = 0;
    if (sx != 0)
        m = dx / sx;
    else if (sy != 0)
        m = dy / sy;
    // m is 0 for the king's own square, and the comparison rejects a target off the line, such as
    // (5,3) in a column check.
    if (m == 0 || dx != m * sx || dy != m * sy)
        return false;
    if (!AStrictlyBetween)
        return true;
    // A negative m lies behind the king as seen from the checker, and m equal to the distance is
    // the checker itself.
    const std::int64_t distance = sx != 0 ? (cx - kx) / sx : (cy - ky) / sy;
    return m > 0 && m < distance;
}

// Decides whether a move answers the recorded check, so slot 0 must be filled. Other pieces reach
// this point only in single check, as RunPass limits double check to the king.
bool TChessMoveGenerator::IsLegal(std::int8_t ATo, std::int8_t APiece, std::int8_t AKind) const
{
    const auto&       checks  = FCheckingPiecePosition[static_cast<std::size_t>(FSide)];
    const std::int8_t king    = FKingPos[static_cast<std::size_t>(FSide)];
    const std::int8_t checker = checks[0];
    auto isSlider = [this](std::int8_t ASquare) {
        const std::int8_t kind = Kind(Squares[ASquare]);
        return kind == cBishop || kind == cRook || kind == cQueen;
    };
    if (Kind(APiece) != cKing) {
        // An en passant capture removes a pawn that is not on the target square, so the checker is
        // looked for one step behind it. Otherwise the move must take the checker or, against a
        // slider, block its line.
        if ((AKind == mkEnPassant && ATo + Ofst[7] == checker) || ATo == checker)
            return true;
        return isSlider(checker) && OnLine(king, checker, ATo, true);
    }
    // The king stays off the line of every checking slider; taking a checker removes its line.
    for (const std::int8_t attacker : checks)
        if (attacker != 0 && attacker != ATo && isSlider(attacker) && OnLine(king, attacker, ATo, false))
            return false;
    return true;
}

bool TChessMoveGenerator::EnPassantExposesKing(std::int8_t AFrom, std::int8_t ATo) const
{
    const TChessBoard& board = FChessPosition->Board();
    // The king is looked up on the board because RecordCheck sets FKingPos only when there is a
    // check. A result of 0 means no king was found, and then nothing can be exposed.
    const std::int64_t king  = board.FindPiecePos(Squares[AFrom] < 0 ? static_cast<std::int8_t>(-cKing) : cKing);
    if (king == 0 || !FMateKing)
        return false;
    return EnPassantOpensRow(Squares, board, static_cast<int>(king), AFrom, ATo + Ofst[7],
                             TSides(Squares[AFrom] < 0 ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------
// Score

void TChessMoveGenerator::UpdateScore()
{
    const std::int64_t white = FScores.Scores[0].FTotal;
    const std::int64_t black = FScores.Scores[1].FTotal;
    const std::int64_t d     = white - black;
    TEndGameResult     result = erUnknown;
    // Only when both totals are this low are the pieces counted for the endgame lookup, which
    // spares fuller positions the board scan.
    if (white <= 1350 && black <= 1350) {
        TPieceCounts       counts{};
        bool               unknown = false;
        const TChessBoard& board   = FChessPosition->Board();
        for (std::int64_t i = 0; i < board.UsedSquareCount() && !unknown; ++i) {
            const std::int8_t cell = Squares[board.UsedSquares()[static_cast<std::size_t>(i)]];
            if (!PieceOnSquare(cell))
                continue;
            // The range test comes before the increment, so an odd code never indexes the counts.
            // Adding 6 makes the index non-negative: -5 becomes 1 and 5 becomes 11. A pawn or a
            // third identical piece ends the scan without a lookup.
            if (cell == cPawn || cell == -cPawn || cell > cKing || cell < -cKing ||
                ++counts[static_cast<std::size_t>(cell + 6)] >= 3)
                unknown = true;
        }
        if (!unknown) {
            // Built at the first endgame that needs it and kept for later calls.
            if (!FEndGameHash)
                FEndGameHash = std::make_unique<TEndGameHash>();
            result = FEndGameHash->Find(counts);
        }
    }
    std::int64_t score = d;
    // The score is White's total minus Black's, whoever is to move. A drawn ending keeps a tenth
    // of the difference, so 250 becomes 25, and a decided one is shifted by 16383, which still
    // leaves 16384 points up to the 16-bit limit of 32767.
    switch (result) {
    case erLowMaterial: score = 0; break;
    case erDraw: score = d / 10; break;
    case erFirstWin: score = d + 16383; break;
    case erFirstLose: score = d - 16383; break;
    default: break;
    }
    FScore = static_cast<std::int16_t>(score);
}
}  // namespace app
