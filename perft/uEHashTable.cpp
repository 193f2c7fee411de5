/*
 * Manages the memory of a shared cache of subtree counts and probes it. Find and Add return null
 * until ReallocateMemory has made a block. A worker calls Find, tests the entry's check word
 * itself and, on a miss, counts the subtree and calls Add for a slot. Add writes only the code;
 * count and check are left to the caller. Probes are bounded by FActiveBuckets, whole-block work
 * by FAllocatedBuckets.
 */
#include "perft/uEHashTable.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uNumberText.h"
#include "support/uOperatingSystem.h"
#include "support/uRegionalSettings.h"

namespace app {
namespace uEHashTable {

std::string THashStat::ToString() const
{
    auto text = [](const TRelaxedCounter& ACounter) {
        return DecimalUnitText(ACounter.Value(), smRegional);
    };
    return "Fnd: " + text(Found) + ", Missed: " + text(Missed) + ", Corrupted: " + text(Corrupted) +
           ", Conflicted: " + text(Conflicted) + ", Replaced: " + text(Replaced) +
           ", Updated: " + text(Updated) + ", New: " + text(New);
}

void THashStat::Clear()
{
    // Clear must not overlap Increment, whose separate load and store could write an old value
    // plus one back over the zero.
    for (TRelaxedCounter* counter : {&Found, &Missed, &Replaced, &Updated, &Added, &Corrupted, &Conflicted, &New})
        counter->Clear();
}

void THashStat::Add(const THashStat& AOther)
{
    // Each sum is atomic, so workers merging at the same time lose nothing.
    Found.Add(AOther.Found.Value());
    Missed.Add(AOther.Missed.Value());
    Replaced.Add(AOther.Replaced.Value());
    Updated.Add(AOther.Updated.Value());
    Added.Add(AOther.Added.Value());
    Corrupted.Add(AOther.Corrupted.Value());
    Conflicted.Add(AOther.Conflicted.Value());
    New.Add(AOther.New.Value());
}

THashTable::THashTable()
{
    // Made before any table is complete, the releaser outlives every table, static ones too.
    TLargePageBlock::PrepareReleaser();
}

THashTable::~THashTable() = default;

void THashTable::SetItemSize(std::uint64_t AValue)
{
    // The entries are laid out as THashEntry; any other size would index past them.
    if (AValue != sizeof(THashEntry))
        throw EArgumentOutOfRangeException("Perft hash entries are " + std::to_string(sizeof(THashEntry)) +
                                           " bytes, not " + std::to_string(AValue) + ".");
    FItemSize = AValue;
    // These limits divide memory by the bare 20-byte entry, while a bucket spends 64 bytes on
    // three: 1 MiB gives 52428 items here but 49152 in a block.
    FSizing   = HashTableSizing(MaxPhysicalMemorySize(), AValue);
}

void THashTable::UnallocateMemory()
{
    if (FBlock.Data() == nullptr)
        return;
    // Read once, so that the closing message appears exactly when the opening one did.
    const bool logged = MainLogInformation();
    if (logged)
        MainLogAdd("Free Hash", mlInformation);
    FBlock.Release();
    // Find, Add and Prefetch test only the active count before using the block, so it must not
    // stay above zero once the block is gone.
    FAllocatedBuckets = 0;
    FActiveBuckets    = 0;
    FAllocatedSize    = 0;
    FStatistics.Clear();
    if (logged)
        MainLogAdd("Free Hash Done", mlInformation);
}

void THashTable::ReallocateMemory(std::int64_t ASizeInMB)
{
    // For example, 16 MiB is 262144 buckets, or 786432 entries.
    const std::uint64_t count = BucketCount(ASizeInMB, sizeof(THashBucket));
    if (count == FAllocatedBuckets)
        return;
    FStopwatch.Restart();
    // Dropping the old block first also zeroes the sizes and statistics, so a failed allocation
    // leaves a valid table without a block.
    UnallocateMemory();
    if (count > 0) {
        const std::uint64_t size = count * sizeof(THashBucket);
        if (MainLogInformation())
            MainLogAdd("Allocate Hash of size " + FormatByteSize(size), mlInformation);
        // Fresh zero pages from the system: nothing is written, and a page costs memory only
        // once a worker touches it.
        try {
            FBlock = TLargePageBlock(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            FStopwatch.Stop();
            throw;
        }
        FAllocatedBuckets = count;
        FAllocatedSize    = size;
        FActiveBuckets    = count;
        if (MainLogInformation())
            MainLogAdd("Allocated", mlInformation);
    }
    FStopwatch.Stop();
}

void THashTable::SetActiveItems(std::uint64_t AValue)
{
    if (FAllocatedBuckets == 0)
        return;
    // 10 items need 4 buckets. A new active count also changes BucketOf, so entries stored under
    // the old count may no longer be found.
    FActiveBuckets = ActiveBucketCount(AValue, THashBucket::cSlots, FAllocatedBuckets);
    FBlock.AdviseHugePages(static_cast<std::size_t>(FActiveBuckets * sizeof(THashBucket)));
}

void THashTable::Prefault(const std::atomic<bool>& AStop)
{
    // One word per small page; adding 0 writes without changing what a worker stored there.
    constexpr std::uint64_t cPage  = 4096;
    auto* const             words  = reinterpret_cast<std::uint32_t*>(Buckets());
    const std::uint64_t     size   = FActiveBuckets * sizeof(THashBucket);
    for (std::uint64_t offset = 0; offset < size; offset += cPage) {
        if (AStop.load(std::memory_order_relaxed))
            return;
        // Offset 4096 is word 1024, the low code half of a bucket's first entry. A separate load
        // and store could overwrite a code that a worker writes in between.
        std::atomic_ref<std::uint32_t>(words[offset / sizeof(std::uint32_t)]).fetch_add(0, std::memory_order_relaxed);
    }
}

THashEntry* THashTable::Find(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics)
{
    if (FActiveBuckets == 0)
        return nullptr;
    THashBucket& bucket = Buckets()[BucketOf(AHashIndex)];
    for (THashEntry& entry : bucket.Entries)
        if (entry.Code() == AHashCode) {
            AStatistics.Found.Increment();
            return &entry;
        }
    AStatistics.Missed.Increment();
    return nullptr;
}

THashEntry* THashTable::Add(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics)
{
    if (FActiveBuckets == 0)
        return nullptr;
    THashBucket& bucket = Buckets()[BucketOf(AHashIndex)];
    THashEntry*  empty  = nullptr;
    THashEntry*  least  = nullptr;
    std::uint64_t leastCount = 0;
    // The scan goes on past an empty slot, so that a key stored further along is updated instead
    // of stored twice.
    for (THashEntry& entry : bucket.Entries) {
        const std::uint64_t code = entry.Code();
        if (code == AHashCode) {
            AStatistics.Updated.Increment();
            AStatistics.Added.Increment();
            return &entry;
        }
        if (code == 0) {
            if (empty == nullptr)
                empty = &entry;
        } else if (least == nullptr || entry.Count() < leastCount) {
            // With counts 500, 20 and 300 the second entry is chosen; on a tie the earlier one
            // stays.
            least      = &entry;
            leastCount = entry.Count();
        }
    }
    if (empty != nullptr) {
        empty->SetCode(AHashCode);
        AStatistics.New.Increment();
        AStatistics.Added.Increment();
        return empty;
    }
    if (!FAllowReplace)
        return nullptr;
    // Without an empty slot, every code read was nonzero, so least is set. Until the caller writes
    // count and check, the old ones stand beside the new code, and the check word normally exposes
    // the mismatch.
    least->SetCode(AHashCode);
    AStatistics.Replaced.Increment();
    AStatistics.Added.Increment();
    return least;
}

void THashTable::Clear()
{
    FStopwatch.Restart();
    // The system's fresh zero pages replace the block's: no page is touched now.
    FBlock.Discard();
    // Usage is derived from New, so it has to restart with the emptied block.
    FStatistics.Clear();
    FStopwatch.Stop();
}

void THashTable::Refresh()
{
    FStopwatch.Restart();
    std::uint32_t sum = 0;
    // One word per entry is enough to load every bucket's cache line, including those outside the
    // active part.
    for (std::uint64_t i = 0; i < AllocatedItems(); ++i)
        sum ^= Item(i).Check();
    // Keeps the reads from being dropped as unused.
    static std::atomic<std::uint32_t> sink {0};
    sink.store(sum, std::memory_order_relaxed);
    FStopwatch.Stop();
}

std::string THashTable::StateToString() const
{
    const std::uint64_t items = AllocatedItems();
    if (items == 0)
        return "N/A";
    // Hundredths of a percent: 196608 new entries of 786432 give 2500, or 25 %. Replacing an entry
    // leaves New unchanged, as the slot was already taken.
    const double usage =
        std::round(static_cast<double>(FStatistics.New.Value()) * 10000.0 / static_cast<double>(items));
    return "Allocated Items: " + DecimalUnitText(items, smRegional) + "\n" +
           "Allocated Size: " + FormatByteSize(FAllocatedSize) + "\n" +
           "Usage: " + DisplayNumber(static_cast<std::int64_t>(usage), 2) + " %\n" +
           "Usage Details: " + FStatistics.ToString();
}
}  // namespace uEHashTable
}  // namespace app
