/*
 * Reads facts about the host from /proc and system calls, and runs external programs through
 * posix_spawn. Memory, CPU and version queries are split into a part that fetches the system's
 * text and a parser that works on any text given to it. OperatingSystem, SystemMemory and CPU each
 * hand out one shared object made on first use; memory and CPU figures stay as they are until an
 * Update. A child process is collected by WaitFor, or goes to a shared list that later starts
 * clean up.
 */
#include "support/uOperatingSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uNumberReaders.h"
#include "support/uNumberText.h"
#include "support/uTextUtilities.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// POSIX leaves this declaration to the program. Start passes it on, so children inherit the
// current environment.
extern char** environ;

namespace app {
namespace {
// Files of /proc are system queries, not the program's I/O: they bypass the file layer and
// its counters.
std::string ReadSystemFile(const std::string& AFileName)
{
    std::ifstream      stream(AFileName, std::ios::binary);
    std::ostringstream text;
    // Files in /proc report a size of 0, so the stream is read to its end instead of by size.
    text << stream.rdbuf();
    return stream ? text.str() : std::string();
}

// The value after "AKey<blanks>:" on a line of AText; "" when there is none.
std::string FieldValue(const std::string& AText, const std::string& AKey)
{
    std::istringstream lines(AText);
    std::string        line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        // The whole trimmed key must match. The first hit wins, so in a file with one block per
        // processor the first processor's value is returned.
        if (colon == std::string::npos || Trim(line.substr(0, colon)) != AKey)
            continue;
        return Trim(line.substr(colon + 1));
    }
    return "";
}

// The kernel's "kB" means 1024 bytes. Reading stops before the unit, so "16384 kB" gives 16777216;
// a missing field gives 0.
std::uint64_t KibFieldBytes(const std::string& AText, const std::string& AKey)
{
    std::size_t position = 0;
    return static_cast<std::uint64_t>(ReadInteger(FieldValue(AText, AKey), position)) * 1024;
}

// Children that were not waited for are reaped here, so they do not stay as zombies.
std::mutex           GChildrenLock;
// Guarded by GChildrenLock. Holds the process ids of children that no TExternalApplication tracks
// any longer.
std::vector<pid_t>   GChildren;

void ReapChildren()
{
    std::lock_guard lock(GChildrenLock);
    // Each child is asked for by its own id; waiting for any child would take exit codes that
    // another TExternalApplication still needs. The result is 0 while the child runs; its id (now
    // reaped) or an error removes the entry.
    std::erase_if(GChildren, [](pid_t AChild) {
        int status = 0;
        return waitpid(AChild, &status, WNOHANG) != 0;
    });
}

}  // namespace

// Reads up to three numbers joined by dots and stops at the first other character:
// "6.8.0-45-generic" gives 6, 8, 0. Parts not reached keep their initial values.
TProjectVersion ParseKernelRelease(const std::string& ARelease)
{
    TProjectVersion version;
    std::uint16_t*  parts[] = {&version.Major, &version.Minor, &version.Release};
    std::size_t     position = 0;
    for (std::uint16_t* part : parts) {
        // ReadInteger would also accept blanks and signs, so a digit is required first.
        if (position >= ARelease.size() || ARelease[position] < '0' || ARelease[position] > '9')
            break;
        *part = static_cast<std::uint16_t>(ReadInteger(ARelease, position));
        if (position >= ARelease.size() || ARelease[position] != '.')
            break;
        ++position;
    }
    return version;
}

std::string VersionAsString(const TProjectVersion& AVersion)
{
    return std::to_string(AVersion.Major) + "." + std::to_string(AVersion.Minor) + "."
        + std::to_string(AVersion.Release);
}

// The name is looked up once and kept; the "?" of a failed lookup is kept too.
std::string TOperatingSystem::ComputerName()
{
    if (FComputerName.empty()) {
        // The zeroed buffer is one byte longer than the size passed on, so the text stays
        // terminated even if the name is truncated.
        char buffer[256] = {};
        FComputerName = gethostname(buffer, sizeof buffer - 1) == 0 && buffer[0] != '\0' ? buffer : "?";
    }
    return FComputerName;
}

