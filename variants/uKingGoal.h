#pragma once

// Where a king has to stand to decide a game: king of the hill's centre, racing kings' last
// rank. A variant states its region once, for boards of every shape; the 8 × 8 bit set is
// computed from it when the variant is made, and a generator marks the cells of the board it
// meets (TKingGoalCells). A TKingGoal never changes and may be read from any thread; a
// TKingGoalCells belongs to its generator's thread.

#include <array>
#include <cstdint>
#include <vector>

#include "game/uChessBoard.h"

namespace app {

enum class TKingGoalRegion : std::uint8_t {
    Centre,    // the two middle files of the two middle ranks; one of each on an odd count
    LastRank,  // the second player's back rank
};

// Columns FirstX…LastX of rows FirstY…LastY, 0-based, rows counted from the first player's side.
struct TCellRect {
    std::int64_t FirstX = 0;
    std::int64_t LastX  = -1;
    std::int64_t FirstY = 0;
    std::int64_t LastY  = -1;
};

class TKingGoal {
public:
    explicit constexpr TKingGoal(TKingGoalRegion ARegion) : FRegion(ARegion), FBits(BitsOn8x8(ARegion)) {}

    // The region on an AWidth × AHeight board.
    static constexpr TCellRect Cells(TKingGoalRegion ARegion, std::int64_t AWidth, std::int64_t AHeight)
    {
        if (ARegion == TKingGoalRegion::Centre)
            return {(AWidth - 1) / 2, AWidth / 2, (AHeight - 1) / 2, AHeight / 2};
        return {0, AWidth - 1, AHeight - 1, AHeight - 1};
    }
    constexpr TCellRect Cells(std::int64_t AWidth, std::int64_t AHeight) const { return Cells(FRegion, AWidth, AHeight); }
    // The region on an 8 × 8 board, one bit per square (row × 8 + column), as TChessBits has them.
    constexpr std::uint64_t Bits() const { return FBits; }

private:
    static constexpr std::uint64_t BitsOn8x8(TKingGoalRegion ARegion)
    {
        const TCellRect cells = Cells(ARegion, 8, 8);
        std::uint64_t   bits  = 0;
        for (std::int64_t y = cells.FirstY; y <= cells.LastY; ++y)
            for (std::int64_t x = cells.FirstX; x <= cells.LastX; ++x)
                bits |= std::uint64_t(1) << (y * 8 + x);
        return bits;
    }

    TKingGoalRegion FRegion;
    std::uint64_t   FBits;
};

// A goal's cells on the board of a generator's position, marked again when the board's shape
// changes (a position string of another size).
class TKingGoalCells {
public:
    explicit TKingGoalCells(const TKingGoal& AGoal) : FGoal(AGoal) {}

    // Marks the goal on ABoard unless it is marked for a board of its shape already.
    void Update(const TChessBoard& ABoard)
    {
        if (ABoard.SqXC2() != FStride || ABoard.SqYC() != FHeight)
            Mark(ABoard);
    }
    // Whether ACell, a cell index of the board last updated for, lies in the goal.
    bool Contains(std::size_t ACell) const { return FMarks[ACell]; }
    // The goal's cells on that board.
    const std::vector<std::int8_t>& List() const { return FList; }

private:
    void Mark(const TChessBoard& ABoard);

    TKingGoal                FGoal;
    std::array<bool, 128>    FMarks{};
    std::vector<std::int8_t> FList;
    std::int64_t             FStride = -1;  // the board shape marked for
    std::int64_t             FHeight = -1;
};
}  // namespace app
