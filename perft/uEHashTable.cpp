#include "perft/uEHashTable.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>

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
    for (TRelaxedCounter* counter : {&Found, &Missed, &Replaced, &Updated, &Added, &Corrupted, &Conflicted, &New})
        counter->Clear();
}

void THashStat::Add(const THashStat& AOther)
{
    Found.Add(AOther.Found.Value());
    Missed.Add(AOther.Missed.Value());
    Replaced.Add(AOther.Replaced.Value());
    Updated.Add(AOther.Updated.Value());
    Added.Add(AOther.Added.Value());
    Corrupted.Add(AOther.Corrupted.Value());
    Conflicted.Add(AOther.Conflicted.Value());
    New.Add(AOther.New.Value());
}

namespace {
constexpr std::uint64_t cHugePage = 2 * 1048576;

std::uint64_t RoundUp(std::uint64_t AValue, std::uint64_t AUnit)
{
    return (AValue + AUnit - 1) / AUnit * AUnit;
}

// Returns the blocks of the tables to the system on a thread of its own. Unmapping a block
// takes time in proportion to the pages its entries touched (measured here: 1.5 s a GiB of
// small pages, 0.07 s a GiB of huge ones), and the thread that drops a table is the one that
// executes commands or the coordinator that a stop waits for: neither may wait for it. The
// thread starts with the first block; at the end of the program it returns what is left
// before it is joined (the system would spend that time on the process's exit anyway).
class TBlockReleaser {
public:
    ~TBlockReleaser()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FEnding = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
    }

    void Release(void* AData, std::size_t ASize)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FEnding) {
                munmap(AData, ASize);
                return;
            }
            FBlocks.emplace_back(AData, ASize);
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
        }
        FWake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return FEnding || !FBlocks.empty(); });
            if (FBlocks.empty())
                return;
            const std::pair<void*, std::size_t> block = FBlocks.back();
            FBlocks.pop_back();
            lock.unlock();
            munmap(block.first, block.second);
            lock.lock();
        }
    }

    std::mutex                                  FLock;
    std::condition_variable                     FWake;
    std::vector<std::pair<void*, std::size_t>>  FBlocks;  // guarded by FLock
    bool                                        FEnding = false;  // guarded by FLock
    std::thread                                 FThread;
};

TBlockReleaser& BlockReleaser()
{
    static TBlockReleaser releaser;
    return releaser;
}
}  // namespace

void THashTable::TFreeBlock::operator()(THashBucket* AData) const
{
    if (AData != nullptr)
        BlockReleaser().Release(AData, MappedSize);
}

THashTable::THashTable()
{
    // Made before any table is complete, the releaser outlives every table, static ones too.
    BlockReleaser();
    FSizeInMB.SetShortcut("Hash");
    FSizeInMB.SetDescription("");
    FSizeInMB.NumericalInterval().SetMinimalValue(0);
    const auto maximum = static_cast<std::int64_t>(MaxPhysicalMemorySize() >> 20);
    FSizeInMB.NumericalInterval().SetMaximalValue(maximum);
    FSizeInMB.SetDefaultValue(maximum * 2 / 3);
    FSizeInMB.SetValue(FSizeInMB.DefaultValue());
}

THashTable::~THashTable() = default;

void THashTable::SetItemSize(std::uint64_t AValue)
{
    // The entries are laid out as THashEntry; any other size would index past them.
    if (AValue != sizeof(THashEntry))
        throw EArgumentOutOfRangeException("Perft hash entries are " + std::to_string(sizeof(THashEntry)) +
                                           " bytes, not " + std::to_string(AValue) + ".");
    FItemSize = AValue;
    const std::uint64_t memory = MaxPhysicalMemorySize();
    FMaxItemCount              = memory / AValue;
    FDefaultItemCount          = std::min(FMaxItemCount, memory / (3 * AValue));
    FSizeInMB.SetDefaultValue(static_cast<std::int64_t>((FDefaultItemCount * AValue) >> 20));
    FSizeInMB.NumericalInterval().SetMaximalValue(static_cast<std::int64_t>((FMaxItemCount * AValue) >> 20));
    FSizeInMB.SetValue(FSizeInMB.DefaultValue());
}

void THashTable::UnallocateMemory()
{
    if (!FAllocatedData)
        return;
    const bool logged = MainLogInformation();
    if (logged)
        MainLogAdd("Free Hash", mlInformation);
    FAllocatedData.reset();
    FAllocatedBuckets = 0;
    FActiveBuckets    = 0;
    FHugeAdvisedSize = 0;
    FAllocatedSize   = 0;
    FStatistics.Clear();
    if (logged)
        MainLogAdd("Free Hash Done", mlInformation);
}

