/*
 * Limits a search by nodes: minimum and average act between iterations, equal at nodes, maximum at
 * both.
 */
#include "protocols/search/uNodesLevel.h"

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
bool TNodesLevel::StopDepth() const
{
    const TAnalysisInfo& info  = *AnalysisInfo();
    const std::uint64_t  nodes = info.Nodes();
    switch (FValueType) {
    case lvtMinimal:
        return nodes >= FValue;
    case lvtEqual:
        return false;
    case lvlAverage:
        // Average allows up to twice the value: for 1000, 900 nodes plus an estimated 1200 exceed
        // 2000, so it stops.
        return info.EstimateNextDepthNodes() + nodes > 2 * FValue;
    case lvtMaximal:
        return info.EstimateNextDepthNodes() + nodes > FValue;
    }
    return false;
}

bool TNodesLevel::StopNode() const
{
    if (FValueType != lvtEqual && FValueType != lvtMaximal)
        return false;
    return AnalysisInfo()->Nodes() >= FValue;
}

std::string TNodesLevel::GetAsString() const
{
    return "Nodes " + std::to_string(FValue);
}
}  // namespace app
