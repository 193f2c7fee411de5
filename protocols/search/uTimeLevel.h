#pragma once

#include "protocols/search/uCustomLevel.h"
#include "support/uMainTimer.h"

namespace app {
// A level that stops by time: at least the minimal time, about the average time per move
// when the best move is stable, and never beyond the maximal time.
class TTimeLevel : public TCustomLevel {
public:
    bool        StopNode() const override;
    bool        StopMove() const override;
    bool        StopDepth() const override;
    std::string GetAsString() const override;

    TTimeSpan AverageTime() const { return FAverageTime; }
    TTimeSpan MaximalTime() const { return FMaximalTime; }
    TTimeSpan MinimalTime() const { return FMinimalTime; }

protected:
    TTimeSpan FAverageTime = 0;
    TTimeSpan FMaximalTime = 0;
    TTimeSpan FMinimalTime = 0;
};
}  // namespace app
