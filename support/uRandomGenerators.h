#pragma once

#include <cstddef>
#include <cstdint>

namespace app {
// The program's own pseudo-random source. A generator is not safe for concurrent use: every
// user (random engine, draw manager, perft, random start positions, hash keys) owns one.
class TRandomGenerator {
public:
    virtual ~TRandomGenerator() = default;

    virtual std::uint32_t RandomU4() = 0;
    virtual std::uint64_t RandomU8() = 0;

    std::uint8_t  RandomU1() { return static_cast<std::uint8_t>(RandomU4()); }
    std::uint16_t RandomU2() { return static_cast<std::uint16_t>(RandomU4()); }

    void Random(std::uint8_t& AData) { AData = RandomU1(); }
    void Random(std::uint16_t& AData) { AData = RandomU2(); }
    void Random(std::uint32_t& AData) { AData = RandomU4(); }
    void Random(std::uint64_t& AData) { AData = RandomU8(); }
    // One RandomU4 per 4 bytes, little-endian; a rest takes the low bytes of one more draw.
    void Random(void* AData, std::size_t ASize);

    // 0 … AMaxValue without modulo bias towards small values (multiply-shift).
    std::uint32_t RangeU4(std::uint32_t AMaxValue);
    std::uint32_t RangeU4(std::uint32_t AMinimalValue, std::uint32_t AMaximalValue)
    {
        return AMinimalValue + RangeU4(AMaximalValue - AMinimalValue);
    }
    std::uint64_t RangeU8(std::uint64_t AMaxValue);
    std::uint64_t RangeU8(std::uint64_t AMinimalValue, std::uint64_t AMaximalValue)
    {
        return AMinimalValue + RangeU8(AMaximalValue - AMinimalValue);
    }
    // −AMaximalDistance … +AMaximalDistance.
    std::int32_t RandomZeroDistance(std::uint32_t AMaximalDistance)
    {
        return static_cast<std::int32_t>(RangeU4(2 * AMaximalDistance) - AMaximalDistance);
    }
};

// A 64-bit linear congruential step; seeded from the main timer so that two generators
// created at different moments start differently.
class TLinearCongruentialGenerator : public TRandomGenerator {
public:
    TLinearCongruentialGenerator() { Randomize(); }

    void Randomize();

    std::uint32_t RandomU4() override { return static_cast<std::uint32_t>(Step()); }
    std::uint64_t RandomU8() override { return Step(); }

    std::uint64_t Seed() const { return FSeed; }
    void          SetSeed(std::uint64_t AValue) { FSeed = AValue; }
    std::uint64_t Multiplicand() const { return FMultiplicand; }
    void          SetMultiplicand(std::uint64_t AValue) { FMultiplicand = AValue; }
    std::uint64_t Addition() const { return FAddition; }
    void          SetAddition(std::uint64_t AValue) { FAddition = AValue; }

private:
    std::uint64_t Step()
    {
        FSeed = FSeed * FMultiplicand + FAddition;
        return FSeed;
    }

    std::uint64_t FSeed         = 0;
    std::uint64_t FMultiplicand = 0;
    std::uint64_t FAddition     = 0;
};

// Knuth's MMIX constants.
class TVyRandomGenerator final : public TLinearCongruentialGenerator {
public:
    TVyRandomGenerator()
    {
        SetMultiplicand(6364136223846793005ULL);
        SetAddition(1442695040888963407ULL);
    }
};
}  // namespace app
