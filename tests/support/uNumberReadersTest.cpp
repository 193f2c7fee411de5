/*
 * Checks the readers that turn text into numbers: how far they read, what they do at the limits of
 * the type and which separators they accept.
 */
#include "support/uNumberReaders.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/uRegionalSettings.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TNumberReaders = TFallbackRegionalTest;
}  // namespace

TEST_F(TNumberReaders, ReadInteger)
{
    struct TCase {
        const char*  Text;
        std::int64_t Value;
        std::size_t  End;
    };
    // An odd number of minus signs makes the value negative. 18446744073709551617 is 2^64 + 1 and
    // would wrap to 1, yet it stops at INT64_MAX, and the position still passes all 20 digits.
    // Text without a number leaves the position at 0.
    const TCase cases[] = {
        {"  --5x", 5, 5}, {"+-3", -3, 3}, {"abc", 0, 0}, {"\t42 7", 42, 3}, {"", 0, 0},
        {"9223372036854775807", INT64_MAX, 19}, {"18446744073709551617", INT64_MAX, 20},
        {"-9223372036854775808", INT64_MIN, 20}, {"-99999999999999999999x", INT64_MIN, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::size_t position = 0;
        EXPECT_EQ(ReadInteger(c.Text, position), c.Value);
        EXPECT_EQ(position, c.End);
    }
}

TEST_F(TNumberReaders, ReadFloat)
{
    double value = -1;
    EXPECT_TRUE(ReadFloat(" +1.5e3 ", value));
    EXPECT_EQ(value, 1500);
    EXPECT_FALSE(ReadFloat("1,5", value));
    EXPECT_FALSE(ReadFloat("", value));
    EXPECT_EQ(value, 1500);  // untouched by a failed read
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = ".";
    // The last argument turns on the regional separators.
    EXPECT_TRUE(ReadFloat("1.234,5", value, true));
    EXPECT_EQ(value, 1234.5);
}
}  // namespace app
