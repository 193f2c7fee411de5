/*
 * Turns a parsed search request into level objects. A fixed limit yields one level for the engine
 * alone; without one, both players get a clock level built from their own time and increment and
 * the shared byoyomi and move count.
 */
#include "engine/uSearchLimits.h"

#include <utility>

#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uMoveTimeLevel.h"
#include "protocols/search/uNodesLevel.h"
#include "protocols/search/uTimeControlLevel.h"
#include "protocols/search/uWinInLevel.h"
#include "support/uErrors.h"

namespace app {
namespace {
std::unique_ptr<TTimeControlLevel> ClockLevel(std::int64_t AMovesToGo, std::int64_t ATime, std::int64_t AIncrement,
                                              std::int64_t AByoyomi)
{
    auto level = std::make_unique<TTimeControlLevel>();
    level->SetByoyomi(MsSpan(AByoyomi));
    level->SetMoveCount(AMovesToGo > 0 ? static_cast<std::uint64_t>(AMovesToGo) : 0);
    // The main time goes in as the increment time; what is added per move has its own setter
    // below.
    level->SetIncrementTime(MsSpan(ATime));
    level->SetMoveIncrementTime(MsSpan(AIncrement));
    level->SetFreeTime(0);
    level->SetMoveIndex(0);
    return level;
}

std::unique_ptr<TCustomLevel> FixedLevel(const TSearchLimits& ALimits)
{
    // The tests ask whether a limit is present, not whether it is non-zero, so a depth of 0 still
    // selects this level. Should several be set, the first in this order wins.
    if (ALimits.Depth) {
        auto level = std::make_unique<TMaximalDepthLevel>();
        level->SetValue(*ALimits.Depth);
        return level;
    }
    if (ALimits.Mate) {
        auto level = std::make_unique<TWinInLevel>();
        // Moves become plies: a mate in 3 gives 6.
        level->SetValue(2 * *ALimits.Mate);
        return level;
    }
    if (ALimits.MoveTime) {
        auto level = std::make_unique<TMoveTimeLevel>();
        level->SetValueType(lvtEqual);
        level->SetValue(MsSpan(*ALimits.MoveTime));
        return level;
    }
    if (ALimits.Nodes) {
        auto level = std::make_unique<TNodesLevel>();
        level->SetValueType(lvtEqual);
        level->SetValue(*ALimits.Nodes);
        return level;
    }
    return nullptr;
}
}  // namespace

TTimeSpan MsSpan(std::int64_t AMilliseconds)
{
    // Clamp before the cast: a negative count would otherwise wrap to a huge unsigned one.
    return MsToTicks(AMilliseconds > 0 ? static_cast<std::uint64_t>(AMilliseconds) : 0);
}

TSearchLevels SearchLevels(const TSearchLimits& ALimits, std::int64_t ASideToMove)
{
    // Checked first, so a period is refused even beside a fixed limit.
    if (ALimits.Period)
        throw ENotSupportedException("A time control period is not supported.");
    TSearchLevels result;
    result.Mine = FixedLevel(ALimits);
    if (result.Mine)
        return result;
    // Any side other than 1 counts as player 0, which keeps both indices within the two-element
    // arrays.
    const std::size_t mine     = ASideToMove == 1 ? 1 : 0;
    const std::size_t opponent = 1 - mine;
    result.TimeControl         = true;
    const std::int64_t byoyomi = ALimits.Byoyomi.value_or(0);
    result.Mine     = ClockLevel(ALimits.MovesToGo, ALimits.Time[mine], ALimits.Increment[mine], byoyomi);
    result.Opponent = ClockLevel(ALimits.MovesToGo, ALimits.Time[opponent], ALimits.Increment[opponent], byoyomi);
    result.MyRemainTime       = MsSpan(ALimits.Time[mine]);
    result.OpponentRemainTime = MsSpan(ALimits.Time[opponent]);
    return result;
}
}  // namespace app
