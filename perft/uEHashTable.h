#pragma once

// The perft table of subtree counts: one zero-filled block of 20-byte entries, linear probing
// in a window of SlotCount slots that wraps from the last slot to the first.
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
#include <memory>
#include <string>

#include "shell/uArguments.h"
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

// The perft table. Owned by the engine; see the thread-safety note at the top.
class THashTable {
public:
    THashTable();
    THashTable(const THashTable&)            = delete;
    THashTable& operator=(const THashTable&) = delete;
    ~THashTable();

    // Makes the block match the size option's value; an unchanged entry count keeps the
    // block and its entries. A dropped block (here, in UnallocateMemory or with the table) is
    // returned to the system on a thread of its own: the caller never waits for the pages
    // its entries touched to be freed.
    void ReallocateMemory();
    void UnallocateMemory();

    // The slots the probes use, from the first: the home slot is the index modulo this. A run
    // sets it to what its tree needs, so that its entries share few pages: the first touch of
    // a page, which the system must find and zero, costs as much as counting thousands of
    // nodes. The active part is kept in huge pages, the rest of the block in small ones (a
    // huge page touched for one entry would cost 512 small ones). Every allocation makes the
    // whole block active. Clamped to 1 … AllocatedItems; ignored without a block.
    std::uint64_t ActiveItems() const { return FActiveItems; }
    void          SetActiveItems(std::uint64_t AValue);
    // Brings the pages of the active slots into memory, changing no entry, so that the
    // workers do not stop at their first touches; callable while workers use the table.
    // Returns early once AStop is set.
    void          Prefault(const std::atomic<bool>& AStop);

    // Starts bringing the home slot of AHashIndex into the cache, so that a probe made a
    // little later does not wait for memory; changes nothing. A key guessed wrong only costs
    // the load.
    void Prefetch(std::uint32_t AHashIndex) const
    {
        if (FActiveItems != 0)
            __builtin_prefetch(FAllocatedData.get() + HomeSlot(AHashIndex, FActiveItems));
    }

    // nullptr when the table has no block or the key is not in its window.
    THashEntry* Find(std::uint32_t AHashIndex, std::uint64_t AHashCode)
    {
        return Find(AHashIndex, AHashCode, FStatistics);
    }
    // The entry to write the count into; nullptr without a block, or when the window is full
    // and AllowReplace is off.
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

    // Properties
    std::uint64_t ItemSize() const { return FItemSize; }
    // Recomputes the limits from the machine's memory and sets the size option to its new
    // default.
    void          SetItemSize(std::uint64_t AValue);
    // The "Hash" option in MiB.
    TNumericalIntervalArgument&       SizeInMB() { return FSizeInMB; }
    const TNumericalIntervalArgument& SizeInMB() const { return FSizeInMB; }
    bool                              AllowReplace() const { return FAllowReplace; }
    void                              SetAllowReplace(bool AValue) { FAllowReplace = AValue; }
    std::int64_t                      SlotCount() const { return FSlotCount; }
    void                              SetSlotCount(std::int64_t AValue) { FSlotCount = AValue; }
    std::uint64_t                     AllocatedSize() const { return FAllocatedSize; }
    std::uint64_t                     AllocatedItems() const { return FAllocatedItems; }
    std::uint64_t                     DefaultItemCount() const { return FDefaultItemCount; }
    std::uint64_t                     MaxItemCount() const { return FMaxItemCount; }
    THashStat&                        Statistics() { return FStatistics; }
    const THashStat&                  Statistics() const { return FStatistics; }
    TStopwatch&                       Stopwatch() { return FStopwatch; }
    // Entry AIndex of the block. REQUIRES: AIndex < AllocatedItems.
    THashEntry&                       Item(std::uint64_t AIndex) { return FAllocatedData[AIndex]; }

private:
    // AHashIndex modulo AItems; a 32-bit division where the items allow it, which takes a
    // fraction of the time of a 64-bit one and is paid on every probe.
    static std::uint64_t HomeSlot(std::uint32_t AHashIndex, std::uint64_t AItems)
    {
        return AItems <= 0xFFFFFFFFu ? AHashIndex % static_cast<std::uint32_t>(AItems) : AHashIndex % AItems;
    }

    struct TFreeBlock {
        TFreeBlock() : MappedSize(0) { }
        explicit TFreeBlock(std::size_t AMappedSize) : MappedSize(AMappedSize) { }
        std::size_t MappedSize;  // the whole mapping, aligned to huge pages
        void        operator()(THashEntry* AData) const;
    };

    std::unique_ptr<THashEntry[], TFreeBlock> FAllocatedData;
    std::uint64_t                             FActiveItems     = 0;
    std::uint64_t                             FHugeAdvisedSize = 0;  // bytes from the start
    std::uint64_t                             FAllocatedSize    = 0;
    std::uint64_t                             FDefaultItemCount = 0;
    std::uint64_t                             FMaxItemCount     = 0;
    std::uint64_t                             FItemSize         = sizeof(THashEntry);
    TNumericalIntervalArgument                FSizeInMB;
    bool                                      FAllowReplace   = true;
    std::int64_t                              FSlotCount      = 10;
    std::uint64_t                             FAllocatedItems = 0;
    TStopwatch                                FStopwatch;
    THashStat                                 FStatistics;
};
}  // namespace uEHashTable
}  // namespace app
