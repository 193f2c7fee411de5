#include "support/uFormatting.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>

#include "support/uDictionary.h"
#include "support/uUtf8.h"

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;  // exact intermediate products

constexpr char cDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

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

std::string DisplayMagnitude(std::uint64_t AMagnitude, bool ANegative, int ADecimals,
                             TSeparatorMode AMode, int ABase)
{
    if (AMode == smNone && ABase == 10 && ADecimals == 0)
        return (ANegative ? "-" : "") + std::to_string(AMagnitude);
    if (ABase < 2 || ABase > 36)
        ABase = 10;
    std::string digits;  // least significant first
    for (std::uint64_t rest = AMagnitude; rest != 0; rest /= static_cast<unsigned>(ABase))
        digits += cDigits[rest % static_cast<unsigned>(ABase)];

    const TSeparators separators = SeparatorsFor(AMode);
    const std::size_t decimals   = static_cast<std::size_t>(ADecimals < 0 ? -ADecimals : ADecimals);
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

std::uint64_t Power10(int AExponent)
{
    std::uint64_t result = 1;
    for (int i = 0; i < AExponent; ++i)
        result *= 10;
    return result;
}

bool IsAsciiUpper(char C) { return C >= 'A' && C <= 'Z'; }
bool IsAsciiLower(char C) { return C >= 'a' && C <= 'z'; }


char HexDigit(unsigned AValue) { return cDigits[AValue & 15]; }

int DigitValue(char C, int ABase)
{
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
    const std::string decimal   = convention->decimal_point ? convention->decimal_point : "";
    const std::string thousands = convention->thousands_sep ? convention->thousands_sep : "";
    const std::string grouping  = convention->grouping ? convention->grouping : "";
    uselocale(previous);
    freelocale(locale);
    if (grouping.empty() || grouping[0] <= 0 || grouping[0] == CHAR_MAX || thousands.empty())
        return settings;  // no grouping: the common desktop default
    settings.DecimalSeparator  = decimal.empty() ? "." : decimal;
    settings.ThousandSeparator = thousands;
    settings.FirstGroupSize    = grouping[0];
    return settings;
}

TRegionalSettings& RegionalSettings()
{
    static TRegionalSettings settings = ReadRegionalSettings();
    return settings;
}

std::string DisplayNumber(std::int64_t AValue, int ADecimals, TSeparatorMode AMode, int ABase)
{
    const bool          negative  = AValue < 0;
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

std::string ZeroPadded(std::uint64_t AValue, int AWidth)
{
    std::string digits = std::to_string(AValue);
    const auto  width  = static_cast<std::size_t>(std::max(AWidth, 0));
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
    char      buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(AValue));
    const std::string scientific(buffer);
    const std::size_t ePosition = scientific.find('e');
    std::string       digits    = scientific.substr(0, 1);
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
        result = digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
    } else {
        std::string integer;
        std::string fraction;
        if (integerDigits <= 0) {
            integer  = "0";
            fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
        } else if (static_cast<std::size_t>(integerDigits) >= digits.size()) {
            integer = digits + std::string(static_cast<std::size_t>(integerDigits) - digits.size(), '0');
        } else {
            integer  = digits.substr(0, static_cast<std::size_t>(integerDigits));
            fraction = digits.substr(static_cast<std::size_t>(integerDigits));
        }
        fraction = fraction.substr(0, static_cast<std::size_t>(std::max(AMaxDecimals, 0)));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        result = fraction.empty() ? integer : integer + "." + fraction;
    }
    if (AValue < 0 && result != "0")
        result = "-" + result;
    return result;
}

std::string FormatGeneral(double AValue, int ASignificantDigits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", std::clamp(ASignificantDigits, 1, 17), AValue);
    std::string       result(buffer);
    const std::size_t point = result.find('.');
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
    if (ADecimals >= 1 && ADecimals <= 3)
        result += decimalSeparator
            + ZeroPadded(milliseconds / Power10(3 - ADecimals), ADecimals);
    return result;
}

