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

TBestMoveFault PlanBestMoveFault(TInternalEngine& AEngine, const TSearchLimits& ALimits)
{
    TFaultModes&     faults = AEngine.FaultModes();
    const TFaultKind kind   = faults.Kind();
    TBestMoveFault   fault;
    if (kind < fkLateMove)
        return fault;
    const std::string           position = AEngine.PositionString();
    const std::optional<std::int64_t> clock = MoveClock(ALimits, AEngine.SideToMove());
    if (kind == fkLateMove && !clock)
        return fault;
    if (!faults.Strikes(kind, FullMoveNumber(position)))
        return fault;
    fault.Kind = kind;
    switch (kind) {
    case fkLateMove:
        fault.ClockMs = *clock;
        fault.Due     = std::chrono::steady_clock::now() + std::chrono::milliseconds(*clock + faults.DelayMs());
        break;
    case fkWrongSide:
        fault.Move = WrongSideMove(position, faults);
        break;
    case fkOwnSquare:
        fault.Move = OwnSquareMove(position, faults);
        break;
    case fkCastleNoRight:
        fault.Move = CastleWithoutRightMove(position);
        break;
    case fkMalformedMove:
        fault.Form = faults.Draw(cMalformedForms - 1);
        break;
    default:
        break;
    }
    if (fault.Move.empty() && (kind == fkWrongSide || kind == fkOwnSquare || kind == fkCastleNoRight)) {
        TFaultModes::Log(kind, "no such move in " + position + ": the best move is written as it is");
        return TBestMoveFault();
    }
    return fault;
}

void DelayReply(TInternalEngine& AEngine, TUCIEngineOutput& AOutput, bool AHandshake,
                const std::string& AWhat)
{
    TFaultModes&       faults     = AEngine.FaultModes();
    const std::int64_t moveNumber = FullMoveNumber(AEngine.PositionString());
    TFaultKind         kind       = fkNone;
    if (faults.Strikes(fkSlowHandshake, moveNumber)) {
        kind = fkSlowHandshake;
    } else if (!AHandshake && faults.Kind() == fkSlowReady) {
        if (AOutput.BestMoveOwed() && faults.Strikes(fkSlowReady, moveNumber))
            kind = fkSlowReady;
    }
    if (kind == fkNone)
        return;
    TFaultModes::Log(kind, AWhat + " written " + std::to_string(faults.DelayMs()) + " ms late");
    faults.Wait();
}
}  // namespace app
