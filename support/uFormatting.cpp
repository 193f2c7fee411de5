/*
 * Turns numbers, byte counts, durations, dates and floats into text and back, and holds string
 * helpers for trimming, splitting, escaping and mask matching. Display numbers meet in
 * DisplayMagnitude and clock texts in DurationText, where the separator mode picks plain, fixed or
 * regional output. Regional number conventions are read once into the object behind
 * RegionalSettings, while regional date texts go through TimeLocale. A date-time is a count of
 * days from 30 December 1899 with the time as its fraction, and 0 doubles as "no date".
 */
#include "support/uFormatting.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale.h>
#include <string_view>
#include <time.h>

#include "support/uDictionary.h"
#include "support/uUtf8.h"

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;  // exact intermediate products

// Digits for bases up to 36; HexDigit uses the first sixteen.
constexpr char cDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Group sizes count digits: FirstGroup applies left of the decimal point and SecondGroup right of
// it. A size of 0 means no grouping on that side.
struct TSeparators {
    std::string Decimal;
    std::string Thousand;
    int         FirstGroup  = 0;
    int         SecondGroup = 0;
};

TSeparators SeparatorsFor(TSeparatorMode AMode)
{
    switch (AMode) {
    case smFixed:
        return {".", ",", 3, 3};
    case smRegional: {
        const TRegionalSettings& settings = RegionalSettings();
        return {settings.DecimalSeparator, settings.ThousandSeparator, settings.FirstGroupSize,
                settings.SecondGroupSize};
    }
    case smNone:
        break;
    }
    return {".", "", 0, 0};
}

// Writes AMagnitude as a fixed-point number whose last digits, as many as ADecimals says, are the
// fraction, so no floating point is involved. With smFixed, base 10 and 2 decimals, 1234567
// becomes "12,345.67". A negative ADecimals allows the same number of places but drops trailing
// zeros: 150 with -2 is "1.5".
std::string DisplayMagnitude(std::uint64_t AMagnitude, bool ANegative, int ADecimals,
                             TSeparatorMode AMode, int ABase)
{
    if (AMode == smNone && ABase == 10 && ADecimals == 0)
        return (ANegative ? "-" : "") + std::to_string(AMagnitude);
    // A base outside 2 to 36 falls back to 10: base 0 would divide by zero, base 1 would never end
    // the loop below, and cDigits has 36 characters.
    if (ABase < 2 || ABase > 36)
        ABase = 10;
    std::string digits;  // least significant first
    for (std::uint64_t rest = AMagnitude; rest != 0; rest /= static_cast<unsigned>(ABase))
        digits += cDigits[rest % static_cast<unsigned>(ABase)];

    const TSeparators separators = SeparatorsFor(AMode);
    const std::size_t decimals   = static_cast<std::size_t>(ADecimals < 0 ? -ADecimals : ADecimals);
    // Indexes past the stored digits read as 0, which supplies the zeros of small values: 5 with 2
    // decimals becomes "0.05".
    auto              digitAt    = [&](std::size_t AIndex) {
        return AIndex < digits.size() ? digits[AIndex] : '0';
    };
    std::size_t first = 0;  // fractional digits below this index are not shown
    if (ADecimals < 0)
        while (first < decimals && digitAt(first) == '0')
            ++first;

    std::string fraction;  // left to right
    for (std::size_t i = decimals; i > first; --i) {
        const std::size_t fromPoint = decimals - i;  // 0 for the first digit after the point
        if (fromPoint > 0 && separators.SecondGroup > 0
            && fromPoint % static_cast<std::size_t>(separators.SecondGroup) == 0)
            fraction += separators.Thousand;
        fraction += digitAt(i - 1);
    }

    std::string integer;  // built right to left, reversed at the end
    // The separator may be several bytes long, so it is added backwards and the final reversal
    // puts its bytes in order again.
    std::string reversedSeparator(separators.Thousand.rbegin(), separators.Thousand.rend());
    for (std::size_t i = decimals, count = 0; i < digits.size(); ++i, ++count) {
        if (count > 0 && separators.FirstGroup > 0
            && count % static_cast<std::size_t>(separators.FirstGroup) == 0)
            integer += reversedSeparator;
        integer += digits[i];
    }
    std::reverse(integer.begin(), integer.end());
    // No integer digits are left when the value is below 1. The 0 is then written unless the
    // regional settings leave it out.
    if (integer.empty() && !(AMode == smRegional && RegionalSettings().LeadingZero != 1))
        integer = "0";

    std::string result = fraction.empty() ? integer : integer + separators.Decimal + fraction;
    if (!ANegative)
        return result;
    if (AMode != smRegional)
        return "-" + result;
    const TRegionalSettings& settings = RegionalSettings();
    // With "-" as the sign, 5 is written as "(5)", "- 5", "5-" or "5 -" for formats 0, 2, 3 and 4,
    // and as "-5" for the others.
    switch (settings.NegativeNumberFormat) {
    case 0:
        return "(" + result + ")";
    case 2:
        return settings.NegativeSign + " " + result;
    case 3:
        return result + settings.NegativeSign;
    case 4:
        return result + " " + settings.NegativeSign;
    default:
        return settings.NegativeSign + result;
    }
}

// Exact up to an exponent of 19; beyond that the 64-bit result wraps round. Zero or a negative
// exponent gives 1.
std::uint64_t Power10(int AExponent)
{
    std::uint64_t result = 1;
    for (int i = 0; i < AExponent; ++i)
        result *= 10;
    return result;
}

bool IsAsciiUpper(char C) { return C >= 'A' && C <= 'Z'; }
bool IsAsciiLower(char C) { return C >= 'a' && C <= 'z'; }


// Uses the low four bits alone, so callers can pass a shifted value without masking it.
char HexDigit(unsigned AValue) { return cDigits[AValue & 15]; }

int DigitValue(char C, int ABase)
{
    // 99 lies above base 36, so a character that is neither digit nor letter fails the final
    // comparison and gives -1, as does a digit too large for the base.
    int value = 99;
    if (C >= '0' && C <= '9')
        value = C - '0';
    else if (C >= 'a' && C <= 'z')
        value = C - 'a' + 10;
    else if (C >= 'A' && C <= 'Z')
        value = C - 'A' + 10;
    return value < ABase ? value : -1;
}
}  // namespace

TRegionalSettings FallbackRegionalSettings()
{
    return {};
}

// Starts from the default settings and replaces them if the locale supplies a usable grouping. A
// locale without one leaves the defaults whole, the decimal separator included. SecondGroupSize
// keeps its default either way.
TRegionalSettings ReadRegionalSettings()
{
    TRegionalSettings settings;
    // A locale object of our own on this thread only: the global locale stays "C", so
    // protocol and file output keep "." decimals.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return settings;
    const locale_t previous   = uselocale(locale);
    const lconv*   convention = localeconv();
    // The strings are copied before the locale is switched back and freed, because the pointers
    // from localeconv may not outlive it.
    const std::string decimal   = convention->decimal_point ? convention->decimal_point : "";
    const std::string thousands = convention->thousands_sep ? convention->thousands_sep : "";
    const std::string grouping  = convention->grouping ? convention->grouping : "";
    uselocale(previous);
    freelocale(locale);
    // CHAR_MAX in the grouping string is C's mark for no further grouping, so it cannot serve as a
    // group size.
    if (grouping.empty() || grouping[0] <= 0 || grouping[0] == CHAR_MAX || thousands.empty())
        return settings;  // no grouping: the common desktop default
    settings.DecimalSeparator  = decimal.empty() ? "." : decimal;
    settings.ThousandSeparator = thousands;
    settings.FirstGroupSize    = grouping[0];
    return settings;
}

