// Dates, times, float texts and the small text and arithmetic helpers of the formatting module.
#include "support/uFormatting.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TDateTimeTexts = TFallbackRegionalTest;
using TTextHelpers   = TFallbackRegionalTest;
}  // namespace

TEST_F(TDateTimeTexts, WrittenInFixedAndRegionalForms)
{
    const TDateTime leapDay = EncodeDate(2024, 2, 29);
    EXPECT_EQ(leapDay, 45351);  // days since 30 December 1899
    struct TCase {
        TDateTime   Value;
        int         Digits;
        const char* Date;
        const char* Time;
        const char* DateTime;
    };
    // Zero means no date, so its date texts are empty, while a value out of range gives "unknown"
    // without a time. The two rows near midnight show the order of steps: the value is first
    // rounded to whole milliseconds, then cut to the digits asked for. So 999.4 ms gives .9 with
    // one digit, but 999.6 ms becomes 1000 and carries into 1 March.
    const TCase cases[] = {
        {0, 3, "", "00:00:00.000", ""},
        {leapDay + EncodeTime(13, 5, 9, 7), 3, "2024-02-29", "13:05:09.007", "2024-02-29 13:05:09.007"},
        {leapDay + EncodeTime(13, 5, 9, 7), 0, "2024-02-29", "13:05:09", "2024-02-29 13:05:09"},
        {leapDay + EncodeTime(23, 59, 59, 999) + 0.4 / cMillisecondsPerDay, 1, "2024-02-29",
         "23:59:59.9", "2024-02-29 23:59:59.9"},
        {leapDay + EncodeTime(23, 59, 59, 999) + 0.6 / cMillisecondsPerDay, 2, "2024-03-01",
         "00:00:00.00", "2024-03-01 00:00:00.00"},  // rounds into the next day
        {leapDay + 0.5 + 0.25 / cMillisecondsPerDay, 5, "2024-02-29", "12:00:00.00025",
         "2024-02-29 12:00:00.00025"},  // digits beyond the millisecond are cut
        {EncodeDate(1, 1, 1), 0, "0001-01-01", "00:00:00", "0001-01-01 00:00:00"},
        {1e300, 0, "unknown", "00:00:00", "unknown"},
        {-693594, 0, "unknown", "00:00:00", "unknown"},  // the day before 1 January of year 1
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DateTime);
        EXPECT_EQ(DateText(c.Value, smFixed), c.Date);
        EXPECT_EQ(TimeText(c.Value, c.Digits, smFixed), c.Time);
        EXPECT_EQ(DateTimeText(c.Value, c.Digits, smFixed), c.DateTime);
    }
    // The C locale's forms stand for the regional ones here; the value out of range has none.
    TEnvironmentVariable locale("LC_ALL", "C");
    // Encoded with no milliseconds, so the time written with 0 digits below loses nothing and
    // reads back as (13 * 3600 + 5 * 60 + 9) * 1000 = 47109000.
    const TDateTime      value = leapDay + EncodeTime(13, 5, 9, 0);
    EXPECT_NE(DateTimeText(value, 3, smRegional).find("13"), std::string::npos);
    EXPECT_EQ(DateTimeText(1e300, 3, smRegional), "unknown");
    EXPECT_EQ(ReadDate(DateText(value, smRegional), true), leapDay);
    EXPECT_EQ(ReadTime(TimeText(value, 0, smRegional), true), 47109000);
}

