// Perft runs of the engine: started in the background, reported through the engine's output,
// and never overlapped by a new run, a stop, a new output or the engine's end.
#include "engine/uMyInternalEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/uRandomEngine.h"
#include "perft/uEHashTable.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uNoProtocolEngineOutput.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/common/uTestLines.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
using test::Concat;
using test::Lines;
using test::Prefixed;

const std::string cStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Depth 3 of the start position, per root move in the generator's order.
const Lines cStartDepth3 = {"d2d3: 539", "d2d4: 560", "e2e3: 599", "e2e4: 600", "c2c3: 420",
                            "c2c4: 441", "f2f3: 380", "f2f4: 401", "b2b3: 420", "b2b4: 421",
                            "g2g3: 420", "g2g4: 421", "a2a3: 380", "a2a4: 420", "h2h3: 380",
                            "h2h4: 420", "b1a3: 400", "b1c3: 440", "g1f3: 440", "g1h3: 400"};

// Records the messages that reach it from any thread ("info: …", "error: …", "debug: …") and
// lets a test wait for the end of a run.
class TRecordingOutput final : public TEngineOutput {
public:
    void StartWrite() override { }
    void StopWrite() override { }
    void TellGUIInfo(const std::string& AMessage) override { Add("info: " + AMessage); }
    void TellGUIError(const std::string& AMessage) override { Add("error: " + AMessage); }
    void TellGUIDebug(const std::string& AMessage) override { Add("debug: " + AMessage); }

    // Called between runs: WaitFor counts what is stored, so the end line of an earlier run would
    // satisfy the next wait at once.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FMessages.clear();
    }
    Lines Messages() const
    {
        // The copy is made under the lock, so a run may go on adding messages while the test reads
        // its own list.
        std::lock_guard<std::mutex> lock(FLock);
        return FMessages;
    }
    // Waits until ACount messages begin with APrefix; the limit only keeps a broken run from
    // hanging the suite.
    bool WaitFor(const std::string& APrefix, std::size_t ACount = 1) const
    {
        std::unique_lock<std::mutex> lock(FLock);
        // The condition is tested before the first wait, so messages that came earlier count and
        // no wake-up is lost. The lock is released while waiting, which lets Add in. After the
        // time limit the result is false unless the condition holds by then.
        return FChanged.wait_for(lock, std::chrono::seconds(60), [&] {
            // Counted anew at each wake-up over the whole list, so ACount means messages since the
            // last Clear, not since this call.
            std::size_t found = 0;
            for (const std::string& message : FMessages)
                if (message.rfind(APrefix, 0) == 0)
                    ++found;
            return found >= ACount;
        });
    }

private:
    void Add(const std::string& AMessage)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FMessages.push_back(AMessage);
        }
        // Notified after the inner block has released the lock, so a woken waiter can take it at
        // once.
        FChanged.notify_all();
    }

    // Mutable, as is the condition variable, because the const methods Messages and WaitFor lock
    // and wait.
    mutable std::mutex              FLock;
    mutable std::condition_variable FChanged;
    Lines                           FMessages;
};

// The messages of a run, with the figures that depend on speed replaced by their label.
Lines RunLines(const Lines& AMessages)
{
    Lines lines;
    for (const std::string& message : AMessages) {
        // Dropped entirely, so the expected lists do not contain this line.
        if (message.rfind("info: Stop Cause: ", 0) == 0)
            continue;
        // The search for the colon starts at position 6, behind "info: ", so it finds the one that
        // ends the label: "info: Elapsed Time: 5" becomes "info: Elapsed Time:".
        if (message.rfind("info: Nodes/second: ", 0) == 0 || message.rfind("info: Elapsed Time: ", 0) == 0)
            lines.push_back(message.substr(0, message.find(':', 6) + 1));
        else
            lines.push_back(message);
    }
    return lines;
}

