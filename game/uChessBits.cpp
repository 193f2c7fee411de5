/*
 * Builds the bishop and rook attack tables and hands out one shared instance. The constructor
 * passes a running pointer through two Fill calls, so each square owns a consecutive slice of one
 * array. Fill enumerates the subsets of a square's relevant blockers, works out the attacks ray by
 * ray, and stores them at the index Lookup will compute later, by pext or magic multiplication.
 */
#include "game/uChessBits.h"

namespace app {
namespace {
// Stockfish's xorshift64* generator: magic candidates need few bits set, so three numbers are
// and-ed together.
class TMagicRandom {
public:
    explicit TMagicRandom(std::uint64_t ASeed) : FState(ASeed) {}
    std::uint64_t Sparse() { return Next() & Next() & Next(); }

private:
    std::uint64_t Next()
    {
        FState ^= FState >> 12;
        FState ^= FState << 25;
        FState ^= FState >> 27;
        return FState * 2685821657736338717ULL;
    }
    std::uint64_t FState;
};

bool IsUpward(std::size_t ADirection)
{
    return ADirection == 0 || ADirection == 1 || ADirection == 4 || ADirection == 6;
}

// The blockers that matter: the lines from the square without the square at their end, since
// a piece there changes nothing the slider reaches.
std::uint64_t RelevantMask(std::size_t ABit, bool ADiagonal)
{
    std::uint64_t mask = 0;
    for (std::size_t d = ADiagonal ? 0 : 4; d < (ADiagonal ? 4u : 8u); ++d) {
        const std::uint64_t ray = cBitGeometry.Rays[d][ABit];
        // An edge square has empty rays, and the bit scans below are undefined for 0.
        if (ray == 0)
            continue;
        const int last = IsUpward(d) ? 63 - __builtin_clzll(ray) : __builtin_ctzll(ray);
        mask |= ray & ~(std::uint64_t(1) << last);
    }
    return mask;
}

}  // namespace

TSliderAttacks::TSliderAttacks(TSliderIndexing AIndexing) : FIndexing(AIndexing)
{
    // The table sizes summed over the 64 squares, bishops then rooks. Entries point into this
    // buffer, so it must not be resized once Fill has run.
    FTable.resize(5248 + 102400);
    std::uint64_t* next = FTable.data();
    Fill(FBishop, true, next);
    Fill(FRook, false, next);
}

void TSliderAttacks::Fill(std::array<TEntry, 64>& AEntries, bool ADiagonal, std::uint64_t*& ANext)
{
    // Seeds per row that find every magic within a few thousand tries (Stockfish's).
    constexpr std::uint64_t seeds[8] = {728, 10316, 55013, 32803, 12281, 15100, 16645, 255};
    std::vector<std::uint64_t> occupancies;
    std::vector<std::uint64_t> references;
    std::vector<unsigned>      epochs;
    for (std::size_t bit = 0; bit < 64; ++bit) {
        TEntry& entry   = AEntries[bit];
        entry.Mask      = RelevantMask(bit, ADiagonal);
        entry.Attacks   = ANext;
        // A rook on bit 0 has 6 + 6 relevant squares: 12 bits, 4096 slots and a shift of 52.
        const int  bits = BitCount(entry.Mask);
        const auto size = std::size_t(1) << bits;
        entry.Shift     = static_cast<unsigned>(64 - bits);
        ANext += size;
        occupancies.resize(size);
        references.resize(size);
        // The carry-rippler counts through the subsets in the order of their pext values.
        std::uint64_t subset = 0;
        // For mask 101 the subsets run 000, 001, 100, 101.
        for (std::size_t i = 0; i < size; ++i, subset = (subset - entry.Mask) & entry.Mask) {
            occupancies[i] = subset;
            references[i]  = ADiagonal ? DiagonalAttacks(static_cast<int>(bit), occupancies[i])
                                       : LineAttacks(static_cast<int>(bit), occupancies[i]);
        }
        auto* attacks = const_cast<std::uint64_t*>(entry.Attacks);
        if (FIndexing == TSliderIndexing::Pext) {
            // The subset's number i is already its pext index.
            for (std::size_t i = 0; i < size; ++i)
                attacks[i] = references[i];
            continue;
        }
        TMagicRandom random(seeds[bit >> 3]);
        epochs.assign(size, 0);
        // An epoch equal to attempt marks a slot written in this try, so a failed try needs no
        // clearing; counting starts at 1 because 0 means untouched.
        for (unsigned attempt = 1;; ++attempt) {
            // Cheap rejection before the full test: the product's top byte must have at least 6
            // bits set.
            do
                entry.Magic = random.Sparse();
            while (BitCount((entry.Magic * entry.Mask) >> 56) < 6);
            std::size_t i = 0;
            for (; i < size; ++i) {
                const auto index = static_cast<std::size_t>((occupancies[i] * entry.Magic) >> entry.Shift);
                if (epochs[index] < attempt) {
                    epochs[index]  = attempt;
                    attacks[index] = references[i];
                } else if (attacks[index] != references[i]) {
                    // Occupancies may share a slot when their attacks are equal; only differing
                    // attacks reject the magic.
                    break;
                }
            }
            if (i == size)
                break;
        }
    }
}

const TSliderAttacks& SliderAttacks()
{
    // C++ initialises this once, even when several threads arrive together.
    static const TSliderAttacks attacks(__builtin_cpu_supports("bmi2") ? TSliderIndexing::Pext
                                                                       : TSliderIndexing::Magic);
    return attacks;
}
}  // namespace app
