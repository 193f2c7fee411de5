#include "support/uFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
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
    const std::string start = std::string(buffer) == "/" ? "/" : std::string(buffer) + "/";
    EXPECT_EQ(StartFolder(), start);
    EXPECT_EQ(ResolvePath(""), start);
    EXPECT_EQ(ResolvePath("x/./y/../z.txt"), NormalizePath(start + "x/z.txt"));
    EXPECT_EQ(ResolvePath("/etc/../tmp/"), "/tmp/");
    EXPECT_EQ(ResolvePath("$HOME/a/../b"), NormalizePath(std::string(std::getenv("HOME")) + "/b"));
    EXPECT_EQ(ExtractFileName(ProgramFileName()), "support_tests");
    EXPECT_EQ(ProgramFolder(), ExtractFilePath(ProgramFileName()));
}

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
    const TCase cases[] = {
        {"\xEF\xBB\xBFx", fcUTF8, 3},
        {"\xFE\xFFx", fcUTF16BE, 2},
        {std::string("\xFF\xFE\x00\x00", 4), fcUTF16LE, 2},  // UTF-32LE is found as UTF-16LE
        {std::string("\x00\x00\xFE\xFF", 4), fcUTF32BE, 4},
        {"\x84\x31\x95\x33", fcGB18030, 4},
        {"plain", fcUnknown, 0},
    };
    for (const TCase& c : cases) {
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
    SetModified(name, 1000000000);
    EXPECT_FALSE(WriteTextFile(name, "one"));
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);  // not touched
    EXPECT_TRUE(WriteTextFile(name, "two!"));
    EXPECT_EQ(ReadBytes(name), "two!");
    EXPECT_EQ(FileSize(name), 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
    EXPECT_EQ(test::MessageOf<EIOException>([&] { WriteTextFile(folder.Path() + "no/such/w.txt", "x"); }),
              IOErrorText(ENOENT) + ": " + folder.Path() + "no/such/.~w.txt." + std::to_string(getpid()));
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
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Close();
    EXPECT_TRUE(second.TryLock());
    second.Write("abc");  // the empty file got the mark at opening
    EXPECT_EQ(second.Size(), 6u);
    EXPECT_EQ(second.ReadAll(), "\xEF\xBB\xBF" "abc");
    EXPECT_TRUE(CanOpenForReadWrite(folder.Path() + "new"));
    EXPECT_TRUE(FileExists(folder.Path() + "new"));
    EXPECT_FALSE(CanOpenForReadWrite(folder.Path() + "no/new"));
    EXPECT_EQ(test::MessageOf<EIOException>([&] { first.Open(folder.Path(), fmReadOnly); }),
              IOErrorText(EISDIR) + ": " + folder.Path());
}

TEST(TCSVFile, ReadsColumnsByName)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "t.csv";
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
    const std::vector<std::string> errors = {"Column extra not used.", "Skip column index 3 in row 3"};
    EXPECT_EQ(csv.Errors(), errors);
}
}  // namespace app
