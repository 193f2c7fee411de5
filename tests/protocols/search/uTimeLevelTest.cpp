/*
 * Checks the points at which a time-limited search stops, with the clock set by hand to the
 * millisecond on either side of each limit. The limits come from a time control of 300 s for 40
 * moves, or are fixed directly where a test needs values of its own. Each stop method is asked on
 * its own: before a new iteration, between root moves and at a node.
 */
#include "protocols/search/uTimeLevel.h"

#include <gtest/gtest.h>

#include "protocols/search/uTimeControlLevel.h"
#include "tests/protocols/search/uLevelTestHelpers.h"

namespace app {
namespace {
using test::Ms;

// 300 s for 40 moves: minimal 50 ms, average 7.4 s, maximal 22.5 s.
class TTimeLevelTest : public testing::Test, protected test::TLevelFixtureBase {
protected:
    void SetUp() override
    {
        Level.SetIncrementTime(Ms(300000));
        Level.SetMoveCount(40);
        // The limits are computed when the move index is set, so this call has to follow the time
        // and the move count.
        Level.SetMoveIndex(0);
        Level.SetAnalysisInfo(&Info);
    }

    TTimeControlLevel Level;
};

// Writes the three limits directly, bypassing any calculation from a clock.
class TFixedTimeLevel : public TTimeLevel {
public:
    TFixedTimeLevel(TTimeSpan AMinimal, TTimeSpan AAverage, TTimeSpan AMaximal)
    {
        FMinimalTime = AMinimal;
        FAverageTime = AAverage;
        FMaximalTime = AMaximal;
    }
};
}  // namespace

TEST_F(TTimeLevelTest, NoNewIterationAfterHalfTheAverage)
{
    SetElapsedMs(100000);
    EXPECT_FALSE(Level.StopDepth());  // depth 0: the first iteration always starts
    Info.SetDepth(1);
    SetElapsedMs(3700);
    EXPECT_FALSE(Level.StopDepth());  // 2 × 3.7 s is not above 7.4 s
    SetElapsedMs(3701);
    EXPECT_TRUE(Level.StopDepth());
    EXPECT_FALSE(Level.StopAnalysis());
}

TEST_F(TTimeLevelTest, RootMoveLoopLeftAtTwiceTheAverageWhenStable)
{
    Info.SetDepth(1);
    SetElapsedMs(14801);
    EXPECT_FALSE(Level.StopMove());  // depth 1
    Info.SetDepth(2);
    // Twice the average is 2 × 7.4 s = 14.8 s. Exactly that much still continues; one millisecond
    // more stops, provided the depth is at least 2.
    SetElapsedMs(14800);
    EXPECT_FALSE(Level.StopMove());
    SetElapsedMs(14801);
    EXPECT_TRUE(Level.StopMove());
    // A changed best move or a bad one, each by itself, keeps the loop running at the same elapsed
    // time.
    Info.SetChangedMove(true);
    EXPECT_FALSE(Level.StopMove());
    Info.SetChangedMove(false);
    Info.SetBadMove(true);
    EXPECT_FALSE(Level.StopMove());
}

TEST_F(TTimeLevelTest, CutAtTheMaximalTimeEvery1000Nodes)
{
    Info.SetDepth(1);
    Info.SetDepth(2);
    Info.SetNodes(2000);
    SetElapsedMs(22499);
    EXPECT_FALSE(Level.StopNode());
    SetElapsedMs(22500);
    EXPECT_TRUE(Level.StopNode());
    EXPECT_TRUE(Level.StopDepth());  // the maximal time also ends the iterations
    // The time is still up, but 2001 is not a multiple of 1000, so this node does not stop the
    // search.
    Info.SetNodes(2001);
    EXPECT_FALSE(Level.StopNode());
}

TEST_F(TTimeLevelTest, MinimalTimeComesFirst)
{
    // With an average of 0 the average rules would stop at the first millisecond, so only the
    // minimal time holds the search back, up to but not including 50 ms.
    TFixedTimeLevel level(Ms(50), 0, Ms(1000));
    level.SetAnalysisInfo(&Info);
    Info.SetDepth(2);
    SetElapsedMs(49);
    EXPECT_FALSE(level.StopDepth());
    EXPECT_FALSE(level.StopMove());
    SetElapsedMs(50);
    EXPECT_TRUE(level.StopDepth());
    EXPECT_TRUE(level.StopMove());
}

TEST(TTimeLevel, Description)
{
    TFixedTimeLevel level(Ms(50), Ms(7400), Ms(22500));
    EXPECT_EQ(level.GetAsString(), "Time Limits: Min: 0.05 | Avg: 7.4 | Max: 22.5");
}
}  // namespace app
