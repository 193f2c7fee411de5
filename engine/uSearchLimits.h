#pragma once

// What a protocol's search command asks for, as one plain record (UCI's and USI's go fill it;
// WinBoard's level, st, time and otim are meant to fill the same record), and the
// levels it stands for. The protocols only parse; the engine alone turns a record into levels
// (TInternalEngine::SetSearchLimits), so the clock rules are written once.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocols/search/uCustomLevel.h"
#include "support/uMainTimer.h"

namespace app {
// Times are milliseconds as the GUI sent them; values below zero count as zero when levels are
// built (a clock that ran out). Clock pairs are indexed by player, 0 being White (the first
// player), not by who is to move: the engine picks its own by the side to move.
struct TSearchLimits {
    std::array<std::int64_t, 2> Time {};       // remaining clock time
    std::array<std::int64_t, 2> Increment {};  // added after each move
    std::int64_t                MovesToGo = 0;  // to the next time control; 0: the whole game

    // A fixed limit instead of the clocks. At most one is set: a protocol whose GUI names
    // several keeps the last one, as UCI does. WinBoard's st is a MoveTime (seconds x 1000).
    std::optional<std::int64_t>  MoveTime;  // ms, exactly
    std::optional<int>           Depth;     // plies, 0 or more
    std::optional<int>           Mate;      // moves (not plies), 0 or more and at most INT_MAX / 2
    std::optional<std::uint64_t> Nodes;     // exactly

    bool Infinite = false;  // search until stopped; the levels still stand for the GUI's clocks
    bool Ponder   = false;  // the engine does not ponder: such a search runs as any other

    // Unset: every root move may be searched. Set: only these, as the protocol writes moves
    // (an empty list leaves no move to search).
    std::optional<std::vector<std::string>> SearchMoves;

    // USI's byoyomi: the time each move may take beyond the main time (the same for both
    // players); it adds to the clocks' time controls and is ignored by a fixed limit.
    std::optional<std::int64_t> Byoyomi;  // ms
    // Not used by any protocol of the program yet; a record that sets it is refused.
    // WinBoard's conventional clock ("level MPS BASE INC"): the same period for both players,
    // whose remaining times then come from time and otim.
    struct TPeriod {
        std::int64_t MovesPerSession = 0;  // 0: the whole game
        std::int64_t Base            = 0;  // ms
        std::int64_t Increment       = 0;  // ms per move
    };
    std::optional<TPeriod> Period;
};

// The levels of a record, before they are handed to the level manager.
struct TSearchLevels {
    std::unique_ptr<TCustomLevel> Mine;
    std::unique_ptr<TCustomLevel> Opponent;  // set only for a time control
    // Only for a time control: the clocks of the engine and of its opponent.
    bool      TimeControl        = false;
    TTimeSpan MyRemainTime       = 0;
    TTimeSpan OpponentRemainTime = 0;
};

// Milliseconds as a time span; values below zero give zero.
TTimeSpan MsSpan(std::int64_t AMilliseconds);

// The levels the record asks for when ASideToMove (0 or 1) is to move: the fixed limit when
// one is set, otherwise a time control for each side from the clocks, the engine's own being
// those of the side to move. Raises ENotSupportedException for Period.
TSearchLevels SearchLevels(const TSearchLimits& ALimits, std::int64_t ASideToMove);
}  // namespace app
