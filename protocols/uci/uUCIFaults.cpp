#include "protocols/uci/uUCIFaults.h"

#include "engine/uInternalEngine.h"
#include "engine/uSearchLimits.h"
#include "protocols/uci/uUCICommands.h"

namespace app {
namespace {
// The time the clock gives the move, in ms; none for a search without one.
std::optional<std::int64_t> MoveClock(const TSearchLimits& ALimits, std::int64_t ASideToMove)
{
    if (ALimits.Infinite || ALimits.Ponder || ALimits.Depth || ALimits.Mate || ALimits.Nodes)
        return std::nullopt;
    if (ALimits.MoveTime)
        return std::max<std::int64_t>(*ALimits.MoveTime, 0);
    // The GUI's flag falls when the engine's own clock is used up (its byoyomi too): the
    // engine's budget keeps a margin of that clock, so it is the clock a late move overruns.
    const std::int64_t clock = ALimits.Time[ASideToMove == 1 ? 1 : 0] + ALimits.Byoyomi.value_or(0);
    return std::max<std::int64_t>(clock, 0);
}
}  // namespace

void OfferUCIFaults(TInternalEngine& AEngine, bool AUSI)
{
    // UCI has no word to resign or claim a result with; neither dialect offers a draw.
    if (AUSI)
        AEngine.FaultModes().SetDialect("USI", {fkDrawOffers});
    else
        AEngine.FaultModes().SetDialect("UCI", {fkResign, fkFalseResult, fkDrawOffers});
}

std::optional<TBestMoveFault> PlanBestMoveFault(TInternalEngine& AEngine, const TSearchLimits& ALimits)
{
    TFaultModes&      faults   = AEngine.FaultModes();
    const std::string position = AEngine.PositionString();
    if (Leave(faults, FullMoveNumber(position)) && faults.Kind() == fkHang)
        return std::nullopt;
    return PlanMoveFault(faults, position, MoveClock(ALimits, AEngine.SideToMove()));
}

void DelayReply(TInternalEngine& AEngine, TUCIEngineOutput& AOutput, bool AHandshake,
                const std::string& AWhat)
{
    TFaultModes& faults = AEngine.FaultModes();
    const bool   owed   = !AHandshake && faults.Kind() == fkSlowReady && AOutput.BestMoveOwed();
    DelayReply(faults, FullMoveNumber(AEngine.PositionString()), AHandshake, owed, AWhat);
}
}  // namespace app
