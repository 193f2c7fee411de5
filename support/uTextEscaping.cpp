/*
 * Converts text to and from a printable backslash form and prepares user tokens for echoing in
 * messages. EscapeText decodes UTF-8 and writes what is not plain ASCII as octal or UTF-16 style
 * escapes; UnescapeText turns these back into UTF-8 and accepts some further spellings, such as
 * "\x". EchoedToken works separately: it shortens a token first and escapes it afterwards.
 */
#include "support/uTextEscaping.h"

#include <string_view>

#include "support/uUtf8.h"

namespace app {
namespace {
// The mask keeps the low four bits, so callers pass a shifted value without trimming it.
char HexDigit(unsigned AValue) { return "0123456789ABCDEF"[AValue & 15]; }

int DigitValue(char C, int ABase)
{
    // 99 exceeds both bases used here, 8 and 16, so a character that is no digit ends as -1, just
    // as '9' does in base 8.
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
        // With AKeepOther the bytes of a multi-byte character pass through one at a time,
        // unchanged and undecoded; so do the control characters without a case above.
        if ((c >= ' ' && c <= '~') || c == '\x7F' || AKeepOther) {
            result += c;
            ++i;
            continue;
        }
        // Moves i past the whole character, which is why the branches below do not advance it.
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
            // Three octal digits are written even for small values, because the reader takes up to
            // three: U+0001 before a "7" becomes "\0017", where "\17" would read back as one
            // character. U+00E9 becomes "\351".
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
        // A lone backslash at the very end has nothing to escape and is copied as it stands.
        if (AText[i] != '\\' || i + 1 == AText.size()) {
            result += AText[i++];
            continue;
        }
        const char    c = AText[i + 1];
        std::uint32_t codePoint;
        bool          isCodePoint = true;
        i += 2;
        // Reads up to AMaxDigits digits from i and stops early at the first character that is none
        // in this base; without a single digit the value is 0.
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
                // The character after the backslash is itself the first digit, so i steps back to
                // include it: "\101" gives 65, the letter A.
                --i;
                codePoint = readNumber(8, 3);
            } else {
                codePoint   = static_cast<unsigned char>(c);
                isCodePoint = false;  // the character itself, byte for byte
            }
        }
        if (!isCodePoint) {
            // Encoding this byte as a code point would turn one of 0x80 or above into two bytes
            // and break the multi-byte character it begins.
            result += c;
        } else if (codePoint >= 0xD800 && codePoint < 0xDC00) {
            // Nothing is written yet; the continue skips the reset below, so the half is still
            // there when its low half arrives.
            pendingHighSurrogate = codePoint;
            continue;
        } else if (codePoint >= 0xDC00 && codePoint < 0xE000 && pendingHighSurrogate != 0) {
            // For 0xD83D and 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(result, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (codePoint - 0xDC00));
        } else {
            AppendUtf8(result, codePoint);
        }
        pendingHighSurrogate = 0;
    }
    return result;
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
    // Cutting before escaping means that no escape sequence is split.
    const std::string echoed = EscapeControlCharacters(std::string_view(AToken).substr(0, end));
    // The suffix is the UTF-8 form of the ellipsis U+2026, added only when part of the token was
    // left out.
    return end < AToken.size() ? echoed + "\xE2\x80\xA6" : echoed;
}
}  // namespace app