// Gives each test its own engine with two threads and a small table of 4 MB, reporting to a
// recording output. Runs go on in the background: a test waits for the elapsed time, the last line
// of a run, and calls Stop before it looks at the engine's state.
class PerftEngineTest : public ::testing::Test {
protected:
    PerftEngineTest()
    {
        FEngine = std::make_unique<TRandomEngine>();
        FEngine->SetOutput(&FOutput);
        FEngine->Threads().SetValue(2);
        FEngine->PerftHash().SetValue(4);
    }

    // Members are destroyed in reverse order, so the engine ends first and can still report an
    // aborted run here.
    TRecordingOutput               FOutput;  // outlives the engine
    std::unique_ptr<TRandomEngine> FEngine;
};
}  // namespace

TEST_F(PerftEngineTest, PerftHashIsTheTablesSizeOptionInPlaceOfTheThirdOption)
{
    // A separate engine, because the fixture has already changed the option's value and this test
    // compares it with its default.
    TRandomEngine              engine;
    uEHashTable::THashTable&   table  = engine.HashTable();
    TNumericalIntervalArgument& option = engine.PerftHash();
    EXPECT_EQ(engine.Options().Get(2), &option);
    EXPECT_EQ(option.Shortcut(), "Perft Hash");
    EXPECT_EQ(table.ItemSize(), 20u);
    EXPECT_EQ(option.NumericalInterval().MinimalValue(), 0);
    // The option counts in MB: items times 20 bytes, shifted right by 20 and so rounded down.
    EXPECT_EQ(option.NumericalInterval().MaximalValue(), static_cast<std::int64_t>((table.MaxItemCount() * 20) >> 20));
    EXPECT_EQ(option.DefaultValue(), static_cast<std::int64_t>((table.DefaultItemCount() * 20) >> 20));
    EXPECT_EQ(option.Value(), option.DefaultValue());
    // The table has a size but is not set up before a count needs it, so it has no state to show.
    EXPECT_EQ(table.StateToString(), "N/A");
}

TEST_F(PerftEngineTest, RunReportsEveryRootMoveAndTheTotal)
{
    FEngine->GetPerft(3);
    ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
    // The root moves must come in the generator's order although two threads count them.
    const Lines expected = Concat(Prefixed("info: ", cStartDepth3),
                                  {"info: Nodes Searched: 8902", "info: Nodes/second:", "info: Elapsed Time:"});
    FEngine->Stop();  // the run releases its power request after its last line: wait for it
    EXPECT_EQ(RunLines(FOutput.Messages()), expected);
    EXPECT_EQ(FEngine->PowerRequestCount(), 0u);
}

// A count too small to use the table runs without one: its block is not set up for it.
TEST_F(PerftEngineTest, OnlyACountThatUsesTheTableSetsItUp)
{
    for (std::int64_t depth = 1; depth <= 4; ++depth) {
        FOutput.Clear();
        FEngine->GetPerft(depth);
        ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
        // Waits for the run to be over, so the table is not read while it may still be in use.
        FEngine->Stop();
        EXPECT_EQ(FEngine->HashTable().AllocatedItems(), 0u) << depth;
    }
    FOutput.Clear();
    // Depth 5 is the first that uses the table.
    FEngine->GetPerft(5);
    ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
    FEngine->Stop();
    const Lines lines = RunLines(FOutput.Messages());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info: Nodes Searched: 4865609"), lines.end());
    // Three items of 20 bytes fit into a bucket of 64 bytes: 4 MB give 65536 buckets and 196608
    // items.
    EXPECT_EQ(FEngine->HashTable().AllocatedItems(), (4u << 20) / 64 * 3);  // buckets of three
}

