/*
 * Runs the engine's diagnostics on request. The plain displays go straight to the engine; the
 * benchmark installs its own level, then sets a position, starts a search and waits for it,
 * position after position, so it blocks until the last search has ended. Perft only starts its
 * count and returns. A bad parameter raises before a search or count begins. The commands reach
 * the engine through InternalEngine(), which must be set before they execute.
 */
#include "engine/uDiagnosticCommands.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/uInternalEngine.h"
#include "perft/uDepthHashCodes.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMoveTimeLevel.h"
#include "support/uArithmetic.h"
#include "support/uErrors.h"
#include "support/uMainTimer.h"
#include "support/uNumberReaders.h"
#include "support/uNumberText.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
constexpr std::array<const char*, 5> cBenchmarkPositions = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/8/1p1p1p1p/p1p1p1p1/P1P1P1P1/1P1P1P1P/8/RNBQKBNR w KQkq - 0 1",
    "5rk1/2bpp3/b2n1p2/8/8/3B4/PPPPP1Q1/2KRR3 b - - 0 1",
    "4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1",
};
// The whole seconds feed the announced waiting time, the double below feeds the level; change both
// together or the announcement no longer fits the searches.
constexpr int    cBenchmarkSecondsPerPosition = 3;
constexpr double cBenchmarkMoveTime           = 3.0;

// Nodes per second, grouped; a search that took no measurable time scores 0 rather than
// dividing by zero.
std::string BenchmarkScore(std::uint64_t ANodes, TTimeSpan AElapsed)
{
    if (AElapsed == 0)
        return FormatDisplayNumber(std::uint64_t {0});
    // Works in double and rounds at the end: 3,000,000 nodes in 1.5 seconds score 2,000,000.
    return FormatDisplayNumber(RoundToUInt64(static_cast<double>(ANodes) / TicksToSeconds(AElapsed)));
}
}  // namespace

TEngineStateCommand::TEngineStateCommand() : TSimpleEngineCommand("TEngineStateCommand")
{
    SetDescription("Displays engine state.");
}

void TEngineStateCommand::ExecuteNoParam() { InternalEngine()->EngineStateToConsole(); }

TShowBoardCommand::TShowBoardCommand() : TEngineCommand("TShowBoardCommand")
{
    SetDescription("Displays board of current position.");
}

void TShowBoardCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    InternalEngine()->WriteBoardToConsole();
}

TEvalCommand::TEvalCommand() : TSimpleEngineCommand("TEvalCommand")
{
    SetDescription("Displays evaluation of current position.");
}

void TEvalCommand::ExecuteNoParam() { InternalEngine()->EvalToConsole(); }

TBenchmarkCommand::TBenchmarkCommand() : TEngineCommand("TBenchmarkCommand")
{
    SetDescription("Benchmark engine speed on current computer.");
}

void TBenchmarkCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // Letter case does not matter here, but an empty parameter raises too, before the engine's
    // level is replaced.
    if (LowerCase(AParameters) != "basic")
        throw EParseError({"basic"}, AParameters);
    TInternalEngine& engine = *InternalEngine();
    // 3 seconds for each of 5 positions announces 15 seconds.
    const int        seconds = cBenchmarkSecondsPerPosition * static_cast<int>(cBenchmarkPositions.size());
    engine.Output()->TellGUIInfo("Testing, please wait " + std::to_string(seconds) + " seconds\u2026");

    auto level = std::make_unique<TMoveTimeLevel>();
    level->SetValue(SecondsToTicks(cBenchmarkMoveTime, MainTimer().Frequency()));
    level->SetValueType(lvtEqual);
    // Has to happen before the level is moved into the manager, because the local pointer is null
    // afterwards.
    level->SetAnalysisInfo(engine.AnalysisInfo());
    engine.LevelManager().SetMyLevel(std::move(level));
    engine.LevelManager().SetInfiniteAnalysis(false);

    std::uint64_t totalNodes   = 0;
    TTimeSpan     totalElapsed = 0;
    for (std::size_t i = 0; i < cBenchmarkPositions.size(); ++i) {
        engine.SetPositionFromString(cBenchmarkPositions[i]);
        engine.Start();
        // Start returns while the search may still run; without this wait the counters below would
        // be read too early and the next position set during a search.
        engine.WaitForBestMove();
        const std::uint64_t nodes   = engine.AnalysisInfo()->Nodes();
        const TTimeSpan     elapsed = engine.AnalysisInfo()->ElapsedTime().Elapsed();
        engine.Output()->TellGUIInfo("Bechmark score " + std::to_string(i + 1) + ": " + BenchmarkScore(nodes, elapsed));
        // The total is weighted by time, not a mean of the scores: 6,000,000 nodes in 3 seconds
        // and 1,000,000 in 1 second give 1,750,000, where the mean of both scores would be
        // 1,500,000.
        totalNodes += nodes;
        totalElapsed += elapsed;
    }
    engine.Output()->TellGUIInfo("Total bechmark score: " + BenchmarkScore(totalNodes, totalElapsed));
}

TPerftCommand::TPerftCommand() : TEngineCommand("TPerftCommand")
{
    SetDescription("The complete game tree up to depth \"Value\" plies will be computed from the momentary "
                   "position. No evaluations or tree-cuts will be done. This is just for testing the "
                   "correctness and speed of the move generator.");
}

void StartPerft(TInternalEngine& AEngine, const std::string& AParameters)
{
    if (AParameters.empty())
        throw EParseError({"maximal depth"}, "");
    std::size_t        position = 0;
    // The reader moves position past the number, which lets the error below quote just the typed
    // digits; text behind the number is not looked at here.
    const std::int64_t depth    = ReadInteger(AParameters, position);
    // A number beyond 64 bits reads as the largest one: the message names what was typed.
    if (depth > cMaxPerftDepth)
        throw EArgumentOutOfRangeException("Perft depth " + EchoedToken(AParameters.substr(0, position))
                                           + " is above the maximal depth " + std::to_string(cMaxPerftDepth) + ".");
    // Only the upper bound was checked above; a depth of 0 or less is passed on for GetPerft to
    // deal with.
    AEngine.GetPerft(depth);
}

void TPerftCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    StartPerft(*InternalEngine(), AParameters);
}

TDebugCommand::TDebugCommand() : TEngineCommand("TDebugCommand")
{
    SetDescription("Switch the debug mode of the engine on and off.");
}

void TDebugCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // Without a space, find gives npos and the whole text is the word. "off now" gives "off",
    // while a leading space gives an empty word, which raises below.
    const std::string word = AParameters.substr(0, AParameters.find(' '));
    if (word == "on")
        InternalEngine()->Output()->SetDebugMode(true);
    else if (word == "off")
        InternalEngine()->Output()->SetDebugMode(false);
    else
        throw EParseError({"on", "off"}, word);
}
}  // namespace app
