#pragma once

// Variants that change the chess rules rather than only the start arrangement: "nocastle",
// "horde", "giveaway", "3Check", "kingOfTheHill" and "racingKings". Winning moves are marked
// through the generator's score; a position their own rule has decided (a third check, a king
// on the hill, a finished race) has no legal moves, as one where a side cannot move.

#include <memory>

#include "variants/uChessGameVariant.h"
#include "variants/uKingGoal.h"

namespace app {
// Standard start without castling rights; rights in a position string are dropped, so the
// game never castles.
class TNoCastleGameVariant : public TChessGameVariant {
public:
    TNoCastleGameVariant();
    std::unique_ptr<TPosition> CreateStartPosition() override;
};

// Captures are compulsory and the king is an ordinary piece that pawns may promote to. The
// start has no castling rights, but a position string's rights are kept (Fairy-Stockfish
// castles in giveaway).
class TGiveawayChessGameVariant final : public TNoCastleGameVariant {
public:
    TGiveawayChessGameVariant();
    std::unique_ptr<TPosition>      CreateStartPosition() override;
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
};

// White has 32 pawns on its half and no king; pawns on rank 1 step one square at a time.
class THordeGameVariant final : public TChessGameVariant {
public:
    THordeGameVariant();
    std::unique_ptr<TChessBoard> CreateBoard() override;
};

// Chess in which the third check a side gives wins; the position counts the checks.
class TThreeCheckChessGameVariant final : public TChessGameVariant {
public:
    TThreeCheckChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;

protected:
    std::unique_ptr<TChessPosition> NewPosition() const override;
};

// A king step onto a centre square wins.
class TKingOfTheHillChessGameVariant final : public TChessGameVariant {
public:
    TKingOfTheHillChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;

private:
    TKingGoal FHill{TKingGoalRegion::Centre};
};

// Both armies side by side on the first two ranks, White's on the right; no move may give
// check, and a king step onto the last rank wins. No castling rights at the start.
class TRacingKingsChessGameVariant final : public TChessGameVariant {
public:
    TRacingKingsChessGameVariant();
    std::unique_ptr<TPosition>      CreateStartPosition() override;
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
    std::unique_ptr<TChessBoard>    CreateBoard() override;

private:
    TKingGoal FGoal{TKingGoalRegion::LastRank};
};
}  // namespace app
