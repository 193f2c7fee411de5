/*
 * Checks when a search is told to stop and which cause is reported. The tests set depth, nodes,
 * score or clock by hand in a shared analysis, call the update method for that point of the
 * search, and read the cause, the depth cap and the captured messages. Start comes before the
 * updates, because it clears the previous cause and takes over the depth cap. The level manager
 * supplies the limit in force and the infinite-analysis switch, which turns some of the rules off.
 */
#include "protocols/search/uStopManager.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uNoProtocolEngineOutput.h"
#include "protocols/search/uNodesLevel.h"
#include "tests/protocols/search/uLevelTestHelpers.h"

namespace app {
namespace {
TSubtreeStatus Scored(std::int16_t AScore)
{
    TSubtreeStatus status;
    status.Score      = AScore;
    status.ScoreBound = sbExact;
    status.MoveCount  = 1;
    return status;
}

// A stop manager wired as the engine wires it, with the messages it announces captured.
class TStopManagerTest : public testing::Test, protected test::TLevelFixtureBase {
protected:
    void SetUp() override
    {
        Stop.SetLevelManager(&Levels);
        Stop.SetEngineOutput(&Output);
        Stop.SetAnalysisInfo(&Info);
        // With a single move the only-move rule would end a search by itself, so the tests start
        // from a count well above one.
        Info.SetMoveCount(20);
    }
    void SetDepthLevel(int ADepth)
    {
        auto level = std::make_unique<TMaximalDepthLevel>();
        level->SetValue(ADepth);
        // SetUp handed the analysis to the stop manager before this level existed, so the level
        // has to be given it directly.
        level->SetAnalysisInfo(&Info);
        Levels.SetMyLevel(std::move(level));
    }

