#include "perft/uPerftCalculatorThreads.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uEHashTable.h"
#include "support/uErrors.h"
#include "support/uRegionalSettings.h"
#include "tests/common/uMoveTexts.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
using uEHashTable::THashTable;

// Collects the run's lines ("I: ", "E: ", "D: " + text).
class TCapturedOutput : public TPerftOutput {
public:
    void TellGUIInfo(const std::string& AMessage) override { Add("I: " + AMessage); }
    void TellGUIError(const std::string& AMessage) override { Add("E: " + AMessage); }
    void TellGUIDebug(const std::string& AMessage) override { Add("D: " + AMessage); }
    bool DebugMode() const override { return FDebugMode; }

    void SetDebugMode(bool AValue) { FDebugMode = AValue; }
    // Called on the writing thread after the first line.
    void SetOnFirstLine(std::function<void()> AValue) { FOnFirstLine = std::move(AValue); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FLines;
    }

private:
    void Add(const std::string& ALine)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FLines.push_back(ALine);
            first = FLines.size() == 1;
        }
        if (first && FOnFirstLine)
            FOnFirstLine();
    }
    bool                     FDebugMode = false;
    std::function<void()>    FOnFirstLine;
    std::mutex               FLock;
    std::vector<std::string> FLines;
};

// One engine's worth of perft: the variant, its position and the shared table.
class TPerftCalculatorThreadsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegionalSettings() = FallbackRegionalSettings();
        RegisterGameVariants(FVariants);
        FVariant  = FVariants.FindByName("chess");
        FPosition = FVariant->CreateStartPosition();
        FTable.SetItemSize(20);
    }
    void SetPosition(const std::string& AFEN)
    {
        FPosition->FromString(AFEN);
        FPosition->InitializeHash();
    }
    std::unique_ptr<TPerftCalculatorThreads> Start(std::int64_t ADepth, std::int64_t AThreads,
                                                   TCapturedOutput& AOutput)
    {
        FTable.ReallocateMemory(FMiB);
        auto run = std::make_unique<TPerftCalculatorThreads>();
        run->SetHashTable(&FTable);
        run->SetThreadCount(AThreads);
        run->SetGameVariant(FVariant);
        run->SetPosition(FPosition.get());
        run->SetMaximalDepth(ADepth);
        run->SetOutput(&AOutput);
        run->SetOnStop([this](TPerftCalculatorThreads* ASender) {
            EXPECT_NE(ASender, nullptr);
            ++FStops;
        });
        run->Start();
        return run;
    }
    // The whole output of a finished run.
    std::vector<std::string> Run(std::int64_t ADepth, std::int64_t AThreads, bool ADebug = false)
    {
        TCapturedOutput output;
        output.SetDebugMode(ADebug);
        Start(ADepth, AThreads, output)->WaitFor();
        return output.Lines();
    }
    // The move lines of a run, "move: count", in the order printed.
    static std::vector<std::string> MoveLines(const std::vector<std::string>& ALines)
    {
        std::vector<std::string> result;
        for (const std::string& line : ALines)
            if (line.rfind("I: ", 0) == 0 && line.find(": ", 3) != std::string::npos &&
                line.rfind("I: Nodes", 0) != 0 && line.rfind("I: Elapsed", 0) != 0)
                result.push_back(line.substr(3));
        return result;
    }
    // The generator's root moves of the position in its own notation.
    std::vector<std::string> RootMoves()
    {
        std::unique_ptr<TMoveGenerator> generator = FVariant->CreateMoveGenerator();
        generator->SetPosition(FPosition.get());
        return test::MoveTextList(*generator);
    }

    TGameVariants              FVariants;
    TGameVariant*              FVariant = nullptr;
    std::unique_ptr<TPosition> FPosition;
    THashTable                 FTable;
    std::int64_t               FMiB = 16;  // the table's size for the next run
    std::atomic<int>           FStops {0};
};
}  // namespace

