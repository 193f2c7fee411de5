#pragma once

#include <string>

#include "protocols/search/uVyThreadTimer.h"

namespace app {
class TAnalysisInfo;
class TEngineOutput;

// The engine as the one-second timer sees it. The internal engine provides it (its output,
// its analysis, the option "UCI_ShowCurrLine" and its current search line); the calls come
// from the timer thread while a search runs.
class TOneSecondTimerEngine {
public:
    virtual ~TOneSecondTimerEngine() = default;

    virtual TEngineOutput* Output() const       = 0;
    virtual TAnalysisInfo* AnalysisInfo() const = 0;
    virtual bool           ShowCurrLine() const = 0;
    virtual std::string    GetCurrentLine()     = 0;
};

// Ticks once a second while a search runs and lets the engine's output send its periodic
// progress. Owned by the engine, which enables it at the start of every search and disables
// it when the search ends, before the best move is announced.
class TOneSecondTimer final : public TVyThreadTimer {
public:
    TOneSecondTimer();
    // Stops the thread before this class's part is gone: its tick is this class's DoTimer.
    ~TOneSecondTimer() override;

    TOneSecondTimerEngine* InternalEngine() const { return FInternalEngine; }
    void SetInternalEngine(TOneSecondTimerEngine* AValue) { FInternalEngine = AValue; }

protected:
    // Errors of the periodic output are logged, never shown, and the timer goes on.
    void DoTimer() override;

private:
    TOneSecondTimerEngine* FInternalEngine = nullptr;  // not owned
};
}  // namespace app
