#include "shell/uApplicationStatistics.h"

#include "console/uMsg.h"
#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uProjectInfo.h"
#include "support/uQIniFile.h"

namespace app {
namespace {
using TSection = TApplicationStatistics::TSection;

constexpr const char* cSection = "Statistics";

// Reads (adding the stored numbers) or writes the six counters, in the order the file keeps them.
void ReadOrWriteCounters(TQIniFile& AIni, TSection& ASection, bool ASave)
{
    AIni.SetSave(ASave);
    AIni.ReadAndIncrementOrWrite(cSection, "RunCount", ASection.RunStatistics.Count);
    AIni.ReadAndIncrementOrWrite(cSection, "RunTime", ASection.RunStatistics.TotalElapsedTimeInMs);
    AIni.ReadAndIncrementOrWrite(cSection, "ReadCount", ASection.FileStatistics.ReadCount);
    AIni.ReadAndIncrementOrWrite(cSection, "ReadBytes", ASection.FileStatistics.ReadBytes);
    AIni.ReadAndIncrementOrWrite(cSection, "WriteCount", ASection.FileStatistics.WriteCount);
    AIni.ReadAndIncrementOrWrite(cSection, "WriteBytes", ASection.FileStatistics.WriteBytes);
    AIni.SetSave(false);
}

TSection StoredCounters(TQIniFile* AIni)
{
    TSection section;
    if (AIni != nullptr)
        ReadOrWriteCounters(*AIni, section, false);
    return section;
}

void Add(TFileStatistics& ATotal, const TFileStatistics& APart)
{
    ATotal.ReadCount  = SaturatingAdd(ATotal.ReadCount, APart.ReadCount);
    ATotal.ReadBytes  = SaturatingAdd(ATotal.ReadBytes, APart.ReadBytes);
    ATotal.WriteCount = SaturatingAdd(ATotal.WriteCount, APart.WriteCount);
    ATotal.WriteBytes = SaturatingAdd(ATotal.WriteBytes, APart.WriteBytes);
}

void Add(TSection& ATotal, const TSection& APart)
{
    ATotal.RunStatistics.Count = SaturatingAdd(ATotal.RunStatistics.Count, APart.RunStatistics.Count);
    ATotal.RunStatistics.TotalElapsedTimeInMs
        = SaturatingAdd(ATotal.RunStatistics.TotalElapsedTimeInMs, APart.RunStatistics.TotalElapsedTimeInMs);
    Add(ATotal.FileStatistics, APart.FileStatistics);
}

// What the process counters grew by since ABase. They wrap round nowhere (a full one stays
// full), so the difference is never negative.
TFileStatistics Growth(const TFileStatistics& ANow, const TFileStatistics& ABase)
{
    return {ANow.ReadCount - ABase.ReadCount, ANow.WriteCount - ABase.WriteCount,
            ANow.ReadBytes - ABase.ReadBytes, ANow.WriteBytes - ABase.WriteBytes};
}

// Takes the lock for the read-add-write; false when another run holds it all the wait long.
// A lock file that cannot be made (an odd folder) is no reason to lose the counts: the write
// goes on without it, and that folder's trouble shows when the file is written.
bool LockCounters(TLockFile& ALock, std::chrono::milliseconds AWait)
{
    try {
        return ALock.Lock(AWait);
    } catch (const EIOException& e) {
        MainLogAdd(std::string(e.what()) + " (statistics written without the lock)", mlWarning);
        return true;
    }
}

bool LocalFileWritable()
{
    return LocalIni != nullptr && LocalIni->Writable();
}
}  // namespace

TApplicationStatistics::TApplicationStatistics(std::chrono::milliseconds ALockWait) : FLockWait(ALockWait)
{
    FStartTime = MainTimer().Value();
    Load();
}

TApplicationStatistics::~TApplicationStatistics()
{
    try {
        Save();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

TTimeSpan TApplicationStatistics::ElapsedTime()
{
    FElapsedTime = MainTimer().IntervalFrom(FStartTime);
    return FElapsedTime;
}

void TApplicationStatistics::Load()
{
    const bool writable = LocalFileWritable();
    TLockFile  lock(writable ? LocalIni->FileName() + ".lock" : std::string());
    const bool locked = writable && LockCounters(lock, FLockWait);
    if (locked)
        LocalIni->LoadFromFile();  // with what the runs before this one stored meanwhile
    const TSection stored = StoredCounters(LocalIni);
    const TSection inMain = StoredCounters(MainIni);
    FSection              = stored;
    Add(FSection, inMain);
    FTotalElapsedTime = MsToTicks(FSection.RunStatistics.TotalElapsedTimeInMs);

    // This run's part: one run, and the file work done before the counters were read.
    const TFileStatistics before = FileStatistics();
    FPending.RunStatistics.Count = 1;
    FPending.FileStatistics      = before;
    Add(FSection, FPending);
    FRunFirstTime = FSection.RunStatistics.Count < 2;
    // The process counters continue from the totals; what they grow by is this run's part.
    FileStatistics() = FSection.FileStatistics;
    FFileBase        = FSection.FileStatistics;

    FMoveMain = writable && MainIni != nullptr && MainIni->Writable() && MainIni->SectionExists(cSection);
    if (FMoveMain)
        Add(FPending, inMain);
    if (!writable)
        return;
    if (!locked) {
        ShowOnStandardError(mlWarning, "The statistics file " + LocalIni->FileName()
                                           + " is locked by another run (waited "
                                           + std::to_string(FLockWait.count())
                                           + " ms); this run is counted at its end");
        return;
    }
    TSection total = stored;
    Add(total, FPending);
    Store(total);
}

void TApplicationStatistics::Save()
{
    if (!LocalFileWritable())
        return;
    FPending.RunStatistics.TotalElapsedTimeInMs
        = SaturatingAdd(FPending.RunStatistics.TotalElapsedTimeInMs, TicksToMs(ElapsedTime()));
    Add(FPending.FileStatistics, Growth(FileStatistics(), FFileBase));
    FFileBase = FileStatistics();
    TLockFile lock(LocalIni->FileName() + ".lock");
    if (!LockCounters(lock, FLockWait)) {
        ShowOnStandardError(mlWarning, "The statistics file " + LocalIni->FileName()
                                           + " is locked by another run (waited "
                                           + std::to_string(FLockWait.count())
                                           + " ms); this run's statistics are not saved");
        return;
    }
    LocalIni->LoadFromFile();
    if (!LocalIni->Writable())
        return;
    TSection total = StoredCounters(LocalIni);
    Add(total, FPending);
    Store(total);
}

bool TApplicationStatistics::Store(const TSection& ATotal)
{
    TSection total = ATotal;
    LocalIni->WriteString(cSection, "Version", ProductVersion());
    ReadOrWriteCounters(*LocalIni, total, true);
    // Written now, not when the file is released: the counters taken over from the main file
    // may leave it only once they are safe in the local one.
    if (!LocalIni->UpdateFile())
        return false;  // the save reported why; the part stays pending
    FPending = {};
    if (FMoveMain) {
        MainIni->EraseSection(cSection);
        MainIni->UpdateFile();
        FMoveMain = false;
    }
    return true;
}
}  // namespace app
