#include "shell/uApplicationStatistics.h"

#include "console/uMsg.h"
#include "support/uProjectInfo.h"
#include "support/uQIniFile.h"

namespace app {
namespace {
constexpr const char* cSection = "Statistics";

// Reads (adding the stored numbers) or writes the six counters, in the order the file keeps them.
void ReadOrWriteCounters(TQIniFile& AIni, TApplicationStatistics::TSection& ASection, bool ASave)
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
}  // namespace

TApplicationStatistics::TApplicationStatistics()
{
    FStartTime = MainTimer().Value();
    Load();
    ++FSection.RunStatistics.Count;
    FRunFirstTime = FSection.RunStatistics.Count < 2;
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
    FSection.RunStatistics.TotalElapsedTimeInMs = 0;
    FSection.FileStatistics                     = FileStatistics();
    if (MainIni != nullptr)
        ReadOrWriteCounters(*MainIni, FSection, false);
    if (LocalIni != nullptr)
        ReadOrWriteCounters(*LocalIni, FSection, false);
    FTotalElapsedTime = MsToTicks(FSection.RunStatistics.TotalElapsedTimeInMs);
    FileStatistics()  = FSection.FileStatistics;
}

void TApplicationStatistics::Save()
{
    bool saved = false;
    if (LocalIni != nullptr) {
        FSection.FileStatistics                     = FileStatistics();
        FSection.RunStatistics.TotalElapsedTimeInMs = TicksToMs(FTotalElapsedTime) + TicksToMs(ElapsedTime());
        LocalIni->WriteString(cSection, "Version", ProductVersion());
        ReadOrWriteCounters(*LocalIni, FSection, true);
        // Written now, not when the file is released: the counters taken over from the main
        // file may leave it only once they are safe in the local one.
        saved = LocalIni->UpdateFile();
    }
    if (MainIni != nullptr && saved)
        MainIni->EraseSection(cSection);
}
}  // namespace app
