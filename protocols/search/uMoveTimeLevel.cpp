/*
 * Turns a time per move into stop answers; the value type decides whether it acts between
 * iterations, after root moves or at nodes.
 */
#include "protocols/search/uMoveTimeLevel.h"

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
bool TMoveTimeLevel::StopDepth() const
{
    const TAnalysisInfo& info = *AnalysisInfo();
    // Below depth 1 no elapsed time makes this test stop the search.
    if (info.Depth() < 1)
        return false;
    const TTimeSpan elapsed = info.ElapsedTime().Elapsed();
    switch (FValueType) {
    case lvtMinimal:
        return elapsed >= FValue;
    case lvtEqual:
        return false;
    case lvlAverage:
        // With 5 s set, 4 s elapsed and 7 s estimated make 11 > 10, so it stops.
        return info.EstimateNextDepthElapsedTime() + elapsed > 2 * FValue;
    case lvtMaximal:
        return info.EstimateNextDepthElapsedTime() + elapsed > FValue;
    }
    return false;
}

bool TMoveTimeLevel::StopMove() const
{
    return FValueType != lvtEqual && TTimeLevel::StopMove();
}

bool TMoveTimeLevel::StopNode() const
{
    if (FValueType != lvtEqual && FValueType != lvtMaximal)
        return false;
    return AnalysisInfo()->ElapsedTime().Elapsed() >= FValue;
}

std::string TMoveTimeLevel::GetAsString() const
{
    return "Move Time: " + ElapsedTimeText(FValue);
}
}  // namespace app
