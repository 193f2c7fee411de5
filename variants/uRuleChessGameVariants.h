#pragma once

// Variants that change the chess rules rather than only the start arrangement: "nocastle",
// "horde", "giveaway", "3Check", "kingOfTheHill" and "racingKings". None of them detects the
// end of a game: winning moves are marked through the generator's score, and a side without
// legal moves gets an empty list.

#include <memory>

#include "variants/uChessGameVariant.h"

namespace app {
// Standard start without castling rights.
class TNoCastleGameVariant : public TChessGameVariant {
public:
    TNoCastleGameVariant();
    std::unique_ptr<TPosition> CreateStartPosition() override;
};

// Captures are compulsory and the king is an ordinary piece that pawns may promote to.
class TGiveawayChessGameVariant final : public TNoCastleGameVariant {
public:
    TGiveawayChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
};

// White has 32 pawns on its half and no king; pawns on rank 1 step one square at a time.
class THordeGameVariant final : public TChessGameVariant {
public:
    THordeGameVariant();
    std::unique_ptr<TChessBoard> CreateBoard() override;
};

// Chess with a check counter kept in the position (nothing advances it).
class TThreeCheckChessGameVariant final : public TChessGameVariant {
public:
    TThreeCheckChessGameVariant();

protected:
    std::unique_ptr<TChessPosition> NewPosition() const override;
};

// A king step onto a centre square wins.
class TKingOfTheHillChessGameVariant final : public TChessGameVariant {
public:
    TKingOfTheHillChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
    // A king stands on a centre square.
    bool                            GameDecided(const TPosition& APosition) const override;
};

// Both armies side by side on the first two ranks; no move may give check, and a king step
// onto the last rank wins.
class TRacingKingsChessGameVariant final : public TChessGameVariant {
public:
    TRacingKingsChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;
    // A king stands on the last rank, unless White's got there first and Black, to move, can
    // still bring its own king there for a draw.
    bool                            GameDecided(const TPosition& APosition) const override;
    std::unique_ptr<TChessBoard>    CreateBoard() override;
};
}  // namespace app
