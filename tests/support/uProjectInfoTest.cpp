/*
 * Checks the program's version fields, the folders derived from the environment and the
 * replacement of variables in text. Version text is composed from a raw four-part number and build
 * flags. The folder functions read the XDG variables and HOME when called, so the tests set these
 * for a scope and then ask. TTextMacro replaces names the test adds, while ExpandEnvironmentMacros
 * takes them from the environment and also knows the dollar forms.
 */
#include "support/uProjectInfo.h"

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
TEST(TProjectInfo, FieldNamesAndValues)
{
    // The order must be that of TVersionField, as the field number is used as the index.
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
    // The two flags together select the mark: PreRelease alone gives alpha, with SpecialBuild it
    // gives pre-alpha, and SpecialBuild alone gives beta.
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
        // One value ends with a slash and the other does not; both results end with exactly one,
        // since file names are appended to them directly.
        TEnvironmentVariable config("XDG_CONFIG_HOME", "/tmp/cfg");
        TEnvironmentVariable state("XDG_STATE_HOME", "/tmp/state/");
        EXPECT_EQ(RoamingAppDataFolder(), "/tmp/cfg/");
        EXPECT_EQ(LocalAppDataFolder(), "/tmp/state/");
        EXPECT_EQ(MainIniFileName(), "/tmp/cfg/VySoft/Marrow/Marrow.ini");
        EXPECT_EQ(LocalIniFileName(), "/tmp/state/VySoft/Marrow/Marrow.ini");
        EXPECT_EQ(LogFileName(), "/tmp/state/VySoft/Marrow/Log/Marrow.log");
    }
    TEnvironmentVariable home("HOME", "/home/someone");
    // Without a usable XDG variable the folder falls back to a place below HOME, which is why HOME
    // is fixed first.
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
    // The value of Name contains %TEMP% itself. It stays as text because the scan goes on after
    // the inserted value, so a macro that names itself cannot loop.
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
    // The first two percent signs enclose only a space, which is no variable. The second one must
    // still be able to open %TEMP%, so the scan may not skip both.
    EXPECT_EQ(macro.RemoveVariables("50% %TEMP% %NOPE%"), "50% /tmp %NOPE%");
}

TEST(TTextMacro, ExpandsStartupEnvironment)
{
    // The expected texts are built from the HOME of the running process, so the test needs that
    // variable set.
    const std::string home = std::getenv("HOME");
    struct TCase {
        std::string Text;
        std::string Expanded;
    };
    // Braces end a name where a letter follows it, as in ${HOME}x. Unknown names, a dollar before
    // a digit and an unclosed brace stay as they are, so ordinary text with these signs passes
    // unchanged.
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
