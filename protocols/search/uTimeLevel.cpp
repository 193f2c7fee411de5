/*
 * Decides from elapsed time whether a search stops within a node, between moves or between depths.
 * The three tests only read the analysis info and the limits, so they change no state.
 */
#include "protocols/search/uTimeLevel.h"

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
bool TTimeLevel::StopNode() const
{
    const TAnalysisInfo& info = *AnalysisInfo();
    // The cheap node test comes first, so the clock is read only at multiples of 1000 nodes.
    return info.Nodes() % 1000 == 0 && info.Depth() >= 2
        && info.ElapsedTime().Elapsed() >= FMaximalTime;
}

bool TTimeLevel::StopMove() const
{
    const TAnalysisInfo& info = *AnalysisInfo();
    if (info.Depth() < 2 || info.BadMove() || info.ChangedMove())
        return false;
    const TTimeSpan elapsed = info.ElapsedTime().Elapsed();
    return elapsed >= FMinimalTime && elapsed > 2 * FAverageTime;
}

bool TTimeLevel::StopDepth() const
{
    const TAnalysisInfo& info = *AnalysisInfo();
    if (info.Depth() < 1)
        return false;
    const TTimeSpan elapsed = info.ElapsedTime().Elapsed();
    // Past the minimum, half the average is enough to stop: with minimum 1 s and average 10 s, 5 s
    // continues and 6 s stops.
    return (elapsed >= FMinimalTime && 2 * elapsed > FAverageTime) || elapsed >= FMaximalTime;
}

std::string TTimeLevel::GetAsString() const
{
    return "Time Limits: Min: " + ElapsedTimeText(FMinimalTime) + " | Avg: "
        + ElapsedTimeText(FAverageTime) + " | Max: " + ElapsedTimeText(FMaximalTime);
}
}  // namespace app
