#include "support/uQIniFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
constexpr const char* cMark = "\xEF\xBB\xBF";

void SetModified(const std::string& AFileName, std::time_t ATime)
{
    utimbuf times {ATime, ATime};
    utime(AFileName.c_str(), &times);
}
}  // namespace

TEST(TQIniFile, ParsesAndWritesTheTextFormat)
{
    TQIniFile ini;
    ini.ParseString("ignored=1\r\n[A]\r\nx=1=2\nplain\r\n\r\n[B]\rk=\n[A]\nx=other\n[C");
    EXPECT_EQ(ini.ReadString("A", "x", "?"), "1=2");
    EXPECT_EQ(ini.ReadString("A", "plain", "?"), "");
    EXPECT_EQ(ini.ReadString("a", "x", "?"), "?");  // names are case-sensitive
    EXPECT_EQ(ini.ReadString("B", "k", "?"), "");
    EXPECT_FALSE(ini.ValueExists("A", "ignored"));
    EXPECT_EQ(ini.SectionCount(), 4);
    EXPECT_EQ(ini.GetSectionName(3), "C");
    EXPECT_EQ(ini.AsString(),
              "\r\n[A]\r\nx=1=2\r\nplain=\r\n\r\n[B]\r\nk=\r\n\r\n[A]\r\nx=other\r\n\r\n[C]\r\n");
    ini.DeleteSection("A");
    ini.WriteString("D", "k", "v");
    ini.WriteString("B", "k", "w");
    EXPECT_EQ(ini.AsString(), "\r\n[B]\r\nk=w\r\n\r\n[C]\r\n\r\n[D]\r\nk=v\r\n");
    EXPECT_TRUE(ini.SectionExists("C"));
    ini.EraseSection("C");
    EXPECT_FALSE(ini.SectionExists("C"));
}

TEST(TQIniFile, ValueForms)
{
    TQIniFile ini;
    ini.ParseString("[S]\nn=1,234\nneg=--+-7\nempty=\nword=abc\nf=0.25\nb0=0\nb2=2\nbig=18446744073709551615\n");
    struct TCase {
        const char*  Key;
        std::int64_t Value;
    };
    const TCase cases[] = {{"n", 1234}, {"neg", -7}, {"empty", 99}, {"missing", 99}, {"word", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ini.ReadInteger("S", c.Key, 99), c.Value);
    }
    EXPECT_EQ(ini.ReadUInt64("S", "big", 0), 18446744073709551615ULL);
    EXPECT_FALSE(ini.ReadBool("S", "b0", true));
    EXPECT_TRUE(ini.ReadBool("S", "b2", false));
    EXPECT_TRUE(ini.ReadBool("S", "empty", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "f", 0), 0.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "word", 1.5), 1.5);

    TQIniFile out;
    out.WriteInteger("S", "i", -12);
    out.WriteUInt64("S", "u", 18446744073709551615ULL);  // in full: no rounding through floats
    out.WriteBool("S", "b", true);
    out.WriteFloat("S", "f", 0.1);
    out.WriteFloat("S", "g", 1e20);
    EXPECT_EQ(out.AsString(), "\r\n[S]\r\ni=-12\r\nu=18446744073709551615\r\nb=1\r\nf=0.1\r\ng=1e+20\r\n");
}

TEST(TQIniFile, ReadAndIncrementOrWrite)
{
    TQIniFile ini;
    ini.ParseString("[Statistics]\nRunCount=5\nRunTime=1,000\n");
    std::uint64_t runCount = 1;
    std::uint64_t runTime  = 10;
    std::uint64_t missing  = 3;
    ini.ReadAndIncrementOrWrite("Statistics", "RunCount", runCount);
    ini.ReadAndIncrementOrWrite("Statistics", "RunTime", runTime);
    ini.ReadAndIncrementOrWrite("Statistics", "ReadCount", missing);
    EXPECT_EQ(runCount, 6u);
    EXPECT_EQ(runTime, 1010u);
    EXPECT_EQ(missing, 3u);  // a missing key adds nothing
    EXPECT_FALSE(ini.ValueExists("Statistics", "ReadCount"));
    ini.SetSave(true);
    ini.ReadAndIncrementOrWrite("Statistics", "RunCount", runCount);
    ini.ReadAndIncrementOrWrite("Statistics", "ReadCount", missing);
    EXPECT_EQ(ini.ReadString("Statistics", "RunCount", ""), "6");
    EXPECT_EQ(ini.ReadString("Statistics", "ReadCount", ""), "3");
    EXPECT_EQ(runCount, 6u);
}

