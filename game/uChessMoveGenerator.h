#pragma once

// Legal chess moves without making them, in two ways. The general generator (any board size,
// evaluation, every rule switch): an attack pass over the pieces of the side not to move
// records attacked squares, pins and checks; the move pass then generates the moves of the
// side to move under those constraints. Both passes accumulate the static evaluation, so one
// call gives the moves and the score. Without evaluation on 8 × 8 boards, one legal-move
// routine lists or counts the same moves from the bit sets and the check information
// (uChessCheckInfo.h); the general generator is the reference the tests compare it with.
//
// Order of moves: pieces along the board's used-square list (White forward, Black backward),
// directions in table order (see uChessGeometry.h). Variants extend the generator by
// overriding Generate (editing the finished list through TMoveList's operations) and
// CountMoves, and reuse the checks and pins the passes recorded (IsLegal, the checkers).
//
// A generator, its move stack and its position belong to one thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/uChessBits.h"
#include "game/uChessCheckInfo.h"
#include "game/uChessEvaluation.h"
#include "game/uChessGeometry.h"
#include "game/uChessTypes.h"
#include "game/uEndGameHash.h"
#include "game/uMoveGenerator.h"

namespace app {
class TChessPosition;

class TChessMoveGenerator : public TMoveGenerator {
public:
    using inherited = TMoveGenerator;

    TChessMoveGenerator();
    ~TChessMoveGenerator() override;

    // Prepares the per-board tables. REQUIRES: APosition is a TChessPosition.
    void       SetPosition(TPosition* APosition) override;
    TMoveList* Generate() override;
    void       UpdateScore() override;

    // Properties
    std::int64_t             PromotePawnTo() const { return FPromotePawnTo; }
    void                     SetPromotePawnTo(std::int64_t AValue) { FPromotePawnTo = AValue; }
    bool                     MustCapture() const { return FMustCapture; }
    void                     SetMustCapture(bool AValue) { FMustCapture = AValue; }
    bool                     MateKing() const { return FMateKing; }
    void                     SetMateKing(bool AValue) { FMateKing = AValue; }
    bool                     SelfCaptures() const { return FSelfCaptures; }
    void                     SetSelfCaptures(bool AValue) { FSelfCaptures = AValue; }
    // Off: Generate fills only the list (no score, no priorities). Perft counts this way.
    bool                     Evaluate() const { return FEvaluate; }
    void                     SetEvaluate(bool AValue) { FEvaluate = AValue; }
    // The number of moves Generate would list, without listing them (perft's last ply).
    // Fast for the chess generator itself without evaluation and for variants that count
    // on their own; otherwise it generates.
    virtual std::uint64_t    CountMoves();
    // Perft's last two plies: for each legal move the replies, counted on a copy of the bit
    // sets, castling rights and en-passant square, without making the move. Chess and the
    // variants whose rules the hooks below carry (FCountsTwoPlies); cNotCounted where the
    // caller must make the moves (other variants, no fast routine).
    // AEachMove, when given, gets the number of moves and then each move's reply count, so
    // that a caller keeping statistics of the lists sees the same numbers as when it makes
    // the moves itself.
    using TListSizeReport = void (*)(void* AContext, std::uint64_t ACount);
    static constexpr std::uint64_t cTwoPliesNotCounted = ~std::uint64_t(0);
    std::uint64_t            CountTwoPlies(TListSizeReport AEachList = nullptr, void* AContext = nullptr);
    // CountMoves uses the processor's popcnt instruction when it has one; off, the portable
    // count runs (tests switch it off to check both).
    bool                     PopCount() const { return FPopCount; }
    void                     SetPopCount(bool AValue) { FPopCount = AValue && __builtin_cpu_supports("popcnt"); }
    const TPreciseScores&    Scores() const { return FScores; }
    const TPreciseScores*    EvaluationScores() const override { return &FScores; }
    TPerftFamily             PerftFamily() const override { return FPlainChess ? pfPlainChess : pfChessFamily; }
    bool                     CanPromote() const { return FCanPromote; }
    std::int64_t             MaxPrior() const { return FMaxPrior; }
    TChessEvaluation&        Evaluation() { return *FEvaluation; }
    TChessPosition*          ChessPosition() const { return FChessPosition; }
    // Attack counts of the last generation, per side and square.
    std::uint8_t AffectedSquares(int ASide, std::int64_t ASquare) const
    {
        return FAffectedSquares[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(ASquare & 127)];
    }
    std::int8_t CheckingPiecePosition(int ASide, int AIndex) const
    {
        return FCheckingPiecePosition[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AIndex & 1)];
    }

protected:
    // What variant generators build on: the board tables, the pieces in used-square order,
    // and the checks and pins the last generation found (IsLegal, FCheckingPiecePosition).
    void PrepareTables();
    // The direction table of ASide on the current board (PrepareTables builds it).
    const TOffsetA& Directions(int ASide) const { return FOffsets[static_cast<std::size_t>(ASide & 1)]; }
    // 8 × 8 boards: the squares are those of uChessGeometry.h's bit sets.
    bool            BitBoard() const { return FBitRows; }

