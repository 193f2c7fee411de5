/*
 * Decodes, measures, escapes and converts text, with NextCodePoint as the single judge of what
 * valid UTF-8 is. The other readers of UTF-8 loop over it, letting it move their position, and use
 * its validity flag where a broken byte needs its own treatment. AppendUtf8 is the encoding
 * counterpart. Three tables or handles are built on first use and kept for the life of the
 * process: the character locale for widths, the code page table, and the reverse map made from
 * that table.
 */
#include "support/uUtf8.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <locale.h>
#include <map>

namespace app {
namespace {
// wcwidth answers by LC_CTYPE. The program's global locale stays "C" (numbers in files and
// protocols must not change with the user's settings), so the width is asked under a
// UTF-8 character locale switched in for the calling thread only.
locale_t Utf8CharacterLocale()
{
    // A function-local static is initialized once even when several threads arrive together. The
    // two spellings cover systems that know the locale under only one of them; if neither exists
    // the handle stays null.
    static const locale_t locale = [] {
        locale_t result = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (result == static_cast<locale_t>(nullptr))
            result = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return result;
    }();
    return locale;
}

// Switches the calling thread to the UTF-8 character locale for the life of the object and puts
// the previous one back on every way out of the block. Without such a locale it does nothing, and
// FPrevious stays null to tell the destructor so.
class TCharacterLocaleScope {
public:
    TCharacterLocaleScope()
    {
        if (Utf8CharacterLocale() != static_cast<locale_t>(nullptr))
            FPrevious = uselocale(Utf8CharacterLocale());
    }
    ~TCharacterLocaleScope()
    {
        if (FPrevious != static_cast<locale_t>(nullptr))
            uselocale(FPrevious);
    }
    // A copy would restore the previous locale a second time, perhaps after the thread had moved
    // on to another.
    TCharacterLocaleScope(const TCharacterLocaleScope&)            = delete;
    TCharacterLocaleScope& operator=(const TCharacterLocaleScope&) = delete;

private:
    locale_t FPrevious = static_cast<locale_t>(nullptr);
};

// Width of one code point; REQUIRES a TCharacterLocaleScope for code points above ASCII.
std::size_t CodePointWidth(std::uint32_t ACodePoint, bool AValid)
{
    if (ACodePoint < 0x80 || !AValid)
        return 1;
    const int width = wcwidth(static_cast<wchar_t>(ACodePoint));
    // wcwidth returns -1 for a character it calls unprintable; cast directly, that would become a
    // huge width.
    return width < 0 ? 1 : static_cast<std::size_t>(width);
}
}  // namespace

std::uint32_t NextCodePoint(std::string_view AText, std::size_t& APosition, bool* AValid)
{
    const auto lead = static_cast<unsigned char>(AText[APosition]);
    if (AValid != nullptr)
        *AValid = true;
    if (lead < 0x80) {
        ++APosition;
        return lead;
    }
    // The second byte's range excludes overlong forms (E0, F0), surrogates (ED) and values
    // above U+10FFFF (F4); the later bytes are plain continuation bytes.
    std::size_t   more  = 0;
    unsigned char low   = 0x80;
    unsigned char high  = 0xBF;
    std::uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more  = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more  = 2;
        value = lead & 0x0Fu;
        low   = lead == 0xE0 ? 0xA0 : 0x80;
        high  = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more  = 3;
        value = lead & 0x07u;
        low   = lead == 0xF0 ? 0x90 : 0x80;
        high  = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // No length was set for a continuation byte, for C0 and C1, or for F5 and above, so these fail
    // here. So does a sequence cut off by the end of the text, before any byte beyond it is read.
    bool valid = more != 0 && AText.size() - APosition > more;
    for (std::size_t i = 1; valid && i <= more; ++i) {
        const auto next = static_cast<unsigned char>(AText[APosition + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            valid = false;
        // Each later byte adds six bits. For E2 82 AC the value goes from 2 to 130 to 8364, which
        // is U+20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    if (!valid) {
        if (AValid != nullptr)
            *AValid = false;
        // Only the lead byte is given up, so what follows is decoded afresh: E2 41 yields the
        // broken byte E2 and then "A".
        ++APosition;
        return lead;
    }
    APosition += more + 1;
    return value;
}

void AppendUtf8(std::string& AText, std::uint32_t ACodePoint)
{
    // The replacement comes first because the branches below would encode a surrogate like any
    // other three-byte value.
    if ((ACodePoint >= 0xD800 && ACodePoint < 0xE000) || ACodePoint > 0x10FFFF)
        ACodePoint = cReplacementCharacter;
    if (ACodePoint < 0x80) {
        AText += static_cast<char>(ACodePoint);
    } else if (ACodePoint < 0x800) {
        AText += static_cast<char>(0xC0 | (ACodePoint >> 6));
        AText += static_cast<char>(0x80 | (ACodePoint & 0x3F));
    } else if (ACodePoint < 0x10000) {
        AText += static_cast<char>(0xE0 | (ACodePoint >> 12));
        AText += static_cast<char>(0x80 | ((ACodePoint >> 6) & 0x3F));
        AText += static_cast<char>(0x80 | (ACodePoint & 0x3F));
    } else {
        AText += static_cast<char>(0xF0 | (ACodePoint >> 18));
        AText += static_cast<char>(0x80 | ((ACodePoint >> 12) & 0x3F));
        AText += static_cast<char>(0x80 | ((ACodePoint >> 6) & 0x3F));
        AText += static_cast<char>(0x80 | (ACodePoint & 0x3F));
    }
}

bool IsValidUtf8(std::string_view AText)
{
    bool valid = true;
    // Each call overwrites the flag, so the loop has to stop at the first broken byte. An empty
    // text is valid.
    for (std::size_t i = 0; i < AText.size() && valid;)
        NextCodePoint(AText, i, &valid);
    return valid;
}

std::size_t CodePointCount(std::string_view AText)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < AText.size(); ++count)
        NextCodePoint(AText, i);
    return count;
}

std::size_t CodePointPrefixBytes(std::string_view AText, std::size_t ACount)
{
    std::size_t i = 0;
    // Whole sequences are stepped over, so a cut here never splits a character: for "aé" one
    // character is 1 byte and two are 3.
    for (std::size_t count = 0; i < AText.size() && count < ACount; ++count)
        NextCodePoint(AText, i);
    return i;
}

std::size_t DisplayWidth(std::string_view AText)
{
    // One switch of locale serves the whole loop instead of one per character.
    TCharacterLocaleScope scope;
    std::size_t           width = 0;
    for (std::size_t i = 0; i < AText.size();) {
        bool                valid     = true;
        const std::uint32_t codePoint = NextCodePoint(AText, i, &valid);
        width += CodePointWidth(codePoint, valid);
    }
    return width;
}

std::size_t DisplayPrefixBytes(std::string_view AText, std::size_t AColumns)
{
    TCharacterLocaleScope scope;
    std::size_t           width = 0;
    std::size_t           i     = 0;
    while (i < AText.size()) {
        std::size_t         next      = i;
        bool                valid     = true;
        const std::uint32_t codePoint = NextCodePoint(AText, next, &valid);
        const std::size_t   add       = CodePointWidth(codePoint, valid);
        // The position moves only once the character is known to fit, so a wide character is never
        // half counted: two of them in 3 columns give the bytes of the first. Zero-width marks
        // still fit when the columns are full, and so stay with their base character.
        if (width + add > AColumns)
            break;
        width += add;
        i = next;
    }
    return i;
}

std::string EscapeControlCharacters(std::string_view AText)
{
    constexpr const char* cHex = "0123456789ABCDEF";
    std::string           result;
    result.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size();) {
        const std::size_t   start     = i;
        bool                valid     = true;
        const std::uint32_t codePoint = NextCodePoint(AText, i, &valid);
        if (valid && (codePoint < 0x20 || codePoint == 0x7F)) {
            result += "\\x";
            result += cHex[codePoint >> 4];
            result += cHex[codePoint & 0x0F];
        } else if (valid && codePoint >= 0x80 && codePoint < 0xA0) {
            result += "\\u00";
            result += cHex[codePoint >> 4];
            result += cHex[codePoint & 0x0F];
        } else {
            result.append(AText.substr(start, i - start));
        }
    }
    return result;
}

