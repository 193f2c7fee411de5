// Temporary folders, macro insertion and the start-up window state of the project-info module.
#include "support/uProjectInfo.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
TEST(TTextMacro, InsertsNamesForValues)
{
    TTextMacro macro;
    macro.Add("HOME", "/home/me");
    macro.Add("GAMES", "/home/me/games");
    macro.Add("EMPTY", "");
    macro.Add("X", "x");
    macro.Add("LETTER", "O");
    struct TCase {
        const char* Text;
        const char* Inserted;
        const char* FromStart;
    };
    // InsertVariables lets HOME, added first, win over the longer GAMES, and it replaces anywhere
    // in the text; InsertVariablesFromStart makes one replacement at the beginning, choosing the
    // longest matching value.
    const TCase cases[] = {
        {"/home/me/games/a.pgn", "%HOME%/games/a.pgn", "%GAMES%/a.pgn"},  // the longest start
        {"x/home/me x", "%X%%HOME% x", "%X%/home/me x"},  // only the first x; only one from the start
        {"/home/me/Oslo", "%HOME%/%LETTER%slo", "%HOME%/Oslo"},  // not inside an inserted name
        {"/srv/a", "/srv/a", "/srv/a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(macro.InsertVariables(c.Text), c.Inserted);
        EXPECT_EQ(macro.InsertVariablesFromStart(c.Text), c.FromStart);
        // Whatever name was chosen, expanding it again must give back the original text.
        EXPECT_EQ(macro.RemoveVariables(macro.InsertVariablesFromStart(c.Text)), c.Text);
    }
    std::string name;
    EXPECT_TRUE(macro.FindVariable("/home/me", name));
    EXPECT_EQ(name, "HOME");
    // The whole value has to match; being the beginning of one is not enough.
    EXPECT_FALSE(macro.FindVariable("/home", name));
}

TEST(TStartupWindowState, ShowCommands)
{
    // The flag picks between two commands for the same state: minimized gives 2 with it and 7
    // without, normal gives 1 and 4.
    const std::pair<TStartupWindowState, int> cases[] = {
        {{hwsHidden, true}, 0},  {{hwsMinimized, true}, 2}, {{hwsMinimized, false}, 7},
        {{hwsNormal, true}, 1},  {{hwsNormal, false}, 4},   {{hwsMaximized, false}, 3},
    };
    for (const auto& [state, command] : cases)
        EXPECT_EQ(state.ToWindowsAPIParameter(), command);
    try {
        // The cast makes a state outside the expected ones, which must raise an error instead of
        // yielding some command.
        TStartupWindowState {static_cast<THideableWindowState>(9), true}.ToWindowsAPIParameter();
        FAIL() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_STREQ(e.what(), "Invalid WindowState parameter.");
    }
}

TEST(TTemporaryDirectory, PrivateFoldersRemovedWithTheirContentsNeverThroughSymlinks)
{
    TTemporaryFolder     temp;
    // Set after temp was created, so temp lies in the real temporary folder while the directories
    // under test go below it. Destruction runs in reverse: the variable is restored first, then
    // the folder is removed.
    TEnvironmentVariable folder("TMPDIR", temp.Path().c_str());
    const std::string    outside = temp.Path() + "outside/";
    std::filesystem::create_directory(outside);
    WriteBytes(outside + "keep.txt", "x");
    // Declared outside the block so that the path can still be checked once the directory object
    // is gone.
    std::string process;
    {
        TTemporaryDirectory directory;
        EXPECT_EQ(directory.UserTempDir(), temp.Path());
        const std::string application = directory.ApplicationTempDir();
        EXPECT_EQ(application, temp.Path() + "_Marrow-" + std::to_string(geteuid()) + "/");
        process = directory.ProcessTempDir();
        // Finding the text at position 0 makes this a prefix test; what follows the process id and
        // hyphen is left open.
        EXPECT_EQ(process.rfind(application + std::to_string(getpid()) + "-", 0), 0u);
        EXPECT_EQ(std::filesystem::status(process).permissions(), std::filesystem::perms::owner_all);

        std::string other;
        // Joined at once, so other is completely written before it is read below. The folder
        // outlives its thread.
        std::thread([&] { other = directory.ThreadTempDir(); }).join();
        const std::string mine = directory.ThreadTempDir();
        EXPECT_NE(mine, other);
        // The path ends with a slash, which must be cut off first for ExtractFilePath to return
        // the parent folder.
        EXPECT_EQ(ExtractFilePath(mine.substr(0, mine.size() - 1)), process);
        EXPECT_EQ(ExtractFilePath(other.substr(0, other.size() - 1)), process);

        // Contents, and links out of the folder that removal must not follow.
        std::filesystem::create_directories(mine + "sub/deeper");
        WriteBytes(mine + "sub/deeper/file", "y");
        std::filesystem::create_directory_symlink(outside, mine + "sub/link");
        std::filesystem::create_directory_symlink(outside, other + "link");
        // Removes the folder of the calling thread only; the other thread's folder stays until the
        // directory object is destroyed.
        directory.DeleteThread();
        EXPECT_FALSE(std::filesystem::exists(mine));
        EXPECT_TRUE(DirectoryExists(other));
    }
    EXPECT_FALSE(std::filesystem::exists(process));  // the process folder goes at the end
    EXPECT_TRUE(DirectoryExists(temp.Path() + "_Marrow-" + std::to_string(geteuid())));
    // Both removals met a link to this folder, one in DeleteThread and one at the end of the
    // block, and neither may have emptied it.
    EXPECT_EQ(ReadBytes(outside + "keep.txt"), "x");

    // The shared name held by a symlink (another user's trap): not used, nothing written there.
    const std::string trap = temp.Path() + "trap/";
    std::filesystem::create_directory(trap);
    // Works only because the folder is empty by now, as remove refuses a directory with contents;
    // the name must be free before the link can take it.
    std::filesystem::remove(temp.Path() + "_Marrow-" + std::to_string(geteuid()));
    std::filesystem::create_directory_symlink(trap, temp.Path() + "_Marrow-" + std::to_string(geteuid()));
    TTemporaryDirectory directory;
    EXPECT_THROW(directory.ApplicationTempDir(), EIOException);
    const std::string fallback = directory.ProcessTempDir();
    // The fallback lies directly in the temporary folder and carries the process id where the
    // shared name has the user id.
    EXPECT_EQ(fallback.rfind(temp.Path() + "_Marrow-" + std::to_string(getpid()) + "-", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(trap));
    directory.DeleteAll();
    EXPECT_FALSE(std::filesystem::exists(fallback));
}
}  // namespace app
