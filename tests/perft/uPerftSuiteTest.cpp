#include "perft/uPerftSuite.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>

#include <gtest/gtest.h>

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "perft/uEHashTable.h"
#include "support/uErrors.h"
#include "tests/common/uTestLines.h"

namespace {
// Counts allocations while armed, so a test can prove the perft loop allocates nothing.
std::atomic<bool>        GCountAllocations{false};
std::atomic<std::size_t> GAllocations{0};
}  // namespace

void* operator new(std::size_t ASize)
{
    if (GCountAllocations.load(std::memory_order_relaxed))
        GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(ASize == 0 ? 1 : ASize))
        return block;
    throw std::bad_alloc();
}
// Inlined into a caller, the free looks to g++ like the release of a new'd block; it is the
// pair of the malloc above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* ABlock) noexcept
{
    std::free(ABlock);
}
void operator delete(void* ABlock, std::size_t) noexcept
{
    std::free(ABlock);
}
#pragma GCC diagnostic pop

namespace {
// The lines without their times: "passed <position> ; depth D ; nodes N".
std::string WithoutTimes(const std::string& AText)
{
    std::string result;
    for (const std::string& line : app::test::SplitLines(AText)) {
        const std::size_t nps  = line.rfind(" ; nps ");
        const std::size_t time = nps == std::string::npos ? nps : line.rfind(" ; ", nps - 1);
        result += line.substr(0, time) + "\n";
    }
    return result;
}
}  // namespace

namespace app {
TEST(TPerftSuite, ChecksTheChessSuite)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.SetMaxDepth(3);
    suite.RunFile(std::string(MARROW_TEST_DATA) + "/perft/chess.epd");
    EXPECT_EQ(suite.Summary(), "9 passed, 0 failed");
    EXPECT_EQ(output.str().rfind("passed rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ; depth 3 ; nodes 9,322 ; ", 0), 0u)
        << output.str();
}

// The file name names the variant; a shallow pass over every variant's suite.
TEST(TPerftSuite, TakesTheVariantFromTheFileName)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.SetMaxDepth(2);
    for (const char* variant : {"chess960", "shuffle", "random256", "nocastle", "horde", "giveaway", "3Check",
                                "kingOfTheHill", "racingKings", "atomic", "crazyhouse"})
        suite.RunFile(std::string(MARROW_TEST_DATA) + "/perft/" + variant + ".epd");
    EXPECT_EQ(suite.Summary(), "89 passed, 0 failed") << output.str();
    // Names ignore letter case; atomic counts differ from chess from depth 4.
    std::ostringstream atomic;
    TPerftSuite        named(atomic);
    EXPECT_TRUE(named.RunLine("ATOMIC", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D4 197326", 1));
    EXPECT_FALSE(named.RunLine("chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D4 197326", 2));
}

TEST(TPerftSuite, CountsMismatchesAndUnreadableLines)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.RunFile(std::string(MARROW_TEST_DATA) + "/perft-bad/chess.epd");
    suite.RunFile(std::string(MARROW_TEST_DATA) + "/perft/missing.epd");
    EXPECT_EQ(suite.Summary(), "1 passed, 4 failed");
    const std::string text = output.str();
    EXPECT_NE(text.find("FAILED rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ; depth 1 ; D1 expected 21 got 20 ; nodes 20 ;"), std::string::npos) << text;
    EXPECT_NE(text.find("FAILED line 3: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1 ; Unknown Piece X\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FAILED line 4: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 twenty ; 'twenty' is not a valid integer value\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/perft/missing.epd: cannot read the file\n"), std::string::npos) << text;
}

