/*
 * Keeps the record of a search and forecasts what its next depth will cost. Clear prepares the
 * record; during the search, SetDepth closes a depth by subtracting the totals saved at the
 * previous depth change from the running totals, and AddAnalysis stores a line and takes the best
 * move from the current one. The two estimates extrapolate from the last two of those differences,
 * so they depend on SetDepth being called at each depth change. Their products are formed in 128
 * bits and clamped to 64 bits on return.
 */
#include "engine/analysis/uAnalysisInfo.h"

#include <algorithm>
#include <limits>

namespace app {
namespace {
__extension__ typedef unsigned __int128 TUInt128;

// Clamps instead of truncating: a plain cast keeps the low 64 bits, so 2^64 + 5 would come out as
// 5.
std::uint64_t Saturated(TUInt128 AValue)
{
    constexpr std::uint64_t cMax = std::numeric_limits<std::uint64_t>::max();
    return AValue > cMax ? cMax : static_cast<std::uint64_t>(AValue);
}

// max(ALast, (ALast² + APrevious div 2) div APrevious): the growth of the last step repeated.
// Without a previous step there is no growth to repeat, and the last value stands.
std::uint64_t Extrapolate(std::uint64_t ALast, std::uint64_t APrevious)
{
    if (APrevious == 0)
        return ALast;
    // Half the divisor rounds to nearest: 300 after 100 gives (90000 + 50) div 100 = 900. The
    // square of a 64-bit value needs the wide type.
    const TUInt128 next = (TUInt128(ALast) * ALast + APrevious / 2) / APrevious;
    // A shrinking step is not continued: 100 after 200 gives 50, and the result stays at 100.
    return std::max(ALast, Saturated(next));
}
}  // namespace

std::uint64_t TAnalysis::NodesPerSecond(std::uint64_t AFrequency) const
{
    if (ElapsedTime == 0)
        return 0;
    // Nodes ÷ (ticks ÷ frequency), rounded half up: (2 × nodes × frequency + ticks) div 2 ticks.
    const TUInt128 twice = TUInt128(2) * Nodes * AFrequency + ElapsedTime;
    // Doubling both sides keeps the half in integers: 3 nodes in 2 ticks at frequency 1 give (6 +
    // 2) div 4 = 2.
    return Saturated(twice / (TUInt128(2) * ElapsedTime));
}

TAnalysisInfo::TAnalysisInfo(TMainTimer& ATimer) : FElapsedTime(ATimer) { }

void TAnalysisInfo::Clear()
{
    if (FElapsedTime.IsRunning()) {
        FElapsedTime.Stop();
        FElapsedTime.Reset();
    }
    FDepth               = 0;
    FSelDepth            = 0;
    FNodes               = 0;
    FNodesPerSec         = 0;
    DepthNodes           = 0;
    LastDepthNodes       = 0;
    // The saved totals return to zero with the counters, so the first depth change of the next
    // search measures from its start.
    FLastCallNodes       = 0;
    FLastCallTime        = 0;
    FBestMoveSince       = 0;
    FHashNew             = 0;
    FHashPos             = 0;
    FStopCause           = scNone;
    FAnalysisCount       = 0;
    FActualAnalysisIndex = 0;
    FCurrentMoveIndex    = -1;
    FBestMove.clear();
    FPonderMove.clear();
    FCurrentMove.clear();
    // Destroys the stored lines; pointers obtained from GetAnalysis must not be used after this.
    FAnalysis.clear();
}

void TAnalysisInfo::AddAnalysis(const TSubtreeStatus&           ABestStatus,
                                const std::vector<std::string>& AMoves)
{
    const std::size_t count = static_cast<std::size_t>(FAnalysisCount) + 1;
    // A ninth line grows the array from 8 to 16 entries. Growth can move the lines, so a pointer
    // from GetAnalysis may not survive this call.
    if (FAnalysis.size() < count) {
        std::size_t capacity = 8;
        while (capacity < count)
            capacity *= 2;
        FAnalysis.resize(capacity);
    }
    TAnalysis& line  = FAnalysis[count - 1];
    line.Status      = ABestStatus;
    line.ElapsedTime = FElapsedTime.Elapsed();
    line.Nodes       = static_cast<std::uint32_t>(FNodes);
    line.Depth       = static_cast<std::uint8_t>(FDepth);
    line.SelDepth    = static_cast<std::uint8_t>(FSelDepth);
    line.ActMove     = static_cast<std::uint8_t>(AMoves.size());
    line.Moves       = AMoves;
    // A reader that moved the current line back to an older one keeps it there.
    if (FActualAnalysisIndex == FAnalysisCount - 1)
        FActualAnalysisIndex = FAnalysisCount;
    // For the first line the test above compares 0 with −1 and fails, but index 0 is already
    // right. For the second it compares 0 with 0, and the index moves on to 1.
    ++FAnalysisCount;
    // The best move comes from the current line, which need not be the one just added. Without a
    // current line, or with one that has no moves, it becomes empty.
    const TAnalysis* actual = ActualAnalysis();
    SetBestMove(actual != nullptr && !actual->Moves.empty() ? actual->Moves.front() : std::string());
}

const TAnalysis* TAnalysisInfo::GetAnalysis(int AIndex) const
{
    // Checked against the count, not the vector's length: with 3 lines the vector holds 8 entries,
    // and 3 to 7 are unused.
    if (AIndex < 0 || AIndex >= FAnalysisCount)
        return nullptr;
    return &FAnalysis[static_cast<std::size_t>(AIndex)];
}

std::string TAnalysisInfo::ActualAnalysisToString(const std::string& ANullMoveStr) const
{
    (void)ANullMoveStr;
    const TAnalysis* actual = ActualAnalysis();
    if (actual == nullptr)
        return {};
    const std::size_t count = std::min<std::size_t>(actual->Status.MoveCount, actual->Moves.size());
    std::string       text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += actual->Moves[i];
    }
    return text;
}

