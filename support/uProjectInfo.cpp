/*
 * Answers the version fields from compile-time constants, builds the settings, state and log
 * paths, expands name macros, and makes and removes temporary folders. The company and internal
 * names are also path parts, so version data and file locations are tied together. The environment
 * is copied into a TTextMacro on first use, and macro expansion looks names up in that copy.
 * Application, process and thread folders are made when first asked for and remembered under one
 * lock. Deletion works through open folder handles instead of full paths, and file system failures
 * come out as EIOException.
 */
#include "support/uProjectInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/uErrors.h"
#include "support/uTextUtilities.h"

// The process environment: an array of "NAME=value" strings ended by a null pointer.
extern char** environ;

#ifndef MARROW_VERSION
// Taken when the build sets no version. FileVersion shows it as "N/A", while ComposeProductVersion
// shortens it to "0".
#define MARROW_VERSION "0.0.0.0"
#endif

namespace app {
namespace {
// Indexed by TVersionField, so the order must follow that enum. The size comes from
// cVersionFieldCount: a forgotten last entry would be a null pointer, not a compile error.
constexpr const char* cFieldNames[cVersionFieldCount] = {
    "FileVersion", "FileDescription", "LegalCopyright", "CompanyName",    "InternalName",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Author",
    "EMail",           "Release",          "Web",
};

// The build's version constants (the Windows version resource's place).
constexpr const char* cRawVersion      = MARROW_VERSION;
// Also a folder name in the settings and log paths, as is cInternalName: changing either makes the
// program look for its files elsewhere.
constexpr const char* cCompanyName     = "VySoft";
constexpr const char* cInternalName    = "Marrow";
constexpr const char* cProductName     = "Marrow";
constexpr const char* cFileDescription = "UCI/WinBoard Chess Engine";
constexpr const char* cLegalCopyright  = "Copyright \u00A9 2026";
constexpr const char* cOriginalName    = "marrow";

TBuildFlags ThisBuild()
{
    TBuildFlags flags;
#ifndef NDEBUG
    flags.Debug = true;
#endif
    return flags;
}

std::string WithSlash(const std::string& AFolder)
{
    return !AFolder.empty() && AFolder.back() == '/' ? AFolder : AFolder + "/";
}

// Tries HOME, then the user database, then /tmp, so that a process started without HOME still gets
// an answer.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

// The variable counts when it holds an absolute path. ADefaultBelowHome must bring its own
// trailing "/", since WithSlash is applied to the home folder alone.
std::string XdgFolder(const char* AVariable, const char* ADefaultBelowHome)
{
    const char* value = std::getenv(AVariable);
    if (value != nullptr && value[0] == '/')
        return WithSlash(value);
    return WithSlash(HomeFolder()) + ADefaultBelowHome;
}

std::string CompanyAndProgram()
{
    const std::string company = CompanyName();
    // An empty company name drops its slash too; otherwise the joined path would hold "//".
    return (company.empty() ? "" : company + "/") + InternalName() + "/";
}

// Plain ASCII ranges, so the answer does not depend on the locale, and the bytes of a non-ASCII
// letter end a "$NAME".
bool IsNameStart(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsNameChar(char C)
{
    return IsNameStart(C) || (C >= '0' && C <= '9');
}
}  // namespace

std::string VersionFieldName(TVersionField AField)
{
    // A value beyond the enum gives "" instead of reading past the array.
    return AField < cVersionFieldCount ? cFieldNames[AField] : "";
}

std::string VersionFieldValue(TVersionField AField)
{
    switch (AField) {
    case piFileVersion:
        // FileVersion reads the constant itself. ProductName and its neighbours call back into
        // this function; if FileVersion did the same, the two would recurse without end.
        return FileVersion();
    case piFileDescription:
        return cFileDescription;
    case piLegalCopyright:
        return cLegalCopyright;
    case piCompanyName:
        return cCompanyName;
    case piInternalName:
        return cInternalName;
    case piOriginalFilename:
        return cOriginalName;
    case piProductName:
        return cProductName;
    case piProductVersion:
        return ComposeProductVersion(cRawVersion, ThisBuild());
    // Fields without a value in this build. Naming them, with no default case, lets a compiler
    // warn when a new field is forgotten here.
    case piLegalTrademarks:
    case piAuthor:
    case piEMail:
    case piRelease:
    case piWeb:
        break;
    }
    return "";
}

std::string ProductName() { return VersionFieldValue(piProductName); }
std::string ProductVersion() { return VersionFieldValue(piProductVersion); }
std::string CompanyName() { return VersionFieldValue(piCompanyName); }
std::string InternalName() { return VersionFieldValue(piInternalName); }
std::string FileDescription() { return VersionFieldValue(piFileDescription); }
std::string LegalCopyright() { return VersionFieldValue(piLegalCopyright); }

std::string FileVersion()
{
    const std::string version = cRawVersion;
    return version == "0.0.0.0" ? "N/A" : version;
}

std::string BuildSuffix(const TBuildFlags& AFlags)
{
    // The Greek letter joins the number directly, while the words bring their own space:
    // SpecialBuild with Patched turns "1.5" into "1.5β patched".
    std::string suffix;
    if (AFlags.PreRelease)
        suffix = AFlags.SpecialBuild ? "pre-\u03B1" : "\u03B1";
    else if (AFlags.SpecialBuild)
        suffix = "\u03B2";
    if (AFlags.Patched)
        suffix += " patched";
    if (AFlags.PrivateBuild)
        suffix += " private";
    if (AFlags.Debug)
        suffix += " debug";
    return suffix;
}

std::string ComposeProductVersion(const std::string& ARawVersion, const TBuildFlags& AFlags)
{
    // Whole zero parts go, so 1.10 stays 1.10 (dropping zero characters would make it 1.1).
    std::string version = ARawVersion;
    while (version.size() >= 2 && version.compare(version.size() - 2, 2, ".0") == 0)
        version.resize(version.size() - 2);
    while (!version.empty() && (version.back() == '.' || version.back() == ','))
        version.pop_back();
    // The pointer size is that of the build, so a 32-bit program shows no " x64" even on a 64-bit
    // system.
    return version + BuildSuffix(AFlags) + (sizeof(void*) == 8 ? " x64" : "");
}

std::string RoamingAppDataFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config/");
}

std::string LocalAppDataFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state/");
}

