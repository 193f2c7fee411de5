#include "support/uQIniFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/uFiles.h"
#include "support/uProjectInfo.h"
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

namespace app {
namespace {
enum TColour { clRed, clGreen, clBlue };
const std::vector<std::string> cColourNames = {"clRed", "clGreen", "clBlue"};

// One value of every form the two-way operations know.
struct TAllForms {
    TDateTime                Date     = 0;
    TDateTime                Time     = 0;
    TDateTime                DateTime = 0;
    TDateTime                DayZero  = 0;
    TColour                  Colour   = clRed;
    TPoint                   Point;
    TRect                    Rect;
    std::string              Lines;
    std::string              File;
    std::vector<std::string> Files;
    std::int8_t              Small  = 0;
    std::uint16_t            Port   = 0;
    float                    Ratio  = 0;
    std::int64_t             Signed = 0;
    double                   Float  = 0;
    bool                     Flag   = false;
    std::string              Name;
    bool operator==(const TAllForms&) const = default;
};

void RWAllForms(TQIniFile& AIni, TAllForms& AValue)
{
    AIni.RWDate("V", "Date", AValue.Date);
    AIni.RWTime("V", "Time", AValue.Time);
    AIni.RWDateTime("V", "DateTime", AValue.DateTime);
    AIni.RWDateTime("V", "DayZero", AValue.DayZero);
    AIni.RWEnum("V", "TColour", cColourNames, AValue.Colour);
    AIni.RWPoint("V", "Point", AValue.Point);
    AIni.RWRect("V", "Rect", AValue.Rect);
    AIni.RWMultilineString("V", "Lines", AValue.Lines);
    AIni.RWFileName("V", "File", AValue.File);
    AIni.RWNum("V", "Small", AValue.Small);
    AIni.RWNum("V", "Port", AValue.Port);
    AIni.RWNum("V", "Ratio", AValue.Ratio);
    AIni.RWSGF("V", "Signed", [&] { return AValue.Signed; }, [&](std::int64_t A) { AValue.Signed = A; });
    AIni.RWFGF("V", "Float", [&] { return AValue.Float; }, [&](double A) { AValue.Float = A; });
    AIni.RWBGF("V", "Flag", [&] { return AValue.Flag; }, [&](bool A) { AValue.Flag = A; });
    AIni.RWStringF("V", "Name", [&] { return AValue.Name; }, [&](const std::string& A) { AValue.Name = A; });
    AIni.RWFileNames("Files", AValue.Files);
}
}  // namespace

TEST(TQIniFile, ValueFormsRoundTrip)
{
    TAllForms written;
    written.Date     = EncodeDate(2024, 2, 29);
    written.Time     = EncodeTime(13, 5, 9, 7);
    written.DateTime = EncodeDate(2001, 12, 31) + EncodeTime(23, 59, 59, 0);
    written.DayZero  = 0.5;  // noon of day 0
    written.Colour   = clBlue;
    written.Point    = {-3, 4};
    written.Rect     = {1, 2, 300, -400};
    written.Lines    = "first\r\nsecond\ttab \\ end";
    written.File     = "/home/user/my games/a b.pgn";
    written.Files    = {"x.ini", "", "/y z"};
    written.Small    = -128;
    written.Port     = 65535;
    written.Ratio    = 0.1f;
    written.Signed   = INT64_MIN;
    written.Float    = 1.0 / 3.0;
    written.Flag     = true;
    written.Name     = "a=b";

    TQIniFile out;
    out.ParseString("[Files]\nCount=5\n0=old\n3=stale\n4=stale\n");  // a longer list stored before
    out.SetSave(true);
    RWAllForms(out, written);
    const std::string text = out.AsString();
    EXPECT_EQ(text,
              "\r\n[Files]\r\nCount=3\r\n0=x.ini\r\n1=\r\n2=/y z\r\n"
              "\r\n[V]\r\nDate=2024-02-29\r\nTime=13:05:09.007\r\nDateTime=2001-12-31 23:59:59\r\n"
              "DayZero=1899-12-30 12:00:00\r\nColour=clBlue\r\nPoint=-3;4\r\nRect=1;2;300;-400\r\n"
              "Lines=first\\r\\nsecond\\ttab \\\\ end\r\nFile=/home/user/my games/a b.pgn\r\n"
              "Small=-128\r\nPort=65535\r\nRatio=0.1\r\nSigned=-9223372036854775808\r\n"
              "Float=0.3333333333333333\r\nFlag=1\r\nName=a=b\r\n");

    TQIniFile in;
    in.ParseString(text);
    TAllForms read;
    RWAllForms(in, read);
    EXPECT_EQ(read, written);
}

TEST(TQIniFile, ValueFormsReadLeniently)
{
    std::string home;
    ASSERT_TRUE(StartupEnvironment().FindValue("HOME", home));
    TQIniFile ini;
    ini.ParseString("[V]\nColour=CLGREEN\nPoint=1;2;3\nRect=1;2;x;4\nSmall=300\nPort=-5\n"
                    "Date=\nTime=1:30\nDateTime=2024-13-01 10:00:00\nFile=%HOME%/a\n"
                    "[Files]\nCount=9\n0=a\n1=b\n[E]\nColour=7\n[F]\nColour=blue\n");
    TAllForms value;
    value.Point    = {5, 6};
    value.Rect     = {7, 8, 9, 10};
    value.Date     = 42;
    value.DateTime = 43;
    RWAllForms(ini, value);
    EXPECT_EQ(value.Colour, clGreen);  // names in any case
    EXPECT_EQ(value.Point, (TPoint {5, 6}));  // another shape: kept
    EXPECT_EQ(value.Rect, (TRect {7, 8, 9, 10}));
    EXPECT_EQ(value.Small, 127);  // the nearest end of the range
    EXPECT_EQ(value.Port, 0);
    EXPECT_EQ(value.Date, 42);  // empty: the default
    EXPECT_EQ(value.Time * cMillisecondsPerDay, 90000);
    EXPECT_EQ(value.DateTime, 43);  // impossible: the default
    EXPECT_EQ(value.File, home + "/a");
    EXPECT_EQ(value.Files, (std::vector<std::string> {"a", "b"}));  // no further than the keys
    for (const char* section : {"E", "F"}) {  // out of range, unknown: kept
        TColour colour = clBlue;
        ini.RWEnum(section, "TColour", cColourNames, colour);
        EXPECT_EQ(colour, clBlue);
    }
    TColour colour = clRed;
    ini.ParseString("[V]\nColour=2\n");
    ini.RWEnum("V", "TColour", cColourNames, colour);
    EXPECT_EQ(colour, clBlue);
}

TEST(TQIniFile, IndexOperationsAndRegisteredReaders)
{
    TTemporaryFolder folder;
    WriteBytes(folder.Path() + "a.ini", "[S]\r\nk=1\r\n[T]\r\nx=2\r\ny=3\r\n");
    WriteBytes(folder.Path() + "b.ini", "[S]\r\nk=5\r\n");
    TQIniFile ini(folder.Path() + "a.ini");
    EXPECT_EQ(ini.GetSectionIndex("T"), 1);
    EXPECT_EQ(ini.GetSectionIndex("U"), -1);
    EXPECT_EQ(ini.ValueCount(1), 2);
    EXPECT_EQ(ini.GetValueIndex(1, "y"), 1);
    EXPECT_EQ(ini.GetValueIndex(1, "k"), -1);
    std::string key;
    std::string value;
    EXPECT_TRUE(ini.GetKeyValue(1, 1, key, value));
    EXPECT_EQ(key + "=" + value, "y=3");
    EXPECT_FALSE(ini.GetKeyValue(1, 2, key, value));
    EXPECT_FALSE(ini.GetKeyValue(5, 0, key, value));

    std::int64_t setting = 0;
    std::string  calls;
    const int    handle = ini.RegisterRW([&](TQIniFile& AIni, bool ASave) {
        calls += ASave ? "w" : "r";
        AIni.RWNum("S", "k", setting);
    });
    EXPECT_EQ(setting, 1);  // read at once
    ini.Open(folder.Path() + "b.ini");
    EXPECT_EQ(setting, 5);  // read again from the other file
    setting = 8;
    ini.UnregisterRW(handle);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 8);  // written when unregistered
    ini.Open(folder.Path() + "a.ini");
    EXPECT_EQ(calls, "rrw");  // no longer called
}
}  // namespace app
