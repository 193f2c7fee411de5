/*
 * Checks that an INI file is read in any supported form and that a save keeps everything the
 * program did not change. Tests without a file go through ParseString or ParseBytes and compare
 * AsString or AsBytes. Tests with a file work in a temporary folder: destroying a TQIniFile saves
 * its pending changes, so the inner blocks matter, and the file is read back after them. The error
 * report is one callback shared by all objects, so a test that sets it puts nullptr back at its
 * end.
 */
#include "support/uQIniFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
// The UTF-8 byte order mark, which a save has to keep at the start of the file.
constexpr const char* cMark = "\xEF\xBB\xBF";

// Puts the file at a fixed moment in the past, so a later write shows as a changed time without
// any waiting.
void SetModified(const std::string& AFileName, std::time_t ATime)
{
    utimbuf times {ATime, ATime};
    utime(AFileName.c_str(), &times);
}
}  // namespace

TEST(TQIniFile, ParsesAndWritesTheTextFormat)
{
    TQIniFile         ini;
    // The text mixes all three line ends, has a line before the first section, repeats section A
    // and breaks off inside the last header.
    const std::string text = "ignored=1\r\n[A]\r\nx=1=2\nplain\r\n\r\n[B]\rk=\n[A]\nx=other\n[C";
    ini.ParseString(text);
    // The value starts after the first equals sign, so it may contain more of them. The first
    // section A wins over the later one, where x is other.
    EXPECT_EQ(ini.ReadString("A", "x", "?"), "1=2");
    // A line without an equals sign is a key with an empty value, so the default is not used.
    EXPECT_EQ(ini.ReadString("A", "plain", "?"), "");
    EXPECT_EQ(ini.ReadString("a", "x", "?"), "?");  // names are case-sensitive
    EXPECT_EQ(ini.ReadString("B", "k", "?"), "");
    EXPECT_FALSE(ini.ValueExists("A", "ignored"));
    // Repeated sections count one by one: A, B, A and C.
    EXPECT_EQ(ini.SectionCount(), 4);
    EXPECT_EQ(ini.GetSectionName(3), "C");
    EXPECT_EQ(ini.AsString(), text);
    // Both sections named A go, with their keys. Removing only the first would make the second one
    // visible to later reads.
    ini.DeleteSection("A");
    ini.WriteString("D", "k", "v");
    ini.WriteString("B", "k", "w");
    // The file's first line end serves the new lines, and the last line gets one.
    EXPECT_EQ(ini.AsString(), "ignored=1\r\n[B]\rk=w\n[C\r\n\r\n[D]\r\nk=v\r\n");
    EXPECT_TRUE(ini.SectionExists("C"));
    ini.EraseSection("C");
    EXPECT_FALSE(ini.SectionExists("C"));
}

