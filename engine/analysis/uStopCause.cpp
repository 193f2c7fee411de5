/*
 * Turns a stop cause into display text, using its value as a table index.
 */
#include "engine/analysis/uStopCause.h"

#include <array>

namespace app {
std::string StopCauseName(TStopCause AStopCause)
{
    // The order must follow TStopCause: scWinScore is 4 and selects "Win Score".
    static const std::array<const char*, 10> cNames = {
        "None",       "User Abort", "No Choise",     "No Increment",      "Win Score",
        "Lose Score", "Level On Node", "Level On Move", "Level On Analysis", "Level On Depth"};
    if (AStopCause >= cNames.size())
        return std::to_string(static_cast<int>(AStopCause));
    return cNames[AStopCause];
}
}  // namespace app