TEST_F(TDateTimeTexts, ReadBack)
{
    const TDateTime leapDay   = EncodeDate(2024, 2, 29);
    const int       thisYear  = DecodeDateTime(Now()).Year;
    const TDateTime lastYear  = EncodeDate(thisYear - 1, 1, 2);
    // ZeroPadded keeps the lowest two digits, so 2023 gives "23". Taking the year from the clock
    // keeps the two-digit case close to the present, whenever the test runs.
    const std::string twoDigits = ZeroPadded(static_cast<std::uint64_t>(thisYear - 1), 2);
    struct TCase {
        std::string Text;
        TDateTime   Date;
    };
    // The separator decides the order of the parts: year first with "-" or ":", month first with
    // "/", day first with ".". A zero month or day counts as 1, and 0 is the answer for text that
    // is no date, such as 29 February 2023.
    const TCase dates[] = {
        {"20240229", leapDay}, {"20230229", 0}, {"2024-02-29", leapDay}, {"2024:2:29", leapDay},
        {"2/29/2024", leapDay}, {" 29.02.2024 ", leapDay}, {"29.52.2024", leapDay},
        {"2024-0-0", EncodeDate(2024, 1, 1)}, {twoDigits + "0102", lastYear}, {"2024-13-01", 0},
        {"1234567", 0}, {"", 0}, {"abc", 0},
    };
    for (const TCase& c : dates) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadDate(c.Text), c.Date);
    }
    struct TTimeCase {
        const char*  Text;
        std::int64_t Milliseconds;
    };
    // Parts are counted from the right, so a lone "90" is seconds and "1:30" is minutes and
    // seconds. A fraction is cut after three digits: .23456 gives 234 ms.
    const TTimeCase times[] = {
        {"1:02:03.004", 3723004}, {"1:02:03,5", 3723500}, {"90", 90000}, {"1:30", 90000},
        {"0:00:01.23456", 1234}, {"", 0}, {"99999999999999", 999999000}  /* stops after passing 10^8 */,
    };
    for (const TTimeCase& c : times) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadTime(c.Text), c.Milliseconds);
    }
    EXPECT_EQ(ReadDateTime("2024-02-29 12:00:00"), leapDay + 0.5);
    EXPECT_EQ(ReadDateTime("2024-02-29"), leapDay);
    EXPECT_EQ(ReadDateTime("1899-12-30 18:00:00"), 0.75);  // a time on day 0 keeps its time
    // The whole part is the day and the fraction's size is the time, also below zero: day -1 at
    // 06:00 is -1 - 0.25. Adding 0.25 to -1 would give -0.75, which has day part 0 instead.
    EXPECT_EQ(ReadDateTime("1899-12-29 06:00:00"), -1.25);  // and before it counts forward
    // A bad date makes the whole result 0; the valid time is not kept.
    EXPECT_EQ(ReadDateTime("2024-02-30 06:00"), 0);
    EXPECT_EQ(DateTimeText(-1.25, 0, smFixed), "1899-12-29 06:00:00");

    // Starts at a value that none of the texts yields, so a read that stored nothing would show.
    double value = -1;
    EXPECT_TRUE(ReadFloat(" +1.5e3 ", value));
    EXPECT_EQ(value, 1500);
    EXPECT_FALSE(ReadFloat("1,5", value));
    EXPECT_FALSE(ReadFloat("", value));
    EXPECT_EQ(value, 1500);  // untouched by a failed read
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = ".";
    EXPECT_TRUE(ReadFloat("1.234,5", value, true));
    EXPECT_EQ(value, 1234.5);
}

TEST_F(TTextHelpers, GeneralFloatTextAndGrouping)
{
    struct TCase {
        double      Value;
        const char* Plain;
        const char* Grouped;
    };
    const TCase cases[] = {
        {1234567.25, "1234567.25", "1 234 567,25"},
        {0.1 + 0.2, "0.30000000000000004", ",30000000000000004"},
        {-1234, "-1234", "-1 234"},
        {1e21, "1e+21", "1e+21"},
        {123, "123", "123"},
    };
    // These three settings reach only the grouped text; the plain one keeps its point and its
    // leading zero. Digits after the separator are not grouped, and the exponent form 1e+21 stays
    // as it is.
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = " ";
    RegionalSettings().LeadingZero       = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(GeneralFloatText(c.Value, false), c.Plain);
        EXPECT_EQ(GeneralFloatText(c.Value, true), c.Grouped);
        double back = 0;
        EXPECT_TRUE(ReadFloat(c.Plain, back));
        // An exact comparison is right here: 0.1 + 0.2 needs all 17 digits, and a shorter text
        // would read back as a different double.
        EXPECT_EQ(back, c.Value);  // the shortest text reads back exactly
    }
    RegionalSettings().FirstGroupSize = 1;  // a group of one digit is no grouping
    EXPECT_EQ(GeneralFloatText(1234.5, true), "1234,5");
}

