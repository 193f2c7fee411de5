/*
 * Tests EscapeText and UnescapeText as inverses: the text of a row must escape to its expected
 * form, and that form must unescape to the same text.
 */
#include "support/uTextEscaping.h"

#include <string>

#include <gtest/gtest.h>

namespace app {
TEST(TTextEscaping, EscapesAndUnescapes)
{
    struct TCase {
        std::string Text;
        bool        KeepOther;
        std::string Escaped;
    };
    const TCase cases[] = {
        {"a\tb\nc\\d\x1B", true, "a\\tb\\nc\\\\d\\e"},
        {"\a\b\v\f\r", true, "\\a\\b\\v\\f\\r"},
        {"caf\xC3\xA9 \x01", true, "caf\xC3\xA9 \x01"},
        {"caf\xC3\xA9 \x01~\x7F", false, "caf\\351 \\001~\x7F"},
        {"\xE2\x82\xAC", false, "\\u20AC"},
        {"\xF0\x9F\x98\x80", false, "\\uD83D\\uDE00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Escaped);
        EXPECT_EQ(EscapeText(c.Text, c.KeepOther), c.Escaped);
        EXPECT_EQ(UnescapeText(c.Escaped), c.Text);
    }
    // Input may also use hex, 41 being A, and a letter with no escape meaning, such as q, just
    // loses its backslash.
    EXPECT_EQ(UnescapeText("\\x41\\101\\E\\q\\'\\\"\\u00e9z"), "AA\x1Bq'\"\xC3\xA9z");
}
}  // namespace app
