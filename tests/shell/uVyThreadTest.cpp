#include "shell/uVyThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace app {
namespace {
// Records the thread its work ran on and how often it ran.
class TRecordingThread final : public TVyThread {
public:
    TRecordingThread() : TVyThread("TRecordingThread") { }
    ~TRecordingThread() override { TerminateAndWaitFor(); }

    std::thread::id RanOn;
    int             Runs = 0;

protected:
    void Execute() override
    {
        RanOn = std::this_thread::get_id();
        ++Runs;
    }
};
}  // namespace

// An owner that would only wait for the thread runs its work itself; the thread then never
// starts, neither for a later Start nor for Terminate.
TEST(TVyThread, RunHereRunsTheWorkOnTheCallingThreadOnce)
{
    TRecordingThread thread;
    thread.RunHere();
    EXPECT_EQ(thread.RanOn, std::this_thread::get_id());
    EXPECT_TRUE(thread.Finished());
    thread.Start();
    thread.RunHere();
    thread.TerminateAndWaitFor();
    EXPECT_EQ(thread.Runs, 1);
}

TEST(TVyThread, RunHereAfterStartDoesNothing)
{
    TRecordingThread thread;
    thread.Start();
    thread.WaitFor();
    thread.RunHere();
    EXPECT_EQ(thread.Runs, 1);
    EXPECT_NE(thread.RanOn, std::this_thread::get_id());
}
}  // namespace app
