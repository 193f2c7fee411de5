#include "variants/uKingGoal.h"

namespace app {
void TKingGoalCells::Mark(const TChessBoard& ABoard)
{
    const TCellRect cells = FGoal.Cells(ABoard.SqXC(), ABoard.SqYC());
    FMarks.fill(false);
    FList.clear();
    for (std::int64_t y = cells.FirstY; y <= cells.LastY; ++y)
        for (std::int64_t x = cells.FirstX; x <= cells.LastX; ++x) {
            const std::int64_t cell = ABoard.XYToI(x, y);
            FMarks[static_cast<std::size_t>(cell & 127)] = true;
            FList.push_back(static_cast<std::int8_t>(cell));
        }
    FStride = ABoard.SqXC2();
    FHeight = ABoard.SqYC();
}
}  // namespace app
