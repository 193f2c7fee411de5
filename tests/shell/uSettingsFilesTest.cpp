// The settings files and the run statistics through the built program, as users and GUIs drive
// it: the user's bytes are kept, the warnings go to standard error, and every run is counted.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/uProgramRun.h"

namespace app::test {
namespace {
const std::string cSession = "uci\nisready\nquit\n";

// The values that differ from run to run (the version, the run's time and its file counts)
// replaced by "#", so that the rest of the file is compared byte for byte.
std::string WithoutRunValues(const std::string& AText)
{
    std::string result;
    std::size_t position = 0;
    while (position < AText.size()) {
        std::size_t end = AText.find('\n', position);
        end             = end == std::string::npos ? AText.size() : end + 1;
        std::string       line    = AText.substr(position, end - position);
        const std::size_t lineEnd = std::min(line.find_first_of("\r\n"), line.size());
        for (const std::string key : {"Version=", "RunTime=", "ReadCount=", "ReadBytes=", "WriteCount=", "WriteBytes="})
            // A counter held at the largest value is compared as it is.
            if (line.rfind(key, 0) == 0 && line.substr(key.size(), lineEnd - key.size()) != "18446744073709551615")
                line = key + "#" + line.substr(lineEnd);
        result += line;
        position = end;
    }
    return result;
}

std::uint64_t StoredRunCount(const std::string& AFileName)
{
    const std::string text  = ReadFile(AFileName);
    const std::size_t found = text.find("RunCount=");
    return found == std::string::npos ? 0 : std::stoull(text.substr(found + 9));
}

struct TFileCase {
    const char* Name;
    // Sets the files up in the home; answers the file whose bytes the run must leave as After
    // says (the local file, or the file it links to).
    std::function<std::string(TProgramHome& AHome)> Prepare;
    std::string                                     After;  // "": the bytes before, unchanged
    std::vector<std::string>                        Errors;  // lines of standard error, in order
};

const std::string cHandWritten = "; my settings, kept by hand\n\n[Statistics]\nRunCount=10\n\n[Mine]\n"
                                 "; a comment line\nKey = spaced value\n# hash comment\n";
const std::string cCounted     = "Version=#\nRunTime=#\nReadCount=#\nReadBytes=#\nWriteCount=#\nWriteBytes=#\n";
}  // namespace

// Each case is a fault found by driving the program: a run must leave the user's bytes as they
// were except the counters it may write, report on standard error only, and answer the GUI.
TEST(TApplicationStatistics, SettingsFilesKeepTheUsersBytes)
{
    std::string bigFile = "[Statistics]\nRunCount=5\n[Mine]\n";
    for (int i = 0; i < 300; ++i)
        bigFile += "; a long comment that makes the file larger than the limit\n";
    const TFileCase cases[] = {
        {"hand-written file",
         [](TProgramHome& AHome) { return AHome.WriteFile("state/VySoft/Marrow/Marrow.ini", cHandWritten); },
         "; my settings, kept by hand\n\n[Statistics]\nRunCount=11\n" + cCounted
             + "\n[Mine]\n; a comment line\nKey = spaced value\n# hash comment\n",
         {}},
        {"symbolic link to a file with other text",
         [](TProgramHome& AHome) {
             std::filesystem::create_directories(AHome.Folder() + "/dotfiles");
             const std::string target = AHome.WriteFile("dotfiles/marrow.ini",
                                                        "# kept in my repository\n[Statistics]\nRunCount=3\n\n[Mine]\nx = 1 ; note\n");
             symlink(target.c_str(), AHome.LocalIni().c_str());
             return target;
         },
         "# kept in my repository\n[Statistics]\nRunCount=4\n" + cCounted + "\n[Mine]\nx = 1 ; note\n", {}},
        {"symbolic link to nothing",
         [](TProgramHome& AHome) {
             symlink((AHome.Folder() + "/nowhere/gone.ini").c_str(), AHome.LocalIni().c_str());
             return AHome.LocalIni();
         },
         "", {"Warning: The symbolic link <local> names <home>/nowhere/gone.ini, which does not exist (the file "
              "is left as it is, and settings are not saved to it)"}},
        {"read-only file",
         [](TProgramHome& AHome) {
             const std::string name = AHome.WriteFile("state/VySoft/Marrow/Marrow.ini", cHandWritten);
             chmod(name.c_str(), 0444);
             return name;
         },
         "", {"Warning: Read-only file: <local> (the file is left as it is, and settings are not saved to it)"}},
        {"file-size limit",
         [&bigFile](TProgramHome& AHome) {
             AHome.SetFileSizeLimit(4096);
             return AHome.WriteFile("state/VySoft/Marrow/Marrow.ini", bigFile);
         },
         "", {"Error: I/O:  27 \u2013 File too large: <home>/state/VySoft/Marrow/.~Marrow.ini.",
              "Error: Not saved: <local>: I/O:  27 \u2013 File too large: <home>/state/VySoft/Marrow/.~Marrow.ini.",
              "Error: Not saved: <local>: I/O:  27 \u2013 File too large: <home>/state/VySoft/Marrow/.~Marrow.ini."}},
        {"numbers out of range",
         [](TProgramHome& AHome) {
             return AHome.WriteFile("state/VySoft/Marrow/Marrow.ini",
                                    "[Statistics]\r\nRunCount=18446744073709551615\r\nRunTime=-5\r\n"
                                    "ReadCount=99999999999999999999\r\n");
         },
         "[Statistics]\r\nRunCount=18446744073709551615\r\nRunTime=#\r\nReadCount=18446744073709551615\r\n"
         "Version=#\r\nReadBytes=#\r\nWriteCount=#\r\nWriteBytes=#\r\n",
         {"Warning: Number out of range in <local>, section 'Statistics', key 'RunTime': '-5' (0 is taken)",
          "Warning: Number out of range in <local>, section 'Statistics', key 'ReadCount': "
          "'99999999999999999999' (18446744073709551615 is taken)"}},
        {"counters of an old version in the main file",
         [](TProgramHome& AHome) {
             std::filesystem::create_directories(AHome.Folder() + "/config/VySoft/Marrow");
             AHome.WriteFile("config/VySoft/Marrow/Marrow.ini", "[Statistics]\nRunCount=10\n\n[Other]\nx=1\n");
             return AHome.LocalIni();
         },
         "\xEF\xBB\xBF\r\n[Statistics]\r\nVersion=#\r\nRunCount=11\r\nRunTime=#\r\nReadCount=#\r\nReadBytes=#\r\n"
         "WriteCount=#\r\nWriteBytes=#\r\n",
         {}},
    };
    for (const TFileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramHome home;
        std::filesystem::create_directories(home.Folder() + "/state/VySoft/Marrow");
        const std::string file   = c.Prepare(home);
        const bool        exists = std::filesystem::exists(file);
        const std::string before = exists ? ReadFile(file) : "";
        struct stat       status {};
        stat(file.c_str(), &status);

        const TProgramResult result = home.Run({}, cSession);

        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_NE(result.Output.find("uciok\nreadyok\n"), std::string::npos) << result.Output;
        EXPECT_EQ(result.Output.find("Warning"), std::string::npos) << result.Output;
        EXPECT_EQ(result.Output.find("Error"), std::string::npos) << result.Output;
        std::vector<std::string> errors;
        for (std::size_t at = 0; at < result.Errors.size();) {
            const std::size_t end = result.Errors.find('\n', at);
            errors.push_back(result.Errors.substr(at, end - at));
            at = end == std::string::npos ? result.Errors.size() : end + 1;
        }
        ASSERT_EQ(errors.size(), c.Errors.size()) << result.Errors;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            std::string expected = c.Errors[i];
            for (const auto& [name, value] : {std::pair<std::string, std::string> {"<local>", home.LocalIni()},
                                              {"<home>", home.Folder()}})
                for (std::size_t at = expected.find(name); at != std::string::npos; at = expected.find(name))
                    expected.replace(at, name.size(), value);
            EXPECT_EQ(errors[i].substr(0, expected.size()), expected);
        }
        if (c.After.empty()) {
            EXPECT_EQ(exists ? ReadFile(file) : "", before);
            EXPECT_EQ(std::filesystem::exists(file), exists);
        } else {
            EXPECT_EQ(WithoutRunValues(ReadFile(file)), c.After);
        }
        struct stat statusAfter {};
        stat(file.c_str(), &statusAfter);
        if (exists) {
            EXPECT_EQ(statusAfter.st_mode, status.st_mode);
        }
        EXPECT_FALSE(std::filesystem::exists(home.Folder() + "/nowhere"));
        // No protected copy is left behind, and a link stays a link.
        for (const auto& entry : std::filesystem::directory_iterator(home.Folder() + "/state/VySoft/Marrow"))
            EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << entry.path();
        if (std::string(c.Name).rfind("symbolic link", 0) == 0) {
            EXPECT_TRUE(std::filesystem::is_symlink(home.LocalIni()));
        }
    }
    // The main file's counters moved once into the local file and left the main file.
    TProgramHome home;
    std::filesystem::create_directories(home.Folder() + "/config/VySoft/Marrow");
    home.WriteFile("config/VySoft/Marrow/Marrow.ini", "[Statistics]\nRunCount=10\n\n[Other]\nx=1\n");
    home.Run({}, cSession);
    home.Run({}, cSession);
    EXPECT_EQ(ReadFile(home.MainIni()), "[Other]\nx=1\n");
    EXPECT_EQ(StoredRunCount(home.LocalIni()), 12u);
}

// Runs started at once each add their own run: the counters are read, added to and written back
// under a lock, so no run overwrites another's count.
TEST(TApplicationStatistics, EveryRunOfManyStartedAtOnceIsCounted)
{
    TProgramHome home;
    auto         runAtOnce = [&home](int ACount) {
        std::atomic<int>         failed {0};
        std::vector<std::thread> runs;
        for (int i = 0; i < ACount; ++i)
            runs.emplace_back([&] {
                if (home.Run({}, "quit\n").ExitCode != 0)
                    ++failed;
            });
        for (std::thread& run : runs)
            run.join();
        return failed.load();
    };
    std::uint64_t expected = 0;
    for (const int count : {20, 20, 20, 60}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(runAtOnce(count), 0);
        expected += static_cast<std::uint64_t>(count);
        EXPECT_EQ(StoredRunCount(home.LocalIni()), expected);
    }
}
}  // namespace app::test
