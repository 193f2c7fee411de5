#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace app {
// A duration or a reading in main-timer ticks.
using TTimeSpan = std::uint64_t;

enum TMeasureType : std::uint8_t {
    mtNone,
    mtGetTickCount32,      // 32-bit millisecond count (wraps after about 49.7 days)
    mtGetTickCount64,      // 64-bit millisecond count
    mtPerformanceCounter,  // the monotonic clock in nanoseconds
    mtTSC                  // the processor's time-stamp counter; frequency unknown (0)
};

// The process-wide clock behind every time measurement. Readings are monotonic ticks;
// Frequency ticks make one second. Value and IntervalFrom may be called from any thread;
// SetMeasureType only before other threads use the timer.
class TMainTimer {
public:
    TMainTimer();  // measures with mtPerformanceCounter when it can
    TMainTimer(const TMainTimer&)            = delete;
    TMainTimer& operator=(const TMainTimer&) = delete;
    virtual ~TMainTimer()                    = default;

    // A new reading; raises EInvalidOperation under mtNone.
    TTimeSpan Value();
    // The current reading minus AStartTime, wrapping as unsigned arithmetic does.
    TTimeSpan IntervalFrom(TTimeSpan AStartTime) { return Value() - AStartTime; }
    TTimeSpan LastValue() const { return FValue.load(std::memory_order_relaxed); }

    TMeasureType  MeasureType() const { return FMeasureType; }
    void          SetMeasureType(TMeasureType AValue);
    std::uint64_t Frequency() const { return FFrequency; }
    std::uint8_t  PrecisionDigits() const { return FPrecisionDigits; }

protected:
    // The clock sources; a test timer overrides them to feed chosen readings.
    virtual TTimeSpan     ReadCounter(TMeasureType AMeasureType) const;
    // Ticks per second of the high-resolution counter; 0 when it is not available.
    virtual std::uint64_t QueryCounterFrequency() const;

private:
    std::atomic<TTimeSpan> FValue { 0 };
    TMeasureType           FMeasureType     = mtNone;
    std::uint64_t          FFrequency       = 0;
    std::uint8_t           FPrecisionDigits = 0;
};

// The process-wide main timer, made on first use.
TMainTimer& MainTimer();
// The main-timer reading taken while the program's modules were being set up.
TTimeSpan ProgramStartTicks();

// Measures intervals on a main timer; a stopped stopwatch can be resumed. Belongs to one
// thread (or is guarded by its owner).
// Start, Stop and Reset belong to one thread; Elapsed and IsRunning may be read from others
// (the one-second timer reads the search's stopwatch), so the two times are relaxed atomics.
class TStopwatch {
public:
    explicit TStopwatch(TMainTimer& ATimer = MainTimer()) : FTimer(&ATimer) { }
    TStopwatch(const TStopwatch& AOther)
        : FTimer(AOther.FTimer), FStartTime(AOther.StartTime()), FStopTime(AOther.StopTime())
    {
    }
    TStopwatch& operator=(const TStopwatch& AOther)
    {
        FTimer = AOther.FTimer;
        FStartTime.store(AOther.StartTime(), std::memory_order_relaxed);
        FStopTime.store(AOther.StopTime(), std::memory_order_relaxed);
        return *this;
    }

    void Start();  // raises EInvalidOperation "Stopwatch already started." when running
    void Stop();   // raises EInvalidOperation "Stopwatch is not started." when never started
    void Reset()
    {
        FStartTime.store(0, std::memory_order_relaxed);
        FStopTime.store(0, std::memory_order_relaxed);
    }
    void Restart()
    {
        Reset();
        Start();
    }

    TTimeSpan Elapsed() const;  // 0 when never started
    bool      IsRunning() const { return StartTime() != 0 && StopTime() == 0; }

private:
    TTimeSpan StartTime() const { return FStartTime.load(std::memory_order_relaxed); }
    TTimeSpan StopTime() const { return FStopTime.load(std::memory_order_relaxed); }

    TMainTimer*            FTimer;          // not owned
    std::atomic<TTimeSpan> FStartTime {0};  // 0 = not set
    std::atomic<TTimeSpan> FStopTime {0};   // 0 = not set
};

// Time-span conversions at a given frequency (the main timer's when left out). The
// intermediate products are exact; a result beyond 64 bits saturates.
std::uint64_t TicksToMs(TTimeSpan ATicks, std::uint64_t AFrequency);
std::uint64_t TicksToMs(TTimeSpan ATicks);
TTimeSpan     MsToTicks(std::uint64_t AMilliseconds, std::uint64_t AFrequency);
TTimeSpan     MsToTicks(std::uint64_t AMilliseconds);
double        TicksToSeconds(TTimeSpan ATicks, std::uint64_t AFrequency);
double        TicksToSeconds(TTimeSpan ATicks);
TTimeSpan     SecondsToTicks(double ASeconds, std::uint64_t AFrequency);  // rounded; < 0 gives 0
TTimeSpan     SecondsToTicks(double ASeconds);
TTimeSpan     WholeSecondsToTicks(std::uint64_t ASeconds, std::uint64_t AFrequency);
TTimeSpan     WholeSecondsToTicks(std::uint64_t ASeconds);
TTimeSpan     MinutesToTicks(std::uint64_t AMinutes, std::uint64_t AFrequency);
TTimeSpan     MinutesToTicks(std::uint64_t AMinutes);
TTimeSpan     DaysToTicks(std::uint64_t ADays, std::uint64_t AFrequency);
TTimeSpan     DaysToTicks(std::uint64_t ADays);

// Seconds with up to 16 significant digits, at most APrecisionDigits decimals and no trailing
// zeros, without unit: "1.2345678", "2.5".
std::string ElapsedTimeText(TTimeSpan ATicks, std::uint64_t AFrequency,
                            std::uint8_t APrecisionDigits);
std::string ElapsedTimeText(TTimeSpan ATicks);
}  // namespace app
