#pragma once

// What differs between the games the program plays: the start position, the position and move
// generator classes and the names of the players. Variants are created once, registered in the
// process-wide registry and never changed afterwards; they hold no game state (the random-start
// variants hold only their random generator). Everything they create belongs to the caller.
// A variant is used from the reader thread; perft workers work on clones of its positions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {
class TMoveGenerator;
class TPosition;

// The outcome of a finished game, from the first player's point of view.
enum TGameResult : std::uint8_t { grNone, grFirstWin, grDraw, grSecondWin };
enum TGameCause : std::uint8_t { gcNone, gcStalemate };
struct TGameTermination {
    TGameResult Result = grNone;
    TGameCause  Cause  = gcNone;
};

class TGameVariant {
public:
    TGameVariant()                               = default;
    TGameVariant(const TGameVariant&)            = delete;
    TGameVariant& operator=(const TGameVariant&) = delete;
    virtual ~TGameVariant()                      = default;

    // "White" for 0, "Black" for 1, otherwise "Player" and the player's number.
    virtual std::string                     SideName(std::int64_t APlayerIndex) const;
    virtual std::unique_ptr<TPosition>      CreateStartPosition()             = 0;
    virtual std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const      = 0;
    // Declared for the protocols; no variant of the program decides stalemates itself.
    virtual TGameTermination GetStalemateGameTermination() const { return {}; }
    // Whether a rule of the game other than running out of moves has already ended it here (a
    // king on the hill, a finished race, a third check): the generator's rule, which also
    // leaves such a position without moves.
    bool GameDecided(const TPosition& APosition) const;
    // Whether king and rooks start on files of their own (Chess960, shuffle chess), so that
    // xboard writes castling "O-O" / "O-O-O".
    virtual bool ShuffledCastling() const { return Chess960Castling(); }
    // Whether GUIs write this game's castling the Chess960 way, as the king taking its own
    // rook; a protocol that has such a form (UCI) then chooses it.
    virtual bool Chess960Castling() const { return false; }

    // Properties
    const std::string& Name() const { return FName; }
    void               SetName(const std::string& AValue) { FName = AValue; }
    const std::string& URL() const { return FURL; }
    void               SetURL(const std::string& AValue) { FURL = AValue; }

private:
    std::string FName;
    std::string FURL;  // informational only: where the rules are described
};

// Common base of the chess and the shogi variants.
class TBoardGameVariant : public TGameVariant { };

// The registry: owns its variants and keeps them in registration order, which is the order
// the protocols list them in. Filled once at start-up, then only read.
class TGameVariants {
public:
    TGameVariants()                                = default;
    TGameVariants(const TGameVariants&)            = delete;
    TGameVariants& operator=(const TGameVariants&) = delete;

    // Takes ownership; returns the registered variant.
    TGameVariant* Add(std::unique_ptr<TGameVariant> AGameVariant);
    // The first variant whose name equals the argument ignoring letter case, else the variant a
    // well-known other name stands for (xboard's "normal" and "fischerandom", "antichess");
    // nullptr if none.
    TGameVariant* FindByName(const std::string& AGameVaraintName) const;
    // All names in registration order joined by "," (the WinBoard "variants" feature).
    std::string   ToWinBoardString() const;

    std::size_t   Count() const { return FItems.size(); }
    TGameVariant* Items(std::size_t AIndex) const { return FItems[AIndex].get(); }

private:
    std::vector<std::unique_ptr<TGameVariant>> FItems;
};

// The process-wide registry (created empty on first use, freed at program end).
TGameVariants& GameVariants();
}  // namespace app
