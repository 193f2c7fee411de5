#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/uVyThread.h"
#include "support/uMainTimer.h"

namespace app {
// A thread that calls DoTimer every Interval while it is enabled. Ticks fall on the grid
// StartTime + k × Interval, so they do not drift. The thread starts with the first enabling
// and ticks at once; later enablings tick one interval after they happen. A disabled timer
// waits without cost; Terminate wakes any wait at once.
//
// Thread safety: Enabled and Terminate may be called from any thread; OnTimer and the
// interval are set before the first enabling. Disabling from another thread returns after a
// running tick has ended, so no tick follows it: do not disable while holding a lock that the
// tick takes (the engine output's lock, for the one-second timer).
class TVyThreadTimer : public TVyThread {
public:
    using TTimerEvent = std::function<void(TVyThreadTimer& ASender)>;

    explicit TVyThreadTimer(const std::string& AClassName = "TVyThreadTimer");
    // Stops the thread before the members its loop uses go.
    ~TVyThreadTimer() override;

    void Terminate() override;

    bool               Enabled() const { return FEnabled.load(std::memory_order_acquire); }
    void               SetEnabled(bool AValue);
    TTimeSpan          Interval() const { return FInterval; }
    const TTimerEvent& OnTimer() const { return FOnTimer; }
    void               SetOnTimer(TTimerEvent AValue) { FOnTimer = std::move(AValue); }
    // Time spent in ticks and in waits; exact once the thread has ended.
    TTimeSpan          WorkingTime() const { return FWorkingStopwatch.Elapsed(); }
    TTimeSpan          IdleTime() const { return FIdleStopwatch.Elapsed(); }
    TTimeSpan          StartTime() const { return FStartTime.load(std::memory_order_relaxed); }
    // The main timer's reading minus StartTime; stored on every read.
    TTimeSpan          ElapsedTime();

protected:
    void         Execute() override;
    // The tick: calls OnTimer with this timer when one is assigned.
    virtual void DoTimer();
    void         SetInterval(TTimeSpan AValue) { FInterval = AValue; }

private:
    void Wait();

    std::atomic<bool>            FEnabled {false};
    TTimeSpan                    FInterval;
    TTimerEvent                  FOnTimer;
    TStopwatch                   FWorkingStopwatch;
    TStopwatch                   FIdleStopwatch;
    std::atomic<TTimeSpan>       FSleepTime {0};  // the wait still to be done; Terminate clears it
    std::atomic<TTimeSpan>       FStartTime {0};  // the origin of the tick grid
    std::atomic<TTimeSpan>       FElapsedTime {0};
    std::mutex                   FWakeLock;  // with FWake: enabling and terminating wake the loop
    std::condition_variable      FWake;
    std::mutex                   FTickLock;  // held during a tick, so disabling can wait for it
    std::atomic<std::thread::id> FThreadId {};
};
}  // namespace app
