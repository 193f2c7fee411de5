#include "support/uErrors.h"

#include <gtest/gtest.h>

namespace app {
TEST(EParseError, JoinsExpectedTokens)
{
    EXPECT_STREQ(EParseError({"a", "b", "c"}, "x").what(),
                 "Parse: 'a', 'b' or 'c' expected but token 'x' found.");
    EXPECT_STREQ(EParseError({"Valid command"}, "").what(),
                 "Parse: 'Valid command' expected but token '' found.");
    EXPECT_STREQ(EParseError({}, "y", "Read:").what(), "Read: nothing expected but token 'y' found.");
}

TEST(StrToInt64, ConvertsOrRefuses)
{
    EXPECT_EQ(StrToInt64("0"), 0);
    EXPECT_EQ(StrToInt64("-12"), -12);
    EXPECT_EQ(StrToInt64("+7"), 7);
    EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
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
