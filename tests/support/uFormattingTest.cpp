/*
 * Checks how numbers, sizes, durations, floats and escapes become text, and how some are read
 * back, by comparing whole results with expected strings. Most tests run a table of cases, with
 * SCOPED_TRACE naming the failing row. The TFormatting tests work on the settings that
 * RegionalSettings() hands out by reference; where a test edits them, its later checks see the
 * edit. The first test reads the process environment instead and has to put LC_ALL back itself.
 */
#include "support/uFormatting.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TFormatting = TFallbackRegionalTest;
}  // namespace

TEST(TRegionalSettings, LocaleWithoutGroupingGivesFallback)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer from getenv. After that the pointer is only
    // compared with null, which tells an unset variable from an empty one.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("LC_ALL", "C", 1);
    const TRegionalSettings settings = ReadRegionalSettings();
    if (saved != nullptr)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(settings.DecimalSeparator, ".");
    // The C locale defines no thousands separator and no grouping, so the comma and the group of
    // three can only come from the fallback.
    EXPECT_EQ(settings.ThousandSeparator, ",");
    EXPECT_EQ(settings.FirstGroupSize, 3);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");  // the process's own locale is untouched
}

TEST_F(TFormatting, DisplayNumber)
{
    struct TCase {
        std::int64_t   Value;
        // The value is an integer scaled by ten to the power of this count. A positive count keeps
        // its zeros, so 0 with 2 gives "0.00"; a negative one drops trailing zeros, so 150 with -2
        // gives "1.5" and 100 gives "1".
        int            Decimals;
        TSeparatorMode Mode;
        int            Base;
        const char*    Text;
    };
    // The last row has no positive counterpart in 64 signed bits: plain negation would overflow,
    // so its digits need an unsigned magnitude.
    const TCase cases[] = {
        {1234567, 0, smFixed, 10, "1,234,567"},
        {150, -2, smFixed, 10, "1.5"},
        {100, -2, smFixed, 10, "1"},
        {0, 2, smFixed, 10, "0.00"},
        {5, 2, smFixed, 10, "0.05"},
        {-1234, 0, smFixed, 10, "-1,234"},
        {-1234, 0, smRegional, 10, "-1,234"},
        {1234, 0, smNone, 10, "1234"},
        {123456, 2, smNone, 10, "1234.56"},
        {255, 0, smNone, 16, "FF"},
        {12345678, 4, smFixed, 10, "1,234.567,8"},  // fixed mode groups decimals too
        {999, 0, smFixed, 10, "999"},
        {std::numeric_limits<std::int64_t>::min(), 0, smFixed, 10, "-9,223,372,036,854,775,808"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DisplayNumber(c.Value, c.Decimals, c.Mode, c.Base), c.Text);
    }
    EXPECT_EQ(DisplayNumber(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatDisplayNumber(5), "5");
    EXPECT_EQ(FormatDisplayNumber(-1234), "-1,234");
    EXPECT_EQ(FormatDisplayNumber(1000u), "1,000");
    EXPECT_EQ(FormatDisplayNumber(std::uint64_t {1234567}), "1,234,567");
    EXPECT_EQ(FormatDisplayNumber(3.14159, 2), "3.14");
    // Halves go away from zero for both signs; rounding to even would give 2 and -2.
    EXPECT_EQ(FormatDisplayNumber(2.5, 0), "3");
    EXPECT_EQ(FormatDisplayNumber(-2.5, 0), "-3");
    EXPECT_EQ(FormatDisplayNumber(0.5, -2), "0.5");
    EXPECT_EQ(FormatDisplayNumber(1234.5, 2), "1,234.50");
}

TEST_F(TFormatting, RegionalSeparatorsAndSigns)
{
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = ".";
    EXPECT_EQ(DisplayNumber(std::int64_t {1234567}, 2), "12.345,67");
    EXPECT_EQ(FormatGeneral(0.25), "0,25");
    const char* signs[] = {"(1.234)", "-1.234", "- 1.234", "1.234-", "1.234 -"};
    // The array index is the NegativeNumberFormat value, so the texts must stay in the order of
    // the settings 0 to 4.
    for (int format = 0; format <= 4; ++format) {
        RegionalSettings().NegativeNumberFormat = format;
        EXPECT_EQ(FormatDisplayNumber(-1234), signs[format]);
    }
    RegionalSettings().LeadingZero = 0;
    EXPECT_EQ(DisplayNumber(std::int64_t {5}, 2), ",05");
    EXPECT_EQ(DisplayNumber(std::int64_t {5}, 2, smFixed), "0.05");
}

TEST_F(TFormatting, ByteSizes)
{
    struct TCase {
        std::uint64_t Bytes;
        const char*   Text;
    };
    // The unit is chosen before rounding: 1048575 is below 1 MiB, so it is divided by 1024, and
    // 1023.999 then rounds to "1,024 KiB" instead of moving up to "1 MiB".
    const TCase cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1,023 bytes"},
        {1024, "1 KiB"},
        {1536, "1.5 KiB"},
        {1100, "1.07 KiB"},
        {10240, "10 KiB"},
        {1048575, "1,024 KiB"},
        {1048576, "1 MiB"},
        {1342177280, "1.25 GiB"},
        {std::numeric_limits<std::uint64_t>::max(), "16 EiB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatByteSize(c.Bytes), c.Text);
    }
    EXPECT_EQ(ByteSizeText(1023, smNone), "1023 bytes");
}

TEST_F(TFormatting, DecimalUnits)
{
    // The count may pass a thousand before the unit changes: 2500000000 is 2,500 M, not a number
    // of G. Halves round up, as 1499.5 k does to 1,500 k.
    EXPECT_EQ(DecimalUnitText(999999, smFixed), "999,999");
    EXPECT_EQ(DecimalUnitText(1000000, smFixed), "1,000 k");
    EXPECT_EQ(DecimalUnitText(1499500, smFixed), "1,500 k");
    EXPECT_EQ(DecimalUnitText(2500000000ULL, smFixed), "2,500 M");
    EXPECT_EQ(DecimalUnitText(3000000000000ULL, smFixed), "3,000 G");
    EXPECT_EQ(DecimalUnitText(4000000000000000ULL, smFixed), "4,000 T");
}

TEST_F(TFormatting, Durations)
{
    struct TCase {
        std::int64_t   Milliseconds;
        int            Format;
        int            Decimals;
        bool           Padding;
        TSeparatorMode Mode;
        const char*    Text;
    };
    // Format 0 writes bare seconds below a minute, 1 adds hours only when needed, 2 and 3 write
    // them even when zero, and 4 splits off larger units. Zero units are skipped: 400 days are 365
    // + 5 * 7, so no days appear. Fractions are cut, not rounded. In the last row over a million
    // hours are capped at 999:59:59.999.
    const TCase cases[] = {
        {59999, 0, 3, false, smFixed, "59"},
        {60000, 0, 0, false, smFixed, "1:00"},
        {3723004, 1, 2, false, smFixed, "1:02:03.00"},
        {3723004, 3, 3, false, smFixed, "01:02:03.004"},
        {5000, 1, 0, true, smFixed, "    0:05"},
        {5000, 1, 1, false, smFixed, "0:05.0"},
        {5000, 2, 0, true, smFixed, " 0:00:05"},
        {360000000, 3, 0, false, smFixed, "100:00:00"},
        {-61000, 1, 0, false, smFixed, "-1:01"},
        {90061001, 4, 3, false, smFixed, "1 day; 1:01:01.001"},
        {90061001, 4, 3, false, smRegional, "1 day;1:01:01.001"},
        {(400LL * 24 + 2) * 3600000, 4, 0, false, smFixed, "1 year; 5 weeks; 2:00:00"},
        {2LL * 86400000, 4, 0, false, smFixed, "2 days; 0:00:00"},
        {4294967295LL * 1000, 2, 3, false, smFixed, "999:59:59.999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DurationText(c.Milliseconds, c.Format, c.Decimals, c.Padding, c.Mode), c.Text);
    }
    EXPECT_EQ(FormatDuration(90061001, true), "1 day;1:01:01.001");
    EXPECT_EQ(FormatDuration(1500, false), "0:00:01");
}

TEST_F(TFormatting, FloatTexts)
{
    EXPECT_EQ(FloatText(0.000012345, 5, 20, emAlways), "12345e-9");
    EXPECT_EQ(FloatText(0.000012345, 5, 20), "0.000012345");
    EXPECT_EQ(FloatText(0.000012345, 5, 5), "0.00001");
    EXPECT_EQ(FloatText(1.5e12, 16, 3), "15e11");
    EXPECT_EQ(FloatText(1.5e9, 16, 3), "1500000000");
    // 2.25 is exact in binary, so this is a true tie and goes to the even digit, while
    // FormatDisplayNumber rounds ties away from zero.
    EXPECT_EQ(FloatText(-2.25, 16, 1), "-2.2");
    EXPECT_EQ(FloatText(2.0 / 3.0, 3, 10), "0.667");
    EXPECT_EQ(FloatText(std::numeric_limits<double>::quiet_NaN(), 5, 5), "NAN");
    EXPECT_EQ(FloatText(-std::numeric_limits<double>::infinity(), 5, 5), "-INF");
    EXPECT_EQ(FormatGeneral(0.25), "0.25");
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral(1e-7), "1e-07");
    EXPECT_EQ(FormatGeneral(1234567.0), "1234567");
}

TEST_F(TFormatting, ReadInteger)
{
    struct TCase {
        const char*  Text;
        std::int64_t Value;
        std::size_t  End;
    };
    // Each minus flips the sign, so "--5" is 5. Beyond the 64-bit range the value stays at the
    // limit while the position still passes the remaining digits; 18446744073709551617 is 2^64 + 1
    // and would otherwise wrap to 1.
    const TCase cases[] = {
        {"  --5x", 5, 5}, {"+-3", -3, 3}, {"abc", 0, 0}, {"\t42 7", 42, 3}, {"", 0, 0},
        {"9223372036854775807", INT64_MAX, 19}, {"18446744073709551617", INT64_MAX, 20},
        {"-9223372036854775808", INT64_MIN, 20}, {"-99999999999999999999x", INT64_MIN, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::size_t position = 0;
        EXPECT_EQ(ReadInteger(c.Text, position), c.Value);
        EXPECT_EQ(position, c.End);
    }
}

TEST_F(TFormatting, Placeholders)
{
    EXPECT_EQ(FormatPlaceholders("File %1 not found in %2.", {"a.txt", "/tmp"}),
              "File 'a.txt' not found in '/tmp'.");
    EXPECT_EQ(FormatPlaceholders("%2%1", {"x", "y"}), "'y''x'");
    EXPECT_EQ(FormatPlaceholders("%3 and 100%", {"x", "y"}), "%3 and 100%");
    EXPECT_EQ(FormatPlaceholders("%10", {"a"}), "'a'0");
    EXPECT_EQ(FormatPlaceholders("%1", {"%1"}), "'%1'");  // inserted text is not scanned again
}

TEST_F(TFormatting, Escaping)
{
    struct TCase {
        std::string Text;
        bool        KeepOther;
        std::string Escaped;
    };
    // With KeepOther false, U+00E9 becomes octal 351 and a character beyond U+FFFF becomes a
    // surrogate pair, which UnescapeText has to join again into one four-byte sequence.
    const TCase cases[] = {
        {"a\tb\nc\\d\x1B", true, "a\\tb\\nc\\\\d\\e"},
        {"\a\b\v\f\r", true, "\\a\\b\\v\\f\\r"},
        {"caf\xC3\xA9 \x01", true, "caf\xC3\xA9 \x01"},
        {"caf\xC3\xA9 \x01~\x7F", false, "caf\\351 \\001~\x7F"},
        {"\xE2\x82\xAC", false, "\\u20AC"},
        {"\xF0\x9F\x98\x80", false, "\\uD83D\\uDE00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Escaped);
        EXPECT_EQ(EscapeText(c.Text, c.KeepOther), c.Escaped);
        EXPECT_EQ(UnescapeText(c.Escaped), c.Text);
    }
    EXPECT_EQ(UnescapeText("\\x41\\101\\E\\q\\'\\\"\\u00e9z"), "AA\x1Bq'\"\xC3\xA9z");
}

TEST_F(TFormatting, SmallTextUtilities)
{
    EXPECT_EQ(IdentifierToWords("FileVersion"), "File Version");
    EXPECT_EQ(IdentifierToWords("EMail"), "E Mail");
    EXPECT_EQ(IdentifierToWords("OriginalFilename"), "Original Filename");
    EXPECT_EQ(IdentifierToWords("ABCDef_ghi"), "ABC Def ghi");
    EXPECT_EQ(Trim("\xC2\xA0 \t x y\r\n\0"), "x y");
    // The explicit length keeps the NUL in the string; built from the bare literal, it would end
    // before it.
    EXPECT_EQ(Trim(std::string(" a\0", 3)), "a");
    EXPECT_EQ(PadBoth("ab", 5), " ab  ");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
    EXPECT_EQ(FirstUpper("fATAL eRROR"), "Fatal error");
    EXPECT_EQ(Plural(1), "");
    EXPECT_EQ(Plural(0), "s");
    // Digits beyond the width are cut from the left, which is what makes a two-digit year out of a
    // full one.
    EXPECT_EQ(ZeroPadded(12345, 4), "2345");
    EXPECT_EQ(ZeroPadded(7, 3), "007");
    EXPECT_TRUE(SameText("LoggingLevel", "logginglevel"));
    EXPECT_EQ(RoundToUInt64(-3.0), 0u);
    // The result stops at the limit, since converting an out-of-range double to an integer is
    // undefined in C++.
    EXPECT_EQ(RoundToUInt64(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(RoundHalfAway(-0.5), -1);
}
}  // namespace app
