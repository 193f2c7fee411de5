#include "variants/uKingGoal.h"

#include <gtest/gtest.h>

#include <string>

#include "game/uChessBoard.h"
#include "game/uChessGeometry.h"

namespace app {
// The cells a generator marks on a board of each shape, and on 8 × 8 the bit set the fast
// routines test: both come from the one statement of the region.
TEST(TKingGoal, MarksTheSameRegionOnEveryBoardAndInTheBitSet)
{
    struct TCase {
        TKingGoalRegion Region;
        std::int64_t    Width;
        std::int64_t    Height;
        const char*     Cells;  // in the order marked
    };
    const TCase cases[] = {
        {TKingGoalRegion::Centre, 8, 8, "d4 e4 d5 e5"},
        {TKingGoalRegion::Centre, 5, 5, "c3"},
        {TKingGoalRegion::Centre, 7, 6, "d3 d4"},
        {TKingGoalRegion::LastRank, 8, 8, "a8 b8 c8 d8 e8 f8 g8 h8"},
        {TKingGoalRegion::LastRank, 3, 4, "a4 b4 c4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Cells));
        const TKingGoal goal(c.Region);
        TChessBoard     board;
        board.SetSize(c.Width, c.Height);
        board.SetNotation(ntChess);
        TKingGoalCells cells(goal);
        cells.Update(board);
        std::string   names;
        std::uint64_t bits = 0;
        for (const std::int8_t cell : cells.List()) {
            EXPECT_TRUE(cells.Contains(static_cast<std::size_t>(cell)));
            names += (names.empty() ? "" : " ") + board.SquareToString(cell);
            bits |= std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(cell)];
        }
        EXPECT_EQ(names, c.Cells);
        if (c.Width == 8 && c.Height == 8) {
            EXPECT_EQ(bits, goal.Bits());
        }
    }
}
}  // namespace app
