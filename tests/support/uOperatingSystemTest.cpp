#include "support/uOperatingSystem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/uFiles.h"

#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
constexpr std::uint64_t cGiB = 1073741824;
}  // namespace

TEST(TOperatingSystem, KernelReleaseToVersion)
{
    struct TCase {
        const char* Release;
        const char* Version;
    };
    const TCase cases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.133.1-microsoft-standard-WSL2", "5.15.133"},
        {"4.19", "4.19.0"},
        {"abc", "0.0.0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Release);
        EXPECT_EQ(VersionAsString(ParseKernelRelease(c.Release)), c.Version);
    }
    TProjectVersion windows;
    windows.Major   = 10;
    windows.Release = 19045;
    EXPECT_EQ(VersionAsString(windows), "10.0.19045");
}

TEST(TOperatingSystem, LiveFiguresAreRead)
{
    TOperatingSystem& system = OperatingSystem();
    EXPECT_NE(system.ComputerName(), "?");
    EXPECT_FALSE(system.Name().empty());
    EXPECT_EQ(system.NameAndVersion(), system.Name() + " [" + system.VersionAsString() + "]");
    EXPECT_GT(system.UptimeInMs(), 0u);
    EXPECT_GE(CPU().LogicalProcessorCount(), 1);
    const TMemoryFigures memory = ReadSystemMemory();
    EXPECT_GT(memory.PhysicalTotal, 0u);
    EXPECT_EQ(memory.PhysicalUsed + memory.PhysicalFree, memory.PhysicalTotal);
    EXPECT_EQ(memory.CommitUsed + memory.CommitFree, memory.CommitTotal);
    EXPECT_GT(ProcessAllocatedVirtualMemory(), 0u);
    EXPECT_TRUE(CanAllocateMemory(1024));
}

TEST(TSystemMemory, FiguresFromMemInfo)
{
    TSystemMemory memory;
    memory.Update("MemTotal:       16384 kB\n"
                  "MemFree:         1000 kB\n"
                  "MemAvailable:   12288 kB\n"
                  "CommitLimit:    20480 kB\n"
                  "Committed_AS:   30000 kB\n");
    EXPECT_EQ(memory.Physical.Total(), 16384 * 1024);
    EXPECT_EQ(memory.Physical.Used(), 4096 * 1024);
    EXPECT_EQ(memory.Virtual.Total(), 20480 * 1024);
    EXPECT_EQ(memory.Virtual.Remain(), 0);  // overcommitted: nothing free
    EXPECT_EQ(memory.PageFile.Total(), 4096 * 1024);
    EXPECT_DOUBLE_EQ(memory.Physical.UsedPercent(), 25.0);
    memory.Update("MemTotal: 2048 kB\nMemFree: 512 kB\n");  // older kernels: no MemAvailable
    EXPECT_EQ(memory.Physical.Remain(), 512 * 1024);
}

TEST(TSystemMemory, MemoryLeftForThePrograms)
{
    struct TCase {
        std::uint64_t Total;
        std::uint64_t Used;
        std::uint64_t Reserved;
    };
    const TCase cases[] = {
        {16 * cGiB, 5 * cGiB, 3 * cGiB},  // capped at 3 GiB
        {4 * cGiB, 1 * cGiB, 1 * cGiB},   // what is used, below the cap of half
        {4 * cGiB, 3 * cGiB, 2 * cGiB},
        {1 * cGiB, 1 * cGiB, cGiB * 3 / 5},
        {256ULL << 20, 256ULL << 20, (256ULL << 20) * 3 / 4},
        {64ULL << 20, 64ULL << 20, (64ULL << 20) * 4 / 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Total);
        EXPECT_EQ(ReservedPhysicalMemoryForOthers(c.Total, c.Used), c.Reserved);
    }
    TSystemMemory memory;
    memory.Physical.SetTotal(static_cast<std::int64_t>(16 * cGiB));
    memory.Physical.SetUsed(static_cast<std::int64_t>(5 * cGiB));
    memory.Virtual.SetTotal(static_cast<std::int64_t>(32 * cGiB));
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 13 * cGiB);
    memory.Physical.SetTotal(static_cast<std::int64_t>(4 * cGiB));
    memory.Physical.SetUsed(static_cast<std::int64_t>(1 * cGiB));
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 3 * cGiB);
    memory.Virtual.SetTotal(static_cast<std::int64_t>(2 * cGiB));  // the commit limit is smaller
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 1 * cGiB);
}

TEST(TCPU, UsageFromProcStat)
{
    const TCPUTimes first = ParseCPUTimes("cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 1 2 3\n");
    EXPECT_EQ(first.Total, 1000u);
    EXPECT_EQ(first.Idle, 800u);
    const TCPUTimes second = ParseCPUTimes("cpu  300 0 200 1000 100 0 0 0 0 0\n");
    EXPECT_DOUBLE_EQ(CPUUsage(first, second), 0.5);
    EXPECT_DOUBLE_EQ(CPUUsage(second, second), 0.0);
    EXPECT_DOUBLE_EQ(CPUUsage(second, first), 0.0);
    EXPECT_EQ(ParseCPUTimes("intr 5").Total, 0u);
}

