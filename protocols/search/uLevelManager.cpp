/*
 * Keeps both sides' levels and clocks between protocol commands and, as a search starts, hands the
 * clocks to the time control levels.
 */
#include "protocols/search/uLevelManager.h"

#include "protocols/search/uTimeControlLevel.h"
#include "support/uErrors.h"

namespace app {
void TLevelManager::ResetLevels()
{
    FMyRemainTime       = 0;
    FOpponentRemainTime = 0;
    FOpponentLevel.reset();
    FMyLevel.reset();
}

TTimeControlLevel* TLevelManager::PrepareSearch(std::uint64_t ARemainMoveCount)
{
    if (FInfiniteAnalysis)
        return nullptr;
    if (!FMyLevel)
        throw EError("No level is set.");
    auto* mine = dynamic_cast<TTimeControlLevel*>(FMyLevel.get());
    if (mine == nullptr)
        return nullptr;
    if (mine->MoveCount() == 0)
        mine->SetMoveCount(ARemainMoveCount);
    // The clock and the move count must be in place before SetMoveIndex, which computes the limits
    // from them.
    mine->SetIncrementTime(FMyRemainTime);
    mine->SetMoveIndex(0);
    if (auto* opponent = dynamic_cast<TTimeControlLevel*>(FOpponentLevel.get())) {
        opponent->SetIncrementTime(FOpponentRemainTime);
        opponent->SetMoveIndex(0);
    }
    return mine;
}
}  // namespace app
