#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {
// Small text utilities: trimming, quoting, padding, ASCII case, splitting and line reading.
// Pure functions.

std::string Trim(const std::string& AText);  // blanks, no-break spaces, tabs, line breaks, NUL
std::string QuotedStr(const std::string& AText);        // 'text'
std::string DoubleQuotedStr(const std::string& AText);  // "text"
std::string Plural(std::int64_t ACount);                // "s" unless the count is 1
std::string FirstUpper(const std::string& AText);       // "fATAL" → "Fatal" (ASCII)
std::string PadLeft(const std::string& AText, std::size_t AWidth, char AFill = ' ');
std::string PadRight(const std::string& AText, std::size_t AWidth, char AFill = ' ');
std::string PadBoth(const std::string& AText, std::size_t AWidth, char AFill = ' ');
// "FileVersion" → "File Version", "EMail" → "E Mail", "a_b" → "a b".
std::string IdentifierToWords(const std::string& AIdentifier);
bool        SameText(const std::string& A, const std::string& B);  // ASCII case-insensitive
std::string LowerCase(const std::string& AText);                  // ASCII
std::string UpperCase(const std::string& AText);                  // ASCII
// One character in lower case (ASCII), for comparisons that must not allocate.
constexpr char LowerCaseChar(char AChar)
{
    return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar;
}

// "%1", "%2" … replaced by the argument of that number in single quotes, in one pass.
std::string FormatPlaceholders(const std::string& AFormat,
                               const std::vector<std::string>& AArguments);

// Prefixes of logged input and output lines.
inline const std::string cInputLogPrefix  = "<\u2013: ";
inline const std::string cOutputLogPrefix = "\u2013>: ";

// h := h × 31 + byte, 32-bit.
std::uint32_t TextHash(const std::string& AText);
// The part from APosition up to the next ASeparator (or the end); APosition moves past the
// separator, to AText.size() + 1 after the last part.
std::string NextPart(const std::string& AText, char ASeparator, std::size_t& APosition);
// Every part, empty ones included: "a,,b" → "a", "", "b"; "" → one empty part.
std::vector<std::string> SplitText(const std::string& AText, char ASeparator);
// The line from APosition up to CR, LF or CR LF; APosition moves past the break. False at the
// end of the text.
bool ReadLine(const std::string& AText, std::size_t& APosition, std::string& ALine);
}  // namespace app