TEST(TOperatingSystem, StartingProgramsReportsFailures)
{
    TTemporaryFolder folder;
    {
        TEnvironmentVariable path("PATH", folder.Path().c_str());  // no xdg-open there
        try {
            OpenWithAssociatedApplication("/tmp/a b.log");
            FAIL() << "no error";
        } catch (const EIOException& e) {
            EXPECT_STREQ(e.what(), "Can not open '/tmp/a b.log' with xdg-open: No such file or directory");
        }
    }
    try {
        StartProgram(folder.Path() + "none");
        FAIL() << "no error";
    } catch (const EIOException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can not start '" + folder.Path() + "none': No such file or directory");
    }
    // An argument is passed as it is, never through a shell.
    const std::string script = folder.Path() + "record";
    // Written aside and renamed, so the file appears only once it is complete.
    WriteBytes(script, "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s' \"$1\" > \"$d/partial\" && mv \"$d/partial\" \"$d/argument\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        TEnvironmentVariable path("PATH", (folder.Path() + ":/usr/bin:/bin").c_str());
        std::filesystem::copy_file(script, folder.Path() + "xdg-open");
        OpenWithAssociatedApplication("x; touch injected");
    }
    for (int i = 0; i < 500 && !FileExists(folder.Path() + "argument"); ++i)
        usleep(10000);  // waits for the child, not a timing check
    EXPECT_EQ(ReadBytes(folder.Path() + "argument"), "x; touch injected");
    EXPECT_FALSE(FileExists(StartFolder() + "injected"));
}

TEST(TCustomPowerRequest, CountsIncrementsAndDecrements)
{
    TCustomPowerRequest request("Analysis in progress");
    try {
        request.Decrement();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can not decrement request which hasn't been incremented.");
    }
    request.Increment();
    request.Increment();
    request.Decrement();
    EXPECT_EQ(request.Count(), 1u);
    request.Decrement();
    EXPECT_EQ(request.Count(), 0u);
    EXPECT_EQ(request.Title(), "Analysis in progress");
}

TEST(EExternalApplication, Message)
{
    EXPECT_STREQ(EExternalApplication("cmd /c x", 2, "oops").what(),
                 "\"cmd /c x\" exit code is 2, Output: oops");
}
}  // namespace app

namespace app {
TEST(TExternalApplication, CapturesOutputAndExitCodeWithArgumentsPassedAsAList)
{
    TTemporaryFolder folder;
    struct TCase {
        std::vector<std::string> Parameters;
        std::string              Directory;
        std::string              Output;
        std::uint32_t            ExitCode;
    };
    const TCase cases[] = {
        {{"-c", "echo x; exit 3"}, "", "x\n", 3},
        // Blanks, quotes and shell characters reach the program unchanged: no shell between.
        {{"-c", "printf '%s|' \"$@\"", "sh", "a b", "it's \"q\"", "; touch injected", "$HOME"},
         "",
         "a b|it's \"q\"|; touch injected|$HOME|",
         0},
        {{"-c", "echo err >&2; cat"}, "", "err\n", 0},  // standard error too; no input to read
        {{"-c", "pwd"}, folder.Path(), folder.Path().substr(0, folder.Path().size() - 1) + "\n", 0},
        {{"-c", "kill -9 $$"}, "", "", 128 + 9},
        {{"-c", "head -c 600000 /dev/zero"}, "", std::string(600000, '\0'), 0},  // several reads
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Parameters[1]);
        TExternalApplication application;
        application.SetFileName("/bin/sh");
        application.SetParameters(c.Parameters);
        if (!c.Directory.empty())
            application.CurrentDirectory = c.Directory;
        ASSERT_TRUE(application.ExecuteWithOutputText());
        EXPECT_EQ(application.ErrorCode(), 0u);
        EXPECT_EQ(application.ProcessOutput().OutputText, c.Output);
        EXPECT_EQ(application.ExitCode(), c.ExitCode);
        EXPECT_FALSE(application.Running());
    }
    EXPECT_FALSE(FileExists(StartFolder() + "injected"));

    TExternalApplication failing;
    failing.SetFileName("/bin/sh");
    failing.SetParameters({"-c", "echo x; exit 3"});
    EXPECT_TRUE(failing.Exists());
    ASSERT_TRUE(failing.ExecuteWithOutputText());
    try {
        failing.CheckExitCode();
        FAIL() << "no error";
    } catch (const EExternalApplication& e) {
        EXPECT_STREQ(e.what(), "\"/bin/sh -c \"echo x; exit 3\"\" exit code is 3, Output: x\n");
    }

