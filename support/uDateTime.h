#pragma once

#include <cstdint>
#include <string>

#include "support/uRegionalSettings.h"

namespace app {
// Local dates and times: the clock, the calendar, their texts in the fixed or the locale's form,
// and the readers that turn such texts back. Thread safe as long as nobody changes
// RegionalSettings() meanwhile.

// "2024-01-31"
std::string DateText(int AYear, int AMonth, int ADay);

// A local date and time as days since 30 December 1899 with the time of day as the fraction,
// the form settings files and the readers below exchange; 0 stands for "no date". A negative
// value counts days before 1899 and keeps its time of day as a positive fraction.
using TDateTime                         = double;
constexpr std::int64_t cMillisecondsPerDay = 86400000;

// The day of a calendar date (year 1 … 9999); 0 when the date does not exist.
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
// The fraction of a day.
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond);
struct TDateTimeParts {
    int Year        = 1899;
    int Month       = 12;
    int Day         = 30;
    int Hour        = 0;
    int Minute      = 0;
    int Second      = 0;
    int Millisecond = 0;
};
// Rounded to the millisecond (a time that rounds up to midnight is the next day's).
TDateTimeParts DecodeDateTime(TDateTime AValue);
TDateTime      Now();  // the local time

// Time of day of AValue's fraction: "hh:mm:ss" with min(ADigits, 3) decimals and further
// digits of the fraction (cut) up to 6; regional mode: the locale's time form (strftime "%X").
std::string TimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode);
// "" for 0; "yyyy-mm-dd"; regional mode: the locale's date form (strftime "%x").
std::string DateText(TDateTime AValue, TSeparatorMode AMode);
// "" for 0; date, blank, time; regional mode: "%x %X". A regional text that cannot be made
// (a date beyond the calendar functions) is "unknown".
std::string DateTimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode);

// Date reader. By the first separator: "/" month, day, year; "-" or ":" year, month, day;
// "." day, month, year; 6 digits yymmdd (the latest such year not after this one), 8 digits
// yyyymmdd. A month above 50 counts 50 less; month and day 0 mean 1 January; an impossible
// date gives 0. ARegional reads the locale's date form instead.
TDateTime ReadDate(const std::string& AText, bool ARegional = false);
// Milliseconds, read from the right: digits after the last "." or "," are tenths, hundredths
// and thousandths; then seconds, and each ":" moves on to minutes and hours. Reading stops once
// the value passes 100,000,000. ARegional reads the locale's time form instead.
std::int64_t ReadTime(const std::string& AText, bool ARegional = false);
// The text up to the first blank is the date, the rest the time; 0 when the date is impossible.
TDateTime ReadDateTime(const std::string& AText, bool ARegional = false);
// The same, false when the date is impossible: told apart from a time on day 0
// ("1899-12-30 12:00:00" is 0.5).
bool TryReadDateTime(const std::string& AText, TDateTime& AValue, bool ARegional = false);
}  // namespace app
