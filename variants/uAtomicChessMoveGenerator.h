#pragma once

// Legal moves of "atomic". Captures explode (see TAtomicChessPosition), which gives the rules
// players expect: a move that would blow up the mover's own king is illegal; a move that blows
// up the opposing king is legal even if the mover's king is attacked, and the side whose king
// is gone has no moves; kings never capture, may stand side by side, and a king next to the
// opposing king is not in check.
//
// Quiet moves follow the chess constraints: checks and pins are found looking outward from the
// mover's king, and king steps are tested for attackers with the king lifted. Captures are
// few, so each is tried on the board: the cells its explosion clears are lifted and the king
// is tested for attacks. Belongs to one thread, as every generator.

#include <array>
#include <cstdint>

#include "game/uChessMoveGenerator.h"

namespace app {
class TAtomicChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    TAtomicChessMoveGenerator()
    {
        FPlainChess     = false;
        FCountsTwoPlies = true;
        FOwnReplies     = true;
    }

    TMoveList*    Generate() override;
    // Counts what Generate would list without listing it (perft's last ply).
    std::uint64_t CountMoves() override;

protected:
    // The explosion of a capture on the child's bit sets, then the count.
    std::uint64_t CountRepliesAfter(TChessBits& AChild, const TCastles& ACastles, std::int8_t AEnPassant, const TMove& AMove,
                                    int AUs) override;

private:
    // One generation or count; split by job (checks and pins, captures and their explosions,
    // quiet moves, king steps and castling, counting pawns in bulk and the free moves of
    // knights and sliders as bit sets).
    template <bool ACount, int ASide> class TAtomicMoves;

    void PrepareBoard();
    // CountMoves from bit sets with the en-passant square and castling rights given (the
    // position's, or a child's in the two-ply count; 8 × 8 boards, one king a side);
    // cNotCounted where it leaves the count to GenerateAtomic.
    template <int AUs, TSliderIndexing AIndexing>
    std::uint64_t CountFromBits(const TChessBits& ABits, std::int8_t AEnPassant, const TCastles& ACastles);
    std::uint64_t CountBits(const TChessBits& ABits, std::int8_t AEnPassant, const TCastles& ACastles, int AUs);
    // Lists the moves, or with ACount only counts them; either way the number of moves.
    // ASide ≥ 0: an 8 × 8 board with that side to move (fixed directions; counting on bit sets).
    template <bool ACount, int ASide> std::uint64_t GenerateAtomic();

    std::int64_t       FBoardStride = -1;  // board shape the tables were prepared for
    std::array<int, 2> FKingCache{};       // per side to move: where its king stood last time
    std::array<int, 2> FEnemyKingCache{};  // per side to move: where the other king stood
};
}  // namespace app