    TExternalApplication missing;
    missing.SetFileName(folder.Path() + "none");
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.ExecuteWithOutputText());
    EXPECT_EQ(missing.ErrorCode(), static_cast<std::uint32_t>(ENOENT));
    try {
        missing.CheckErrorCode();
        FAIL() << "no error";
    } catch (const EIOException& e) {
        EXPECT_EQ(std::string(e.what()), "No such file or directory: " + folder.Path() + "none");
    }
}

TEST(TExternalApplication, RestartPassesTheCommandLine)
{
    TTemporaryFolder  folder;
    const std::string script = folder.Path() + "program";
    // Written aside and renamed, so the file appears only once it is complete.
    WriteBytes(script, "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > partial && mv partial arguments\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    StartProgram(script, {"startup", "my file.txt", "-x:\"y\""}, folder.Path());
    for (int i = 0; i < 500 && !FileExists(folder.Path() + "arguments"); ++i)
        usleep(10000);  // waits for the child, not a timing check
    EXPECT_EQ(ReadBytes(folder.Path() + "arguments"),
              folder.Path().substr(0, folder.Path().size() - 1) + "|startup|my file.txt|-x:\"y\"|");
}

TEST(TProcessMemory, OwnMemoryWithoutReservedAddressSpace)
{
    struct TCase {
        const char*   Smaps;
        const char*   Status;
        std::uint64_t Resident;
        std::uint64_t Private;
    };
    const TCase cases[] = {
        {"Rss: 9000 kB\nPrivate_Clean: 100 kB\nPrivate_Dirty: 2000 kB\nSwap: 50 kB\n",
         "VmSize: 4000000 kB\nVmRSS: 9000 kB\nRssAnon: 1 kB\n", 9000 * 1024, 2150 * 1024},
        {"", "VmSize: 4000000 kB\nVmRSS: 9000 kB\nRssAnon: 1800 kB\nVmSwap: 200 kB\n", 9000 * 1024,
         2000 * 1024},  // kernels without smaps_rollup
    };
    for (const TCase& c : cases) {
        const TProcessMemory memory = ParseProcessMemory(c.Smaps, c.Status);
        EXPECT_EQ(memory.Resident, c.Resident);
        EXPECT_EQ(memory.Private, c.Private);
    }

    // A large reservation that is never touched (as the perft table is until it is used) is no
    // memory of the process; the pages it writes are.
    constexpr std::size_t cReserved = std::size_t {1} << 30;
    constexpr std::size_t cTouched  = std::size_t {64} << 20;
    const std::uint64_t   before    = ProcessAllocatedVirtualMemory();
    void* block = mmap(nullptr, cReserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    const std::uint64_t reserved = ProcessAllocatedVirtualMemory();
    std::memset(block, 1, cTouched);
    const TProcessMemory touched = ReadProcessMemory();
    munmap(block, cReserved);
    EXPECT_LT(reserved, before + (16u << 20));
    EXPECT_GE(touched.Private, reserved + cTouched - (4u << 20));
    EXPECT_GE(touched.Resident, cTouched);
}

TEST(TCPU, Identification)
{
    struct TCase {
        const char* CPUInfo;
        const char* Features;
    };
    const TCase cases[] = {
        {"processor\t: 0\nflags\t\t: fpu sse4_2 popcnt avx avx2 bmi1 bmi2\n", "popcnt bmi2 avx2"},
        {"flags\t\t: fpu sse4_2 popcnt\n", "popcnt"},
        {"Features\t: fp asimd popcnt\n", "popcnt"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseCPUFeatures(c.CPUInfo).Text(), c.Features);
    struct TIdentityCase {
        std::uint32_t ID;
        int           Family;
        int           Model;
        int           Stepping;
    };
    const TIdentityCase identities[] = {
        {0x00A20F12, 0x19, 0x21, 2},   // AMD Zen 3: the extended family is added
        {0x000906EA, 6, 0x9E, 0xA},    // Intel Coffee Lake: family 6 has an extended model
        {0x00000F4A, 15, 4, 0xA},      // Pentium 4
        {0x00000543, 5, 4, 3},         // family 5: no extended fields
    };
    for (const TIdentityCase& c : identities) {
        const TCPUIdentity identity {c.ID};
        EXPECT_EQ(identity.Family(), c.Family);
        EXPECT_EQ(identity.Model(), c.Model);
        EXPECT_EQ(identity.Stepping(), c.Stepping);
    }
    EXPECT_NE(CPU().Name(), "?");
#if defined(__x86_64__)
    EXPECT_NE(CPU().ID(), 0u);
    EXPECT_TRUE(CPU().Features().Popcnt);  // every x86-64 processor of the last 15 years
#endif
}
}  // namespace app
