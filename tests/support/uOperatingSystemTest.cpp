/*
 * Checks the parsers for kernel version, memory and processor figures with fixed texts, and the
 * live system only by relations that hold on any machine. The memory tests go from the parsed
 * figures to the share kept for other programs and then to the largest size the program may use.
 * The test for starting programs replaces PATH and puts a small script in place of xdg-open; the
 * child runs on its own, so the test waits for the file it writes.
 */
#include "support/uOperatingSystem.h"

#include <unistd.h>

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
    // The first three numbers count and the rest is dropped. A missing third number is 0, and text
    // without a number gives 0.0.0.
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
    // One snapshot serves the sums below: used and free memory from separate reads could differ
    // between the calls and not add up.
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
    // Used memory is the total less MemAvailable, 16384 - 12288 = 4096 kB, and MemFree is not used
    // while MemAvailable is there. The page file is what the commit limit adds to the physical
    // memory: 20480 - 16384 = 4096 kB.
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
    // The reserve is the used memory up to a cap that depends on the total. With 4 GiB the cap is
    // half, so 3 GiB used reserve 2. Smaller machines keep a larger share: 3/5 at 1 GiB, 3/4 at
    // 256 MiB and 4/5 at 64 MiB. Those last rows have all memory in use, so the cap alone decides.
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
    // The reserve for these figures is 3 GiB, so 16 - 3 = 13 GiB are left.
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 13 * cGiB);
    memory.Physical.SetTotal(static_cast<std::int64_t>(4 * cGiB));
    memory.Physical.SetUsed(static_cast<std::int64_t>(1 * cGiB));
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 3 * cGiB);
    memory.Virtual.SetTotal(static_cast<std::int64_t>(2 * cGiB));  // the commit limit is smaller
    // The reserve of 1 GiB now comes off the smaller commit limit: 2 - 1 = 1 GiB.
    EXPECT_EQ(MaxPhysicalMemorySize(memory), 1 * cGiB);
}

TEST(TCPU, UsageFromProcStat)
{
    // Idle time is the idle and I/O wait columns, 700 + 100. The total is 1000 and leaves out the
    // guest time of 50, which Linux already counts as user time. The line of the single processor
    // is not added.
    const TCPUTimes first = ParseCPUTimes("cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 1 2 3\n");
    EXPECT_EQ(first.Total, 1000u);
    EXPECT_EQ(first.Idle, 800u);
    const TCPUTimes second = ParseCPUTimes("cpu  300 0 200 1000 100 0 0 0 0 0\n");
    // Between the samples the total grows by 600 and the idle time by 300, so half the time was
    // busy. Equal or reversed samples give 0, with no division by zero and no negative share.
    EXPECT_DOUBLE_EQ(CPUUsage(first, second), 0.5);
    EXPECT_DOUBLE_EQ(CPUUsage(second, second), 0.0);
    EXPECT_DOUBLE_EQ(CPUUsage(second, first), 0.0);
    EXPECT_EQ(ParseCPUTimes("intr 5").Total, 0u);
}

TEST(TOperatingSystem, StartingProgramsReportsFailures)
{
    TTemporaryFolder folder;
    {
        // This PATH holds one empty folder, so the program cannot be found, and the failure has to
        // reach the caller as an exception although another process is to be started.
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
        // The temporary folder comes first, so the copy named xdg-open below is found before an
        // installed one. The other folders stay because the script itself needs dirname and mv.
        TEnvironmentVariable path("PATH", (folder.Path() + ":/usr/bin:/bin").c_str());
        std::filesystem::copy_file(script, folder.Path() + "xdg-open");
        OpenWithAssociatedApplication("x; touch injected");
    }
    // Waits at most 500 × 10 ms = 5 s and goes on as soon as the file is there.
    for (int i = 0; i < 500 && !FileExists(folder.Path() + "argument"); ++i)
        usleep(10000);  // waits for the child, not a timing check
    EXPECT_EQ(ReadBytes(folder.Path() + "argument"), "x; touch injected");
    // A shell would have split the argument at the semicolon and run touch, leaving this file.
    EXPECT_FALSE(FileExists(StartFolder() + "injected"));
}

TEST(TCustomPowerRequest, CountsIncrementsAndDecrements)
{
    TCustomPowerRequest request("Analysis in progress");
    try {
        // The refused call must leave the count at 0: the two increments and one decrement that
        // follow are expected to give exactly 1.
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
