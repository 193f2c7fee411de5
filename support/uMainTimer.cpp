#include "support/uMainTimer.h"

#include <cmath>
#include <ctime>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "support/uErrors.h"
#include "support/uNumberText.h"

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;  // exact intermediate products

constexpr std::uint64_t cNanosecondsPerSecond = 1000000000;

std::uint64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * cNanosecondsPerSecond
        + static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint8_t DecimalDigits(std::uint64_t AValue)
{
    std::uint8_t digits = 1;
    while (AValue >= 10) {
        AValue /= 10;
        ++digits;
    }
    return digits;
}

// a × b ÷ c with an exact 128-bit product, rounded down, saturating at 64 bits.
std::uint64_t MulDiv(std::uint64_t AValue, std::uint64_t AMultiplier, std::uint64_t AAddend,
                     std::uint64_t ADivisor)
{
    if (ADivisor == 0)
        return 0;
    const TUInt128 result
        = (static_cast<TUInt128>(AValue) * AMultiplier + AAddend) / ADivisor;
    if (result > std::numeric_limits<std::uint64_t>::max())
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(result);
}

// Taken while the program's modules are set up, before main runs.
const TTimeSpan cProgramStartTicks = MainTimer().Value();
}  // namespace

TMainTimer::TMainTimer()
{
    SetMeasureType(mtPerformanceCounter);
}

TTimeSpan TMainTimer::Value()
{
    if (FMeasureType == mtNone)
        throw EInvalidOperation("Measure type is not initialized.");
    const TTimeSpan value = ReadCounter(FMeasureType);
    FValue.store(value, std::memory_order_relaxed);
    return value;
}

void TMainTimer::SetMeasureType(TMeasureType AValue)
{
    if (AValue == FMeasureType)
        return;
    switch (AValue) {
    case mtPerformanceCounter: {
        const std::uint64_t frequency = QueryCounterFrequency();
        if (frequency < 1000) {
            SetMeasureType(mtGetTickCount64);
            return;
        }
        FFrequency       = frequency;
        FPrecisionDigits = DecimalDigits(frequency - 1);
        break;
    }
    case mtGetTickCount64:
    case mtGetTickCount32:
        FFrequency       = 1000;
        FPrecisionDigits = 3;
        break;
    case mtTSC:
    case mtNone:
        FFrequency       = 0;
        FPrecisionDigits = 0;
        break;
    }
    FMeasureType = AValue;
}

TTimeSpan TMainTimer::ReadCounter(TMeasureType AMeasureType) const
{
    switch (AMeasureType) {
    case mtPerformanceCounter:
        return MonotonicNanoseconds();
    case mtGetTickCount64:
        return MonotonicNanoseconds() / 1000000;
    case mtGetTickCount32:
        return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000);
    case mtTSC:
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return MonotonicNanoseconds();
#endif
    case mtNone:
        break;
    }
    return 0;
}

std::uint64_t TMainTimer::QueryCounterFrequency() const
{
    timespec resolution {};
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return 0;
    return cNanosecondsPerSecond;  // readings are in nanoseconds whatever the resolution
}

TMainTimer& MainTimer()
{
    static TMainTimer timer;
    return timer;
}

TTimeSpan ProgramStartTicks()
{
    return cProgramStartTicks;
}

void TStopwatch::Start()
{
    if (IsRunning())
        throw EInvalidOperation("Stopwatch already started.");
    const TTimeSpan now = FTimer->Value();
    if (StartTime() == 0) {
        FStartTime.store(now, std::memory_order_relaxed);
    } else {
        // Resume: the stopped time does not count.
        FStartTime.store(StartTime() + now - StopTime(), std::memory_order_relaxed);
        FStopTime.store(0, std::memory_order_relaxed);
    }
}

void TStopwatch::Stop()
{
    if (StartTime() == 0)
        throw EInvalidOperation("Stopwatch is not started.");
    FStopTime.store(FTimer->Value(), std::memory_order_relaxed);
}

TTimeSpan TStopwatch::Elapsed() const
{
    const TTimeSpan start = StartTime();
    const TTimeSpan stop  = StopTime();
    if (start == 0)
        return 0;
    return stop != 0 ? stop - start : FTimer->Value() - start;
}

std::uint64_t TicksToMs(TTimeSpan ATicks, std::uint64_t AFrequency)
{
    return MulDiv(ATicks, 1000, AFrequency / 2, AFrequency);
}

std::uint64_t TicksToMs(TTimeSpan ATicks)
{
    return TicksToMs(ATicks, MainTimer().Frequency());
}

TTimeSpan MsToTicks(std::uint64_t AMilliseconds, std::uint64_t AFrequency)
{
    return MulDiv(AMilliseconds, AFrequency, 500, 1000);
}

TTimeSpan MsToTicks(std::uint64_t AMilliseconds)
{
    return MsToTicks(AMilliseconds, MainTimer().Frequency());
}

double TicksToSeconds(TTimeSpan ATicks, std::uint64_t AFrequency)
{
    if (AFrequency == 0)
        return 0.0;
    return static_cast<double>(ATicks) / static_cast<double>(AFrequency);
}

double TicksToSeconds(TTimeSpan ATicks)
{
    return TicksToSeconds(ATicks, MainTimer().Frequency());
}

TTimeSpan SecondsToTicks(double ASeconds, std::uint64_t AFrequency)
{
    const double ticks = std::round(ASeconds * static_cast<double>(AFrequency));
    if (!(ticks > 0.0))
        return 0;
    if (ticks >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<TTimeSpan>(ticks);
}

TTimeSpan SecondsToTicks(double ASeconds)
{
    return SecondsToTicks(ASeconds, MainTimer().Frequency());
}

TTimeSpan WholeSecondsToTicks(std::uint64_t ASeconds, std::uint64_t AFrequency)
{
    return MulDiv(ASeconds, AFrequency, 0, 1);
}

TTimeSpan WholeSecondsToTicks(std::uint64_t ASeconds)
{
    return WholeSecondsToTicks(ASeconds, MainTimer().Frequency());
}

TTimeSpan MinutesToTicks(std::uint64_t AMinutes, std::uint64_t AFrequency)
{
    return MulDiv(AMinutes, 60 * AFrequency, 0, 1);
}

TTimeSpan MinutesToTicks(std::uint64_t AMinutes)
{
    return MinutesToTicks(AMinutes, MainTimer().Frequency());
}

TTimeSpan DaysToTicks(std::uint64_t ADays, std::uint64_t AFrequency)
{
    return MulDiv(ADays, 86400 * AFrequency, 0, 1);
}

TTimeSpan DaysToTicks(std::uint64_t ADays)
{
    return DaysToTicks(ADays, MainTimer().Frequency());
}

std::string ElapsedTimeText(TTimeSpan ATicks, std::uint64_t AFrequency,
                            std::uint8_t APrecisionDigits)
{
    return FloatText(TicksToSeconds(ATicks, AFrequency), 16, APrecisionDigits, emAutomatic);
}

std::string ElapsedTimeText(TTimeSpan ATicks)
{
    TMainTimer& timer = MainTimer();
    return ElapsedTimeText(ATicks, timer.Frequency(), timer.PrecisionDigits());
}
}  // namespace app
