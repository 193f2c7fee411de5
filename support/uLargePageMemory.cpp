#include "support/uLargePageMemory.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace app {
namespace {
std::size_t RoundUpToHugePages(std::size_t AValue)
{
    constexpr std::size_t cUnit = TLargePageBlock::cHugePageSize;
    return (AValue + cUnit - 1) / cUnit * cUnit;
}

// Returns the blocks to the system on a thread of its own. Unmapping a block takes time in
// proportion to the pages its entries touched (measured here: 1.5 s a GiB of small pages,
// 0.07 s a GiB of huge ones), and the thread that drops a table is the one that executes
// commands or the coordinator that a stop waits for: neither may wait for it. The thread
// starts with the first block; at the end of the program it returns what is left before it is
// joined (the system would spend that time on the process's exit anyway).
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

    std::mutex                                 FLock;
    std::condition_variable                    FWake;
    std::vector<std::pair<void*, std::size_t>> FBlocks;         // guarded by FLock
    bool                                       FEnding = false;  // guarded by FLock
    std::thread                                FThread;
};

TBlockReleaser& BlockReleaser()
{
    static TBlockReleaser releaser;
    return releaser;
}
}  // namespace

void TLargePageBlock::PrepareReleaser() { BlockReleaser(); }

TLargePageBlock::TLargePageBlock(std::size_t ASize)
{
    // Mapped a huge page larger than needed, then trimmed to start on a huge-page boundary, so
    // that the start can later be kept in huge pages.
    const std::size_t mapped = RoundUpToHugePages(ASize);
    void* const       area   = mmap(nullptr, mapped + cHugePageSize, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    auto* const start = static_cast<std::uint8_t*>(area);
    auto* const data  = reinterpret_cast<std::uint8_t*>(RoundUpToHugePages(reinterpret_cast<std::uintptr_t>(start)));
    if (data != start)
        munmap(start, static_cast<std::size_t>(data - start));
    if (data + mapped != start + mapped + cHugePageSize)
        munmap(data + mapped, static_cast<std::size_t>(start + mapped + cHugePageSize - (data + mapped)));
    madvise(data, mapped, MADV_NOHUGEPAGE);
    FData       = data;
    FMappedSize = mapped;
}

TLargePageBlock::TLargePageBlock(TLargePageBlock&& AOther) noexcept
    : FData(std::exchange(AOther.FData, nullptr)),
      FMappedSize(std::exchange(AOther.FMappedSize, 0)),
      FHugeAdvisedSize(std::exchange(AOther.FHugeAdvisedSize, 0))
{
}

TLargePageBlock& TLargePageBlock::operator=(TLargePageBlock&& AOther) noexcept
{
    if (this != &AOther) {
        Release();
        FData            = std::exchange(AOther.FData, nullptr);
        FMappedSize      = std::exchange(AOther.FMappedSize, 0);
        FHugeAdvisedSize = std::exchange(AOther.FHugeAdvisedSize, 0);
    }
    return *this;
}

void TLargePageBlock::AdviseHugePages(std::size_t ASize)
{
    if (FData == nullptr)
        return;
    const std::size_t huge = RoundUpToHugePages(ASize);
    if (huge > FHugeAdvisedSize) {
        madvise(FData + FHugeAdvisedSize, huge - FHugeAdvisedSize, MADV_HUGEPAGE);
        FHugeAdvisedSize = huge;
    }
}

void TLargePageBlock::Discard()
{
    if (FData != nullptr)
        madvise(FData, FMappedSize, MADV_DONTNEED);
}

void TLargePageBlock::Release()
{
    if (FData == nullptr)
        return;
    BlockReleaser().Release(FData, FMappedSize);
    FData            = nullptr;
    FMappedSize      = 0;
    FHugeAdvisedSize = 0;
}
}  // namespace app