    // Members are destroyed in reverse order: the stop manager goes before the level manager and
    // output it points to, and the capture outlasts everything that writes.
    TConsoleCapture         Capture {true};
    TNoProtocolEngineOutput Output;
    TLevelManager           Levels;
    TStopManager            Stop;
};
}  // namespace

TEST_F(TStopManagerTest, UserAbortIsAnnouncedOncePerSearch)
{
    EXPECT_EQ(Stop.LevelMaxDepth(), 99);
    Stop.Start();
    EXPECT_EQ(Stop.Cause(), scNone);
    Stop.Abort();
    Stop.Abort();
    EXPECT_EQ(Stop.Cause(), scUserAbort);
    // The second Abort finds a cause already set and announces nothing.
    EXPECT_EQ(Capture.Output(), "Stop Cause: User Abort\n");
    Stop.Start();  // a new search may be stopped again
    EXPECT_EQ(Stop.Cause(), scNone);
    Stop.Abort();
    EXPECT_EQ(Capture.Output(), "Stop Cause: User Abort\nStop Cause: User Abort\n");
}

TEST_F(TStopManagerTest, DepthCapTakesEffectAtTheNextStart)
{
    Stop.Start();
    EXPECT_EQ(Stop.MaxDepth(), 99);
    Stop.SetLevelMaxDepth(5);
    EXPECT_EQ(Stop.MaxDepth(), 99);
    Stop.Start();
    EXPECT_EQ(Stop.MaxDepth(), 5);
    Levels.SetInfiniteAnalysis(true);  // the cap holds also in infinite analysis
    Info.SetDepth(5);
    // A selective depth below the depth would end the search as scNoIncrement, so both are set to
    // the cap of 5.
    Info.SetSelDepth(5);
    Stop.UpdateStopDepth();
    EXPECT_EQ(Stop.Cause(), scLevelOnDepth);
    EXPECT_EQ(Capture.Output(), "Stop Cause: Level On Depth\n");
}

TEST_F(TStopManagerTest, WinningMateCapsTheDepth)
{
    SetDepthLevel(50);
    Stop.Start();
    // The caps in this test and the next fit 32765 minus the score: 32765 - 32766 = -1 here, 32765
    // - 32760 = 5 there. Every depth is beyond -1, so the search ends at once although the level
    // allows 50.
    Info.AddAnalysis(Scored(32766), {"d8h4"});
    Stop.UpdateStopAnalysis();
    EXPECT_EQ(Stop.MaxDepth(), -1);
    EXPECT_EQ(Stop.Cause(), scWinScore);
    EXPECT_EQ(Capture.Output(), "Maximal Depth: -1\nStop Cause: Win Score\n");
}

TEST_F(TStopManagerTest, InfiniteAnalysisGoesOnUntilTheMateDepth)
{
    Levels.SetInfiniteAnalysis(true);
    Stop.Start();
    Info.SetDepth(3);
    Info.AddAnalysis(Scored(32760), {"e2e4"});  // mate in 4: depth cap 5
    Stop.UpdateStopAnalysis();
    EXPECT_EQ(Stop.Cause(), scNone);
    EXPECT_EQ(Stop.MaxDepth(), 5);
    // At depth 3 the cap of 5 still leaves room; depth 6 is past it, and the mate then ends even
    // an infinite analysis.
    Info.SetDepth(6);
    Stop.UpdateStopAnalysis();
    EXPECT_EQ(Stop.Cause(), scWinScore);
    // The cap is announced on each UpdateStopAnalysis call, even when it has not changed, hence
    // the repeated line.
    EXPECT_EQ(Capture.Output(), "Maximal Depth: 5\nMaximal Depth: 5\nStop Cause: Win Score\n");
}

TEST_F(TStopManagerTest, DepthRulesInOrder)
{
    struct TCase {
        const char*  Name;
        int          Depth;
        int          SelDepth;
        int          MoveCount;
        std::int16_t LastScore;  // cNoScore: no line recorded
        bool         Infinite;
        TStopCause   Cause;
    };
    // A selective depth below the depth ends the search in either mode, while a single legal move
    // ends it only outside infinite analysis. The losing scores mark the edge of that rule: -32001
    // stops, -32000 goes on. The last case reaches the level's depth of 7 with no other rule
    // applying.
    const TCase cases[] = {
        {"no increment", 3, 2, 20, cNoScore, false, scNoIncrement},
        {"no increment in infinite analysis", 3, 2, 20, cNoScore, true, scNoIncrement},
        {"only move", 3, 3, 1, cNoScore, false, scNoChoise},
        {"only move in infinite analysis", 3, 3, 1, cNoScore, true, scNone},
        {"losing mate", 3, 3, 20, -32001, false, scLoseScore},
        {"no losing mate", 3, 3, 20, -32000, false, scNone},
        {"level", 7, 7, 20, 0, false, scLevelOnDepth},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one analysis. Clearing it keeps a line recorded by one case, such as the
        // -32001, from deciding the next; Start below resets the cause in the same way.
        Info.Clear();
        SetDepthLevel(7);
        Levels.SetInfiniteAnalysis(c.Infinite);
        Stop.Start();
        Info.SetDepth(c.Depth);
        Info.SetSelDepth(c.SelDepth);
        Info.SetMoveCount(c.MoveCount);
        if (c.LastScore != cNoScore)
            Info.AddAnalysis(Scored(c.LastScore), {"e2e4"});
        Stop.UpdateStopDepth();
        EXPECT_EQ(Stop.Cause(), c.Cause);
    }
}

TEST_F(TStopManagerTest, LevelAnswersAtNodesAndMoves)
{
    auto level = std::make_unique<TNodesLevel>();
    level->SetValueType(lvtEqual);
    level->SetValue(1000);
    Levels.SetMyLevel(std::move(level));
    Stop.SetAnalysisInfo(&Info);  // hands the analysis to the level
    Stop.Start();
    Info.SetNodes(999);
    Stop.UpdateStopNode();
    Stop.UpdateStopMove();
    EXPECT_EQ(Stop.Cause(), scNone);
    Info.SetNodes(1000);
    // The node limit is reached but ignored while infinite analysis is on. Switching it off lets
    // the same count end the search, without another Start.
    Levels.SetInfiniteAnalysis(true);
    Stop.UpdateStopNode();
    EXPECT_EQ(Stop.Cause(), scNone);
    Levels.SetInfiniteAnalysis(false);
    Stop.UpdateStopNode();
    EXPECT_EQ(Stop.Cause(), scLevelOnNode);
    EXPECT_EQ(Capture.Output(), "Stop Cause: Level On Node\n");
}

TEST_F(TStopManagerTest, SpeedLimitSetsTheNodeInterval)
{
    // The intervals fit the nodes of a sixtieth of a second, rounded down, plus one: 600 / 60 + 1
    // = 11. For 0.001 the division gives 0 and the result is 1, so a very low limit stays distinct
    // from 0, which means no limit.
    Stop.SetLimitNodesPerSecond(600);
    EXPECT_EQ(Stop.SleepAfterNodes(), 11u);
    Stop.SetLimitNodesPerSecond(600);
    EXPECT_EQ(Stop.SleepAfterNodes(), 11u);
    Stop.SetLimitNodesPerSecond(0.001);  // Elo 750
    EXPECT_EQ(Stop.SleepAfterNodes(), 1u);
    Stop.SetLimitNodesPerSecond(0);
    EXPECT_EQ(Stop.SleepAfterNodes(), 0u);
    EXPECT_EQ(Stop.LimitNodesPerSecond(), 0.0);
}

TEST_F(TStopManagerTest, SpeedLimitWaitsUntilTheNodesAreDue)
{
    auto level = std::make_unique<TNodesLevel>();
    level->SetValueType(lvtEqual);
    level->SetValue(1000);
    level->SetAnalysisInfo(&Info);
    Levels.SetMyLevel(std::move(level));
    Stop.SetLimitNodesPerSecond(60);  // a check every 2 nodes
    Stop.Start();
    SetElapsedMs(1000);
    Info.SetNodes(2);  // due after 33 ms: long past, no wait
    Stop.UpdateStopNode();
    EXPECT_EQ(Stop.Cause(), scNone);
    // 2000 nodes are due after 33 s while the clock stands at 1 s: one pause of a sixtieth
    // of a second, then the level ends the search.
    Info.SetNodes(2000);
    // 2000 is past the level's 1000 and not equal to it, yet an lvtEqual level still ends the
    // search.
    Stop.UpdateStopNode();
    EXPECT_EQ(Stop.Cause(), scLevelOnNode);
}
}  // namespace app