std::string RoamingProgramFolder()
{
    return RoamingAppDataFolder() + CompanyAndProgram();
}

std::string LocalProgramFolder()
{
    return LocalAppDataFolder() + CompanyAndProgram();
}

std::string MainIniFileName()
{
    return RoamingProgramFolder() + InternalName() + ".ini";
}

std::string LocalIniFileName()
{
    return LocalProgramFolder() + InternalName() + ".ini";
}

std::string LogFileName()
{
    // Only the name is put together; the "Log/" folder is not created here.
    return LocalProgramFolder() + "Log/" + InternalName() + ".log";
}

void TTextMacro::Add(const std::string& AName, const std::string& AValue)
{
    // Duplicate names are kept. The searches return the first match, so a second pair of the same
    // name does not change what FindValue gives.
    FNamesAndValues.emplace_back(AName, AValue);
}

// AValue is left as it was when the name is not found, so a caller can preset it.
bool TTextMacro::FindValue(const std::string& AName, std::string& AValue) const
{
    for (const auto& [name, value] : FNamesAndValues)
        if (CaseSensitive ? name == AName : SameText(name, AName)) {
            AValue = value;
            return true;
        }
    return false;
}

// Finds pairs of separators and copies the text between them. With B known and A not, "%A%B%"
// first gives "%A" and goes on at the second "%", which then opens "%B%".
std::string TTextMacro::RemoveVariables(const std::string& AText) const
{
    std::string result;
    std::size_t position = 0;
    while (position < AText.size()) {
        const std::size_t open = AText.find(VariableSeparator, position);
        const std::size_t close
            = open == std::string::npos ? open : AText.find(VariableSeparator, open + 1);
        // A separator without a partner is ordinary text, and so is the rest of the string.
        if (close == std::string::npos) {
            result += AText.substr(position);
            break;
        }
        result += AText.substr(position, open - position);
        const std::string name = AText.substr(open + 1, close - open - 1);
        std::string       value;
        if (FindValue(name, value)) {
            result += value;
            // Continuing behind the closing separator of the source text means that separators
            // inside the inserted value are not looked at.
            position = close + 1;
        } else if (RaiseErrorIfVariableNotFound) {
            throw EArgumentException(FormatPlaceholders("Variable %1 not found.", {name}));
        } else {
            // Kept as written; its closing separator may open the next name.
            result += AText.substr(open, close - open);
            position = close;
        }
    }
    return result;
}

bool TTextMacro::FindVariable(const std::string& AValue, std::string& AName) const
{
    for (const auto& [name, value] : FNamesAndValues)
        if (CaseSensitive ? value == AValue : SameText(value, AValue)) {
            AName = name;
            return true;
        }
    return false;
}

