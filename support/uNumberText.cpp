/*
 * Renders integers, fixed-point values, floating-point numbers and byte sizes as text.
 * DisplayMagnitude does the integer work: it gets sign and magnitude apart, places the decimal
 * point, groups the digits and adds the sign; the byte-size and unit texts scale their value to an
 * integer and end there too. FloatText, FormatGeneral and GeneralFloatText start from
 * std::to_chars and edit its characters instead. Regional settings are read during the call, so a
 * change shows in the next text.
 */
#include "support/uNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "support/uArithmetic.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;  // exact intermediate products

constexpr char cDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// FirstGroup counts digits left of the decimal point, SecondGroup right of it; 0 turns grouping
// off on that side.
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

// AMagnitude is a fixed-point number whose last |ADecimals| digits lie behind the point. In
// smFixed, 1234567 with 2 decimals gives "12,345.67" and 5 with 2 gives "0.05".
std::string DisplayMagnitude(std::uint64_t AMagnitude, bool ANegative, int ADecimals,
                             TSeparatorMode AMode, int ABase)
{
    if (AMode == smNone && ABase == 10 && ADecimals == 0)
        return (ANegative ? "-" : "") + std::to_string(AMagnitude);
    // Base 0 would divide by zero, base 1 would never finish, and above 36 there are no digit
    // characters left.
    if (ABase < 2 || ABase > 36)
        ABase = 10;
    std::string digits;  // least significant first
    // Zero produces no digits here; digitAt supplies zeros for the missing positions.
    for (std::uint64_t rest = AMagnitude; rest != 0; rest /= static_cast<unsigned>(ABase))
        digits += cDigits[rest % static_cast<unsigned>(ABase)];

    const TSeparators separators = SeparatorsFor(AMode);
    const std::size_t decimals   = static_cast<std::size_t>(ADecimals < 0 ? -ADecimals : ADecimals);
    auto              digitAt    = [&](std::size_t AIndex) {
        return AIndex < digits.size() ? digits[AIndex] : '0';
    };
    std::size_t first = 0;  // fractional digits below this index are not shown
    // With 150 and -2 this stops at index 1, leaving "1.5"; with 200 no fraction remains and the
    // decimal separator is dropped as well.
    if (ADecimals < 0)
        while (first < decimals && digitAt(first) == '0')
            ++first;

    std::string fraction;  // left to right
    // Groups behind the point are counted from the point outward, so seven decimals in smFixed
    // read "0.123,456,7".
    for (std::size_t i = decimals; i > first; --i) {
        const std::size_t fromPoint = decimals - i;  // 0 for the first digit after the point
        if (fromPoint > 0 && separators.SecondGroup > 0
            && fromPoint % static_cast<std::size_t>(separators.SecondGroup) == 0)
            fraction += separators.Thousand;
        fraction += digitAt(i - 1);
    }

    std::string integer;  // built right to left, reversed at the end
    // A separator can be longer than one byte, so it goes in reversed and the final reversal
    // restores its byte order.
    std::string reversedSeparator(separators.Thousand.rbegin(), separators.Thousand.rend());
    for (std::size_t i = decimals, count = 0; i < digits.size(); ++i, ++count) {
        if (count > 0 && separators.FirstGroup > 0
            && count % static_cast<std::size_t>(separators.FirstGroup) == 0)
            integer += reversedSeparator;
        integer += digits[i];
    }
    std::reverse(integer.begin(), integer.end());
    if (integer.empty() && !(AMode == smRegional && RegionalSettings().LeadingZero != 1))
        integer = "0";

    std::string result = fraction.empty() ? integer : integer + separators.Decimal + fraction;
    if (!ANegative)
        return result;
    if (AMode != smRegional)
        return "-" + result;
    const TRegionalSettings& settings = RegionalSettings();
    // With "-" as the negative sign, 5 becomes "(5)", "- 5", "5-" or "5 -" for formats 0, 2, 3 and
    // 4, and "-5" otherwise. The parentheses replace the sign.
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
}  // namespace

std::string DisplayNumber(std::int64_t AValue, int ADecimals, TSeparatorMode AMode, int ABase)
{
    const bool          negative  = AValue < 0;
    // Negating in unsigned arithmetic also works for the smallest signed value, which has no
    // positive signed counterpart.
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
    // Capping at 18 keeps the power of ten within the signed 64-bit range. The value is scaled to
    // an integer, so 1.5 with -2 becomes 150 and is shown as "1.5".
    const int    decimals = std::min(ADecimals < 0 ? -ADecimals : ADecimals, 18);
    const double scaled   = AValue * static_cast<double>(Power10(decimals));
    return DisplayNumber(RoundHalfAway(scaled), ADecimals < 0 ? -decimals : decimals, smRegional);
}

std::string ZeroPadded(std::uint64_t AValue, int AWidth)
{
    std::string digits = std::to_string(AValue);
    const auto  width  = static_cast<std::size_t>(std::max(AWidth, 0));
    // A number wider than the field loses its leading digits: 1234 with width 2 gives "34", while
    // 7 with width 3 gives "007". A negative width counts as 0 and gives an empty text.
    if (digits.size() > width)
        return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), '0') + digits;
}