    void CollectPieces();
    // The squares CollectPieces found for the side, in used-square order.
    const std::int8_t* PieceSquares(int ASide) const { return FPieceSquares[static_cast<std::size_t>(ASide & 1)].data(); }
    std::int64_t       PieceCount(int ASide) const { return FPieceCount[static_cast<std::size_t>(ASide & 1)]; }
    static constexpr std::int8_t Kind(std::int8_t APiece)
    {
        return APiece < 0 ? static_cast<std::int8_t>(-APiece) : APiece;
    }
    // The chess moves of the position, counted from its bit sets into ACount (0 where the
    // position is decided); false where that cannot be done (other boards or rules, evaluating, several kings of a side; without
    // checks also pawns and castling rights of the side to move). Leaves the checkers and the
    // king's square as a generation does. AWithoutChecks: only moves that give no check.
    bool        CountChessMoves(std::uint64_t& ACount, bool AWithoutChecks = false);
    bool        IsLegal(std::int8_t ATo, std::int8_t APiece, std::int8_t AKind) const;
    bool        OnLine(std::int64_t AKing, std::int64_t AChecker, std::int64_t ATarget, bool AStrictlyBetween) const;
    bool        IsOwn(std::int8_t ACell) const { return FSide == 0 ? (ACell > 0 && ACell != cOffBoardSquare) : ACell < 0; }
    bool        IsOpponent(std::int8_t ACell) const { return FSide == 0 ? ACell < 0 : (ACell > 0 && ACell != cOffBoardSquare); }

