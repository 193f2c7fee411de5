#pragma once

#include <chrono>
#include <cstdint>

#include "support/uFiles.h"
#include "support/uMainTimer.h"

namespace app {
struct TRunStatistics {
    std::uint64_t Count                = 0;
    std::uint64_t TotalElapsedTimeInMs = 0;
};

// Run statistics kept in the "Statistics" section of the local INI file. Any number of runs may
// start and end at once, and each adds exactly its own part: the stored counters are read,
// added to and written back under an advisory lock on a lock file beside the local file (that
// file is replaced by a rename on every write, so a lock on it would not hold). The run count
// is added at construction, the run's time and file counters at destruction. Waiting for the
// lock is bounded; a run that does not get it in time says so and keeps its part for one more
// try at the end, and says so again if that fails too. Counters found in the main file are
// added once and then removed from it, but only after the local file holds them. A counter at
// its largest value stays there. Nothing is written to a settings file that is kept as it is
// (read-only, unreadable, a dangling link): the statistics then go on in memory. Main thread
// only.
class TApplicationStatistics {
public:
    struct TSection {
        TRunStatistics  RunStatistics;
        TFileStatistics FileStatistics;
    };
    static constexpr std::chrono::milliseconds cLockWait {10000};

    explicit TApplicationStatistics(std::chrono::milliseconds ALockWait = cLockWait);
    TApplicationStatistics(const TApplicationStatistics&)            = delete;
    TApplicationStatistics& operator=(const TApplicationStatistics&) = delete;
    ~TApplicationStatistics();  // stores the rest of this run's part

    // The duration of this run so far, in main-timer ticks.
    TTimeSpan     ElapsedTime();
    TTimeSpan     TotalElapsedTime() const { return FTotalElapsedTime; }
    std::uint64_t RunCount() const { return FSection.RunStatistics.Count; }
    bool          RunFirstTime() const { return FRunFirstTime; }

private:
    void Load();
    void Save();
    // REQUIRES: the lock is held. Writes ATotal (the stored counters and FPending) to the local
    // file; true when the file holds them, and then nothing is pending any more.
    bool Store(const TSection& ATotal);

    std::chrono::milliseconds FLockWait;
    TSection                  FSection;   // the totals as this run sees them, this run included
    TSection                  FPending;   // this run's part that the file does not hold yet
    TFileStatistics           FFileBase;  // the process counters when FPending took them
    bool                      FMoveMain     = false;  // FPending holds the main file's counters
    bool                      FRunFirstTime = false;
    TTimeSpan                 FStartTime    = 0;
    TTimeSpan                 FElapsedTime  = 0;
    TTimeSpan                 FTotalElapsedTime = 0;
};
}  // namespace app
