#pragma once

#include "protocols/search/uTimeLevel.h"

namespace app {
// A clock with a number of moves to the next time control (0: the rest of the game), an
// increment per move and a byoyomi (time each move may take beyond the clock, lost when not
// used). Setting MoveIndex shares the remaining time among the moves left.
class TTimeControlLevel : public TTimeLevel {
public:
    std::string GetAsString() const override;

    std::uint64_t MoveIndex() const { return FMoveIndex; }
    void          SetMoveIndex(std::uint64_t AValue);  // recomputes the limits
    TTimeSpan     MoveIncrementTime() const { return FMoveIncrementTime; }
    void          SetMoveIncrementTime(TTimeSpan AValue) { FMoveIncrementTime = AValue; }
    TTimeSpan     FreeTime() const { return FFreeTime; }
    void          SetFreeTime(TTimeSpan AValue) { FFreeTime = AValue; }
    // The engine's remaining clock time until the next time control.
    TTimeSpan     IncrementTime() const { return FIncrementTime; }
    void          SetIncrementTime(TTimeSpan AValue) { FIncrementTime = AValue; }
    std::uint64_t MoveCount() const { return FMoveCount; }
    void          SetMoveCount(std::uint64_t AValue) { FMoveCount = AValue; }
    TTimeSpan     Byoyomi() const { return FByoyomi; }
    void          SetByoyomi(TTimeSpan AValue) { FByoyomi = AValue; }

private:
    void ComputeLimits();

    std::uint64_t FMoveIndex         = 0;
    TTimeSpan     FMoveIncrementTime = 0;
    TTimeSpan     FFreeTime          = 0;  // shown in the description only
    TTimeSpan     FIncrementTime     = 0;
    std::uint64_t FMoveCount         = 0;
    TTimeSpan     FByoyomi           = 0;
};
}  // namespace app
