/*
 * Checks path handling, text files, file objects, locks, CSV reading and folder operations against
 * real files in temporary folders. Tests of contents write raw bytes, run an operation and compare
 * what is left on disk, so that charset marks and line ends are visible. Protected writing goes to
 * a copy that later takes the place of the file, and several tests count the folder's entries to
 * see that no copy remains. Error messages are compared together with the paths they name.
 */
#include "support/uFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uFolder.h"
#include "tests/common/uErrorMessage.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
// Sets both the access and the modification time; a test gives a file an old time this way and can
// then see whether it was written again.
void SetModified(const std::string& AFileName, std::time_t ATime)
{
    utimbuf times {ATime, ATime};
    utime(AFileName.c_str(), &times);
}
}  // namespace

TEST(TFiles, NormalizeAndResolvePaths)
{
    struct TCase {
        const char* Path;
        const char* Normal;
    };
    // The parent of the root is the root, a relative path keeps the .. it cannot resolve, and a
    // slash at the end stays.
    const TCase cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b//c/", "/a/b/c/"}, {"/..", "/"}, {"/a/b/../../..", "/"},
        {"a/../../b", "../b"}, {".", "."},               {"/", "/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(NormalizePath(c.Path), c.Normal);
    }
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    // The start folder ends in one slash; the root already is that slash and must not get a
    // second.
    const std::string start = std::string(buffer) == "/" ? "/" : std::string(buffer) + "/";
    EXPECT_EQ(StartFolder(), start);
    EXPECT_EQ(ResolvePath(""), start);
    EXPECT_EQ(ResolvePath("x/./y/../z.txt"), NormalizePath(start + "x/z.txt"));
    EXPECT_EQ(ResolvePath("/etc/../tmp/"), "/tmp/");
    // A leading $HOME is replaced from the environment, so the test needs HOME to be set.
    EXPECT_EQ(ResolvePath("$HOME/a/../b"), NormalizePath(std::string(std::getenv("HOME")) + "/b"));
    EXPECT_EQ(ExtractFileName(ProgramFileName()), "support_tests");
    EXPECT_EQ(ProgramFolder(), ExtractFilePath(ProgramFileName()));
}

// A dot starts the extension only in the last part of the path and not as its first character, so
// the folder b.c and the file .profile have none. A suffix goes before the extension.
TEST(TFiles, NameParts)
{
    EXPECT_EQ(ExtractFilePath("/a/b.c/d.log"), "/a/b.c/");
    EXPECT_EQ(ExtractFileName("/a/b.c/d.log"), "d.log");
    EXPECT_EQ(ExtractFileExt("/a/b.c/d.log"), ".log");
    EXPECT_EQ(ExtractFileExt("/a/b.c/d"), "");
    EXPECT_EQ(ExtractFileExt("/a/.profile"), "");
    EXPECT_EQ(FileNameWithoutExtension("/a/Marrow.log"), "/a/Marrow");
    EXPECT_EQ(FileNameWithSuffix("/a/Marrow.log", "1"), "/a/Marrow1.log");
    EXPECT_EQ(FileNameWithSuffix("/a.b/Marrow", "_2"), "/a.b/Marrow_2");
}

TEST(TFiles, FoldersAndFreeNames)
{
    TTemporaryFolder folder;
    const std::string nested = folder.Path() + "a/b/c/";
    ForceDirectories(nested);
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_FALSE(FileExists(nested));
    WriteBytes(folder.Path() + "file", "x");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { ForceDirectories(folder.Path() + "file/sub"); }),
              IOErrorText(ENOTDIR) + ": " + folder.Path() + "file");  // names the obstacle
    EXPECT_EQ(FreeFileName(folder.Path() + "n.txt"), folder.Path() + "n.txt");
    WriteBytes(folder.Path() + "n.txt", "");
    WriteBytes(folder.Path() + "n_1.txt", "");
    // Both n.txt and n_1.txt are taken, so the count moves on to 2; a free name came back
    // unchanged above.
    EXPECT_EQ(FreeFileName(folder.Path() + "n.txt"), folder.Path() + "n_2.txt");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { DeleteFile(folder.Path() + "none"); }),
              IOErrorText(ENOENT) + ": " + folder.Path() + "none");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { RenameFile(folder.Path() + "none", folder.Path() + "other"); }),
              IOErrorText(ENOENT) + "\n" + folder.Path() + "none\n" + folder.Path() + "other");
}