// The settings are read on the first call and kept, so a later change of the locale is not
// noticed. The reference is writable and shared by the whole process: change settings before other
// threads format text.
TRegionalSettings& RegionalSettings()
{
    static TRegionalSettings settings = ReadRegionalSettings();
    return settings;
}

std::string DisplayNumber(std::int64_t AValue, int ADecimals, TSeparatorMode AMode, int ABase)
{
    const bool          negative  = AValue < 0;
    // Negating in unsigned arithmetic gives the right magnitude for the smallest 64-bit value too,
    // whose positive counterpart does not fit std::int64_t.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(AValue)
                                             : static_cast<std::uint64_t>(AValue);
    return DisplayMagnitude(magnitude, negative, ADecimals, AMode, ABase);
}

std::string DisplayNumber(std::uint64_t AValue, int ADecimals, TSeparatorMode AMode, int ABase)
{
    return DisplayMagnitude(AValue, false, ADecimals, AMode, ABase);
}

std::string FormatDisplayNumber(std::int64_t AValue)
{
    return DisplayNumber(AValue, 0, smRegional);
}

std::string FormatDisplayNumber(std::uint64_t AValue)
{
    return DisplayNumber(AValue, 0, smRegional);
}

std::string FormatDisplayNumber(double AValue, int ADecimals)
{
    const int    decimals = std::min(ADecimals < 0 ? -ADecimals : ADecimals, 18);
    const double scaled   = AValue * static_cast<double>(Power10(decimals));
    return DisplayNumber(RoundHalfAway(scaled), ADecimals < 0 ? -decimals : decimals, smRegional);
}

// Gives exactly AWidth digits: 7 at width 2 is "07", and a longer number loses its leading digits,
// so 1234 is "34". A width of 0 or less gives an empty text.
std::string ZeroPadded(std::uint64_t AValue, int AWidth)
{
    std::string digits = std::to_string(AValue);
    const auto  width  = static_cast<std::size_t>(std::max(AWidth, 0));
    if (digits.size() > width)
        return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), '0') + digits;
}

