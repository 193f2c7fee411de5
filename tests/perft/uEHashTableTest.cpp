#include "perft/uEHashTable.h"

#include <atomic>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uRegionalSettings.h"
#include "support/uOperatingSystem.h"

namespace app {
namespace {
using uEHashTable::THashEntry;
using uEHashTable::THashTable;
using uEHashTable::THashTableSizing;

// 1 MiB of 64-byte buckets of three 20-byte entries.
constexpr std::uint64_t cBuckets = 1048576 / 64;
constexpr std::uint64_t cItems   = cBuckets * 3;

// The lowest index whose bucket is ABucket among ABuckets: the bucket is the index scaled to
// the bucket count.
std::uint32_t IndexOf(std::uint64_t ABucket, std::uint64_t ABuckets = cBuckets)
{
    return static_cast<std::uint32_t>(((ABucket << 32) + ABuckets - 1) / ABuckets);
}

class THashTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegionalSettings() = FallbackRegionalSettings();
        FTable.SetItemSize(20);
        FTable.ReallocateMemory(1);
        ASSERT_EQ(FTable.AllocatedItems(), cItems);
    }
    // Stores ACode in the bucket of AIndex and writes its count as a worker does.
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
    ASSERT_EQ(entry, &FTable.Item(0));
    EXPECT_EQ(entry->Words[0], 0x55667788U);
    EXPECT_EQ(entry->Words[1], 0x11223344U);
    EXPECT_EQ(entry->Words[2], 0xDDEEFF01U);
    EXPECT_EQ(entry->Words[3], 0x99AABBCCU);
    EXPECT_EQ(entry->Words[4], 0x55667788U ^ 0x11223344U ^ 0xDDEEFF01U ^ 0x99AABBCCU);
    // Three entries and four spare bytes fill one cache line.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&FTable.Item(3)) - reinterpret_cast<std::uintptr_t>(entry), 64U);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry) % 64, 0U);
}

TEST_F(THashTableTest, TheBucketIsTheIndexScaledToTheBuckets)
{
    EXPECT_EQ(FTable.BucketOf(0), 0U);
    EXPECT_EQ(FTable.BucketOf(IndexOf(5)), 5U);
    EXPECT_EQ(FTable.BucketOf(IndexOf(6) - 1), 5U);
    EXPECT_EQ(FTable.BucketOf(0xFFFFFFFFU), cBuckets - 1);
    ASSERT_EQ(Store(IndexOf(5) + 17, 42, 1), &FTable.Item(15));
    EXPECT_EQ(FTable.Find(IndexOf(5), 42), &FTable.Item(15));
    EXPECT_EQ(FTable.Find(IndexOf(6), 42), nullptr);  // another bucket
    EXPECT_EQ(FTable.Find(IndexOf(4), 42), nullptr);
}

TEST_F(THashTableTest, ABucketHoldsThreeKeysAndTheSmallestCountGivesWay)
{
    const std::uint32_t index = IndexOf(200);
    const std::uint64_t first = 200 * 3;
    // Find looks at every slot of the bucket: an empty slot does not end it.
    FTable.Item(first + 2).SetCode(555);
    EXPECT_EQ(FTable.Find(index, 555), &FTable.Item(first + 2));
    FTable.Item(first + 2).SetCode(0);

    ASSERT_EQ(Store(index, 1, 30), &FTable.Item(first));
    ASSERT_EQ(Store(index, 2, 10), &FTable.Item(first + 1));
    ASSERT_EQ(Store(index, 3, 20), &FTable.Item(first + 2));
    EXPECT_EQ(Store(index, 2, 12), &FTable.Item(first + 1));  // the same code: its own entry

    FTable.SetAllowReplace(false);
    EXPECT_EQ(FTable.Add(index, 4), nullptr);
    FTable.SetAllowReplace(true);
    // The entry of count 12 is the cheapest to count again.
    EXPECT_EQ(Store(index, 4, 40), &FTable.Item(first + 1));
    EXPECT_EQ(FTable.Find(index, 2), nullptr);
    for (std::uint64_t code : {1, 3, 4})
        EXPECT_NE(FTable.Find(index, code), nullptr) << code;
    // Now the entry of count 20.
    EXPECT_EQ(Store(index, 5, 1), &FTable.Item(first + 2));
    EXPECT_EQ(FTable.Statistics().ToString(),
              "Fnd: 4, Missed: 1, Corrupted: 0, Conflicted: 0, Replaced: 2, Updated: 1, New: 3");
}

TEST_F(THashTableTest, StateText)
{
    Store(1, 1, 1);
    Store(2, 2, 1);
    Store(3, 3, 1);
    FTable.Find(1, 1);
    FTable.Find(4, 4);
    // 3 new of 49,152 items: round(3 × 10,000 ÷ 49,152) = 1, that is 0.01 %.
    EXPECT_EQ(FTable.StateToString(), "Allocated Items: 49,152\n"
                                      "Allocated Size: 1 MiB\n"
                                      "Usage: 0.01 %\n"
                                      "Usage Details: Fnd: 1, Missed: 1, Corrupted: 0, Conflicted: 0, "
                                      "Replaced: 0, Updated: 0, New: 3");
}