// Takes the PRETTY_NAME of /etc/os-release without its quotes, then the kernel's system name, then
// "?". Whichever is found is kept for later calls.
std::string TOperatingSystem::Name()
{
    if (FName.empty()) {
        std::string        name;
        std::istringstream lines(ReadSystemFile("/etc/os-release"));
        std::string        line;
        while (std::getline(lines, line))
            if (line.rfind("PRETTY_NAME=", 0) == 0) {
                name = line.substr(12);
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
                    name = name.substr(1, name.size() - 2);
            }
        if (name.empty()) {
            utsname system {};
            if (uname(&system) == 0)
                name = system.sysname;
        }
        FName = name.empty() ? "?" : name;
    }
    return FName;
}

TProjectVersion TOperatingSystem::Version()
{
    utsname system {};
    if (uname(&system) != 0)
        return {};
    return ParseKernelRelease(system.release);
}

std::uint64_t TOperatingSystem::UptimeInMs()
{
    timespec now {};
    // CLOCK_BOOTTIME also counts the time the machine was suspended, which CLOCK_MONOTONIC does
    // not.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000
        + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

TOperatingSystem& OperatingSystem()
{
    static TOperatingSystem system;
    return system;
}

void TSystemMemory::Update()
{
    Update(ReadSystemFile("/proc/meminfo"));
}

// Derives all three areas from one text, so the figures belong to the same moment. Virtual holds
// the kernel's commit limit and committed memory, not an address space.
void TSystemMemory::Update(const std::string& AMemInfo)
{
    const auto physicalTotal = static_cast<std::int64_t>(KibFieldBytes(AMemInfo, "MemTotal"));
    std::int64_t physicalFree = static_cast<std::int64_t>(KibFieldBytes(AMemInfo, "MemAvailable"));
    // Testing the text rather than the number tells a missing field from a true 0. MemFree leaves
    // out reclaimable cache, so it is the lower substitute.
    if (FieldValue(AMemInfo, "MemAvailable").empty())
        physicalFree = static_cast<std::int64_t>(KibFieldBytes(AMemInfo, "MemFree"));
    const auto commitTotal = static_cast<std::int64_t>(KibFieldBytes(AMemInfo, "CommitLimit"));
    // Committed_AS may pass the limit when the kernel overcommits; nothing is then free.
    const auto commitUsed
        = std::min(static_cast<std::int64_t>(KibFieldBytes(AMemInfo, "Committed_AS")), commitTotal);
    Physical.SetTotal(physicalTotal);
    Physical.SetRemain(std::min(physicalFree, physicalTotal));
    Virtual.SetTotal(commitTotal);
    Virtual.SetUsed(commitUsed);
    // Computed from the two areas above, so it must come last. The commit limit can be below the
    // physical size, for example 8 GiB against 16 GiB without swap; the difference then counts as
    // 0.
    PageFile.SetTotal(std::max<std::int64_t>(Virtual.Total() - Physical.Total(), 0));
    PageFile.SetRemain(std::max<std::int64_t>(Virtual.Remain() - Physical.Remain(), 0));
}

TSystemMemory& SystemMemory()
{
    // The first caller already gets filled figures; later callers see the last update until they
    // refresh it themselves.
    static TSystemMemory memory = [] {
        TSystemMemory result;
        result.Update();
        return result;
    }();
    return memory;
}

// Memory to leave to other programs: what is in use now, up to a cap. The cap falls from four
// fifths of small machines to half, and stays at 3 GiB from 6 GiB upwards. With 8 GiB in total, 5
// GiB used reserves 3 GiB and 1 GiB used reserves 1 GiB.
std::uint64_t ReservedPhysicalMemoryForOthers(std::uint64_t APhysicalTotal,
                                              std::uint64_t APhysicalUsed)
{
    std::uint64_t cap;
    if (APhysicalTotal < 100663296ULL)
        cap = APhysicalTotal * 4 / 5;
    else if (APhysicalTotal < 402653184ULL)
        cap = APhysicalTotal * 3 / 4;
    else if (APhysicalTotal < 1610612736ULL)
        cap = APhysicalTotal * 3 / 5;
    else if (APhysicalTotal < 6442450944ULL)
        cap = APhysicalTotal / 2;
    else
        cap = 3221225472ULL;
    return std::min(APhysicalUsed, cap);
}

// The smaller of physical and commit total, less the reserve. With 8 GiB physical, 10 GiB commit
// limit and 5 GiB used, this is 8 - 3 = 5 GiB.
std::uint64_t MaxPhysicalMemorySize(const TSystemMemory& AMemory)
{
    const auto physicalTotal = static_cast<std::uint64_t>(std::max<std::int64_t>(AMemory.Physical.Total(), 0));
    const auto physicalUsed  = static_cast<std::uint64_t>(std::max<std::int64_t>(AMemory.Physical.Used(), 0));
    const auto virtualTotal  = static_cast<std::uint64_t>(std::max<std::int64_t>(AMemory.Virtual.Total(), 0));
    const std::uint64_t usable  = std::min(physicalTotal, virtualTotal);
    const std::uint64_t reserve = ReservedPhysicalMemoryForOthers(physicalTotal, physicalUsed);
    // The values are unsigned, so the comparison prevents a wrap to a huge size.
    return usable > reserve ? usable - reserve : 0;
}

std::uint64_t MaxPhysicalMemorySize()
{
    SystemMemory().Update();
    return MaxPhysicalMemorySize(SystemMemory());
}

TProcessMemory ParseProcessMemory(const std::string& ASmapsRollup, const std::string& AStatus)
{
    TProcessMemory memory;
    memory.Resident = KibFieldBytes(AStatus, "VmRSS");
    // The presence of the field decides, not its value, because 0 is a valid amount. The fallback
    // adds resident anonymous and swapped memory, which leaves out private pages backed by files.
    if (!FieldValue(ASmapsRollup, "Private_Dirty").empty())
        memory.Private = KibFieldBytes(ASmapsRollup, "Private_Clean")
            + KibFieldBytes(ASmapsRollup, "Private_Dirty") + KibFieldBytes(ASmapsRollup, "Swap");
    else
        memory.Private = KibFieldBytes(AStatus, "RssAnon") + KibFieldBytes(AStatus, "VmSwap");
    return memory;
}

TProcessMemory ReadProcessMemory()
{
    const std::string status = ReadSystemFile("/proc/self/status");
    // VmRSS serves as the sign that the status file could be read. A missing smaps_rollup raises
    // nothing, since the parser then falls back to the status text.
    if (FieldValue(status, "VmRSS").empty())
        throw EIOException(std::string(std::strerror(ENOENT)) + ": /proc/self/status");
    return ParseProcessMemory(ReadSystemFile("/proc/self/smaps_rollup"), status);
}

std::uint64_t ProcessAllocatedVirtualMemory()
{
    return ReadProcessMemory().Private;
}

// Probes by really allocating ASize plus 8 MiB of headroom and releasing it at once. The answer
// therefore describes this moment and reserves nothing.
bool CanAllocateMemory(std::uint64_t ASize)
{
    const std::uint64_t size = ASize + 8388608;
    // A sum that wrapped round is smaller than ASize, and such a request is refused.
    if (size < ASize)
        return false;
    void* block = ::operator new(static_cast<std::size_t>(size), std::nothrow);
    ::operator delete(block);
    return block != nullptr;
}

TCPUTimes ParseCPUTimes(const std::string& AProcStat)
{
    TCPUTimes times;
    // The blank after "cpu" selects the line for the whole machine; "cpu0" and its like are
    // rejected and give zero times.
    if (AProcStat.rfind("cpu ", 0) != 0)
        return times;
    std::size_t position = 4;
    // user nice system idle iowait irq softirq steal; guest time is already in user.
    for (int field = 0; field < 8; ++field) {
        const auto value = static_cast<std::uint64_t>(ReadInteger(AProcStat, position));
        times.Total += value;
        // Waiting for I/O counts as idle. "cpu  100 0 50 800 50 0 0 0" gives a total of 1000 and
        // 850 idle.
        if (field == 3 || field == 4)
            times.Idle += value;
    }
    return times;
}

// The busy share between two samples, from 0 to 1: if the total grew by 200 and idle by 50, the
// result is 0.75.
double CPUUsage(const TCPUTimes& APrevious, const TCPUTimes& ACurrent)
{
    // Without progress there is nothing to divide by, and the usage is reported as 0.
    if (ACurrent.Total <= APrevious.Total)
        return 0.0;
    const double idle  = ACurrent.Idle >= APrevious.Idle ? static_cast<double>(ACurrent.Idle - APrevious.Idle) : 0.0;
    const double total = static_cast<double>(ACurrent.Total - APrevious.Total);
    return std::clamp(1.0 - idle / total, 0.0, 1.0);
}

std::string TCPUFeatures::Text() const
{
    std::string text;
    for (const auto& [present, name] : {std::pair {Popcnt, "popcnt"}, std::pair {Bmi2, "bmi2"},
                                        std::pair {Avx2, "avx2"}})
        if (present)
            text += (text.empty() ? "" : " ") + std::string(name);
    return text;
}

TCPUFeatures ParseCPUFeatures(const std::string& ACPUInfo)
{
    // x86 kernels call the list "flags", ARM kernels "Features".
    std::string flags = FieldValue(ACPUInfo, "flags");
    if (flags.empty())
        flags = FieldValue(ACPUInfo, "Features");
    std::vector<std::string> words;
    std::istringstream       stream(flags);
    for (std::string word; stream >> word;)
        words.push_back(word);
    // Whole words are compared, so a flag is not found inside a longer name.
    auto has = [&](const char* AFlag) { return std::find(words.begin(), words.end(), AFlag) != words.end(); };
    TCPUFeatures features;
    features.Popcnt = has("popcnt");
    features.Bmi2   = has("bmi2");
    features.Avx2   = has("avx2");
    return features;
}

namespace {
// Asks the processor itself for its name. Three CPUID leaves return 16 bytes each, 48 characters
// in all.
std::string BrandString()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int registers[12] = {};
    // The highest extended leaf is checked first, because the name leaves need not exist.
    if (__get_cpuid_max(0x80000000, nullptr) < 0x80000004)
        return "";
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
        __get_cpuid(0x80000002 + leaf, &registers[leaf * 4], &registers[leaf * 4 + 1],
                    &registers[leaf * 4 + 2], &registers[leaf * 4 + 3]);
    // One byte more than the registers hold, so the text is terminated even when all 48 characters
    // are used.
    char text[sizeof registers + 1] = {};
    std::memcpy(text, registers, sizeof registers);
    return Trim(text);
#else
    return "";
#endif
}

TCPUIdentity ReadIdentity()
{
    TCPUIdentity identity;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1 returns the processor signature (family, model, stepping) in EAX. Without CPUID the
    // identity keeps its initial value.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        identity.ID = eax;
#endif
    return identity;
}
}  // namespace

