// The limits record turned into levels: which level each record stands for, whose clocks the
// engine takes, and what the engine keeps of the previous search.
#include "engine/uSearchLimits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "console/uConsole.h"
#include "engine/analysis/uRootMoves.h"
#include "engine/uRandomEngine.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uTimeControlLevel.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"

namespace app {
namespace {
// A level's description; for a time control also the limits computed from it.
std::string Describe(const TCustomLevel* ALevel)
{
    // A fixed limit has no level for the opponent, which the cases write as "none".
    if (ALevel == nullptr)
        return "none";
    std::string text = ALevel->GetAsString();
    // The qualified name skips the virtual call and runs the base class's version, which lists the
    // computed limits instead of the clock settings.
    if (const auto* clock = dynamic_cast<const TTimeControlLevel*>(ALevel))
        text += " / " + clock->TTimeLevel::GetAsString();
    return text;
}

// One record and the levels it must give. Fill starts from a default record, so a case names only
// the fields it is about.
struct TLevelsCase {
    const char*                          Name;
    std::function<void(TSearchLimits&)> Fill;
    // 0 is White and 1 is Black, the same index as in Time and Increment.
    std::int64_t                         SideToMove;
    const char*                          Mine;
    const char*                          Opponent;
    std::uint64_t                        MyRemainMs;  // for a time control
    std::uint64_t                        OpponentRemainMs;
};

// The clocks go in as milliseconds and the descriptions show seconds. Mate is counted in moves but
// its level in plies, two to a move, so 3 becomes "WinIn 6".
const TLevelsCase cLevelsCases[] = {
    {"empty record: both clocks empty, sudden death", [](TSearchLimits&) { }, 0,
     "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0 / Time Limits: Min: 0.05 | Avg: 0 | Max: 0",
     "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0 / Time Limits: Min: 0.05 | Avg: 0 | Max: 0", 0, 0},
    {"White to move takes White's clock",
     [](TSearchLimits& ALimits) {
         // White's numbers fit 300 s / 40 moves = 7.5 s: less 0.1 s that is the average of 7.4,
         // and three times 7.5 is the maximum of 22.5.
         ALimits.Time      = {300000, 10000};
         ALimits.Increment = {0, 2000};
         ALimits.MovesToGo = 40;
     },
     0, "Time Control: Total Time: 300, Move Increment: 0, Free Time: 0, Remain Moves: 40 / Time Limits: Min: 0.05 | Avg: 7.4 | Max: 22.5",
     "Time Control: Total Time: 10, Move Increment: 2, Free Time: 0, Remain Moves: 40 / Time Limits: Min: 0.05 | Avg: 2.1 | Max: 6.6",
     300000, 10000},
    {"Black to move takes Black's clock",
     [](TSearchLimits& ALimits) {
         // With one move to go the whole clock is open to it: 10 - 0.1 = 9.9 on average and 10 -
         // 1.5 = 8.5 at most. White's 300 s give 299.9 and 298.5 in the same way.
         ALimits.Time      = {300000, 10000};
         ALimits.Increment = {0, 2000};
         ALimits.MovesToGo = 1;
     },
     1, "Time Control: Total Time: 10, Move Increment: 2, Free Time: 0, Remain Moves: 1 / Time Limits: Min: 0.05 | Avg: 9.9 | Max: 8.5",
     "Time Control: Total Time: 300, Move Increment: 0, Free Time: 0, Remain Moves: 1 / Time Limits: Min: 0.05 | Avg: 299.9 | Max: 298.5",
     10000, 300000},
    {"clocks below zero count as empty",
     [](TSearchLimits& ALimits) {
         // Each negative value is raised to 0, the moves to go included. The opponent's single
         // second gives 1 - 0.1 = 0.9 on average, while 1 - 1.5 would be negative, so its maximum
         // is 0.
         ALimits.Time      = {-5, 1000};
         ALimits.Increment = {-1, -1};
         ALimits.MovesToGo = -3;
     },
     0, "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0 / Time Limits: Min: 0.05 | Avg: 0 | Max: 0",
     "Time Control: Total Time: 1, Move Increment: 0, Free Time: 0, Remain Moves: 0 / Time Limits: Min: 0.05 | Avg: 0.9 | Max: 0", 0, 1000},
    {"depth", [](TSearchLimits& ALimits) { ALimits.Depth = 5; }, 0, "Maximal Depth: 5", "none", 0, 0},
    {"mate in moves becomes plies", [](TSearchLimits& ALimits) { ALimits.Mate = 3; }, 1, "WinIn 6", "none", 0, 0},
    {"move time", [](TSearchLimits& ALimits) { ALimits.MoveTime = 1500; }, 0, "Move Time: 1.5", "none", 0, 0},
    {"move time below zero", [](TSearchLimits& ALimits) { ALimits.MoveTime = -1; }, 0, "Move Time: 0", "none", 0, 0},
    {"nodes", [](TSearchLimits& ALimits) { ALimits.Nodes = 123456; }, 0, "Nodes 123456", "none", 0, 0},
    {"a fixed limit outweighs the clocks",
     [](TSearchLimits& ALimits) {
         // The clocks are dropped entirely: no level for the opponent, and both remaining times
         // stay 0.
         ALimits.Time  = {1000, 1000};
         ALimits.Depth = 2;
     },
     0, "Maximal Depth: 2", "none", 0, 0},
    // The byoyomi is the same for both players; nearly all of it adds to each clock's share.
    {"byoyomi adds to both clocks, also to an empty one",
     [](TSearchLimits& ALimits) {
         // Of the byoyomi 10 - 0.1 = 9.9 s can be used. Black's average is 60 - 0.1 + 9.9 = 69.8
         // and its maximum 60 - 1.5 + 9.9 = 68.4; White's empty clock leaves just the 9.9.
         ALimits.Time    = {0, 60000};
         ALimits.Byoyomi = 10000;
     },
     1, "Time Control: Total Time: 60, Move Increment: 0, Free Time: 0, Remain Moves: 0, Byoyomi: 10 / Time Limits: Min: 0.05 | Avg: 69.8 | Max: 68.4",
     "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0, Byoyomi: 10 / Time Limits: Min: 0.05 | Avg: 9.9 | Max: 9.9",
     60000, 0},
    {"a short byoyomi keeps half of itself back",
     [](TSearchLimits& ALimits) { ALimits.Byoyomi = 150; }, 0,
     "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0, Byoyomi: 0.15 / Time Limits: Min: 0.05 | Avg: 0.075 | Max: 0.075",
     "Time Control: Total Time: 0, Move Increment: 0, Free Time: 0, Remain Moves: 0, Byoyomi: 0.15 / Time Limits: Min: 0.05 | Avg: 0.075 | Max: 0.075", 0, 0},
    {"a fixed limit ignores the byoyomi",
     [](TSearchLimits& ALimits) {
         ALimits.Byoyomi  = 5000;
         ALimits.MoveTime = 1000;
     },
     0, "Move Time: 1", "none", 0, 0},
};

// An engine reporting through a UCI output into a captured console.
class SearchLimitsTest : public ::testing::Test {
protected:
    // No level is set here, unlike in a fixture that searches: these tests never call Start and
    // bring their own levels.
    SearchLimitsTest()
    {
        FOutput.SetAnalysisInfo(FEngine.AnalysisInfo());
        FEngine.SetOutput(&FOutput);
    }

