/*
 * Checks the record of a running search: its analysis lines, the best and current move, the time
 * and nodes of closed depths, and the estimates made from them. Most tests use a fixture whose
 * record reads a fake timer, so time passes only when a test advances it. Values are set as a
 * search would report them, and a change of depth turns the running totals into figures for the
 * depth just closed. The order of calls therefore matters: time and nodes must be set before the
 * SetDepth that closes their depth.
 */
#include "engine/analysis/uAnalysisInfo.h"

#include <gtest/gtest.h>

#include "tests/engine/analysis/uFakeTimer.h"

namespace app {
namespace {
using test::Ms;

TSubtreeStatus Status(std::int16_t AScore, std::uint8_t AMoveCount)
{
    TSubtreeStatus status;
    status.Score      = AScore;
    status.ScoreBound = sbExact;
    // The number of moves to show from the line; it may be smaller than the number of moves handed
    // over with it.
    status.MoveCount  = AMoveCount;
    return status;
}

class TAnalysisInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(MainTimer().Frequency(), 1000000000u);  // Ms() counts nanosecond ticks
        // Clear stops the stopwatch, so the restart has to come after it. From here the elapsed
        // time is the sum of the test's AdvanceMs calls.
        Info.Clear();
        Info.ElapsedTime().Restart();
    }

    // Declared before Info, which is built with it and must be destroyed first.
    test::TFakeTimer Timer;
    TAnalysisInfo    Info {Timer};
};
}  // namespace

TEST(TAnalysis, NodesPerSecondRoundsHalfUp)
{
    TAnalysis line;
    line.Nodes = 3;
    EXPECT_EQ(line.NodesPerSecond(1000), 0u);  // no time passed
    line.ElapsedTime = 2000;                   // 2 s at 1000 ticks per second: 1.5 → 2
    EXPECT_EQ(line.NodesPerSecond(1000), 2u);
    line.ElapsedTime = 3000;  // 1 node per second exactly
    EXPECT_EQ(line.NodesPerSecond(1000), 1u);
    line.Nodes       = 4294967295u;
    line.ElapsedTime = 1;  // one tick of a nanosecond counter: no overflow
    // 4294967295 × 10^9 is about 4.3 × 10^18 and still fits into 64 bits, which hold up to about
    // 1.8 × 10^19.
    EXPECT_EQ(line.NodesPerSecond(1000000000), 4294967295000000000u);
}

TEST(TAnalysisInfo, FreshRecordHasNoLine)
{
    TAnalysisInfo info;
    EXPECT_EQ(info.ActualAnalysis(), nullptr);
    EXPECT_EQ(info.LastAnalysis(), nullptr);
    EXPECT_EQ(info.ActualAnalysisToString("0000"), "");
    EXPECT_EQ(info.BestMove(), "");
    // A new record starts at index 0, and only Clear sets it to -1, the value for no current move.
    EXPECT_EQ(info.CurrentMoveIndex(), 0);
    info.Clear();
    EXPECT_EQ(info.CurrentMoveIndex(), -1);
}

TEST_F(TAnalysisInfoTest, AddAnalysisRecordsTheLineAndFollowsTheNewest)
{
    Info.SetDepth(3);
    Info.SetSelDepth(7);
    Info.SetNodes(0x100000005ULL);  // the line keeps the low 32 bits
    Timer.AdvanceMs(250);
    Info.AddAnalysis(Status(35, 2), {"e2e4", "e7e5", "g1f3"});
    ASSERT_NE(Info.ActualAnalysis(), nullptr);
    const TAnalysis& line = *Info.ActualAnalysis();
    EXPECT_EQ(Info.ActualAnalysisIndex(), 0);
    EXPECT_EQ(line.ElapsedTime, Ms(250));
    EXPECT_EQ(line.Nodes, 5u);
    EXPECT_EQ(line.Depth, 3);
    EXPECT_EQ(line.SelDepth, 7);
    // Counts the moves handed over, not the two that the status asks to show.
    EXPECT_EQ(line.ActMove, 3);
    EXPECT_EQ(line.Status.Score, 35);
    EXPECT_EQ(line.Moves, (std::vector<std::string> {"e2e4", "e7e5", "g1f3"}));
    EXPECT_EQ(Info.ActualAnalysisToString("0000"), "e2e4 e7e5");  // the shown two of three
    EXPECT_EQ(Info.BestMove(), "e2e4");
    EXPECT_EQ(Info.BestMoveSince(), Ms(250));

    Timer.AdvanceMs(100);
    // The current index stood on the last line, so it moves on to the new one and the best move
    // changes with it.
    Info.AddAnalysis(Status(40, 1), {"d2d4"});
    EXPECT_EQ(Info.ActualAnalysisIndex(), 1);
    EXPECT_EQ(Info.LastAnalysis(), Info.ActualAnalysis());
    EXPECT_EQ(Info.BestMove(), "d2d4");
    EXPECT_EQ(Info.BestMoveSince(), Ms(350));
    // An index equal to the count, or below zero, gives null instead of an error.
    EXPECT_EQ(Info.GetAnalysis(2), nullptr);
    EXPECT_EQ(Info.GetAnalysis(-1), nullptr);
}

