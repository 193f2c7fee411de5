/*
 * Connects the general fault modes to WinBoard's exchange. One function declares which kinds the
 * dialect leaves out, one plans the fault of the coming move and hands it to the output, and one
 * delays replies. Planning has to happen after the level is set and before the search starts,
 * because a late move is timed by the level's clock.
 */
#include "protocols/winboard/uWinBoardFaults.h"

#include "engine/uInternalEngine.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMoveTimeLevel.h"
#include "protocols/search/uTimeControlLevel.h"
#include "protocols/winboard/uWinBoardEngineOutput.h"
#include "protocols/winboard/uWinBoardProtocol.h"

namespace app {
namespace {
// Gives the milliseconds the engine has for its move. A missing level fits neither cast, so it
// ends as nullopt, just like a depth limit.
std::optional<std::int64_t> MoveClock(const TLevelManager& ALevels)
{
    const auto ms = [](TTimeSpan ATicks) { return static_cast<std::int64_t>(TicksToMs(ATicks)); };
    if (const auto* moveTime = dynamic_cast<const TMoveTimeLevel*>(ALevels.MyLevel()))
        return ms(moveTime->Value());
    if (dynamic_cast<const TTimeControlLevel*>(ALevels.MyLevel()) != nullptr)
        return ms(ALevels.MyRemainTime());
    return std::nullopt;
}
}  // namespace

void OfferWinBoardFaults(TWinBoardProtocol& AProtocol)
{
    // Its thinking lines have no fields to add, and its comments are never out of place.
    AProtocol.InternalEngine()->FaultModes().SetDialect("WinBoard", {fkBadPonder, fkUnknownInfo, fkInfoString});
}

bool PlanWinBoardMoveFault(TWinBoardProtocol& AProtocol)
{
    TInternalEngine&  engine   = *AProtocol.InternalEngine();
    TFaultModes&      faults   = engine.FaultModes();
    const std::string position = engine.PositionString();
    // Leave stands first in the condition and so runs for every kind. Only a true result together
    // with a hang keeps the search from starting.
    if (Leave(faults, FullMoveNumber(position)) && faults.Kind() == fkHang)
        return false;
    const TFaultKind kind = faults.Kind();
    // The illegal moves are built in chess coordinates and USI's: xboard's shogi has its own.
    if (ShogiPosition(position) && (kind == fkWrongSide || kind == fkOwnSquare || kind == fkCastleNoRight)) {
        TFaultModes::Log(kind, "no such move in WinBoard's shogi: the move is written as it is");
        return true;
    }
    TBestMoveFault fault = PlanMoveFault(faults, position, MoveClock(engine.LevelManager()));
    if (fault.Kind == fkFalseResult)
        fault.Move = engine.SideToMove() == 1 ? "0-1 {Black mates}" : "1-0 {White mates}";
    AProtocol.Output().SetMoveFault(fault);
    return true;
}

void DelayWinBoardReply(TWinBoardProtocol& AProtocol, bool AHandshake, const std::string& AWhat)
{
    TInternalEngine& engine = *AProtocol.InternalEngine();
    // MoveOwed releases the output lock on return, so the delay that follows does not hold it.
    const bool       owed   = AProtocol.AnalyzeMode() || AProtocol.Output().MoveOwed();
    DelayReply(engine.FaultModes(), FullMoveNumber(engine.PositionString()), AHandshake, owed, AWhat);
}
}  // namespace app
