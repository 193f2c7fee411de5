#pragma once

// The position of "3Check": chess with a check counter. The counter travels with Assign and
// the undo records but nothing advances it and position strings do not show it, so the
// variant plays exactly like chess. Belongs to one thread, as every position.

#include <cstdint>
#include <memory>

#include "game/uChessPosition.h"

namespace app {
class TThreeCheckChessPosition final : public TChessPosition {
public:
    using inherited = TChessPosition;

    TThreeCheckChessPosition();

    void                       Assign(const TPosition& ASource) override;
    std::unique_ptr<TPosition> Clone() const override;
    void                       MakeRevertableMove(const TMove& AMove) override;
    void                       RevertMove(const TMove& AMove) override;

    std::uint8_t CheckCount() const { return FCheckCount; }
    void         SetCheckCount(std::uint8_t AValue) { FCheckCount = AValue; }

private:
    std::uint8_t FCheckCount = 0;
};
}  // namespace app
