/*
 * Converts between calendar parts, texts and a day count held in a double, whose whole part is the
 * day and whose fraction is the time of day. EncodeDate and DecodeDateTime do the calendar
 * arithmetic through std::chrono, and the writers and readers are built on them. Regional forms go
 * through strftime and strptime with a private locale object, fixed forms through code of their
 * own. Below day 0 the fraction still counts forward in time, so whole part and fraction must be
 * split and joined by sign, not simply added.
 */
#include "support/uDateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <time.h>

#include "support/uArithmetic.h"
#include "support/uDurationText.h"
#include "support/uNumberReaders.h"
#include "support/uNumberText.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
std::string DateText(int AYear, int AMonth, int ADay)
{
    return ZeroPadded(static_cast<std::uint64_t>(AYear), 4) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(AMonth), 2) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(ADay), 2);
}

namespace {
// Day numbers are differences from this date, so 1 January 1900 is day 2 and 29 December 1899 is
// day -1.
constexpr std::chrono::sys_days cDateTimeEpoch
    = std::chrono::sys_days(std::chrono::year(1899) / std::chrono::December / 30);

// The locale's date and time conventions, in a locale object of our own: the process's global
// locale stays "C".
locale_t TimeLocale()
{
    // Built once, on first use, and kept for the rest of the process; initialization of a local
    // static is thread safe. If the locale named by the environment cannot be loaded, the "C"
    // conventions take its place.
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
    // The bounds are exclusive so that the first and last days keep their times: 1 January of year
    // 1 is day -693593, and -693593.75 is 18:00 on it, while 31 December 9999 is day 2958465. The
    // finite test also turns away NaN and infinities.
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
    time.tm_isdst = -1;
    // strftime does not work out the weekday from the date, so a locale whose format prints a day
    // name needs it set here.
    const std::chrono::weekday weekday(std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(parts.Year), std::chrono::month(static_cast<unsigned>(parts.Month)),
        std::chrono::day(static_cast<unsigned>(parts.Day)))));
    time.tm_wday = static_cast<int>(weekday.c_encoding());
    char              buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, AFormat, &time, TimeLocale());
    // A length of 0 means the text did not fit or was empty; the buffer's contents must not be
    // used then.
    return length == 0 ? "unknown" : std::string(buffer, length);
}

// Reads the whole text (blanks around it allowed) with strptime in the user's locale.
bool ReadRegional(const std::string& AText, const char* AFormat, std::tm& ATime)
{
    ATime              = std::tm {};
    // strptime sets just the fields its format names, and day 0 would not be a valid date, so the
    // day starts at 1.
    ATime.tm_mday      = 1;
    const std::string text = Trim(AText);
    const char*       end  = strptime_l(text.c_str(), AFormat, &ATime, TimeLocale());
    return end != nullptr && *end == '\0';
}
}  // namespace

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    // The ranges are checked before the chrono types are built, because those store month and day
    // in a narrow type and a large number could turn into a valid one. The ok() test below then
    // catches dates such as 31 April.
    if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > 31)
        return 0;
    const std::chrono::year_month_day date(std::chrono::year(AYear),
                                           std::chrono::month(static_cast<unsigned>(AMonth)),
                                           std::chrono::day(static_cast<unsigned>(ADay)));
    if (!date.ok())
        return 0;
    return static_cast<TDateTime>((std::chrono::sys_days(date) - cDateTimeEpoch).count());
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond)
{
    // Counts whole milliseconds in 64 bits and divides once, so 18:00 is 64,800,000 / 86,400,000 =
    // 0.75. The parts are not range checked; 24 hours give 1.0.
    const std::int64_t milliseconds
        = ((static_cast<std::int64_t>(AHour) * 60 + AMinute) * 60 + ASecond) * 1000 + AMillisecond;
    return static_cast<double>(milliseconds) / static_cast<double>(cMillisecondsPerDay);
}

TDateTimeParts DecodeDateTime(TDateTime AValue)
{
    TDateTimeParts parts;
    if (!std::isfinite(AValue) || std::fabs(AValue) > 3000000.0)  // beyond year 9999
        return parts;
    // Truncating toward zero and taking the fraction's size handles both signs: -1.25 splits into
    // day -1 and 0.25, which is 06:00 on 29 December 1899. Rounding down with floor would give day
    // -2.
    const double whole        = std::trunc(AValue);
    auto         days         = static_cast<std::int64_t>(whole);
    std::int64_t milliseconds = std::llround(std::fabs(AValue - whole) * cMillisecondsPerDay);
    // A time within half a millisecond of midnight rounds to 86,400,000, which would read as hour
    // 24; it becomes 00:00 of the following day instead.
    if (milliseconds >= cMillisecondsPerDay) {
        milliseconds -= cMillisecondsPerDay;
        ++days;
    }
    const std::chrono::year_month_day date(cDateTimeEpoch + std::chrono::days(days));
    parts.Year        = static_cast<int>(date.year());
    parts.Month       = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.Day         = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.Hour        = static_cast<int>(milliseconds / 3600000);
    // For example, 45,296,789 ms is 754 whole minutes, and 754 % 60 leaves 34, as part of
    // 12:34:56.789.
    parts.Minute      = static_cast<int>(milliseconds / 60000 % 60);
    parts.Second      = static_cast<int>(milliseconds / 1000 % 60);
    parts.Millisecond = static_cast<int>(milliseconds % 1000);
    return parts;
}

