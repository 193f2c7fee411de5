#pragma once

// The chess variant family's base and standard chess. A chess variant makes a board with its
// start arrangement (CreateBoard), a position around it (CreateStartPosition) and a generator
// (CreateMoveGenerator); the variants of the family override one or more of the three.

#include <memory>

#include "variants/uGameVariant.h"

namespace app {
class TChessBoard;
class TChessPosition;

class TChessGameVariant : public TBoardGameVariant {
public:
    // A chess position holding CreateBoard's arrangement, castling rights found from it; the
    // run's hash-key table is filled from the first start position made.
    std::unique_ptr<TPosition>      CreateStartPosition() override;
    // A chess generator with its defaults: promotion up to the queen, royal king.
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
    // 8 × 8, line symmetry, the standard arrangement of both armies.
    virtual std::unique_ptr<TChessBoard> CreateBoard();

protected:
    // The empty position object the start position is built in (a variant's own class).
    virtual std::unique_ptr<TChessPosition> NewPosition() const;
    // Attaches the board, fills the key table if needed and keys the position. Castling rights
    // are left to the caller.
    void AttachBoard(TChessPosition& APosition, std::unique_ptr<TChessBoard> ABoard) const;
};

class TStandardChessGameVariant final : public TChessGameVariant {
public:
    TStandardChessGameVariant();
};
}  // namespace app
