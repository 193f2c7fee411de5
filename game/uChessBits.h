#pragma once

// The chess family's 8 × 8 board as bit sets (bit y × 8 + x, as in uChessGeometry.h), kept by
// the position beside its cells, and the tables that answer attack questions on them: slider
// attacks looked up by the blockers on the lines (pext where the processor has BMI2, magic
// multiplication otherwise), pawn attacks and the squares between two squares.
//
// The tables are built once and only read afterwards, so every thread may use them.

#include <array>
#include <cstdint>
#include <vector>

#include "game/uChessGeometry.h"

namespace app {
// The pieces of an 8 × 8 chess board, by side and by kind.
struct TChessBits {
    std::array<std::uint64_t, 2> ByColor{};
    std::array<std::uint64_t, 8> ByKind{};  // index = piece kind 1 … 6

    std::uint64_t Occupied() const { return ByColor[0] | ByColor[1]; }
    std::uint64_t Pieces(int ASide, int AKind) const
    {
        return ByColor[static_cast<std::size_t>(ASide)] & ByKind[static_cast<std::size_t>(AKind)];
    }
    // Adds APiece on ASquare (a cell number) where it is missing, removes it where it stands:
    // a move is its own undo.
    void Toggle(int ASquare, std::int8_t APiece)
    {
        const std::uint64_t bit = std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(ASquare)];
        ByColor[APiece < 0 ? 1 : 0] ^= bit;
        ByKind[static_cast<std::size_t>(APiece < 0 ? -APiece : APiece) & 7] ^= bit;
    }
    bool operator==(const TChessBits&) const = default;
};

// How a slider's blockers become an index into its attack table.
enum class TSliderIndexing { Pext, Magic };

// The squares a bishop or rook attacks from each square for every occupancy of its lines.
class TSliderAttacks {
public:
    explicit TSliderAttacks(TSliderIndexing AIndexing);

    TSliderIndexing Indexing() const { return FIndexing; }

    // REQUIRES: AIndexing == Indexing().
    template <TSliderIndexing AIndexing>
    __attribute__((always_inline)) std::uint64_t Bishop(int ABit, std::uint64_t AOccupied) const
    {
        return Lookup<AIndexing>(FBishop[static_cast<std::size_t>(ABit)], AOccupied);
    }
    template <TSliderIndexing AIndexing>
    __attribute__((always_inline)) std::uint64_t Rook(int ABit, std::uint64_t AOccupied) const
    {
        return Lookup<AIndexing>(FRook[static_cast<std::size_t>(ABit)], AOccupied);
    }
    // The same, indexing as the table was built (tests, cold paths).
    std::uint64_t Bishop(int ABit, std::uint64_t AOccupied) const
    {
        return FIndexing == TSliderIndexing::Pext ? Bishop<TSliderIndexing::Pext>(ABit, AOccupied)
                                                  : Bishop<TSliderIndexing::Magic>(ABit, AOccupied);
    }
    std::uint64_t Rook(int ABit, std::uint64_t AOccupied) const
    {
        return FIndexing == TSliderIndexing::Pext ? Rook<TSliderIndexing::Pext>(ABit, AOccupied)
                                                  : Rook<TSliderIndexing::Magic>(ABit, AOccupied);
    }

private:
    struct TEntry {
        std::uint64_t        Mask;   // the lines without their last squares
        std::uint64_t        Magic;  // magic indexing only
        const std::uint64_t* Attacks;
        unsigned             Shift;
    };
    template <TSliderIndexing AIndexing>
    __attribute__((always_inline)) static std::uint64_t Lookup(const TEntry& AEntry, std::uint64_t AOccupied)
    {
        if constexpr (AIndexing == TSliderIndexing::Pext) {
            // The instruction itself: the build does not assume a BMI2 target, and this runs
            // only where the processor was found to have one.
            std::uint64_t index;
            asm("pextq %2, %1, %0" : "=r"(index) : "r"(AOccupied), "r"(AEntry.Mask));
            return AEntry.Attacks[index];
        } else {
            return AEntry.Attacks[((AOccupied & AEntry.Mask) * AEntry.Magic) >> AEntry.Shift];
        }
    }
    void Fill(std::array<TEntry, 64>& AEntries, bool ADiagonal, std::uint64_t*& ANext);

    TSliderIndexing            FIndexing;
    std::array<TEntry, 64>     FBishop{};
    std::array<TEntry, 64>     FRook{};
    std::vector<std::uint64_t> FTable;
};

// The tables for this processor, chosen when first asked for: pext where it has BMI2.
const TSliderAttacks& SliderAttacks();

struct TBitTables {
    // Per side, the squares a pawn of that side on each square attacks.
    std::array<std::array<std::uint64_t, 64>, 2> PawnAttacks{};
    // The squares strictly between two squares on one row, column or diagonal; 0 otherwise.
    std::array<std::array<std::uint64_t, 64>, 64> Between{};
    // The whole row, column or diagonal through two squares, edge to edge; 0 where they share
    // none. A piece pinned to its king moves only along the line through both.
    std::array<std::array<std::uint64_t, 64>, 64> Line{};
    constexpr TBitTables()
    {
        for (std::size_t bit = 0; bit < 64; ++bit) {
            const std::uint64_t b = std::uint64_t(1) << bit;
            PawnAttacks[0][bit]   = ((b & ~cFileA) << 7) | ((b & ~cFileH) << 9);
            PawnAttacks[1][bit]   = ((b & ~cFileA) >> 9) | ((b & ~cFileH) >> 7);
            for (std::size_t d = 0; d < 8; ++d) {
                // Directions 0 and 3, 1 and 2, 4 and 7, 5 and 6 are opposite.
                const std::size_t   opposite = d < 4 ? 3 - d : 11 - d;
                const std::uint64_t line     = cBitGeometry.Rays[d][bit] | cBitGeometry.Rays[opposite][bit] | b;
                for (std::uint64_t ray = cBitGeometry.Rays[d][bit]; ray != 0; ray &= ray - 1) {
                    const auto to = static_cast<std::size_t>(__builtin_ctzll(ray));
                    Between[bit][to] = cBitGeometry.Rays[d][bit] & ~cBitGeometry.Rays[d][to] & ~(std::uint64_t(1) << to);
                    Line[bit][to]    = line;
                }
            }
        }
    }
};
inline constexpr TBitTables cBitTables;

// The pieces of AOurs that stand alone between ATarget and one of ASliders (the sliders that
// see ATarget once AOurs are lifted off): seen from our king, the pinned pieces; seen from
// theirs, the pieces whose leaving uncovers a check. Such a piece keeps the line closed only
// on cBitTables.Line[ATarget][its square].
inline std::uint64_t LoneBlockers(int ATarget, std::uint64_t ASliders, std::uint64_t AOccupied, std::uint64_t AOurs)
{
    const auto&   between = cBitTables.Between[static_cast<std::size_t>(ATarget)];
    std::uint64_t result  = 0;
    for (; ASliders != 0; ASliders &= ASliders - 1) {
        const std::uint64_t inside = between[static_cast<std::size_t>(__builtin_ctzll(ASliders))] & AOccupied;
        if ((inside & (inside - 1)) == 0)
            result |= inside & AOurs;
    }
    return result;
}
}  // namespace app