TEST(TFiles, DetectsByteOrderMarks)
{
    struct TCase {
        std::string  Data;
        TFileCharset Charset;
        std::size_t  MarkLength;
    };
    // Strings with zero bytes carry an explicit length, because a plain literal would end at the
    // first zero. FF FE 00 00 starts with the UTF-16LE mark, which wins.
    const TCase cases[] = {
        {"\xEF\xBB\xBFx", fcUTF8, 3},
        {"\xFE\xFFx", fcUTF16BE, 2},
        {std::string("\xFF\xFE\x00\x00", 4), fcUTF16LE, 2},  // UTF-32LE is found as UTF-16LE
        {std::string("\x00\x00\xFE\xFF", 4), fcUTF32BE, 4},
        {"\x84\x31\x95\x33", fcGB18030, 4},
        {"plain", fcUnknown, 0},
    };
    for (const TCase& c : cases) {
        // Starts at a value no case expects, so the 0 for unmarked text proves that the length was
        // set.
        std::size_t length = 99;
        EXPECT_EQ(DetectCharset(c.Data, length), c.Charset);
        EXPECT_EQ(length, c.MarkLength);
    }
}

TEST(TFiles, ReadsTextInEveryMarkedForm)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "t.txt";
    struct TCase {
        std::string Bytes;
        std::string Text;
    };
    // The mark is dropped and the text comes back as UTF-8 with its line ends unchanged. In the
    // third row the bytes 3D D8 00 DE are the surrogate pair D83D DE00, one character beyond the
    // 16-bit range that takes four bytes in UTF-8.
    const TCase cases[] = {
        {"\xEF\xBB\xBFh\xC3\xA9\r\n", "h\xC3\xA9\r\n"},
        {"h\xC3\xA9", "h\xC3\xA9"},
        {std::string("\xFF\xFEh\x00\xE9\x00=\xD8\x00\xDE", 10), "h\xC3\xA9\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF\x00h\x20\xAC", 6), "h\xE2\x82\xAC"},
    };
    for (const TCase& c : cases) {
        WriteBytes(name, c.Bytes);
        EXPECT_EQ(ReadTextFile(name), c.Text);
    }
    // A UTF-7 mark is recognised but not converted, so reading fails instead of returning the raw
    // bytes as text.
    WriteBytes(name, "\x2B\x2F\x76\x38 utf7");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { ReadTextFile(name); }), "Unsupported charset in file '" + name + "'");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { ReadTextFile(folder.Path() + "missing"); }),
              IOErrorText(ENOENT) + ": " + folder.Path() + "missing");
}

TEST(TFiles, WritesOnlyChangedText)
{
    TTemporaryFolder       folder;
    const std::string      name   = folder.Path() + "w.txt";
    const TFileStatistics  before = FileStatistics();
    EXPECT_TRUE(WriteTextFile(name, "one"));
    EXPECT_EQ(FileStatistics().WriteCount, before.WriteCount + 1);
    EXPECT_EQ(FileStatistics().WriteBytes, before.WriteBytes + 3);
    // An old time serves as a marker: had the second write touched the file, the time would be the
    // present one.
    SetModified(name, 1000000000);
    EXPECT_FALSE(WriteTextFile(name, "one"));
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);  // not touched
    EXPECT_TRUE(WriteTextFile(name, "two!"));
    EXPECT_EQ(ReadBytes(name), "two!");
    EXPECT_EQ(FileSize(name), 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
    // The copy is created in the target's folder, so a missing folder shows up as an error on the
    // copy's name. Searching with rfind at position 0 compares just the beginning, as the number
    // at the end is not known here.
    EXPECT_EQ(test::MessageOf<EIOException>([&] { WriteTextFile(folder.Path() + "no/such/w.txt", "x"); })
                  .rfind(IOErrorText(ENOENT) + ": " + folder.Path() + "no/such/.~w.txt." + std::to_string(getpid()) + ".", 0),
              0u);  // the copy's name: the process id and a number
    EXPECT_GT(FileStatistics().ReadCount, before.ReadCount);  // the comparison read the file
}

TEST(TFiles, LocksExclusively)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "lock";
    TFile             first;
    TFile             second;
    first.Open(name, fmAppend);
    second.Open(name, fmAppend);
    // Both objects belong to one process, so the lock must be tied to the opened file and not to
    // the process.
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Close();
    EXPECT_TRUE(second.TryLock());
    second.Write("abc");  // the empty file got the mark at opening
    // Three bytes of mark and three of text: the two openings together left a single mark.
    EXPECT_EQ(second.Size(), 6u);
    EXPECT_EQ(second.ReadAll(), "\xEF\xBB\xBF" "abc");
    EXPECT_TRUE(CanOpenForReadWrite(folder.Path() + "new"));
    // The check itself creates a file that was not there.
    EXPECT_TRUE(FileExists(folder.Path() + "new"));
    EXPECT_FALSE(CanOpenForReadWrite(folder.Path() + "no/new"));
    EXPECT_EQ(test::MessageOf<EIOException>([&] { first.Open(folder.Path(), fmReadOnly); }),
              IOErrorText(EISDIR) + ": " + folder.Path());
}

