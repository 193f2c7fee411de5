/*
 * Checks that StopCauseName gives the listed display name for ten stop causes, from scNone to the
 * level causes, with "No Choise" spelled as in its constant scNoChoise.
 */
#include "engine/uStopCause.h"

#include <gtest/gtest.h>

namespace app {
TEST(TStopCause, DisplayNames)
{
    const std::pair<TStopCause, const char*> cases[] = {
        {scNone, "None"},
        {scUserAbort, "User Abort"},
        {scNoChoise, "No Choise"},
        {scNoIncrement, "No Increment"},
        {scWinScore, "Win Score"},
        {scLoseScore, "Lose Score"},
        {scLevelOnNode, "Level On Node"},
        {scLevelOnMove, "Level On Move"},
        {scLevelOnAnalysis, "Level On Analysis"},
        {scLevelOnDepth, "Level On Depth"},
    };
    for (auto [cause, name] : cases)
        EXPECT_EQ(StopCauseName(cause), name);
}
}  // namespace app