std::string FormatDuration(std::uint64_t AMilliseconds, bool AWithMilliseconds)
{
    const auto value = static_cast<std::int64_t>(
        std::min<std::uint64_t>(AMilliseconds, std::numeric_limits<std::int64_t>::max()));
    return DurationText(value, 4, AWithMilliseconds ? 3 : 0, false, smRegional);
}

std::string DateText(int AYear, int AMonth, int ADay)
{
    return ZeroPadded(static_cast<std::uint64_t>(AYear), 4) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(AMonth), 2) + "-"
        + ZeroPadded(static_cast<std::uint64_t>(ADay), 2);
}

namespace {
struct TSignedDigits {
    bool          Negative  = false;
    std::uint64_t Magnitude = 0;  // stops at the largest 64-bit value
};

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
    if (number.Negative)
        return number.Magnitude > limit ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(number.Magnitude);
    return static_cast<std::int64_t>(std::min(number.Magnitude, limit));
}

std::uint64_t ReadUnsignedInteger(const std::string& AText, std::size_t& APosition)
{
    const TSignedDigits number = ReadSignedDigits(AText, APosition);
    return number.Negative ? 0 - number.Magnitude : number.Magnitude;
}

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
                if (number > AArguments.size())
                    break;
                if (number >= 1)
                    used = end;
            }
            if (used != 0) {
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
        const std::uint32_t codePoint = NextCodePoint(AText, i);
        if (codePoint >= 0x10000) {  // as its UTF-16 surrogate pair
            const std::uint32_t rest = codePoint - 0x10000;
            for (std::uint32_t unit : {0xD800 + (rest >> 10), 0xDC00 + (rest & 0x3FF)})
                result += std::string("\\u") + HexDigit(unit >> 12) + HexDigit(unit >> 8)
                    + HexDigit(unit >> 4) + HexDigit(unit);
        } else if (codePoint >= 256) {
            result += std::string("\\u") + HexDigit(codePoint >> 12) + HexDigit(codePoint >> 8)
                + HexDigit(codePoint >> 4) + HexDigit(codePoint);
        } else {
            result += '\\';
            result += static_cast<char>('0' + ((codePoint >> 6) & 7));
            result += static_cast<char>('0' + ((codePoint >> 3) & 7));
            result += static_cast<char>('0' + (codePoint & 7));
        }
    }
    return result;
}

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
                --i;
                codePoint = readNumber(8, 3);
            } else {
                codePoint   = static_cast<unsigned char>(c);
                isCodePoint = false;  // the character itself, byte for byte
            }
        }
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

std::string EchoedToken(const std::string& AToken)
{
    // Counted in characters, so a multi-byte character is never cut in two. Control characters
    // come back escaped: a NUL would end the message wherever it is read as a C string (what()),
    // and escape sequences would reach the user's terminal.
    std::size_t end        = 0;
    std::size_t characters = 0;
    for (; end < AToken.size() && characters < cEchoedTokenLength; ++characters)
        NextCodePoint(AToken, end);
    const std::string echoed = EscapeControlCharacters(std::string_view(AToken).substr(0, end));
    return end < AToken.size() ? echoed + "\xE2\x80\xA6" : echoed;
}

std::string DoubleQuotedStr(const std::string& AText)
{
    return "\"" + AText + "\"";
}

std::string Plural(std::int64_t ACount)
{
    return ACount == 1 ? "" : "s";
}

std::string FirstUpper(const std::string& AText)
{
    std::string result = LowerCase(AText);
    if (!result.empty() && IsAsciiLower(result[0]))
        result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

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
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::uint64_t RoundToUInt64(double AValue)
{
    if (!(AValue > 0.0))
        return 0;
    const double rounded = std::round(AValue);
    if (rounded >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}
}  // namespace app
