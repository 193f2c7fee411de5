// Child processes, the restart's start, process memory and processor identification.
#include "support/uOperatingSystem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
// The result of a run tells whether the program could be started. The exit code is reported
// separately, so the runs that end with 3 or by a signal still count as executed.
TEST(TExternalApplication, CapturesOutputAndExitCodeWithArgumentsPassedAsAList)
{
    TTemporaryFolder folder;
    struct TCase {
        std::vector<std::string> Parameters;
        std::string              Directory;
        std::string              Output;
        std::uint32_t            ExitCode;
    };
    // With sh -c the first argument after the script becomes $0, so the word sh takes that place
    // and the four after it arrive as "$@". The cat row ends only if standard input is at its end.
    // A run ended by a signal reports 128 plus the signal's number, here 137. The 600000 bytes are
    // more than a pipe holds by default on Linux, so output must be read while the child still
    // runs.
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
    // The touch argument would have left this file in the start folder had a shell interpreted it.
    EXPECT_FALSE(FileExists(StartFolder() + "injected"));

    TExternalApplication failing;
    failing.SetFileName("/bin/sh");
    failing.SetParameters({"-c", "echo x; exit 3"});
    EXPECT_TRUE(failing.Exists());
    ASSERT_TRUE(failing.ExecuteWithOutputText());
    // A non-zero exit code becomes an exception only on request. The message puts the parameter
    // with blanks in quotes and appends the captured output.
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
    // The failed start leaves the system's error number, which CheckErrorCode turns into an
    // exception naming the file.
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
    // The script must be executable to be started by its own path.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    StartProgram(script, {"startup", "my file.txt", "-x:\"y\""}, folder.Path());
    // At most 500 waits of 10 ms, so about five seconds; StartProgram does not wait for the
    // program to end.
    for (int i = 0; i < 500 && !FileExists(folder.Path() + "arguments"); ++i)
        usleep(10000);  // waits for the child, not a timing check
    // The shell's PWD has no slash at the end, unlike the folder's path.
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
    // Private memory is the sum of the clean, dirty and swapped private pages, 100 + 2000 + 50 =
    // 2150 kB, and RssAnon is then ignored. With no smaps text it is RssAnon plus VmSwap, 1800 +
    // 200. VmSize counts in neither case.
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
    // Writing makes the system back these pages with memory. The reading has to come before
    // munmap, which gives them back.
    std::memset(block, 1, cTouched);
    const TProcessMemory touched = ReadProcessMemory();
    munmap(block, cReserved);
    // The margins of 16 and 4 MiB leave room for what the process allocates or releases meanwhile;
    // a counted reservation would add 1024 MiB.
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
    // Features come out in a fixed order, whatever their order in the input. The line may be named
    // flags or Features.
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
    // From the lowest hex digit up the ID holds stepping, model and family, with the extended
    // model at bits 16 to 19 and the extended family at bits 20 to 27. For 0x00A20F12 that is
    // stepping 2, family 0xF + 0x0A = 0x19, and model 0x21 from the extended 2 and the base 1.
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
