#include "game/uChessMoveGenerator.h"

#include <gtest/gtest.h>

#include "tests/common/uMoveTexts.h"
#include "tests/game/uChessTestPositions.h"

namespace app {
namespace {
// White's b5xc6 would take both pawns off the fifth rank and open it to the rook.
constexpr const char* cEnPassantOpensRank = "8/8/8/KPp4r/8/8/8/7k w - c6 0 1";
// Rook and knight check at once.
constexpr const char* cDoubleCheck = "4k3/8/8/8/8/5n2/8/4K2r w - - 0 1";
// The bishop covers f1, so no king-side castling; the rook covers only b1, which the king
// does not cross.
constexpr const char* cCastlingPastAttackers = "1r2k2r/8/8/8/8/8/6b1/R3K2R w KQk - 0 1";
constexpr const char* cPromotionCaptures = "1n2k3/P1P5/8/8/8/8/8/4K3 w - - 0 1";
// Queen pinned along the rank, rook along the file, pawn on the diagonal (it may take the pinner).
constexpr const char* cPinnedOnAllLines = "4k3/4r3/8/8/8/2b5/3PR3/r2QK3 w - - 0 1";
constexpr const char* cBothCastlingsAndEnPassant = "r3k2r/1b4b1/8/8/3pP3/8/1B4B1/R3K2R b KQkq e3 0 1";
// The pawn that just stepped twice gives check; taking it en passant answers it.
constexpr const char* cEnPassantTakesChecker = "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1";
constexpr const char* cEnPassantOpensRankToQueen = "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1";

// How the last plies are counted: listed, the last one counted, or the last two counted
// without making the moves in between.
enum class TLastPlies { List, Count, CountTwo };
std::uint64_t Perft(TChessPosition& APosition, TChessMoveGenerator& AGenerator, int ADepth, TLastPlies ALast = TLastPlies::List)
{
    if (ADepth == 2 && ALast == TLastPlies::CountTwo) {
        const std::uint64_t count = AGenerator.CountTwoPlies();
        EXPECT_NE(count, ~std::uint64_t(0)) << APosition.ToFENString();
        return count;
    }
    if (ADepth <= 1 && ALast != TLastPlies::List)
        return AGenerator.CountMoves();
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    if (ADepth <= 1)
        return list.Count;
    std::uint64_t sum = 0;
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.MakeRevertableMove(*move);
        sum += Perft(APosition, AGenerator, ADepth - 1, ALast);
        APosition.RevertMove(*move);
    }
    return sum;
}

std::string MoveTexts(const char* APosition, bool AEvaluate = true)
{
    auto                position = MakeChessPosition(APosition);
    TChessMoveGenerator generator;
    generator.SetEvaluate(AEvaluate);
    generator.SetPosition(position.get());
    return test::MoveTexts(generator);
}

// The fast path (no evaluation) and the general routines must list the same moves in the same
// order at every node (only the priorities differ), find the same checkers, and the fast count
// must agree with both.
void CompareGenerators(TChessPosition& APosition, TChessMoveGenerator& AFast,
                       TChessMoveGenerator& AFull, int ADepth)
{
    const bool popCount = AFast.PopCount();
    AFast.SetPopCount(false);
    const std::uint64_t portable = AFast.CountMoves();
    AFast.SetPopCount(popCount);
    const std::uint64_t counted = AFast.CountMoves();
    const auto checkers = [&APosition](const TChessMoveGenerator& AGenerator) {
        std::int8_t first  = AGenerator.CheckingPiecePosition(APosition.Side(), 0);
        std::int8_t second = AGenerator.CheckingPiecePosition(APosition.Side(), 1);
        return std::make_pair(std::min(first, second), std::max(first, second));
    };
    const auto     countedCheckers = checkers(AFast);
    TMoveListScope fast(AFast);
    TMoveListScope full(AFull);
    ASSERT_EQ(fast.List().Count, full.List().Count) << APosition.ToFENString();
    ASSERT_EQ(counted, full.List().Count) << APosition.ToFENString();
    ASSERT_EQ(portable, full.List().Count) << APosition.ToFENString();
    ASSERT_EQ(checkers(AFast), checkers(AFull)) << APosition.ToFENString();
    ASSERT_EQ(countedCheckers, checkers(AFull)) << APosition.ToFENString();
    for (std::uint64_t i = 0; i < fast.List().Count; ++i) {
        TMove a = *fast.List().Get(i);
        TMove b = *full.List().Get(i);
        a.Priority = b.Priority = 0;
        ASSERT_EQ(std::memcmp(&a, &b, sizeof(TMove)), 0) << APosition.ToFENString() << " move " << i;
    }
    if (ADepth <= 1)
        return;
    for (std::uint64_t i = 0; i < fast.List().Count; ++i) {
        const TMove move = *fast.List().Get(i);
        APosition.MakeRevertableMove(move);
        CompareGenerators(APosition, AFast, AFull, ADepth - 1);
        APosition.RevertMove(move);
    }
}

struct TPerftCase {
    const char*   Position;
    int           Depth;
    std::uint64_t Nodes;
};
void PrintTo(const TPerftCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Position << " D" << ACase.Depth;
}
// Published counts (chessprogramming.org, "Perft Results"), then positions made to try the
// legality rules, counted by Stockfish's "go perft".
constexpr TPerftCase cPerftCases[] = {
    {cStartPosition, 4, 197281},
    {cKiwipete, 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    {cEnPassantOpensRank, 3, 259},
    {cDoubleCheck, 3, 244},
    {cCastlingPastAttackers, 3, 17812},
    {cPromotionCaptures, 3, 1947},
    {cPinnedOnAllLines, 3, 3764},
    {cBothCastlingsAndEnPassant, 3, 38492},
    {cEnPassantTakesChecker, 3, 379},
    {cEnPassantOpensRankToQueen, 3, 863},
    {"8/2p5/3p4/KP5r/1R2Pp1k/8/6P1/8 b - e3 0 1", 3, 2748},
    // Four checkers, which no game reaches but a position string can set up: each king step
    // stays on a slider's line (found by the position fuzzer).
    {"8/8/8/8/8/8/krBnbNKR/1RBNnbrq w - - 0 1", 1, 0},
    // Chess960 positions of the published Chess960 perft list (rights "HFhf", the outermost
    // rooks): castling with the king or rook beside its destination.
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 3, 12189},
    {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w KQkq - 0 9", 3, 31058},
};
class TChessMoveGeneratorPerft : public testing::TestWithParam<TPerftCase> { };
}  // namespace

TEST_P(TChessMoveGeneratorPerft, MatchesPublishedCountInBothModes)
{
    for (bool evaluate : {false, true}) {
        SCOPED_TRACE(evaluate ? "evaluating" : "fast");
        auto                position = MakeChessPosition(GetParam().Position);
        TChessMoveGenerator generator;
        generator.SetEvaluate(evaluate);
        generator.SetPosition(position.get());
        EXPECT_EQ(Perft(*position, generator, GetParam().Depth), GetParam().Nodes);
        EXPECT_EQ(Perft(*position, generator, GetParam().Depth, TLastPlies::Count), GetParam().Nodes);
        // Counting two plies on copies needs the fast routine.
        if (!evaluate) {
            EXPECT_EQ(Perft(*position, generator, GetParam().Depth, TLastPlies::CountTwo), GetParam().Nodes);
        }
        EXPECT_EQ(position->ToFENString(), GetParam().Position);
    }
}
INSTANTIATE_TEST_SUITE_P(Chess, TChessMoveGeneratorPerft, testing::ValuesIn(cPerftCases));

TEST(TChessMoveGenerator, FastAndGeneralRoutinesListTheSameMoves)
{
    const char* texts[] = {cKiwipete, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                           "r1bqkbr1/p1pp1p1p/4p3/2n5/1p2Pp2/2P5/PPQP2BP/RNB2K1R b q - 1 12",
                           cEnPassantOpensRank, cDoubleCheck, cCastlingPastAttackers, cPromotionCaptures,
                           cPinnedOnAllLines, cBothCastlingsAndEnPassant, cEnPassantTakesChecker,
                           cEnPassantOpensRankToQueen,
                           "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"};
    for (const char* text : texts) {
        auto                position = MakeChessPosition(text);
        TChessMoveGenerator fast;
        TChessMoveGenerator full;
        fast.SetEvaluate(false);
        fast.SetPosition(position.get());
        full.SetPosition(position.get());
        CompareGenerators(*position, fast, full, 3);
    }
}

// Giveaway's rules on the same routines: kings are men, a capture is compulsory, a pawn may
// become a king, and castling needs no safe path.
TEST(TChessMoveGenerator, FastAndGeneralRoutinesListTheSameMovesUnderACaptureRule)
{
    const char* texts[] = {cKiwipete, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", cBothCastlingsAndEnPassant,
                           cEnPassantTakesChecker, cDoubleCheck, "2k5/P7/8/8/8/8/8/r3K2R w K - 0 1"};
    for (const char* text : texts) {
        auto                position = MakeChessPosition(text);
        TChessMoveGenerator fast;
        TChessMoveGenerator full;
        for (TChessMoveGenerator* generator : {&fast, &full}) {
            generator->SetPromotePawnTo(cKing);
            generator->SetMustCapture(true);
            generator->SetMateKing(false);
        }
        fast.SetEvaluate(false);
        fast.SetPosition(position.get());
        full.SetPosition(position.get());
        CompareGenerators(*position, fast, full, 3);
    }
}

TEST(TChessMoveGenerator, ListsMovesInBoardOrder)
{
    const std::string start =
        "d2d3 d2d4 e2e3 e2e4 c2c3 c2c4 f2f3 f2f4 b2b3 b2b4 g2g3 g2g4 a2a3 a2a4 h2h3 h2h4 "
        "b1a3 b1c3 g1f3 g1h3";
    EXPECT_EQ(MoveTexts(cStartPosition), start);
    EXPECT_EQ(MoveTexts(cStartPosition, false), start);
    // Black walks the list backwards: h1 … d1 first, pawns on its second rank, knights last.
    EXPECT_EQ(MoveTexts("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
              "d7d6 d7d5 e7e6 e7e5 c7c6 c7c5 f7f6 f7f5 b7b6 b7b5 g7g6 g7g5 a7a6 a7a5 h7h6 h7h5 "
              "b8a6 b8c6 g8f6 g8h6");
}

TEST(TChessMoveGenerator, GivesEveryMoveKindOnceAndPromotionsQueenFirst)
{
    const char* position = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";
    auto        chess    = MakeChessPosition(position);
    TChessMoveGenerator generator;
    generator.SetPosition(chess.get());
    TMoveListScope scope(generator);
    std::string    special;
    for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
        if (move->Kind != mkOrdinary)
            special += chess->MoveToString(*move) + ":" + std::to_string(move->Kind) + " ";
    EXPECT_EQ(special, "b7a8q:5 b7a8r:4 b7a8b:3 b7a8n:2 b7b8q:5 b7b8r:4 b7b8b:3 b7b8n:2 e5d6:18 e1g1:16 e1c1:17 ");
    EXPECT_TRUE(generator.CanPromote());
}

TEST(TChessMoveGenerator, RespectsChecksPinsAndCastlingRules)
{
    struct TCase {
        const char* Position;
        const char* Moves;
    };
    const TCase cases[] = {
        // en passant would expose the king along the rank (and b4 is covered by c5)
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "a5b6 a5a6 a5a4 b5b6"},
        // double check: only the king
        {"4r1k1/8/8/8/1b6/8/R7/4K3 w - - 0 1", "e1f2 e1d1 e1f1"},
        // no step back along the checking rook's line; taking the checker is fine
        {"4k3/8/8/8/8/8/4K3/4r3 w - - 0 1", "e2d3 e2f3 e2d2 e2f2 e2e1"},
        // a defended checker cannot be taken by the king
        {"4k3/8/8/8/8/3b4/4r3/4K3 w - - 0 1", "e1d1 e1f1"},
        // a slider's check is answered by blocking or by leaving its line
        {"4k3/8/8/8/8/5B2/8/r3K3 w - - 0 1", "f3d1 e1d2 e1f2 e1e2"},
        // castling: not through the attacked f1, but over the quiet queen side
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1",
         "e1f2 e1d1 e1c1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 "
         "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1"},
        // not out of check
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1e2 e1d1 e1f1"},
        // not over a piece
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1",
         "e1d2 e1f2 e1e2 e1d1 e1f1 e1g1 b1a3 b1c3 b1d2 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 "
         "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        EXPECT_EQ(MoveTexts(c.Position, true), c.Moves);
        EXPECT_EQ(MoveTexts(c.Position, false), c.Moves);
    }
}

