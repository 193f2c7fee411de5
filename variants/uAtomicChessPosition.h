#pragma once

// The position of "atomic": every capture explodes. The capturing piece and every piece other
// than a pawn on the eight squares around the capture square leave the board with the captured
// piece; their keys leave the hash key and a rook blown off a castling square takes its right
// with it. Exploded pieces are not recorded as captured. Belongs to one thread.

#include <array>
#include <cstdint>
#include <memory>

#include "game/uChessPosition.h"

namespace app {
#pragma pack(push, 4)
// The chess record, then the eight cells around the to-square as they were before the move,
// in the order of White's king directions.
struct TAtomicUndoRecord {
    TChessUndoRecord           Chess;
    std::array<std::int8_t, 8> Neighbours;
};
#pragma pack(pop)
static_assert(sizeof(TAtomicUndoRecord) == 32);

class TAtomicChessPosition final : public TChessPosition {
public:
    using inherited = TChessPosition;

    TAtomicChessPosition();

    std::unique_ptr<TPosition> Clone() const override;
    void                       DoMove(const TMove& AMove) override;
    void                       MakeRevertableMove(const TMove& AMove) override;
    void                       RevertMove(const TMove& AMove) override;
    // Kings side by side are never in check: taking the other king would blow up one's own.
    bool                       InCheck(int ASide) override;
    bool                       KingAttacked(const TChessBoard& ABoard, int ASide) const override;

private:
    // The eight neighbour offsets of a board, White's king-direction order.
    static std::array<std::int8_t, 8> Neighbours(const TChessBoard& ABoard);
    std::array<std::int8_t, 8>        Neighbours() const { return Neighbours(*FBoard); }
    static bool                       KingsTouch(const TChessBoard& ABoard);
};
}  // namespace app
