#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "support/uErrors.h"
#include "support/uMainTimer.h"
#include "support/uProjectInfo.h"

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
    // The program's temporary folders; the process's are removed when the program ends.
    TTemporaryDirectory& TemporaryDirectory() { return FTemporaryDirectory; }

    std::string     ComputerName();  // the host name; "?" when it cannot be read
    std::string     Name();          // the distribution's pretty name, else the kernel's name
    TProjectVersion Version();       // the kernel release
    std::string     VersionAsString() { return app::VersionAsString(Version()); }
    std::string     NameAndVersion() { return Name() + " [" + VersionAsString() + "]"; }
    std::uint64_t   UptimeInMs();  // since boot, suspended time included

private:
    std::string         FComputerName;  // read on first use
    std::string         FName;          // read on first use
    TTemporaryDirectory FTemporaryDirectory;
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
// The memory the process itself holds. Address space that is only reserved (the perft table
// before it is touched, thread stacks) is in neither figure.
struct TProcessMemory {
    std::uint64_t Resident = 0;  // in RAM now, shared library pages included (VmRSS)
    std::uint64_t Private  = 0;  // the process's own pages, in RAM or swapped out
};
// From the texts of /proc/self/smaps_rollup (Private_Clean + Private_Dirty + Swap) and
// /proc/self/status (VmRSS; RssAnon + VmSwap when there is no smaps_rollup).
TProcessMemory ParseProcessMemory(const std::string& ASmapsRollup, const std::string& AStatus);
// Raises EIOException when /proc/self/status cannot be read.
TProcessMemory ReadProcessMemory();
// The process's private memory (ReadProcessMemory().Private).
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

// Processor identification: the version word of cpuid leaf 1 and the fields in it, as the
// processor makers define them: the extended family is added to a base family of 15, the
// extended model is the high digit of the model for base families 6 and 15.
struct TCPUIdentity {
    std::uint32_t ID = 0;  // 0 on processors without cpuid
    int           BaseFamily() const { return static_cast<int>(ID >> 8 & 15); }
    int           Family() const
    {
        return BaseFamily() + (BaseFamily() == 15 ? static_cast<int>(ID >> 20 & 255) : 0);
    }
    int Model() const
    {
        const bool extended = BaseFamily() == 6 || BaseFamily() == 15;
        return static_cast<int>((extended ? (ID >> 16 & 15) << 4 : 0) | (ID >> 4 & 15));
    }
    int Stepping() const { return static_cast<int>(ID & 15); }
};
// The instruction-set extensions the move generator and the counters can use.
struct TCPUFeatures {
    bool Popcnt = false;
    bool Bmi2   = false;
    bool Avx2   = false;
    std::string Text() const;  // "popcnt bmi2 avx2", the ones present
};
// From the "flags" (x86) or "Features" line of /proc/cpuinfo.
TCPUFeatures ParseCPUFeatures(const std::string& ACPUInfo);