TEST_F(TTextHelpers, MasksAndNaturalOrder)
{
    struct TMaskCase {
        const char* Name;
        const char* Mask;
        bool        Matches;
    };
    // An empty mask matches nothing, letter case counts, and "*.*" also takes a name without a
    // dot.
    const TMaskCase masks[] = {
        {"a.ini", "", false},        {"a.ini", "*", true},         {"a.ini", "*.ini", true},
        {"a.ini.bak", "*.ini", false}, {"a.INI", "*.ini", false},  {"Marrow.log", "Mar*", true},
        {"xMarrow", "Mar*", false},  {"my-log-1", "*log*", true},  {"abc", "*bc", true},
        {"abc", "abc", true},        {"abd", "abc", false},        {"readme", "*.*", true},
        {"Marrow_2.log", "Marrow*.log", true}, {"Marrow.txt", "Marrow*.log", false},
    };
    for (const TMaskCase& c : masks) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Mask);
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches);
    }
    // Runs of digits compare as numbers, so a2 comes before a10. A2, a02 and a2 hold the same
    // number and differ only in case or zeros; std::sort is not stable, so the comparison itself
    // must order them for the result to be fixed.
    std::vector<std::string> names = {"a10.log", "A2.log", "a2.log", "a1.log", "b", "a02.log", "a"};
    std::sort(names.begin(), names.end(), [](const std::string& A, const std::string& B) {
        return CompareFileNamesNaturally(A, B) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string> {"a", "a1.log", "A2.log", "a02.log", "a2.log",
                                                "a10.log", "b"}));
    EXPECT_EQ(CompareFileNamesNaturally("x", "x"), 0);
}

TEST_F(TTextHelpers, SplittingLinesHashAndArithmetic)
{
    // There is one part more than there are separators, so a trailing separator adds an empty part
    // and an empty text gives one empty part.
    EXPECT_EQ(SplitText("a,,b,", ','), (std::vector<std::string> {"a", "", "b", ""}));
    EXPECT_EQ(SplitText("", ','), (std::vector<std::string> {""}));
    std::size_t position = 2;
    EXPECT_EQ(NextPart("a;bc;d", ';', position), "bc");
    // The position ends up behind the separator that closed the part: "bc" fills 2 and 3, the
    // semicolon is at 4.
    EXPECT_EQ(position, 5u);
    std::vector<std::string> lines;
    std::string              line;
    position = 0;
    // CR LF, a lone CR and a lone LF each end one line, so only the doubled LF gives an empty
    // line, and the last line needs no ending.
    while (ReadLine("one\r\ntwo\rthree\n\nfour", position, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> {"one", "two", "three", "", "four"}));
    EXPECT_EQ(TextHash(""), 0u);
    // Each step multiplies the hash so far by 31 and adds the next byte.
    EXPECT_EQ(TextHash("ab"), 97u * 31 + 98);
    EXPECT_EQ(TextHash(std::string(20, 'z')), 1718487168u);  // wraps round at 32 bits

    struct TDivCase {
        std::int64_t A;
        std::int64_t B;
        std::int64_t Quotient;
    };
    // Halves go away from zero whichever operand is negative: 7 / -2 = -3.5 gives -4.
    const TDivCase divisions[] = {{7, 2, 4}, {5, 3, 2}, {4, 3, 1}, {-7, 2, -4}, {7, -2, -4}, {-4, 3, -1}, {0, 5, 0}};
    for (const TDivCase& c : divisions) {
        SCOPED_TRACE(std::to_string(c.A) + "/" + std::to_string(c.B));
        EXPECT_EQ(DivRound(c.A, c.B), c.Quotient);
        // The unsigned overload gets only the rows that fit it; a negative operand would turn into
        // a huge number in the cast.
        if (c.A >= 0 && c.B > 0) {
            EXPECT_EQ(DivRound(static_cast<std::uint64_t>(c.A), static_cast<std::uint64_t>(c.B)),
                      static_cast<std::uint64_t>(c.Quotient));
        }
    }
    // The exact quotient is 2^63 - 0.5, which rounds up to 2^63. Adding half the divisor to the
    // dividend first would wrap to 0.
    EXPECT_EQ(DivRound(UINT64_MAX, std::uint64_t {2}), std::uint64_t {1} << 63);  // no overflow
    EXPECT_EQ(Clamp(5, 1, 3), 3);
    EXPECT_EQ(Clamp(-5, 1, 3), 1);
    EXPECT_EQ(Clamp(2, 1, 3), 2);
    EXPECT_EQ(Clamp(2, 4, 3), 4);  // crossed bounds: the lower one wins
}
}  // namespace app