TEST(TChessMoveGenerator, CastlesWithKingOrRookAlreadyOnTheirDestinations)
{
    struct TCase {
        const char* Position;
        const char* Castling;
        const char* After;
        const char* Read;  // the position as written back: rights as K / Q
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1",
         "4k3/8/8/8/8/8/8/6KR w K - 0 1"},
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1",
         "4k3/8/8/8/8/8/8/4K1R1 w K - 0 1"},
        {"4k3/8/8/8/8/8/8/1R1K4 w B - 0 1", "d1b1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1",
         "4k3/8/8/8/8/8/8/1R1K4 w Q - 0 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        auto                position = MakeChessPosition(c.Position);
        TChessMoveGenerator generator;
        generator.SetPosition(position.get());
        TMoveListScope scope(generator);
        const TMove*   castling = nullptr;
        for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
            if (move->Kind == mkKingSideCastle || move->Kind == mkQueenSideCastle)
                castling = move;
        ASSERT_NE(castling, nullptr);
        EXPECT_EQ(position->MoveToString(*castling), c.Castling);
        EXPECT_EQ(castling->CapturedPiece, 0);
        const THash hash = position->Hash();
        position->MakeRevertableMove(*castling);
        EXPECT_EQ(position->ToFENString(), c.After);
        EXPECT_EQ(position->Hash(), position->GetHash());
        position->RevertMove(*castling);
        EXPECT_EQ(position->ToFENString(), c.Read);
        EXPECT_EQ(position->Hash(), hash);
    }
}

