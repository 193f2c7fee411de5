#include "shell/uApplicationStatistics.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/uQIniFile.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
enum TLocalKind { lkFile, lkSymbolicLink, lkFifo, lkHuge };

struct TFaultCase {
    const char*                Name;
    const char*                MainText;   // nullptr: no main file
    TLocalKind                 LocalKind;
    std::string                LocalBytes;
    rlim_t                     FileSizeLimit;  // RLIM_INFINITY, or a disk that fills after so many bytes
    std::optional<std::uint64_t> RunCount;      // the local file's after the run; none: left as it was
    bool                       MainKeepsStatistics;
};

// Runs the statistics through one start and end of the program: the two INI files are opened,
// the statistics loaded and saved, the files released, as the application does.
void RunOnce(const std::string& AMainName, const std::string& ALocalName, rlim_t AFileSizeLimit)
{
    auto mainIni  = std::make_unique<TQIniFile>(AMainName);
    auto localIni = std::make_unique<TQIniFile>(ALocalName);
    MainIni       = mainIni.get();
    LocalIni      = localIni.get();
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit fails with EFBIG (the signal that would end the process is
    // ignored), as a full disk fails with ENOSPC.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = AFileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limited);
    {
        TApplicationStatistics statistics;
    }
    LocalIni = nullptr;
    MainIni  = nullptr;
    localIni.reset();
    mainIni.reset();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}
}  // namespace

// No row may lose the user's settings or the counted runs, nor leave a file half-written.
TEST(TApplicationStatistics, NothingIsLostWhateverTheFiles)
{
    const std::string latin1 = "[User]\r\nName=M\xFCller\r\n[Statistics]\r\nRunCount=4\r\n";
    const std::string plain  = "[Statistics]\r\nRunCount=4\r\n";
    const char*       main   = "[Statistics]\r\nRunCount=10\r\n[Other]\r\nx=1\r\n";
    const TFaultCase  cases[] = {
        {"Latin-1 local file", nullptr, lkFile, latin1, RLIM_INFINITY, 5, false},
        {"counters move from the main file", main, lkFile, "", RLIM_INFINITY, 11, false},
        {"full disk", main, lkFile, plain, 40, std::nullopt, true},
        {"symbolic link", nullptr, lkSymbolicLink, plain, RLIM_INFINITY, 5, false},
        {"binary local file", main, lkFile, std::string("[Statistics]\r\n\0", 15), RLIM_INFINITY,
         std::nullopt, true},
        {"FIFO", main, lkFifo, "", RLIM_INFINITY, std::nullopt, true},
        {"huge local file", main, lkHuge, plain, RLIM_INFINITY, std::nullopt, true},
    };
    SetIniErrorReport([](TMessageLevel, const std::string&) {});
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTemporaryFolder  folder;
        const std::string mainName  = folder.Path() + "main.ini";
        const std::string localName = folder.Path() + "local.ini";
        const std::string realName  = folder.Path() + "real.ini";
        if (c.MainText != nullptr)
            WriteBytes(mainName, c.MainText);
        switch (c.LocalKind) {
        case lkFile:
            if (!c.LocalBytes.empty())
                WriteBytes(localName, c.LocalBytes);
            break;
        case lkSymbolicLink:
            WriteBytes(realName, c.LocalBytes);
            ASSERT_EQ(chmod(realName.c_str(), 0600), 0);
            ASSERT_EQ(symlink("real.ini", localName.c_str()), 0);
            break;
        case lkFifo:
            ASSERT_EQ(mkfifo(localName.c_str(), 0644), 0);
            break;
        case lkHuge:
            WriteBytes(localName, c.LocalBytes);
            ASSERT_EQ(truncate(localName.c_str(), 17 << 20), 0);  // sparse: takes no disk
            break;
        }
        const std::string localBefore = c.LocalKind == lkFifo ? "" : ReadBytes(localName);

        RunOnce(mainName, localName, c.FileSizeLimit);

        if (c.RunCount) {
            TQIniFile local(localName);
            EXPECT_EQ(local.ReadUInt64("Statistics", "RunCount", 0), *c.RunCount);
            if (c.LocalBytes == latin1) {
                EXPECT_EQ(local.ReadString("User", "Name", ""), "M\xC3\xBCller");
            }
        } else if (c.LocalKind == lkFifo) {
            EXPECT_EQ(std::filesystem::status(localName).type(), std::filesystem::file_type::fifo);
        } else {
            EXPECT_EQ(ReadBytes(localName), localBefore);
        }
        if (c.LocalKind == lkSymbolicLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(localName));
            struct stat status {};
            ASSERT_EQ(stat(realName.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0600u);
        }
        if (c.MainText != nullptr) {
            TQIniFile mainIni(mainName);
            EXPECT_EQ(mainIni.ReadUInt64("Statistics", "RunCount", 0), c.MainKeepsStatistics ? 10u : 0u);
            EXPECT_EQ(mainIni.ReadString("Other", "x", ""), "1");
        }
        // No temporary copy is left behind by a save that failed half-way.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos)
                << entry.path();
    }
    SetIniErrorReport(nullptr);
}
}  // namespace app

namespace app {
// A run that cannot have the lock in time says so and counts itself at its end; when the lock
// is held at the end too, it says that this run is not saved, and the file stays as it was.
TEST(TApplicationStatistics, ARunWithoutTheLockCountsAtItsEndOrSaysItCannot)
{
    TTemporaryFolder  folder;
    const std::string localName = folder.Path() + "local.ini";
    WriteBytes(localName, "[Statistics]\nRunCount=4\n");
    auto localIni = std::make_unique<TQIniFile>(localName);
    LocalIni      = localIni.get();
    TLockFile other(localName + ".lock");
    ASSERT_TRUE(other.Lock(std::chrono::milliseconds(0)));
    const auto wait = std::chrono::milliseconds(20);

    testing::internal::CaptureStderr();
    auto statistics = std::make_unique<TApplicationStatistics>(wait);
    EXPECT_EQ(statistics->RunCount(), 5u);
    EXPECT_EQ(ReadBytes(localName), "[Statistics]\nRunCount=4\n");  // not yet
    other.Unlock();
    statistics.reset();
    EXPECT_EQ(TQIniFile(localName).ReadUInt64("Statistics", "RunCount", 0), 5u);

    ASSERT_TRUE(other.Lock(std::chrono::milliseconds(0)));
    const std::string before = ReadBytes(localName);
    statistics               = std::make_unique<TApplicationStatistics>(wait);
    statistics.reset();
    EXPECT_EQ(ReadBytes(localName), before);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string locked = "Warning: The statistics file " + localName + " is locked by another run (waited 20 ms); ";
    EXPECT_EQ(errors, locked + "this run is counted at its end\n" + locked + "this run is counted at its end\n" + locked
                          + "this run's statistics are not saved\n");
    LocalIni = nullptr;
}
}  // namespace app