void THashTable::ReallocateMemory()
{
    const auto          megabytes = static_cast<std::uint64_t>(std::max<std::int64_t>(FSizeInMB.Value(), 0));
    const std::uint64_t count     = megabytes * 1048576 / sizeof(THashBucket);
    if (count == FAllocatedBuckets)
        return;
    FStopwatch.Restart();
    UnallocateMemory();
    if (count > 0) {
        const std::uint64_t size = count * sizeof(THashBucket);
        if (MainLogInformation())
            MainLogAdd("Allocate Hash of size " + FormatByteSize(size), mlInformation);
        // Fresh zero pages from the system, on a huge-page boundary so that the active part
        // can be kept in huge pages: nothing is written, and a page costs memory only once a
        // worker touches it.
        const std::uint64_t mapped = RoundUp(size, cHugePage);
        void* area = mmap(nullptr, mapped + cHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
        if (area == MAP_FAILED) {
            FStopwatch.Stop();
            throw std::bad_alloc();
        }
        auto* const   start = static_cast<std::uint8_t*>(area);
        auto* const   data  = reinterpret_cast<std::uint8_t*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), cHugePage));
        if (data != start)
            munmap(start, static_cast<std::size_t>(data - start));
        if (data + mapped != start + mapped + cHugePage)
            munmap(data + mapped, static_cast<std::size_t>(start + mapped + cHugePage - (data + mapped)));
        madvise(data, mapped, MADV_NOHUGEPAGE);
        FAllocatedData = std::unique_ptr<THashBucket[], TFreeBlock>(reinterpret_cast<THashBucket*>(data),
                                                                    TFreeBlock(static_cast<std::size_t>(mapped)));
        FAllocatedBuckets = count;
        FAllocatedSize    = size;
        FActiveBuckets    = count;
        FHugeAdvisedSize  = 0;
        if (MainLogInformation())
            MainLogAdd("Allocated", mlInformation);
    }
    FStopwatch.Stop();
}

void THashTable::SetActiveItems(std::uint64_t AValue)
{
    if (FAllocatedBuckets == 0)
        return;
    FActiveBuckets = std::clamp<std::uint64_t>(RoundUp(AValue, THashBucket::cSlots) / THashBucket::cSlots, 1,
                                               FAllocatedBuckets);
    const std::uint64_t huge = RoundUp(FActiveBuckets * sizeof(THashBucket), cHugePage);
    if (huge > FHugeAdvisedSize) {
        madvise(reinterpret_cast<std::uint8_t*>(FAllocatedData.get()) + FHugeAdvisedSize, huge - FHugeAdvisedSize,
                MADV_HUGEPAGE);
        FHugeAdvisedSize = huge;
    }
}

void THashTable::Prefault(const std::atomic<bool>& AStop)
{
    // One word per small page; adding 0 writes without changing what a worker stored there.
    constexpr std::uint64_t cPage  = 4096;
    auto* const             words  = reinterpret_cast<std::uint32_t*>(FAllocatedData.get());
    const std::uint64_t     size   = FActiveBuckets * sizeof(THashBucket);
    for (std::uint64_t offset = 0; offset < size; offset += cPage) {
        if (AStop.load(std::memory_order_relaxed))
            return;
        std::atomic_ref<std::uint32_t>(words[offset / sizeof(std::uint32_t)]).fetch_add(0, std::memory_order_relaxed);
    }
}

THashEntry* THashTable::Find(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics)
{
    if (FActiveBuckets == 0)
        return nullptr;
    THashBucket& bucket = FAllocatedData[BucketOf(AHashIndex)];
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
    THashBucket& bucket = FAllocatedData[BucketOf(AHashIndex)];
    THashEntry*  empty  = nullptr;
    THashEntry*  least  = nullptr;
    std::uint64_t leastCount = 0;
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
    least->SetCode(AHashCode);
    AStatistics.Replaced.Increment();
    AStatistics.Added.Increment();
    return least;
}

void THashTable::Clear()
{
    FStopwatch.Restart();
    // The system's fresh zero pages replace the block's: no page is touched now.
    if (FAllocatedData != nullptr)
        madvise(FAllocatedData.get(), FAllocatedData.get_deleter().MappedSize, MADV_DONTNEED);
    FStatistics.Clear();
    FStopwatch.Stop();
}

void THashTable::Refresh()
{
    FStopwatch.Restart();
    std::uint32_t sum = 0;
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
    const double usage =
        std::round(static_cast<double>(FStatistics.New.Value()) * 10000.0 / static_cast<double>(items));
    return "Allocated Items: " + DecimalUnitText(items, smRegional) + "\n" +
           "Allocated Size: " + FormatByteSize(FAllocatedSize) + "\n" +
           "Usage: " + DisplayNumber(static_cast<std::int64_t>(usage), 2) + " %\n" +
           "Usage Details: " + FStatistics.ToString();
}
}  // namespace uEHashTable
}  // namespace app
