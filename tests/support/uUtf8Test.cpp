/*
 * Tests the UTF-8 decoder and the conversions between UTF-8, UTF-16 and Windows-1252. The first
 * test sends byte sequences through validation, counting and width, and re-encodes the valid ones
 * to show that decoding loses nothing. The second compares finished conversions with expected
 * bytes, including what becomes of input that has no proper counterpart in the target encoding.
 */
#include "support/uUtf8.h"

#include <gtest/gtest.h>

namespace app {
// The decoder's edges: each row is one byte sequence, whether it is UTF-8, how many characters
// a display counts in it and how many terminal columns it takes.
TEST(TUtf8, DecodesStrictly)
{
    const struct {
        const char*  Name;
        std::string  Bytes;
        bool         Valid;
        // In the invalid rows a byte outside any valid sequence counts as one character and one
        // column, so the three bytes of the surrogate give 3 and 3.
        std::size_t  Characters;
        // Differs from the characters where a mark combines (e with its accent: 2 characters, 1
        // column) or a character is wide (two CJK signs: 4 columns).
        std::size_t  Columns;
    } cases[] = {
        {"ASCII", "abc", true, 3, 3},
        {"two-byte", "\xC3\xBC", true, 1, 1},
        {"three-byte", "\xE2\x82\xAC", true, 1, 1},
        {"four-byte", "\xF0\x9F\x98\x80", true, 1, 2},
        {"largest code point", "\xF4\x8F\xBF\xBF", true, 1, 1},
        {"wide CJK", "\xE6\x97\xA5\xE6\x9C\xAC", true, 2, 4},
        {"combining acute after e", "e\xCC\x81", true, 2, 1},
        {"overlong slash", "\xC0\xAF", false, 2, 2},
        {"overlong three-byte", "\xE0\x80\xAF", false, 3, 3},
        {"surrogate", "\xED\xA0\x80", false, 3, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, 4, 4},
        {"cut short at the end", "a\xE2\x82", false, 3, 3},
        {"lone continuation byte", "\x80", false, 1, 1},
        {"Latin-1 byte", "M\xFCller", false, 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
        EXPECT_EQ(CodePointCount(c.Bytes), c.Characters);
        EXPECT_EQ(DisplayWidth(c.Bytes), c.Columns);
        std::string again;  // a valid text decodes and encodes back to itself
        // NextCodePoint moves i past what it decodes. For an invalid row the condition fails at
        // once, so the text stays empty, as the comparison below expects.
        for (std::size_t i = 0; c.Valid && i < c.Bytes.size();)
            AppendUtf8(again, NextCodePoint(c.Bytes, i));
        EXPECT_EQ(again, c.Valid ? c.Bytes : "");
    }
    // A wide character never straddles a cut: the prefix stops before it.
    EXPECT_EQ(DisplayPrefixBytes("a\xE6\x97\xA5z", 2), 1u);
    // The a takes 1 column and the wide character 2, which fills the 3 columns with 1 + 3 = 4
    // bytes.
    EXPECT_EQ(DisplayPrefixBytes("a\xE6\x97\xA5z", 3), 4u);
    EXPECT_EQ(CodePointPrefixBytes("\xC3\xBC\xC3\xBCx", 2), 4u);
    std::string encoded;
    AppendUtf8(encoded, 0xD800);  // not a character: the replacement character instead
    EXPECT_EQ(encoded, "\xEF\xBF\xBD");
}

TEST(TUtf8, ConvertsOtherEncodings)
{
    // The conversions run while the table is built; the loop only compares. The flag of the UTF-16
    // calls is true for big-endian, and literals holding a zero byte carry a length because they
    // would otherwise end there.
    const struct {
        const char* Name;
        std::string Result;
        std::string Expected;
    } cases[] = {
        {"Windows-1252", CodePageToUtf8("\x80\x93\xFC\xFF"), "\xE2\x82\xAC\xE2\x80\x9C\xC3\xBC\xC3\xBF"},
        {"undefined Windows-1252 bytes as Latin-1", CodePageToUtf8("\x81\x8D\x8F\x90\x9D"),
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"unmarked UTF-8 stays", UnmarkedTextToUtf8("\xC3\xBC"), "\xC3\xBC"},
        {"unmarked non-UTF-8 is the code page", UnmarkedTextToUtf8("\xC3("), "\xC3\x83("},
        {"repaired UTF-8 keeps its valid characters", RepairUtf8("\xC3\xBC\xFC"), "\xC3\xBC\xC3\xBC"},
        {"UTF-16LE with a pair", Utf16ToUtf8(std::string("h\0=\xD8\x00\xDE", 6), false),
         "h\xF0\x9F\x98\x80"},
        {"UTF-16BE lone high surrogate", Utf16ToUtf8(std::string("\xD8\x00\0x", 4), true), "\xEF\xBF\xBDx"},
        {"UTF-16BE lone low surrogate", Utf16ToUtf8(std::string("\xDC\x00", 2), true), "\xEF\xBF\xBD"},
        {"UTF-16LE odd last byte", Utf16ToUtf8(std::string("a\0b", 3), false), "a\xEF\xBF\xBD"},
        {"to UTF-16BE and back", Utf16ToUtf8(Utf8ToUtf16("h\xF0\x9F\x98\x80\xC3\xBC", true), true),
         "h\xF0\x9F\x98\x80\xC3\xBC"},
        {"to Windows-1252", Utf8ToCodePage("\xE2\x82\xAC\xC3\xBCx\xE6\x97\xA5"), "\x80\xFCx?"},
        {"Windows-1252 and back, the undefined bytes too", Utf8ToCodePage(CodePageToUtf8("\x80\x81\x8D\x8F\x90\x9D\xFF")),
         "\x80\x81\x8D\x8F\x90\x9D\xFF"},
        {"control characters escaped", EscapeControlCharacters(std::string("a\x1B\0\x7F\xC2\x9B\xC3\xBC", 8)),
         "a\\x1B\\x00\\x7F\\u009B\xC3\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Result, c.Expected);
    }
}
}  // namespace app