// A run confines its probes to the first buckets: the index is scaled to the active buckets,
// whose count is rounded up to whole buckets, clamped to the block and reset to the whole
// block by a new allocation.
TEST_F(THashTableTest, ActiveItemsConfineTheBuckets)
{
    EXPECT_EQ(FTable.ActiveItems(), cItems);
    FTable.SetActiveItems(1000);
    ASSERT_EQ(FTable.ActiveItems(), 1002U);
    ASSERT_EQ(Store(IndexOf(5, 334), 7, 70), &FTable.Item(15));
    EXPECT_EQ(FTable.Find(IndexOf(5, 334), 7), &FTable.Item(15));
    ASSERT_EQ(Store(0xFFFFFFFFU, 8, 80), &FTable.Item(333 * 3));

    // The whole block again: the same key has another bucket now, and is not found there.
    FTable.SetActiveItems(cItems);
    EXPECT_EQ(FTable.Find(IndexOf(5, 334), 7), nullptr);
    FTable.SetActiveItems(0);
    EXPECT_EQ(FTable.ActiveItems(), 3U);
    FTable.SetActiveItems(cItems + 1);
    EXPECT_EQ(FTable.ActiveItems(), cItems);

    FTable.SetActiveItems(1000);
    FTable.ReallocateMemory(2);
    EXPECT_EQ(FTable.ActiveItems(), FTable.AllocatedItems());
    FTable.ReallocateMemory(0);
    FTable.SetActiveItems(1000);
    EXPECT_EQ(FTable.ActiveItems(), 0U);
    EXPECT_EQ(FTable.Find(5, 7), nullptr);
}

// Bringing pages in must not change an entry a worker has written meanwhile, and stops when
// asked.
TEST_F(THashTableTest, PrefaultKeepsEntries)
{
    // Buckets 63 and 64 lie on both sides of a small page's end.
    const std::uint32_t indexes[] = {0U, IndexOf(63), IndexOf(64), IndexOf(cBuckets - 1)};
    for (std::uint32_t index : indexes)
        Store(index, 1000 + index, index + 1);
    std::atomic<bool> stop {false};
    FTable.Prefault(stop);
    for (std::uint32_t index : indexes) {
        const THashEntry* entry = FTable.Find(index, 1000 + index);
        ASSERT_NE(entry, nullptr) << index;
        EXPECT_EQ(entry->Count(), index + 1U);
        EXPECT_EQ(entry->Check(), THashEntry::ComputeCheck(1000 + index, index + 1U));
    }
    EXPECT_EQ(FTable.Item(1).Code(), 0U);
    stop = true;
    FTable.Prefault(stop);
    FTable.ReallocateMemory(0);
    FTable.Prefault(stop);  // without a block: nothing to do
}

TEST_F(THashTableTest, SizeChangesDropEntriesAndZeroMegabytesLeavesNoBlock)
{
    Store(9, 99, 3);
    FTable.ReallocateMemory(1);  // same size: the entry survives
    ASSERT_NE(FTable.Find(9, 99), nullptr);

    FTable.ReallocateMemory(2);
    EXPECT_EQ(FTable.AllocatedItems(), 2 * cItems);
    EXPECT_EQ(FTable.AllocatedSize(), 2U * 1048576);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);

    FTable.ReallocateMemory(0);
    EXPECT_EQ(FTable.AllocatedItems(), 0U);
    EXPECT_EQ(FTable.Add(9, 99), nullptr);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);
    EXPECT_EQ(FTable.StateToString(), "N/A");
}

TEST_F(THashTableTest, ClearEmptiesEntriesAndStatistics)
{
    ASSERT_EQ(Store(9, 99, 3), &FTable.Item(0));
    FTable.Clear();
    EXPECT_EQ(FTable.Item(0).Code(), 0U);
    EXPECT_EQ(FTable.Statistics().New.Value(), 0U);
    EXPECT_EQ(FTable.Find(9, 99), nullptr);
}

TEST_F(THashTableTest, ItemSizeSetsTheSizingOfTheMachine)
{
    const THashTableSizing expected = uEHashTable::HashTableSizing(MaxPhysicalMemorySize(), 20);
    EXPECT_EQ(FTable.MaxItemCount(), expected.MaxItemCount);
    EXPECT_EQ(FTable.DefaultItemCount(), expected.DefaultItemCount);
    EXPECT_EQ(FTable.Sizing().MaxSizeInMB, expected.MaxSizeInMB);
    EXPECT_EQ(FTable.Sizing().DefaultSizeInMB, expected.DefaultSizeInMB);
    try {
        FTable.SetItemSize(16);
        FAIL() << "no error";
    } catch (const EArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.what(), "Perft hash entries are 20 bytes, not 16.");
    }
}
}  // namespace app