TEST(TChessMoveGenerator, CompulsoryCaptureListsOnlyCaptures)
{
    auto                position = MakeChessPosition("4k3/8/8/3p4/4P3/8/8/RN2K3 w - - 0 1");
    TChessMoveGenerator generator;
    generator.SetMustCapture(true);
    generator.SetMateKing(false);
    generator.SetPosition(position.get());
    TMoveListScope scope(generator);
    ASSERT_EQ(scope.List().Count, 1u);
    EXPECT_EQ(position->MoveToString(*scope.List().Get(0)), "e4d5");
}

TEST(TChessMoveGenerator, ScoresPositionsWithTheEndgameTable)
{
    struct TCase {
        const char* Position;
        int         Result;  // 0 plain, 1 draw, 2 first wins, 3 first loses
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},     // K+Q v K is not in the table
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 1},    // K+R v K+R
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 2},    // K+Q v K+R
        {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 1", 3},    // K+R v K+Q
        {"3qk3/8/8/8/8/8/P7/3QK3 w - - 0 1", 0},   // a pawn skips the table
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        auto                position = MakeChessPosition(c.Position);
        TChessMoveGenerator generator;
        generator.SetPosition(position.get());
        TMoveListScope     scope(generator);
        const std::int64_t d = generator.Scores().Scores[0].FTotal - generator.Scores().Scores[1].FTotal;
        const std::int64_t expected[] = {d, d / 10, d + 16383, d - 16383};
        EXPECT_EQ(generator.Score(), static_cast<std::int16_t>(expected[c.Result]));
    }
    auto                start = MakeChessPosition(cStartPosition);
    TChessMoveGenerator generator;
    generator.SetPosition(start.get());
    {
        TMoveListScope scope(generator);
        EXPECT_EQ(generator.Score(), 0);
        const auto rows = generator.Scores().Rows();
        ASSERT_GT(rows.size(), 4u);
        for (const TScoreRow& row : rows)
            EXPECT_EQ(row.White, row.Black) << row.Name;
        // Eight pawns of 100 and 20 moves of mobility (bonus 10) per side.
        EXPECT_EQ(rows[4].White, 800);
        EXPECT_EQ(rows[1].White, 10);
    }
    EXPECT_EQ(generator.Evaluation().GetMoveBonus(-3), 0);
    EXPECT_EQ(generator.Evaluation().GetMoveBonus(30), 10);
    EXPECT_EQ(generator.Evaluation().GetMoveBonus(8), 7);
}
}  // namespace app