    TMoveList*                                 FMoveList  = nullptr;
    std::uint64_t                              FMoveCount = 0;
    std::array<std::int8_t, 4>                 FFinalKPos{};  // per side: king side, queen side
    std::array<std::array<std::uint8_t, 128>, 2> FPromotionSquares{};
    std::array<std::int8_t, 128>               FDoubleSquares{};  // pawn code that may double-step
    std::unique_ptr<TEndGameHash>              FEndGameHash;  // made on first use
    std::int64_t                               FPromotePawnTo = 5;
    bool                                       FMustCapture   = false;
    bool                                       FMateKing      = true;
    bool                                       FSelfCaptures  = false;
    TPreciseScores                             FScores;
    std::array<std::uint8_t, 128>              FPinned{};
    bool                                       FCanPromote = false;
    std::array<bool, 2>                        FRemove{};
    std::array<std::int8_t, 2>                 FKingPos{};
    // Per side, the checkers: no game reaches more than two, but a position string can set up
    // more, and a king step must then stay off every checking slider's line. Eight slots hold
    // a slider on every line into the king.
    std::array<std::array<std::int8_t, 8>, 2>  FCheckingPiecePosition{};
    std::int64_t                               FMaxPrior = 0;
    TOffsetA                                   Ofst{};  // directions of FSide
    std::int64_t                               FSide    = 0;
    std::int8_t*                               Squares = nullptr;  // the position's cells
    TPreciseScore*                             FScoreOfSide = nullptr;
    std::array<std::array<std::uint8_t, 128>, 2> FAffectedSquares{};
    TChessPosition*                            FChessPosition = nullptr;
    std::unique_ptr<TChessEvaluation>          FEvaluation;
    // The slider tables chosen for this processor.
    const TSliderAttacks& Sliders() const { return *FSliders; }
    static constexpr std::uint64_t cNotCounted = cTwoPliesNotCounted;
    std::vector<std::uint32_t>                 FReplyCounts;  // CountTwoPlies's, for its report
    // Set by a variant whose lists are chess's own: CountMoves counts them as chess.
    bool                                       FListsAsChess = false;
    // Set by a variant whose game can end otherwise than by running out of moves: generating
    // and counting ask Decided first, and a decided position has no moves.
    bool                                       FMayBeDecided = false;
    // With FMayBeDecided, on 8 × 8 boards: the squares a king must stand on for the game to
    // be decided (king of the hill's centre, racing kings' last rank), so that a count asks
    // Decided only then; 0: it always asks.
    std::uint64_t                              FDecisiveKingSquares = 0;
    // With FMayBeDecided, on 8 × 8 boards: whether the game is decided in the position of
    // ABits with ASideToMove to move, asked where a king stands on FDecisiveKingSquares (the
    // two-ply count asks it of each child). Here: a king on those squares decides.
    virtual bool DecidedOn(const TChessBits& ABits, int ASideToMove) const;
    // With FMayBeDecided: whether a check that AMover gives now ends the game (three-check's
    // third); the two-ply count then counts no replies to a checking move.
    virtual bool CheckDecides(int AMover) const;
    // Whether a king of ASide stands attacked in the position of ABits.
    bool         InCheckOn(const TChessBits& ABits, int ASide) const;
    // Set by a variant whose replies the two-ply count may count through the hooks here.
    bool                                       FCountsTwoPlies = false;
    // Set by a variant whose moves do more to the bit sets than chess's and whose replies
    // are counted by a routine of its own (atomic): the two-ply count gives each child, as
    // chess's move leaves it, to CountRepliesAfter (here: cNotCounted).
    bool                                       FOwnReplies = false;
    virtual std::uint64_t CountRepliesAfter(TChessBits& AChild, const TCastles& ACastles, std::int8_t AEnPassant, const TMove& AMove,
                                            int AUs);
    // Set by a variant whose sides drop pieces from their pockets (crazyhouse): counts add the
    // drops of the side to move.
    bool                                       FDrops = false;
    // The drops of ASide in the position of ABits, from its pocket; the checkers and king
    // square of ASide as the last count of ASide left them.
    std::uint64_t CountDrops(const TChessBits& ABits, int ASide) const;
    // Set by a variant where no move may give check (racing kings). The fast routine leaves
    // such moves but castling out of the list where it can (FListedWithoutChecks after
    // Generate); the variant tests castling, and every move where it could not.
    bool                                       FNoChecks            = false;
    bool                                       FListedWithoutChecks = false;

private:
    // The passes and their routines; AMovePass = the side to move, AEvaluate = accumulate the score.
    void PrepareRowCollect();
    // The legal-move routine of the chess family on 8 × 8 boards (uChessMoveGeneratorFast.cpp):
    // AList lists the moves, otherwise they are counted; ANoChecks leaves out moves that give
    // check. cNotCounted where the general generator must decide.
    template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks> class TLegalMoves;
    template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
    static std::uint64_t RunLegalMoves(TChessMoveGenerator& AGenerator, const TChessBits& ABits, std::int8_t AEnPassant,
                                       const TCastles& ACastles);
    using TLegalMovesRunner = std::uint64_t (*)(TChessMoveGenerator&, const TChessBits&, std::int8_t, const TCastles&);
    // The instance of RunLegalMoves for this processor's slider tables and popcnt.
    TLegalMovesRunner LegalMoves(bool AList, bool ANoChecks, int AUs) const;
    bool CanGenerateFast() const;
    // Whether the routine can leave out the moves that give check for side AUs: not with
    // pawns (promotions, en passant), which it does not test; counting (AList off), not where
    // the king may castle under ACastles either. A list leaves its castlings to the variant's
    // own test.
    bool CanLeaveChecksOut(const TChessBits& ABits, int AUs, bool AList, const TCastles& ACastles) const;
    // The replies of AUs in a child of the two-ply count with the variant hooks, counted by
    // ACounter (AQuietCounter where no move may give check); cNotCounted where the caller must
    // make the moves. ACheckDecides: a child in check is decided (CheckDecides of the mover).
    std::uint64_t CountReplies(const TChessBits& AChild, std::int8_t AEnPassant, const TCastles& ACastles, int AUs,
                               bool ACheckDecides, TLegalMovesRunner ACounter, TLegalMovesRunner AQuietCounter);
    // CountTwoPlies's loop over AList, the moves of AUs: each child's replies, into
    // FReplyCounts where AEachList is given. AHooks: the variant hooks apply.
    template <bool AHooks> std::uint64_t CountChildren(const TMoveList& AList, int AUs, TListSizeReport AEachList);
    // Lists the moves with the routine above; false where the general generator must.
    bool GenerateFast();
    void RecordChecks(const TCheckInfo& AInfo, int AUs);
    template <bool AMovePass, bool AEvaluate> void RunPass();
    template <bool AMovePass, bool AEvaluate> void GeneratePieces();
    template <bool AMovePass, bool AEvaluate> void PieceMoves(std::int8_t ASquare, std::int8_t APiece);
    template <bool AMovePass, bool AEvaluate> void PawnMoves(std::int8_t ASquare, std::int8_t APiece);
    template <bool AMovePass, bool AEvaluate> void PawnTarget(std::int8_t AFrom, std::int8_t ATo,
                                                              std::int8_t APiece, std::int8_t ACaptured);
    // The cell of a step onto ATo, counted as attacked and, evaluating, as the piece's activity;
    // cOffBoardSquare when the step leaves the board.
    template <bool AEvaluate> std::int8_t StepOnto(int ATo, std::int8_t APiece, TScoreType AScoreType);
    template <bool AMovePass, bool AEvaluate> void KnightMoves(std::int8_t ASquare, std::int8_t APiece);
    template <bool AMovePass, bool AEvaluate> void SliderMoves(std::int8_t ASquare, std::int8_t APiece,
                                                               int AFirstDirection, int ALastDirection);
    template <bool AMovePass, bool AEvaluate> void KingMoves(std::int8_t ASquare, std::int8_t APiece);
    template <bool AMovePass, bool AEvaluate> void Castling(std::int8_t ASquare, std::int8_t APiece);
    template <bool AMovePass, bool AEvaluate>
    void AddMove(std::int8_t AFrom, std::int8_t ATo, std::int8_t APiece, std::int8_t ACaptured,
                 std::int8_t AKind);
    template <bool AEvaluate> void RecordCheck(std::int8_t AAttacker, std::int8_t AKingSquare, std::int8_t APiece);
    bool        EnPassantExposesKing(std::int8_t AFrom, std::int8_t ATo) const;

