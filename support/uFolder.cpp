/*
 * Lists folders and removes them through the POSIX directory calls. Names reads one directory to
 * its end and closes it before the caller acts, and both the recursive delete and the recursive
 * listing work from that finished list. Paths are joined by plain concatenation, so a folder needs
 * its closing slash before a name is appended. A folder that cannot be opened or removed raises
 * EIOException through RaiseIOError.
 */
#include "support/uFolder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uNameMatching.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
[[noreturn]] void RaiseIOError(const std::string& APath, int AError)
{
    throw EIOException(IOErrorText(AError) + ": " + APath);
}

// An empty path stays empty, since a slash would turn it into the root folder.
std::string WithSlash(const std::string& AFolder)
{
    return AFolder.empty() || AFolder.back() == '/' ? AFolder : AFolder + "/";
}

// A folder listing without a mask lists every name.
bool MatchesFolderMask(const std::string& AName, const std::string& AMask)
{
    // The empty mask is tested here because MatchesMask matches nothing with one.
    return AMask.empty() || MatchesMask(AName, AMask);
}

using TDirectory = std::unique_ptr<DIR, int (*)(DIR*)>;

// The handle closes itself, also when an exception passes through its user.
TDirectory OpenDirectory(const std::string& AFolder)
{
    TDirectory directory(opendir(AFolder.c_str()), &closedir);
    if (!directory)
        RaiseIOError(AFolder, errno);
    return directory;
}

// The names in a folder, without "." and "..".
std::vector<std::string> Names(const std::string& AFolder)
{
    TDirectory               directory = OpenDirectory(AFolder);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}
}  // namespace

void RemoveDirectory(const std::string& ADirectory)
{
    if (MainLogDebug())
        MainLogAdd("Remove directory " + DoubleQuotedStr(ADirectory), mlDebug);
    if (::rmdir(ADirectory.c_str()) != 0)
        RaiseIOError(ADirectory, errno);
}

// Contents go first because rmdir refuses a folder that is not empty. The recursive calls leave
// AKeepFolder at false, so it spares the outermost folder alone.
void DeleteDirectoryRecursive(const std::string& ADirectory, bool AKeepFolder)
{
    const std::string folder = WithSlash(ADirectory);
    for (const std::string& name : Names(folder)) {
        struct stat status {};
        if (lstat((folder + name).c_str(), &status) != 0)
            RaiseIOError(folder + name, errno);
        if (S_ISDIR(status.st_mode))
            DeleteDirectoryRecursive(folder + name);
        else
            DeleteFile(folder + name);  // a link is deleted, not what it points to
    }
    if (!AKeepFolder)
        RemoveDirectory(folder);
}

// Each call starts afresh, and an empty Path means the current folder. OnAddFile runs during the
// scan, so it sees entries in scan order, before the sort.
void TFolder::Read()
{
    FFiles.clear();
    ReadFolder(WithSlash(Path.empty() ? "./" : Path));
    auto less = [this](const TFolderEntry& A, const TFolderEntry& B) {
        switch (SortBy) {
        case fsFileName:
            return A.FileName < B.FileName;
        case fsDateTime:
            return A.Modified < B.Modified;
        case fsFileSize:
            return A.Size < B.Size;
        case fsNone:
            break;
        }
        return false;
    };
    if (SortBy != fsNone) {
        std::stable_sort(FFiles.begin(), FFiles.end(), less);
        // Reversing also turns round entries that compare equal.
        if (SortOrder == soDescending)
            std::reverse(FFiles.begin(), FFiles.end());
    }
}

void TFolder::ReadFolder(const std::string& AFolder)
{
    std::vector<std::string> names = Names(AFolder);
    std::sort(names.begin(), names.end());  // readdir's order is the file system's
    for (const std::string& name : names) {
        struct stat status {};
        // An entry that cannot be examined is skipped, unlike in the recursive delete, which stops
        // with an exception.
        if (lstat((AFolder + name).c_str(), &status) != 0)
            continue;  // gone meanwhile
        TFolderEntry entry;
        entry.IsDirectory = S_ISDIR(status.st_mode);
        entry.FileName    = AFolder + name + (entry.IsDirectory ? "/" : "");
        entry.Size        = static_cast<std::uint64_t>(status.st_size);
        entry.Modified    = status.st_mtime;
        bool accept       = false;
        if (entry.IsDirectory) {
            accept = AcceptDirs && MatchesFolderMask(name, DirMask);
        } else if (AcceptFiles && MatchesFolderMask(name, FileMask)) {
            // Entries in Extensions must be in lower case, as just the name's side is lowered
            // here.
            accept = Extensions.empty()
                || std::find(Extensions.begin(), Extensions.end(), LowerCase(ExtractFileExt(name)))
                    != Extensions.end();
        }
        if (accept) {
            FFiles.push_back(entry);
            if (OnAddFile)
                OnAddFile(entry);
        }
        // Descends whether or not the folder itself was accepted, so DirMask filters what is
        // listed and not where the search goes. FileName already ends with the slash that
        // ReadFolder needs.
        if (entry.IsDirectory && SubDirs)
            ReadFolder(entry.FileName);
    }
}
}  // namespace app