class TCPU {
public:
    TCPU();
    // The model name of /proc/cpuinfo (what lscpu shows), else the processor's brand string
    // (cpuid); "?" when neither says.
    std::string Name() const { return FName; }
    std::uint32_t       ID() const { return FIdentity.ID; }
    int                 Family() const { return FIdentity.Family(); }
    int                 Model() const { return FIdentity.Model(); }
    int                 Stepping() const { return FIdentity.Stepping(); }
    const TCPUFeatures& Features() const { return FFeatures; }
    int         LogicalProcessorCount() const { return FLogicalProcessorCount; }
    double      Frequency() const { return FFrequency; }  // Hz; 0 when unknown
    double      Usage() const { return FUsage; }          // 0 … 1
    // Frequency anew; the usage when at least half a second passed since its last measurement
    // (the first measurement only stores the times and leaves the usage 0).
    void Update();

private:
    std::string  FName;
    TCPUIdentity FIdentity;
    TCPUFeatures FFeatures;
    double       FFrequency             = 0.0;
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
// Whether standard error is a terminal (progress displays are shown only there).
bool StandardErrorIsTerminal();
// The size in bytes of the file standard input reads, −1 when it is not a regular file (a
// pipe, a terminal).
std::int64_t StandardInputFileSize();
// Starts AProgramFile as a new process with AArguments (after the program's own name) in
// AWorkingFolder ("" = the current one), sharing this process's standard streams, and does not
// wait (the restart). Raises EIOException "Can not start 'file': <system text>" when it cannot
// be started.
void StartProgram(const std::string& AProgramFile, const std::vector<std::string>& AArguments = {},
                  const std::string& AWorkingFolder = "");

struct TProcessOutput {
    std::uint32_t ErrorCode = 0;  // the system error of the start, 0 when it started
    std::uint32_t ExitCode  = 0;  // the exit status; 128 + the signal for one killed by a signal
    std::string   OutputText;     // standard output and standard error, as they came
};

// Another program run as a child process: started with posix_spawn, never through a shell, its
// arguments passed as a list, so blanks, quotes and ";" in them reach it unchanged. A child
// whose output is captured, or that does not share the standard streams, reads /dev/null: the
// engine's own input carries the protocol and must not be read by a helper program. Belongs
// to one thread at a time, except Abort, which any thread may call.
class TExternalApplication {
public:
    TExternalApplication();  // the current directory at creation
    TExternalApplication(const TExternalApplication&)            = delete;
    TExternalApplication& operator=(const TExternalApplication&) = delete;
    ~TExternalApplication();  // a child still running is left to run; it is reaped later

    const std::string& FileName() const { return FFileName; }
    // Expands "%NAME%" and "$NAME" from the startup environment; a name without "/" is looked
    // for in PATH.
    void               SetFileName(const std::string& AValue);
    const std::string& FileNameWithoutVariables() const { return FFileNameWithoutVariables; }
    bool               Exists() const { return FExists; }  // an executable file of that name
    const std::vector<std::string>& Parameters() const { return FParameters; }
    void SetParameters(const std::vector<std::string>& AValue) { FParameters = AValue; }
    // The file name and the parameters as one line for messages, a word with blanks or quotes
    // in double quotes.
    std::string CommandLine() const;

    std::string         CurrentDirectory;
    TStartupWindowState StartupWindowState;  // no windows here; kept for the callers' sake
    std::size_t         BufferSize = 262144;  // bytes read from the output pipe at once
    // Execute: the child uses this process's standard input, output and error (the restart);
    // otherwise its input and output are /dev/null and only its errors are shared.
    bool ShareStandardStreams = true;
    // Output beyond this is read and dropped, so a runaway child cannot exhaust memory.
    static constexpr std::size_t cMaxOutput = 64 * 1024 * 1024;

    // Starts the program and does not wait. False (ErrorCode set) when it cannot be started.
    bool Execute();
    // Runs the program with its standard output and error captured in OutputText, and waits
    // for it to end. False (ErrorCode set) when it cannot be started.
    bool ExecuteWithOutputText();
    // Waits in 40 ms steps until the child has ended or Abort is called; then ExitCode is set.
    void WaitFor();
    void Abort() { FAbort.store(true, std::memory_order_relaxed); }

    const TProcessOutput& ProcessOutput() const { return FProcessOutput; }
    std::uint32_t         ErrorCode() const { return FProcessOutput.ErrorCode; }
    std::uint32_t         ExitCode() const { return FProcessOutput.ExitCode; }
    bool                  Running() const { return FHandle > 0; }
    // EIOException (system text, ": ", file name) when the start failed.
    void CheckErrorCode() const;
    // EExternalApplication (command line, exit code, output) when the exit code is not 0.
    void CheckExitCode() const;

private:
    bool Start(int AOutput);  // AOutput: the child's standard output and error, -1 = ours

    std::string              FFileName;
    std::string              FFileNameWithoutVariables;
    int                      FHandle = -1;  // the child's process id; -1 = none
    bool                     FExists = false;
    std::vector<std::string> FParameters;
    TProcessOutput           FProcessOutput;
    std::atomic<bool>        FAbort {false};
};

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