TEST(TPerftSuite, RefusesUnknownVariantsAndBadFields)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    EXPECT_FALSE(suite.RunLine("losers", "8/8/8/8/8/8/8/K6k w - - 0 1 ;D1 3", 1));
    EXPECT_EQ(output.str(), "FAILED line 1: 8/8/8/8/8/8/8/K6k w - - 0 1 ; Unknown variant 'losers'\n");
    struct TCase {
        const char* Line;
        const char* Message;
    };
    const TCase cases[] = {
        {";D1 20", "No position before the first ';'"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", "No depth given"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 ;X1 3", "Field 'X1 3' is not 'D<depth> <nodes>'"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 ;D0 3", "Field 'D0 3' is not 'D<depth> <nodes>'"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 ;D1", "Field 'D1' is not 'D<depth> <nodes>'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        try {
            ParsePerftLine(c.Line);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    const TPerftLine line = ParsePerftLine("  8/8/8/8/8/8/8/K6k w - - 0 1 ;D1 3 ; D2 9 ");
    EXPECT_EQ(line.Position, "8/8/8/8/8/8/8/K6k w - - 0 1");
    ASSERT_EQ(line.Depths.size(), 2u);
    EXPECT_EQ(line.Depths[1], std::make_pair(2, std::uint64_t(9)));
}

TEST(TPerftSuite, CountsWithoutAllocating)
{
    TPerftGame game = CreatePerftGame("chess");
    game.Position->FromString("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    game.Position->InitializeHash();
    game.Generator->SetPosition(game.Position.get());
    EXPECT_EQ(CountPerft(*game.Position, *game.Generator, 3), 97862u);  // warms the undo list
    GAllocations = 0;
    GCountAllocations = true;
    const std::uint64_t nodes = CountPerft(*game.Position, *game.Generator, 3);
    GCountAllocations = false;
    EXPECT_EQ(nodes, 97862u);
    EXPECT_EQ(GAllocations.load(), 0u);
    EXPECT_EQ(CountPerft(*game.Position, *game.Generator, 0), 1u);
}

// The variants that add work of their own (explosions, drops, filters) allocate nothing either.
TEST(TPerftSuite, CountsVariantsWithoutAllocating)
{
    struct TCase {
        const char*   Variant;
        const char*   Position;
        std::uint64_t Nodes;
    };
    const TCase cases[] = {
        {"atomic", "rn2kb1r/1pp1p2p/p2q1pp1/3P4/2P3b1/4PN2/PP3PPP/R2QKB1R b KQkq - 0 1", 45237},
        {"crazyhouse", "r1bqk1nr/ppp2p2/n3p2p/3p2p1/2P3PP/bP1P4/3KPP2/RNBQ1BNR[p] b kq - 0 7", 80202},
        {"racingKings", "8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w Kq - 0 1", 11264},
        {"3Check", "r1bqk1nr/p1ppbp2/4p1pp/1pn5/2B1P3/NP3NPP/P1PP1P2/R1BQK2R w KQkq - 4 8", 25915},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variant);
        TPerftGame game = CreatePerftGame(c.Variant);
        game.Position->FromString(c.Position);
        game.Position->InitializeHash();
        game.Generator->SetPosition(game.Position.get());
        EXPECT_EQ(CountPerft(*game.Position, *game.Generator, 3), c.Nodes);
        GAllocations      = 0;
        GCountAllocations = true;
        const std::uint64_t nodes = CountPerft(*game.Position, *game.Generator, 3);
        GCountAllocations = false;
        EXPECT_EQ(nodes, c.Nodes);
        EXPECT_EQ(GAllocations.load(), 0u);
    }
}
// The threaded calculator, sharing one table over all lines and depths, against the plain
// count.
TEST(TPerftSuite, ThreadedCountsEqualPlainCounts)
{
    std::ostringstream plainOutput;
    std::ostringstream threadedOutput;
    TPerftSuite        plain(plainOutput);
    TPerftSuite        threaded(threadedOutput);
    threaded.SetThreads(2);
    threaded.SetHashInMB(16);
    plain.SetMaxDepth(5);
    threaded.SetMaxDepth(5);
    for (const char* variant : {"chess", "atomic", "crazyhouse"}) {
        const std::string file = std::string(MARROW_TEST_DATA) + "/perft/" + variant + ".epd";
        plain.RunFile(file);
        threaded.RunFile(file);
    }
    EXPECT_EQ(plain.Summary(), "25 passed, 0 failed") << plainOutput.str();
    EXPECT_EQ(threaded.Summary(), plain.Summary()) << threadedOutput.str();
    EXPECT_EQ(WithoutTimes(threadedOutput.str()), WithoutTimes(plainOutput.str()));
    EXPECT_EQ(threaded.HashTable().AllocatedSize(), 16u << 20);
    EXPECT_EQ(plain.HashTable().AllocatedSize(), 0u);  // the plain count takes no table
}

// Only counts of deeper subtrees go to the shared table, hence depth 6. The second run of the
// line finds the counts the first one stored and stores none. How many probes it makes is not
// fixed: a hit high in the tree spares the probes below it, and with two workers the first run
// may itself have found a subtree that the other worker had just stored.
TEST(TPerftSuite, ReusesTheSharedTableBetweenLines)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.SetThreads(2);
    const char* line = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 ;D6 11030083";
    EXPECT_TRUE(suite.RunLine("chess", line, 1)) << output.str();
    const uEHashTable::THashStat& statistics = suite.HashTable().Statistics();
    const std::uint64_t           stored     = statistics.New.Value();
    const std::uint64_t           found      = statistics.Found.Value();
    EXPECT_GT(stored, 0u);
    EXPECT_TRUE(suite.RunLine("chess", line, 2)) << output.str();
    EXPECT_EQ(statistics.New.Value(), stored);
    EXPECT_GT(statistics.Found.Value(), found);
    EXPECT_EQ(statistics.Corrupted.Value(), 0u);
}

