#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace app {
// What the program knows about itself (the build's version constants), where its settings and
// log live, and the environment as it was at start. All functions are thread safe.

// The version fields, in the order the about text lists them.
enum TVersionField : std::uint8_t {
    piFileVersion,
    piFileDescription,
    piLegalCopyright,
    piCompanyName,
    piInternalName,
    piLegalTrademarks,
    piOriginalFilename,
    piProductName,
    piProductVersion,
    piAuthor,
    piEMail,
    piRelease,
    piWeb
};
constexpr int cVersionFieldCount = piWeb + 1;

// The field's name without its prefix: "FileVersion", "EMail" …
std::string VersionFieldName(TVersionField AField);
// The field's value as the program shows it (product version "1 x64"); "" when not set.
std::string VersionFieldValue(TVersionField AField);

std::string ProductName();
std::string ProductVersion();  // "1 x64" for version 1.0.0.0
std::string CompanyName();
std::string InternalName();
std::string FileDescription();
std::string LegalCopyright();
std::string FileVersion();  // "1.0.0.0"

// Build flags of the version, each adding to the product version's suffix.
struct TBuildFlags {
    bool PreRelease   = false;
    bool SpecialBuild = false;
    bool Patched      = false;
    bool PrivateBuild = false;
    bool Debug        = false;
};
// "α", "pre-α" or "β", then " patched", " private", " debug".
std::string BuildSuffix(const TBuildFlags& AFlags);
// The raw product version without its trailing zero parts, the suffix and " x64":
// "1.0.0.0" → "1 x64", "2.5.0.0" → "2.5 x64", "1.10.0.0" → "1.10 x64".
std::string ComposeProductVersion(const std::string& ARawVersion, const TBuildFlags& AFlags);

// Folders, each with a trailing "/": roaming = $XDG_CONFIG_HOME (default ~/.config), local =
// $XDG_STATE_HOME (default ~/.local/state); a relative variable is ignored as XDG says.
std::string RoamingAppDataFolder();
std::string LocalAppDataFolder();
// The program's folder below each: "<company>/<internal name>/".
std::string RoamingProgramFolder();
std::string LocalProgramFolder();
std::string MainIniFileName();   // <roaming>/VySoft/Marrow/Marrow.ini
std::string LocalIniFileName();  // <local>/VySoft/Marrow/Marrow.ini
std::string LogFileName();       // <local>/VySoft/Marrow/Log/Marrow.log

// Name/value pairs with macro expansion of names enclosed in a separator ("%NAME%").
class TTextMacro {
public:
    TTextMacro() = default;
    void Add(const std::string& AName, const std::string& AValue);
    // The value of AName; false when there is none.
    bool FindValue(const std::string& AName, std::string& AValue) const;
    // The first name whose value is AValue; false when there is none.
    bool FindVariable(const std::string& AValue, std::string& AName) const;
    // Every enclosed name replaced by its value, left to right, continuing after the value.
    // An unknown name raises EArgumentException "Variable 'x' not found." when
    // RaiseErrorIfVariableNotFound, and stays as it is otherwise.
    std::string RemoveVariables(const std::string& AText) const;
    // The reverse: the first occurrence of each (non-empty) value, in the order the pairs were
    // added, replaced by its enclosed name.
    std::string InsertVariables(const std::string& AText) const;
    // Only the longest value that the text begins with replaced by its enclosed name:
    // "/home/me/games" with HOME=/home/me gives "%HOME%/games".
    std::string InsertVariablesFromStart(const std::string& AText) const;

    char VariableSeparator = '%';
    bool RaiseErrorIfVariableNotFound = true;
    bool CaseSensitive                = true;

private:
    std::vector<std::pair<std::string, std::string>> FNamesAndValues;
};

// Temporary folders of the program, each with a trailing "/": the user's ($TMPDIR, else /tmp),
// the application's below it ("_Marrow-<uid>", kept between runs), the process's below that
// ("<pid>-XXXXXX", made by mkdtemp) and one per thread below the process's ("<thread id>").
// Every folder is created on first request with mode 0700; the application folder is used only
// when it is a real folder (not a symlink) of this user that nobody else may enter, else the
// process folder is made by mkdtemp in the user's folder itself. Removal never follows a
// symlink out of a folder. Destruction removes the process folder with everything in it.
// Thread safe: the folder lists are guarded by a lock.
class TTemporaryDirectory {
public:
    TTemporaryDirectory() = default;
    TTemporaryDirectory(const TTemporaryDirectory&)            = delete;
    TTemporaryDirectory& operator=(const TTemporaryDirectory&) = delete;
    ~TTemporaryDirectory();  // DeleteAll; reports nothing

    std::string UserTempDir() const;
    // EIOException (system text, ": ", path) when a folder cannot be made.
    std::string ApplicationTempDir();
    std::string ProcessTempDir();
    std::string ThreadTempDir();  // the calling thread's
    void        DeleteThread();   // the calling thread's folder and its contents
    void        DeleteAll();      // every thread's folder and the process folder

private:
    std::string ApplicationTempDirLocked();
    std::string ProcessTempDirLocked();

    std::mutex                                 FLock;
    std::string                                FApplicationTempDir;
    std::string                                FProcessTempDir;
    std::vector<std::pair<long, std::string>>  FThreadTempDirs;  // thread id, folder
};

// Removes AFolder and everything below it without following a symlink anywhere (a symlink is
// removed as the link it is); EIOException on failure. A missing folder is no error.
void DeleteFolderTree(const std::string& AFolder);

// How a started program's window is shown (a Windows notion; kept for the show command).
enum THideableWindowState : std::uint8_t { hwsHidden, hwsMinimized, hwsNormal, hwsMaximized };
struct TStartupWindowState {
    THideableWindowState WindowState = hwsNormal;
    bool                 Active      = true;
    // The show command: hidden 0; minimized 2 (7 when not active); normal 1 (4 when not
    // active); maximized 3. Any other state raises EArgumentException
    // "Invalid WindowState parameter.".
    int ToWindowsAPIParameter() const;
};

// The process environment as it was on first use: case-insensitive, unknown names kept.
const TTextMacro& StartupEnvironment();
// Expands "%NAME%" (any case) and the Linux forms "$NAME" and "${NAME}" (exact case) from the
// startup environment; an unknown name stays as written.
std::string ExpandEnvironmentMacros(const std::string& AText);
}  // namespace app
