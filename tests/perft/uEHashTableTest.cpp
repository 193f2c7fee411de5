#include "perft/uEHashTable.h"

#include <atomic>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uFormatting.h"

namespace app {
namespace {
using uEHashTable::THashEntry;
using uEHashTable::THashTable;

// 1 MiB of 20-byte entries.
constexpr std::uint64_t cItems = 1048576 / 20;

class THashTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegionalSettings() = FallbackRegionalSettings();
        FTable.SetItemSize(20);
        FTable.SizeInMB().SetValue(1);
        FTable.ReallocateMemory();
        ASSERT_EQ(FTable.AllocatedItems(), cItems);
    }
    // Stores ACode with home slot AIndex and writes its count as a worker does.
    THashEntry* Store(std::uint32_t AIndex, std::uint64_t ACode, std::uint64_t ACount)
    {
        THashEntry* entry = FTable.Add(AIndex, ACode);
        if (entry != nullptr) {
            entry->SetCount(ACount);
            entry->SetCheck(THashEntry::ComputeCheck(ACode, ACount));
        }
        return entry;
    }
    THashTable FTable;
};
}  // namespace

TEST_F(THashTableTest, EntryWordsAndCheck)
{
    THashEntry* entry = Store(7, 0x1122334455667788ULL, 0x99AABBCCDDEEFF01ULL);
    ASSERT_EQ(entry, &FTable.Item(7));
    EXPECT_EQ(entry->Words[0], 0x55667788U);
    EXPECT_EQ(entry->Words[1], 0x11223344U);
    EXPECT_EQ(entry->Words[2], 0xDDEEFF01U);
    EXPECT_EQ(entry->Words[3], 0x99AABBCCU);
    EXPECT_EQ(entry->Words[4], 0x55667788U ^ 0x11223344U ^ 0xDDEEFF01U ^ 0x99AABBCCU);
}

TEST_F(THashTableTest, HomeSlotIsTheIndexModuloTheItems)
{
    ASSERT_EQ(Store(static_cast<std::uint32_t>(cItems + 5), 42, 1), &FTable.Item(5));
    EXPECT_EQ(FTable.Find(5, 42), &FTable.Item(5));
    EXPECT_EQ(FTable.Find(static_cast<std::uint32_t>(2 * cItems + 5), 42), &FTable.Item(5));
}

TEST_F(THashTableTest, EmptyHomeSlotMissesAtOnce)
{
    // The key sits in the slot after its home slot, but the empty home slot ends the search.
    FTable.Item(101).SetCode(77);
    EXPECT_EQ(FTable.Find(100, 77), nullptr);
    EXPECT_EQ(FTable.Find(101, 77), &FTable.Item(101));
    EXPECT_EQ(FTable.Statistics().Missed.Value(), 1U);
    EXPECT_EQ(FTable.Statistics().Found.Value(), 1U);
}

TEST_F(THashTableTest, ProbingWrapsFromTheLastSlotToTheFirst)
{
    const auto last = static_cast<std::uint32_t>(cItems - 1);
    ASSERT_EQ(Store(last, 1000, 5), &FTable.Item(cItems - 1));
    ASSERT_EQ(Store(last, 2000, 6), &FTable.Item(0));
    EXPECT_EQ(FTable.Find(last, 2000), &FTable.Item(0));
    EXPECT_EQ(FTable.Item(0).Count(), 6U);
}

TEST_F(THashTableTest, TheWindowHasTenSlots)
{
    for (std::uint64_t i = 0; i < 10; ++i)
        ASSERT_EQ(Store(200, 1 + i, i), &FTable.Item(200 + i));
    // A key in the eleventh slot is beyond the window.
    FTable.Item(210).SetCode(555);
    EXPECT_EQ(FTable.Find(200, 555), nullptr);
    EXPECT_EQ(FTable.Find(200, 10), &FTable.Item(209));

    FTable.SetAllowReplace(false);
    EXPECT_EQ(FTable.Add(200, 11), nullptr);
    FTable.SetAllowReplace(true);
    EXPECT_EQ(FTable.Add(200, 11), &FTable.Item(200));  // the home slot is replaced
    EXPECT_EQ(FTable.Find(200, 1), nullptr);
    EXPECT_EQ(FTable.Add(200, 10), &FTable.Item(209));  // same code: the entry itself
    EXPECT_EQ(FTable.Statistics().ToString(),
              "Fnd: 1, Missed: 2, Corrupted: 0, Conflicted: 0, Replaced: 1, Updated: 1, New: 10");
}

TEST_F(THashTableTest, StateText)
{
    Store(1, 1, 1);
    Store(2, 2, 1);
    Store(3, 3, 1);
    FTable.Find(1, 1);
    FTable.Find(4, 4);
    // 3 new of 52,428 items: round(3 × 10,000 ÷ 52,428) = 1, that is 0.01 %.
    EXPECT_EQ(FTable.StateToString(), "Allocated Items: 52,428\n"
                                      "Allocated Size: 1,024 KiB\n"
                                      "Usage: 0.01 %\n"
                                      "Usage Details: Fnd: 1, Missed: 1, Corrupted: 0, Conflicted: 0, "
                                      "Replaced: 0, Updated: 0, New: 3");
}

