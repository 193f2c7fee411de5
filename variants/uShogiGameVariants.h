#pragma once

// The shogi family's variants: shogi (9 × 9), minishogi (5 × 5) and dobutsu shogi (3 × 4).
// Black, the first player, starts at the bottom of the board as the position string draws it.

#include <memory>

#include "variants/uGameVariant.h"

namespace app {
class TChessBoard;

class TShogiGameVariant : public TBoardGameVariant {
public:
    TShogiGameVariant();

    // "Black" for 0, "White" for 1.
    std::string                     SideName(std::int64_t APlayerIndex) const override;
    std::unique_ptr<TPosition>      CreateStartPosition() override;
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
    // The start board: Black's pieces, completed by point symmetry.
    virtual std::unique_ptr<TChessBoard> CreateBoard() const;
};

class TMiniShogiGameVariant final : public TShogiGameVariant {
public:
    TMiniShogiGameVariant();
    std::unique_ptr<TChessBoard> CreateBoard() const override;
};

class TDobutsuShogiGameVariant final : public TShogiGameVariant {
public:
    TDobutsuShogiGameVariant();
    std::unique_ptr<TChessBoard> CreateBoard() const override;
};
}  // namespace app