TCPU::TCPU()
{
    const std::string cpuInfo = ReadSystemFile("/proc/cpuinfo");
    std::string       name;
    // The key depends on the architecture; the first one with a value wins, with the CPUID name
    // and "?" as the last resorts.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model"})
        if (name.empty())
            name = FieldValue(cpuInfo, key);
    if (name.empty())
        name = BrandString();
    FName     = name.empty() ? std::string(1, '?') : name;
    FIdentity = ReadIdentity();
    // What the kernel lists is what may be used: it hides extensions the system does not
    // support (AVX state not saved, for example).
    FFeatures = ParseCPUFeatures(cpuInfo);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    FLogicalProcessorCount = processors > 0 ? static_cast<int>(processors) : 1;
    // Takes the first CPU time sample, against which a later Update can measure usage.
    Update();
}

// Refreshes the clock frequency on each call, but the usage at most twice a second.
void TCPU::Update()
{
    const std::string mhz = FieldValue(ReadSystemFile("/proc/cpuinfo"), "cpu MHz");
    if (!mhz.empty()) {
        // The kernel gives MHz here and kHz in the file below; both are turned into Hz. 0 means
        // the frequency is unknown.
        FFrequency = std::strtod(mhz.c_str(), nullptr) * 1000000.0;
    } else {
        const std::string khz = ReadSystemFile("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
        FFrequency = khz.empty() ? 0.0 : std::strtod(khz.c_str(), nullptr) * 1000.0;
    }
    if (MainLogDebug())
        MainLogAdd("GetCPUUsage", mlDebug);
    TMainTimer& timer = MainTimer();
    const TTimeSpan now = timer.Value();
    // Within half a second of the last sample the previous usage stays, since the kernel's
    // counters advance too coarsely for short spans. A tick value of 0 means no sample was taken
    // yet.
    if (FLastUsageTicks != 0 && now - FLastUsageTicks < timer.Frequency() / 2)
        return;
    const TCPUTimes times = ParseCPUTimes(ReadSystemFile("/proc/stat"));
    if (FLastUsageTicks != 0) {
        FUsage = CPUUsage(FLastTimes, times);
        if (MainLogDebug())
            MainLogAdd("GetCPUUsageForce=" + FormatGeneral(FUsage), mlDebug);
    }
    // Times and ticks are replaced together, so the next difference covers exactly the span since
    // this sample.
    FLastTimes      = times;
    FLastUsageTicks = now;
}

TCPU& CPU()
{
    static TCPU cpu;
    return cpu;
}

// Updates the shared SystemMemory() object and copies its figures, so other users of that object
// see the new values as well.
TMemoryFigures ReadSystemMemory()
{
    TSystemMemory& memory = SystemMemory();
    memory.Update();
    // Negative figures become 0, as converting them to unsigned would give huge numbers.
    auto bytes = [](std::int64_t AValue) {
        return static_cast<std::uint64_t>(std::max<std::int64_t>(AValue, 0));
    };
    TMemoryFigures figures;
    figures.PhysicalUsed  = bytes(memory.Physical.Used());
    figures.PhysicalFree  = bytes(memory.Physical.Remain());
    figures.PhysicalTotal = bytes(memory.Physical.Total());
    figures.CommitUsed    = bytes(memory.Virtual.Used());
    figures.CommitFree    = bytes(memory.Virtual.Remain());
    figures.CommitTotal   = bytes(memory.Virtual.Total());
    return figures;
}

EExternalApplication::EExternalApplication(const std::string& APath, std::uint32_t AExitCode,
                                           const std::string& AOutput)
    : EError(DoubleQuotedStr(APath) + " exit code is " + std::to_string(AExitCode) + ", Output: "
             + AOutput)
{
}

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

std::int64_t StandardInputFileSize()
{
    struct stat status {};
    // Pipes and terminals give -1, which keeps them apart from an empty file with size 0.
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<std::int64_t>(status.st_size);
}

void OpenWithAssociatedApplication(const std::string& AFileName)
{
    TExternalApplication application;
    application.SetFileName("xdg-open");
    application.SetParameters({AFileName});
    // Nothing it reads or prints may touch the protocol streams.
    application.ShareStandardStreams = false;
    // Only a failed start is reported. The opener is not waited for; the destructor passes it to
    // the list of abandoned children, and its exit code is not examined.
    if (!application.Execute())
        throw EIOException("Can not open " + QuotedStr(AFileName) + " with xdg-open: "
                           + std::strerror(static_cast<int>(application.ErrorCode())));
}

// Starts the program and returns without waiting. An empty AWorkingFolder leaves the folder chosen
// by the TExternalApplication constructor.
void StartProgram(const std::string& AProgramFile, const std::vector<std::string>& AArguments,
                  const std::string& AWorkingFolder)
{
    TExternalApplication application;
    application.SetFileName(AProgramFile);
    application.SetParameters(AArguments);
    if (!AWorkingFolder.empty())
        application.CurrentDirectory = AWorkingFolder;
    if (!application.Execute())
        throw EIOException("Can not start " + QuotedStr(AProgramFile) + ": "
                           + std::strerror(static_cast<int>(application.ErrorCode())));
}

namespace {
// Whether AFileName (with a "/") or a file of that name in PATH is executable.
bool ExecutableExists(const std::string& AFileName)
{
    if (AFileName.empty())
        return false;
    // access also grants X_OK for folders that may be entered, so a regular file is required as
    // well.
    if (AFileName.find('/') != std::string::npos)
        return RegularFileExists(AFileName) && access(AFileName.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    for (const std::string& folder : SplitText(path != nullptr ? path : "", ':')) {
        // An empty entry in PATH stands for the current folder.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + AFileName;
        if (RegularFileExists(candidate) && access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Quotes a word for the readable command line; Start passes the parameters on unquoted. Words with
// blanks, tabs, quotes or backslashes are wrapped, an empty word becomes "", and inner double
// quotes and backslashes get a backslash.
std::string QuotedWord(const std::string& AWord)
{
    if (!AWord.empty() && AWord.find_first_of(" \t\"'\\") == std::string::npos)
        return AWord;
    std::string quoted = "\"";
    for (const char c : AWord) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The child is not stopped. It runs on, and a later Start of any TExternalApplication reaps it
// once it has ended.
void AbandonChild(pid_t AChild)
{
    std::lock_guard lock(GChildrenLock);
    GChildren.push_back(AChild);
}
}  // namespace

bool AssociatedApplicationAvailable()
{
    auto set = [](const char* AName) {
        const char* value = std::getenv(AName);
        return value != nullptr && *value != '\0';
    };
    // Opening a file needs a graphical session, which a non-empty display variable indicates, and
    // the opener itself.
    return (set("DISPLAY") || set("WAYLAND_DISPLAY")) && ExecutableExists("xdg-open");
}

TExternalApplication::TExternalApplication() : CurrentDirectory(StartFolder())
{
    char buffer[PATH_MAX];
    // StartFolder() remains in use only if the current folder cannot be determined.
    if (getcwd(buffer, sizeof buffer) != nullptr)
        CurrentDirectory = buffer;
}

TExternalApplication::~TExternalApplication()
{
    if (FHandle > 0)
        AbandonChild(FHandle);
}

void TExternalApplication::SetFileName(const std::string& AValue)
{
    FFileName                 = AValue;
    FFileNameWithoutVariables = ExpandEnvironmentMacros(AValue);
    // Determined once, for the expanded name; later changes to PATH or the file do not update it.
    FExists                   = ExecutableExists(FFileNameWithoutVariables);
}

std::string TExternalApplication::CommandLine() const
{
    std::string line = QuotedWord(FFileNameWithoutVariables);
    for (const std::string& parameter : FParameters)
        line += " " + QuotedWord(parameter);
    return line;
}

// AOutput is the descriptor that receives the child's output and error streams; a negative value
// means no capture. On failure the error number is in FProcessOutput.ErrorCode and FHandle stays
// unset.
bool TExternalApplication::Start(int AOutput)
{
    ReapChildren();
    if (FHandle > 0) {  // the previous run is not waited for any longer
        AbandonChild(FHandle);
        FHandle = -1;
    }
    FProcessOutput = {};
    // An abort requested before this point is forgotten.
    FAbort.store(false, std::memory_order_relaxed);
    if (MainLogDebug())
        MainLogAdd("Start " + CommandLine(), mlDebug);
    std::vector<char*> argv;
    // posix_spawn wants non-const pointers but does not write through them. They point into
    // FFileNameWithoutVariables and FParameters, which must stay unchanged until the spawn
    // returns.
    argv.push_back(const_cast<char*>(FFileNameWithoutVariables.c_str()));
    for (const std::string& parameter : FParameters)
        argv.push_back(const_cast<char*>(parameter.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child whose output is captured, or that must not share the streams, finds its input empty
    // instead of reading the program's own.
    if (AOutput >= 0 || !ShareStandardStreams)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (AOutput >= 0) {
        posix_spawn_file_actions_adddup2(&actions, AOutput, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, AOutput, STDERR_FILENO);
    } else if (!ShareStandardStreams) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The folder changes in the child only, before the program is executed, so a relative path
    // with a "/" counts from CurrentDirectory.
    if (!CurrentDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, CurrentDirectory.c_str());
    pid_t       child = 0;
    const char* file  = FFileNameWithoutVariables.c_str();
    // The spawn functions return the error number instead of setting errno. A name with a "/" is
    // taken as a path, others are searched in PATH, and an empty name fails without a spawn.
    int         error = FFileNameWithoutVariables.empty() ? ENOENT
        : FFileNameWithoutVariables.find('/') != std::string::npos
        ? posix_spawn(&child, file, &actions, nullptr, argv.data(), environ)
        : posix_spawnp(&child, file, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    FProcessOutput.ErrorCode = static_cast<std::uint32_t>(error);
    if (error != 0)
        return false;
    FHandle = child;
    return true;
}

bool TExternalApplication::Execute()
{
    return Start(-1);
}

// Runs the program and collects its output until the pipe closes or an abort is requested. True
// means it was started, even after an abort; ExitCode is then not filled in.
bool TExternalApplication::ExecuteWithOutputText()
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        FProcessOutput           = {};
        FProcessOutput.ErrorCode = static_cast<std::uint32_t>(errno);
        return false;
    }
    // The child gets the write end through dup2 (which clears close-on-exec there); our copy
    // is closed at once, so the read ends when the child and its children have closed theirs.
    const bool started = Start(pipeEnds[1]);
    close(pipeEnds[1]);
    if (!started) {
        close(pipeEnds[0]);
        return false;
    }
    // At least one byte, because a read of 0 bytes returns 0 and would look like the end of the
    // output.
    std::vector<char> buffer(std::max<std::size_t>(BufferSize, 1));
    while (!FAbort.load(std::memory_order_relaxed)) {
        pollfd input {pipeEnds[0], POLLIN, 0};
        // The 40 ms limit lets the loop notice an abort while the child prints nothing.
        const int ready = poll(&input, 1, 40);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t count = read(pipeEnds[0], buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Output beyond cMaxOutput is still read but dropped; otherwise the child would block on a
        // full pipe and not end.
        const std::size_t room = cMaxOutput - std::min(cMaxOutput, FProcessOutput.OutputText.size());
        FProcessOutput.OutputText.append(buffer.data(), std::min(static_cast<std::size_t>(count), room));
    }
    const bool aborted = FAbort.load(std::memory_order_relaxed);
    close(pipeEnds[0]);
    if (!aborted)  // WaitFor clears the request, and would then wait for good
        WaitFor();
    return true;
}

// Polls every 40 ms instead of blocking, so that another thread can end the wait through FAbort.
// An aborted wait keeps FHandle, and a later call can continue it.
void TExternalApplication::WaitFor()
{
    FAbort.store(false, std::memory_order_relaxed);
    while (FHandle > 0) {
        int         status = 0;
        const pid_t result = waitpid(FHandle, &status, WNOHANG);
        if (result == FHandle) {
            // Death by a signal is reported as shells do, 128 plus the signal number: signal 9
            // gives 137.
            FProcessOutput.ExitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? 128 + static_cast<std::uint32_t>(WTERMSIG(status))
                                      : 0;
            FHandle = -1;
            return;
        }
        if (result < 0 && errno != EINTR) {
            FHandle = -1;  // not our child any longer: nothing to wait for
            return;
        }
        if (FAbort.load(std::memory_order_relaxed))
            return;
        usleep(40000);
    }
}

// Concerns a failure to start the program; CheckExitCode concerns a program that ran and returned
// something other than 0.
void TExternalApplication::CheckErrorCode() const
{
    if (FProcessOutput.ErrorCode != 0)
        throw EIOException(std::string(std::strerror(static_cast<int>(FProcessOutput.ErrorCode)))
                           + ": " + FFileNameWithoutVariables);
}

void TExternalApplication::CheckExitCode() const
{
    if (FProcessOutput.ExitCode != 0)
        throw EExternalApplication(CommandLine(), FProcessOutput.ExitCode, FProcessOutput.OutputText);
}

void TCustomPowerRequest::Decrement()
{
    // Tested and lowered in one step, so two threads can never take the count below zero.
    std::uint32_t count = FCount.load(std::memory_order_relaxed);
    do {
        if (count == 0)
            throw EInvalidOperation("Can not decrement request which hasn't been incremented.");
    } while (!FCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed));
}
}  // namespace app
