#pragma once

#include <string>

namespace app {
class TWinBoardProtocol;

// The WinBoard side of the fault modes: where in the dialect's exchange each kind strikes.
// Reader thread only.

// The kinds WinBoard offers: all but bad-ponder (its move line names no move to ponder on),
// unknown-info and info-string (its thinking lines have no named fields, and a comment line
// may come at any time).
void OfferWinBoardFaults(TWinBoardProtocol& AProtocol);

// A search that owes the GUI a move is about to start: a leaving kind strikes now, and the
// move's fault is planned. A late move overruns the clock of st or the engine's own clock of a
// time control; a search limited by depth alone has none, and the fault passes. False when the
// program was ended while it hung: no search is to start.
bool PlanWinBoardMoveFault(TWinBoardProtocol& AProtocol);

// A slow engine: before "feature done=1" (AHandshake) and every pong the reader waits Fault
// Delay when the slow handshake strikes, or, while a search goes on (analysis; a move a fault
// holds back counts too), the slow pong. AWhat names the line for the log.
void DelayWinBoardReply(TWinBoardProtocol& AProtocol, bool AHandshake, const std::string& AWhat);
}  // namespace app
