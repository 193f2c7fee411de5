#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Folder listing and the operations on whole folders. Symbolic links are never followed into:
// a link is listed, removed or deleted as itself, so a recursive delete never leaves the
// folder it was given. Every function may be called from any thread; a TFolder object belongs
// to one thread at a time.

namespace app {
// Removes an empty folder (logged "Remove directory "name"" at the debug level); EIOException
// on failure.
void RemoveDirectory(const std::string& ADirectory);
// Deletes everything in the folder, and the folder itself unless AKeepFolder; EIOException
// on the first failure.
void DeleteDirectoryRecursive(const std::string& ADirectory, bool AKeepFolder = false);

enum TFolderSortBy : std::uint8_t { fsNone, fsFileName, fsDateTime, fsFileSize };
enum TSortOrder : std::uint8_t { soAscending, soDescending };

struct TFolderEntry {
    std::string   FileName;  // the full path; a folder's ends with "/"
    std::uint64_t Size        = 0;
    std::time_t   Modified    = 0;
    bool          IsDirectory = false;
};

// Lists a folder: files whose names match FileMask (and, when Extensions is not empty, whose
// extension, compared in lower case with the dot, is listed there) and folders other than "."
// and ".." whose names match DirMask; SubDirs recurses. Masks use "*" and "?"; "*.*" matches
// every name.
class TFolder {
public:
    TFolder() = default;
    explicit TFolder(const std::string& APath) : Path(APath) { }

    void Read();  // fills Files; EIOException when Path cannot be listed
    std::size_t        Count() const { return FFiles.size(); }
    std::string        FirstFileName() const { return FFiles.empty() ? "" : FFiles.front().FileName; }
    const std::vector<TFolderEntry>& Files() const { return FFiles; }
    void AllMask(const std::string& AMask) { DirMask = FileMask = AMask; }

    std::string              Path;
    std::string              DirMask  = "*.*";
    std::string              FileMask = "*.*";
    std::vector<std::string> Extensions;  // ".txt" …; empty: all
    bool                     AcceptFiles = true;
    bool                     AcceptDirs  = true;
    bool                     SubDirs     = true;
    TFolderSortBy            SortBy      = fsNone;
    TSortOrder               SortOrder   = soAscending;
    std::function<void(const TFolderEntry& AEntry)> OnAddFile;  // per entry added

private:
    void ReadFolder(const std::string& AFolder);

    std::vector<TFolderEntry> FFiles;
};
}  // namespace app
