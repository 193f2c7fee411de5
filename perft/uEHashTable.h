#pragma once

// The perft table of subtree counts: one zero-filled block of 64-byte buckets, each a cache
// line holding three 20-byte entries. A key's bucket comes from its index; a key is looked
// for in its bucket only, and a full bucket gives up the entry with the smallest count (the
// subtree cheapest to count again) to a new key.
//
// Thread safety: Find and Add and the entry words may be used by any number of threads at
// once without a lock. Every word of an entry is read and written as a relaxed 32-bit atomic,
// so a reader may see the words of two writers mixed; the check word turns such an entry into
// a miss. Statistics counters are relaxed atomics (approximate under concurrency). Everything
// else (sizing, allocation, Clear, Refresh, StateToString) belongs to the owner's thread and
// must not overlap a run that uses the table.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "perft/uEHashTableSizing.h"
#include "support/uLargePageMemory.h"
#include "support/uMainTimer.h"

namespace app {
namespace uEHashTable {

// A statistics counter that several threads bump without a lock. Increment is a relaxed load
// and store (no locked instruction on the hot path), so concurrent increments may get lost;
// Add is an exact atomic sum for merging.
class TRelaxedCounter {
public:
    TRelaxedCounter() = default;
    TRelaxedCounter(const TRelaxedCounter& AOther) : FValue(AOther.Value()) { }
    TRelaxedCounter& operator=(const TRelaxedCounter& AOther)
    {
        FValue.store(AOther.Value(), std::memory_order_relaxed);
        return *this;
    }

    std::uint64_t Value() const { return FValue.load(std::memory_order_relaxed); }
    void          Increment() { FValue.store(Value() + 1, std::memory_order_relaxed); }
    void          Add(std::uint64_t AValue) { FValue.fetch_add(AValue, std::memory_order_relaxed); }
    void          Clear() { FValue.store(0, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> FValue {0};
};

// Probe counters of a table. Added is kept but never shown.
struct THashStat {
    TRelaxedCounter Found;
    TRelaxedCounter Missed;
    TRelaxedCounter Replaced;
    TRelaxedCounter Updated;
    TRelaxedCounter Added;
    TRelaxedCounter Corrupted;
    TRelaxedCounter Conflicted;
    TRelaxedCounter New;

    // "Fnd: 1, Missed: 2, Corrupted: 0, Conflicted: 0, Replaced: 0, Updated: 0, New: 2"
    std::string ToString() const;
    void        Clear();
    void        AddCorrupted() { Corrupted.Increment(); }
    void        AddConflicted() { Conflicted.Increment(); }
    // Adds every counter of AOther (a worker's own counters merged into the table's).
    void        Add(const THashStat& AOther);
};

// One entry, little-endian words: code (0 = empty slot), count, check = XOR of the four
// halves of code and count. The words are plain integers in the zero-filled block and are
// only ever touched through std::atomic_ref, which makes each word a relaxed atomic without
// constructing (and so touching) every entry of a block of gigabytes.
struct THashEntry {
    std::array<std::uint32_t, 5> Words;

    std::uint64_t Code() const { return Pair(0); }
    std::uint64_t Count() const { return Pair(2); }
    std::uint32_t Check() const { return Load(4); }
    void          SetCode(std::uint64_t AValue) { StorePair(0, AValue); }
    void          SetCount(std::uint64_t AValue) { StorePair(2, AValue); }
    void          SetCheck(std::uint32_t AValue) { Store(4, AValue); }

    static std::uint32_t ComputeCheck(std::uint64_t ACode, std::uint64_t ACount)
    {
        return static_cast<std::uint32_t>(ACode) ^ static_cast<std::uint32_t>(ACode >> 32) ^
               static_cast<std::uint32_t>(ACount) ^ static_cast<std::uint32_t>(ACount >> 32);
    }

private:
    std::uint32_t Load(std::size_t AIndex) const
    {
        return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(Words[AIndex]))
            .load(std::memory_order_relaxed);
    }
    void Store(std::size_t AIndex, std::uint32_t AValue)
    {
        std::atomic_ref<std::uint32_t>(Words[AIndex]).store(AValue, std::memory_order_relaxed);
    }
    std::uint64_t Pair(std::size_t AIndex) const
    {
        return Load(AIndex) | static_cast<std::uint64_t>(Load(AIndex + 1)) << 32;
    }
    void StorePair(std::size_t AIndex, std::uint64_t AValue)
    {
        Store(AIndex, static_cast<std::uint32_t>(AValue));
        Store(AIndex + 1, static_cast<std::uint32_t>(AValue >> 32));
    }
};
static_assert(sizeof(THashEntry) == 20);
static_assert(alignof(THashEntry) == 4);
static_assert(std::atomic_ref<std::uint32_t>::required_alignment <= alignof(THashEntry));
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);

// One cache line of entries: a probe reads one line of memory and needs no division. Against a
// window of 10 consecutive slots from the index modulo the slot count (a probe over up to four
// lines) with the home slot replaced, a start position count at depth 8 with the same 16 MiB table of small subtrees
// needed 414 M generator runs instead of 491 M.
struct alignas(64) THashBucket {
    static constexpr std::size_t cSlots = 3;
    std::array<THashEntry, cSlots> Entries;
    std::uint32_t                  Unused;
};
static_assert(sizeof(THashBucket) == 64);

// The perft table. Owned by the engine; see the thread-safety note at the top.
class THashTable {
public:
    THashTable();
    THashTable(const THashTable&)            = delete;
    THashTable& operator=(const THashTable&) = delete;
    ~THashTable();

