#pragma once

// The key table of the shogi family: a key per (piece code −14 … 14, square index 0 … 127),
// so every square any of the three boards uses has keys; the side to move; and per (side,
// kind, count) the pieces in hand, so positions that differ only in hand never share a key.
// One table serves the run; it is drawn from a generator seeded with the run's key seed (0 by default), so keys are the same
// in every run, and it is filled before any perft thread starts and only read afterwards.

#include <array>
#include <cstdint>

#include "game/uHash.h"

namespace app {
class TShogiPosition;

class TShogiPositionHash {
public:
    // Counts in hand above this share the key of this count.
    static constexpr std::int64_t cMaxHandCount = 18;

    TShogiPositionHash();

    THash GetHash(const TShogiPosition& AShogiPosition) const;

    void SwapSideToMove(THash& AHash) const { AHash.Swap(FPlayer); }
    void SwapSquare(THash& AHash, std::int8_t APiece, std::int64_t ASquareIndex) const
    {
        AHash.Swap(FSquares[static_cast<std::size_t>(APiece + 14)][static_cast<std::size_t>(ASquareIndex & 127)]);
    }
    void SwapMove(THash& AHash, std::int8_t APiece, std::int64_t AFromSquareIndex, std::int64_t AToSquareIndex) const
    {
        SwapSquare(AHash, APiece, AFromSquareIndex);
        SwapSquare(AHash, APiece, AToSquareIndex);
    }
    // Replaces the key of ACount pieces of AKind in ASide's hand with that of ACount + 1.
    void SwapHandIncrement(THash& AHash, std::int64_t ASide, std::int64_t AKind, std::int64_t ACount) const
    {
        const std::int64_t count = ACount < 0 ? 0 : ACount > cMaxHandCount ? cMaxHandCount : ACount;
        AHash.Swap(FHandSteps[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 15)]
                             [static_cast<std::size_t>(count)]);
    }
    const THash& HandKey(std::int64_t ASide, std::int64_t AKind, std::int64_t ACount) const
    {
        const std::int64_t count = ACount < 0 ? 0 : ACount > cMaxHandCount ? cMaxHandCount : ACount;
        return FHands[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 15)]
                     [static_cast<std::size_t>(count)];
    }

private:
    THash                                                     FPlayer{};
    std::array<std::array<THash, 128>, 29>                    FSquares{};  // code + 14 × square
    std::array<std::array<std::array<THash, cMaxHandCount + 1>, 16>, 2> FHands{};  // count 0 has no key
    // The key of count n XOR that of n + 1: one step of a hand in one swap.
    std::array<std::array<std::array<THash, cMaxHandCount + 1>, 16>, 2> FHandSteps{};
};

// The run's table, drawn on first use.
const TShogiPositionHash& ShogiPositionHash();
}  // namespace app
