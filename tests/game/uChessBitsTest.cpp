#include "game/uChessBits.h"

#include <gtest/gtest.h>

#include <random>

namespace app {
// Both ways of indexing the tables must give what walking the rays gives, on occupancies from
// empty to crowded; pext only where the processor has it.
TEST(TSliderAttacks, BothIndexingsMatchRayWalking)
{
    std::vector<TSliderIndexing> indexings = {TSliderIndexing::Magic};
    if (__builtin_cpu_supports("bmi2"))
        indexings.push_back(TSliderIndexing::Pext);
    std::mt19937_64 random(20261216);
    for (const TSliderIndexing indexing : indexings) {
        SCOPED_TRACE(indexing == TSliderIndexing::Pext ? "pext" : "magic");
        const TSliderAttacks attacks(indexing);
        int                  mismatches = 0;
        for (int round = 0; round < 3000; ++round) {
            // One, two or three draws and-ed: about half, a quarter or an eighth of the squares.
            std::uint64_t occupied = random();
            for (int i = round % 3; i > 0; --i)
                occupied &= random();
            for (int bit = 0; bit < 64; ++bit) {
                mismatches += attacks.Bishop(bit, occupied) != DiagonalAttacks(bit, occupied);
                mismatches += attacks.Rook(bit, occupied) != LineAttacks(bit, occupied);
            }
        }
        EXPECT_EQ(mismatches, 0);
        // The corners of an empty and of a full board: the longest and the shortest lines.
        EXPECT_EQ(attacks.Rook(0, 0), (cFileA | 0xFFULL) & ~1ULL);
        EXPECT_EQ(attacks.Bishop(63, ~0ULL), std::uint64_t(1) << 54);
    }
}

TEST(TBitTables, BetweenAndPawnAttacks)
{
    // a1-h8 diagonal, e-file, and squares on no common line.
    EXPECT_EQ(cBitTables.Between[0][63], 0x0040201008040200ULL);
    EXPECT_EQ(cBitTables.Between[60][4], 0x0010101010101000ULL);
    EXPECT_EQ(cBitTables.Between[0][10], 0u);
    EXPECT_EQ(cBitTables.Between[0][1], 0u);
    // A white pawn on a2 attacks b3 only; a black pawn on e7 d6 and f6.
    EXPECT_EQ(cBitTables.PawnAttacks[0][8], std::uint64_t(1) << 17);
    EXPECT_EQ(cBitTables.PawnAttacks[1][52], (std::uint64_t(1) << 43) | (std::uint64_t(1) << 45));
}
}  // namespace app
