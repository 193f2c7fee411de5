#pragma once

#include <cstdint>

#include "support/uFiles.h"
#include "support/uMainTimer.h"

namespace app {
struct TRunStatistics {
    std::uint64_t Count                = 0;
    std::uint64_t TotalElapsedTimeInMs = 0;
};

// Run statistics kept in the "Statistics" section of the local INI file: loaded at
// construction (counters found in the main file are added once and then removed from it, but
// only after the local file holds them), saved at destruction. Main thread only.
class TApplicationStatistics {
public:
    struct TSection {
        TRunStatistics  RunStatistics;
        TFileStatistics FileStatistics;
    };

    TApplicationStatistics();
    TApplicationStatistics(const TApplicationStatistics&)            = delete;
    TApplicationStatistics& operator=(const TApplicationStatistics&) = delete;
    ~TApplicationStatistics();

    // The duration of this run so far, in main-timer ticks.
    TTimeSpan     ElapsedTime();
    TTimeSpan     TotalElapsedTime() const { return FTotalElapsedTime; }
    std::uint64_t RunCount() const { return FSection.RunStatistics.Count; }
    bool          RunFirstTime() const { return FRunFirstTime; }

private:
    void Load();
    void Save();

    TSection  FSection;
    bool      FRunFirstTime = false;
    TTimeSpan FStartTime    = 0;
    TTimeSpan FElapsedTime  = 0;
    TTimeSpan FTotalElapsedTime = 0;
};
}  // namespace app
