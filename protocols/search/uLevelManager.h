#pragma once

#include <cstdint>
#include <memory>

#include "protocols/search/uCustomLevel.h"
#include "support/uMainTimer.h"

namespace app {
class TTimeControlLevel;

// The search limits of the engine and of its opponent, as the protocol commands last set
// them. Owned by the engine; used on the reader thread.
class TLevelManager {
public:
    TLevelManager() { ResetLevels(); }
    TLevelManager(const TLevelManager&)            = delete;
    TLevelManager& operator=(const TLevelManager&) = delete;

    // Both remaining times zero, both levels freed.
    void ResetLevels();
    // The level part of the engine's search start. Raises EError "No level is set." when
    // infinite analysis is off and the engine has no level. Otherwise, when the engine's level
    // is a time control: a move count of 0 becomes ARemainMoveCount (the engine's estimate of
    // the moves left), the remaining times are taken over and the limits of both sides are
    // computed for move index 0. Returns that level, whose description the engine reports, or
    // nullptr when there is nothing to report.
    TTimeControlLevel* PrepareSearch(std::uint64_t ARemainMoveCount);

    bool          InfiniteAnalysis() const { return FInfiniteAnalysis; }
    void          SetInfiniteAnalysis(bool AValue) { FInfiniteAnalysis = AValue; }
    TTimeSpan     MyRemainTime() const { return FMyRemainTime; }
    void          SetMyRemainTime(TTimeSpan AValue) { FMyRemainTime = AValue; }
    TCustomLevel* OpponentLevel() const { return FOpponentLevel.get(); }
    void          SetOpponentLevel(std::unique_ptr<TCustomLevel> AValue) { FOpponentLevel = std::move(AValue); }
    TTimeSpan     OpponentRemainTime() const { return FOpponentRemainTime; }
    void          SetOpponentRemainTime(TTimeSpan AValue) { FOpponentRemainTime = AValue; }
    TCustomLevel* MyLevel() const { return FMyLevel.get(); }
    void          SetMyLevel(std::unique_ptr<TCustomLevel> AValue) { FMyLevel = std::move(AValue); }

private:
    bool                          FInfiniteAnalysis = false;
    TTimeSpan                     FMyRemainTime     = 0;
    std::unique_ptr<TCustomLevel> FOpponentLevel;
    TTimeSpan                     FOpponentRemainTime = 0;
    std::unique_ptr<TCustomLevel> FMyLevel;
};
}  // namespace app
