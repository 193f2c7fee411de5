/*
 * Turns the raw draws of a generator into filled buffers and bounded numbers, and seeds the linear
 * congruential generator from the monotonic clock.
 */
#include "support/uRandomGenerators.h"

#include <chrono>
#include <cstring>

namespace app {
namespace {
__extension__ using TUInt128 = unsigned __int128;  // g++ provides it; the standard has none
}

void TRandomGenerator::Random(void* AData, std::size_t ASize)
{
    auto* bytes = static_cast<std::uint8_t*>(AData);
    while (ASize > 0) {
        const std::uint32_t value = RandomU4();
        const std::size_t   count = ASize < 4 ? ASize : 4;
        // A 6-byte request takes bytes 0 to 3 from one draw and the last two from the low half of
        // a second, whose upper half is dropped.
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        bytes += count;
        ASize -= count;
    }
}

std::uint32_t TRandomGenerator::RangeU4(std::uint32_t AMaxValue)
{
    if (AMaxValue == UINT32_MAX)
        return RandomU4();
    // The draw acts as a fraction of 2^32, so its high bits decide: with AMaxValue 9, a draw of
    // 0x80000000 gives 10 * 2^31 >> 32 = 5.
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(RandomU4()) * (static_cast<std::uint64_t>(AMaxValue) + 1)) >> 32);
}

std::uint64_t TRandomGenerator::RangeU8(std::uint64_t AMaxValue)
{
    if (AMaxValue == UINT64_MAX)
        return RandomU8();
    const TUInt128 product = static_cast<TUInt128>(RandomU8()) * (static_cast<TUInt128>(AMaxValue) + 1);
    return static_cast<std::uint64_t>(product >> 64);
}

void TLinearCongruentialGenerator::Randomize()
{
    // Any reading that differs between runs serves; the monotonic clock is the main timer's source.
    FSeed = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace app