TEST_F(PerftEngineTest, DebugModeAddsMoveStatisticsAndTheTableState)
{
    FOutput.SetDebugMode(true);
    // Two lone kings in corners: three root moves with three replies each, so 9 nodes at depth 2
    // and one generator run with 3 moves after each root move.
    FEngine->SetPositionFromString("k7/8/8/8/8/8/8/K7 w - - 0 1");
    FEngine->GetPerft(2);
    ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
    const Lines lines = RunLines(FOutput.Messages());
    // Three pairs of a root move and its statistics, the table state and three summary lines.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6),
              (Lines {"info: a1b2: 3", "debug: 1 generator runs, average moves: 3 (3..3)", "info: a1a2: 3",
                      "debug: 1 generator runs, average moves: 3 (3..3)", "info: a1b1: 3",
                      "debug: 1 generator runs, average moves: 3 (3..3)"}));
    EXPECT_EQ(lines[6], "debug: N/A");  // no table for so small a count
    EXPECT_EQ(Lines(lines.begin() + 7, lines.end()),
              (Lines {"info: Nodes Searched: 9", "info: Nodes/second:", "info: Elapsed Time:"}));
}

TEST_F(PerftEngineTest, RefusedDepthsLeaveTheRunningPerftAlone)
{
    // Deep enough to be still running when the refused calls and the checks after them are made.
    FEngine->GetPerft(9);
    // The depth is checked before the running count is touched: a refused call throws, but the
    // first run goes on and keeps its power request.
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine->GetPerft(0); }), "Perft requires positive number argument.");
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine->GetPerft(-2); }), "Perft requires positive number argument.");
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine->GetPerft(102); }), "Perft depth 102 is above the maximal depth 101.");
    EXPECT_TRUE(FEngine->PerftStarted());
    EXPECT_EQ(FEngine->PowerRequestCount(), 1u);
    FEngine->Stop();
    EXPECT_FALSE(FEngine->PerftStarted());
    EXPECT_EQ(FEngine->PowerRequestCount(), 0u);
    const Lines lines = RunLines(FOutput.Messages());
    // Checked first, because taking the last two lines of a shorter list would step before its
    // beginning.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines {"info: Aborted", "info: Elapsed Time:"}));
    // An aborted run reports neither a node total nor a speed, since its count is incomplete.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Nodes"), std::string::npos) << line;
}

TEST_F(PerftEngineTest, NewRunEndsTheRunningOneFirst)
{
    FEngine->GetPerft(9);
    FEngine->GetPerft(3);
    // Two end lines are needed: the first belongs to the aborted run, the second to the new one.
    ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: ", 2));
    FEngine->Stop();
    Lines lines = RunLines(FOutput.Messages());
    // The aborted run may have reported some root moves already, so everything up to its "Aborted"
    // line and the elapsed time after it is removed before comparing.
    const auto aborted = std::find(lines.begin(), lines.end(), "info: Aborted");
    ASSERT_NE(aborted, lines.end());
    // The first run's summary comes before anything of the second.
    lines.erase(lines.begin(), aborted + 2);
    EXPECT_EQ(lines, Concat(Prefixed("info: ", cStartDepth3),
                            {"info: Nodes Searched: 8902", "info: Nodes/second:", "info: Elapsed Time:"}));
    EXPECT_EQ(FEngine->PowerRequestCount(), 0u);
}

TEST_F(PerftEngineTest, GameChangesDuringARunDoNotReachIt)
{
    FEngine->GetPerft(4);
    // These calls change the engine's game while the run counts. It must still give the depth 4
    // total of the start position, 197281, so it has to work on its own copy of position and
    // variant.
    FEngine->DoMoves("e2e4 e7e5");
    FEngine->SetPositionFromString("k7/8/8/8/8/8/8/K7 w - - 0 1");
    FEngine->SetGameVariant(GameVariants().FindByName("horde"));
    FEngine->SetStartPos();
    ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
    const Lines lines = RunLines(FOutput.Messages());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info: Nodes Searched: 197281"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info: g1h3: 8881"), lines.end());
}