std::string Utf16ToUtf8(std::string_view AData, bool ABigEndian)
{
    std::string   result;
    std::uint32_t high = 0;  // a pending high surrogate
    for (std::size_t i = 0; i + 1 < AData.size(); i += 2) {
        const auto          first  = static_cast<unsigned char>(AData[i]);
        const auto          second = static_cast<unsigned char>(AData[i + 1]);
        const std::uint32_t unit   = ABigEndian ? (first << 8 | second) : (second << 8 | first);
        if (unit >= 0xDC00 && unit < 0xE000 && high != 0) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(result, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        // The pending high surrogate got no partner. It is replaced before the current unit is
        // handled, which keeps the output in order.
        if (high != 0)
            AppendUtf8(result, cReplacementCharacter);
        high = 0;
        if (unit >= 0xD800 && unit < 0xDC00)
            high = unit;
        else
            AppendUtf8(result, unit);  // a lone low surrogate becomes U+FFFD there
    }
    // The loop takes whole units only, so a surrogate still waiting or a single byte left over is
    // reported here.
    if (high != 0 || AData.size() % 2 != 0)
        AppendUtf8(result, cReplacementCharacter);
    return result;
}

namespace {
// A single-byte code page is a table of 256 characters: it is asked of iconv once, and every
// conversion after that is a lookup (a broken byte in a large file costs nothing). Without
// iconv's tables installed, and for the five bytes Windows-1252 leaves undefined, the byte is its
// Latin-1 character.
const std::array<std::string, 256>& CodePageTable()
{
    static const std::array<std::string, 256> cTable = [] {
        std::array<std::string, 256> table;
        const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
        for (unsigned byte = 0; byte < 256; ++byte) {
            // iconv moves the pointers and lowers the counts it is given, so they are set anew for
            // each byte.
            char        in         = static_cast<char>(byte);
            char*       input      = &in;
            std::size_t inputLeft  = 1;
            char        buffer[8]  = {};
            char*       output     = buffer;
            std::size_t outputLeft = sizeof buffer;
            // The handle is tested first, since iconv must not be called with the failed one. A
            // byte it rejects takes the fallback alone; the others keep their converted form.
            if (converter != reinterpret_cast<iconv_t>(-1)
                && iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<std::size_t>(-1))
                table[byte].assign(buffer, static_cast<std::size_t>(output - buffer));
            else
                AppendUtf8(table[byte], byte);
        }
        if (converter != reinterpret_cast<iconv_t>(-1))
            iconv_close(converter);
        return table;
    }();
    return cTable;
}
}  // namespace

std::string CodePageToUtf8(std::string_view AData)
{
    const std::array<std::string, 256>& table = CodePageTable();
    std::string result;
    result.reserve(AData.size() + AData.size() / 2);
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (const char c : AData)
        result += table[static_cast<unsigned char>(c)];
    return result;
}

std::string UnmarkedTextToUtf8(std::string_view AData)
{
    // The choice is made for the whole text: a single broken byte has every byte read in the code
    // page, so a valid "é" beside it turns into "Ã©". RepairUtf8 decides byte by byte instead.
    return IsValidUtf8(AData) ? std::string(AData) : CodePageToUtf8(AData);
}

std::string RepairUtf8(std::string_view AData)
{
    if (IsValidUtf8(AData))
        return std::string(AData);
    std::string result;
    result.reserve(AData.size() + 16);
    for (std::size_t i = 0; i < AData.size();) {
        const std::size_t start = i;
        bool              valid = true;
        NextCodePoint(AData, i, &valid);
        if (valid)
            result.append(AData.substr(start, i - start));
        else
            result += CodePageToUtf8(AData.substr(start, 1));
    }
    return result;
}

std::string Utf8ToUtf16(std::string_view AText, bool ABigEndian)
{
    std::string result;
    result.reserve(AText.size() * 2);
    auto appendUnit = [&](std::uint32_t AUnit) {
        const char high = static_cast<char>(AUnit >> 8);
        const char low  = static_cast<char>(AUnit & 0xFF);
        result += ABigEndian ? high : low;
        result += ABigEndian ? low : high;
    };
    for (std::size_t i = 0; i < AText.size();) {
        bool          valid     = true;
        std::uint32_t codePoint = NextCodePoint(AText, i, &valid);
        if (!valid)
            codePoint = cReplacementCharacter;
        if (codePoint >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose
            // upper ten bits give D83D and lower ten DE00.
            appendUnit(0xD800 + ((codePoint - 0x10000) >> 10));
            appendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            appendUnit(codePoint);
        }
    }
    return result;
}

std::string Utf8ToCodePage(std::string_view AText)
{
    // The exact reverse of CodePageToUtf8, so that text read from such a file is written back
    // with the same bytes, the five undefined ones included.
    static const std::map<std::uint32_t, char> cBytes = [] {
        std::map<std::uint32_t, char> bytes;
        const std::array<std::string, 256>& table = CodePageTable();
        for (unsigned byte = 0x80; byte < 256; ++byte) {
            std::size_t position = 0;
            // NextCodePoint needs at least one byte to read. ASCII is left out of the map because
            // the loop below copies it directly.
            if (!table[byte].empty())
                bytes.emplace(NextCodePoint(table[byte], position), static_cast<char>(byte));
        }
        return bytes;
    }();
    std::string result;
    result.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size();) {
        bool                valid     = true;
        const std::uint32_t codePoint = NextCodePoint(AText, i, &valid);
        if (!valid) {
            // Each broken byte gives its own "?", so a broken sequence of three bytes can yield
            // three.
            result += '?';
        } else if (codePoint < 0x80) {
            result += static_cast<char>(codePoint);
        } else {
            const auto found = cBytes.find(codePoint);
            result += found != cBytes.end() ? found->second : '?';
        }
    }
    return result;
}
}  // namespace app
