/*
 * Registers the WinBoard commands, keeps their availability in step with analysis mode and starts
 * the engine's searches. Initialize fills the command pointers that SetAnalyzeMode later switches.
 * Searches for a move go through StartSearch, which prepares the level and the fault first, while
 * AnalyzeAgain starts the endless search of analysis mode. Both depend on the engine not having
 * refused the current position.
 */
#include "protocols/winboard/uWinBoardProtocol.h"

#include <type_traits>

#include "engine/uInternalEngine.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/winboard/uWinBoardCommands.h"
#include "protocols/winboard/uWinBoardEngineOutput.h"
#include "protocols/winboard/uWinBoardFaults.h"
#include "support/uErrors.h"
#include "variants/uGameVariant.h"

namespace app {
// The null tests let the mode be set before Initialize has registered the commands. Exit always
// gets the opposite state of analyze and go.
void TWinBoardProtocol::SetAnalyzeMode(bool AValue)
{
    inherited::SetAnalyzeMode(AValue);
    if (FAnalyzeCommand != nullptr)
        FAnalyzeCommand->SetEnabled(!AValue);
    if (FGoCommand != nullptr)
        FGoCommand->SetEnabled(!AValue);
    if (FExitCommand != nullptr)
        FExitCommand->SetEnabled(AValue);
}

// False for a null pointer as well, so a command that was never registered counts as unsupported.
bool TWinBoardProtocol::Supported(const TCustomCommand* ACommand) const
{
    return ACommand != nullptr && !ACommand->IsUnsupported();
}

void TWinBoardProtocol::Initialize()
{
    inherited::Initialize();
    OfferWinBoardFaults(*this);
    // The commands that share the game-mode state get the protocol; the type says which.
    auto add = [this](auto ACommand) -> TCustomCommand* {
        using TCommand = typename decltype(ACommand)::element_type;
        // Decided at compile time from the concrete type, which is lost once AddCommand returns a
        // TCustomCommand pointer. The protocol must be set before the ownership moves on.
        if constexpr (std::is_base_of_v<TWinBoardProtocolCommand, TCommand>)
            ACommand->SetWinBoardProtocol(this);
        return AddCommand(std::move(ACommand));
    };
    FProtoVerCommand = add(std::make_unique<TProtoVerCommand>());
    add(std::make_unique<TNewCommand>());
    add(std::make_unique<TAcceptedCommand>());
    add(std::make_unique<TRejectedCommand>());
    add(std::make_unique<TVariantCommand>());
    add(std::make_unique<TRandomCommand>());
    add(std::make_unique<TForceCommand>());
    FAnalyzeCommand = add(std::make_unique<TAnalyzeCommand>());
    FGoCommand      = add(std::make_unique<TWinBoardGoCommand>());
    FExitCommand    = add(std::make_unique<TWinBoardExitCommand>());
    // The protocol starts outside analysis mode, and SetAnalyzeMode has not run yet to say so.
    FExitCommand->SetEnabled(false);
    FPlayOtherCommand = add(std::make_unique<TPlayOtherCommand>());
    add(std::make_unique<TLevelCommand>());
    add(std::make_unique<TStCommand>());
    add(std::make_unique<TSdCommand>());
    FNpsCommand      = add(std::make_unique<TNpsCommand>());
    FTimeCommand     = add(std::make_unique<TTimeCommand>());
    FOTimCommand     = add(std::make_unique<TOTimCommand>());
    FUserMoveCommand = add(std::make_unique<TUserMoveCommand>());
    add(std::make_unique<TQuestionMarkCommand>());
    FPingCommand = add(std::make_unique<TPingCommand>());
    FDrawCommand = add(std::make_unique<TDrawCommand>());
    add(std::make_unique<TResultCommand>());
    FSetBoardCommand = add(std::make_unique<TSetBoardCommand>());
    add(std::make_unique<THintCommand>());
    add(std::make_unique<TBkCommand>());
    add(std::make_unique<TUndoCommand>());
    add(std::make_unique<TRemoveCommand>());
    add(std::make_unique<THardCommand>());
    add(std::make_unique<TEasyCommand>());
    // Both commands refer to the same output, so they switch one shared flag.
    add(std::make_unique<TPostCommand>(FOutput));
    add(std::make_unique<TNoPostCommand>(FOutput));
    FNameCommand = add(std::make_unique<TNameCommand>());
    add(std::make_unique<TRatingCommand>());
    FICSCommand = add(std::make_unique<TICSCommand>());
    add(std::make_unique<TComputerCommand>());
    FPauseCommand  = add(std::make_unique<TPauseCommand>());
    FResumeCommand = add(std::make_unique<TResumeCommand>());
    add(std::make_unique<TOptionCommand>());
    FExcludeCommand    = add(std::make_unique<TExcludeCommand>());
    FIncludeCommand    = add(std::make_unique<TIncludeCommand>());
    FExcludeAllCommand = add(std::make_unique<TExcludeAllCommand>());
    FIncludeAllCommand = add(std::make_unique<TIncludeAllCommand>());
    add(std::make_unique<TDotCommand>());
    FMemoryCommand = add(std::make_unique<TMemoryCommand>());
    FCoresCommand  = add(std::make_unique<TCoresCommand>());
    add(std::make_unique<TEditCommand>());
    FSetScoreCommand = add(std::make_unique<TSetScoreCommand>());
    add(std::make_unique<TEGTPathCommand>());
}

// Text that is no command may be a bare move such as "e2e4". An EError from the engine only means
// that it was not one, so it is answered with false instead of being raised further.
bool TWinBoardProtocol::UnknownCommand(const std::string& AText)
{
    try {
        InternalEngine()->DoMoves(AText);
        return true;
    } catch (const EError&) {
        return false;
    }
}

// Checks and prepares in a fixed order: the position, a move to play, a level, the fault, and then
// the start. Returning early means that no search runs.
void TWinBoardProtocol::StartSearch()
{
    TInternalEngine& engine = *InternalEngine();
    // Raised here because the GUI asked for something, whereas AnalyzeAgain passes over the same
    // state silently.
    if (engine.PositionRefused())
        throw EError("No valid position: the last setboard or move was refused.");
    // A GUI that missed the end of the game (xboard in some atomic mates, or a king on the hill
    // in a game xboard plays by plain chess rules) asks for a move where there is none: "move
    // @@@@" would be read as a pass and the game would go on. The engine that cannot move resigns.
    if (engine.DoMoveAfterStop() && !engine.HasMoveToPlay()) {
        FOutput.Resign();
        return;
    }
    // A GUI that sent no level, st or sd before go still waits for a move: it gets one at once.
    TLevelManager& levels = engine.LevelManager();
    // Infinite analysis needs no level. Otherwise a depth limit of 1 is installed, which ends the
    // search quickly.
    if (levels.MyLevel() == nullptr && !levels.InfiniteAnalysis()) {
        auto level = std::make_unique<TMaximalDepthLevel>();
        level->SetValue(1);
        // Connected before the level is handed over, since the unique_ptr is empty after the move.
        level->SetAnalysisInfo(engine.AnalysisInfo());
        levels.SetMyLevel(std::move(level));
    }
    // Only a search that ends in a move can carry a move fault. This must follow the level setup,
    // because the planning reads the level's clock.
    if (engine.DoMoveAfterStop() && !PlanWinBoardMoveFault(*this))
        return;
    engine.Start();
}

// Starts the analysis search for the current position; outside analysis mode it does nothing, so
// callers need not test the mode.
void TWinBoardProtocol::AnalyzeAgain()
{
    TInternalEngine& engine = *InternalEngine();
    if (!AnalyzeMode() || engine.PositionRefused())
        return;
    // Without this the end of the analysis would play a move. It also means that no move fault is
    // planned here, unlike in StartSearch.
    engine.SetDoMoveAfterStop(false);
    engine.LevelManager().SetInfiniteAnalysis(true);
    engine.Start();
}
}  // namespace app