// Lets to_chars round to the significant digits in scientific form, then places the decimal point
// itself. 1234.5 with 6 digits comes as 1.23450e+03, which leaves the digits 12345 and exponent 3,
// hence 4 integer digits and "1234.5". The output uses a point whatever the locale.
std::string FloatText(double AValue, int ASignificantDigits, int AMaxDecimals,
                      TExponentMode AExponentMode)
{
    if (std::isnan(AValue))
        return "NAN";
    if (std::isinf(AValue))
        return AValue < 0 ? "-INF" : "INF";
    if (AValue == 0.0)
        return "0";
    // 17 significant digits are enough to identify a double, and at least one must remain.
    const int precision = std::clamp(ASignificantDigits, 1, 17);
    char       buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(AValue),
                                       std::chars_format::scientific, precision - 1);
    const std::string scientific(buffer, written.ptr);
    const std::size_t ePosition = scientific.find('e');
    std::string       digits    = scientific.substr(0, 1);
    // With a precision of one there is no decimal point in the text, so nothing can be taken from
    // behind it.
    if (precision > 1)
        digits += scientific.substr(2, ePosition - 2);
    const int exponent = std::stoi(scientific.substr(ePosition + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int integerDigits = exponent + 1;

    std::string result;
    const bool  useExponent = AExponentMode == emAlways
        || (AExponentMode == emAutomatic && (integerDigits < -10 || integerDigits > 10));
    if (useExponent) {
        // The digits are written as an integer, so the exponent is lowered by the number of digits
        // after the first: 1.5e20 becomes "15e19".
        result = digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
    } else {
        std::string integer;
        std::string fraction;
        // For 0.00123 the digits are 123 and integerDigits is -2, so two zeros go before them in
        // the fraction.
        if (integerDigits <= 0) {
            integer  = "0";
            fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
        } else if (static_cast<std::size_t>(integerDigits) >= digits.size()) {
            integer = digits + std::string(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
        } else {
            integer  = digits.substr(0, static_cast<std::size_t>(integerDigits));
            fraction = digits.substr(static_cast<std::size_t>(integerDigits));
        }
        // Decimals beyond AMaxDecimals are cut, not rounded, and zeros left at the end by the cut
        // are dropped.
        fraction = fraction.substr(0, static_cast<std::size_t>(std::max(AMaxDecimals, 0)));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        result = fraction.empty() ? integer : integer + "." + fraction;
    }
    // A small negative value can lose all its digits to the cut above; the second test avoids
    // "-0".
    if (AValue < 0 && result != "0")
        result = "-" + result;
    return result;
}

// The precision counts significant digits. to_chars writes a point in any locale, which is then
// swapped for the regional separator; thousands are not grouped.
std::string FormatGeneral(double AValue, int ASignificantDigits)
{
    char        buffer[64];
    const auto  written = std::to_chars(buffer, buffer + sizeof buffer, AValue,
                                        std::chars_format::general, std::clamp(ASignificantDigits, 1, 17));
    std::string result(buffer, written.ptr);
    const std::size_t point = result.find('.');
    if (point != std::string::npos)
        result.replace(point, 1, RegionalSettings().DecimalSeparator);
    return result;
}

// Picks the largest binary unit that is not above the count. For 1536 bytes the unit is 1024 with
// 2 decimals, scaled is 150, and the negative decimals argument drops the zero: "1.5 KiB".
std::string ByteSizeText(std::uint64_t AByteCount, TSeparatorMode AMode)
{
    if (AByteCount < 1024)
        return DisplayNumber(AByteCount, 0, AMode) + " byte" + Plural(static_cast<std::int64_t>(AByteCount));
    int           unitIndex = 0;
    std::uint64_t unit      = 1;
    // Dividing the count instead of multiplying the unit keeps the comparison from overflowing.
    // Six steps reach EiB, the largest of these units that fits 64 bits.
    while (unitIndex < 6 && AByteCount / 1024 >= unit) {
        unit *= 1024;
        ++unitIndex;
    }
    const int decimals = AByteCount < 10 * unit ? 2 : AByteCount < 100 * unit ? 1 : 0;
    // Exact 128-bit arithmetic, rounded half up in the last shown place.
    const TUInt128 scaled
        = (static_cast<TUInt128>(AByteCount) * Power10(decimals) * 2 + unit) / (2 * unit);
    return DisplayNumber(static_cast<std::uint64_t>(scaled), -decimals, AMode) + " "
        + "KMGTPE"[unitIndex - 1] + "iB";
}

std::string FormatByteSize(std::uint64_t AByteCount)
{
    return ByteSizeText(AByteCount, smRegional);
}

// The first row whose limit holds the value decides the unit, and the value is then rounded half
// up: 999999 stays as it is, while 1234567 becomes "1235 k" without separators. The last limit is
// the largest 64-bit value, so a row is found for every input.
std::string DecimalUnitText(std::uint64_t AValue, TSeparatorMode AMode)
{
    struct TUnit {
        std::uint64_t Limit;
        std::uint64_t Divisor;
        const char*   Suffix;
    };
    static constexpr TUnit cUnits[] = {
        {999999ULL, 1ULL, ""},
        {999999999ULL, 1000ULL, " k"},
        {999999999999ULL, 1000000ULL, " M"},
        {999999999999999ULL, 1000000000ULL, " G"},
        {UINT64_MAX, 1000000000000ULL, " T"},
    };
    for (const TUnit& unit : cUnits)
        if (AValue <= unit.Limit) {
            const std::uint64_t value = unit.Divisor == 1 ? AValue
                : AValue / unit.Divisor + (AValue % unit.Divisor >= unit.Divisor / 2 ? 1 : 0);
            return DisplayNumber(value, 0, AMode) + unit.Suffix;
        }
    return {};
}

// AFormat picks the shape. 0 gives bare seconds below one minute and otherwise acts as 1; 1 leaves
// out hours that are zero; 3 writes hours with at least two digits; 4 takes years, weeks and days
// out first. 65000 ms gives "1:05" in format 1 and "00:01:05" in format 3.
std::string DurationText(std::int64_t AMilliseconds, int AFormat, int ADecimals, bool APadding,
                         TSeparatorMode AMode)
{
    std::string timeSeparator    = ":";
    std::string decimalSeparator = ".";
    std::string listSeparator    = "; ";
    if (AMode == smRegional) {
        const TRegionalSettings& settings = RegionalSettings();
        timeSeparator    = settings.TimeSeparator;
        decimalSeparator = settings.DecimalSeparator;
        listSeparator    = settings.ListSeparator;
    }
    std::string result;
    if (AMilliseconds < 0)
        result = "-";
    const std::uint64_t magnitude = AMilliseconds < 0 ? 0 - static_cast<std::uint64_t>(AMilliseconds)
                                                      : static_cast<std::uint64_t>(AMilliseconds);
    if (AFormat == 0) {
        if (magnitude < 60000)
            return result + std::to_string(magnitude / 1000);
        AFormat = 1;
    }
    std::uint64_t hours;
    std::uint64_t minutes;
    std::uint64_t seconds;
    std::uint64_t milliseconds;
    // From 4294967295 seconds on the clock stays at 999:59:59.999, and format 4 then shows no
    // years, weeks or days.
    if (magnitude >= 4294967295ULL * 1000) {
        hours        = 999;
        minutes      = 59;
        seconds      = 59;
        milliseconds = 999;
    } else {
        milliseconds            = magnitude % 1000;
        const std::uint64_t all = magnitude / 1000;
        seconds                 = all % 60;
        minutes                 = all / 60 % 60;
        hours                   = all / 3600;
        if (AFormat == 4) {
            // A year counts as 365 days, without leap days. 90061001 ms splits into 1 day, 1 hour,
            // 1 minute, 1 second and 1 ms.
            std::uint64_t days  = hours / 24;
            hours               = hours % 24;
            const std::uint64_t years = days / 365;
            days %= 365;
            const std::uint64_t weeks = days / 7;
            days %= 7;
            const std::pair<std::uint64_t, const char*> parts[]
                = {{years, "year"}, {weeks, "week"}, {days, "day"}};
            // Parts that are zero are left out. The others end with the list separator, since the
            // clock part follows.
            for (const auto& [count, word] : parts)
                if (count != 0)
                    result += std::to_string(count) + " " + Translate(word)
                        + Plural(static_cast<std::int64_t>(count)) + listSeparator;
        }
    }
    bool hoursShown = true;
    if (AFormat == 1 && hours == 0) {
        hoursShown = false;
        // Three blanks take the place of a padded hour and its one-character separator, such as "
        // 1:", so columns line up.
        if (APadding)
            result += "   ";
    } else if (AFormat == 3) {
        result += (hours < 10 ? "0" : "") + std::to_string(hours) + timeSeparator;
    } else {
        if (hours < 10 && APadding)
            result += " ";
        result += std::to_string(hours) + timeSeparator;
    }
    if (hoursShown || AFormat >= 2)
        result += ZeroPadded(minutes, 2);
    else
        result += (minutes < 10 && APadding ? " " : "") + std::to_string(minutes);
    result += timeSeparator + ZeroPadded(seconds, 2);
    // Decimals are cut, not rounded: 987 ms with one decimal shows 9. A count outside 1 to 3 shows
    // none.
    if (ADecimals >= 1 && ADecimals <= 3)
        result += decimalSeparator
            + ZeroPadded(milliseconds / Power10(3 - ADecimals), ADecimals);
    return result;
}

std::string FormatDuration(std::uint64_t AMilliseconds, bool AWithMilliseconds)
{
    // A count above the signed range is capped, because the conversion would otherwise turn it
    // negative.
    const auto value = static_cast<std::int64_t>(
        std::min<std::uint64_t>(AMilliseconds, std::numeric_limits<std::int64_t>::max()));
    return DurationText(value, 4, AWithMilliseconds ? 3 : 0, false, smRegional);
}

// The fixed widths make dates of the years 1 to 9999 sort as text in calendar order.
std::string DateText(int AYear, int AMonth, int ADay)
{
    return ZeroPadded(static_cast<std::uint64_t>(AYear), 4) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(AMonth), 2) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(ADay), 2);
}

namespace {
// Day 0 of the date-time values; EncodeDate and DecodeDateTime both count from here and must
// agree.
constexpr std::chrono::sys_days cDateTimeEpoch
    = std::chrono::sys_days(std::chrono::year(1899) / std::chrono::December / 30);

// The locale's date and time conventions, in a locale object of our own: the process's global
// locale stays "C".
locale_t TimeLocale()
{
    // Made once on first use and then shared by the regional date writer and reader. The "C"
    // locale steps in when the user's locale cannot be made.
    static const locale_t locale = [] {
        locale_t result = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        return result != static_cast<locale_t>(nullptr)
            ? result
            : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

// Years 1 to 9999, the range of the date texts and readers.
bool InCalendar(TDateTime AValue)
{
    // Day -693593 is 1 January of year 1 and day 2958465 is 31 December 9999. The bounds lie one
    // day further out to leave room for the time, which before day 0 is subtracted: -693593.5 is
    // noon on the first day.
    return std::isfinite(AValue) && AValue > -693594.0 && AValue < 2958466.0;
}

// strftime in the user's locale; "unknown" when the value is beyond the calendar or the text
// cannot be made.
std::string RegionalText(TDateTime AValue, const char* AFormat)
{
    if (!InCalendar(AValue))
        return "unknown";
    const TDateTimeParts parts = DecodeDateTime(AValue);
    std::tm              time {};
    time.tm_year  = parts.Year - 1900;
    time.tm_mon   = parts.Month - 1;
    time.tm_mday  = parts.Day;
    time.tm_hour  = parts.Hour;
    time.tm_min   = parts.Minute;
    time.tm_sec   = parts.Second;
    // -1 marks daylight saving as unknown, because a date-time value does not record it.
    time.tm_isdst = -1;
    const std::chrono::weekday weekday(std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(parts.Year), std::chrono::month(static_cast<unsigned>(parts.Month)),
        std::chrono::day(static_cast<unsigned>(parts.Day)))));
    // strftime does not work out the weekday from the date, so formats that print it depend on
    // this field.
    time.tm_wday = static_cast<int>(weekday.c_encoding());
    char              buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, AFormat, &time, TimeLocale());
    // strftime_l returns 0 when the text does not fit, and the buffer must then not be read.
    return length == 0 ? "unknown" : std::string(buffer, length);
}