    // Per side and castling (king side, queen side) on 8 × 8 boards, the squares king and rook
    // cross as bit sets, worked out for the king and rook cells they were last asked for.
    struct TCastlingPaths {
        std::int8_t   King = 0, Rook = 0;  // 0: not worked out
        bool          Reachable = false;   // both destinations on the rank the walk follows
        std::uint64_t RookPath = 0, KingPath = 0;
    };
    std::array<TCastlingPaths, 4> FCastlingPaths{};
    // Per side: the squares of its pieces in used-square order (8 spare bytes for row writes).
    std::array<std::array<std::int8_t, 136>, 2> FPieceSquares{};
    std::array<std::int64_t, 2>                 FPieceCount{};
    // Boards 8 wide collect a row at a time: per row its first square and the table of its
    // used-square order; per order and occupancy mask the columns as bytes and their count.
    struct TRowOrder {
        std::array<std::uint64_t, 256> Columns;
        std::array<std::uint8_t, 256>  Count;
    };
    bool                                  FRowCollect = false;
    std::array<std::int8_t, 16>           FRowStart{};
    std::array<std::uint8_t, 16>          FRowOrderIndex{};
    std::array<TRowOrder, 2>              FRowOrders{};
    std::array<TOffsetA, 2> FOffsets{};          // both sides' direction tables
    // 8 × 8 boards: CountMoves sees them as 64-bit sets, bit y × 8 + x of each square.
    bool                          FBitRows   = false;
    std::int64_t                  FTableStart = 0;

protected:
    // Chess's own rules on chess's own position: perft may bind this class's routines
    // statically. Every variant's generator clears it in its constructor.
    bool FPlainChess = true;

private:
    bool                    FPopCount     = false;  // the processor has the popcnt instruction
    std::int64_t            FTableStride  = -1;  // board shape the tables were built for
    std::int64_t            FTableHeight  = -1;
    std::int64_t            FTableWidth   = -1;
    bool                    FEvaluate     = true;
    const TSliderAttacks*   FSliders      = &SliderAttacks();
};
}  // namespace app
