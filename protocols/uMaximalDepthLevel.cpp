/*
 * Ends the search as soon as its depth is FValue or more.
 */
#include "protocols/uMaximalDepthLevel.h"

#include "engine/uAnalysisInfo.h"

namespace app {
bool TMaximalDepthLevel::StopDepth() const
{
    return AnalysisInfo()->Depth() >= FValue;
}
}  // namespace app
