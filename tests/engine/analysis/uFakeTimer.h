#pragma once

#include "support/uMainTimer.h"

namespace app::test {
// A main timer that reads what the test sets: nanosecond ticks, like the real one.
class TFakeTimer : public TMainTimer {
public:
    TTimeSpan Now = 1000000000;  // a stopwatch treats a reading of 0 as "not set"

    void AdvanceMs(std::uint64_t AMilliseconds) { Now += AMilliseconds * 1000000; }

protected:
    TTimeSpan ReadCounter(TMeasureType) const override { return Now; }
};

constexpr TTimeSpan Ms(std::uint64_t AMilliseconds) { return AMilliseconds * 1000000; }
}  // namespace app::test
