#include "perft/uPerftCalculator.h"

#include <cmath>
#include <typeinfo>

#include <gtest/gtest.h>

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"
#include "perft/uEHashTable.h"
#include "perft/uPerftSuite.h"
#include "support/uErrors.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
using uEHashTable::THashTable;

const char* const cKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TGameVariants& Variants()
{
    static TGameVariants variants;
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    return variants;
}

// A calculator on the variant's start position, or on AFEN when given.
std::unique_ptr<TPerftCalculator> MakeCalculator(const std::string& AVariant, const std::string& AFEN,
                                                 THashTable* ATable, bool ARandomStartMove)
{
    TGameVariant* variant = Variants().FindByName(AVariant);
    EXPECT_NE(variant, nullptr);
    std::unique_ptr<TPosition> position = variant->CreateStartPosition();
    if (!AFEN.empty())
        position->FromString(AFEN);
    position->InitializeHash();
    auto calculator = std::make_unique<TPerftCalculator>();
    calculator->SetMoveGenerator(variant->CreateMoveGenerator(), std::move(position));
    calculator->SetHashTable(ATable);
    calculator->SetRandomStartMove(ARandomStartMove);
    return calculator;
}

std::unique_ptr<THashTable> MakeTable(std::int64_t AMegabytes)
{
    auto table = std::make_unique<THashTable>();
    table->SetItemSize(20);
    table->ReallocateMemory(AMegabytes);
    return table;
}

struct TCalculatorCase {
    const char*   Variant;
    const char*   FEN;  // "" = the start position
    int           Depth;
    std::uint64_t Nodes;
};
void PrintTo(const TCalculatorCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Variant << " '" << ACase.FEN << "' depth " << ACase.Depth;
}

// Published counts (chessprogramming.org "Perft Results"); the variants' counts are the plain
// single-threaded count of the suite, computed in the test.
constexpr TCalculatorCase cCases[] = {
    {"chess", "", 1, 20},
    {"chess", "", 2, 400},
    {"chess", "", 3, 8902},
    {"chess", "", 4, 197281},
    {"chess", cKiwipete, 3, 97862},
    {"chess", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"chess", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, 0},  // mated
    {"chess", "", 0, 1},
    {"atomic", "", 4, 0},
    {"crazyhouse", "", 4, 0},
    {"giveaway", "", 4, 0},
};

class TPerftCalculatorTest : public testing::TestWithParam<TCalculatorCase> {};
}  // namespace

TEST_P(TPerftCalculatorTest, CountsWithAndWithoutTableInAnyRotation)
{
    const TCalculatorCase& c        = GetParam();
    std::uint64_t          expected = c.Nodes;
    if (std::string(c.Variant) != "chess") {
        TPerftGame game = CreatePerftGame(c.Variant);
        expected        = CountPerft(*game.Position, *game.Generator, c.Depth);
    }
    auto table = MakeTable(1);
    EXPECT_EQ(MakeCalculator(c.Variant, c.FEN, nullptr, false)->CalculateTotal(c.Depth), expected);
    EXPECT_EQ(MakeCalculator(c.Variant, c.FEN, table.get(), false)->CalculateTotal(c.Depth), expected);
    // A second pass reads the stored counts, in random rotation.
    EXPECT_EQ(MakeCalculator(c.Variant, c.FEN, table.get(), true)->CalculateTotal(c.Depth), expected);
}
INSTANTIATE_TEST_SUITE_P(Positions, TPerftCalculatorTest, testing::ValuesIn(cCases));

TEST(TPerftCalculator, ReusesStoredCountsAndRecountsCorruptedEntries)
{
    // Only counts of remaining depth 4 and more are kept in the table the calculator is given.
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    auto              table = MakeTable(1);
    EXPECT_EQ(MakeCalculator("chess", start, table.get(), false)->CalculateTotal(5), 4865609U);
    EXPECT_EQ(table->Statistics().New.Value(), 20U);

    table->Statistics().Clear();
    auto second = MakeCalculator("chess", start, table.get(), false);
    EXPECT_EQ(second->CalculateTotal(5), 4865609U);
    // Every root child's count (remaining depth 4) is in the table: nothing else is probed.
    EXPECT_EQ(table->Statistics().Found.Value(), 20U);
    EXPECT_EQ(table->Statistics().Missed.Value(), 0U);
    EXPECT_EQ(second->MoveCountStatistics().Count(), 1U);

    // Spoil the check word of every entry: each becomes a corrupted miss and is counted anew.
    for (std::uint64_t i = 0; i < table->AllocatedItems(); ++i)
        if (table->Item(i).Code() != 0)
            table->Item(i).SetCheck(table->Item(i).Check() ^ 1);
    table->Statistics().Clear();
    EXPECT_EQ(MakeCalculator("chess", start, table.get(), false)->CalculateTotal(5), 4865609U);
    EXPECT_EQ(table->Statistics().Corrupted.Value(), 20U);
}