// A run confines its probes to the first slots: homes and wrapping follow the active count,
// which is clamped to the block and reset to the whole block by a new allocation.
TEST_F(THashTableTest, ActiveItemsConfineHomesAndWrapping)
{
    EXPECT_EQ(FTable.ActiveItems(), cItems);
    FTable.SetActiveItems(1000);
    ASSERT_EQ(FTable.ActiveItems(), 1000U);
    ASSERT_EQ(Store(1005, 7, 70), &FTable.Item(5));
    EXPECT_EQ(FTable.Find(5, 7), &FTable.Item(5));
    ASSERT_EQ(Store(999, 8, 80), &FTable.Item(999));
    ASSERT_EQ(Store(999, 9, 90), &FTable.Item(0));  // wraps at the active end, not the block's
    EXPECT_EQ(FTable.Find(1999, 9), &FTable.Item(0));

    // The whole block again: the same keys have other homes now, and are not found there.
    FTable.SetActiveItems(cItems);
    EXPECT_EQ(FTable.Find(1005, 7), nullptr);
    FTable.SetActiveItems(0);
    EXPECT_EQ(FTable.ActiveItems(), 1U);
    FTable.SetActiveItems(cItems + 1);
    EXPECT_EQ(FTable.ActiveItems(), cItems);

    FTable.SetActiveItems(1000);
    FTable.SizeInMB().SetValue(2);
    FTable.ReallocateMemory();
    EXPECT_EQ(FTable.ActiveItems(), FTable.AllocatedItems());
    FTable.SizeInMB().SetValue(0);
    FTable.ReallocateMemory();
    FTable.SetActiveItems(1000);
    EXPECT_EQ(FTable.ActiveItems(), 0U);
    EXPECT_EQ(FTable.Find(5, 7), nullptr);
}

// Bringing pages in must not change an entry a worker has written meanwhile, and stops when
// asked.
TEST_F(THashTableTest, PrefaultKeepsEntries)
{
    for (std::uint32_t index : {0U, 204U, 205U, static_cast<std::uint32_t>(cItems - 1)})
        Store(index, 1000 + index, index + 1);
    std::atomic<bool> stop {false};
    FTable.Prefault(stop);
    for (std::uint32_t index : {0U, 204U, 205U, static_cast<std::uint32_t>(cItems - 1)}) {
        const THashEntry* entry = FTable.Find(index, 1000 + index);
        ASSERT_NE(entry, nullptr) << index;
        EXPECT_EQ(entry->Count(), index + 1U);
        EXPECT_EQ(entry->Check(), THashEntry::ComputeCheck(1000 + index, index + 1));
    }
    EXPECT_EQ(FTable.Item(1).Code(), 0U);
    stop = true;
    FTable.Prefault(stop);
    FTable.SizeInMB().SetValue(0);
    FTable.ReallocateMemory();
    FTable.Prefault(stop);  // without a block: nothing to do
}

TEST_F(THashTableTest, SizeChangesDropEntriesAndZeroMegabytesLeavesNoBlock)
{
    Store(9, 99, 3);
    FTable.ReallocateMemory();  // same size: the entry survives
    ASSERT_NE(FTable.Find(9, 99), nullptr);

    FTable.SizeInMB().SetValue(2);
    FTable.ReallocateMemory();
    EXPECT_EQ(FTable.AllocatedItems(), 2 * 1048576 / 20);
    EXPECT_EQ(FTable.AllocatedSize(), FTable.AllocatedItems() * 20);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);

    FTable.SizeInMB().SetValue(0);
    FTable.ReallocateMemory();
    EXPECT_EQ(FTable.AllocatedItems(), 0U);
    EXPECT_EQ(FTable.Add(9, 99), nullptr);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);
    EXPECT_EQ(FTable.StateToString(), "N/A");
}

TEST_F(THashTableTest, ClearEmptiesEntriesAndStatistics)
{
    Store(9, 99, 3);
    FTable.Clear();
    EXPECT_EQ(FTable.Item(9).Code(), 0U);
    EXPECT_EQ(FTable.Statistics().New.Value(), 0U);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);
}

TEST_F(THashTableTest, OptionAndItemSize)
{
    EXPECT_EQ(FTable.SizeInMB().Shortcut(), "Hash");
    EXPECT_EQ(FTable.SizeInMB().NumericalInterval().MinimalValue(), 0);
    EXPECT_LE(FTable.DefaultItemCount() * 3, FTable.MaxItemCount() + 2);
    EXPECT_LE(FTable.SizeInMB().DefaultValue(), FTable.SizeInMB().NumericalInterval().MaximalValue());
    try {
        FTable.SetItemSize(16);
        FAIL() << "no error";
    } catch (const EArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.what(), "Perft hash entries are 20 bytes, not 16.");
    }
}
}  // namespace app