// Reads the whole text (blanks around it allowed) with strptime in the user's locale.
bool ReadRegional(const std::string& AText, const char* AFormat, std::tm& ATime)
{
    ATime              = std::tm {};
    // A cleared std::tm would hold day 0, which no month has, if the format sets no day.
    ATime.tm_mday      = 1;
    const std::string text = Trim(AText);
    const char*       end  = strptime_l(text.c_str(), AFormat, &ATime, TimeLocale());
    // Reaching the terminator shows that the whole text was used; anything left over makes the
    // read fail.
    return end != nullptr && *end == '\0';
}
}  // namespace

// Gives whole days from 30 December 1899, so 1 January 1900 is 2. An impossible date gives 0, the
// same value as day 0 itself; callers that must tell them apart use EncodeValidDate.
TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    // The range check comes before the chrono types, which hold small integers and would not keep
    // a large number. date.ok() then catches cases such as 30 February.
    if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > 31)
        return 0;
    const std::chrono::year_month_day date(std::chrono::year(AYear),
                                           std::chrono::month(static_cast<unsigned>(AMonth)),
                                           std::chrono::day(static_cast<unsigned>(ADay)));
    if (!date.ok())
        return 0;
    return static_cast<TDateTime>((std::chrono::sys_days(date) - cDateTimeEpoch).count());
}

// Gives a fraction of a day to add to EncodeDate: noon is 0.5. The parts are not checked against
// their ranges.
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond)
{
    const std::int64_t milliseconds
        = ((static_cast<std::int64_t>(AHour) * 60 + AMinute) * 60 + ASecond) * 1000 + AMillisecond;
    return static_cast<double>(milliseconds) / static_cast<double>(cMillisecondsPerDay);
}

// Takes the whole part as the day and the size of the fraction as the time. So -1.25 is 06:00 on
// 29 December 1899: the time counts forward before day 0 as well, which is how TryReadDateTime
// builds such values.
TDateTimeParts DecodeDateTime(TDateTime AValue)
{
    TDateTimeParts parts;
    // NaN and infinity have no integer value, so they must leave before the conversion below.
    if (!std::isfinite(AValue) || std::fabs(AValue) > 3000000.0)  // beyond year 9999
        return parts;
    const double whole        = std::trunc(AValue);
    auto         days         = static_cast<std::int64_t>(whole);
    std::int64_t milliseconds = std::llround(std::fabs(AValue - whole) * cMillisecondsPerDay);
    // Rounding to milliseconds can reach a full day, as with 23:59:59.9996; the result is then
    // midnight of the next day.
    if (milliseconds >= cMillisecondsPerDay) {
        milliseconds -= cMillisecondsPerDay;
        ++days;
    }
    const std::chrono::year_month_day date(cDateTimeEpoch + std::chrono::days(days));
    parts.Year        = static_cast<int>(date.year());
    parts.Month       = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.Day         = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.Hour        = static_cast<int>(milliseconds / 3600000);
    parts.Minute      = static_cast<int>(milliseconds / 60000 % 60);
    parts.Second      = static_cast<int>(milliseconds / 1000 % 60);
    parts.Millisecond = static_cast<int>(milliseconds % 1000);
    return parts;
}

// This is local wall-clock time, so two calls can go backwards when the clock is set or daylight
// saving ends. Don't measure durations with it.
TDateTime Now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local {};
    localtime_r(&now.tv_sec, &local);
    // A leap second arrives as 60 and is held at 59, so that it does not spill into the next
    // minute.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
        + EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                     static_cast<int>(now.tv_nsec / 1000000));
}

