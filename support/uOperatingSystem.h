#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "support/uErrors.h"
#include "support/uMainTimer.h"

namespace app {
// The program's window onto the operating system (Linux: uname, /proc, posix_spawn): names
// and version of the computer and system, memory and processor figures, starting programs.
// The objects are process-wide; use them from one thread at a time (the reader thread).

struct TProjectVersion {
    std::uint16_t Major   = 0;
    std::uint16_t Minor   = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build   = 0;
    std::string   VersionSuffix;
};
// "6.1.0-18-amd64" → 6, 1, 0 (Build 0); missing parts are 0.
TProjectVersion ParseKernelRelease(const std::string& ARelease);
// "major.minor.release"
std::string VersionAsString(const TProjectVersion& AVersion);

class TOperatingSystem {
public:
    std::string     ComputerName();  // the host name; "?" when it cannot be read
    std::string     Name();          // the distribution's pretty name, else the kernel's name
    TProjectVersion Version();       // the kernel release
    std::string     VersionAsString() { return app::VersionAsString(Version()); }
    std::string     NameAndVersion() { return Name() + " [" + VersionAsString() + "]"; }
    std::uint64_t   UptimeInMs();  // since boot, suspended time included

private:
    std::string FComputerName;  // read on first use
    std::string FName;          // read on first use
};
TOperatingSystem& OperatingSystem();

// Used and total bytes of a kind of memory.
class TRatioValue {
public:
    std::int64_t Used() const { return FUsed; }
    std::int64_t Total() const { return FTotal; }
    std::int64_t Remain() const { return FTotal - FUsed; }
    void         SetUsed(std::int64_t AValue) { FUsed = AValue; }
    void         SetTotal(std::int64_t AValue) { FTotal = AValue; }
    void         SetRemain(std::int64_t AValue) { FUsed = FTotal - AValue; }
    double       UsedPercent() const { return FTotal == 0 ? 0.0 : FUsed * 100.0 / FTotal; }
    double       RemainPercent() const { return FTotal == 0 ? 0.0 : Remain() * 100.0 / FTotal; }

private:
    std::int64_t FUsed  = 0;
    std::int64_t FTotal = 0;
};

// Memory figures: physical (MemTotal, MemAvailable), virtual = the commit charge (CommitLimit,
// Committed_AS) and the page file = virtual minus physical.
class TSystemMemory {
public:
    void Update();  // reads /proc/meminfo
    // Fills the figures from the text of /proc/meminfo.
    void Update(const std::string& AMemInfo);

    TRatioValue Virtual;
    TRatioValue Physical;
    TRatioValue PageFile;
};
TSystemMemory& SystemMemory();  // filled once on first use

// What the rest of the machine keeps: min(physical used, cap), the cap by physical total.
std::uint64_t ReservedPhysicalMemoryForOthers(std::uint64_t APhysicalTotal,
                                              std::uint64_t APhysicalUsed);
// min(physical total, virtual total) minus that reserve, for sizing large tables.
std::uint64_t MaxPhysicalMemorySize(const TSystemMemory& AMemory);
std::uint64_t MaxPhysicalMemorySize();  // updates SystemMemory() first
// The process's virtual memory size (VmSize); raises EIOException when it cannot be read.
std::uint64_t ProcessAllocatedVirtualMemory();
// Whether ASize bytes and 8 MiB more can be allocated now.
bool CanAllocateMemory(std::uint64_t ASize);

// Idle and total jiffies of all processors, from the first line of /proc/stat.
struct TCPUTimes {
    std::uint64_t Idle  = 0;
    std::uint64_t Total = 0;
};
TCPUTimes ParseCPUTimes(const std::string& AProcStat);
// 1 − idle time elapsed ÷ time elapsed, clamped to 0 … 1; 0 when no time passed.
double CPUUsage(const TCPUTimes& APrevious, const TCPUTimes& ACurrent);

class TCPU {
public:
    TCPU();
    std::string Name() const { return FName; }  // "?" when unknown
    int         LogicalProcessorCount() const { return FLogicalProcessorCount; }
    double      Frequency() const { return FFrequency; }  // Hz; 0 when unknown
    double      Usage() const { return FUsage; }          // 0 … 1
    // Frequency anew; the usage when at least half a second passed since its last measurement
    // (the first measurement only stores the times and leaves the usage 0).
    void Update();

private:
    std::string FName;
    double      FFrequency             = 0.0;
    int         FLogicalProcessorCount = 1;
    double      FUsage                 = 0.0;
    TCPUTimes   FLastTimes;
    TTimeSpan   FLastUsageTicks = 0;  // 0 = never measured
};
TCPU& CPU();

// The memory figures of the shell's system-information command, read anew.
struct TMemoryFigures {
    std::uint64_t PhysicalUsed  = 0;
    std::uint64_t PhysicalFree  = 0;
    std::uint64_t PhysicalTotal = 0;
    std::uint64_t CommitUsed    = 0;
    std::uint64_t CommitFree    = 0;
    std::uint64_t CommitTotal   = 0;
};
TMemoryFigures ReadSystemMemory();  // updates SystemMemory() first

// A started program that ended with an error: "\"path\" exit code is N, Output: text".
class EExternalApplication : public EError {
public:
    EExternalApplication(const std::string& APath, std::uint32_t AExitCode,
                         const std::string& AOutput);
};

// Opens AFileName with the desktop's associated application: runs "xdg-open" with the file
// as its one argument (no shell), its standard input and output on /dev/null, and does not
// wait. Raises EIOException "Can not open 'file' with xdg-open: <system text>" when it cannot
// be started.
void OpenWithAssociatedApplication(const std::string& AFileName);
// Starts AProgramFile as a new process without arguments and does not wait (the restart).
// Raises EIOException "Can not start 'file': <system text>" when it cannot be started.
void StartProgram(const std::string& AProgramFile);

// Keeps the computer awake while counted requests are open; Linux has no such request, so
// only the count is kept. The count may be changed from any thread: a search raises it on the
// command thread and a perft run lowers it on its own thread when it ends.
class TCustomPowerRequest {
public:
    explicit TCustomPowerRequest(const std::string& ATitle = "?") : FTitle(ATitle) { }
    TCustomPowerRequest(const TCustomPowerRequest&)            = delete;
    TCustomPowerRequest& operator=(const TCustomPowerRequest&) = delete;
    virtual ~TCustomPowerRequest()                             = default;
    virtual void Increment() { FCount.fetch_add(1, std::memory_order_relaxed); }
    // Raises EInvalidOperation "Can not decrement request which hasn't been incremented."
    // at count 0.
    virtual void Decrement();

    const std::string& Title() const { return FTitle; }
    std::uint32_t      Count() const { return FCount.load(std::memory_order_relaxed); }

private:
    std::string                FTitle;
    std::atomic<std::uint32_t> FCount {0};
};
}  // namespace app
