/*
 * Exercises the timer's thread: its first tick, disabling and resuming, ending it from outside,
 * and its end through an error. Callbacks run on the timer thread and count ticks under a mutex,
 * while the test thread waits on a condition variable instead of guessing with sleeps. Before
 * reading results that the thread leaves behind, the tests wait for it to end.
 */
#include "protocols/search/uVyThreadTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/uErrors.h"
#include "tests/protocols/search/uProtocolsTestHelpers.h"

namespace app {
namespace {
// Generous bound for waiting on the timer thread; only a hung thread reaches it.
constexpr auto cPatience = std::chrono::seconds(30);

// Counts ticks and lets the test wait for a number of them.
class TTickCounter {
public:
    void Tick()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            ++FTicks;
        }
        FChanged.notify_all();
    }
    // Returns false if the patience runs out first. The count is a running total, so ticks from
    // before the call are included.
    bool WaitFor(int ATicks)
    {
        std::unique_lock<std::mutex> lock(FLock);
        return FChanged.wait_for(lock, cPatience, [&] { return FTicks >= ATicks; });
    }
    int Ticks()
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FTicks;
    }

private:
    std::mutex              FLock;
    std::condition_variable FChanged;
    int                     FTicks = 0;
};

// The base timer starts with an interval of one second; this one takes the interval a test needs,
// from a millisecond to an hour.
class TTestTimer : public TVyThreadTimer {
public:
    explicit TTestTimer(TTimeSpan AInterval) { SetInterval(AInterval); }
};
}  // namespace

TEST(TVyThreadTimer, CreatedDisabledWithOneSecond)
{
    TVyThreadTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), WholeSecondsToTicks(1));
    EXPECT_EQ(timer.Name(), "TVyThreadTimer");
}

TEST(TVyThreadTimer, FirstEnablingTicksAtOnceAndTerminateEndsALongWait)
{
    TTestTimer      timer(WholeSecondsToTicks(3600));
    TTickCounter    counter;
    TVyThreadTimer* sender = nullptr;
    timer.SetOnTimer([&](TVyThreadTimer& ASender) {
        // Stored before the tick is counted and read only after the thread has ended, so the plain
        // pointer needs no lock.
        sender = &ASender;
        counter.Tick();
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(counter.WaitFor(1));
    // Now in an hour's wait: Terminate must wake it, or this test hangs.
    timer.TerminateAndWaitFor();
    EXPECT_TRUE(timer.Finished());
    EXPECT_EQ(counter.Ticks(), 1);
    EXPECT_EQ(sender, &timer);
}

TEST(TVyThreadTimer, NoTickAfterDisabling)
{
    TTestTimer   timer(MsToTicks(1));
    TTickCounter counter;
    timer.SetOnTimer([&](TVyThreadTimer&) { counter.Tick(); });
    timer.SetEnabled(true);
    ASSERT_TRUE(counter.WaitFor(5));
    timer.SetEnabled(false);  // returns after a running tick
    const int ticks = counter.Ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // room for 30 more ticks
    EXPECT_EQ(counter.Ticks(), ticks);
    timer.SetEnabled(true);  // resumes
    // The counter is not reset by disabling, so the target is set above the old total to prove
    // that new ticks arrive.
    ASSERT_TRUE(counter.WaitFor(ticks + 3));
    timer.TerminateAndWaitFor();
    EXPECT_GT(timer.WorkingTime(), 0u);
    EXPECT_GT(timer.IdleTime(), 0u);
}

TEST(TVyThreadTimer, ErrorInATickEndsTheThreadAndIsReported)
{
    test::TScopedMainLog log(mlInformation);
    TTestTimer           timer(MsToTicks(1));
    timer.SetOnTimer([](TVyThreadTimer&) { throw EInvalidOperation("tick failed"); });
    timer.SetEnabled(true);
    timer.WaitFor();  // ends by itself
    EXPECT_TRUE(timer.Finished());
    // Finished without Terminated shows that the thread ended from within and not on request.
    EXPECT_FALSE(timer.Terminated());
    const std::vector<std::string> entries = log.Entries();
    // The error leaves the callback uncaught and ends the thread, so it is logged at the fatal
    // level F, not as an ordinary E entry.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "F\ttick failed"), entries.end());
}
}  // namespace app
