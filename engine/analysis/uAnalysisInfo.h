#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/uETypes.h"
#include "engine/analysis/uStopCause.h"
#include "support/uMainTimer.h"

namespace app {
// The result of a subtree: score, bound, why the variation ended and how many of its moves
// are shown. Kept at the packed 16 bytes a search copies around.
#pragma pack(push, 1)
struct TSubtreeStatus {
    std::int16_t                Score        = cNoScore;  // from the side to move's view
    TScoreBound                 ScoreBound   = sbNone;
    TVariationCut               VariationCut = vcNone;
    std::uint8_t                MoveCount    = 0;        // moves of the line that are shown
    const char*                 MoveStr      = nullptr;  // a move text; not owned
    std::array<std::uint8_t, 3> Reserved {};
};
#pragma pack(pop)
static_assert(sizeof(TSubtreeStatus) == 16);

// One analysis line: the principal variation with its score and the counters at the moment
// it was recorded.
struct TAnalysis {
    TTimeSpan                ElapsedTime = 0;  // search time when the line was added
    std::uint32_t            Nodes       = 0;  // low 32 bits of the node count
    TSubtreeStatus           Status;
    std::uint8_t             Depth    = 0;  // low 8 bits
    std::uint8_t             SelDepth = 0;  // low 8 bits
    std::uint8_t             ActMove  = 0;  // number of moves stored in Moves
    std::uint8_t             Reserved = 0;
    std::vector<std::string> Moves;  // first move first

    // Nodes per second of the line, rounded half up; 0 when no time had passed.
    std::uint64_t NodesPerSecond(std::uint64_t AFrequency) const;
    std::uint64_t NodesPerSecond() const { return NodesPerSecond(MainTimer().Frequency()); }
};

// The record of one search: its clock, node count, depth bookkeeping and analysis lines.
// Owned by the engine. The engine's search writes it on its thread while the one-second timer
// and the outputs read it; it takes no lock.
class TAnalysisInfo {
public:
    // ATimer drives the search clock; tests pass a timer whose readings they choose.
    explicit TAnalysisInfo(TMainTimer& ATimer = MainTimer());
    TAnalysisInfo(const TAnalysisInfo&)            = delete;
    TAnalysisInfo& operator=(const TAnalysisInfo&) = delete;

    // Resets the search record; depth times, start position, root move count and the two
    // move flags keep their values.
    void Clear();
    void AddAnalysis(const TSubtreeStatus& ABestStatus, const std::vector<std::string>& AMoves);
    // nullptr outside 0 … AnalysisCount − 1.
    const TAnalysis* GetAnalysis(int AIndex) const;
    const TAnalysis* LastAnalysis() const { return GetAnalysis(FAnalysisCount - 1); }
    // The current line, or nullptr.
    const TAnalysis* ActualAnalysis() const { return GetAnalysis(FActualAnalysisIndex); }
    int              ActualAnalysisIndex() const { return FActualAnalysisIndex; }
    void             SetActualAnalysisIndex(int AValue) { FActualAnalysisIndex = AValue; }
    // The shown moves of the current line joined by blanks; empty without a current line.
    std::string      ActualAnalysisToString(const std::string& ANullMoveStr) const;

    void NextNode() { ++FNodes; }
    // Stores the root move under search; it becomes the best move while there is none.
    void SetCurrentMove(int AMoveIndex, const std::string& AMove);
    // Estimates for the search limits; both avoid dividing by a zero previous depth.
    TTimeSpan     EstimateNextDepthElapsedTime() const;
    std::uint64_t EstimateNextDepthNodes() const;
    void          ReadFromFile(const std::string& AFileName) { (void)AFileName; }

    // Properties
    int  Depth() const { return FDepth; }
    void SetDepth(int AValue);  // a new value closes the depth before it
    TTimeSpan         DepthElapsedTime() const { return FDepthElapsedTime; }
    TTimeSpan         LastDepthElapsedTime() const { return FLastDepthElapsedTime; }
    std::uint64_t     Nodes() const { return FNodes; }
    void              SetNodes(std::uint64_t AValue) { FNodes = AValue; }
    TStopCause        StopCause() const { return FStopCause; }
    void              SetStopCause(TStopCause AValue) { FStopCause = AValue; }
    TStopwatch&       ElapsedTime() { return FElapsedTime; }
    const TStopwatch& ElapsedTime() const { return FElapsedTime; }
    bool              ChangedMove() const { return FChangedMove; }
    void              SetChangedMove(bool AValue) { FChangedMove = AValue; }
    bool              BadMove() const { return FBadMove; }
    void              SetBadMove(bool AValue) { FBadMove = AValue; }
    int               AnalysisCount() const { return FAnalysisCount; }
    // Length of the line array: a capacity that grows in powers of two from 8.
    std::size_t       AnalysisCapacity() const { return FAnalysis.size(); }
    int               CurrentMoveIndex() const { return FCurrentMoveIndex; }
    const std::string& CurrentMove() const { return FCurrentMove; }
    int               MoveCount() const { return FMoveCount; }
    void              SetMoveCount(int AValue) { FMoveCount = AValue; }
    TTimeSpan         BestMoveSince() const { return FBestMoveSince; }
    int               SelDepth() const { return FSelDepth; }
    void              SetSelDepth(int AValue) { FSelDepth = AValue; }
    std::uint32_t     HashNew() const { return FHashNew; }
    void              SetHashNew(std::uint32_t AValue) { FHashNew = AValue; }
    std::uint32_t     HashPos() const { return FHashPos; }
    void              SetHashPos(std::uint32_t AValue) { FHashPos = AValue; }
    const std::string& StartPosition() const { return FStartPosition; }
    void              SetStartPosition(const std::string& AValue) { FStartPosition = AValue; }
    const std::string& BestMove() const { return FBestMove; }
    void              SetBestMove(const std::string& AValue);  // a change stamps BestMoveSince
    // The reply the engine expects to its best move (the move a GUI ponders on); empty for none.
    const std::string& PonderMove() const { return FPonderMove; }
    void              SetPonderMove(const std::string& AValue) { FPonderMove = AValue; }

private:
    int           FDepth                = 0;
    TTimeSpan     FDepthElapsedTime     = 0;  // time used by the last completed depth
    TTimeSpan     FLastDepthElapsedTime = 0;  // time used by the depth before it
    TTimeSpan     FLastCallTime         = 0;  // search time at the last depth change

public:
    std::uint64_t DepthNodes     = 0;  // nodes of the last completed depth
    std::uint64_t LastDepthNodes = 0;  // nodes of the depth before it

private:
    std::uint64_t          FLastCallNodes       = 0;  // node count at the last depth change
    std::uint64_t          FNodes               = 0;
    std::uint64_t          FNodesPerSec         = 0;  // cleared with the rest; not otherwise used
    TStopCause             FStopCause           = scNone;
    int                    FActualAnalysisIndex = 0;
    TStopwatch             FElapsedTime;  // the search clock
    bool                   FChangedMove      = false;
    bool                   FBadMove          = false;
    int                    FAnalysisCount    = 0;
    int                    FCurrentMoveIndex = 0;
    std::string            FCurrentMove;
    int                    FMoveCount     = 0;
    TTimeSpan              FBestMoveSince = 0;
    int                    FSelDepth      = 0;
    std::uint32_t          FHashNew       = 0;
    std::uint32_t          FHashPos       = 0;
    std::vector<TAnalysis> FAnalysis;  // its length is the capacity
    std::string            FStartPosition;
    std::string            FBestMove;
    std::string            FPonderMove;
};
}  // namespace app