TEST(TPerftCalculator, SmallSubtreesUseTheShallowTable)
{
    auto big     = MakeTable(1);
    auto shallow = MakeTable(1);
    auto first   = MakeCalculator("chess", cKiwipete, big.get(), false);
    first->SetShallowHashTable(shallow.get());
    EXPECT_EQ(first->CalculateTotal(4), 4085603U);
    EXPECT_EQ(big->Statistics().New.Value(), 0U);
    // The shallow table's probes are not counted in its statistics; its entries are there.
    std::uint64_t used = 0;
    for (std::uint64_t i = 0; i < shallow->AllocatedItems(); ++i)
        used += shallow->Item(i).Code() != 0;
    EXPECT_GT(used, 48U);
    auto second = MakeCalculator("chess", cKiwipete, big.get(), true);
    second->SetShallowHashTable(shallow.get());
    EXPECT_EQ(second->CalculateTotal(4), 4085603U);
    // All 48 root children (remaining depth 3) are found: one generation at the root only.
    EXPECT_EQ(second->MoveCountStatistics().Count(), 1U);
}

TEST(TPerftCalculator, MoveCountStatistics)
{
    auto calculator = MakeCalculator("chess", "", nullptr, false);
    EXPECT_EQ(calculator->CalculateTotal(2), 400U);
    const TContinuousStatistics& statistics = calculator->MoveCountStatistics();
    EXPECT_EQ(statistics.Count(), 21U);  // the root and its 20 children
    EXPECT_EQ(statistics.Minimum(), 20.0);
    EXPECT_EQ(statistics.Maximum(), 20.0);
    EXPECT_EQ(statistics.Average(), 20.0);
    EXPECT_TRUE(std::isnan(TContinuousStatistics().Average()));
}

TEST(TPerftCalculator, TerminatedCountReturnsAtOnce)
{
    auto calculator = MakeCalculator("chess", "", nullptr, false);
    calculator->Terminate();
    EXPECT_EQ(calculator->CalculateTotal(8), 0U);
    // Only the first path down to the last ply was generated.
    EXPECT_EQ(calculator->MoveCountStatistics().Count(), 8U);
}

TEST(TPerftCalculator, DepthsWithoutKeysAreRefused)
{
    EXPECT_NO_THROW(CheckPerftDepth(101));
    try {
        MakeCalculator("chess", "", nullptr, false)->CalculateTotal(102);
        FAIL() << "no error";
    } catch (const EArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.what(), "Perft depth 102 is above the maximal depth 101.");
    }
}

TEST(TPerftCalculator, DepthKeysAreFixed)
{
    const TDepthHashCodes& codes = DepthHashCodes();
    // The generator seeded with 0 after one discarded draw: x1 = c, x2 = a·c + c, …
    constexpr std::uint64_t a  = 6364136223846793005ULL;
    constexpr std::uint64_t c  = 1442695040888963407ULL;
    const std::uint64_t     x2 = a * c + c;
    const std::uint64_t     x3 = a * x2 + c;
    EXPECT_EQ(codes[0].Index(), static_cast<std::uint32_t>(x2));
    EXPECT_EQ(codes[0].Code(), x3);
    for (std::size_t i = 1; i < codes.size(); ++i)
        EXPECT_FALSE(codes[i] == codes[0]) << i;
}
// Chess's routines are bound statically only for chess's own generator and position: a variant
// generator that did not say otherwise would be counted by chess's rules (its overrides
// skipped). The classes themselves are the reference here.
TEST(TPerftCalculator, BindsChessRoutinesOnlyForChessItself)
{
    for (std::size_t i = 0; i < Variants().Count(); ++i) {
        TGameVariant*       variant   = Variants().Items(i);
        auto                position  = variant->CreateStartPosition();
        auto                generator = variant->CreateMoveGenerator();
        const bool chess  = typeid(*generator) == typeid(TChessMoveGenerator) && typeid(*position) == typeid(TChessPosition);
        const bool family = dynamic_cast<const TChessMoveGenerator*>(generator.get()) != nullptr;
        EXPECT_EQ(PerftCallKind(*generator, position.get()), chess ? ckChess : family ? ckChessFamily : ckGeneric)
            << variant->Name();
        EXPECT_EQ(PerftCallKind(*generator, nullptr), family ? ckChessFamily : ckGeneric) << variant->Name();
    }
}

}  // namespace app
