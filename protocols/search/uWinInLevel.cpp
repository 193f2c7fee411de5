/*
 * Ends the search once its depth reaches FValue plies, so a mate in 3, stored as 6, stops at depth
 * 6.
 */
#include "protocols/search/uWinInLevel.h"

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
bool TWinInLevel::StopDepth() const
{
    return AnalysisInfo()->Depth() >= FValue;
}
}  // namespace app
