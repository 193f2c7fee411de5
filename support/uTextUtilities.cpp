/*
 * Splits, trims, pads, recases and hashes byte strings, passing UTF-8 through without decoding it.
 * Case changes touch ASCII letters only, and padding widths count bytes. The readers keep no state
 * of their own: the caller holds a position that NextPart and ReadLine move, and SplitText is a
 * loop over NextPart. The two differ at the end of the text, where a closing separator yields one
 * more empty part but a closing line break yields no further line.
 */
#include "support/uTextUtilities.h"

#include <algorithm>

namespace app {
namespace {
bool IsAsciiUpper(char C) { return C >= 'A' && C <= 'Z'; }
bool IsAsciiLower(char C) { return C >= 'a' && C <= 'z'; }
}  // namespace

std::uint32_t TextHash(const std::string& AText)
{
    std::uint32_t hash = 0;
    // The cast makes bytes from 0x80 up count as 128 to 255 even where char is signed; the sum
    // wraps modulo 2^32. "ab" gives 97 * 31 + 98 = 3105.
    for (const char c : AText)
        hash = hash * 31 + static_cast<unsigned char>(c);
    return hash;
}

std::string NextPart(const std::string& AText, char ASeparator, std::size_t& APosition)
{
    // A position equal to the size is still valid and yields the last, empty part; beyond it
    // substr would throw.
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

std::vector<std::string> SplitText(const std::string& AText, char ASeparator)
{
    std::vector<std::string> parts;
    std::size_t              position = 0;
    // With "a,,b" the position runs 0, 2, 3, 5, and 5 exceeds the size of 4. The "<=" is what
    // yields the empty part after a closing separator and the one part of an empty text.
    while (position <= AText.size())
        parts.push_back(NextPart(AText, ASeparator, position));
    return parts;
}

bool ReadLine(const std::string& AText, std::size_t& APosition, std::string& ALine)
{
    if (APosition >= AText.size())
        return false;
    std::size_t end = AText.find_first_of("\r\n", APosition);
    if (end == std::string::npos)
        end = AText.size();
    ALine = AText.substr(APosition, end - APosition);
    // CR LF is stepped over as one break, or its LF would read as an extra empty line.
    if (end < AText.size() && AText[end] == '\r' && end + 1 < AText.size() && AText[end + 1] == '\n')
        APosition = end + 2;
    else
        APosition = std::min(end + 1, AText.size());
    return true;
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
                // Stops once the number is too large, which also keeps it from overflowing. With
                // one argument, "%12" becomes argument 1 followed by a plain "2".
                if (number > AArguments.size())
                    break;
                if (number >= 1)
                    used = end;
            }
            if (used != 0) {
                // The number may have run one digit past the accepted ones, so the index is read
                // again from those alone.
                std::size_t index = 0;
                for (std::size_t j = i + 1; j < used; ++j)
                    index = index * 10 + static_cast<std::size_t>(AFormat[j] - '0');
                result += QuotedStr(AArguments[index - 1]);
                i = used;
                continue;
            }
        }
        // A "%" that names no argument, such as "%0", is copied as it stands.
        result += AFormat[i++];
    }
    return result;
}

std::string Trim(const std::string& AText)
{
    auto trimmedAt = [&](std::size_t APosition, bool AFromEnd) -> std::size_t {
        // The length of the blank-like character at APosition (0 when none).
        if (AFromEnd) {
            // Both bytes must match: a lone 0xA0 may end another character, such as "à" (C3 A0).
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
    // An odd remainder goes to the right: "ab" in width 5 gets one fill before and two after.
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
            // A capital starts a word after a small letter, or as the last capital of a run before
            // a small one: "XMLFile" becomes "XML File".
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

std::string UpperCase(const std::string& AText)
{
    std::string result = AText;
    for (char& c : result)
        if (IsAsciiLower(c))
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}
}  // namespace app