    TConsoleCapture  FCapture;
    TUCIEngineOutput FOutput;  // outlives the engine, whose timer thread reads it
    TRandomEngine    FEngine;
};
}  // namespace

TEST(TSearchLimits, EachRecordStandsForItsLevels)
{
    for (const TLevelsCase& c : cLevelsCases) {
        SCOPED_TRACE(c.Name);
        TSearchLimits limits;
        c.Fill(limits);
        const TSearchLevels levels = SearchLevels(limits, c.SideToMove);
        EXPECT_EQ(Describe(levels.Mine.get()), c.Mine);
        EXPECT_EQ(Describe(levels.Opponent.get()), c.Opponent);
        // The flag and the opponent's level must agree: a time control has both, a fixed limit
        // neither.
        EXPECT_EQ(levels.TimeControl, levels.Opponent != nullptr);
        // The levels keep ticks while the table holds milliseconds, hence the conversion.
        EXPECT_EQ(levels.MyRemainTime, MsToTicks(c.MyRemainMs));
        EXPECT_EQ(levels.OpponentRemainTime, MsToTicks(c.OpponentRemainMs));
    }
}

TEST(TSearchLimits, RefusesTheLimitNoProtocolFillsYet)
{
    TSearchLimits period;
    period.Period = TSearchLimits::TPeriod {40, 300000, 0};
    try {
        // The result is of no interest, as the call has to throw. ADD_FAILURE reports the case
        // where it returns.
        SearchLevels(period, 0);
        ADD_FAILURE() << "no error";
    } catch (const ENotSupportedException& e) {
        EXPECT_STREQ(e.what(), "A time control period is not supported.");
    }
}

TEST_F(SearchLimitsTest, TheEngineTakesOverLevelsFilterAndInfiniteAnalysis)
{
    TLevelManager& manager = FEngine.LevelManager();
    TSearchLimits  clocks;
    // The engine is at the start position with White to move, so the first clock becomes its own
    // and the second the opponent's.
    clocks.Time      = {60000, 30000};
    clocks.Infinite  = true;
    // One move is in capitals on purpose: it must be accepted below as g1f3, so the filter does
    // not depend on case.
    clocks.SearchMoves = std::vector<std::string> {"e2e4", "G1F3"};
    FEngine.SetSearchLimits(clocks);
    ASSERT_NE(manager.MyLevel(), nullptr);
    ASSERT_NE(manager.OpponentLevel(), nullptr);
    // A level judges a search by its analysis info, so the engine has to hand its own to both new
    // levels.
    EXPECT_EQ(manager.MyLevel()->AnalysisInfo(), FEngine.AnalysisInfo());
    EXPECT_EQ(manager.OpponentLevel()->AnalysisInfo(), FEngine.AnalysisInfo());
    EXPECT_EQ(manager.MyRemainTime(), MsToTicks(60000));
    EXPECT_EQ(manager.OpponentRemainTime(), MsToTicks(30000));
    EXPECT_TRUE(manager.InfiniteAnalysis());
    EXPECT_TRUE(FEngine.RootMoves().AcceptMove("g1f3"));
    EXPECT_FALSE(FEngine.RootMoves().AcceptMove("d2d4"));

    // A fixed limit frees the opponent's level and leaves the clocks as the GUI last sent them;
    // the next search has no filter and no infinite analysis unless it asks again.
    TSearchLimits depth;
    depth.Depth = 4;
    FEngine.SetSearchLimits(depth);
    EXPECT_EQ(Describe(manager.MyLevel()), "Maximal Depth: 4");
    EXPECT_EQ(manager.MyLevel()->AnalysisInfo(), FEngine.AnalysisInfo());
    EXPECT_EQ(manager.OpponentLevel(), nullptr);
    EXPECT_EQ(manager.MyRemainTime(), MsToTicks(60000));
    EXPECT_FALSE(manager.InfiniteAnalysis());
    EXPECT_TRUE(FEngine.RootMoves().AcceptAll());

    // An empty searchmoves list leaves no move to search.
    depth.SearchMoves.emplace();
    FEngine.SetSearchLimits(depth);
    EXPECT_FALSE(FEngine.RootMoves().AcceptAll());
    EXPECT_FALSE(FEngine.RootMoves().AcceptMove("e2e4"));
    // Nothing is reported while debug mode is off.
    EXPECT_EQ(FCapture.Output(), "");
}

TEST_F(SearchLimitsTest, DebugModeReportsTheSideToMoveOfATimeControlOnly)
{
    FOutput.SetDebugMode(true);
    // After one move Black is to move, which gives the 1 in the expected line.
    FEngine.DoMoves("e2e4");
    // A record without any limit still counts as a time control, with two empty clocks, so it is
    // reported. The node limit after it adds no line.
    FEngine.SetSearchLimits(TSearchLimits {});
    TSearchLimits nodes;
    nodes.Nodes = 10;
    FEngine.SetSearchLimits(nodes);
    EXPECT_EQ(FCapture.Output(), "info string Debug: Side to move: 1\n");
}

TEST_F(SearchLimitsTest, AnUnusableRecordLeavesTheLevelsAlone)
{
    TLevelManager& manager = FEngine.LevelManager();
    manager.SetMyLevel(std::make_unique<TMaximalDepthLevel>());
    // Kept to compare addresses at the end: the very same level must still be in place, not an
    // equal new one.
    const TCustomLevel* before = manager.MyLevel();
    TSearchLimits twice;
    // The move time alone would make a valid new level. The two spellings of e2e4 count as
    // duplicates, so the error has to come before the manager's level is replaced.
    twice.MoveTime    = 100;
    twice.SearchMoves = std::vector<std::string> {"e2e4", "E2E4"};
    try {
        FEngine.SetSearchLimits(twice);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    TSearchLimits period;
    period.Period = TSearchLimits::TPeriod {40, 300000, 0};
    EXPECT_THROW(FEngine.SetSearchLimits(period), ENotSupportedException);
    EXPECT_EQ(manager.MyLevel(), before);
}
}  // namespace app