// A lock file serves one holder at a time; a second waits its bound and is refused, and gets the
// lock once the first lets go. The lock file stays.
TEST(TLockFile, WaitsItsBoundForTheLock)
{
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "a.ini.lock";
    TLockFile         first(name);
    TLockFile         second(name);
    // A bound of zero still makes one attempt.
    EXPECT_TRUE(first.Lock(std::chrono::milliseconds(0)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.Lock(std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(second.Locked());
    // The holder lets go after 30 ms while the main thread waits; the bound of 10 s leaves room
    // for slow machines.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        first.Unlock();
    });
    EXPECT_TRUE(second.Lock(std::chrono::seconds(10)));
    release.join();
    EXPECT_TRUE(FileExists(name));
    // Creating the object reports nothing; the missing folder comes to light at Lock.
    TLockFile nowhere(folder.Path() + "no/such/a.lock");
    EXPECT_EQ(test::MessageOf<EIOException>([&] { nowhere.Lock(std::chrono::milliseconds(0)); }),
              IOErrorText(ENOENT) + ": " + folder.Path() + "no/such/a.lock");
}

// A protected write neither replaces a read-only file (a rename would, whatever its mode) nor
// creates the file a dangling link names.
TEST(TFile, ProtectedWritesRefuseReadOnlyFilesAndDanglingLinks)
{
    TTemporaryFolder  folder;
    const std::string readOnly = folder.Path() + "ro.txt";
    const std::string link     = folder.Path() + "link.txt";
    WriteBytes(readOnly, "mine");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // The target is relative, so it counts from the link's own folder, as the message below shows.
    ASSERT_EQ(symlink("gone/target.txt", link.c_str()), 0);
    EXPECT_TRUE(IsReadOnlyFile(readOnly));
    EXPECT_FALSE(IsReadOnlyFile(link));
    EXPECT_TRUE(IsDanglingLink(link));
    EXPECT_FALSE(IsDanglingLink(readOnly));
    EXPECT_EQ(test::MessageOf<EIOException>([&] { WriteTextFile(readOnly, "other"); }),
              IOErrorText(EACCES) + ": " + readOnly);
    EXPECT_EQ(test::MessageOf<EIOException>([&] { WriteTextFile(link, "other"); }),
              IOErrorText(ENOENT) + ": " + folder.Path() + "gone/target.txt (named by the symbolic link " + link + ")");
    EXPECT_EQ(ReadBytes(readOnly), "mine");
    struct stat status {};
    ASSERT_EQ(stat(readOnly.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              2);  // nothing created, no copy left
}

TEST(TCSVFile, ReadsColumnsByName)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "t.csv";
    // The header names the columns in another order than Open asks for, and rows come back in the
    // order asked. The separator may change from line to line: comma, semicolon and tab. Quoted
    // fields may hold separators, doubled quotes and line breaks; the remark and the empty line
    // give no row.
    WriteBytes(name, "\xEF\xBB\xBF" "translated;original;extra\r\n"
                     "# remark\r\n"
                     "\r\n"
                     "Tag,day\n"
                     "\"Wo\"\"che\";\"we;ek\"\n"
                     "\"Zei\r\nle\"\tline\tx\ty\n");
    TCSVFile csv;
    csv.Open(name, {"original", "translated"});
    std::vector<std::vector<std::string>> rows;
    while (!csv.Eof())
        rows.push_back(csv.ReadLine());
    const std::vector<std::vector<std::string>> expected
        = {{"day", "Tag"}, {"we;ek", "Wo\"che"}, {"line", "Zei\r\nle"}};
    EXPECT_EQ(rows, expected);
    // Rows are counted without the header, the remark and the empty line. The third has a fourth
    // field, index 3, which no header covers; it is dropped with a note while the row stays.
    const std::vector<std::string> errors = {"Column extra not used.", "Skip column index 3 in row 3"};
    EXPECT_EQ(csv.Errors(), errors);
}
}  // namespace app

