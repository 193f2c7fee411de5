/*
 * Checks timer readings, stopwatch sums and tick conversions with exact figures and without
 * sleeping. TFakeTimer overrides the two protected reads of TMainTimer, so a test moves time by
 * changing Now while the base class and TStopwatch work on the result as they would on a real
 * clock. A new CounterFrequency takes effect through SetMeasureType, so it has to be set before
 * that call. Only the first test takes readings from the real main timer. The conversion and text
 * functions are mostly given tick counts and frequencies directly.
 */
#include "support/uMainTimer.h"

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"

namespace app {
namespace {
// A main timer whose readings and counter frequency the test chooses.
class TFakeTimer : public TMainTimer {
public:
    // Starts above zero, so a stopwatch that took the raw reading for the elapsed time would show
    // 1000 where 0 is expected.
    TTimeSpan     Now              = 1000;
    std::uint64_t CounterFrequency = 1000000000;

protected:
    // Returns Now whatever the measure type, even mtNone, so the error that Value raises without a
    // type comes from TMainTimer and not from here.
    TTimeSpan     ReadCounter(TMeasureType) const override { return Now; }
    std::uint64_t QueryCounterFrequency() const override { return CounterFrequency; }
};

constexpr std::uint64_t cSecond = 1000000000;
}  // namespace

TEST(TMainTimer, MonotonicNanosecondClock)
{
    TMainTimer& timer = MainTimer();
    EXPECT_EQ(timer.MeasureType(), mtPerformanceCounter);
    EXPECT_EQ(timer.Frequency(), 1000000000u);
    EXPECT_EQ(timer.PrecisionDigits(), 9);
    const TTimeSpan first = timer.Value();
    EXPECT_GT(ProgramStartTicks(), 0u);
    EXPECT_LE(ProgramStartTicks(), first);
    // Equal readings are allowed, as two calls can fall into the same tick.
    EXPECT_GE(timer.Value(), first);
    EXPECT_EQ(timer.LastValue() >= first, true);
}

TEST(TMainTimer, FrequencyDecidesPrecisionAndFallback)
{
    struct TCase {
        std::uint64_t CounterFrequency;
        TMeasureType  MeasureType;
        std::uint64_t Frequency;
        int           PrecisionDigits;
    };
    // The digits follow from the frequency: 10000000 ticks a second give 7, 1000 give 3. A counter
    // of 1000 is still accepted and 999 is not, which puts the limit between these two rows.
    const TCase cases[] = {
        {1000000000, mtPerformanceCounter, 1000000000, 9},
        {10000000, mtPerformanceCounter, 10000000, 7},
        {1000, mtPerformanceCounter, 1000, 3},
        {999, mtGetTickCount64, 1000, 3},  // too coarse: the millisecond count instead
        {0, mtGetTickCount64, 1000, 3},    // no counter at all
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CounterFrequency);
        TFakeTimer timer;
        timer.CounterFrequency = c.CounterFrequency;
        // Passing through mtNone makes the next call a change of type whatever type the timer was
        // built with, so it has to take up the frequency set above.
        timer.SetMeasureType(mtNone);
        timer.SetMeasureType(mtPerformanceCounter);
        EXPECT_EQ(timer.MeasureType(), c.MeasureType);
        EXPECT_EQ(timer.Frequency(), c.Frequency);
        EXPECT_EQ(timer.PrecisionDigits(), c.PrecisionDigits);
    }
    TFakeTimer timer;
    timer.SetMeasureType(mtTSC);
    EXPECT_EQ(timer.Frequency(), 0u);
    EXPECT_EQ(timer.PrecisionDigits(), 0);
    // The tick count runs at a fixed 1000 a second, whatever CounterFrequency holds (here
    // 1000000000).
    timer.SetMeasureType(mtGetTickCount32);
    EXPECT_EQ(timer.Frequency(), 1000u);
    EXPECT_EQ(timer.PrecisionDigits(), 3);
}

TEST(TMainTimer, NoMeasureTypeRaises)
{
    TFakeTimer timer;
    timer.SetMeasureType(mtNone);
    EXPECT_EQ(test::MessageOf<EInvalidOperation>([&] { timer.Value(); }), "Measure type is not initialized.");
    timer.SetMeasureType(mtPerformanceCounter);
    timer.Now = 5000;
    EXPECT_EQ(timer.IntervalFrom(1000), 4000u);
    // The span is unsigned, so 5000 - 6000 is a huge number, not zero or an error. A caller must
    // pass a start that is not later than the reading.
    EXPECT_EQ(timer.IntervalFrom(6000), static_cast<TTimeSpan>(-1000));  // wraps
}

