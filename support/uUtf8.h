#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's one UTF-8 decoder and the conversions from the other text encodings it meets
// (UTF-16 files, 8-bit code-page files). Strict: overlong forms, surrogates and code points
// above U+10FFFF are not UTF-8. All functions are pure and may be called from any thread.

namespace app {
constexpr std::uint32_t cReplacementCharacter = 0xFFFD;

// The code point at APosition, APosition moved past it. A byte that starts no valid sequence
// gives its own value as the code point and moves one byte on, so that a caller that only
// displays or escapes text keeps every byte; AValid (when given) tells which case it was.
// REQUIRES: APosition < AText.size().
std::uint32_t NextCodePoint(std::string_view AText, std::size_t& APosition, bool* AValid = nullptr);
// Appends the UTF-8 form of one code point; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& AText, std::uint32_t ACodePoint);

// Whether the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view AText);
// Whether the byte begins a character (is no continuation byte).
constexpr bool IsUtf8CharacterStart(char AByte)
{
    return (static_cast<unsigned char>(AByte) & 0xC0) != 0x80;
}
// Characters (code points; a byte of no valid sequence counts as one).
std::size_t CodePointCount(std::string_view AText);
// The byte length of the first ACount characters (the whole text when it has fewer).
std::size_t CodePointPrefixBytes(std::string_view AText, std::size_t ACount);
// Terminal columns the text takes: East Asian wide characters count 2, combining marks and
// zero-width characters 0, everything else (also bytes of no valid sequence) 1.
std::size_t DisplayWidth(std::string_view AText);
// The byte length of the longest prefix that fits AColumns columns.
std::size_t DisplayPrefixBytes(std::string_view AText, std::size_t AColumns);

// The text with every control character escaped, so that it can be echoed to a terminal or
// written on one log line: C0 characters and DEL as "\xNN", the C1 characters U+0080 … U+009F
// (CSI among them, which terminals obey) as "\u00NN". Everything else is kept byte for byte.
std::string EscapeControlCharacters(std::string_view AText);

// UTF-16 (without its byte-order mark) to UTF-8. A lone surrogate becomes U+FFFD, and so does
// an odd last byte, so that broken input loses nothing but the broken unit.
std::string Utf16ToUtf8(std::string_view AData, bool ABigEndian);
// Text of the system's 8-bit code page (Windows-1252, the superset of Latin-1 that such files
// are written in) to UTF-8, through iconv. The five bytes Windows-1252 leaves undefined are
// taken as Latin-1, so every byte maps to a character and nothing is dropped.
std::string CodePageToUtf8(std::string_view AData);
// Data without a byte-order mark: valid UTF-8 as it is, anything else read in the 8-bit code
// page (CodePageToUtf8). On this platform the system code page is UTF-8; the 8-bit page serves
// the files written elsewhere, such as a name typed in Latin-1.
std::string UnmarkedTextToUtf8(std::string_view AData);
// UTF-8 valid up to its broken bytes: each valid sequence kept, each broken byte read in the
// 8-bit code page.
std::string RepairUtf8(std::string_view AData);

// The reverse conversions, for writing files in those encodings. A character the code page
// lacks becomes "?"; bytes of no valid UTF-8 sequence become U+FFFD.
std::string Utf8ToUtf16(std::string_view AText, bool ABigEndian);
std::string Utf8ToCodePage(std::string_view AText);
}  // namespace app
