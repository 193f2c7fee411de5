/*
 * Pins the edge cases of the rounding and clamping helpers: doubles outside the unsigned range
 * saturate, ties go away from zero, and signed and unsigned division agree.
 */
#include "support/uArithmetic.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace app {
TEST(TArithmetic, RoundingDivisionAndClamp)
{
    EXPECT_EQ(RoundToUInt64(-3.0), 0u);
    EXPECT_EQ(RoundToUInt64(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(RoundHalfAway(-0.5), -1);
    struct TDivCase {
        std::int64_t A;
        std::int64_t B;
        std::int64_t Quotient;
    };
    // 7/2 is 3.5 and gives 4, -7/2 gives -4, while -4/3 is nearer to -1.
    const TDivCase divisions[] = {{7, 2, 4}, {5, 3, 2}, {4, 3, 1}, {-7, 2, -4}, {7, -2, -4}, {-4, 3, -1}, {0, 5, 0}};
    for (const TDivCase& c : divisions) {
        SCOPED_TRACE(std::to_string(c.A) + "/" + std::to_string(c.B));
        EXPECT_EQ(DivRound(c.A, c.B), c.Quotient);
        if (c.A >= 0 && c.B > 0) {
            EXPECT_EQ(DivRound(static_cast<std::uint64_t>(c.A), static_cast<std::uint64_t>(c.B)),
                      static_cast<std::uint64_t>(c.Quotient));
        }
    }
    // Half of 2^64-1 is a tie that rounds up to 2^63; adding half the divisor first would wrap.
    EXPECT_EQ(DivRound(UINT64_MAX, std::uint64_t {2}), std::uint64_t {1} << 63);  // no overflow
    EXPECT_EQ(Clamp(5, 1, 3), 3);
    EXPECT_EQ(Clamp(-5, 1, 3), 1);
    EXPECT_EQ(Clamp(2, 1, 3), 2);
    EXPECT_EQ(Clamp(2, 4, 3), 4);  // crossed bounds: the lower one wins
}
}  // namespace app