TEST(TStopwatch, StopAndResumeAddUp)
{
    TFakeTimer timer;
    TStopwatch watch(timer);
    EXPECT_EQ(watch.Elapsed(), 0u);
    EXPECT_FALSE(watch.IsRunning());
    watch.Start();
    EXPECT_TRUE(watch.IsRunning());
    timer.Now += 2 * cSecond;
    EXPECT_EQ(watch.Elapsed(), 2 * cSecond);  // running: now - start
    watch.Stop();
    EXPECT_FALSE(watch.IsRunning());
    timer.Now += 5 * cSecond;  // stopped time does not count
    EXPECT_EQ(watch.Elapsed(), 2 * cSecond);
    watch.Start();
    timer.Now += cSecond;
    watch.Stop();
    EXPECT_EQ(watch.Elapsed(), 3 * cSecond);
    timer.Now += cSecond;
    // The start is kept after a Stop, so the second since the last Stop is added: 3 + 1 = 4 s.
    // Calling Stop twice is therefore not the same as calling it once.
    watch.Stop();  // a second Stop moves the stop time
    EXPECT_EQ(watch.Elapsed(), 4 * cSecond);
    watch.Restart();
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_EQ(watch.Elapsed(), 0u);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.Elapsed(), 0u);
}

TEST(TStopwatch, MisuseRaises)
{
    TFakeTimer timer;
    TStopwatch watch(timer);
    EXPECT_EQ(test::MessageOf<EInvalidOperation>([&] { watch.Stop(); }), "Stopwatch is not started.");
    watch.Start();
    EXPECT_EQ(test::MessageOf<EInvalidOperation>([&] { watch.Start(); }), "Stopwatch already started.");
}

TEST(TMainTimer, Conversions)
{
    const std::uint64_t ns = 1000000000;
    EXPECT_EQ(TicksToMs(1499999, ns), 1u);
    EXPECT_EQ(TicksToMs(1500000, ns), 2u);  // rounded to nearest
    EXPECT_EQ(TicksToMs(12345, 1000), 12345u);
    // 2^63 × 1000 does not fit 64 bits, though the result does: 9223372036854.775808 ms, rounded
    // up to ...855.
    EXPECT_EQ(TicksToMs(1ULL << 63, ns), 9223372036855u);  // no overflow in the product
    EXPECT_EQ(MsToTicks(3, 1000), 3u);
    EXPECT_EQ(MsToTicks(1, 3), 0u);  // (1 × 3 + 500) div 1000
    // The product of the milliseconds and the frequency is about 2.6e19, beyond 64 bits, while the
    // answer of about 2.6e16 fits.
    EXPECT_EQ(MsToTicks(300ULL * 86400000, ns), 300ULL * 86400 * ns);  // 300 days exactly
    EXPECT_EQ(MsToTicks(UINT64_MAX, ns), UINT64_MAX);                  // saturates
    EXPECT_DOUBLE_EQ(TicksToSeconds(2500000000ULL, ns), 2.5);
    EXPECT_DOUBLE_EQ(TicksToSeconds(5, 0), 0.0);
    EXPECT_EQ(SecondsToTicks(2.5, ns), 2500000000u);
    // 0.0015 s at 1000 ticks a second is 1.5 ticks, rounded to 2. A negative time has no unsigned
    // tick count and becomes 0.
    EXPECT_EQ(SecondsToTicks(0.0015, 1000), 2u);
    EXPECT_EQ(SecondsToTicks(-1.0, 1000), 0u);
    EXPECT_EQ(WholeSecondsToTicks(2, 1000), 2000u);
    EXPECT_EQ(MinutesToTicks(2, 1000), 120000u);
    EXPECT_EQ(DaysToTicks(1, 1000), 86400000u);
    EXPECT_EQ(MsToTicks(1500), 1500000000u);  // the main timer counts nanoseconds
    EXPECT_EQ(TicksToMs(1500000000), 1500u);
}

TEST(TMainTimer, ElapsedTimeText)
{
    struct TCase {
        TTimeSpan     Ticks;
        std::uint64_t Frequency;
        std::uint8_t  PrecisionDigits;
        const char*   Text;
    };
    // The fraction is padded with zeros on the left and loses those on the right: 25000000 at
    // 10000000 a second leaves 5000000, shown as 2.5. In the last row one nanosecond is below the
    // three digits asked for, so no fraction is left.
    const TCase cases[] = {
        {12345678, 10000000, 7, "1.2345678"},
        {25000000, 10000000, 7, "2.5"},
        {1234567891, 1000000000, 9, "1.234567891"},
        {1234567891, 1000, 3, "1234567.891"},
        {2000, 1000, 3, "2"},
        {0, 1000, 3, "0"},
        {1, 1000000000, 9, "0.000000001"},
        {1, 1000000000, 3, "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ElapsedTimeText(c.Ticks, c.Frequency, c.PrecisionDigits), c.Text);
    }
    EXPECT_EQ(ElapsedTimeText(2500000000ULL), "2.5");
}
}  // namespace app
