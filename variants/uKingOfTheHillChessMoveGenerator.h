#pragma once

// King of the hill: chess, and a king step onto one of the four centre squares wins; such a
// move sets the score to 32765, and a king on the hill has ended the game. Belongs to one thread, as every generator.

#include <array>
#include <cstdint>

#include "game/uChessMoveGenerator.h"

namespace app {
constexpr std::int16_t cWinningMoveScore = 32765;

class TKingOfTheHillChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    // The hill only scores the list and ends the game; the moves are chess's, and are
    // counted as such.
    TKingOfTheHillChessMoveGenerator()
    {
        FPlainChess           = false;
        FListsAsChess         = true;
        FMayBeDecided         = true;
        FDecisiveKingSquares  = (std::uint64_t(0x18) << 24) | (std::uint64_t(0x18) << 32);  // d4, e4, d5, e5
        FCountsTwoPlies       = true;
    }

    void       SetPosition(TPosition* APosition) override;
    TMoveList* Generate() override;
    // A king stands on the hill.
    bool       Decided() override;

    bool WinMove() const { return FWinMove; }
    bool IsHillSquare(std::int64_t ASquare) const { return FHillSquares[static_cast<std::size_t>(ASquare & 127)]; }

private:
    void PrepareHill();

    bool                  FWinMove = false;
    std::array<bool, 128> FHillSquares{};
    std::array<std::int8_t, 4> FHill{};  // the hill's squares
    std::int64_t          FHillStride = -1;  // board shape the hill was marked for
    std::int64_t          FHillHeight = -1;
};
}  // namespace app
