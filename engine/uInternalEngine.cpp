/*
 * Frames a search between its start and its best move, and turns protocol limits into levels.
 * SetSearchLimits prepares the root filter and the levels, Start sets the output, stop manager,
 * clock and timer going, and DoBestMove ends the search and in game mode plays the move. The
 * analysis clock is the shared signal: Start restarts it, DoBestMove stops it and WaitForBestMove
 * polls it. An output must be set before a search starts.
 */
#include "engine/uInternalEngine.h"

#include <chrono>
#include <thread>

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "engine/uSearchLimits.h"
#include "protocols/search/uDrawManager.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uFaultModes.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uOneSecondTimer.h"
#include "protocols/search/uStopManager.h"
#include "protocols/search/uTimeControlLevel.h"
#include "support/uErrors.h"
#include "support/uProjectInfo.h"
#include "variants/uGameVariant.h"

namespace app {
TMoveNotation UCIMoveNotation(const TGameVariant& AVariant)
{
    return AVariant.Chess960Castling() ? mnUCIChess960 : mnUCI;
}

// The engine as the one-second timer sees it.
class TInternalEngine::TTimerView final : public TOneSecondTimerEngine {
public:
    explicit TTimerView(TInternalEngine& AEngine) : FEngine(AEngine) { }

    // Asks the engine at each call, so an output exchanged by SetOutput reaches the timer without
    // telling it.
    TEngineOutput* Output() const override { return FEngine.Output(); }
    TAnalysisInfo* AnalysisInfo() const override { return FEngine.AnalysisInfo(); }
    bool           ShowCurrLine() const override { return FEngine.CommonOptions().ShowCurrLine().Value(); }
    std::string    GetCurrentLine() override { return FEngine.GetCurrentLine(); }

private:
    TInternalEngine& FEngine;
};

TInternalEngine::TInternalEngine()
    : FCommonOptions(std::make_unique<TCommonEngineOptions>()),
      FStopManager(std::make_unique<TStopManager>()),
      FDrawManager(std::make_unique<TDrawManager>()),
      FFaultModes(std::make_unique<TFaultModes>())
{
    SetTitle(ProductName() + " " + ProductVersion());
    TCommonEngineOptions& options = *FCommonOptions;
    // The casts give the braced list one element type, without which the loop could not deduce it.
    // The options stay owned by FCommonOptions.
    for (TCustomArgument* option :
         {static_cast<TCustomArgument*>(&options.OwnBook()), static_cast<TCustomArgument*>(&options.BookFile()),
          static_cast<TCustomArgument*>(&options.ContemptValue()), static_cast<TCustomArgument*>(&options.RandomPlay()),
          static_cast<TCustomArgument*>(&options.RandomValue()), static_cast<TCustomArgument*>(&options.ShowCurrLine())})
        Options().Add(option);
    FTimerView      = std::make_unique<TTimerView>(*this);
    FOneSecondTimer = std::make_unique<TOneSecondTimer>();
    FOneSecondTimer->SetInternalEngine(FTimerView.get());
    FStopManager->SetLevelManager(&LevelManager());
    FStopManager->SetAnalysisInfo(AnalysisInfo());
}

TInternalEngine::~TInternalEngine()
{
    // The timer thread reads this engine: it goes first.
    FOneSecondTimer.reset();
}

void TInternalEngine::SetOutput(TEngineOutput* AValue)
{
    FOutput = AValue;
    // The stop manager keeps an output pointer of its own; both must change together or it would
    // go on using the previous output.
    FStopManager->SetEngineOutput(AValue);
}

void TInternalEngine::Start()
{
    // A refused start leaves the running search and its power request alone.
    inherited::Start();
    try {
        FOutput->Start();
        FStopManager->Start();
        FStopManager->SetAnalysisInfo(AnalysisInfo());
        // A null result means there is no time control to announce.
        if (TTimeControlLevel* level = LevelManager().PrepareSearch(static_cast<std::uint64_t>(GetRemainMoveCount())))
            FOutput->TellGUIInfo(level->GetAsString());
        // From here on WaitForBestMove blocks, until DoBestMove stops the clock.
        AnalysisInfo()->ElapsedTime().Restart();
        FOneSecondTimer->SetEnabled(true);
        if (FCommonOptions->OwnBook().Value())
            BookMoves();
        // An analysis that exists before the search proper, such as one from the book, already
        // answers it, so the start is broken off with EAbort. Infinite analysis searches on
        // regardless.
        if (AnalysisInfo()->AnalysisCount() > 0 && !LevelManager().InfiniteAnalysis())
            throw EAbort();
    } catch (const EError&) {
        // The first failure is the one reported; the count is released even when showing the
        // best move fails as well (an output without search reports fails at both).
        try {
            DoBestMove();
        } catch (const EError&) {
        }
        OnStop();
        throw;
    }
}

void TInternalEngine::DoBestMove()
{
    FOneSecondTimer->SetEnabled(false);
    // The clock is not running when Start failed before restarting it. Stopping it releases
    // WaitForBestMove.
    if (AnalysisInfo()->ElapsedTime().IsRunning())
        AnalysisInfo()->ElapsedTime().Stop();
    FOutput->ShowBestMove();
    // In analysis mode the search ends here: no draw is considered and no move is played.
    if (!FDoMoveAfterStop)
        return;
    const TAnalysis* last = AnalysisInfo()->LastAnalysis();
    // Another kind of bound, or no analysis at all, clears the draw manager instead of giving it a
    // score.
    if (last != nullptr && (last->Status.ScoreBound == sbExact || last->Status.ScoreBound == sbLower)) {
        FDrawManager->SetContemptValue(static_cast<std::int16_t>(FCommonOptions->ContemptValue().Value()));
        FDrawManager->Update(last->Status.Score);
    } else {
        FDrawManager->Clear();
    }
    if (FDrawManager->OfferDraw())
        FOutput->OfferDraw();
    FOutput->DoImportMove();
    // Without an analysis there is no best move to play.
    if (last != nullptr)
        DoMove(AnalysisInfo()->BestMove());
}

void TInternalEngine::WaitForBestMove()
{
    // Returns at once when no search runs; otherwise the end is noticed at the next poll, up to
    // about 40 ms late. DoBestMove must therefore run on another thread than the waiting one.
    while (AnalysisInfo()->ElapsedTime().IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

void TInternalEngine::Stop()
{
    FStopManager->Abort();
    inherited::Stop();
}

void TInternalEngine::SetGameVariant(TGameVariant* AValue)
{
    // Setting the current variant again sends no message and leaves a refused position refused.
    if (AValue == FGameVariant)
        return;
    FGameVariant     = AValue;
    FPositionRefused = false;
    // There is no output yet while a derived constructor chooses its first variant, so that choice
    // goes unannounced.
    if (FOutput != nullptr)
        FOutput->TellGUIInfo("Game variant changed to: " + (AValue != nullptr ? AValue->Name() : std::string("N/A")));
}

// A root filter names moves of the position being left. Taking back the move itself is up to the
// override.
void TInternalEngine::Undo() { RootMoves().Clear(); }

void TInternalEngine::EngineStateToConsole()
{
    Options().WriteValuesToCommonOutput();
    FOutput->TellGUIInfo(std::string("Analyze Mode: ") + (FDoMoveAfterStop ? "false" : "true"));
    FOutput->TellGUIInfo(std::string("Infinite Analysis: ") + (LevelManager().InfiniteAnalysis() ? "true" : "false"));
    if (TCustomLevel* level = LevelManager().MyLevel())
        FOutput->TellGUIInfo("Level: " + level->GetAsString());
}

void TInternalEngine::ClearSearchLimits()
{
    RootMoves().Clear();
    LevelManager().SetInfiniteAnalysis(false);
}

void TInternalEngine::SetSearchLimits(const TSearchLimits& ALimits)
{
    ClearSearchLimits();
    // An absent list leaves the filter cleared, whereas a present but empty one excludes every
    // root move. With "e2e4" and "d2d4" everything is excluded first, then these two are let in
    // again.
    if (ALimits.SearchMoves) {
        RootMoves().ExcludeAll();
        for (const std::string& move : *ALimits.SearchMoves)
            RootMoves().Include(move);
    }
    // Built completely before the manager is touched, so a record that raises here leaves the old
    // levels in place.
    TSearchLevels  levels  = SearchLevels(ALimits, SideToMove());
    TLevelManager& manager = LevelManager();
    if (levels.TimeControl) {
        if (FOutput != nullptr && FOutput->DebugMode())
            FOutput->TellGUIDebug("Side to move: " + std::to_string(SideToMove()));
        // Without a time control the manager keeps the remaining times it had.
        manager.SetMyRemainTime(levels.MyRemainTime);
        manager.SetOpponentRemainTime(levels.OpponentRemainTime);
    }
    // Mine must be set in every result of SearchLevels, while Opponent may be null; a null one
    // still replaces the previous opponent level below.
    levels.Mine->SetAnalysisInfo(AnalysisInfo());
    if (levels.Opponent)
        levels.Opponent->SetAnalysisInfo(AnalysisInfo());
    manager.SetMyLevel(std::move(levels.Mine));
    manager.SetOpponentLevel(std::move(levels.Opponent));
    manager.SetInfiniteAnalysis(ALimits.Infinite);
}

void TInternalEngine::OpponentRequireDraw()
{
    // A declined offer gets no answer.
    if (FDrawManager->AcceptDraw())
        FOutput->AcceptDraw();
}
}  // namespace app