TEST_F(TPerftCalculatorThreadsTest, DivideLinesAndTotalInGeneratorOrder)
{
    const std::vector<std::string> lines = Run(3, 1);
    // Published divide of the start position at depth 3.
    const std::map<std::string, std::uint64_t> expected = {
        {"a2a3", 380}, {"b2b3", 420}, {"c2c3", 420}, {"d2d3", 539}, {"e2e3", 599}, {"f2f3", 380}, {"g2g3", 420},
        {"h2h3", 380}, {"a2a4", 420}, {"b2b4", 421}, {"c2c4", 441}, {"d2d4", 560}, {"e2e4", 600}, {"f2f4", 401},
        {"g2g4", 421}, {"h2h4", 420}, {"b1a3", 400}, {"b1c3", 440}, {"g1f3", 440}, {"g1h3", 400}};
    const std::vector<std::string> moves = RootMoves();
    ASSERT_EQ(moves.size(), 20U);
    ASSERT_EQ(lines.size(), 23U);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        ASSERT_EQ(expected.count(moves[i]), 1U) << moves[i];
        EXPECT_EQ(lines[i], "I: " + moves[i] + ": " + std::to_string(expected.at(moves[i])));
    }
    EXPECT_EQ(lines[20], "I: Nodes Searched: 8902");
    EXPECT_EQ(lines[21].rfind("I: Nodes/second: ", 0), 0U) << lines[21];
    EXPECT_EQ(lines[22].rfind("I: Elapsed Time: ", 0), 0U) << lines[22];
    EXPECT_EQ(FStops, 1);
    // The position is left as it was.
    EXPECT_EQ(FPosition->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(TPerftCalculatorThreadsTest, OneAndTwoThreadsAndNoTableAgree)
{
    // Deep enough for the workers to share counts through the table.
    SetPosition("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    const std::vector<std::string> single = Run(6, 1);
    ASSERT_EQ(MoveLines(single).size(), 14U);
    EXPECT_EQ(single[14], "I: Nodes Searched: 11030083");
    EXPECT_GT(FTable.Statistics().New.Value(), 0U);
    EXPECT_EQ(MoveLines(Run(6, 2)), MoveLines(single));  // the table now holds the counts
    FMiB = 1;  // a new table: both workers start from an empty one
    EXPECT_EQ(MoveLines(Run(6, 2)), MoveLines(single));
    FMiB = 0;
    const std::vector<std::string> unhashed = Run(6, 2);
    EXPECT_EQ(MoveLines(unhashed), MoveLines(single));
    EXPECT_EQ(unhashed[14], "I: Nodes Searched: 11030083");
    EXPECT_EQ(FTable.StateToString(), "N/A");
    for (const std::string& line : unhashed)
        EXPECT_NE(line.rfind("E: ", 0), 0U) << line;
}

// From depth 6 the workers of a root move share its subtree out, item by item, and each adds
// up all items; counts stay exact with any number of workers, on trees whose items end games
// early (a lion taken or home in dobutsu shogi) and with no table at all.
TEST_F(TPerftCalculatorThreadsTest, SharedRootMovesCountExactly)
{
    struct TCase {
        const char*   Variant;
        const char*   Position;
        std::int64_t  Depth;
        std::int64_t  Threads;
        std::int64_t  MiB;
        std::uint64_t Nodes;
    };
    const TCase cases[] = {
        {"chess", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 3, 16, 11030083},
        {"dobutsushogi", "rkb/1p1/1P1/BKR b - 1", 8, 2, 16, 581063},
        {"dobutsushogi", "rkb/1p1/1P1/BKR b - 1", 8, 5, 0, 581063},
        {"dobutsushogi", "r2/kb1/p2/BKR b P 4", 8, 3, 16, 2054368},
        {"minishogi", "1rkp1/1s1b1/2G2/5/K4 b P 1", 6, 2, 16, 1902347},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position + " threads " + std::to_string(c.Threads));
        FVariant  = FVariants.FindByName(c.Variant);
        ASSERT_NE(FVariant, nullptr);
        FPosition = FVariant->CreateStartPosition();
        SetPosition(c.Position);
        FMiB = c.MiB;
        const std::vector<std::string> lines = Run(c.Depth, c.Threads);
        const std::vector<std::string> moves = MoveLines(lines);
        ASSERT_EQ(moves.size(), RootMoves().size());
        for (const std::string& line : lines)
            EXPECT_NE(line.rfind("E: ", 0), 0U) << line;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "I: Nodes Searched: " + std::to_string(c.Nodes)), lines.end());
    }
}

