#pragma once

// The position of "3Check": chess in which each side counts the checks it gives; the third
// ends the game. The counters travel with Assign, the undo records and the hash key, and
// position strings carry them as "W+B" (checks still to give) after the en-passant field.
// Belongs to one thread, as every position.

#include <cstdint>
#include <memory>

#include "game/uChessPosition.h"

namespace app {
class TThreeCheckChessPosition final : public TChessPosition {
public:
    using inherited = TChessPosition;

    static constexpr std::uint8_t cChecksToWin = 3;

    std::unique_ptr<TPosition> Clone() const override;
    // The chess move, then a check it gives is counted for the mover.
    void                       DoMove(const TMove& AMove) override;

    void SetChecksGiven(int APlayer, std::uint8_t ACount);
    // A side has given its third check.
    bool Decided() const { return FChecksGiven[0] >= cChecksToWin || FChecksGiven[1] >= cChecksToWin; }

protected:
    bool CountsChecks() const override { return true; }
};
}  // namespace app
