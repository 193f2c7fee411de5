#pragma once

// Crazyhouse moves: the chess moves of the board, then drops from the pocket of the side to
// move, kinds from king down to pawn, each over the empty squares in used-square order
// (backward for Black). Pawns are not dropped on the first or last row. In double check no
// drop is listed; in single check only drops between the king and a checking slider. Belongs
// to one thread, as every generator.

#include "game/uChessMoveGenerator.h"

namespace app {
class TCrazyhouseChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    TCrazyhouseChessMoveGenerator()
    {
        FPlainChess     = false;
        FDrops          = true;
        FCountsTwoPlies = true;
    }

    TMoveList*    Generate() override;
    // Chess's count from the bit sets, and the drops as the empty squares they may go to.
    std::uint64_t CountMoves() override;
};
}  // namespace app