// Hand-written files: a change touches its own line only; comments, blank lines, lines before the
// first section, unknown keys, spacing and line ends stay byte for byte.
TEST(TQIniFile, KeepsWhatItDoesNotChange)
{
    const std::string mine = "; my settings, kept by hand\n\n[Statistics]\nRunCount=10\n\n[Mine]\n"
                             "; a comment line\nKey = spaced value\n# hash comment\n";
    // Each row is parsed, compared with its own bytes, changed and compared again. A deleted
    // section takes the comments among its keys with it, but a comment after its last key belongs
    // to what follows, as "; mine" does. Deleting the last section also removes the empty lines
    // before it, so repeated adding and deleting does not pile them up.
    const struct {
        const char*                      Name;
        std::string                      Before;
        std::function<void(TQIniFile&)>  Change;
        std::string                      After;
    } cases[] = {
        {"a value in place, keys added after the last key", mine,
         [](TQIniFile& AIni) {
             AIni.WriteInteger("Statistics", "RunCount", 11);
             // The new key goes directly after the last key of the section, before the empty line
             // that separates it from the next one.
             AIni.WriteString("Statistics", "Version", "1");
             AIni.WriteString("Mine", "Key", "new");
         },
         "; my settings, kept by hand\n\n[Statistics]\nRunCount=11\nVersion=1\n\n[Mine]\n"
         "; a comment line\nKey = new\n# hash comment\n"},
        {"a new section at the end, after an empty line", "[A]\r\n\tk\t=\t1\t\r\nlast",
         [](TQIniFile& AIni) {
             // Only the value text is replaced; the tabs around the key, the equals sign and the
             // value stay.
             AIni.WriteString("A", "k", "2");
             // The last line has no line end, so it must get one first; otherwise the new header
             // would be joined to it.
             AIni.WriteString("B", "n", "3");
         },
         "[A]\r\n\tk\t=\t2\t\r\nlast\r\n\r\n[B]\r\nn=3\r\n"},
        {"the first of repeated sections and keys", "[A]\nk=1\nk=2\n[A]\nk=3\n",
         [](TQIniFile& AIni) { AIni.WriteString("A", "k", "9"); }, "[A]\nk=9\nk=2\n[A]\nk=3\n"},
        {"a section deleted with its keys; a comment after them stays",
         "[Statistics]\r\n; counts\r\nRunCount=1\r\n\r\n; mine\r\n[Mine]\r\nx=1\r\n",
         [](TQIniFile& AIni) { AIni.DeleteSection("Statistics"); }, "; mine\r\n[Mine]\r\nx=1\r\n"},
        {"the last section deleted with the empty lines before it",
         "\r\n[Other]\r\nx=1\r\n\r\n[Statistics]\r\nRunCount=1\r\n",
         [](TQIniFile& AIni) { AIni.DeleteSection("Statistics"); }, "\r\n[Other]\r\nx=1\r\n"},
        {"a key deleted, its neighbours kept", "[A]\n; about k\nk=1\nplain\n",
         [](TQIniFile& AIni) {
             AIni.DeleteValue("A", "k");
             // A key that stood without an equals sign gets one along with its value.
             AIni.WriteString("A", "plain", "v");
         },
         "[A]\n; about k\nplain=v\n"},
        {"code-page text that a change would make read as UTF-8 becomes UTF-8", "[A]\r\nk=\xFC\r\nx=\xC3\xBC\r\n",
         [](TQIniFile& AIni) { AIni.WriteString("A", "k", "v"); }, "[A]\r\nk=v\r\nx=\xC3\x83\xC2\xBC\r\n"},
        {"the same value written: nothing changes", mine,
         [](TQIniFile& AIni) { AIni.WriteString("Mine", "Key", "spaced value"); }, mine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQIniFile ini;
        ASSERT_TRUE(ini.ParseBytes(c.Before));
        // Parsing alone must not alter a byte, or a later save would change lines nobody touched.
        EXPECT_EQ(ini.AsBytes(), c.Before);
        // In the code-page row the byte FC makes the text invalid as UTF-8, so C3 BC reads as two
        // characters. Once FC is gone, the rest would be valid UTF-8 and read as one character.
        // The text is therefore turned into UTF-8, where the same two characters are C3 83 C2 BC.
        c.Change(ini);
        EXPECT_EQ(ini.AsBytes(), c.After);
    }
    TQIniFile ini;
    ini.ParseString(mine);
    EXPECT_EQ(ini.ReadString("Mine", "Key", ""), "spaced value");
    EXPECT_EQ(ini.SectionKeys("Mine"), std::vector<std::string> {"Key"});  // comments are no keys
}

// A number beyond its type's range is reported and taken as the nearest value; a counter at the
// largest value stays there.
TEST(TQIniFile, NumbersOutOfRangeAreReportedAndClamped)
{
    // Static because the callback captures nothing and could not reach an ordinary local. It is
    // cleared first, since it outlives the test when the tests are repeated in one process.
    static std::vector<std::string> reports;
    reports.clear();
    SetIniErrorReport([](TMessageLevel ALevel, const std::string& AText) {
        EXPECT_EQ(ALevel, mlWarning);
        reports.push_back(AText);
    });
    TQIniFile ini;
    ini.ParseString("[S]\nmax=18446744073709551615\nover=18446744073709551616\nnegative=-5\n"
                    "big=99999999999999999999\nsmall=-99999999999999999999\nmin=-9223372036854775808\n"
                    "wide=70000\nhuge=1e999\n");
    // The largest value itself is in range and gives no report; the next key is larger by one.
    EXPECT_EQ(ini.ReadUInt64("S", "max", 0), UINT64_MAX);
    EXPECT_EQ(ini.ReadUInt64("S", "over", 0), UINT64_MAX);
    // A negative number for an unsigned read is out of range, so the nearest value 0 is taken and
    // not the default 7.
    EXPECT_EQ(ini.ReadUInt64("S", "negative", 7), 0u);
    EXPECT_EQ(ini.ReadInteger("S", "big", 0), INT64_MAX);
    EXPECT_EQ(ini.ReadInteger("S", "small", 0), INT64_MIN);
    EXPECT_EQ(ini.ReadInteger("S", "min", 0), INT64_MIN);
    std::int16_t narrow = 0;
    // The stored 70000 fits the 64-bit read but not the 16-bit variable, so the limit of the
    // variable's own type applies: 32767.
    ini.RWNum("S", "wide", narrow);
    EXPECT_EQ(narrow, 32767);
    // An infinite value has no nearest number to take, so here the default is used.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "huge", 2.5), 2.5);
    std::uint64_t count = 1;
    // Adding 1 to the largest value would wrap to 0 and lose the count.
    ini.ReadAndIncrementOrWrite("S", "max", count);
    EXPECT_EQ(count, UINT64_MAX);
    // The reports come in the order of the reads. The keys max and min are absent because they lie
    // exactly on the limits, and the file name is empty because the text was parsed from a string.
    EXPECT_EQ(reports, (std::vector<std::string> {
                           "Number out of range in , section 'S', key 'over': '18446744073709551616' "
                           "(18446744073709551615 is taken)",
                           "Number out of range in , section 'S', key 'negative': '-5' (0 is taken)",
                           "Number out of range in , section 'S', key 'big': '99999999999999999999' "
                           "(9223372036854775807 is taken)",
                           "Number out of range in , section 'S', key 'small': '-99999999999999999999' "
                           "(-9223372036854775808 is taken)",
                           "Number out of range in , section 'S', key 'wide': '70000' (32767 is taken)",
                           "Number out of range in , section 'S', key 'huge': '1e999' (2.5 is taken)",
                       }));
    // Later tests must not add their reports to this list.
    SetIniErrorReport(nullptr);
}

// A read-only file and a symbolic link to nothing are reported once and never written; nothing
// is created where the link points.
TEST(TQIniFile, ReadOnlyFilesAndDanglingLinksAreKept)
{
    static std::vector<std::string> reports;
    reports.clear();
    SetIniErrorReport([](TMessageLevel, const std::string& AText) { reports.push_back(AText); });
    TTemporaryFolder  folder;
    const std::string readOnly = folder.Path() + "ro.ini";
    const std::string link     = folder.Path() + "link.ini";
    WriteBytes(readOnly, "[A]\nk=1\n");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // The target is relative, so it is resolved from the folder of the link, as the full path in
    // the report shows.
    ASSERT_EQ(symlink("missing/gone.ini", link.c_str()), 0);
    for (const std::string& name : {readOnly, link}) {
        TQIniFile ini(name);
        EXPECT_FALSE(ini.Writable());
        // The change is made in memory; the refusal shows only when the file is to be updated.
        ini.WriteString("A", "k", "2");
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadBytes(readOnly), "[A]\nk=1\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "missing"));
    // One report for each file, although both an update and the destruction of the object follow
    // the opening.
    EXPECT_EQ(reports, (std::vector<std::string> {
                           "Read-only file: " + readOnly
                               + " (the file is left as it is, and settings are not saved to it)",
                           "The symbolic link " + link + " names " + folder.Path()
                               + "missing/gone.ini, which does not exist (the file is left as it is, "
                                 "and settings are not saved to it)",
                       }));
    SetIniErrorReport(nullptr);
}

TEST(TQIniFile, ValueForms)
{
    TQIniFile ini;
    ini.ParseString("[S]\nn=1,234\nneg=--+-7\nempty=\nword=abc\nf=0.25\nb0=0\nb2=2\nbig=18446744073709551615\n");
    struct TCase {
        const char*  Key;
        std::int64_t Value;
    };
    // The comma in 1,234 is skipped as a separator, and the three minus signs of neg leave it
    // negative. An empty or missing value gives the default, but a word gives 0.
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
    // Unlike the integer read, which gives 0 for a word, the floating-point read returns the
    // default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "word", 1.5), 1.5);

    TQIniFile out;
    out.WriteInteger("S", "i", -12);
    out.WriteUInt64("S", "u", 18446744073709551615ULL);  // in full: no rounding through floats
    out.WriteBool("S", "b", true);
    out.WriteFloat("S", "f", 0.1);
    out.WriteFloat("S", "g", 1e20);
    // A text without any line end to copy gets CRLF, and a new section is preceded by an empty
    // line even when nothing stands before it.
    EXPECT_EQ(out.AsString(), "\r\n[S]\r\ni=-12\r\nu=18446744073709551615\r\nb=1\r\nf=0.1\r\ng=1e+20\r\n");
}

TEST(TQIniFile, ReadAndIncrementOrWrite)
{
    TQIniFile ini;
    ini.ParseString("[Statistics]\nRunCount=5\nRunTime=1,000\n");
    std::uint64_t runCount = 1;
    std::uint64_t runTime  = 10;
    std::uint64_t missing  = 3;
    // In reading mode the stored number is added to the variable: 1 + 5 = 6, and 10 + 1,000 =
    // 1010. The file text is not changed.
    ini.ReadAndIncrementOrWrite("Statistics", "RunCount", runCount);
    ini.ReadAndIncrementOrWrite("Statistics", "RunTime", runTime);
    ini.ReadAndIncrementOrWrite("Statistics", "ReadCount", missing);
    EXPECT_EQ(runCount, 6u);
    EXPECT_EQ(runTime, 1010u);
    EXPECT_EQ(missing, 3u);  // a missing key adds nothing
    EXPECT_FALSE(ini.ValueExists("Statistics", "ReadCount"));
    ini.SetSave(true);
    // In saving mode the variable replaces the stored number and is not added to it: 6 is written
    // over 5, and the variable stays 6.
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
        // Reading alone leaves nothing to save, so the file time below has to stay as it was.
        EXPECT_TRUE(ini.FileSaved());
    }
    EXPECT_EQ(FileLastWriteTime(name), 1000000000);
    {
        TQIniFile ini(name);
        ini.WriteString("A", "k", "v");  // written, but the same text
        // The write call clears the flag even when the text is the same. The unchanged time below
        // shows that the save itself is still skipped.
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

// Every encoding a user's file may come in is read, and a save keeps it: the lines the program
// does not change keep their bytes, a new line is written in the file's encoding.
TEST(TQIniFile, ReadsEveryEncodingAndKeepsIt)
{
    // Texts with zero bytes are given a length, since a plain literal would end at the first of
    // them. The literals are split before the digit 1 because \01 would be read as one octal
    // escape.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Value;  // of key k in section A, as UTF-8
        std::string Added;  // the bytes a new key n=1 appends
    } cases[] = {
        {"Latin-1 without a mark", "[A]\r\nk=M\xFCller\r\n", "M\xC3\xBCller", "n=1\r\n"},
        {"Windows-1252 without a mark", "[A]\nk=\x80 \x93x\x94\n", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D",
         "n=1\n"},
        {"undefined Windows-1252 byte", "[A]\r\nk=\x81\r\n", "\xC2\x81", "n=1\r\n"},
        {"UTF-8 without a mark", "[A]\r\nk=M\xC3\xBCller\r\n", "M\xC3\xBCller", "n=1\r\n"},
        {"marked UTF-8 with one broken byte", "\xEF\xBB\xBF[A]\r\nk=\xC3\xBC\xFC\r\n", "\xC3\xBC\xC3\xBC",
         "n=1\r\n"},
        {"UTF-16LE", std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xFC\0", 16), "\xC3\xBC",
         std::string("\n\0n\0=\0" "1\0\n\0", 10)},
        {"UTF-16BE with a lone surrogate", std::string("\xFE\xFF\0[\0A\0]\0\n\0k\0=\xD8\x00\0x", 18),
         "\xEF\xBF\xBDx", std::string("\0\n\0n\0=\0" "1\0\n", 10)},
    };
    TTemporaryFolder  folder;
    const std::string name = folder.Path() + "e.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(name, c.Bytes);
        {
            TQIniFile ini(name);
            // Bytes that do not decode still give a value: a broken byte in marked UTF-8 is read
            // as a single code-page character, and a lone surrogate becomes U+FFFD.
            EXPECT_EQ(ini.ReadString("A", "k", "missing"), c.Value);
            EXPECT_EQ(ini.AsBytes(), c.Bytes);
            // For the lone surrogate this matters most: the value read is U+FFFD, so writing it
            // out again would replace the original bytes for good.
            ini.WriteString("A", "k", c.Value);  // the same value: the line keeps its bytes
            EXPECT_EQ(ini.AsBytes(), c.Bytes);
            ini.WriteString("A", "n", "1");
        }
        // The UTF-16BE text had no line end after its last line, so the bytes added there begin
        // with one.
        EXPECT_EQ(ReadBytes(name), c.Bytes + c.Added);
        // A second object reads the saved file afresh, which proves that its encoding is still
        // recognised with the new line in it.
        TQIniFile again(name);
        EXPECT_EQ(again.ReadString("A", "k", "missing"), c.Value);
        EXPECT_EQ(again.ReadString("A", "n", "missing"), "1");
    }
    // A half unit at the end of UTF-16 text becomes U+FFFD, as it reads, once a line follows it.
    WriteBytes(name, std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0y\0!", 17));
    {
        TQIniFile ini(name);
        // The text has 17 bytes: the mark, seven full units and a single byte that completes no
        // unit.
        EXPECT_EQ(ini.ReadString("A", "k", ""), "y\xEF\xBF\xBD");
        ini.WriteString("A", "n", "1");
    }
    // Kept as it was, the odd byte would pair with the first byte of the new line and shift every
    // unit after it. FD FF takes its place, which makes 28 bytes.
    EXPECT_EQ(ReadBytes(name), std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0y\0\xFD\xFF\n\0n\0=\0" "1\0\n\0", 28));
}

// A file that cannot be read as an INI file is reported, taken as empty and never written: the
// next save must not overwrite what the user has there. Nothing here may wait on the file.
TEST(TQIniFile, UnreadableFileIsReportedAndKept)
{
    TTemporaryFolder folder;
    const struct {
        const char* Name;
        std::string Bytes;
    } corrupt[] = {
        {"binary", std::string("[A]\r\nk=\0\x01", 8)},
        {"a charset we do not read", "\x2B\x2F\x76\x38[A]"},
    };
    // The reports are expected here and their text is not checked, so they are dropped.
    SetIniErrorReport([](TMessageLevel, const std::string&) {});
    for (const auto& c : corrupt) {
        SCOPED_TRACE(c.Name);
        const std::string name = folder.Path() + "c.ini";
        WriteBytes(name, c.Bytes);
        {
            TQIniFile ini(name);
            EXPECT_EQ(ini.SectionCount(), 0);
            // The default shows that the file was taken as empty and that no part of it was used.
            EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
            ini.WriteString("A", "k", "1");
            EXPECT_FALSE(ini.UpdateFile());
        }
        EXPECT_EQ(ReadBytes(name), c.Bytes);
    }
    // Larger than any INI file of ours: not read into memory (a sparse file takes no disk).
    const std::string huge = folder.Path() + "huge.ini";
    WriteBytes(huge, "[A]\r\nk=5\r\n");
    // Extends the file to 17 MiB. The key k=5 stays at its start, so a partial read would give 5
    // below and not the default.
    ASSERT_EQ(truncate(huge.c_str(), 17 << 20), 0);
    {
        TQIniFile ini(huge);
        EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
        ini.WriteString("A", "k", "1");
    }
    // The unchanged size shows that the write above was dropped when the object was destroyed.
    EXPECT_EQ(FileSize(huge), 17u << 20);
    EXPECT_EQ(ReadBytes(huge).substr(0, 10), "[A]\r\nk=5\r\n");
    // A folder of that name stays a folder; a FIFO is neither waited on nor replaced.
    const std::string directory = folder.Path() + "dir.ini";
    const std::string fifo      = folder.Path() + "fifo.ini";
    std::filesystem::create_directory(directory);
    // Opening a FIFO for reading normally blocks until a writer opens it, and none comes here, so
    // the test would hang if the file type were not considered.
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
    SetIniErrorReport(nullptr);
}

// Saving through a symbolic link writes the file it names, keeps its permission bits and
// leaves the link a link.
TEST(TQIniFile, SavesThroughASymbolicLink)
{
    TTemporaryFolder  folder;
    const std::string target = folder.Path() + "real/m.ini";
    const std::string link   = folder.Path() + "m.ini";
    std::filesystem::create_directory(folder.Path() + "real");
    WriteBytes(target, "[A]\r\nk=1\r\n");
    // These bits are narrower than the usual ones for a new file, so a save that did not carry
    // them over would show.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/m.ini", link.c_str()), 0);
    {
        TQIniFile ini(link);
        EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
        ini.WriteInteger("A", "k", 2);
    }
    // A save that renamed a new file over the link name would have replaced the link and left the
    // target with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[A]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask removes the file type and leaves the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // The distance between the iterators is the number of entries in the folder, and only the
    // target may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() + "real"),
                            std::filesystem::directory_iterator()),
              1);  // no temporary copy left behind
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
        // The object knows nothing of k=5, so saving this would replace the user's text with the
        // program's own.
        ini.WriteString("A", "k", "1");
    }
    // The permission is given back only so that the test itself can read the file.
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
    // Both reads add to the same variable, which starts at 0: 2 from the main file and 3 from the
    // local one.
    mainIni.ReadAndIncrementOrWrite("Statistics", "RunCount", count);
    localIni.ReadAndIncrementOrWrite("Statistics", "RunCount", count);
    EXPECT_EQ(count, 5u);
    // Switched over only after both reads; in saving mode the next call stores the sum instead of
    // adding to it.
    localIni.SetSave(true);
    localIni.ReadAndIncrementOrWrite("Statistics", "RunCount", ++count);
    // If the old section stayed, its 2 runs would be added to the local count again at the next
    // read.
    mainIni.EraseSection("Statistics");
    EXPECT_EQ(localIni.AsString(), "[Statistics]\nRunCount=6\n");
    EXPECT_EQ(mainIni.AsString(), "[Other]\nx=1\n");
}
}  // namespace app