TDateTime Now()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local {};
    localtime_r(&now.tv_sec, &local);
    // Date, time and milliseconds come from one clock reading, so they cannot disagree across a
    // second's end. A leap second may be reported as 60 and is held at 59.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
        + EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                     static_cast<int>(now.tv_nsec / 1000000));
}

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
    // Counts the fraction in steps of 1/scale millisecond. At 6 digits and 1.234567 s that is
    // 1234567 steps: 1234 ms go to DurationText and the remaining 567 is appended. The upper limit
    // keeps the addend from carrying the count to 24:00.
    const auto          units = std::min(
        static_cast<std::uint64_t>(fraction * static_cast<double>(cMillisecondsPerDay)
                                       * static_cast<double>(scale) + 1e-3),
        static_cast<std::uint64_t>(cMillisecondsPerDay) * scale - 1);
    return DurationText(static_cast<std::int64_t>(units / scale), 3, 3, false, smNone)
        + ZeroPadded(units % scale, digits - 3);
}

std::string DateText(TDateTime AValue, TSeparatorMode AMode)
{
    // Exactly 0 means no date; a time on day 0, such as 0.5, still gives "1899-12-30".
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
        // std::stoi throws on text without digits, so the content and length are checked before
        // any part is cut out.
        if (!IsDigits(text) || (text.size() != 6 && text.size() != 8))
            return false;
        const int   yearDigits = text.size() == 8 ? 4 : 2;
        std::size_t position   = 0;
        year  = static_cast<int>(ReadInteger(text.substr(0, static_cast<std::size_t>(yearDigits)), position));
        month = std::stoi(text.substr(static_cast<std::size_t>(yearDigits), 2));
        day   = std::stoi(text.substr(static_cast<std::size_t>(yearDigits) + 2, 2));
        if (yearDigits == 2) {
            const int thisYear = DecodeDateTime(Now()).Year;
            // Tries the current century first: in 2025, 24 becomes 2024, while 30 becomes 2030,
            // lies ahead and falls back to 1930.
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
            // The position carries on from part to part, and the mark found first is the one
            // stepped over, so the same separator is expected in both places.
            if (position < text.size() && text[position] == mark)
                ++position;
        }
        // Clamping before the cast to int keeps a huge number from wrapping into a plausible year,
        // month or day; 100000 is still refused by EncodeDate.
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
    if (month > 50)
        month -= 50;
    // Applies when both are 0, so "2024-00-00" is 1 January 2024; a single 0 is left for
    // EncodeDate to refuse.
    if (month == 0 && day == 0)
        month = day = 1;
    return EncodeValidDate(year, month, day, AValue);
}
}  // namespace

TDateTime ReadDate(const std::string& AText, bool ARegional)
{
    TDateTime value = 0;
    return TryReadDate(AText, ARegional, value) ? value : 0;
}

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
        // The first digit after the mark is worth 100 ms, so ".5" adds 500 and ".1234" adds 123;
        // the scale reaches 0 after three digits.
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
    // Walks from the seconds leftwards: "1:02:03" adds 3,000, then 120,000, then 3,600,000, giving
    // 3,723,000. Fields are not limited to 59, so "90" is 90,000. Characters other than digits and
    // colons are skipped, and a third colon ends the walk.
    for (std::size_t i = end; i > 0 && result <= cLimit; --i) {
        const char c = AText[i - 1];
        if (c == ':') {
            if (++unit == std::size(cUnits))
                break;
            place = 1;
        } else if (c >= '0' && c <= '9') {
            result += (c - '0') * place * cUnits[unit];
            // The cap keeps the product above within 64 bits even after a long run of leading or
            // trailing zeros.
            place = std::min<std::int64_t>(place * 10, cLimit);
        }
    }
    return result;
}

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
    // Day -1 at 06:00 must become -1.25; adding would give -0.75, which DecodeDateTime reads as
    // 18:00 on day 0.
    AValue = date < 0 ? date - time : date + time;  // before day 0 the time still counts forward
    return true;
}

TDateTime ReadDateTime(const std::string& AText, bool ARegional)
{
    TDateTime value = 0;
    return TryReadDateTime(AText, value, ARegional) ? value : 0;
}
}  // namespace app
