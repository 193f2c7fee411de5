#pragma once

// King of the hill: chess, and a king step onto one of the four centre squares wins; such a
// move sets the score to 32765. Belongs to one thread, as every generator.

#include <array>
#include <cstdint>

#include "game/uChessMoveGenerator.h"

namespace app {
constexpr std::int16_t cWinningMoveScore = 32765;

class TKingOfTheHillChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    // The hill only scores the list; the moves are chess's, and are counted as such.
    TKingOfTheHillChessMoveGenerator() { FListsAsChess = true; }

    void       SetPosition(TPosition* APosition) override;
    TMoveList* Generate() override;

    bool WinMove() const { return FWinMove; }
    bool IsHillSquare(std::int64_t ASquare) const { return FHillSquares[static_cast<std::size_t>(ASquare & 127)]; }

private:
    void PrepareHill();

    bool                  FWinMove = false;
    std::array<bool, 128> FHillSquares{};
    std::int64_t          FHillStride = -1;  // board shape the hill was marked for
    std::int64_t          FHillHeight = -1;
};
}  // namespace app