TEST_F(TAnalysisInfoTest, CurrentLineSetBackByAReaderStays)
{
    Info.AddAnalysis(Status(10, 1), {"e2e4"});
    // Index 0 is still the last line here, so the next line is followed and the index becomes 1.
    Info.SetActualAnalysisIndex(0);
    Info.AddAnalysis(Status(20, 1), {"d2d4"});
    Info.SetActualAnalysisIndex(0);  // a reader looks at the first line again
    // Now the index stands behind the last line, so adding a third one leaves it at 0, and the
    // best move is that of the line being looked at.
    Info.AddAnalysis(Status(30, 1), {"c2c4"});
    EXPECT_EQ(Info.ActualAnalysisIndex(), 0);
    EXPECT_EQ(Info.AnalysisCount(), 3);
    EXPECT_EQ(Info.BestMove(), "e2e4");
    EXPECT_EQ(Info.LastAnalysis()->Moves.front(), "c2c4");
}

TEST_F(TAnalysisInfoTest, KeepsEveryLineAndTheLastGivesTheBestMove)
{
    Info.AddAnalysis(Status(0, 0), {});
    EXPECT_EQ(Info.BestMove(), "");  // a line without moves
    // Seven more lines make eight together with the empty one above.
    for (int i = 1; i < 8; ++i)
        Info.AddAnalysis(Status(0, 1), {"a2a3"});
    Info.AddAnalysis(Status(0, 1), {"h2h3"});  // the 9th line: past the first block of lines
    EXPECT_EQ(Info.AnalysisCount(), 9);
    EXPECT_EQ(Info.BestMove(), "h2h3");
    EXPECT_EQ(Info.GetAnalysis(0)->ActMove, 0);
    EXPECT_EQ(Info.GetAnalysis(1)->Moves, std::vector<std::string> {"a2a3"});  // kept through the growth
}

TEST_F(TAnalysisInfoTest, NewDepthClosesTheOldOne)
{
    Info.SetDepth(1);  // closes depth 0 at 0 ms
    // SetNodes takes the running total of the search, not the count of one depth.
    Info.SetNodes(1000);
    Timer.AdvanceMs(100);
    Info.SetSelDepth(4);
    Info.SetChangedMove(true);
    Info.SetBadMove(true);
    // Closes depth 1 with 100 ms and 1000 nodes, and resets the selective depth and both move
    // flags for the new depth.
    Info.SetDepth(2);
    EXPECT_EQ(Info.DepthElapsedTime(), Ms(100));
    EXPECT_EQ(Info.LastDepthElapsedTime(), 0u);
    EXPECT_EQ(Info.DepthNodes, 1000u);
    EXPECT_EQ(Info.SelDepth(), 0);
    EXPECT_FALSE(Info.ChangedMove());
    EXPECT_FALSE(Info.BadMove());
    Info.SetNodes(4000);
    Timer.AdvanceMs(300);
    // Closes depth 2 with the differences: 400 - 100 = 300 ms and 4000 - 1000 = 3000 nodes. The
    // figures of depth 1 move to the Last values.
    Info.SetDepth(3);
    EXPECT_EQ(Info.DepthElapsedTime(), Ms(300));
    EXPECT_EQ(Info.LastDepthElapsedTime(), Ms(100));
    EXPECT_EQ(Info.DepthNodes, 3000u);
    EXPECT_EQ(Info.LastDepthNodes, 1000u);
    Info.SetSelDepth(9);
    Info.SetDepth(3);  // the same depth closes nothing
    EXPECT_EQ(Info.SelDepth(), 9);
    EXPECT_EQ(Info.DepthNodes, 3000u);
}

TEST_F(TAnalysisInfoTest, EstimatesOfTheNextDepth)
{
    Info.SetMoveCount(20);
    // No depth is closed yet, so there is no time to project from.
    EXPECT_EQ(Info.EstimateNextDepthElapsedTime(), 0u);
    EXPECT_EQ(Info.EstimateNextDepthNodes(), 20u);  // depth 0: the root moves
    Timer.AdvanceMs(110);
    Info.SetNodes(500);
    Info.SetDepth(1);  // the closed depth took 110 ms and 500 nodes
    EXPECT_EQ(Info.EstimateNextDepthElapsedTime(), Ms(400));  // 4 × (110 − 10)
    // Four times the 500 nodes of the closed depth.
    EXPECT_EQ(Info.EstimateNextDepthNodes(), 2000u);
    Timer.AdvanceMs(310);
    Info.SetNodes(2500);
    Info.SetDepth(2);  // 310 ms after 110 ms, 2000 nodes after 500
    // t = 300 ms, L = 110 ms: 300² / 110 = 818.18… ms
    EXPECT_EQ(Info.EstimateNextDepthElapsedTime(), (Ms(300) * Ms(300) + Ms(110) / 2) / Ms(110));
    EXPECT_EQ(Info.EstimateNextDepthNodes(), 8000u + 2500u);  // 2000² / 500, plus the nodes
}