// A position has the same hash under chess and atomic rules but other counts: the table kept
// from a chess line must not answer an atomic one.
TEST(TPerftSuite, ClearsTheSharedTableWhenTheVariantChanges)
{
    const std::string position = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
    TPerftGame        atomic   = CreatePerftGame("atomic");
    atomic.Position->FromString(position);
    atomic.Position->InitializeHash();
    atomic.Generator->SetPosition(atomic.Position.get());
    const std::uint64_t atomicCount = CountPerft(*atomic.Position, *atomic.Generator, 6);
    ASSERT_NE(atomicCount, 11030083u);

    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.SetThreads(2);
    EXPECT_TRUE(suite.RunLine("chess", position + " ;D6 11030083", 1)) << output.str();
    EXPECT_TRUE(suite.RunLine("atomic", position + " ;D6 " + std::to_string(atomicCount), 2)) << output.str();
    EXPECT_TRUE(suite.RunLine("chess", position + " ;D6 11030083", 3)) << output.str();
}

TEST(TPerftSuite, RefusesBadThreadCountsAndHashSizes)
{
    std::ostringstream output;
    TPerftSuite        suite(output);
    EXPECT_EQ(suite.Threads(), 0);
    EXPECT_EQ(suite.HashInMB(), 64);
    const std::int64_t maximum = suite.MaxHashInMB();
    struct TCase {
        bool         Threads;
        std::int64_t Value;
        std::string  Message;
    };
    const TCase cases[] = {
        {true, -1, "Thread count -1 is outside 0..512 (0 counts without threads)."},
        {true, 513, "Thread count 513 is outside 0..512 (0 counts without threads)."},
        {false, -1, "Hash size -1 MiB is outside 0.." + std::to_string(maximum) + " MiB."},
        {false, maximum + 1,
         "Hash size " + std::to_string(maximum + 1) + " MiB is outside 0.." + std::to_string(maximum) + " MiB."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            c.Threads ? suite.SetThreads(c.Value) : suite.SetHashInMB(c.Value);
            ADD_FAILURE() << "no error";
        } catch (const EArgumentOutOfRangeException& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
    // A refused value leaves the setting as it was; the bounds are accepted.
    EXPECT_EQ(suite.Threads(), 0);
    EXPECT_EQ(suite.HashInMB(), 64);
    suite.SetThreads(512);
    suite.SetHashInMB(0);
    EXPECT_EQ(suite.Threads(), 512);
    EXPECT_EQ(suite.HashInMB(), 0);
}
}  // namespace app
