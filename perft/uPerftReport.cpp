/*
 * Turns the figures of a perft run into lines of text for the run's owner. One function serves a
 * finished root move and the other the end of the run; neither keeps state between calls, and both
 * do nothing when the output is null.
 */
#include "perft/uPerftReport.h"

#include "perft/uPerftCalculator.h"
#include "support/uArithmetic.h"
#include "support/uMainTimer.h"
#include "support/uNumberText.h"

namespace app {

void ReportRootMove(TPerftOutput* AOutput, const std::string& AMoveText, const std::vector<std::uint64_t>& ACounts,
                    const TContinuousStatistics& AStatistics)
{
    if (AOutput == nullptr)
        return;
    // Comparing neighbours is enough, as equality carries along the list: 20, 20, 19 fails at the
    // last pair. A single count has no pair and passes.
    bool equal = true;
    for (std::size_t i = 1; i < ACounts.size(); ++i)
        equal = equal && ACounts[i] == ACounts[i - 1];
    if (!equal) {
        AOutput->TellGUIError("Different Thread Results");
        for (std::size_t i = 0; i < ACounts.size(); ++i)
            AOutput->TellGUIDebug("Thread" + std::to_string(i) + ": " + std::to_string(ACounts[i]));
    }
    AOutput->TellGUIInfo(AMoveText + ": " + std::to_string(ACounts[0]));
    if (AOutput->DebugMode())
        AOutput->TellGUIDebug(FormatDisplayNumber(AStatistics.Count()) + " generator runs, " +
                              "average moves: " + FormatGeneral(AStatistics.Average()) + " (" +
                              FormatDisplayNumber(RoundHalfAway(AStatistics.Minimum())) + ".." +
                              FormatDisplayNumber(RoundHalfAway(AStatistics.Maximum())) + ")");
}

void ReportRunEnd(TPerftOutput* AOutput, std::uint64_t ANodes, std::uint64_t AElapsed, bool AAborted)
{
    if (AOutput == nullptr)
        return;
    if (AAborted)
        AOutput->TellGUIInfo("Aborted");
    else {
        AOutput->TellGUIInfo("Nodes Searched: " + std::to_string(ANodes));
        // A run of zero ticks gets no rate line, which also keeps the division from having a zero
        // divisor.
        if (AElapsed != 0)
            AOutput->TellGUIInfo("Nodes/second: " +
                                 FormatDisplayNumber(RoundToUInt64(static_cast<double>(ANodes) / TicksToSeconds(AElapsed))));
    }
    AOutput->TellGUIInfo("Elapsed Time: " + ElapsedTimeText(AElapsed));
}
}  // namespace app
