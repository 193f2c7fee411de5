#pragma once

// Another program's perft "divide" (the count below each move of a position), asked through
// the form it speaks: a UCI or USI engine answering "go perft N" (Stockfish's and
// Fairy-Stockfish's "move: count" lines and "Nodes searched: N", also with a blank before the
// colon as the YaneuraOu family spaces them), or a perftree script run once per question as
// COMMAND DEPTH "POSITION" "MOVES" and printing "move count" lines, a blank line and the total. Every answer is awaited for at most the
// timeout; a program that ends, hangs or prints what is no count raises EOtherProgram naming
// the question and what the program printed. The program is ended (killed if it must be) when
// the object goes. Belongs to one thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/uErrors.h"

namespace app {
// The other program could not be run or answered what is no answer.
class EOtherProgram : public EError {
public:
    using EError::EError;
};

struct TDivideLine {
    std::string   Move;
    std::uint64_t Count = 0;
};
struct TDivideAnswer {
    std::vector<TDivideLine>     Moves;
    std::optional<std::uint64_t> Total;
    std::string                  Question;  // what was asked, for messages
};

// The game as the other program is to be set up for it.
struct TOtherGame {
    std::string Variant;        // UCI_Variant / USI_Variant value
    bool        Chess960 = false;
    bool        USI      = false;  // the game's notation is shogi's: try USI first
    std::string Position;       // the start of every question, in the other side's letters
    bool        StartPos = false;  // Position is the game's start: engines get "startpos"
};

// Reads "e2e4: 20", "7g7f : 30" or "e2e4 20" (a perftree line); nullopt for any other line.
std::optional<TDivideLine> ParseDivideLine(const std::string& ALine);
// Reads "Nodes searched: N" (also with a blank before the colon); nullopt otherwise.
std::optional<std::uint64_t> ParseNodesSearched(const std::string& ALine);

class TOtherProgram {
public:
    using TDuration = std::chrono::milliseconds;

    virtual ~TOtherProgram() = default;
    // The counts below each move after AMoves (the other side's own texts) from the game's
    // position, ADepth plies deep.
    virtual TDivideAnswer Divide(int ADepth, const std::vector<std::string>& AMoves) = 0;
    // "UCI", "USI" or "perftree".
    virtual std::string Protocol() const = 0;

    // Starts the program of ACommand (shell words, no shell) for the game. AProtocol is
    // "uci", "usi", "perftree" or empty to detect it: an engine answers "uci" (or "usi" for
    // a game in shogi's notation) with "uciok"/"usiok"; a program that ends instead is taken
    // for a perftree script. Raises EOtherProgram.
    static std::unique_ptr<TOtherProgram> Create(const std::string& ACommand, const std::string& AProtocol,
                                                 const TOtherGame& AGame, TDuration ATimeout);
};
}  // namespace app
