/*
 * Turns a millisecond count into duration text. DurationText splits the absolute value into hours,
 * minutes, seconds and milliseconds, moves whole days out of the hours for format 4, and then
 * appends the parts from left to right behind an optional minus sign. FormatDuration is a thin
 * front for it that picks format 4 and the regional separators.
 */
#include "support/uDurationText.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "support/uArithmetic.h"
#include "support/uDictionary.h"
#include "support/uNumberText.h"
#include "support/uRegionalSettings.h"
#include "support/uTextUtilities.h"

namespace app {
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
    // Negating in unsigned arithmetic keeps the lowest 64-bit value valid: it has no positive
    // counterpart in int64_t, but becomes 9223372036854775808 here.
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
    // From 4294967295 seconds on, the text stays at 999:59:59 (999 ms), and format 4 gets no year,
    // week or day parts.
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
            std::uint64_t days  = hours / 24;
            hours               = hours % 24;
            // A year counts as 365 days: 400 days leave 35, which give 1 year, 5 weeks and no day
            // part.
            const std::uint64_t years = days / 365;
            days %= 365;
            const std::uint64_t weeks = days / 7;
            days %= 7;
            const std::pair<std::uint64_t, const char*> parts[]
                = {{years, "year"}, {weeks, "week"}, {days, "day"}};
            for (const auto& [count, word] : parts)
                if (count != 0)
                    result += std::to_string(count) + " " + Translate(word)
                        + Plural(static_cast<std::int64_t>(count)) + listSeparator;
        }
    }
    bool hoursShown = true;
    // The three blanks are as wide as a padded one-digit hour with a one-character separator, so
    // columns stay aligned.
    if (AFormat == 1 && hours == 0) {
        hoursShown = false;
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
    // Digits are cut off, not rounded: 987 ms with two decimals is 987 / 10, shown as 98.
    if (ADecimals >= 1 && ADecimals <= 3)
        result += decimalSeparator
            + ZeroPadded(milliseconds / Power10(3 - ADecimals), ADecimals);
    return result;
}

std::string FormatDuration(std::uint64_t AMilliseconds, bool AWithMilliseconds)
{
    // Without the cap, a value above the int64_t range would turn negative and print a minus sign.
    const auto value = static_cast<std::int64_t>(
        std::min<std::uint64_t>(AMilliseconds, std::numeric_limits<std::int64_t>::max()));
    return DurationText(value, 4, AWithMilliseconds ? 3 : 0, false, smRegional);
}
}  // namespace app
