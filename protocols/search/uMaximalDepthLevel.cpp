/*
 * Refuses a new iteration once the analysis reaches the set depth.
 */
#include "protocols/search/uMaximalDepthLevel.h"

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
bool TMaximalDepthLevel::StopDepth() const
{
    return AnalysisInfo()->Depth() >= FValue;
}
}  // namespace app