std::string FloatText(double AValue, int ASignificantDigits, int AMaxDecimals,
                      TExponentMode AExponentMode)
{
    if (std::isnan(AValue))
        return "NAN";
    if (std::isinf(AValue))
        return AValue < 0 ? "-INF" : "INF";
    if (AValue == 0.0)
        return "0";
    const int precision = std::clamp(ASignificantDigits, 1, 17);
    char       buffer[64];
    // Scientific form does the rounding and yields digits and exponent separately. The precision
    // argument counts the digits after the first, hence the minus one.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(AValue),
                                       std::chars_format::scientific, precision - 1);
    const std::string scientific(buffer, written.ptr);
    const std::size_t ePosition = scientific.find('e');
    std::string       digits    = scientific.substr(0, 1);
    // Index 1 holds the point, which is written only when more than one digit was asked for.
    if (precision > 1)
        digits += scientific.substr(2, ePosition - 2);
    const int exponent = std::stoi(scientific.substr(ePosition + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The count of digits before the point: 5 for 12345, and -1 for 0.05, where one zero follows
    // the point.
    const int integerDigits = exponent + 1;

    std::string result;
    const bool  useExponent = AExponentMode == emAlways
        || (AExponentMode == emAutomatic && (integerDigits < -10 || integerDigits > 10));
    if (useExponent) {
        // The digits are written as a whole number, so the exponent is moved to the last digit:
        // 1.2345e-5 has exponent -5 and five digits, giving "12345e-9".
        result = digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
    } else {
        std::string integer;
        std::string fraction;
        if (integerDigits <= 0) {
            integer  = "0";
            fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
        } else if (static_cast<std::size_t>(integerDigits) >= digits.size()) {
            // Zeros removed above, or lost to rounding, are put back to keep the size: 1200 has
            // the digits "12" and gets "00".
            integer = digits + std::string(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
        } else {
            integer  = digits.substr(0, static_cast<std::size_t>(integerDigits));
            fraction = digits.substr(static_cast<std::size_t>(integerDigits));
        }
        // Cutting can expose new trailing zeros, so they are removed afterwards: "1004" cut to
        // three decimals leaves "1".
        fraction = fraction.substr(0, static_cast<std::size_t>(std::max(AMaxDecimals, 0)));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        result = fraction.empty() ? integer : integer + "." + fraction;
    }
    // A negative value whose digits were all cut away stays "0", not "-0".
    if (AValue < 0 && result != "0")
        result = "-" + result;
    return result;
}

std::string FormatGeneral(double AValue, int ASignificantDigits)
{
    char        buffer[64];
    const auto  written = std::to_chars(buffer, buffer + sizeof buffer, AValue,
                                        std::chars_format::general, std::clamp(ASignificantDigits, 1, 17));
    std::string result(buffer, written.ptr);
    const std::size_t point = result.find('.');
    // std::to_chars writes a "." whatever the locale, so the separator is exchanged afterwards.
    if (point != std::string::npos)
        result.replace(point, 1, RegionalSettings().DecimalSeparator);
    return result;
}

std::string ByteSizeText(std::uint64_t AByteCount, TSeparatorMode AMode)
{
    if (AByteCount < 1024)
        return DisplayNumber(AByteCount, 0, AMode) + " byte" + Plural(static_cast<std::int64_t>(AByteCount));
    int           unitIndex = 0;
    std::uint64_t unit      = 1;
    // Dividing the count instead of multiplying the unit avoids overflow near the 64-bit limit.
    // The loop ends at the sixth unit, EiB.
    while (unitIndex < 6 && AByteCount / 1024 >= unit) {
        unit *= 1024;
        ++unitIndex;
    }
    const int decimals = AByteCount < 10 * unit ? 2 : AByteCount < 100 * unit ? 1 : 0;
    // Exact 128-bit arithmetic, rounded half up in the last shown place.
    const TUInt128 scaled
        = (static_cast<TUInt128>(AByteCount) * Power10(decimals) * 2 + unit) / (2 * unit);
    // The integer still contains its decimals: 1536 bytes give 150 and, with -2, "1.5 KiB".
    // Rounding does not move to the next unit, so 1048575 bytes read "1,024 KiB".
    return DisplayNumber(static_cast<std::uint64_t>(scaled), -decimals, AMode) + " "
        + "KMGTPE"[unitIndex - 1] + "iB";
}

std::string FormatByteSize(std::uint64_t AByteCount)
{
    return ByteSizeText(AByteCount, smRegional);
}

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
            // The remainder decides the rounding, so nothing is added to AValue that could
            // overflow: 1234567 is 1234 with remainder 567 and becomes "1,235 k" in smFixed.
            const std::uint64_t value = unit.Divisor == 1 ? AValue
                : AValue / unit.Divisor + (AValue % unit.Divisor >= unit.Divisor / 2 ? 1 : 0);
            return DisplayNumber(value, 0, AMode) + unit.Suffix;
        }
    return {};
}

std::string GeneralFloatText(double AValue, bool AGrouping)
{
    char       buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    std::string text(buffer, result.ptr);
    // Infinity and NaN have no digits to group.
    if (!AGrouping || !std::isfinite(AValue))
        return text;
    const TRegionalSettings& settings = RegionalSettings();
    const std::size_t        begin    = text[0] == '-' ? 1 : 0;
    // The integer part ends at a point or an exponent. For a whole number this is npos, and substr
    // then takes the remaining text.
    const std::size_t        end      = text.find_first_not_of("0123456789", begin);
    const std::string        integer  = text.substr(begin, end - begin);
    std::string              rest     = end == std::string::npos ? "" : text.substr(end);
    if (!rest.empty() && rest[0] == '.')
        rest.replace(0, 1, settings.DecimalSeparator);
    std::string grouped;
    const auto  group = static_cast<std::size_t>(std::max(settings.FirstGroupSize, 0));
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && group > 1 && (integer.size() - i) % group == 0)
            grouped += settings.ThousandSeparator;
        grouped += integer[i];
    }
    // The zero is dropped only when a decimal separator follows, so 0.5 may become ".5" but 0
    // stays "0".
    if (grouped == "0" && settings.LeadingZero != 1 && rest.rfind(settings.DecimalSeparator, 0) == 0)
        grouped.clear();
    return text.substr(0, begin) + grouped + rest;
}
}  // namespace app
