/*
 * Runs the one-second timer on its real thread and checks what a tick does. A stub engine hands
 * out an output, an analysis and a fixed current line; the tick's calls land in a recorder guarded
 * by a mutex, and the test thread blocks on its condition variable until enough have come. The
 * second test uses an output that raises an error instead and looks for it in the log. Output,
 * analysis and engine are declared before the timer, so they are destroyed after it.
 */
#include "protocols/search/uOneSecondTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/analysis/uAnalysisInfo.h"
#include "protocols/search/uNoProtocolEngineOutput.h"
#include "tests/protocols/search/uProtocolsTestHelpers.h"

namespace app {
namespace {
// Records the periodic calls and lets the test wait for them.
class TRecordingOutput : public TEngineOutput {
public:
    void OneSecond() override { Record("OneSecond"); }
    void DrawCurrLine(const std::string& ALine) override { Record("DrawCurrLine " + ALine); }

    std::vector<std::string> WaitFor(std::size_t ACount)
    {
        std::unique_lock<std::mutex> lock(FLock);
        // The condition is tested before the first wait, so calls that came earlier count too.
        // After 30 seconds the caller gets whatever was recorded, which turns a missing call into
        // a failed comparison instead of a hang.
        FChanged.wait_for(lock, std::chrono::seconds(30), [&] { return FCalls.size() >= ACount; });
        return FCalls;
    }

private:
    void Record(const std::string& ACall)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FCalls.push_back(ACall);
        }
        FChanged.notify_all();
    }

    std::mutex               FLock;
    std::condition_variable  FChanged;
    std::vector<std::string> FCalls;
};

class TTestEngine : public TOneSecondTimerEngine {
public:
    TEngineOutput* Output() const override { return FOutput; }
    TAnalysisInfo* AnalysisInfo() const override { return FAnalysis; }
    bool           ShowCurrLine() const override { return FShowCurrLine; }
    std::string    GetCurrentLine() override { return "e2e4 e7e5"; }

    TEngineOutput* FOutput   = nullptr;
    TAnalysisInfo* FAnalysis = nullptr;
    bool           FShowCurrLine = false;
};
}  // namespace

TEST(TOneSecondTimer, TickReportsProgressAndTheCurrentLine)
{
    TRecordingOutput output;
    TAnalysisInfo    analysis;
    TTestEngine      engine;
    engine.FOutput       = &output;
    engine.FAnalysis     = &analysis;
    engine.FShowCurrLine = true;
    TOneSecondTimer timer;
    EXPECT_EQ(timer.Interval(), WholeSecondsToTicks(1));
    EXPECT_EQ(timer.Name(), "TOneSecondTimer");
    timer.SetInternalEngine(&engine);
    timer.SetEnabled(true);  // the first search ticks at once
    // WaitFor returns all calls so far. The next tick is a second away, so these two are the first
    // tick's, in the order it made them.
    EXPECT_EQ(output.WaitFor(2), (std::vector<std::string> {"OneSecond", "DrawCurrLine e2e4 e7e5"}));
    timer.SetEnabled(false);
}

TEST(TOneSecondTimer, OutputErrorsAreLoggedAndTheTimerGoesOn)
{
    test::TScopedMainLog    log(mlInformation);
    TNoProtocolEngineOutput output;  // provides no OneSecond
    TAnalysisInfo           analysis;
    TTestEngine             engine;
    engine.FOutput   = &output;
    engine.FAnalysis = &analysis;
    TOneSecondTimer timer;
    std::atomic<int> ticks {0};
    timer.SetOnTimer([&](TVyThreadTimer&) { ++ticks; });
    timer.SetInternalEngine(&engine);
    timer.SetEnabled(true);
    // The first tick runs at once; disabling waits for it to end.
    while (ticks == 0)
        std::this_thread::yield();
    timer.SetEnabled(false);
    // The callback refers to ticks, which is declared after the timer and so destroyed before it.
    // The thread has to end here, while the counter still exists.
    timer.TerminateAndWaitFor();
    // Logged as an error by the tick; an error that ended the thread would be a fatal one.
    const std::vector<std::string> entries = log.Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        "E\tThe engine output does not provide OneSecond."),
              entries.end());
    EXPECT_EQ(std::find(entries.begin(), entries.end(),
                        "F\tThe engine output does not provide OneSecond."),
              entries.end());
}
}  // namespace app