namespace app {
// Lines come back as UTF-8 whatever the file's charset and line ends.
TEST(TFile, ReadsLinesInEveryCharset)
{
    // Without a mark, bytes that are valid UTF-8 are read as such, and the lone FC, which is not,
    // as Latin-1. The UTF-16 rows mix CR LF with LF, and two line ends in a row give an empty
    // line.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"UTF-8 with mark, CR LF", "\xEF\xBB\xBF\xC3\xBC\r\n\r\nlast"},
        {"no mark, Latin-1, LF", "\xFC\n\nlast"},
        {"no mark, UTF-8, CR", "\xC3\xBC\r\rlast"},
        {"UTF-16LE", std::string("\xFF\xFE\xFC\0\r\0\n\0\n\0l\0a\0s\0t\0", 18)},
        {"UTF-16BE", std::string("\xFE\xFF\0\xFC\0\n\0\r\0\n\0l\0a\0s\0t", 18)},
    };
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "lines.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(name, c.Bytes);
        TFile file;
        file.Open(name, fmReadOnly);
        std::vector<std::string> lines;
        for (std::string line; file.Readln(line);)
            lines.push_back(line);
        EXPECT_EQ(lines, (std::vector<std::string> {"\xC3\xBC", "", "last"}));
        EXPECT_TRUE(file.Eof());
        file.Close();
    }
}

// Writing goes to a copy that replaces the file only at Close: an error on the way, or a
// file object given up without Close, leaves the old file whole.
TEST(TFile, ProtectedWritesReplaceTheFileOnlyWhenClosed)
{
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "p.txt";
    WriteBytes(name, "old");
    {
        TFile file;
        file.SetCharset(fcUTF16LE);
        file.Open(name, fmRewrite);
        file.Writeln("n\xC3\xBC");
        EXPECT_EQ(ReadBytes(name), "old");  // not yet
        EXPECT_TRUE(file.Close());
    }
    // Writeln ends the line with CR LF: 2 bytes of mark and 4 units of 2 bytes make 10.
    EXPECT_EQ(ReadBytes(name), std::string("\xFF\xFEn\0\xFC\0\r\0\n\0", 10));
    {
        TFile file;  // given up: the destructor drops the copy ("Forcing close of file")
        file.Open(name, fmRewrite);
        file.Write("half");
    }
    EXPECT_EQ(ReadBytes(name), std::string("\xFF\xFEn\0\xFC\0\r\0\n\0", 10));
    {
        TFile file;  // read and write: the copy starts as the file; blocks, seek and truncate
        file.Open(name, fmReadAndWrite);
        EXPECT_EQ(file.Charset(), fcUTF16LE);
        // Size and positions leave out the 2 bytes of the mark. Position 2 is therefore the second
        // character, which is overwritten, and cutting at 4 removes the CR LF.
        EXPECT_EQ(file.FileSize(), 8u);
        file.Seek(2);
        file.BlockWrite("\xE4\0", 2);
        file.Seek(4);
        file.Truncate();
        // The position stands at the end after the cut, so it has to go back before anything can
        // be read.
        file.SeekBegin();
        char block[8] = {};
        EXPECT_EQ(file.BlockRead(block, sizeof block), 4u);  // short: the file ends
        EXPECT_EQ(std::string(block, 4), std::string("n\0\xE4\0", 4));
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.Close());  // "Cannot again close file"
    }
    EXPECT_EQ(ReadBytes(name), std::string("\xFF\xFEn\0\xE4\0", 6));
    // A file of the same contents is not touched; DeleteAfterClose leaves nothing.
    SetFileTimes(name, 1000000000, 1000000000);
    {
        TFile file;
        file.SetCharset(fcUTF16LE);
        file.Open(name, fmRewrite);
        // In UTF-16LE these two characters are the very bytes already in the file, so Close leaves
        // the file and its time alone.
        file.Write("n\xC3\xA4");
        file.Close();
    }
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);
    {
        TFile file;
        file.SetDeleteAfterClose(true);
        file.Open(folder.Path() + "scratch", fmRewrite);
        file.Write("x");
        file.Close();
    }
    EXPECT_FALSE(FileExists(folder.Path() + "scratch"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);  // no copy left behind
}

