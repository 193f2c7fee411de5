#pragma once

#include "protocols/uci/uUCIEngineOutput.h"

namespace app {
class TInternalEngine;
struct TSearchLimits;

// The UCI (and USI) side of the fault modes: where in the dialect's exchange each kind strikes.
// Reader thread only.

// The kinds UCI (AUSI false) or USI offer; the others are refused from now on.
void OfferUCIFaults(TInternalEngine& AEngine, bool AUSI);

// The fault of the best-move line of the search ALimits are about to start, if the engine's
// fault strikes now. A late move needs a clock to overrun: movetime, or the engine's own clock
// of a time control (plus byoyomi), the fault then answering Fault Delay after it ran out;
// infinite, ponder and the depth, nodes and mate limits have none, and the fault passes.
// The leaving kinds strike here, before the search starts: none when the program was ended
// while it hung, and no search is to start.
std::optional<TBestMoveFault> PlanBestMoveFault(TInternalEngine& AEngine, const TSearchLimits& ALimits);

// A slow engine: before readyok (and before the handshake's last line, AHandshake) the reader
// waits Fault Delay when the slow handshake strikes, or, while AOutput owes a search its best
// move, the slow readyok. AWhat names the line for the log.
void DelayReply(TInternalEngine& AEngine, TUCIEngineOutput& AOutput, bool AHandshake,
                const std::string& AWhat);
}  // namespace app
