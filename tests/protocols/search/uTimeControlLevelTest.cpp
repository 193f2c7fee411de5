#include "protocols/search/uTimeControlLevel.h"

#include <gtest/gtest.h>

#include "tests/engine/analysis/uFakeTimer.h"

namespace app {
namespace {
using test::Ms;

struct TAllocationCase {
    const char*   Name;
    std::uint64_t RemainMs;
    std::uint64_t IncrementMs;
    std::uint64_t MoveCount;
    std::uint64_t MoveIndex;
    TTimeSpan     Maximal;
    TTimeSpan     Average;
};

void PrintTo(const TAllocationCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

const TAllocationCase cAllocationCases[] = {
    // 3 × 300 s / 40 = 22.5 s; 22.5 s / 3 − 0.1 s = 7.4 s
    {"300s_40moves", 300000, 0, 40, 0, Ms(22500), Ms(7400)},
    // 3 × 10 s = 30 s is capped at 10 s − 1.5 s; the average comes from the uncapped 30 s
    {"10s_inc2s_1move", 10000, 2000, 1, 0, Ms(8500), Ms(9900)},
    // 1.5 s or less leave nothing
    {"1s_1move", 1000, 0, 1, 0, 0, Ms(900)},
    // 3 × (60 s + 29 × 1 s) / 30 = 8.9 s
    {"60s_inc1s_30moves", 60000, 1000, 30, 0, Ms(8900), Ms(8900) / 3 - Ms(100)},
    // 10 moves to go after the index 4: 3 × (20 s + 9 × 0.5 s) / 10 = 7.35 s
    {"20s_inc500ms_index4", 20000, 500, 14, 4, Ms(7350), Ms(2350)},
    // a move index past the move count counts as one move left; so does sudden death
    {"index_past_count", 60000, 0, 10, 12, Ms(58500), Ms(59900)},
    {"sudden_death", 60000, 0, 0, 0, Ms(58500), Ms(59900)},
};

class TTimeControlAllocation : public testing::TestWithParam<TAllocationCase> {};
}  // namespace

TEST_P(TTimeControlAllocation, SharesTheClock)
{
    ASSERT_EQ(MainTimer().Frequency(), 1000000000u);
    const TAllocationCase& c = GetParam();
    TTimeControlLevel      level;
    level.SetIncrementTime(MsToTicks(c.RemainMs));
    level.SetMoveIncrementTime(MsToTicks(c.IncrementMs));
    level.SetMoveCount(c.MoveCount);
    level.SetMoveIndex(c.MoveIndex);
    EXPECT_EQ(level.MinimalTime(), Ms(50));
    EXPECT_EQ(level.MaximalTime(), c.Maximal);
    EXPECT_EQ(level.AverageTime(), c.Average);
}

INSTANTIATE_TEST_SUITE_P(Examples, TTimeControlAllocation, testing::ValuesIn(cAllocationCases),
                         [](const testing::TestParamInfo<TAllocationCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

TEST(TTimeControlLevel, HugeMoveCountsDoNotOverflow)
{
    TTimeControlLevel level;
    level.SetIncrementTime(MsToTicks(900000));
    level.SetMoveIncrementTime(MsToTicks(2147483647));
    level.SetMoveCount(UINT64_MAX);
    level.SetMoveIndex(0);
    // about 3 × the increment per move, capped by the clock
    EXPECT_EQ(level.MaximalTime(), Ms(900000 - 1500));
}

TEST(TTimeControlLevel, LimitsFollowOnlyTheMoveIndex)
{
    TTimeControlLevel level;
    level.SetIncrementTime(Ms(300000));
    level.SetMoveCount(40);
    EXPECT_EQ(level.MaximalTime(), 0u);  // nothing computed before the move index is set
    level.SetMoveIndex(0);
    EXPECT_EQ(level.MaximalTime(), Ms(22500));
}

TEST(TTimeControlLevel, Description)
{
    TTimeControlLevel level;
    level.SetIncrementTime(Ms(300000));
    level.SetMoveIncrementTime(Ms(2500));
    level.SetMoveCount(40);
    level.SetMoveIndex(0);
    EXPECT_EQ(level.GetAsString(), "Time Control: Total Time: 300, Move Increment: 2.5, "
                                   "Free Time: 0, Remain Moves: 40");
}
}  // namespace app
