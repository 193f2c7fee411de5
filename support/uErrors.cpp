/*
 * Builds the message of a parse error from the expected and the found tokens, and converts text to
 * a signed 64-bit number. FromChars goes through the EParseError constructor, which takes the
 * quoted list from ExpectedList; StrToInt64 reports bad text through EConvertError.
 */
#include "support/uErrors.h"

#include <charconv>

#include "support/uTextEscaping.h"

namespace app {
std::string EParseError::ExpectedList(const std::vector<std::string>& AExpected)
{
    if (AExpected.empty())
        return "nothing";
    std::string result;
    for (std::size_t i = 0; i < AExpected.size(); ++i) {
        // The last token is joined with " or ", the earlier ones with a comma: a, b, c give 'a',
        // 'b' or 'c'.
        if (i > 0)
            result += i + 1 == AExpected.size() ? " or " : ", ";
        result += "'" + AExpected[i] + "'";
    }
    return result;
}

EParseError::EParseError(const std::vector<std::string>& AExpected, const std::string& AFound,
                         const std::string& ALeadingWord)
    : EError(ALeadingWord + " " + ExpectedList(AExpected) + " expected but token '" + EchoedToken(AFound)
             + "' found.")
{
}

EParseError EParseError::FromChars(const std::string& AExpectedChars, const std::string& AFound,
                                   const std::string& ALeadingWord)
{
    std::vector<std::string> expected;
    for (char c : AExpectedChars)
        expected.emplace_back(1, c);
    return EParseError(expected, AFound, ALeadingWord);
}

long long StrToInt64(const std::string& AText)
{
    // Like the runtime conversion: optional sign, decimal digits, or "$"/"0x" hexadecimal.
    long long   value = 0;
    const char* first = AText.data();
    const char* last  = first + AText.size();
    bool        negative = false;
    if (first != last && (*first == '-' || *first == '+')) {
        negative = *first == '-';
        ++first;
    }
    int base = 10;
    if (last - first > 1 && *first == '$') {
        base = 16;
        ++first;
    } else if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    // The digits are parsed unsigned, so that the magnitude of the lowest value fits and a second
    // sign, as in "--5", is refused.
    unsigned long long magnitude = 0;
    auto [ptr, ec] = std::from_chars(first, last, magnitude, base);
    // ptr must reach the end, so "12x" fails although 12 was read.
    bool ok = first != last && ec == std::errc() && ptr == last;
    if (ok) {
        // 2^63 is accepted only behind a minus sign; without one the largest magnitude is
        // 9223372036854775807.
        constexpr unsigned long long limit = 9223372036854775808ULL;
        if (negative ? magnitude > limit : magnitude >= limit)
            ok = false;
        else
            value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    }
    if (!ok)
        throw EConvertError("'" + EchoedToken(AText) + "' is not a valid integer value");
    return value;
}
}  // namespace app