std::string TTextMacro::InsertVariables(const std::string& AText) const
{
    // A later value is never found inside a name inserted before.
    std::string                                   result = AText;
    // Ranges of result taken up by inserted names. They are positions in the changing text, so
    // each replacement must shift those behind it.
    std::vector<std::pair<std::size_t, std::size_t>> inserted;  // begin, end
    for (const auto& [name, value] : FNamesAndValues) {
        // An empty value would be found at position 0 and put a name in front of the text.
        if (value.empty())
            continue;
        // Made anew for each pair, because the replacement for the pair before may have changed
        // result.
        const std::string text = CaseSensitive ? result : LowerCase(result);
        const std::string find = CaseSensitive ? value : LowerCase(value);
        for (std::size_t found = text.find(find); found != std::string::npos;
             found             = text.find(find, found + 1)) {
            const bool overlaps = std::any_of(inserted.begin(), inserted.end(), [&](const auto& ARange) {
                // Half-open ranges: a value that ends exactly where an inserted name begins does
                // not overlap it.
                return found < ARange.second && found + find.size() > ARange.first;
            });
            if (overlaps)
                continue;
            const std::string enclosed = VariableSeparator + name + VariableSeparator;
            result.replace(found, value.size(), enclosed);
            for (auto& range : inserted)
                if (range.first >= found + value.size()) {
                    // With X=cd and Y=ab, "ab cd" first becomes "ab %X%" with range 3 to 6.
                    // Replacing "ab" by "%Y%" moves it to 3-2+3=4 and 6-2+3=7. Subtracting first
                    // cannot go below zero, as the range starts behind the replaced value.
                    range.first  = range.first - value.size() + enclosed.size();
                    range.second = range.second - value.size() + enclosed.size();
                }
            inserted.emplace_back(found, found + enclosed.size());
            // One occurrence for each pair; a further one stays as text.
            break;
        }
    }
    return result;
}

// Keeps a pointer to the longest matching pair; of equally long values the one added first stays.
// The comparison is by characters, not by path parts: with HOME=/home/me, "/home/meg" gives
// "%HOME%g", which RemoveVariables turns back.
std::string TTextMacro::InsertVariablesFromStart(const std::string& AText) const
{
    const std::pair<std::string, std::string>* longest = nullptr;
    for (const auto& pair : FNamesAndValues) {
        const std::string& value = pair.second;
        if (value.empty() || value.size() > AText.size()
            || (longest != nullptr && value.size() <= longest->second.size()))
            continue;
        const std::string start = AText.substr(0, value.size());
        if (CaseSensitive ? start == value : SameText(start, value))
            longest = &pair;
    }
    return longest == nullptr
        ? AText
        : VariableSeparator + longest->first + VariableSeparator + AText.substr(longest->second.size());
}

