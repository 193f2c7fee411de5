#include "protocols/search/uMoveTimeLevel.h"

#include <gtest/gtest.h>

#include "protocols/search/uNodesLevel.h"
#include "tests/protocols/search/uLevelTestHelpers.h"

namespace app {
namespace {
using test::Ms;

struct TStopCase {
    TLevelValueType Type;
    std::uint64_t   Now;  // elapsed milliseconds or searched nodes
    bool            StopDepth;
    bool            StopNode;
};

void PrintTo(const TStopCase& ACase, std::ostream* AStream)
{
    *AStream << "type " << int(ACase.Type) << " at " << ACase.Now;
}

// A value of 1000 with an estimate of 400 for the next iteration.
constexpr TStopCase cStopCases[] = {
    {lvtMinimal, 610, false, false}, {lvtMinimal, 1000, true, false},
    {lvtEqual, 610, false, false},   {lvtEqual, 999, false, false},
    {lvtEqual, 1000, false, true},   {lvtEqual, 5000, false, true},
    {lvlAverage, 1000, false, false}, {lvlAverage, 1600, false, false},
    {lvlAverage, 1601, true, false}, {lvtMaximal, 600, false, false},
    {lvtMaximal, 601, true, false},  {lvtMaximal, 1000, true, true},
};

class TMoveTimeLevelTest : public testing::TestWithParam<TStopCase>,
                           protected test::TLevelFixtureBase {};
class TNodesLevelTest : public testing::TestWithParam<TStopCase>,
                        protected test::TLevelFixtureBase {};
}  // namespace

TEST_P(TMoveTimeLevelTest, StopsByItsType)
{
    const TStopCase& c = GetParam();
    TMoveTimeLevel   level;
    EXPECT_EQ(level.ValueType(), lvtEqual);
    level.SetValueType(c.Type);
    level.SetValue(Ms(1000));
    level.SetAnalysisInfo(&Info);
    SetElapsedMs(110);
    Info.SetDepth(1);  // the closed depth took 110 ms: the next takes 4 × (110 − 10) ms
    ASSERT_EQ(Info.EstimateNextDepthElapsedTime(), Ms(400));
    SetElapsedMs(c.Now);
    EXPECT_EQ(level.StopDepth(), c.StopDepth);
    EXPECT_EQ(level.StopNode(), c.StopNode);
    EXPECT_FALSE(level.StopMove());  // depth 1
}

INSTANTIATE_TEST_SUITE_P(Table, TMoveTimeLevelTest, testing::ValuesIn(cStopCases));

TEST_P(TNodesLevelTest, StopsByItsType)
{
    const TStopCase& c = GetParam();
    TNodesLevel      level;
    level.SetValueType(c.Type);
    level.SetValue(1000);
    level.SetAnalysisInfo(&Info);
    Info.SetNodes(100);
    Info.SetDepth(1);  // the closed depth took 100 nodes: the next takes 400
    ASSERT_EQ(Info.EstimateNextDepthNodes(), 400u);
    Info.SetNodes(c.Now);
    EXPECT_EQ(level.StopDepth(), c.StopDepth);
    EXPECT_EQ(level.StopNode(), c.StopNode);
}

INSTANTIATE_TEST_SUITE_P(Table, TNodesLevelTest, testing::ValuesIn(cStopCases));

TEST(TMoveTimeLevel, EqualNeverStopsAtAnIterationBoundary)
{
    test::TFakeTimer timer;
    TAnalysisInfo    info(timer);
    info.ElapsedTime().Restart();
    TMoveTimeLevel level;
    level.SetValue(Ms(1000));
    level.SetAnalysisInfo(&info);
    info.SetDepth(1);
    info.SetDepth(2);
    timer.AdvanceMs(10000);
    EXPECT_FALSE(level.StopDepth());
    EXPECT_FALSE(level.StopMove());
    EXPECT_TRUE(level.StopNode());
    level.SetValueType(lvtMaximal);
    EXPECT_TRUE(level.StopMove());  // its inherited time limits are zero
    EXPECT_EQ(level.GetAsString(), "Move Time: 1");
}

TEST(TMoveTimeLevel, DepthZeroStartsTheFirstIteration)
{
    test::TFakeTimer timer;
    TAnalysisInfo    info(timer);
    info.ElapsedTime().Restart();
    timer.AdvanceMs(5000);
    TMoveTimeLevel level;
    level.SetValueType(lvtMinimal);
    level.SetValue(Ms(1000));
    level.SetAnalysisInfo(&info);
    EXPECT_FALSE(level.StopDepth());
}

TEST(TNodesLevel, Description)
{
    TNodesLevel level;
    level.SetValue(123456);
    EXPECT_EQ(level.GetAsString(), "Nodes 123456");
}
}  // namespace app
