#pragma once

#include "engine/analysis/uAnalysisInfo.h"
#include "tests/engine/analysis/uFakeTimer.h"

namespace app::test {
// An analysis whose search clock the test moves: the clock starts at 0 ms.
class TLevelFixtureBase {
protected:
    TLevelFixtureBase()
    {
        Info.Clear();
        Info.ElapsedTime().Restart();
    }
    // Elapsed search time in milliseconds from the start.
    void SetElapsedMs(std::uint64_t AMilliseconds) { Timer.Now = Start + Ms(AMilliseconds); }

    TFakeTimer    Timer;
    TTimeSpan     Start = Timer.Now;
    TAnalysisInfo Info {Timer};
};
}  // namespace app::test