TEST_F(PerftEngineTest, CountsOfAnotherVariantAreNotReused)
{
    // Depth 6 keeps counts of remaining depth 4 in the engine's table; atomic's start position
    // has the same hash as chess's.
    const auto totalOf = [&](const char* AVariant, const char* AExpected) {
        // The three runs share one recorder, so the total and end line of the previous variant
        // must go first.
        FOutput.Clear();
        FEngine->SetGameVariant(GameVariants().FindByName(AVariant));
        FEngine->GetPerft(6);
        ASSERT_TRUE(FOutput.WaitFor("info: Elapsed Time: "));
        FEngine->Stop();
        const Lines lines = RunLines(FOutput.Messages());
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("info: Nodes Searched: ") + AExpected), lines.end())
            << AVariant;
    };
    totalOf("chess", "119060324");
    // Shows that the chess run did store entries; otherwise the atomic run would find nothing it
    // could wrongly reuse.
    EXPECT_GT(FEngine->HashTable().Statistics().New.Value(), 0u);
    totalOf("atomic", "118926425");
    // Now the table has seen atomic as well, so the way back to chess is checked too.
    totalOf("chess", "119060324");
}

TEST_F(PerftEngineTest, NewOutputEndsTheRunThatReportsThroughTheOldOne)
{
    FEngine->GetPerft(9);
    TRecordingOutput next;
    // Returns only after the run has ended, so the closing lines go to the old output and the new
    // one stays empty.
    FEngine->SetOutput(&next);
    EXPECT_FALSE(FEngine->PerftStarted());
    EXPECT_EQ(FEngine->PowerRequestCount(), 0u);
    const Lines lines = RunLines(FOutput.Messages());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines {"info: Aborted", "info: Elapsed Time:"}));
    EXPECT_EQ(next.Messages(), Lines {});
    // The new output is local to this test and is destroyed before the fixture's engine, so the
    // engine must not be left pointing to it.
    FEngine->SetOutput(&FOutput);
}

TEST_F(PerftEngineTest, FinalizeEndsTheRunAndSilentlyRefusesLaterOnes)
{
    FEngine->GetPerft(9);
    FEngine->Finalize();
    EXPECT_FALSE(FEngine->PerftStarted());
    const Lines lines = RunLines(FOutput.Messages());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines {"info: Aborted", "info: Elapsed Time:"}));
    // EAbort is thrown to the caller only: no run starts, no power request is made and the output
    // gets no further message.
    EXPECT_THROW(FEngine->GetPerft(2), EAbort);
    EXPECT_FALSE(FEngine->PerftStarted());
    EXPECT_EQ(FEngine->PowerRequestCount(), 0u);
    EXPECT_EQ(RunLines(FOutput.Messages()), lines);
}

TEST_F(PerftEngineTest, EngineEndsItsRunWhenItGoes)
{
    FEngine->GetPerft(9);
    // The destructor ends the run and waits for it, so its last lines are already recorded when
    // they are read.
    FEngine.reset();
    const Lines lines = RunLines(FOutput.Messages());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines {"info: Aborted", "info: Elapsed Time:"}));
}
// Before a protocol is chosen the output has no search reports: a search fails at its start,
// and showing its best move fails as well; the first failure is reported and the power request
// is still released.
TEST(TInternalEngine, SearchThroughAnOutputWithoutReportsFailsWithItsFirstError)
{
    // Declared before the engine, which holds a pointer to it and is therefore destroyed first.
    TNoProtocolEngineOutput output;
    TRandomEngine           engine;
    engine.SetOutput(&output);
    engine.LevelManager().SetMyLevel(std::make_unique<TMaximalDepthLevel>());
    try {
        engine.Start();
        // Reached only if Start returns without an error.
        FAIL() << "no error";
    } catch (const ENotSupportedException& e) {
        // The text names Start, so the error comes from the start report and is not replaced by
        // the later one from showing the best move.
        EXPECT_STREQ(e.what(), "The engine output does not provide Start.");
    }
    EXPECT_EQ(engine.PowerRequestCount(), 0u);
    // The failed search must also leave its stopwatch stopped.
    EXPECT_FALSE(engine.AnalysisInfo()->ElapsedTime().IsRunning());
}
}  // namespace app
