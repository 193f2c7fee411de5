/*
 * Rounds doubles to 64-bit integers, clamping at the limits, and divides integers with rounding.
 */
#include "support/uArithmetic.h"

#include <cmath>
#include <limits>

namespace app {
std::uint64_t Power10(int AExponent)
{
    std::uint64_t result = 1;
    for (int i = 0; i < AExponent; ++i)
        result *= 10;
    return result;
}

std::uint64_t DivRound(std::uint64_t A, std::uint64_t B)
{
    // Half of B rounded up is compared with the remainder, since adding B / 2 to A could overflow:
    // 7 / 2 leaves 1 >= 1 and gives 4, 7 / 5 leaves 2 < 3 and gives 1.
    return A / B + (A % B >= B - B / 2 ? 1 : 0);
}

std::int64_t DivRound(std::int64_t A, std::int64_t B)
{
    const bool          negative  = (A < 0) != (B < 0);
    // Negating as unsigned also works for the lowest int64, which has no positive counterpart.
    const std::uint64_t magnitudeA = A < 0 ? 0 - static_cast<std::uint64_t>(A) : static_cast<std::uint64_t>(A);
    const std::uint64_t magnitudeB = B < 0 ? 0 - static_cast<std::uint64_t>(B) : static_cast<std::uint64_t>(B);
    const std::uint64_t quotient  = magnitudeA / magnitudeB
        + (magnitudeA % magnitudeB >= magnitudeB - magnitudeB / 2 ? 1 : 0);
    return negative ? static_cast<std::int64_t>(0 - quotient) : static_cast<std::int64_t>(quotient);
}

std::int64_t RoundHalfAway(double AValue)
{
    const double rounded = std::round(AValue);  // std::round rounds halves away from zero
    // As a double this literal is 2^63, already too large to cast.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::uint64_t RoundToUInt64(double AValue)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(AValue > 0.0))
        return 0;
    const double rounded = std::round(AValue);
    if (rounded >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}
}  // namespace app