void TAnalysisInfo::SetCurrentMove(int AMoveIndex, const std::string& AMove)
{
    FCurrentMoveIndex = AMoveIndex;
    FCurrentMove      = AMove;
    // This bypasses SetBestMove, so BestMoveSince is not stamped.
    if (FBestMove.empty())
        FBestMove = AMove;
}

void TAnalysisInfo::SetBestMove(const std::string& AValue)
{
    // Repeating the same move keeps the old stamp, so later lines with an unchanged best move do
    // not restart its age.
    if (AValue == FBestMove)
        return;
    FBestMove      = AValue;
    FBestMoveSince = FElapsedTime.Elapsed();
}

void TAnalysisInfo::SetDepth(int AValue)
{
    if (AValue == FDepth)
        return;
    // One reading serves as the end of the old depth and the start of the new one, so no time is
    // lost between them.
    const TTimeSpan now    = FElapsedTime.Elapsed();
    // The older value must be saved before it is overwritten. The nodes below work alike: a change
    // at 1000 nodes after one at 400 makes DepthNodes 600.
    FLastDepthElapsedTime  = FDepthElapsedTime;
    FDepthElapsedTime      = now - FLastCallTime;
    FLastCallTime          = now;
    LastDepthNodes         = DepthNodes;
    DepthNodes             = FNodes - FLastCallNodes;
    FLastCallNodes         = FNodes;
    FSelDepth              = 0;
    FChangedMove           = false;
    FBadMove               = false;
    FDepth                 = AValue;
}

TTimeSpan TAnalysisInfo::EstimateNextDepthElapsedTime() const
{
    const TTimeSpan overhead = MsToTicks(10);
    // A depth shorter than the overhead counts as 0 instead of going below zero.
    const TTimeSpan t = FDepthElapsedTime > overhead ? FDepthElapsedTime - overhead : 0;
    if (FDepth == 0)
        return 0;
    // At depth 1 the previous depth time can still stem from an earlier search, because Clear
    // keeps it, so a fixed factor is used.
    if (FDepth == 1)
        return Saturated(TUInt128(4) * t);
    return Extrapolate(t, FLastDepthElapsedTime);
}

std::uint64_t TAnalysisInfo::EstimateNextDepthNodes() const
{
    if (FDepth == 0)
        return static_cast<std::uint64_t>(std::max(FMoveCount, 0));
    if (FDepth == 1)
        return Saturated(TUInt128(4) * DepthNodes);
    // This is a running total: depths of 100 and 300 nodes with 400 so far give 900 + 400 = 1300.
    // Widening comes before the addition because a clamped estimate would wrap.
    return Saturated(TUInt128(Extrapolate(DepthNodes, LastDepthNodes)) + FNodes);
}
}  // namespace app
