#include "support/uSystemCalls.h"

#include <atomic>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace app {
TEST(TSystemCalls, ThreadNameKeepsWhatTheKernelTakes)
{
    std::atomic<bool> done {false};
    std::thread       thread([&done] {
        while (!done.load())
            std::this_thread::yield();
    });
    // A name beyond 15 bytes would be refused as a whole, leaving the old one.
    SetThreadName(thread, "TPerftCalculatorThread");
    char name[32] = {};
    pthread_getname_np(thread.native_handle(), name, sizeof name);
    done.store(true);
    thread.join();
    EXPECT_STREQ(name, "TPerftCalculato");
}

TEST(TSystemCalls, WaitsForAndReadsInputToItsEnd)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    char buffer[8];
    EXPECT_EQ(WaitForInput(ends[0], 0), iwNothing);
    ASSERT_EQ(write(ends[1], "abc", 3), 3);
    EXPECT_EQ(WaitForInput(ends[0], 1000), iwReady);
    EXPECT_EQ(ReadInput(ends[0], buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    close(ends[1]);
    EXPECT_EQ(ReadInput(ends[0], buffer, sizeof buffer), 1);
    EXPECT_EQ(WaitForInput(ends[0], 1000), iwReady);  // the end of the input is ready too
    EXPECT_EQ(ReadInput(ends[0], buffer, sizeof buffer), 0);
    close(ends[0]);
    EXPECT_EQ(ReadInput(ends[0], buffer, sizeof buffer), 0);  // an error ends the input too
}
}  // namespace app
