/*
 * Checks the messages of parse and conversion errors, above all how the offending token is
 * repeated in them. The same shortening and escaping is expected from the echo function itself,
 * from a parse error and from a failed integer conversion, so one table drives all three.
 */
#include "support/uErrors.h"

#include <gtest/gtest.h>

#include "support/uTextEscaping.h"

namespace app {
// Commas separate the expected tokens except before the last, which follows an or; an empty list
// reads as nothing expected.
TEST(EParseError, JoinsExpectedTokens)
{
    EXPECT_STREQ(EParseError({"a", "b", "c"}, "x").what(),
                 "Parse: 'a', 'b' or 'c' expected but token 'x' found.");
    EXPECT_STREQ(EParseError({"Valid command"}, "").what(),
                 "Parse: 'Valid command' expected but token '' found.");
    EXPECT_STREQ(EParseError({}, "y", "Read:").what(), "Read: nothing expected but token 'y' found.");
}

TEST(EParseError, EchoesAtMostAHundredCharactersOfTheToken)
{
    const std::string a100(100, 'a');
    std::string       e100;  // 100 two-byte characters: 200 bytes, still echoed whole
    for (int i = 0; i < 100; ++i)
        e100 += "\xC3\xA9";
    const std::string ellipsis = "\xE2\x80\xA6";
    // The limit counts characters of the token, not bytes or printed width: after 99 letters the
    // first newline is still echoed, as the four characters \x0A, and the second gives way to the
    // ellipsis.
    const struct {
        std::string Token;
        std::string Echoed;
    } cases[] = {
        {"", ""},
        {std::string(99, 'a'), std::string(99, 'a')},
        {a100, a100},
        {a100 + "b", a100 + ellipsis},
        {std::string(5'000'000, 'a'), a100 + ellipsis},
        {e100, e100},
        {e100 + "\xC3\xA9", e100 + ellipsis},
        // The cut falls after the hundredth character, never inside one.
        {std::string(99, 'a') + "\xE2\x82\xACz", std::string(99, 'a') + "\xE2\x82\xAC" + ellipsis},
        // A NUL would cut the message where it is read as a C string; an escape sequence would
        // reach the terminal. Each is one character of the hundred.
        {std::string("abo\0ut", 6), "abo\\x00ut"},
        {"\x1B[31m\x7F\t", "\\x1B[31m\\x7F\\x09"},
        {std::string(99, 'a') + "\n\n", std::string(99, 'a') + "\\x0A" + ellipsis},
    };
    for (const auto& c : cases) {
        // Traces the size, since a token here can be five million characters long.
        SCOPED_TRACE(c.Token.size());
        EXPECT_EQ(EchoedToken(c.Token), c.Echoed);
        EXPECT_EQ(std::string(EParseError({"Valid command"}, c.Token).what()),
                  "Parse: 'Valid command' expected but token '" + c.Echoed + "' found.");
        // No token in the table is a number, so each must be refused.
        try {
            StrToInt64(c.Token);
            FAIL() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + c.Echoed + "' is not a valid integer value");
        }
    }
}

TEST(StrToInt64, ConvertsOrRefuses)
{
    EXPECT_EQ(StrToInt64("0"), 0);
    EXPECT_EQ(StrToInt64("-12"), -12);
    EXPECT_EQ(StrToInt64("+7"), 7);
    EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
    // The smallest value is written as a difference because 9223372036854775808 does not fit a
    // long long literal.
    EXPECT_EQ(StrToInt64("-9223372036854775808"), -9223372036854775807LL - 1);
    for (const char* bad : {"", "12x", "-", "9223372036854775808", " 1", "1.5"}) {
        SCOPED_TRACE(bad);
        try {
            StrToInt64(bad);
            FAIL() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}
}  // namespace app
