#pragma once

#include <cstdint>

namespace app {
// Small arithmetic: rounding, division and limits. Pure functions.

std::int64_t  RoundHalfAway(double AValue);
std::uint64_t RoundToUInt64(double AValue);  // clamped to 0 … 2^64 − 1
// (A + B div 2) div B without overflow. REQUIRES: B > 0.
std::uint64_t DivRound(std::uint64_t A, std::uint64_t B);
// The quotient rounded half away from zero. REQUIRES: B ≠ 0.
std::int64_t DivRound(std::int64_t A, std::int64_t B);
// 10 to the power AExponent; 1 for an exponent below 1. REQUIRES: AExponent ≤ 19.
std::uint64_t Power10(int AExponent);
// AValue limited to ALow … AHigh; ALow wins when the bounds cross.
template <typename T>
constexpr T Clamp(T AValue, T ALow, T AHigh)
{
    return AValue > AHigh ? (ALow > AHigh ? ALow : AHigh) : AValue < ALow ? ALow : AValue;
}
}  // namespace app
