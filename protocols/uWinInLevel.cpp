/*
 * Ends the search when the analysis depth has reached or passed FValue.
 */
#include "protocols/uWinInLevel.h"

#include "engine/uAnalysisInfo.h"

namespace app {
bool TWinInLevel::StopDepth() const
{
    return AnalysisInfo()->Depth() >= FValue;
}
}  // namespace app
