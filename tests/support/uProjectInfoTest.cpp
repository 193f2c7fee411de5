#include "support/uProjectInfo.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
TEST(TProjectInfo, FieldNamesAndValues)
{
    const char* names[] = {"FileVersion",  "FileDescription",  "LegalCopyright", "CompanyName",
                           "InternalName", "LegalTrademarks",  "OriginalFilename", "ProductName",
                           "ProductVersion", "Author", "EMail", "Release", "Web"};
    for (int field = 0; field < cVersionFieldCount; ++field)
        EXPECT_EQ(VersionFieldName(static_cast<TVersionField>(field)), names[field]);
#ifdef NDEBUG
    EXPECT_EQ(ProductVersion(), "1 x64");
#else
    EXPECT_EQ(ProductVersion(), "1 debug x64");
#endif
    EXPECT_EQ(VersionFieldValue(piProductVersion), ProductVersion());
    EXPECT_EQ(VersionFieldValue(piFileVersion), "1.0.0.0");
    EXPECT_EQ(ProductName(), "Marrow");
    EXPECT_EQ(CompanyName(), "VySoft");
    EXPECT_EQ(InternalName(), "Marrow");
    EXPECT_EQ(FileDescription(), "UCI/WinBoard Chess Engine");
    EXPECT_EQ(LegalCopyright(), "Copyright \u00A9 2026");
    EXPECT_EQ(VersionFieldValue(piEMail), "");
}

TEST(TProjectInfo, ProductVersionComposition)
{
    struct TCase {
        const char* Raw;
        TBuildFlags Flags;
        const char* Shown;
    };
    TBuildFlags preRelease;
    preRelease.PreRelease = true;
    TBuildFlags preAlpha  = preRelease;
    preAlpha.SpecialBuild = true;
    TBuildFlags beta;
    beta.SpecialBuild = true;
    TBuildFlags all = beta;
    all.Patched = all.PrivateBuild = all.Debug = true;
    const TCase cases[] = {
        {"1.0.0.0", {}, "1 x64"},
        {"2.5.0.0", {}, "2.5 x64"},
        {"1.10.0.0", {}, "1.10 x64"},  // a zero inside a number stays
        {"1.0.0.10", {}, "1.0.0.10 x64"},
        {"1.0.0.0", preRelease, "1\u03B1 x64"},
        {"1.0.0.0", preAlpha, "1pre-\u03B1 x64"},
        {"1.0.0.0", all, "1\u03B2 patched private debug x64"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(ComposeProductVersion(c.Raw, c.Flags), c.Shown);
    }
}

TEST(TProjectInfo, FoldersFollowXdg)
{
    {
        TEnvironmentVariable config("XDG_CONFIG_HOME", "/tmp/cfg");
        TEnvironmentVariable state("XDG_STATE_HOME", "/tmp/state/");
        EXPECT_EQ(RoamingAppDataFolder(), "/tmp/cfg/");
        EXPECT_EQ(LocalAppDataFolder(), "/tmp/state/");
        EXPECT_EQ(MainIniFileName(), "/tmp/cfg/VySoft/Marrow/Marrow.ini");
        EXPECT_EQ(LocalIniFileName(), "/tmp/state/VySoft/Marrow/Marrow.ini");
        EXPECT_EQ(LogFileName(), "/tmp/state/VySoft/Marrow/Log/Marrow.log");
    }
    TEnvironmentVariable home("HOME", "/home/someone");
    TEnvironmentVariable config("XDG_CONFIG_HOME", nullptr);
    TEnvironmentVariable state("XDG_STATE_HOME", "relative/state");  // ignored: not absolute
    EXPECT_EQ(RoamingAppDataFolder(), "/home/someone/.config/");
    EXPECT_EQ(LocalAppDataFolder(), "/home/someone/.local/state/");
    EXPECT_EQ(LocalProgramFolder(), "/home/someone/.local/state/VySoft/Marrow/");
}

TEST(TTextMacro, ReplacesEnclosedNames)
{
    TTextMacro macro;
    macro.Add("TEMP", "/tmp");
    macro.Add("Name", "x%TEMP%");
    EXPECT_EQ(macro.RemoveVariables("%TEMP%/a.txt"), "/tmp/a.txt");
    EXPECT_EQ(macro.RemoveVariables("%Name%%TEMP%"), "x%TEMP%/tmp");  // not scanned again
    EXPECT_EQ(macro.RemoveVariables("100% sure"), "100% sure");
    try {
        macro.RemoveVariables("%temp%");
        FAIL() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_STREQ(e.what(), "Variable 'temp' not found.");
    }
    macro.CaseSensitive                = false;
    macro.RaiseErrorIfVariableNotFound = false;
    EXPECT_EQ(macro.RemoveVariables("%temp%"), "/tmp");
    EXPECT_EQ(macro.RemoveVariables("50% %TEMP% %NOPE%"), "50% /tmp %NOPE%");
}

TEST(TTextMacro, ExpandsStartupEnvironment)
{
    const std::string home = std::getenv("HOME");
    struct TCase {
        std::string Text;
        std::string Expanded;
    };
    const TCase cases[] = {
        {"%HOME%/x", home + "/x"},
        {"%home%/x", home + "/x"},  // percent names ignore case
        {"$HOME/x", home + "/x"},
        {"${HOME}x", home + "x"},
        {"$home/x", "$home/x"},  // dollar names keep it
        {"%MARROW_NO_SUCH_VARIABLE%/a", "%MARROW_NO_SUCH_VARIABLE%/a"},
        {"$MARROW_NO_SUCH_VARIABLE", "$MARROW_NO_SUCH_VARIABLE"},
        {"cost $5 ${", "cost $5 ${"},
        {"50% %HOME%", "50% " + home},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ExpandEnvironmentMacros(c.Text), c.Expanded);
    }
}
}  // namespace app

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
        EXPECT_EQ(macro.RemoveVariables(macro.InsertVariablesFromStart(c.Text)), c.Text);
    }
    std::string name;
    EXPECT_TRUE(macro.FindVariable("/home/me", name));
    EXPECT_EQ(name, "HOME");
    EXPECT_FALSE(macro.FindVariable("/home", name));
}

