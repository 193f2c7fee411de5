/*
 * Pins the generator's output for a fixed seed and checks that ranged draws respect their limits.
 * Where no constants are given, a second generator with the same seed supplies the expected
 * values, so both must make matching draws in the same order.
 */
#include "support/uRandomGenerators.h"

#include <array>
#include <gtest/gtest.h>

namespace app {
TEST(TVyRandomGenerator, FirstValuesFromSeedZero)
{
    TVyRandomGenerator generator;
    generator.SetSeed(0);
    EXPECT_EQ(generator.RandomU8(), 0x14057B7EF767814FULL);
    EXPECT_EQ(generator.RandomU8(), 0x1A08EE1184BA6D32ULL);
    EXPECT_EQ(generator.RandomU8(), 0x9AF678222E728119ULL);
    generator.SetSeed(0);
    // A 32-bit draw is the low half of the 64-bit one: 0xF767814F from the first value above is
    // 4150755663.
    EXPECT_EQ(generator.RandomU4(), 4150755663U);
}

TEST(TVyRandomGenerator, RangesStayInBounds)
{
    TVyRandomGenerator generator;
    generator.SetSeed(12345);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(generator.RangeU4(0), 0U);
        EXPECT_EQ(generator.RandomZeroDistance(0), 0);
        const std::uint32_t small = generator.RangeU4(5, 9);
        EXPECT_GE(small, 5U);
        EXPECT_LE(small, 9U);
        const std::int32_t distance = generator.RandomZeroDistance(3);
        EXPECT_GE(distance, -3);
        EXPECT_LE(distance, 3);
        EXPECT_LE(generator.RangeU8(10, 20), 20U);
    }
    // The full range is the raw draw itself.
    TVyRandomGenerator twin;
    // Seed() gives the current state, not the 12345 set at the start, so the twin continues from
    // here.
    twin.SetSeed(generator.Seed());
    EXPECT_EQ(generator.RangeU4(UINT32_MAX), twin.RandomU4());
    EXPECT_EQ(generator.RangeU8(UINT64_MAX), twin.RandomU8());
}

TEST(TVyRandomGenerator, BufferFillIsLittleEndianDraws)
{
    TVyRandomGenerator generator, twin;
    generator.SetSeed(7);
    twin.SetSeed(7);
    std::array<std::uint8_t, 6> buffer {};
    // Six bytes take one whole draw and the two low bytes of a second.
    generator.Random(buffer.data(), buffer.size());
    const std::uint32_t first = twin.RandomU4(), second = twin.RandomU4();
    const std::array<std::uint8_t, 6> expected {static_cast<std::uint8_t>(first),
        static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first >> 16),
        static_cast<std::uint8_t>(first >> 24), static_cast<std::uint8_t>(second),
        static_cast<std::uint8_t>(second >> 8)};
    EXPECT_EQ(buffer, expected);
}
}  // namespace app
