#pragma once

#include <cstdint>

#include "engine/analysis/uStopCause.h"

namespace app {
class TAnalysisInfo;
class TEngineOutput;
class TLevelManager;

// Decides when a search stops and why: the engine's level, a depth cap, mate scores and an
// optional speed limit. Records the first reason as a TStopCause and announces every cause it
// sets with "Stop Cause: …". Owned by the engine and used on the search's thread; the
// references it holds are not owned.
class TStopManager {
public:
    TStopManager()                               = default;
    TStopManager(const TStopManager&)            = delete;
    TStopManager& operator=(const TStopManager&) = delete;

    // At the start of every search: no cause, the depth cap from LevelMaxDepth.
    void Start();
    // The GUI or the user stops the search; a second request in the same search is ignored.
    void Abort();
    // The questions a searching engine asks: after a recorded line, before an iteration, at
    // every node and after every root move. Each may set a cause; a search stops once Cause
    // is not scNone.
    void UpdateStopAnalysis();
    void UpdateStopDepth();
    void UpdateStopNode();
    void UpdateStopMove();

    TStopCause     Cause() const { return FCause; }
    TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo; }
    void           SetAnalysisInfo(TAnalysisInfo* AValue);  // also gives it to both levels
    TEngineOutput* EngineOutput() const { return FEngineOutput; }
    void           SetEngineOutput(TEngineOutput* AValue) { FEngineOutput = AValue; }
    int            MaxDepth() const { return FMaxDepth; }
    int            LevelMaxDepth() const { return FLevelMaxDepth; }
    void           SetLevelMaxDepth(int AValue) { FLevelMaxDepth = AValue; }  // from the next start
    TLevelManager* LevelManager() const { return FLevelManager; }
    void           SetLevelManager(TLevelManager* AValue) { FLevelManager = AValue; }
    std::uint64_t  SleepAfterNodes() const { return FSleepAfterNodes; }
    double         LimitNodesPerSecond() const { return FLimitNodesPerSecond; }
    void           SetLimitNodesPerSecond(double AValue);  // 0: no limit

private:
    void SetCause(TStopCause ACause);
    bool Infinite() const;
    bool LevelStopsNode() const;

    TStopCause     FCause           = scNone;
    TAnalysisInfo* FAnalysisInfo    = nullptr;  // not owned
    TEngineOutput* FEngineOutput    = nullptr;  // not owned: the engine's current output
    int            FMaxDepth        = 0;
    int            FLevelMaxDepth   = 99;
    TLevelManager* FLevelManager    = nullptr;  // not owned
    std::uint64_t  FSleepAfterNodes = 0;        // node interval of the speed check; 0: none
    double         FLimitNodesPerSecond = 0;
};
}  // namespace app
