#include "perft/uEHashTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "support/uErrors.h"
#include "support/uFormatting.h"
#include "support/uLog.h"
#include "support/uOperatingSystem.h"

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

void THashTable::TFreeBlock::operator()(THashEntry* AData) const
{
    std::free(AData);
}

THashTable::THashTable()
{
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
    FAllocatedItems = 0;
    FAllocatedSize  = 0;
    FStatistics.Clear();
    if (logged)
        MainLogAdd("Free Hash Done", mlInformation);
}

void THashTable::ReallocateMemory()
{
    const auto          megabytes = static_cast<std::uint64_t>(std::max<std::int64_t>(FSizeInMB.Value(), 0));
    const std::uint64_t count     = megabytes * 1048576 / FItemSize;
    if (count == FAllocatedItems)
        return;
    FStopwatch.Restart();
    UnallocateMemory();
    if (count > 0) {
        const std::uint64_t size = count * FItemSize;
        if (MainLogInformation())
            MainLogAdd("Allocate Hash of size " + FormatByteSize(size), mlInformation);
        // calloc takes large blocks as fresh zero pages from the system: nothing is written,
        // and a page costs memory only once a worker touches it.
        auto* data = static_cast<THashEntry*>(std::calloc(count, sizeof(THashEntry)));
        if (data == nullptr) {
            FStopwatch.Stop();
            throw std::bad_alloc();
        }
        FAllocatedData.reset(data);
        FAllocatedItems = count;
        FAllocatedSize  = size;
        if (MainLogInformation())
            MainLogAdd("Allocated", mlInformation);
    }
    FStopwatch.Stop();
}

THashEntry* THashTable::Find(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics)
{
    const std::uint64_t items = FAllocatedItems;
    if (items == 0)
        return nullptr;
    std::uint64_t slot = AHashIndex % items;
    for (std::int64_t i = 0; i < FSlotCount; ++i) {
        THashEntry&         entry = FAllocatedData[slot];
        const std::uint64_t code  = entry.Code();
        if (code == AHashCode) {
            AStatistics.Found.Increment();
            return &entry;
        }
        if (code == 0)
            break;
        if (++slot == items)
            slot = 0;
    }
    AStatistics.Missed.Increment();
    return nullptr;
}

THashEntry* THashTable::Add(std::uint32_t AHashIndex, std::uint64_t AHashCode, THashStat& AStatistics)
{
    const std::uint64_t items = FAllocatedItems;
    if (items == 0)
        return nullptr;
    const std::uint64_t home = AHashIndex % items;
    std::uint64_t       slot = home;
    for (std::int64_t i = 0; i < FSlotCount; ++i) {
        THashEntry&         entry = FAllocatedData[slot];
        const std::uint64_t code  = entry.Code();
        if (code == 0) {
            entry.SetCode(AHashCode);
            AStatistics.New.Increment();
            AStatistics.Added.Increment();
            return &entry;
        }
        if (code == AHashCode) {
            AStatistics.Updated.Increment();
            AStatistics.Added.Increment();
            return &entry;
        }
        if (++slot == items)
            slot = 0;
    }
    if (!FAllowReplace)
        return nullptr;
    FAllocatedData[home].SetCode(AHashCode);
    AStatistics.Replaced.Increment();
    AStatistics.Added.Increment();
    return &FAllocatedData[home];
}

void THashTable::Clear()
{
    FStopwatch.Restart();
    for (std::uint64_t i = 0; i < FAllocatedItems; ++i)
        for (std::size_t word = 0; word < 5; ++word)
            std::atomic_ref<std::uint32_t>(FAllocatedData[i].Words[word]).store(0, std::memory_order_relaxed);
    FStatistics.Clear();
    FStopwatch.Stop();
}

void THashTable::Refresh()
{
    FStopwatch.Restart();
    std::uint32_t sum = 0;
    for (std::uint64_t i = 0; i < FAllocatedItems; ++i)
        sum ^= FAllocatedData[i].Check();
    // Keeps the reads from being dropped as unused.
    static std::atomic<std::uint32_t> sink {0};
    sink.store(sum, std::memory_order_relaxed);
    FStopwatch.Stop();
}

std::string THashTable::StateToString() const
{
    if (FAllocatedItems == 0)
        return "N/A";
    const double usage = std::round(static_cast<double>(FStatistics.New.Value()) * 10000.0 /
                                    static_cast<double>(FAllocatedItems));
    return "Allocated Items: " + DecimalUnitText(FAllocatedItems, smRegional) + "\n" +
           "Allocated Size: " + FormatByteSize(FAllocatedSize) + "\n" +
           "Usage: " + DisplayNumber(static_cast<std::int64_t>(usage), 2) + " %\n" +
           "Usage Details: " + FStatistics.ToString();
}
}  // namespace uEHashTable
}  // namespace app
