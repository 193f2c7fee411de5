#include "protocols/search/uTimeControlLevel.h"

#include <limits>

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;

TTimeSpan Saturated(TUInt128 AValue)
{
    constexpr TTimeSpan cMax = std::numeric_limits<TTimeSpan>::max();
    return AValue > cMax ? cMax : static_cast<TTimeSpan>(AValue);
}
}  // namespace

void TTimeControlLevel::SetMoveIndex(std::uint64_t AValue)
{
    FMoveIndex = AValue;
    ComputeLimits();
}

void TTimeControlLevel::ComputeLimits()
{
    FMinimalTime          = MsToTicks(50);
    const std::uint64_t n = FMoveCount > FMoveIndex ? FMoveCount - FMoveIndex : 1;
    // 128 bits: a GUI may send any move count and increment.
    const TUInt128 total = 3 * (TUInt128(FIncrementTime) + TUInt128(n - 1) * FMoveIncrementTime);
    FMaximalTime         = Saturated((total + n / 2) / n);
    const TTimeSpan third   = FMaximalTime / 3;
    const TTimeSpan reserve = MsToTicks(100);
    FAverageTime            = third > reserve ? third - reserve : 0;
    // Keep 1.5 s of the clock for the moves that follow and for the GUI's own delays.
    const TTimeSpan margin = MsToTicks(1500);
    const TTimeSpan cap    = FIncrementTime > margin ? FIncrementTime - margin : 0;
    if (FMaximalTime > cap)
        FMaximalTime = cap;
    if (FByoyomi == 0)
        return;
    // A byoyomi not used is lost, so each move may take nearly all of it on top of its share
    // of the clock; the part kept back covers the GUI's and the pipe's delays.
    const TTimeSpan lag    = MsToTicks(100);
    const TTimeSpan usable = FByoyomi - (FByoyomi / 2 < lag ? FByoyomi / 2 : lag);
    FMaximalTime = Saturated(TUInt128(FMaximalTime) + usable);
    FAverageTime = Saturated(TUInt128(FAverageTime) + usable);
}

std::string TTimeControlLevel::GetAsString() const
{
    return "Time Control: Total Time: " + ElapsedTimeText(FIncrementTime)
        + ", Move Increment: " + ElapsedTimeText(FMoveIncrementTime)
        + ", Free Time: " + ElapsedTimeText(FFreeTime)
        + ", Remain Moves: " + std::to_string(FMoveCount)
        + (FByoyomi != 0 ? ", Byoyomi: " + ElapsedTimeText(FByoyomi) : std::string());
}
}  // namespace app
