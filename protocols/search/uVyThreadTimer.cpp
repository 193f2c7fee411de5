/*
 * Runs a periodic callback on its own thread and lets other threads switch it on, off or end it.
 * Each pass of the loop ticks if enabled, sleeps on the condition variable while disabled, then
 * waits for the next point of the time grid. FWakeLock guards against lost wake-ups, while
 * FTickLock makes disabling wait for a tick in progress. The atomics carry the state that is read
 * without either lock.
 */
#include "protocols/search/uVyThreadTimer.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "console/uMsg.h"

namespace app {
namespace {
constexpr std::uint64_t cMaxWaitSliceMs = 250;
}  // namespace

TVyThreadTimer::TVyThreadTimer(const std::string& AClassName) :
    TVyThread(AClassName), FInterval(WholeSecondsToTicks(1))
{
}

TVyThreadTimer::~TVyThreadTimer() { TerminateAndWaitFor(); }

void TVyThreadTimer::Terminate()
{
    TVyThread::Terminate();
    FSleepTime.store(0, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(FWakeLock);  // no lost wake-up between test and wait
    }
    FWake.notify_all();
}

void TVyThreadTimer::SetEnabled(bool AValue)
{
    if (AValue == Enabled())
        return;
    if (AValue) {
        FStartTime.store(MainTimer().Value(), std::memory_order_relaxed);
        {
            // The flag changes under the lock so that the loop cannot test it, find it false and
            // then miss the notification before it sleeps.
            std::lock_guard<std::mutex> lock(FWakeLock);
            FEnabled.store(true, std::memory_order_release);
        }
        FWake.notify_all();
        Start();
        return;
    }
    FEnabled.store(false, std::memory_order_release);
    // The flag is cleared first and the loop tests it only under FTickLock, so once this lock is
    // obtained no further tick starts until the next enabling. A handler that disables its own
    // timer already holds the lock through the loop and would deadlock here, hence the thread
    // test.
    if (std::this_thread::get_id() != FThreadId.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> waitForTheRunningTick(FTickLock);
    }
}

TTimeSpan TVyThreadTimer::ElapsedTime()
{
    const TTimeSpan elapsed = MainTimer().Value() - FStartTime.load(std::memory_order_relaxed);
    FElapsedTime.store(elapsed, std::memory_order_relaxed);
    return elapsed;
}

void TVyThreadTimer::DoTimer()
{
    if (FOnTimer)
        FOnTimer(*this);
}

void TVyThreadTimer::Execute()
{
    FThreadId.store(std::this_thread::get_id(), std::memory_order_release);
    try {
        FStartTime.store(MainTimer().Value(), std::memory_order_relaxed);
        while (!Terminated()) {
            {
                std::lock_guard<std::mutex> tick(FTickLock);
                if (Enabled()) {
                    FWorkingStopwatch.Start();
                    DoTimer();
                    FWorkingStopwatch.Stop();
                }
            }
            if (!Enabled()) {
                std::unique_lock<std::mutex> lock(FWakeLock);
                FWake.wait(lock, [this] { return Enabled() || Terminated(); });
            }
            if (Terminated())
                break;
            const TTimeSpan interval = FInterval;
            // Waiting for the rest of the current interval keeps the grid: with an interval of
            // 1000 ms and 2300 ms elapsed, the wait is 700 ms. A tick that overruns skips the
            // missed points instead of catching up. An interval of 0 avoids the division and does
            // not wait.
            FSleepTime.store(interval != 0 ? interval - ElapsedTime() % interval : 0,
                             std::memory_order_release);
            FIdleStopwatch.Start();
            Wait();
            FIdleStopwatch.Stop();
        }
    } catch (const std::exception& e) {
        ShowException(e);  // the thread ends; an EAbort is not reported
    }
}

void TVyThreadTimer::Wait()
{
    TMainTimer&     timer       = MainTimer();
    const TTimeSpan start       = timer.Value();
    const TTimeSpan millisecond = MsToTicks(1);
    for (;;) {
        const TTimeSpan passed    = timer.Value() - start;
        const TTimeSpan sleepTime = FSleepTime.load(std::memory_order_acquire);  // Terminate clears it
        if (passed >= sleepTime)
            return;
        const TTimeSpan remaining = sleepTime - passed;
        if (remaining >= millisecond) {
            // Sleeping at least 1 ms less than what remains leaves room for a late wake-up: 5.4 ms
            // gives a slice of 4 ms, 700 ms gives the cap of 250. The branch condition keeps the
            // subtraction from going below zero.
            const std::uint64_t slice = std::min(remaining / millisecond - 1, cMaxWaitSliceMs);
            std::unique_lock<std::mutex> lock(FWakeLock);
            FWake.wait_for(lock, std::chrono::milliseconds(slice), [this] { return Terminated(); });
        } else {
            std::this_thread::yield();  // the last fraction of a millisecond: keep the tick punctual
        }
    }
}
}  // namespace app