TEST_F(TPerftCalculatorThreadsTest, DebugModeAddsMoveStatisticsAndTableState)
{
    const std::vector<std::string> lines = Run(2, 1, true);
    ASSERT_EQ(lines.size(), 2U * 20 + 4);
    EXPECT_EQ(lines[1], "D: 1 generator runs, average moves: 20 (20..20)");
    EXPECT_EQ(lines[40].rfind("D: Allocated Items: 786,432\nAllocated Size: 16 MiB\nUsage: ", 0), 0U) << lines[40];
    EXPECT_EQ(lines[41], "I: Nodes Searched: 400");
}

TEST_F(TPerftCalculatorThreadsTest, PositionWithoutMovesAndDepthZero)
{
    SetPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    std::vector<std::string> lines = Run(4, 2);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "I: Nodes Searched: 0");
    lines = Run(0, 1);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "I: Nodes Searched: 1");
}

TEST_F(TPerftCalculatorThreadsTest, StopDuringARunPrintsAbortedAndElapsedTime)
{
    TCapturedOutput                  output;
    std::atomic<TPerftCalculatorThreads*> current {nullptr};
    // Stopped as the first root move is reported: the run is certainly still going on.
    output.SetOnFirstLine([&] { current.load()->Terminate(); });
    FTable.ReallocateMemory(FMiB);
    TPerftCalculatorThreads run;
    current = &run;
    run.SetHashTable(&FTable);
    run.SetThreadCount(2);
    run.SetGameVariant(FVariant);
    run.SetPosition(FPosition.get());
    run.SetMaximalDepth(5);
    run.SetOutput(&output);
    run.SetOnStop([this](TPerftCalculatorThreads*) { ++FStops; });
    run.Start();
    run.WaitFor();
    const std::vector<std::string> lines = output.Lines();
    ASSERT_EQ(lines.size(), 3U);
    // The start position's published divide at depth 5.
    const std::map<std::string, std::uint64_t> divide = {
        {"a2a3", 181046}, {"b2b3", 215255}, {"c2c3", 222861}, {"d2d3", 328511}, {"e2e3", 402988},
        {"f2f3", 178889}, {"g2g3", 217210}, {"h2h3", 181044}, {"a2a4", 217832}, {"b2b4", 216145},
        {"c2c4", 240082}, {"d2d4", 361790}, {"e2e4", 405385}, {"f2f4", 198473}, {"g2g4", 214048},
        {"h2h4", 218829}, {"b1a3", 198572}, {"b1c3", 234656}, {"g1f3", 233491}, {"g1h3", 198502}};
    const std::string first = RootMoves()[0];
    EXPECT_EQ(lines[0], "I: " + first + ": " + std::to_string(divide.at(first)));
    EXPECT_EQ(lines[1], "I: Aborted");
    EXPECT_EQ(lines[2].rfind("I: Elapsed Time: ", 0), 0U) << lines[2];
    EXPECT_EQ(FStops, 1);
    EXPECT_EQ(FPosition->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(TPerftCalculatorThreadsTest, FreeingARunStopsItAndWaitsForItsEnd)
{
    TCapturedOutput output;
    auto            run = Start(9, 2, output);
    run.reset();  // terminates, and returns only when the run has reported its end
    EXPECT_EQ(FStops, 1);
    const std::vector<std::string> lines = output.Lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "I: Aborted");
    // The table and the position are free again: a new run starts at once.
    EXPECT_EQ(Run(2, 2)[20], "I: Nodes Searched: 400");
}

TEST_F(TPerftCalculatorThreadsTest, RefusedSettings)
{
    TPerftCalculatorThreads run;
    EXPECT_THROW(run.SetThreadCount(0), EArgumentOutOfRangeException);
    EXPECT_THROW(run.SetThreadCount(513), EArgumentOutOfRangeException);
    EXPECT_NO_THROW(run.SetMaximalDepth(101));
    try {
        run.SetMaximalDepth(102);
        FAIL() << "no error";
    } catch (const EArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.what(), "Perft depth 102 is above the maximal depth 101.");
    }
}
}  // namespace app
