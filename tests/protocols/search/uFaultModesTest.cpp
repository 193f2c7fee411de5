#include "protocols/search/uFaultModes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace app {
namespace {
struct TMoveCase {
    const char*           Name;
    const char*           Position;
    std::set<std::string> WrongSide;  // every move the kind may pick; empty: none
    std::set<std::string> OwnSquare;
    std::string           Castle;  // castle-no-right's move: shogi's is a forbidden drop
};

void PrintTo(const TMoveCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

const TMoveCase cMoveCases[] = {
    // Black's pawn steps (a blocked one does not) and knight jumps onto empty or White's squares,
    // never onto Black's own.
    {"White to move", "k7/p7/8/n7/P7/8/1p6/K3n3 w - - 0 1", {"a7a6", "a5b7", "a5c6", "a5c4", "a5b3", "b2b1", "e1d3", "e1f3", "e1g2", "e1c2"},
     {}, ""},
    {"Black to move", "rn2k2r/8/8/8/8/8/P7/4K3 b - - 3 20", {"a2a3"}, {"a8b8", "b8a8"}, "e8g8"},
    {"Start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6", "b8a6", "b8c6", "g8f6", "g8h6"},
     {}, ""},
    // A king beside its rook would read as Chess960 castling; queen side has its right.
    {"Rook beside the king", "4k3/8/8/8/8/8/8/R3KR2 w Q - 0 1", {}, {"f1e1"}, ""},
    {"Queen side only", "4k3/8/8/8/8/8/8/R3K1NR w K - 0 1", {}, {"g1h1", "h1g1"}, "e1c1"},
    // Shogi in USI's coordinates: the second player's pawn steps and forward knight jumps (onto
    // no square of its own); moves onto the first player's own pieces; and the drops no rule
    // allows: a pawn, lance or knight onto a rank it could never leave, or a second pawn on a file.
    {"Shogi, first player", "1n2k4/4p4/9/9/9/9/9/4P4/4K4 b - 1", {"5b5c", "8a9c", "8a7c"}, {"5i5h", "5h5i"}, ""},
    {"Shogi, pawn in hand", "4k4/9/9/9/9/9/9/9/4K4 b P 1", {}, {}, "P*9a"},
    {"Shogi, second player's knight", "4k4/9/9/9/9/9/9/9/4K4 w n 2", {}, {}, "N*9i"},
    {"Shogi, second pawn", "lnsgkgsnl/9/9/9/9/9/4P4/9/4K4 b P 1", {"8a9c", "8a7c", "2a3c", "2a1c"}, {}, "P*5b"},
    {"A crazyhouse promoted piece", "k7/8/8/8/8/8/8/KQ~6[Pp] w - - 0 1", {}, {"a1b1", "b1a1"}, ""},
};

class TFaultMoves : public testing::TestWithParam<TMoveCase> {};

TEST_P(TFaultMoves, PicksOnlyMovesOfTheirKind)
{
    const TMoveCase& moves = GetParam();
    TFaultModes      faults;
    std::set<std::string> wrongSide;
    std::set<std::string> ownSquare;
    for (int i = 0; i < 200; ++i) {
        if (const std::string move = WrongSideMove(moves.Position, faults); !move.empty())
            wrongSide.insert(move);
        if (const std::string move = OwnSquareMove(moves.Position, faults); !move.empty())
            ownSquare.insert(move);
    }
    // The start position's own-square moves are too many to list: every one is checked below.
    if (std::string(moves.Name) == "Start position") {
        EXPECT_GT(ownSquare.size(), 20u);
        for (const std::string& move : ownSquare)
            EXPECT_TRUE(move[1] <= '2' && move[3] <= '2') << move;
    } else {
        EXPECT_EQ(ownSquare, moves.OwnSquare);
    }
    EXPECT_EQ(wrongSide, moves.WrongSide);
    EXPECT_EQ(ShogiPosition(moves.Position) ? ForbiddenDropMove(moves.Position) : CastleWithoutRightMove(moves.Position),
              moves.Castle);
}

INSTANTIATE_TEST_SUITE_P(Positions, TFaultMoves, testing::ValuesIn(cMoveCases));

TEST(TFaultModes, MalformedMoveTextsAndMoveNumbers)
{
    EXPECT_EQ(MalformedMove("e2e4", 0), "e2-e4");
    EXPECT_EQ(MalformedMove("e7e8q", 1), "e7e");
    EXPECT_EQ(MalformedMove("P@e4", 2), "P@e4x");
    for (const auto& [position, number] : std::vector<std::pair<std::string, std::int64_t>> {
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
             {"4k3/8/8/8/8/8/8/4K3 b - - 12 37", 37},
             {"4k3/8/8/8/8/8/8/4K3 b - -", 1},
             {"", 1}})
        EXPECT_EQ(FullMoveNumber(position), number) << position;
}

TEST(TFaultModes, StrikesOnlyItsKindFromItsMoveAtItsRate)
{
    TFaultModes faults;
    EXPECT_EQ(faults.Kind(), fkNone);
    EXPECT_FALSE(faults.Strikes(fkNone, 1));
    faults.Fault().SetValueFromString("TWO-MOVES");
    EXPECT_EQ(faults.Kind(), fkTwoMoves);
    EXPECT_FALSE(faults.Strikes(fkLateMove, 1));
    EXPECT_TRUE(faults.Strikes(fkTwoMoves, 1));
    faults.After().SetValue(5);
    EXPECT_FALSE(faults.Strikes(fkTwoMoves, 4));
    EXPECT_TRUE(faults.Strikes(fkTwoMoves, 5));
    faults.Rate().SetValue(0);
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(faults.Strikes(fkTwoMoves, 9));
}

// The same seed gives the same chances taken, whatever came before; another seed others.
TEST(TFaultModes, ASeedRepeatsTheRun)
{
    const auto run = [](std::int64_t ASeed, int APrelude) {
        TFaultModes faults;
        faults.Fault().SetValue(fkTwoMoves);
        faults.Rate().SetValue(50);
        for (int i = 0; i < APrelude; ++i)
            faults.Strikes(fkTwoMoves, 1);
        faults.Seed().SetValue(ASeed);
        std::string taken;
        for (int i = 0; i < 64; ++i)
            taken += faults.Strikes(fkTwoMoves, 1) ? '1' : '0';
        return taken;
    };
    const std::string first = run(7, 0);
    EXPECT_EQ(run(7, 13), first);
    EXPECT_NE(run(8, 0), first);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

TEST(TDelayedCall, RunsAfterItsDelayUnlessCancelled)
{
    std::atomic<int> calls {0};
    TDelayedCall     call;
    call.Start(0, [&] { ++calls; });
    for (int i = 0; i < 500 && call.Pending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), 1);
    // A minute's wait is cut short: Cancel returns at once and the call never runs.
    call.Start(60000, [&] { ++calls; });
    EXPECT_TRUE(call.Pending());
    call.Cancel();
    EXPECT_FALSE(call.Pending());
    EXPECT_EQ(calls.load(), 1);
}
}  // namespace
}  // namespace app
