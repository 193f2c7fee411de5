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

// How other engines (Fairy-Stockfish, Stockfish, YaneuraOu) know a game: what a program that
// drives one of them sends to select it and how their texts differ from ours.
struct TForeignGame {
    std::string Variant;            // value of UCI_Variant / USI_Variant; empty: the game's own name
    bool        Chess960 = false;   // also selected with UCI_Chess960
    bool        USI      = false;   // spoken over USI, moves in shogi's notation ("7g7f", "P*5e")
    std::string Letters;            // piece letters that differ, ours then theirs: "PCKL"
    std::string RulesDiffer;        // why their game of that name has other rules; empty: the same
};

// How xboard knows a game, and what the engine tells it of one it has no rules for: the
// setup command's piece slots and board, and for an engine-defined shogi game one "piece" line
// per piece with its moves, as xboard cannot know how such a piece moves.
struct TXBoardGame {
    std::string Name{};            // xboard's name; empty: ours in lower case
    bool        OwnRules = false;  // xboard 4.9 plays the game by rules of its own
    std::string StartPosition{};   // the start of xboard's rules where it differs from ours
    // xboard writes the game's positions in its shogi form, "rkb/1p1/1P1/BKR[Pb] w 0 1": the
    // hands in brackets after the board, "w" for the first player, a chess FEN's counters.
    bool        ShogiForm = false;
    std::string Pieces = "(PNBRQKpnbrqk)";  // the setup command's piece slots
    std::string Board  = "8x8+0_fairy";     // its board, holdings and parent game
    std::vector<std::string> PieceMoves{};  // in xboard's Betza notation: "P& fWf@5"
};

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
    const TForeignGame& ForeignGame() const { return FForeignGame; }
    void                SetForeignGame(const TForeignGame& AValue) { FForeignGame = AValue; }
    const TXBoardGame&  XBoard() const { return FXBoard; }
    void                SetXBoard(const TXBoardGame& AValue) { FXBoard = AValue; }
    // xboard's name of the game: XBoard's Name, else ours in lower case, as xboard and other
    // engines write engine-defined variants.
    std::string         XBoardName() const;
    // Another name GUIs give the game (lichess's and pychess's "antichess"); empty: none.
    const std::string&  OtherName() const { return FOtherName; }
    void                SetOtherName(const std::string& AValue) { FOtherName = AValue; }

private:
    std::string FName;
    std::string  FURL;  // informational only: where the rules are described
    TForeignGame FForeignGame;
    TXBoardGame  FXBoard;
    std::string  FOtherName;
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
    // The first variant whose name equals the argument ignoring letter case, else the first
    // whose xboard name ("normal", "fischerandom") or other name ("antichess") does; nullptr
    // if none.
    TGameVariant* FindByName(const std::string& AGameVaraintName) const;
    // The xboard names in registration order joined by "," (the WinBoard "variants" feature).
    std::string   ToWinBoardString() const;

    std::size_t   Count() const { return FItems.size(); }
    TGameVariant* Items(std::size_t AIndex) const { return FItems[AIndex].get(); }

private:
    std::vector<std::unique_ptr<TGameVariant>> FItems;
};

// The process-wide registry (created empty on first use, freed at program end).
TGameVariants& GameVariants();
}  // namespace app