    // Makes the block match ASizeInMB MiB (none for 0 or less): as many whole buckets as fit
    // in it. An unchanged bucket count keeps the block and its entries. A dropped block (here,
    // in UnallocateMemory or with the table) is returned to the system on a thread of its own:
    // the caller never waits for the pages its entries touched to be freed.
    void ReallocateMemory(std::int64_t ASizeInMB);
    void UnallocateMemory();

    // The entries the probes use, from the first, in whole buckets: a key's bucket is chosen
    // among these. A run sets it to what its tree needs, so that its entries share few pages:
    // the first touch of a page, which the system must find and zero, costs as much as
    // counting thousands of nodes. The active part is kept in huge pages, the rest of the
    // block in small ones (a huge page touched for one entry would cost 512 small ones). Every
    // allocation makes the whole block active. Rounded up to whole buckets and clamped to one
    // bucket … AllocatedItems; ignored without a block.
    std::uint64_t ActiveItems() const { return FActiveBuckets * THashBucket::cSlots; }
    void          SetActiveItems(std::uint64_t AValue);
    // Brings the pages of the active buckets into memory, changing no entry, so that the
    // workers do not stop at their first touches; callable while workers use the table.
    // Returns early once AStop is set.
    void          Prefault(const std::atomic<bool>& AStop);

    // Starts bringing the bucket of AHashIndex into the cache, so that a probe made a little
    // later does not wait for memory; changes nothing. A key guessed wrong only costs the load.
    void Prefetch(std::uint32_t AHashIndex) const
    {
        if (FActiveBuckets != 0)
            __builtin_prefetch(Buckets() + BucketOf(AHashIndex));
    }

    // nullptr when the table has no block or the key is not in its bucket.
    THashEntry* Find(std::uint32_t AHashIndex, std::uint64_t AHashCode)
    {
        return Find(AHashIndex, AHashCode, FStatistics);
    }
    // The entry to write the count into: the key's own, an empty one, or (with AllowReplace)
    // the one of the bucket with the smallest count; nullptr without a block, or when the
    // bucket is full and AllowReplace is off.
    THashEntry* Add(std::uint32_t AHashIndex, std::uint64_t AHashCode)
    {
        return Add(AHashIndex, AHashCode, FStatistics);
    }
    // The same, counting into the caller's statistics (a worker keeps its own so that the
    // workers do not share one cache line of counters; it merges them with MergeStatistics).
    THashEntry* Find(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics);
    THashEntry* Add(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics);
    void        MergeStatistics(const THashStat& AStatistics) { FStatistics.Add(AStatistics); }

    void Clear();    // zeroes the block and the statistics
    void Refresh();  // reads every byte once
    // "N/A" without a block, otherwise four lines: items, size, usage, usage details.
    std::string StateToString() const;

    // The bucket of AHashIndex among the active ones: the index scaled to their count (a
    // multiplication, where the remainder of a division cost a fifth of a deep count).
    std::uint64_t BucketOf(std::uint32_t AHashIndex) const
    {
        return FActiveBuckets <= 0x100000000u ? (static_cast<std::uint64_t>(AHashIndex) * FActiveBuckets) >> 32
                                              : AHashIndex;
    }

    // Properties
    std::uint64_t ItemSize() const { return FItemSize; }
    // Checks the entry size and recomputes the size limits from the machine's memory.
    void          SetItemSize(std::uint64_t AValue);
    // The limits of the last SetItemSize, for the owner's size option; zero before.
    const THashTableSizing&           Sizing() const { return FSizing; }
    bool                              AllowReplace() const { return FAllowReplace; }
    void                              SetAllowReplace(bool AValue) { FAllowReplace = AValue; }
    // The slots a key may take: those of its bucket.
    static constexpr std::int64_t     SlotCount() { return THashBucket::cSlots; }
    std::uint64_t                     AllocatedSize() const { return FAllocatedSize; }
    std::uint64_t                     AllocatedItems() const { return FAllocatedBuckets * THashBucket::cSlots; }
    std::uint64_t                     DefaultItemCount() const { return FSizing.DefaultItemCount; }
    std::uint64_t                     MaxItemCount() const { return FSizing.MaxItemCount; }
    THashStat&                        Statistics() { return FStatistics; }
    const THashStat&                  Statistics() const { return FStatistics; }
    TStopwatch&                       Stopwatch() { return FStopwatch; }
    // Entry AIndex of the block, bucket by bucket. REQUIRES: AIndex < AllocatedItems.
    THashEntry&                       Item(std::uint64_t AIndex)
    {
        return Buckets()[AIndex / THashBucket::cSlots].Entries[AIndex % THashBucket::cSlots];
    }

private:
    THashBucket* Buckets() const { return reinterpret_cast<THashBucket*>(FBlock.Data()); }

    TLargePageBlock  FBlock;  // the buckets, from the first
    std::uint64_t    FActiveBuckets    = 0;
    std::uint64_t    FAllocatedSize    = 0;
    THashTableSizing FSizing;
    std::uint64_t    FItemSize         = sizeof(THashEntry);
    bool             FAllowReplace     = true;
    std::uint64_t    FAllocatedBuckets = 0;
    TStopwatch       FStopwatch;
    THashStat        FStatistics;
};
}  // namespace uEHashTable
}  // namespace app
