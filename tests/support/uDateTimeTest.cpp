/*
 * Checks how day numbers, with the time as a fraction of a day, are turned into text and read
 * back. Tables pair a value or a text with the exact result expected. Zero has two roles here: as
 * a value it prints as an empty date, and as a result of reading it means the text named no valid
 * day.
 */
#include "support/uDateTime.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/uNumberText.h"
#include "support/uRegionalSettings.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TDateTimeTexts = TFallbackRegionalTest;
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
    // With up to three digits the time is rounded to the millisecond first and then cut:
    // 23:59:59.999 plus 0.4 ms at one digit gives 59.9, while plus 0.6 ms it carries into 1 March.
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
    // Whole seconds, so that the text with 0 digits reads back without loss: 46800000 + 300000 +
    // 9000 = 47109000 ms.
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
    // January 2 tells month and day apart: 0102 taken the other way round would be 1 February.
    const TDateTime lastYear  = EncodeDate(thisYear - 1, 1, 2);
    const std::string twoDigits = ZeroPadded(static_cast<std::uint64_t>(thisYear - 1), 2);
    struct TCase {
        std::string Text;
        TDateTime   Date;
    };
    // A month or day of 0 counts as 1, and blanks around the text are ignored. 29 February 2023
    // does not exist and gives 0.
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
    // A lone number is seconds, two parts are minutes and seconds, and decimals past the third are
    // cut. In the last row five nines make 99999000 ms, still below 10^8; the sixth makes
    // 999999000 and ends the reading.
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
    // 29 December is day -1 and 6:00 is 0.25 of a day, which is taken away from the day number: -1
    // - 0.25.
    EXPECT_EQ(ReadDateTime("1899-12-29 06:00:00"), -1.25);  // and before it counts forward
    // A bad date voids the whole text; the time alone would have given 0.25.
    EXPECT_EQ(ReadDateTime("2024-02-30 06:00"), 0);
    EXPECT_EQ(DateTimeText(-1.25, 0, smFixed), "1899-12-29 06:00:00");
}
}  // namespace app
