#pragma once

#include <cstdint>
#include <string>

namespace app {
class TAnalysisInfo;

// How the value of a move-time or node level is read.
enum TLevelValueType : std::uint8_t {
    lvtMinimal,  // at least the value
    lvtEqual,    // exactly the value
    lvlAverage,  // the value on average
    lvtMaximal   // at most the value
};

// One search limit. The stop manager asks it four questions during a search; it reads the
// engine's analysis, which its creator hands over before the level goes to the level manager.
// Used on the search's thread only.
class TCustomLevel {
public:
    TCustomLevel()                               = default;
    TCustomLevel(const TCustomLevel&)            = delete;
    TCustomLevel& operator=(const TCustomLevel&) = delete;
    virtual ~TCustomLevel()                      = default;

    virtual bool        StopNode() const { return false; }      // stop at this node
    virtual bool        StopMove() const { return false; }      // stop after this root move
    virtual bool        StopAnalysis() const { return false; }  // stop because of the last line
    virtual bool        StopDepth() const { return false; }     // start no further iteration
    virtual std::string GetAsString() const = 0;

    TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo; }
    void           SetAnalysisInfo(TAnalysisInfo* AValue) { FAnalysisInfo = AValue; }

private:
    TAnalysisInfo* FAnalysisInfo = nullptr;  // not owned
};
}  // namespace app