TEST(TQIniFile, SavesOnlyWhenChanged)
{
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "m.ini";
    const std::string text = std::string(cMark) + "\r\n[A]\r\nk=v\r\n";
    WriteBytes(name, text);
    SetModified(name, 1000000000);
    {
        TQIniFile ini(name);
        EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
        EXPECT_TRUE(ini.FileSaved());
    }
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);
    {
        TQIniFile ini(name);
        ini.WriteString("A", "k", "v");  // written, but the same text
        EXPECT_FALSE(ini.FileSaved());
    }
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);
    {
        TQIniFile ini(name);
        ini.WriteString("B", "n", "1");
    }
    EXPECT_EQ(ReadBytes(name), std::string(cMark) + "\r\n[A]\r\nk=v\r\n\r\n[B]\r\nn=1\r\n");
    {
        TQIniFile ini(folder.Path() + "missing/m.ini");  // no folder: reported, not raised
        ini.WriteString("A", "k", "v");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.FileSaved());
    }
}

// A file that cannot be read as our text is taken as empty and kept as it is: the next save
// must not overwrite what the user has there.
TEST(TQIniFile, UnreadableFileIsTakenAsEmptyAndKept)
{
    TTemporaryFolder folder;
    const std::string corrupt[] = {
        std::string("[A]\r\nk=\0\x01", 8),  // binary
        "[A]\r\nk=\xC3(",                   // not UTF-8
        "[A]\r\nk=\xE9t\xE9\r\n",            // Latin-1
        "\x2B\x2F\x76\x38[A]",              // a charset we do not read
    };
    for (const std::string& bytes : corrupt) {
        const std::string name = folder.Path() + "c.ini";
        WriteBytes(name, bytes);
        {
            TQIniFile ini(name);
            EXPECT_EQ(ini.SectionCount(), 0);
            EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
            ini.WriteString("A", "k", "1");
            EXPECT_FALSE(ini.UpdateFile());
        }
        EXPECT_EQ(ReadBytes(name), bytes);
    }
    // A folder of that name stays a folder; a FIFO is neither opened (which would wait for a
    // writer) nor replaced.
    const std::string directory = folder.Path() + "dir.ini";
    const std::string fifo      = folder.Path() + "fifo.ini";
    std::filesystem::create_directory(directory);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& name : {directory, fifo}) {
        {
            TQIniFile ini(name);
            EXPECT_EQ(ini.SectionCount(), 0);
            ini.WriteString("A", "k", "1");
        }
        EXPECT_EQ(std::filesystem::status(name).type(),
                  name == fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    }
}

TEST(TQIniFile, FileWithoutReadPermissionIsKept)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: a file without read permission is still read";
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "locked.ini";
    WriteBytes(name, "[A]\r\nk=5\r\n");
    ASSERT_EQ(chmod(name.c_str(), 0), 0);
    {
        TQIniFile ini(name);
        EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
        ini.WriteString("A", "k", "1");
    }
    ASSERT_EQ(chmod(name.c_str(), 0644), 0);
    EXPECT_EQ(ReadBytes(name), "[A]\r\nk=5\r\n");
}

TEST(TQIniFile, StatisticsMoveFromMainToLocal)
{
    TQIniFile mainIni;
    TQIniFile localIni;
    mainIni.ParseString("[Statistics]\nRunCount=2\n[Other]\nx=1\n");
    localIni.ParseString("[Statistics]\nRunCount=3\n");
    std::uint64_t count = 0;
    mainIni.ReadAndIncrementOrWrite("Statistics", "RunCount", count);
    localIni.ReadAndIncrementOrWrite("Statistics", "RunCount", count);
    EXPECT_EQ(count, 5u);
    localIni.SetSave(true);
    localIni.ReadAndIncrementOrWrite("Statistics", "RunCount", ++count);
    mainIni.EraseSection("Statistics");
    EXPECT_EQ(localIni.AsString(), "\r\n[Statistics]\r\nRunCount=6\r\n");
    EXPECT_EQ(mainIni.AsString(), "\r\n[Other]\r\nx=1\r\n");
}
}  // namespace app