TEST(TFile, BacksUpTheReplacedFile)
{
    // The replaced contents go beside the file with a tilde before the name, into a backup
    // subfolder, or into a folder there named after the file.
    const struct {
        TBackupFolder Folder;
        const char*   Below;  // where the copy goes
        const char*   Prefix;
    } cases[] = {{bfSame, "", "~b "}, {bfSub, "~backup/", "b "}, {bfSubEx, "~backup/b.txt/", "b "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Below);
        TTemporaryFolder  folder;
        const std::string name = folder.Path() + "b.txt";
        WriteBytes(name, "one");
        TFile file;
        // With an unknown charset no mark is written, so the file holds just the three letters.
        file.SetCharset(fcUnknown);
        file.SetBackupFolder(c.Folder);
        file.Open(name, fmRewrite);
        file.Write("two");
        file.Close();
        TFolder backups(folder.Path() + c.Below);
        // Restricts the listing to files of this one folder, so the count of 1 proves where the
        // copy went. The mask leaves open what stands between the prefix and the extension.
        backups.SubDirs     = false;
        backups.AcceptDirs  = false;
        backups.FileMask    = std::string(c.Prefix) + "*.txt";
        backups.Read();
        ASSERT_EQ(backups.Count(), 1u);
        EXPECT_EQ(ReadBytes(backups.FirstFileName()), "one");
        EXPECT_EQ(ReadBytes(name), "two");
    }
}

// What is not a plain file is refused at once, never waited on.
TEST(TFile, RefusesWhatIsNoPlainFile)
{
    TTemporaryFolder  folder;
    const std::string fifo = folder.Path() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opening a pipe that has no writer would block, and the zero device never ends, so both must
    // be refused before anything is read.
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        TFile file;
        EXPECT_EQ(test::MessageOf<EIOException>([&] { file.Open(name, fmReadOnly); }),
                  IOErrorText(EINVAL) + ": " + name);
        EXPECT_EQ(test::MessageOf<EIOException>([&] { ReadTextFile(name); }), IOErrorText(EINVAL) + ": " + name);
    }
    EXPECT_FALSE(CanOpenForReadWrite(fifo));
    const std::string big = folder.Path() + "big";
    WriteBytes(big, "x");
    // Extends the file to 100 bytes, one above the limit given below.
    ASSERT_EQ(truncate(big.c_str(), 100), 0);
    EXPECT_EQ(test::MessageOf<EIOException>([&] { ReadTextFile(big, 99); }), IOErrorText(EFBIG) + ": " + big);
}

// Listing, copying and deleting whole folders; a link is handled as itself, never followed.
TEST(TFolder, ListsCopiesAndDeletes)
{
    TTemporaryFolder  folder;
    TTemporaryFolder  outside;
    const std::string root = folder.Path() + "r/";
    ForceDirectories(root + "sub/deeper");
    WriteBytes(root + "b.TXT", "22");
    WriteBytes(root + "a.log", "1");
    WriteBytes(root + "sub/c.txt", "333");
    WriteBytes(outside.Path() + "keep", "k");
    ASSERT_EQ(symlink(outside.Path().c_str(), (root + "link").c_str()), 0);
    // The times make the order by date the reverse of the order in which the files are announced.
    SetFileTimes(root + "b.TXT", 100, 100);
    SetFileTimes(root + "sub/c.txt", 50, 50);

    TFolder list(root);
    // Extensions are compared without regard to case, so b.TXT is found; subfolders are searched
    // unless switched off, which brings in sub/c.txt.
    list.Extensions = {".txt"};
    list.AcceptDirs = false;
    list.SortBy     = fsDateTime;
    std::vector<std::string> announced;
    // Called while reading, before the sorting, which is why the announced order differs from the
    // final one.
    list.OnAddFile = [&](const TFolderEntry& AEntry) { announced.push_back(AEntry.FileName); };
    list.Read();
    std::vector<std::string> names;
    for (const TFolderEntry& entry : list.Files())
        names.push_back(entry.FileName);
    EXPECT_EQ(names, (std::vector<std::string> {root + "sub/c.txt", root + "b.TXT"}));
    EXPECT_EQ(announced, (std::vector<std::string> {root + "b.TXT", root + "sub/c.txt"}));

    ASSERT_EQ(chmod((root + "a.log").c_str(), 0640), 0);
    CopyFile(root + "a.log", root + "copy.log");
    EXPECT_EQ(ReadBytes(root + "copy.log"), "1");
    struct stat status {};
    ASSERT_EQ(stat((root + "copy.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(test::MessageOf<EIOException>([&] { CopyFile(root + "a.log", root + "none/x"); }),
              IOErrorText(ENOENT) + "\nDuring copying file\n" + root + "a.log\nto\n" + root + "none/x");

    EXPECT_THROW(RemoveDirectory(root + "sub"), EIOException);  // not empty
    // With true the folder itself stays and its contents go; the later call without it removes the
    // folder too.
    DeleteDirectoryRecursive(root, true);
    EXPECT_TRUE(DirectoryExists(root));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 0);
    EXPECT_EQ(ReadBytes(outside.Path() + "keep"), "k");  // behind the link: untouched
    DeleteDirectoryRecursive(root);
    EXPECT_FALSE(DirectoryExists(root));
}
}  // namespace app