TEST(TStartupWindowState, ShowCommands)
{
    const std::pair<TStartupWindowState, int> cases[] = {
        {{hwsHidden, true}, 0},  {{hwsMinimized, true}, 2}, {{hwsMinimized, false}, 7},
        {{hwsNormal, true}, 1},  {{hwsNormal, false}, 4},   {{hwsMaximized, false}, 3},
    };
    for (const auto& [state, command] : cases)
        EXPECT_EQ(state.ToWindowsAPIParameter(), command);
    try {
        TStartupWindowState {static_cast<THideableWindowState>(9), true}.ToWindowsAPIParameter();
        FAIL() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_STREQ(e.what(), "Invalid WindowState parameter.");
    }
}

TEST(TTemporaryDirectory, PrivateFoldersRemovedWithTheirContentsNeverThroughSymlinks)
{
    TTemporaryFolder     temp;
    TEnvironmentVariable folder("TMPDIR", temp.Path().c_str());
    const std::string    outside = temp.Path() + "outside/";
    std::filesystem::create_directory(outside);
    WriteBytes(outside + "keep.txt", "x");
    std::string process;
    {
        TTemporaryDirectory directory;
        EXPECT_EQ(directory.UserTempDir(), temp.Path());
        const std::string application = directory.ApplicationTempDir();
        EXPECT_EQ(application, temp.Path() + "_Marrow-" + std::to_string(geteuid()) + "/");
        process = directory.ProcessTempDir();
        EXPECT_EQ(process.rfind(application + std::to_string(getpid()) + "-", 0), 0u);
        EXPECT_EQ(std::filesystem::status(process).permissions(), std::filesystem::perms::owner_all);

        std::string other;
        std::thread([&] { other = directory.ThreadTempDir(); }).join();
        const std::string mine = directory.ThreadTempDir();
        EXPECT_NE(mine, other);
        EXPECT_EQ(ExtractFilePath(mine.substr(0, mine.size() - 1)), process);
        EXPECT_EQ(ExtractFilePath(other.substr(0, other.size() - 1)), process);

        // Contents, and links out of the folder that removal must not follow.
        std::filesystem::create_directories(mine + "sub/deeper");
        WriteBytes(mine + "sub/deeper/file", "y");
        std::filesystem::create_directory_symlink(outside, mine + "sub/link");
        std::filesystem::create_directory_symlink(outside, other + "link");
        directory.DeleteThread();
        EXPECT_FALSE(std::filesystem::exists(mine));
        EXPECT_TRUE(DirectoryExists(other));
    }
    EXPECT_FALSE(std::filesystem::exists(process));  // the process folder goes at the end
    EXPECT_TRUE(DirectoryExists(temp.Path() + "_Marrow-" + std::to_string(geteuid())));
    EXPECT_EQ(ReadBytes(outside + "keep.txt"), "x");

    // The shared name held by a symlink (another user's trap): not used, nothing written there.
    const std::string trap = temp.Path() + "trap/";
    std::filesystem::create_directory(trap);
    std::filesystem::remove(temp.Path() + "_Marrow-" + std::to_string(geteuid()));
    std::filesystem::create_directory_symlink(trap, temp.Path() + "_Marrow-" + std::to_string(geteuid()));
    TTemporaryDirectory directory;
    EXPECT_THROW(directory.ApplicationTempDir(), EIOException);
    const std::string fallback = directory.ProcessTempDir();
    EXPECT_EQ(fallback.rfind(temp.Path() + "_Marrow-" + std::to_string(getpid()) + "-", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(trap));
    directory.DeleteAll();
    EXPECT_FALSE(std::filesystem::exists(fallback));
}
}  // namespace app
