// The typed values of the INI file: every form written and read back, lenient reading, the
// index operations and registered readers and writers.
#include "support/uQIniFile.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/uProjectInfo.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
enum TColour { clRed, clGreen, clBlue };
// The order must follow TColour, since a name's position is the value it stands for; reading the
// stored number 2 as clBlue relies on the same match.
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
    // Compares the members exactly, floating-point ones included, so the round trip passes only if
    // the stored text restores the very same values.
    bool operator==(const TAllForms&) const = default;
};

// One sequence of calls serves both directions: after SetSave(true) on AIni it stores the fields
// of AValue, otherwise it fills them, and what a field already holds serves as its default.
void RWAllForms(TQIniFile& AIni, TAllForms& AValue)
{
    AIni.RWDate("V", "Date", AValue.Date);
    AIni.RWTime("V", "Time", AValue.Time);
    AIni.RWDateTime("V", "DateTime", AValue.DateTime);
    AIni.RWDateTime("V", "DayZero", AValue.DayZero);
    // The key drops the leading T of the type name, so this is stored as Colour=clBlue.
    AIni.RWEnum("V", "TColour", cColourNames, AValue.Colour);
    AIni.RWPoint("V", "Point", AValue.Point);
    AIni.RWRect("V", "Rect", AValue.Rect);
    AIni.RWMultilineString("V", "Lines", AValue.Lines);
    AIni.RWFileName("V", "File", AValue.File);
    AIni.RWNum("V", "Small", AValue.Small);
    AIni.RWNum("V", "Port", AValue.Port);
    AIni.RWNum("V", "Ratio", AValue.Ratio);
    // These forms take a getter for the value to store and a setter for the value read, so they
    // also suit values that cannot be passed by reference.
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
    // Line ends, tab and backslash are stored as escapes, because a raw line end would cut the
    // value off after "first".
    written.Lines    = "first\r\nsecond\ttab \\ end";
    written.File     = "/home/user/my games/a b.pgn";
    written.Files    = {"x.ini", "", "/y z"};
    written.Small    = -128;
    written.Port     = 65535;
    // Must be written with float precision: widened to double, 0.1f would print as
    // 0.10000000149011612 instead of 0.1.
    written.Ratio    = 0.1f;
    written.Signed   = INT64_MIN;
    written.Float    = 1.0 / 3.0;
    written.Flag     = true;
    // An equals sign inside a value must survive, so only the first one on a line separates key
    // and value.
    written.Name     = "a=b";

    TQIniFile out;
    // The shorter list must replace the longer one completely: Count drops from 5 to 3, key 0 is
    // overwritten, and keys 3 and 4 disappear.
    out.ParseString("[Files]\nCount=5\n0=old\n3=stale\n4=stale\n");  // a longer list stored before
    out.SetSave(true);
    RWAllForms(out, written);
    const std::string text = out.AsString();
    // The stored text's line ends serve the new lines too.
    EXPECT_EQ(text,
              "[Files]\nCount=3\n0=x.ini\n1=\n2=/y z\n"
              "\n[V]\nDate=2024-02-29\nTime=13:05:09.007\nDateTime=2001-12-31 23:59:59\n"
              "DayZero=1899-12-30 12:00:00\nColour=clBlue\nPoint=-3;4\nRect=1;2;300;-400\n"
              "Lines=first\\r\\nsecond\\ttab \\\\ end\nFile=/home/user/my games/a b.pgn\n"
              "Small=-128\nPort=65535\nRatio=0.1\nSigned=-9223372036854775808\n"
              "Float=0.3333333333333333\nFlag=1\nName=a=b\n");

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
    // Starting values other than zero tell a kept default from a field that was reset.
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
    // Two parts are minutes and seconds, so 1:30 is 90 seconds or 90000 ms; as hours and minutes
    // it would give 5400000.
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
    // Indexes start at 0, so with two values in the section 2 is just past the end; a bad index
    // returns false.
    EXPECT_FALSE(ini.GetKeyValue(1, 2, key, value));
    EXPECT_FALSE(ini.GetKeyValue(5, 0, key, value));

    std::int64_t setting = 0;
    std::string  calls;
    // The callback refers to setting and calls, which are destroyed before ini because they are
    // declared after it, so it has to be unregistered while they still exist.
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
    // The single w comes from UnregisterRW: opening b.ini only read, and opening a.ini afterwards
    // added nothing.
    EXPECT_EQ(calls, "rrw");  // no longer called
}
}  // namespace app