namespace {
[[noreturn]] void RaiseIOError(int AError, const std::string& APath)
{
    throw EIOException(std::string(std::strerror(AError)) + ": " + APath);
}

// Removes the entry AName of the open folder AParent; a folder with its contents.
void DeleteEntry(int AParent, const std::string& AName, const std::string& APath)
{
    // The entry is looked up relative to the open parent, so renaming a folder higher up cannot
    // lead the deletion elsewhere. APath serves only the error text. An entry that has vanished
    // meanwhile counts as deleted, here and at both removals below.
    struct stat entry {};
    if (fstatat(AParent, AName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        RaiseIOError(errno, APath);
    }
    // A symlink is not a folder here because of AT_SYMLINK_NOFOLLOW, so the link itself is
    // unlinked and its target stays.
    if (!S_ISDIR(entry.st_mode)) {
        if (unlinkat(AParent, AName.c_str(), 0) != 0 && errno != ENOENT)
            RaiseIOError(errno, APath);
        return;
    }
    // O_NOFOLLOW: a folder swapped for a symlink since the check is refused, not entered.
    const int folder = openat(AParent, AName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        RaiseIOError(errno, APath);
    // On success the listing owns the handle and closedir closes it; on failure the handle is
    // still ours to close.
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(folder);
        RaiseIOError(error, APath);
    }
    // The names are collected before anything is removed, since deleting entries while readdir
    // walks the folder may change what it still returns.
    std::vector<std::string> names;
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    try {
        for (const std::string& name : names)
            DeleteEntry(dirfd(listing), name, APath + "/" + name);
    } catch (...) {
        closedir(listing);
        throw;
    }
    closedir(listing);
    // Comes last, as a folder can be removed only when it is empty.
    if (unlinkat(AParent, AName.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        RaiseIOError(errno, APath);
}

// Creates AFolder with mode 0700 unless it exists; answers whether it is a real folder of
// this user that nobody else may enter.
bool MakePrivateFolder(const std::string& AFolder)
{
    // An existing entry is no failure yet; the checks below decide whether it may be used.
    if (mkdir(AFolder.c_str(), 0700) != 0 && errno != EEXIST)
        RaiseIOError(errno, AFolder);
    struct stat folder {};
    // lstat, so that a symlink to a suitable folder fails the folder test. The mask 077 covers the
    // group's and others' rights: mode 0750 leaves 050 and is refused.
    return lstat(AFolder.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && folder.st_uid == geteuid() && (folder.st_mode & 077) == 0;
}

std::string MakeUniqueFolder(const std::string& APrefix)
{
    std::string pattern = APrefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and it creates the
    // folder with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr)
        RaiseIOError(errno, pattern);
    return pattern + "/";
}
}  // namespace

void DeleteFolderTree(const std::string& AFolder)
{
    std::string folder = AFolder;
    // Without this, "/tmp/a/" would have an empty last part. A text of slashes alone shrinks to
    // "/" and is refused below.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder == "/")
        throw EArgumentException("Refusing to delete " + QuotedStr(AFolder));
    const std::size_t slash  = folder.rfind('/');
    // Splits the path into the parent to open and the name to delete: "/tmp/a" gives "/tmp" and
    // "a", "/a" gives "/" and "a", and a bare "a" gives "." and "a".
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int         handle = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        // If the parent is missing, so is the folder, and there is nothing to do.
        if (errno == ENOENT)
            return;
        RaiseIOError(errno, parent);
    }
    try {
        DeleteEntry(handle, folder.substr(slash == std::string::npos ? 0 : slash + 1), folder);
    } catch (...) {
        close(handle);
        throw;
    }
    close(handle);
}

TTemporaryDirectory::~TTemporaryDirectory()
{
    try {
        DeleteAll();
    } catch (const std::exception&) {  // what stays behind is only temporary
    }
}

std::string TTemporaryDirectory::UserTempDir() const
{
    const char* folder = std::getenv("TMPDIR");
    return WithSlash(folder != nullptr && folder[0] == '/' ? folder : "/tmp");
}

std::string TTemporaryDirectory::ApplicationTempDir()
{
    std::lock_guard lock(FLock);
    return ApplicationTempDirLocked();
}

// The Locked methods expect FLock to be held. ProcessTempDirLocked needs this one while it holds
// the lock, and locking a std::mutex twice in one thread is not allowed.
std::string TTemporaryDirectory::ApplicationTempDirLocked()
{
    if (FApplicationTempDir.empty()) {
        // For user id 1000 and no TMPDIR this is "/tmp/_Marrow-1000". The effective id is used,
        // the same one that MakePrivateFolder compares the owner with.
        const std::string folder = UserTempDir() + "_" + InternalName() + "-" + std::to_string(geteuid());
        if (!MakePrivateFolder(folder))
            throw EIOException(std::string(std::strerror(EPERM)) + ": " + folder
                               + " (not a private folder of this user)");
        // Remembered only after the checks passed, so a failed call is tried again from the start
        // next time.
        FApplicationTempDir = folder + "/";
    }
    return FApplicationTempDir;
}

std::string TTemporaryDirectory::ProcessTempDir()
{
    std::lock_guard lock(FLock);
    return ProcessTempDirLocked();
}

std::string TTemporaryDirectory::ProcessTempDirLocked()
{
    if (FProcessTempDir.empty()) {
        const std::string pid = std::to_string(getpid());
        std::string       parent;
        try {
            parent = ApplicationTempDirLocked();
        } catch (const EIOException&) {
            // Someone else holds the shared name: a folder of our own right in the user's.
            parent = UserTempDir() + "_" + InternalName() + "-";
        }
        // Gives for example "/tmp/_Marrow-1000/4711-Ab12Cd/". The random part keeps apart a folder
        // left behind by an earlier process with the same id.
        FProcessTempDir = MakeUniqueFolder(parent + pid + "-");
    }
    return FProcessTempDir;
}

std::string TTemporaryDirectory::ThreadTempDir()
{
    std::lock_guard lock(FLock);
    // The system may give the id of an ended thread to a new one, which then gets the folder
    // recorded for the old one unless DeleteThread was called.
    const long      thread = static_cast<long>(gettid());
    for (const auto& [id, folder] : FThreadTempDirs)
        if (id == thread)
            return folder;
    // Inside the private process folder no one else can have put anything.
    const std::string folder = ProcessTempDirLocked() + std::to_string(thread);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        RaiseIOError(errno, folder);
    FThreadTempDirs.emplace_back(thread, folder + "/");
    return FThreadTempDirs.back().second;
}

void TTemporaryDirectory::DeleteThread()
{
    std::lock_guard lock(FLock);
    const long      thread = static_cast<long>(gettid());
    const auto      found  = std::find_if(FThreadTempDirs.begin(), FThreadTempDirs.end(),
                                          [&](const auto& AEntry) { return AEntry.first == thread; });
    if (found == FThreadTempDirs.end())
        return;
    // Copied before the erase destroys the entry. Since the entry goes first, a failed deletion
    // leaves no record, and the next ThreadTempDir accepts the folder that is still there.
    const std::string folder = found->second;
    FThreadTempDirs.erase(found);
    DeleteFolderTree(folder);
}

// The thread folders lie inside the process folder and go with it, so no thread may still be using
// its own. The application folder stays, and a later request makes a new process folder.
void TTemporaryDirectory::DeleteAll()
{
    std::lock_guard lock(FLock);
    FThreadTempDirs.clear();
    if (FProcessTempDir.empty())
        return;
    const std::string folder = FProcessTempDir;
    FProcessTempDir.clear();
    DeleteFolderTree(folder);
}

int TStartupWindowState::ToWindowsAPIParameter() const
{
    switch (WindowState) {
    case hwsHidden:
        return 0;
    case hwsMinimized:
        return Active ? 2 : 7;
    case hwsNormal:
        return Active ? 1 : 4;
    case hwsMaximized:
        return 3;
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    throw EArgumentException("Invalid WindowState parameter.");
}

const TTextMacro& StartupEnvironment()
{
    // A static local is initialised once, even when several threads come here together. Later
    // changes to the environment are not seen.
    static const TTextMacro environment = [] {
        TTextMacro macro;
        macro.CaseSensitive                = false;
        macro.RaiseErrorIfVariableNotFound = false;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::size_t equals = text.find('=');
            // Splits at the first "=", so "A=b=c" gives the value "b=c". An entry with no "=" or
            // with an empty name is skipped.
            if (equals != std::string::npos && equals > 0)
                macro.Add(text.substr(0, equals), text.substr(equals + 1));
        }
        return macro;
    }();
    return environment;
}

std::string ExpandEnvironmentMacros(const std::string& AText)
{
    // "$NAME" is matched in exact case, as the shell does.
    static const TTextMacro exactEnvironment = [] {
        // A copy of the startup pairs that differs in its case rule, so both forms draw on the
        // same snapshot.
        TTextMacro macro    = StartupEnvironment();
        macro.CaseSensitive = true;
        return macro;
    }();
    const TTextMacro& environment = StartupEnvironment();
    // One pass over both forms: an inserted value is never scanned again.
    std::string result;
    std::size_t i = 0;
    while (i < AText.size()) {
        std::string value;
        if (AText[i] == '%') {
            const std::size_t close = AText.find('%', i + 1);
            if (close == std::string::npos) {
                result += AText.substr(i);
                break;
            }
            if (environment.FindValue(AText.substr(i + 1, close - i - 1), value)) {
                result += value;
                i = close + 1;
            } else {
                result += AText.substr(i, close - i);  // the closing "%" may open the next name
                i = close;
            }
            continue;
        }
        if (AText[i] == '$' && i + 1 < AText.size()) {
            // For "$HOME/x" the name runs from 1 to 5 and end is 5; for "${HOME}" it runs from 2
            // to 6 and end is 7, behind the brace. end stays npos when no form matches.
            std::size_t nameStart = i + 1;
            std::size_t nameEnd   = nameStart;
            std::size_t end       = std::string::npos;
            if (AText[nameStart] == '{') {
                ++nameStart;
                nameEnd = AText.find('}', nameStart);
                if (nameEnd != std::string::npos)
                    end = nameEnd + 1;
            } else if (IsNameStart(AText[nameStart])) {
                while (nameEnd < AText.size() && IsNameChar(AText[nameEnd]))
                    ++nameEnd;
                end = nameEnd;
            }
            // The length test rules out "${}". An unknown name falls through: its "$" is copied
            // alone and the characters after it follow one by one.
            if (end != std::string::npos && nameEnd > nameStart
                && exactEnvironment.FindValue(AText.substr(nameStart, nameEnd - nameStart), value)) {
                result += value;
                i = end;
                continue;
            }
        }
        result += AText[i++];
    }
    return result;
}
}  // namespace app
