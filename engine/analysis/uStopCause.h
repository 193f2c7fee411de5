#pragma once

#include <cstdint>
#include <string>

namespace app {
// Why a search ended; set by the stop manager and kept in the analysis.
enum TStopCause : std::uint8_t {
    scNone,
    scUserAbort,
    scNoChoise,
    scNoIncrement,
    scWinScore,
    scLoseScore,
    scLevelOnNode,
    scLevelOnMove,
    scLevelOnAnalysis,
    scLevelOnDepth
};

// The value's name without "sc", split into words: "User Abort", "Level On Node".
std::string StopCauseName(TStopCause AStopCause);
}  // namespace app
