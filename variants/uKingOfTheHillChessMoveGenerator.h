#pragma once

// King of the hill: chess, and a king step onto one of the four centre squares wins; such a
// move sets the score to 32765, and a king on the hill has ended the game. Belongs to one thread, as every generator.

#include <cstdint>

#include "game/uChessMoveGenerator.h"
#include "variants/uKingGoal.h"

namespace app {
constexpr std::int16_t cWinningMoveScore = 32765;

class TKingOfTheHillChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    // The hill only scores the list and ends the game; the moves are chess's, and are
    // counted as such. AHill: the variant's.
    explicit TKingOfTheHillChessMoveGenerator(const TKingGoal& AHill) : FHill(AHill)
    {
        FPlainChess           = false;
        FListsAsChess         = true;
        FMayBeDecided         = true;
        FDecisiveKingSquares  = AHill.Bits();
        FCountsTwoPlies       = true;
    }

    void       SetPosition(TPosition* APosition) override;
    TMoveList* Generate() override;
    // A king stands on the hill.
    bool       Decided() override;

    bool WinMove() const { return FWinMove; }

private:
    bool           FWinMove = false;
    TKingGoalCells FHill;
};
}  // namespace app