TEST_F(TAnalysisInfoTest, EstimatesWithoutAPreviousDepthDoNotDivideByZero)
{
    Info.SetDepth(1);
    Info.SetDepth(2);  // both closed depths took no time and no nodes
    Timer.AdvanceMs(50);
    Info.SetNodes(70);
    // Closes depth 2 with 50 ms and 70 nodes after a depth that had none of either. With no ratio
    // to form, the estimates are 50 - 10 = 40 ms, and the depth's 70 nodes plus the total of 70.
    Info.SetDepth(3);
    EXPECT_EQ(Info.EstimateNextDepthElapsedTime(), Ms(40));  // the last depth's time stands
    EXPECT_EQ(Info.EstimateNextDepthNodes(), 70u + 70u);
}

TEST_F(TAnalysisInfoTest, CurrentAndBestMove)
{
    Timer.AdvanceMs(20);
    // With no best move known, the move at index 0 becomes the best one; the move at index 1 below
    // does not replace it.
    Info.SetCurrentMove(0, "e2e4");
    EXPECT_EQ(Info.BestMove(), "e2e4");
    EXPECT_EQ(Info.BestMoveSince(), 0u);  // taken over without a time stamp
    Info.SetCurrentMove(1, "d2d4");
    EXPECT_EQ(Info.CurrentMoveIndex(), 1);
    EXPECT_EQ(Info.CurrentMove(), "d2d4");
    EXPECT_EQ(Info.BestMove(), "e2e4");
    Info.SetBestMove("d2d4");
    EXPECT_EQ(Info.BestMoveSince(), Ms(20));
    Timer.AdvanceMs(20);
    Info.SetBestMove("d2d4");  // unchanged: no new stamp
    EXPECT_EQ(Info.BestMoveSince(), Ms(20));
}

TEST_F(TAnalysisInfoTest, ClearResetsTheSearchButKeepsDepthTimesAndFlags)
{
    Timer.AdvanceMs(100);
    // Closes depth 0 with 100 ms; SetDepth(2) then closes depth 1 with no time passed. That leaves
    // 0 and 100 ms as the two depth times that must survive Clear.
    Info.SetDepth(1);
    Info.SetNodes(10);
    Info.SetDepth(2);
    Info.SetSelDepth(5);
    Info.SetHashNew(3);
    Info.SetHashPos(4);
    Info.SetStopCause(scUserAbort);
    Info.SetStartPosition("startpos");
    Info.SetMoveCount(20);
    // Set after the last SetDepth, which would reset both flags.
    Info.SetChangedMove(true);
    Info.SetBadMove(true);
    Info.SetCurrentMove(2, "g1f3");
    Info.AddAnalysis(Status(1, 1), {"e2e4"});
    Info.Clear();
    EXPECT_FALSE(Info.ElapsedTime().IsRunning());
    EXPECT_EQ(Info.ElapsedTime().Elapsed(), 0u);
    EXPECT_EQ(Info.Depth(), 0);
    EXPECT_EQ(Info.SelDepth(), 0);
    EXPECT_EQ(Info.Nodes(), 0u);
    EXPECT_EQ(Info.DepthNodes, 0u);
    EXPECT_EQ(Info.LastDepthNodes, 0u);
    EXPECT_EQ(Info.HashNew(), 0u);
    EXPECT_EQ(Info.HashPos(), 0u);
    EXPECT_EQ(Info.StopCause(), scNone);
    EXPECT_EQ(Info.AnalysisCount(), 0);
    // The storage is given back as well, not just emptied.
    EXPECT_EQ(Info.AnalysisCapacity(), 0u);
    EXPECT_EQ(Info.CurrentMoveIndex(), -1);
    EXPECT_EQ(Info.CurrentMove(), "");
    EXPECT_EQ(Info.BestMove(), "");
    EXPECT_EQ(Info.BestMoveSince(), 0u);
    EXPECT_EQ(Info.DepthElapsedTime(), 0u);  // kept: depth 2 was closed at once
    EXPECT_EQ(Info.LastDepthElapsedTime(), Ms(100));  // kept
    EXPECT_EQ(Info.StartPosition(), "startpos");
    EXPECT_EQ(Info.MoveCount(), 20);
    EXPECT_TRUE(Info.ChangedMove());
    EXPECT_TRUE(Info.BadMove());
}
}  // namespace app
