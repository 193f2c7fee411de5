/*
 * Parses floating-point and 64-bit integer texts independently of the C locale. ReadFloat accepts
 * a text only as a whole, while the integer readers consume a prefix, move the caller's position
 * and have no failure result. Both integer readers share a scanner that keeps sign and magnitude
 * apart, and differ in how they fold the two into their range.
 */
#include "support/uNumberReaders.h"

#include <charconv>
#include <limits>

#include "support/uRegionalSettings.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
bool ReadFloat(const std::string& AText, double& AValue, bool ARegional)
{
    std::string text = Trim(AText);
    if (ARegional) {
        const TRegionalSettings& settings = RegionalSettings();
        std::string              plain;
        for (std::size_t i = 0; i < text.size();) {
            // If both separators are the same text, it counts as the decimal one. With "." for
            // thousands and "," for decimals, "1.234,5" becomes "1234.5".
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
    // std::from_chars accepts a leading minus but no plus.
    if (first != last && *first == '+')
        ++first;
    double     value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Text left over after the number, as in "1.5x", fails here, before AValue is written.
    if (error != std::errc() || end != last || first == last)
        return false;
    AValue = value;
    return true;
}

namespace {
struct TSignedDigits {
    bool          Negative  = false;
    std::uint64_t Magnitude = 0;  // stops at the largest 64-bit value
};

TSignedDigits ReadSignedDigits(const std::string& AText, std::size_t& APosition)
{
    TSignedDigits result;
    SkipBlanks(AText, APosition);
    while (APosition < AText.size() && (AText[APosition] == '+' || AText[APosition] == '-')) {
        if (AText[APosition] == '-')
            result.Negative = !result.Negative;
        ++APosition;
    }
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    while (APosition < AText.size() && AText[APosition] >= '0' && AText[APosition] <= '9') {
        const auto digit = static_cast<std::uint64_t>(AText[APosition] - '0');
        // Testing before multiplying avoids overflow. Once the limit is reached it stays, while
        // the remaining digits are still consumed so that APosition ends behind the number.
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
    // The magnitude 9223372036854775808 exceeds the positive limit and takes the minimum directly,
    // since negating it as a signed value would overflow.
    if (number.Negative)
        return number.Magnitude > limit ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(number.Magnitude);
    return static_cast<std::int64_t>(std::min(number.Magnitude, limit));
}

std::uint64_t ReadUnsignedInteger(const std::string& AText, std::size_t& APosition)
{
    const TSignedDigits number = ReadSignedDigits(AText, APosition);
    // Unsigned subtraction wraps, so "-1" gives 18446744073709551615.
    return number.Negative ? 0 - number.Magnitude : number.Magnitude;
}
}  // namespace app
