/*
 * Implements the state and bookkeeping that engines share. Start and GetPerft raise the power
 * request count for a run, and OnStop lowers it again, so each successful start needs one OnStop.
 * Setting a position, starting a new game or playing a move list drops the root-move filter.
 * Initialize starts a stopwatch that SetIsReady stops, which yields the initialization time.
 */
#include "engine/uCommonEngine.h"

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "protocols/search/uLevelManager.h"
#include "support/uErrors.h"
#include "support/uOperatingSystem.h"

namespace app {
// Default and current value are set separately, so a changed default must be changed in both calls
// for an option to start at the default it reports.
TCommonEngineOptions::TCommonEngineOptions()
{
    FOwnBook.SetShortcut("OwnBook");
    FOwnBook.SetDescription("Engine uses internal opening book.");
    FOwnBook.SetDefaultValue(true);
    FOwnBook.SetValue(true);

    FBookFile.SetShortcut("BookFile");
    FBookFile.SetDescription("Specifies book file name if internal opening book is used.");
    FBookFile.SetMustExists(false);
    FBookFile.SetDefaultValue("Book.dat");
    FBookFile.SetValueFromString(FBookFile.DefaultValue());

    FContemptValue.SetShortcut("Contempt Value");
    FContemptValue.SetDescription("[centi pawn] Draw score.");
    FContemptValue.SetDefaultValue(0);
    FContemptValue.SetValue(0);

    FRandomPlay.SetShortcut("Random Play");
    FRandomPlay.SetDescription("Play random.");
    FRandomPlay.SetDefaultValue(true);
    FRandomPlay.SetValue(true);

    FRandomValue.SetShortcut("Random Value");
    FRandomValue.SetDescription("[centi pawn] Specifies random value if random play is used.");
    FRandomValue.SetDefaultValue(20);
    FRandomValue.SetValue(20);

    FShowCurrLine.SetShortcut("UCI_ShowCurrLine");
    FShowCurrLine.SetDescription("Send current search line every second.");
    FShowCurrLine.SetDefaultValue(false);
    FShowCurrLine.SetValue(false);
}

TCommonEngine::TCommonEngine()
    : FOptions(std::make_unique<TArguments>()),
      FAnalysisInfo(std::make_unique<TAnalysisInfo>()),
      FRootMoves(std::make_unique<TRootMoves>()),
      FLevelManager(std::make_unique<TLevelManager>()),
      FPowerRequest(std::make_unique<TCustomPowerRequest>("Analysis in progress"))
{
}

// Defined here because the header only forward-declares some classes held by unique_ptr, and
// deleting them needs their full definitions.
TCommonEngine::~TCommonEngine() = default;

// Flips the side between 0 and 1; the move text plays no part at this level.
void TCommonEngine::DoMove(const std::string&) { FSideToMove = 1 - FSideToMove; }

// The side argument is left as it is here; an override that reads a side must set it.
void TCommonEngine::ReadPosition(const std::string&, std::int64_t&) { FRootMoves->Clear(); }

void TCommonEngine::Initialize() { FInitializationTimeStopwatch.Restart(); }

void TCommonEngine::NewGame()
{
    FSideToMove = 0;
    FRootMoves->Clear();
}

void TCommonEngine::GetPerft(std::int64_t ADepth)
{
    // Checked first, so a refused depth neither stops a running search nor raises the power
    // request count.
    if (ADepth <= 0)
        throw EArgumentOutOfRangeException("Perft requires positive number argument.");
    Stop();
    IncrementPowerRequest();
}

void TCommonEngine::Start()
{
    if (FAnalysisInfo->ElapsedTime().IsRunning())
        throw EError("Engine is running.");
    IncrementPowerRequest();
    // Clear stops and resets a running clock, so the restart has to come after it.
    FAnalysisInfo->Clear();
    FAnalysisInfo->ElapsedTime().Restart();
}

void TCommonEngine::OnStop()
{
    // A refused start raised no count, so an end without one is not counted down.
    if (FPowerRequest->Count() > 0)
        FPowerRequest->Decrement();
}

void TCommonEngine::IncrementPowerRequest() { FPowerRequest->Increment(); }

std::uint32_t TCommonEngine::PowerRequestCount() const { return FPowerRequest->Count(); }

void TCommonEngine::DoMoves(const std::string& AMoves)
{
    FRootMoves->Clear();
    std::size_t index = 0;
    int         moveNumber = 0;
    while (index < AMoves.size()) {
        // A move ends at a blank. The inner loop then skips further blanks and tabs, so wider gaps
        // between moves produce no empty move.
        std::size_t end = AMoves.find(' ', index);
        if (end == std::string::npos)
            end = AMoves.size();
        const std::string move = AMoves.substr(index, end - index);
        index = end;
        while (index < AMoves.size() && (AMoves[index] == ' ' || AMoves[index] == '\t'))
            ++index;
        ++moveNumber;
        try {
            // Moves played before a failing one stay played; a caller that needs all or nothing
            // must save the game state first.
            DoMove(move);
        } catch (const EError& e) {
            // 1-based, two characters after the move's last one.
            const std::size_t place = end + 2;
            // If the second move of "e2e4 e7e5" fails, end is 9, so the text reports MoveIndex 2
            // and StringIndex 11.
            throw EError("(MoveIndex: " + std::to_string(moveNumber) + ", StringIndex: "
                         + std::to_string(place) + "): " + e.what());
        }
    }
}

void TCommonEngine::SetPositionFromString(const std::string& AString)
{
    // FSideToMove is passed by reference, so an override of ReadPosition can change the engine's
    // side directly.
    ReadPosition(AString, FSideToMove);
}

void TCommonEngine::SetIsReady(bool AValue)
{
    FIsReady = AValue;
    // The stopwatch runs just between Initialize and the first ready signal, so repeated calls
    // with true keep the measured time.
    if (AValue && FInitializationTimeStopwatch.IsRunning()) {
        FInitializationTimeStopwatch.Stop();
        FInitializationTime = FInitializationTimeStopwatch.Elapsed();
    }
}
}  // namespace app
