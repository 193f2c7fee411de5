/*
 * Answers at several points of a search whether it must end, and keeps the reason in one cause
 * field. Start clears that field; the Update methods then test their own conditions and announce a
 * cause through the engine output. Infinite analysis leaves the level out, but the depth cap and a
 * user abort still apply. The speed limit works here too, by sleeping inside the node check.
 */
#include "protocols/search/uStopManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/analysis/uAnalysisInfo.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uLevelManager.h"

namespace app {
void TStopManager::Start()
{
    FCause    = scNone;
    // A copy, because a winning score replaces FMaxDepth for the current search only.
    FMaxDepth = FLevelMaxDepth;
}

void TStopManager::Abort()
{
    if (FCause == scNone)
        SetCause(scUserAbort);
}

void TStopManager::SetAnalysisInfo(TAnalysisInfo* AValue)
{
    // Reaches only the levels installed at this moment, not one set later.
    FAnalysisInfo = AValue;
    if (FLevelManager == nullptr)
        return;
    if (TCustomLevel* level = FLevelManager->MyLevel())
        level->SetAnalysisInfo(AValue);
    if (TCustomLevel* level = FLevelManager->OpponentLevel())
        level->SetAnalysisInfo(AValue);
}

void TStopManager::SetLimitNodesPerSecond(double AValue)
{
    if (AValue == FLimitNodesPerSecond)
        return;
    // The 1 added below keeps the interval above zero for low limits: 6000 nodes per second give
    // 101, 30 give 1.
    FLimitNodesPerSecond = AValue;
    // About 60 speed checks per second at the limited speed.
    FSleepAfterNodes = AValue > 0 ? static_cast<std::uint64_t>(std::trunc(AValue / 60)) + 1 : 0;
}

void TStopManager::SetCause(TStopCause ACause)
{
    FCause = ACause;
    if (FEngineOutput != nullptr)
        FEngineOutput->TellGUIInfo("Stop Cause: " + StopCauseName(ACause));
}

bool TStopManager::Infinite() const
{
    return FLevelManager != nullptr && FLevelManager->InfiniteAnalysis();
}

bool TStopManager::LevelStopsNode() const
{
    const TCustomLevel* level = FLevelManager != nullptr ? FLevelManager->MyLevel() : nullptr;
    return level != nullptr && level->StopNode();
}

void TStopManager::UpdateStopAnalysis()
{
    const TAnalysis* last = FAnalysisInfo->LastAnalysis();
    if (last != nullptr && last->Status.Score > cMaxNormalScore) {
        // A score of 32760 sets the depth cap to 5.
        FMaxDepth = 32765 - last->Status.Score;
        if (FEngineOutput != nullptr)
            FEngineOutput->TellGUIInfo("Maximal Depth: " + std::to_string(FMaxDepth));
        // Infinite analysis continues after a win is found, until the depth has passed the new
        // cap.
        if (!Infinite() || FMaxDepth < FAnalysisInfo->Depth()) {
            SetCause(scWinScore);
            return;
        }
    }
    if (Infinite())
        return;
    const TCustomLevel* level = FLevelManager != nullptr ? FLevelManager->MyLevel() : nullptr;
    if (level != nullptr && level->StopAnalysis())
        SetCause(scLevelOnAnalysis);
}

void TStopManager::UpdateStopDepth()
{
    const TAnalysisInfo& info = *FAnalysisInfo;
    // This test and the next stand before the infinite check, so they end an infinite analysis as
    // well.
    if (info.Depth() >= FMaxDepth) {
        SetCause(scLevelOnDepth);
        return;
    }
    if (info.Depth() > info.SelDepth()) {
        SetCause(scNoIncrement);
        return;
    }
    if (Infinite())
        return;
    if (info.MoveCount() == 1) {
        SetCause(scNoChoise);
        return;
    }
    const TAnalysis* last = info.LastAnalysis();
    if (last != nullptr && last->Status.Score <= -(cMaxNormalScore + 1)) {
        SetCause(scLoseScore);
        return;
    }
    const TCustomLevel* level = FLevelManager != nullptr ? FLevelManager->MyLevel() : nullptr;
    if (level != nullptr && level->StopDepth())
        SetCause(scLevelOnDepth);
}

void TStopManager::UpdateStopNode()
{
    const std::uint64_t nodes = FAnalysisInfo->Nodes();
    if (FSleepAfterNodes != 0 && nodes % FSleepAfterNodes == 0) {
        const TStopwatch& clock   = FAnalysisInfo->ElapsedTime();
        // The time at which this many nodes are allowed: 12000 nodes at 6000 per second are due at
        // 2 s.
        const double      due     = static_cast<double>(nodes) / FLimitNodesPerSecond;
        const double      elapsed = TicksToSeconds(clock.Elapsed());
        // Being ahead by at least 1 ms keeps the rounded pause from becoming 0 and the loop from
        // spinning. The pause is capped at 1/60 s, about 17 ms, so a long wait is slept in slices.
        if (due >= elapsed + 0.001) {
            const double pause = std::min(due - elapsed, 1.0 / 60);
            const auto   sleep = std::chrono::milliseconds(std::llround(pause * 1000));
            // A stopped clock would never catch up.
            while (clock.IsRunning() && due > TicksToSeconds(clock.Elapsed())) {
                std::this_thread::sleep_for(sleep);
                // Time runs on while the node count stands still, so a time limit can expire
                // during the wait and is tested after each slice.
                if (!Infinite() && LevelStopsNode()) {
                    SetCause(scLevelOnNode);
                    // Leaving here keeps the test below from announcing the same cause twice.
                    return;
                }
            }
        }
    }
    if (!Infinite() && LevelStopsNode())
        SetCause(scLevelOnNode);
}

void TStopManager::UpdateStopMove()
{
    if (Infinite())
        return;
    const TCustomLevel* level = FLevelManager != nullptr ? FLevelManager->MyLevel() : nullptr;
    if (level != nullptr && level->StopMove())
        SetCause(scLevelOnMove);
}
}  // namespace app
