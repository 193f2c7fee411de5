#pragma once

// What a perft run tells its owner: the line of each root move with the checks of the workers'
// counts, and the closing lines of the run. The calls come from the run's coordinator thread.

#include <cstdint>
#include <string>
#include <vector>

namespace app {
class TContinuousStatistics;

// Where a run reports. The engine implements it over its protocol output (TellGUIInfo,
// TellGUIError, TellGUIDebug and the debug-mode flag); the calls come from the coordinator
// thread, so the implementation must be safe to call from there.
class TPerftOutput {
public:
    virtual ~TPerftOutput()                                  = default;
    virtual void TellGUIInfo(const std::string& AMessage)  = 0;
    virtual void TellGUIError(const std::string& AMessage) = 0;
    virtual void TellGUIDebug(const std::string& AMessage) = 0;
    virtual bool DebugMode() const                         = 0;
};

// "e2e4: 9467", after "Different Thread Results" and each worker's count where the workers
// disagree; in debug mode then the generator statistics of the first worker. The first count
// stands for the move. Nothing without an output. REQUIRES: ACounts is not empty.
void ReportRootMove(TPerftOutput* AOutput, const std::string& AMoveText, const std::vector<std::uint64_t>& ACounts,
                    const TContinuousStatistics& AStatistics);
// "Aborted", or the nodes and their rate; then the elapsed time (AElapsed in timer ticks).
void ReportRunEnd(TPerftOutput* AOutput, std::uint64_t ANodes, std::uint64_t AElapsed, bool AAborted);
}  // namespace app