// ADigits is the number of decimals after the seconds, held to 0 to 6; regional output ignores it.
// Up to 3, the milliseconds from DecodeDateTime are enough. Beyond that the fraction is scaled to
// finer units: DurationText writes the first three decimals and ZeroPadded appends the rest.
std::string TimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode)
{
    if (AMode == smRegional)
        return RegionalText(AValue, "%X");
    if (!std::isfinite(AValue))
        return "unknown";
    const int    digits   = std::clamp(ADigits, 0, 6);
    const double fraction = std::fabs(AValue - std::trunc(AValue));
    if (digits <= 3) {
        const TDateTimeParts parts = DecodeDateTime(AValue);
        const std::int64_t   milliseconds
            = ((parts.Hour * 60LL + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond;
        return DurationText(milliseconds, 3, digits, false, smNone);
    }
    // Cut, not rounded; the small addend keeps a binary fraction just below a digit from
    // losing it.
    const std::uint64_t scale = Power10(digits - 3);
    // The cap keeps the units inside the day, so the addend cannot turn the last moment into
    // 24:00:00.
    const auto          units = std::min(
        static_cast<std::uint64_t>(fraction * static_cast<double>(cMillisecondsPerDay)
                                       * static_cast<double>(scale) + 1e-3),
        static_cast<std::uint64_t>(cMillisecondsPerDay) * scale - 1);
    return DurationText(static_cast<std::int64_t>(units / scale), 3, 3, false, smNone)
        + ZeroPadded(units % scale, digits - 3);
}

// 0 stands for no date and gives an empty text. Values outside the calendar give "unknown", in
// regional form too.
std::string DateText(TDateTime AValue, TSeparatorMode AMode)
{
    if (AValue == 0)
        return "";
    if (AMode == smRegional)
        return RegionalText(AValue, "%x");
    if (!InCalendar(AValue))
        return "unknown";
    const TDateTimeParts parts = DecodeDateTime(AValue);
    return DateText(parts.Year, parts.Month, parts.Day);
}

std::string DateTimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode)
{
    if (AValue == 0)
        return "";
    if (AMode == smRegional)
        return RegionalText(AValue, "%x %X");
    const std::string date = DateText(AValue, AMode);
    // "unknown" stands alone, without a time behind it.
    return date == "unknown" ? date : date + " " + TimeText(AValue, ADigits, AMode);
}

namespace {
// 30 December 1899 is day 0, the value that also stands for "no date"; a real date is told
// apart by its parts.
bool EncodeValidDate(int AYear, int AMonth, int ADay, TDateTime& AValue)
{
    AValue = EncodeDate(AYear, AMonth, ADay);
    return AValue != 0 || (AYear == 1899 && AMonth == 12 && ADay == 30);
}

// The first separator fixes the order: "/" means month, day, year; "." means day, month, year; "-"
// or ":" means year, month, day. Without a separator the text must be 6 or 8 digits in the order
// year, month, day. With ARegional the locale's own date format decides instead.
bool TryReadDate(const std::string& AText, bool ARegional, TDateTime& AValue)
{
    if (ARegional) {
        std::tm time {};
        return ReadRegional(AText, "%x", time)
            && EncodeValidDate(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, AValue);
    }
    const std::string text      = Trim(AText);
    const std::size_t separator = text.find_first_of("/-:.");
    int               year      = 0;
    int               month     = 0;
    int               day       = 0;
    if (separator == std::string::npos) {
        // The test for digits and length also protects std::stoi below, which throws when it finds
        // no number.
        const bool allDigits = std::all_of(text.begin(), text.end(),
                                           [](char C) { return C >= '0' && C <= '9'; });
        if (!allDigits || (text.size() != 6 && text.size() != 8))
            return false;
        const int   yearDigits = text.size() == 8 ? 4 : 2;
        std::size_t position   = 0;
        year  = static_cast<int>(ReadInteger(text.substr(0, static_cast<std::size_t>(yearDigits)), position));
        month = std::stoi(text.substr(static_cast<std::size_t>(yearDigits), 2));
        day   = std::stoi(text.substr(static_cast<std::size_t>(yearDigits) + 2, 2));
        if (yearDigits == 2) {
            const int thisYear = DecodeDateTime(Now()).Year;
            // A two-digit year falls in the current century unless that would be in the future: if
            // the current year is 2024, then 24 means 2024 and 25 means 1925.
            year += thisYear - thisYear % 100;
            if (year > thisYear)
                year -= 100;
        }
    } else {
        const char   mark = text[separator];
        std::int64_t parts[3] {};
        std::size_t  position = 0;
        for (std::int64_t& part : parts) {
            part = ReadInteger(text, position);
            // The mark must be stepped over here, or ReadInteger would take a "-" as the sign of
            // the next number.
            if (position < text.size() && text[position] == mark)
                ++position;
        }
        // Clamping before the conversion to int keeps a huge number from wrapping round to a valid
        // one; EncodeDate refuses both -1 and 100000.
        const int first  = static_cast<int>(std::clamp<std::int64_t>(parts[0], -1, 100000));
        const int second = static_cast<int>(std::clamp<std::int64_t>(parts[1], -1, 100000));
        const int third  = static_cast<int>(std::clamp<std::int64_t>(parts[2], -1, 100000));
        if (mark == '/') {
            month = first, day = second, year = third;
        } else if (mark == '.') {
            day = first, month = second, year = third;
        } else {
            year = first, month = second, day = third;
        }
    }
    // Months 51 to 62 are thus read as 1 to 12.
    if (month > 50)
        month -= 50;
    // A year with neither month nor day, such as "2024-0-0", means its first day.
    if (month == 0 && day == 0)
        month = day = 1;
    return EncodeValidDate(year, month, day, AValue);
}
}  // namespace

// A result of 0 means failure but is also 30 December 1899; TryReadDate tells the two apart.
TDateTime ReadDate(const std::string& AText, bool ARegional)
{
    TDateTime value = 0;
    return TryReadDate(AText, ARegional, value) ? value : 0;
}

// Returns milliseconds. The plain form is read from its end, so the last number is seconds, the
// one before it minutes, then hours: "1:02:03.5" adds 500, 3000, 120000 and 3600000, which makes
// 3723500. Characters other than digits and colons are passed over. A regional text that cannot be
// read gives 0.
std::int64_t ReadTime(const std::string& AText, bool ARegional)
{
    if (ARegional) {
        std::tm time {};
        return ReadRegional(AText, "%X", time)
            ? ((time.tm_hour * 60LL + time.tm_min) * 60 + time.tm_sec) * 1000
            : 0;
    }
    constexpr std::int64_t cLimit   = 100000000;
    const std::size_t      point    = AText.find_last_of(".,");
    std::int64_t           result   = 0;
    std::size_t            end      = AText.size();
    if (point != std::string::npos) {
        // The first decimal counts 100 ms, the second 10 and the third 1; then scale reaches 0 and
        // later decimals are ignored.
        std::int64_t scale = 100;
        for (std::size_t i = point + 1; i < AText.size() && scale > 0; ++i)
            if (AText[i] >= '0' && AText[i] <= '9') {
                result += (AText[i] - '0') * scale;
                scale /= 10;
            }
        end = point;
    }
    constexpr std::int64_t cUnits[] = {1000, 60000, 3600000};
    std::size_t            unit     = 0;
    std::int64_t           place    = 1;
    // The loop ends once the result passes cLimit, and place is capped too, so a long row of
    // digits cannot overflow 64 bits.
    for (std::size_t i = end; i > 0 && result <= cLimit; --i) {
        const char c = AText[i - 1];
        if (c == ':') {
            if (++unit == std::size(cUnits))
                break;
            place = 1;
        } else if (c >= '0' && c <= '9') {
            result += (c - '0') * place * cUnits[unit];
            place = std::min<std::int64_t>(place * 10, cLimit);
        }
    }
    return result;
}

// Splits at the first blank; without one the time is midnight. AValue changes on success alone,
// and a date that cannot be read fails the whole text.
bool TryReadDateTime(const std::string& AText, TDateTime& AValue, bool ARegional)
{
    const std::string text  = Trim(AText);
    const std::size_t blank = text.find(' ');
    TDateTime         date  = 0;
    if (!TryReadDate(text.substr(0, blank), ARegional, date))
        return false;
    const double time = blank == std::string::npos
        ? 0.0
        : static_cast<double>(ReadTime(text.substr(blank + 1), ARegional))
            / static_cast<double>(cMillisecondsPerDay);
    AValue = date < 0 ? date - time : date + time;  // before day 0 the time still counts forward
    return true;
}

// Returns 0 on failure, which a caller cannot tell from day 0 at midnight; TryReadDateTime reports
// the difference.
TDateTime ReadDateTime(const std::string& AText, bool ARegional)
{
    TDateTime value = 0;
    return TryReadDateTime(AText, value, ARegional) ? value : 0;
}

// Succeeds when the whole trimmed text is one number in the range of a double, and leaves AValue
// alone otherwise.
bool ReadFloat(const std::string& AText, double& AValue, bool ARegional)
{
    std::string text = Trim(AText);
    if (ARegional) {
        const TRegionalSettings& settings = RegionalSettings();
        std::string              plain;
        // Turns the regional form into the plain one that from_chars reads: with "." for thousands
        // and "," for decimals, "1.234,5" becomes "1234.5". When both separators are the same text
        // it is taken as the decimal one, so the point is not lost.
        for (std::size_t i = 0; i < text.size();) {
            if (!settings.ThousandSeparator.empty()
                && text.compare(i, settings.ThousandSeparator.size(), settings.ThousandSeparator) == 0
                && settings.ThousandSeparator != settings.DecimalSeparator) {
                i += settings.ThousandSeparator.size();
            } else if (!settings.DecimalSeparator.empty()
                       && text.compare(i, settings.DecimalSeparator.size(), settings.DecimalSeparator) == 0) {
                plain += '.';
                i += settings.DecimalSeparator.size();
            } else {
                plain += text[i++];
            }
        }
        text = plain;
    }
    const char* first = text.data();
    const char* last  = text.data() + text.size();
    // from_chars does not accept a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    double     value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return false;
    AValue = value;
    return true;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double.
// Grouping then touches just the digits before the point or exponent, so "1e+20" keeps its form.
std::string GeneralFloatText(double AValue, bool AGrouping)
{
    char       buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    std::string text(buffer, result.ptr);
    if (!AGrouping || !std::isfinite(AValue))
        return text;
    const TRegionalSettings& settings = RegionalSettings();
    const std::size_t        begin    = text[0] == '-' ? 1 : 0;
    const std::size_t        end      = text.find_first_not_of("0123456789", begin);
    const std::string        integer  = text.substr(begin, end - begin);
    std::string              rest     = end == std::string::npos ? "" : text.substr(end);
    if (!rest.empty() && rest[0] == '.')
        rest.replace(0, 1, settings.DecimalSeparator);
    std::string grouped;
    const auto  group = static_cast<std::size_t>(std::max(settings.FirstGroupSize, 0));
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A separator goes where the digits still to come fill whole groups: in "1234" with groups
        // of 3 that is at i = 1.
        if (i > 0 && group > 1 && (integer.size() - i) % group == 0)
            grouped += settings.ThousandSeparator;
        grouped += integer[i];
    }
    // Turns "0.5" into ".5" when the settings leave out the leading zero; a plain "0" keeps its
    // digit.
    if (grouped == "0" && settings.LeadingZero != 1 && rest.rfind(settings.DecimalSeparator, 0) == 0)
        grouped.clear();
    return text.substr(0, begin) + grouped + rest;
}

namespace {
// One side of a mask match, without dots.
bool MatchesMaskPart(std::string_view AName, std::string_view AMask)
{
    if (AMask == "*")
        return true;
    // A star counts at the start or end of a part; elsewhere it is an ordinary character. So "ab*"
    // tests the start, "*ab" the end, and "*ab*" searches the whole part.
    const bool leading  = !AMask.empty() && AMask.front() == '*';
    const bool trailing = AMask.size() >= 2 && AMask.back() == '*';
    if (leading && trailing)
        return AName.find(AMask.substr(1, AMask.size() - 2)) != std::string_view::npos;
    if (trailing)
        return AName.substr(0, AMask.size() - 1) == AMask.substr(0, AMask.size() - 1);
    // The length test must come first, because the subtraction below would wrap round for a name
    // shorter than the mask's text.
    if (leading)
        return AName.size() >= AMask.size() - 1
            && AName.substr(AName.size() - (AMask.size() - 1)) == AMask.substr(1);
    return AName == AMask;
}
}  // namespace

// Splits name and mask at their last dots and requires both sides to match: "a.tar.gz" is tested
// as "a.tar" and "gz". A name without a dot has an empty extension, so "*.*" matches it too. A
// mask without a dot is tested against the whole name. An empty mask matches nothing.
bool MatchesMask(const std::string& AName, const std::string& AMask)
{
    if (AMask.empty())
        return false;
    const std::size_t maskDot = AMask.rfind('.');
    if (maskDot == std::string::npos)
        return MatchesMaskPart(AName, AMask);
    const std::string_view name(AName);
    const std::string_view mask(AMask);
    const std::size_t      nameDot = AName.rfind('.');
    const std::string_view nameBase = nameDot == std::string::npos ? name : name.substr(0, nameDot);
    const std::string_view nameExt  = nameDot == std::string::npos ? std::string_view() : name.substr(nameDot + 1);
    return MatchesMaskPart(nameBase, mask.substr(0, maskDot))
        && MatchesMaskPart(nameExt, mask.substr(maskDot + 1));
}

// Orders runs of digits by their value, so "file2" comes before "file10", and other characters
// after lowering their case. A name that is the beginning of another comes first. Names that still
// tie, such as "a01" and "a1", are ordered by their bytes, so 0 means identical names.
int CompareFileNamesNaturally(const std::string& A, const std::string& B)
{
    auto isDigit = [](char C) { return C >= '0' && C <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < A.size() && j < B.size()) {
        if (isDigit(A[i]) && isDigit(B[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < A.size() && isDigit(A[endA]))
                ++endA;
            while (endB < B.size() && isDigit(B[endB]))
                ++endB;
            std::size_t startA = i;
            std::size_t startB = j;
            // Leading zeros are skipped but one digit stays, so "000" counts as 0.
            while (startA + 1 < endA && A[startA] == '0')
                ++startA;
            while (startB + 1 < endB && B[startB] == '0')
                ++startB;
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No integer is built, so the runs may have any length.
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            const int digits = A.compare(startA, endA - startA, B, startB, endB - startB);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char a = LowerCaseChar(A[i]);
        const char b = LowerCaseChar(B[j]);
        // Comparing as unsigned puts the bytes of multi-byte characters after ASCII, whether or
        // not char is signed.
        if (a != b)
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < A.size() || j < B.size())
        return i < A.size() ? 1 : -1;
    const int plain = A.compare(B);
    return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}

// Multiplies by 31 and adds the next byte, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105.
// The cast gives bytes above 127 the same value whether or not char is signed.
std::uint32_t TextHash(const std::string& AText)
{
    std::uint32_t hash = 0;
    for (const char c : AText)
        hash = hash * 31 + static_cast<unsigned char>(c);
    return hash;
}

// Returns the text up to the next separator and moves APosition behind it. After the last part
// APosition is one past the text's length, which tells a finished text from one that ends in a
// separator and still has an empty part to give.
std::string NextPart(const std::string& AText, char ASeparator, std::size_t& APosition)
{
    if (APosition > AText.size()) {
        APosition = AText.size() + 1;
        return "";
    }
    std::size_t end = AText.find(ASeparator, APosition);
    if (end == std::string::npos)
        end = AText.size();
    std::string part = AText.substr(APosition, end - APosition);
    APosition        = end + 1;
    return part;
}

// "a,,b," split at commas gives "a", "", "b" and "", and an empty text gives one empty part.
std::vector<std::string> SplitText(const std::string& AText, char ASeparator)
{
    std::vector<std::string> parts;
    std::size_t              position = 0;
    while (position <= AText.size())
        parts.push_back(NextPart(AText, ASeparator, position));
    return parts;
}

// Takes "\n", "\r" or the pair "\r\n" as one line end. Unlike in SplitText, a line end that closes
// the text is not followed by another empty line. When nothing is left, ALine keeps its old value.
bool ReadLine(const std::string& AText, std::size_t& APosition, std::string& ALine)
{
    if (APosition >= AText.size())
        return false;
    std::size_t end = AText.find_first_of("\r\n", APosition);
    if (end == std::string::npos)
        end = AText.size();
    ALine = AText.substr(APosition, end - APosition);
    if (end < AText.size() && AText[end] == '\r' && end + 1 < AText.size() && AText[end + 1] == '\n')
        APosition = end + 2;
    else
        APosition = std::min(end + 1, AText.size());
    return true;
}

// Rounds to the nearest integer, halves up: 7 / 2 gives 4 and 7 / 3 gives 2. B - B / 2 is half of
// B rounded up; comparing with it avoids doubling the remainder, which could overflow. B must not
// be 0.
std::uint64_t DivRound(std::uint64_t A, std::uint64_t B)
{
    return A / B + (A % B >= B - B / 2 ? 1 : 0);
}

// Divides the magnitudes and applies the sign last, so halves go away from zero: -7 / 2 gives -4.
// Again B must not be 0.
std::int64_t DivRound(std::int64_t A, std::int64_t B)
{
    const bool          negative  = (A < 0) != (B < 0);
    const std::uint64_t magnitudeA = A < 0 ? 0 - static_cast<std::uint64_t>(A) : static_cast<std::uint64_t>(A);
    const std::uint64_t magnitudeB = B < 0 ? 0 - static_cast<std::uint64_t>(B) : static_cast<std::uint64_t>(B);
    const std::uint64_t quotient  = magnitudeA / magnitudeB
        + (magnitudeA % magnitudeB >= magnitudeB - magnitudeB / 2 ? 1 : 0);
    return negative ? static_cast<std::int64_t>(0 - quotient) : static_cast<std::int64_t>(quotient);
}

namespace {
struct TSignedDigits {
    bool          Negative  = false;
    std::uint64_t Magnitude = 0;  // stops at the largest 64-bit value
};

// Skips blanks, then a run of signs in which each minus flips the result, so "--5" is 5. Without
// digits the magnitude is 0. APosition ends behind what was read, the blanks and signs included.
TSignedDigits ReadSignedDigits(const std::string& AText, std::size_t& APosition)
{
    TSignedDigits result;
    APosition = FirstNonBlank(AText, APosition);
    while (APosition < AText.size() && (AText[APosition] == '+' || AText[APosition] == '-')) {
        if (AText[APosition] == '-')
            result.Negative = !result.Negative;
        ++APosition;
    }
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    while (APosition < AText.size() && AText[APosition] >= '0' && AText[APosition] <= '9') {
        const auto digit = static_cast<std::uint64_t>(AText[APosition] - '0');
        // The test comes before the multiplication, so nothing wraps. Once at the limit the value
        // stays there, while APosition still moves past the remaining digits.
        result.Magnitude = result.Magnitude > (limit - digit) / 10 ? limit : result.Magnitude * 10 + digit;
        ++APosition;
    }
    return result;
}
}  // namespace

std::int64_t ReadInteger(const std::string& AText, std::size_t& APosition)
{
    // A number beyond the range stops at its end, so that "perft 18446744073709551617" is
    // refused as too deep instead of wrapping round to a depth of 1.
    const TSignedDigits     number = ReadSignedDigits(AText, APosition);
    constexpr std::uint64_t limit  = std::numeric_limits<std::int64_t>::max();
    // The negative range reaches one further than the positive one. A magnitude above the limit
    // therefore becomes the minimum, which is exact for 9223372036854775808 and the nearest value
    // for larger ones.
    if (number.Negative)
        return number.Magnitude > limit ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(number.Magnitude);
    return static_cast<std::int64_t>(std::min(number.Magnitude, limit));
}

std::uint64_t ReadUnsignedInteger(const std::string& AText, std::size_t& APosition)
{
    const TSignedDigits number = ReadSignedDigits(AText, APosition);
    // A minus sign wraps round modulo 2^64, so "-1" gives the largest value.
    return number.Negative ? 0 - number.Magnitude : number.Magnitude;
}

// Replaces "%1", "%2" and so on with the quoted argument of that number. With 3 arguments, "%12"
// becomes argument 1 followed by a plain "2", because there is no argument 12. A percent sign
// without a usable number is copied, and inserted arguments are not searched for placeholders.
std::string FormatPlaceholders(const std::string& AFormat,
                               const std::vector<std::string>& AArguments)
{
    std::string result;
    for (std::size_t i = 0; i < AFormat.size();) {
        if (AFormat[i] == '%') {
            // The longest run of digits that still names an argument.
            std::size_t number = 0;
            std::size_t end    = i + 1;
            std::size_t used   = 0;
            while (end < AFormat.size() && AFormat[end] >= '0' && AFormat[end] <= '9') {
                number = number * 10 + static_cast<std::size_t>(AFormat[end] - '0');
                ++end;
                // Stopping here also keeps number from overflowing on a long row of digits.
                if (number > AArguments.size())
                    break;
                if (number >= 1)
                    used = end;
            }
            if (used != 0) {
                // number may have taken in one digit too many, so the index is read again up to
                // used.
                std::size_t index = 0;
                for (std::size_t j = i + 1; j < used; ++j)
                    index = index * 10 + static_cast<std::size_t>(AFormat[j] - '0');
                result += QuotedStr(AArguments[index - 1]);
                i = used;
                continue;
            }
        }
        result += AFormat[i++];
    }
    return result;
}

// Writes the listed control characters and the backslash as short escapes, and other characters
// outside printable ASCII by their code point, in forms that UnescapeText reads. With AKeepOther
// these other characters are copied byte for byte instead.
std::string EscapeText(const std::string& AText, bool AKeepOther)
{
    std::string result;
    result.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size();) {
        const char c = AText[i];
        switch (c) {
        case '\a': result += "\\a"; ++i; continue;
        case '\b': result += "\\b"; ++i; continue;
        case '\t': result += "\\t"; ++i; continue;
        case '\n': result += "\\n"; ++i; continue;
        case '\v': result += "\\v"; ++i; continue;
        case '\f': result += "\\f"; ++i; continue;
        case '\r': result += "\\r"; ++i; continue;
        case '\x1B': result += "\\e"; ++i; continue;
        case '\\': result += "\\\\"; ++i; continue;
        default:
            break;
        }
        if ((c >= ' ' && c <= '~') || c == '\x7F' || AKeepOther) {
            result += c;
            ++i;
            continue;
        }
        // NextCodePoint moves i past the whole character, so this branch has no step of its own.
        const std::uint32_t codePoint = NextCodePoint(AText, i);
        if (codePoint >= 0x10000) {  // as its UTF-16 surrogate pair
            // Four hex digits cannot hold such a code point. U+1F600 leaves 0xF600 here and is
            // written as the two units D83D and DE00.
            const std::uint32_t rest = codePoint - 0x10000;
            for (std::uint32_t unit : {0xD800 + (rest >> 10), 0xDC00 + (rest & 0x3FF)})
                result += std::string("\\u") + HexDigit(unit >> 12) + HexDigit(unit >> 8)
                    + HexDigit(unit >> 4) + HexDigit(unit);
        } else if (codePoint >= 256) {
            result += std::string("\\u") + HexDigit(codePoint >> 12) + HexDigit(codePoint >> 8)
                + HexDigit(codePoint >> 4) + HexDigit(codePoint);
        } else {
            // Three octal digits are written even for small values, so that a digit following in
            // the text is not read as part of the escape. Code point 233 becomes 351 behind the
            // backslash.
            result += '\\';
            result += static_cast<char>('0' + ((codePoint >> 6) & 7));
            result += static_cast<char>('0' + ((codePoint >> 3) & 7));
            result += static_cast<char>('0' + (codePoint & 7));
        }
    }
    return result;
}

// Copies plain bytes and resolves escapes; a backslash at the very end stays as it is. An escaped
// high surrogate writes nothing yet but waits for its low one: 0xD83D and 0xDE00 join as 0x10000 +
// 0xF400 + 0x200 = 0x1F600.
std::string UnescapeText(const std::string& AText)
{
    std::string   result;
    std::uint32_t pendingHighSurrogate = 0;
    for (std::size_t i = 0; i < AText.size();) {
        if (AText[i] != '\\' || i + 1 == AText.size()) {
            result += AText[i++];
            continue;
        }
        const char    c = AText[i + 1];
        std::uint32_t codePoint;
        bool          isCodePoint = true;
        i += 2;
        // Reads at most AMaxDigits digits and stops early at a character that is no digit of the
        // base. Without a digit the value is 0.
        auto readNumber = [&](int ABase, int AMaxDigits) {
            std::uint32_t value = 0;
            for (int n = 0; n < AMaxDigits && i < AText.size(); ++n) {
                const int digit = DigitValue(AText[i], ABase);
                if (digit < 0)
                    break;
                value = value * static_cast<std::uint32_t>(ABase) + static_cast<std::uint32_t>(digit);
                ++i;
            }
            return value;
        };
        switch (c) {
        case 'a': codePoint = '\a'; break;
        case 'b': codePoint = '\b'; break;
        case 't': codePoint = '\t'; break;
        case 'n': codePoint = '\n'; break;
        case 'v': codePoint = '\v'; break;
        case 'f': codePoint = '\f'; break;
        case 'r': codePoint = '\r'; break;
        case 'e':
        case 'E': codePoint = 0x1B; break;
        case 'u':
        case 'U': codePoint = readNumber(16, 4); break;
        case 'x': codePoint = readNumber(16, 2); break;
        default:
            if (c >= '0' && c <= '7') {
                // Steps back so that the first octal digit, already taken as c, is read with the
                // rest.
                --i;
                codePoint = readNumber(8, 3);
            } else {
                codePoint   = static_cast<unsigned char>(c);
                isCodePoint = false;  // the character itself, byte for byte
            }
        }
        // Here c may be the first byte of a multi-byte character, whose other bytes follow
        // unescaped, so it has to be copied unchanged.
        if (!isCodePoint) {
            result += c;
        } else if (codePoint >= 0xD800 && codePoint < 0xDC00) {
            pendingHighSurrogate = codePoint;
            continue;
        } else if (codePoint >= 0xDC00 && codePoint < 0xE000 && pendingHighSurrogate != 0) {
            AppendUtf8(result, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (codePoint - 0xDC00));
        } else {
            AppendUtf8(result, codePoint);
        }
        pendingHighSurrogate = 0;
    }
    return result;
}

// The no-break space, bytes C2 A0 in UTF-8, counts as blank, which is why trimmedAt returns a
// length and not a yes or no. When trimming from the end, APosition is the index just behind the
// character. A text of blanks gives an empty result.
std::string Trim(const std::string& AText)
{
    auto trimmedAt = [&](std::size_t APosition, bool AFromEnd) -> std::size_t {
        // The length of the blank-like character at APosition (0 when none).
        if (AFromEnd) {
            if (APosition >= 2 && AText.compare(APosition - 2, 2, "\xC2\xA0") == 0)
                return 2;
            const char c = AText[APosition - 1];
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\0' ? 1 : 0;
        }
        if (AText.compare(APosition, 2, "\xC2\xA0") == 0)
            return 2;
        const char c = AText[APosition];
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\0' ? 1 : 0;
    };
    std::size_t first = 0;
    std::size_t last  = AText.size();
    while (first < last) {
        const std::size_t length = trimmedAt(first, false);
        if (length == 0)
            break;
        first += length;
    }
    while (last > first) {
        const std::size_t length = trimmedAt(last, true);
        if (length == 0)
            break;
        last -= length;
    }
    return AText.substr(first, last - first);
}

std::string QuotedStr(const std::string& AText)
{
    return "'" + AText + "'";
}

// Prepares a token for use in a message: at most cEchoedTokenLength characters are kept, and an
// ellipsis in UTF-8 marks a shortened one.
std::string EchoedToken(const std::string& AToken)
{
    // Counted in characters, so a multi-byte character is never cut in two. Control characters
    // come back escaped: a NUL would end the message wherever it is read as a C string (what()),
    // and escape sequences would reach the user's terminal.
    std::size_t end        = 0;
    std::size_t characters = 0;
    for (; end < AToken.size() && characters < cEchoedTokenLength; ++characters)
        NextCodePoint(AToken, end);
    // Escaping follows the cut, so an escape is not split and does not use up the length allowed.
    const std::string echoed = EscapeControlCharacters(std::string_view(AToken).substr(0, end));
    return end < AToken.size() ? echoed + "\xE2\x80\xA6" : echoed;
}

std::string DoubleQuotedStr(const std::string& AText)
{
    return "\"" + AText + "\"";
}

// 1 is the single count without an "s"; 0 and negative counts take it.
std::string Plural(std::int64_t ACount)
{
    return ACount == 1 ? "" : "s";
}

// Lowers the rest of the text as well: "hELLO" becomes "Hello". A first character outside a to z
// stays as LowerCase leaves it.
std::string FirstUpper(const std::string& AText)
{
    std::string result = LowerCase(AText);
    if (!result.empty() && IsAsciiLower(result[0]))
        result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

// The width counts bytes, so text with multi-byte characters gets fewer fill characters than its
// visible width suggests. Text that is already wide enough is returned uncut.
std::string PadLeft(const std::string& AText, std::size_t AWidth, char AFill)
{
    return AText.size() >= AWidth ? AText : std::string(AWidth - AText.size(), AFill) + AText;
}

std::string PadRight(const std::string& AText, std::size_t AWidth, char AFill)
{
    return AText.size() >= AWidth ? AText : AText + std::string(AWidth - AText.size(), AFill);
}

std::string PadBoth(const std::string& AText, std::size_t AWidth, char AFill)
{
    if (AText.size() >= AWidth)
        return AText;
    // An odd remainder goes to the right: "ab" at width 5 gets one fill character before it and
    // two after.
    const std::size_t missing = AWidth - AText.size();
    return std::string(missing / 2, AFill) + AText + std::string(missing - missing / 2, AFill);
}

std::string IdentifierToWords(const std::string& AIdentifier)
{
    std::string result;
    for (std::size_t i = 0; i < AIdentifier.size(); ++i) {
        const char c = AIdentifier[i];
        if (c == '_') {
            result += ' ';
            continue;
        }
        // A new word starts at a capital after a small letter, or at the last capital of a run
        // when a small letter follows: "HTTPServer" becomes "HTTP Server".
        if (i > 0 && IsAsciiUpper(c)) {
            const char previous = AIdentifier[i - 1];
            const bool nextLower = i + 1 < AIdentifier.size() && IsAsciiLower(AIdentifier[i + 1]);
            if (IsAsciiLower(previous) || (IsAsciiUpper(previous) && nextLower))
                result += ' ';
        }
        result += c;
    }
    return result;
}

bool SameText(const std::string& A, const std::string& B)
{
    return LowerCase(A) == LowerCase(B);
}

std::string LowerCase(const std::string& AText)
{
    std::string result = AText;
    for (char& c : result)
        c = LowerCaseChar(c);
    return result;
}

// Returns the text's length when nothing but blanks is left, so check the result before using it
// as an index. Line ends do not count as blanks here, unlike in Trim.
std::size_t FirstNonBlank(const std::string& AText, std::size_t APosition)
{
    while (APosition < AText.size() && (AText[APosition] == ' ' || AText[APosition] == '\t'))
        ++APosition;
    return APosition;
}

std::string UpperCase(const std::string& AText)
{
    std::string result = AText;
    for (char& c : result)
        if (IsAsciiLower(c))
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::int64_t RoundHalfAway(double AValue)
{
    const double rounded = std::round(AValue);  // std::round rounds halves away from zero
    // As a double this constant is 2^63, one more than the largest signed value, so the test must
    // include equality. Converting a value out of range would be undefined.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::uint64_t RoundToUInt64(double AValue)
{
    // Written as a negation so that NaN, which fails the comparison, gives 0 just as negative
    // values do.
    if (!(AValue > 0.0))
        return 0;
    const double rounded = std::round(AValue);
    // As a double this constant is 2^64, so a value that reaches it no longer fits.
    if (rounded >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}
}  // namespace app
