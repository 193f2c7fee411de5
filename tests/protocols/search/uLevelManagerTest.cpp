#include "protocols/search/uLevelManager.h"

#include <gtest/gtest.h>

#include "protocols/search/uInfiniteLevel.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uTimeControlLevel.h"
#include "protocols/search/uWinInLevel.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/protocols/search/uLevelTestHelpers.h"

namespace app {
namespace {
using test::Ms;

std::unique_ptr<TTimeControlLevel> TimeControl(std::uint64_t AMoveCount)
{
    auto level = std::make_unique<TTimeControlLevel>();
    level->SetMoveCount(AMoveCount);
    return level;
}

// Counts its releases, so the test sees when the manager frees a level.
class TCountedLevel : public TCustomLevel {
public:
    explicit TCountedLevel(int& AReleases) : FReleases(AReleases) { }
    ~TCountedLevel() override { ++FReleases; }
    std::string GetAsString() const override { return "Counted"; }

private:
    int& FReleases;
};
}  // namespace

TEST(TLevelManager, NoLevelRefusesTheStartUnlessInfinite)
{
    TLevelManager manager;
    EXPECT_EQ(test::MessageOf<EError>([&] { manager.PrepareSearch(30); }), "No level is set.");
    manager.SetInfiniteAnalysis(true);
    EXPECT_EQ(manager.PrepareSearch(30), nullptr);
}

TEST(TLevelManager, TimeControlTakesTheClocksAtTheStart)
{
    TLevelManager manager;
    auto          mine = TimeControl(0);  // sudden death: the engine's estimate stands in
    mine->SetMoveIndex(7);
    TTimeControlLevel* minePointer = mine.get();
    manager.SetMyLevel(std::move(mine));
    manager.SetOpponentLevel(TimeControl(0));
    manager.SetMyRemainTime(Ms(60000));
    manager.SetOpponentRemainTime(Ms(20000));
    EXPECT_EQ(manager.PrepareSearch(30), minePointer);
    EXPECT_EQ(minePointer->MoveCount(), 30u);
    EXPECT_EQ(minePointer->MoveIndex(), 0u);
    EXPECT_EQ(minePointer->IncrementTime(), Ms(60000));
    EXPECT_EQ(minePointer->MaximalTime(), Ms(6000));  // 3 × 60 s / 30
    auto& opponent = static_cast<TTimeControlLevel&>(*manager.OpponentLevel());
    EXPECT_EQ(opponent.MoveCount(), 0u);  // kept, and computed for one move
    EXPECT_EQ(opponent.IncrementTime(), Ms(20000));
    EXPECT_EQ(opponent.MaximalTime(), Ms(18500));
    EXPECT_EQ(opponent.AverageTime(), Ms(19900));
    EXPECT_EQ(minePointer->GetAsString(), "Time Control: Total Time: 60, Move Increment: 0, "
                                          "Free Time: 0, Remain Moves: 30");
}

TEST(TLevelManager, OtherLevelsStartWithoutReport)
{
    TLevelManager manager;
    manager.SetMyLevel(std::make_unique<TMaximalDepthLevel>());
    manager.SetOpponentLevel(TimeControl(40));
    manager.SetOpponentRemainTime(Ms(300000));
    EXPECT_EQ(manager.PrepareSearch(30), nullptr);
    // the opponent's clock is only taken over beside the engine's own time control
    EXPECT_EQ(static_cast<TTimeControlLevel&>(*manager.OpponentLevel()).IncrementTime(), 0u);
    manager.SetMyLevel(TimeControl(40));
    manager.SetInfiniteAnalysis(true);  // infinite analysis ignores the levels
    EXPECT_EQ(manager.PrepareSearch(30), nullptr);
    EXPECT_EQ(static_cast<TTimeControlLevel&>(*manager.MyLevel()).MaximalTime(), 0u);
}

TEST(TLevelManager, ReplacedAndResetLevelsAreFreed)
{
    int           releases = 0;
    TLevelManager manager;
    manager.SetMyLevel(std::make_unique<TCountedLevel>(releases));
    manager.SetOpponentLevel(std::make_unique<TCountedLevel>(releases));
    manager.SetMyRemainTime(5);
    manager.SetOpponentRemainTime(6);
    manager.SetMyLevel(std::make_unique<TCountedLevel>(releases));
    EXPECT_EQ(releases, 1);
    manager.ResetLevels();
    EXPECT_EQ(releases, 3);
    EXPECT_EQ(manager.MyLevel(), nullptr);
    EXPECT_EQ(manager.OpponentLevel(), nullptr);
    EXPECT_EQ(manager.MyRemainTime(), 0u);
    EXPECT_EQ(manager.OpponentRemainTime(), 0u);
}

class TSimpleLevelsTest : public testing::Test, protected test::TLevelFixtureBase {};

TEST_F(TSimpleLevelsTest, DepthAndMateLevelsStopAtTheirDepth)
{
    TMaximalDepthLevel depth;
    depth.SetValue(5);
    TWinInLevel mate;
    mate.SetValue(6);
    TInfiniteLevel infinite;
    for (TCustomLevel* level : {static_cast<TCustomLevel*>(&depth), static_cast<TCustomLevel*>(&mate),
                                static_cast<TCustomLevel*>(&infinite)})
        level->SetAnalysisInfo(&Info);
    Info.SetDepth(4);
    Info.SetNodes(1000000);
    SetElapsedMs(1000000);
    EXPECT_FALSE(depth.StopDepth());
    Info.SetDepth(5);
    EXPECT_TRUE(depth.StopDepth());
    EXPECT_FALSE(mate.StopDepth());
    Info.SetDepth(6);
    EXPECT_TRUE(mate.StopDepth());
    for (TCustomLevel* level : {static_cast<TCustomLevel*>(&depth), static_cast<TCustomLevel*>(&mate),
                                static_cast<TCustomLevel*>(&infinite)}) {
        EXPECT_FALSE(level->StopNode());
        EXPECT_FALSE(level->StopMove());
        EXPECT_FALSE(level->StopAnalysis());
    }
    EXPECT_FALSE(infinite.StopDepth());
    EXPECT_EQ(depth.GetAsString(), "Maximal Depth: 5");
    EXPECT_EQ(mate.GetAsString(), "WinIn 6");
    EXPECT_EQ(infinite.GetAsString(), "Infinite");
}
}  // namespace app
