#pragma once

#include <string>

#include "protocols/uCommonProtocol.h"

namespace app {
class TWinBoardEngineOutput;

// WinBoard/XBoard: registers its commands (nothing is written until protover) and keeps the
// game-mode state that the commands share. The switch that creates the protocol hands it the
// engine's output, which the console engine owns for the rest of the run. Reader thread only.
//
// A refused setboard or move leaves the engine in a game the GUI does not have (the engine's
// PositionRefused): until a valid position arrives (new, variant, setboard, a move that is
// played, undo), no search starts.
class TWinBoardProtocol : public TCommonProtocol {
public:
    using inherited = TCommonProtocol;

    explicit TWinBoardProtocol(TWinBoardEngineOutput& AOutput) : FOutput(AOutput) { }

    // Also enables analyze and go exactly when analyze mode is off, and exit when it is on.
    void SetAnalyzeMode(bool AValue) override;
    void Initialize() override;
    // Plays the whole text as moves; false when that fails.
    bool UnknownCommand(const std::string& AText) override;

    std::int64_t ProtocolVersion() const { return FProtocolVersion; }
    void         SetProtocolVersion(std::int64_t AValue) { FProtocolVersion = AValue; }
    bool         AutoPlay() const { return FAutoPlay; }
    void         SetAutoPlay(bool AValue) { FAutoPlay = AValue; }

    TWinBoardEngineOutput& Output() const { return FOutput; }
    // "1" for a command the protocol holds that is not an unsupported one.
    bool                   Supported(const TCustomCommand* ACommand) const;
    // The engine searches and, unless it analyses, answers with its move, or resigns in a game
    // mode position without a move to play. Raises when the last position or move was refused.
    void                   StartSearch();
    // In analyze mode a new position is analysed at once, as xboard expects.
    void                   AnalyzeAgain();

    TCustomCommand* ProtoVerCommand() const { return FProtoVerCommand; }
    TCustomCommand* AnalyzeCommand() const { return FAnalyzeCommand; }
    TCustomCommand* GoCommand() const { return FGoCommand; }
    TCustomCommand* UserMoveCommand() const { return FUserMoveCommand; }
    TCustomCommand* SetBoardCommand() const { return FSetBoardCommand; }
    TCustomCommand* PingCommand() const { return FPingCommand; }
    TCustomCommand* MemoryCommand() const { return FMemoryCommand; }
    TCustomCommand* CoresCommand() const { return FCoresCommand; }
    TCustomCommand* DrawCommand() const { return FDrawCommand; }
    TCustomCommand* PauseCommand() const { return FPauseCommand; }
    TCustomCommand* ResumeCommand() const { return FResumeCommand; }
    TCustomCommand* NpsCommand() const { return FNpsCommand; }
    TCustomCommand* ExitCommand() const { return FExitCommand; }
    TCustomCommand* SetScoreCommand() const { return FSetScoreCommand; }
    TCustomCommand* PlayOtherCommand() const { return FPlayOtherCommand; }
    TCustomCommand* ICSCommand() const { return FICSCommand; }
    TCustomCommand* NameCommand() const { return FNameCommand; }
    TCustomCommand* TimeCommand() const { return FTimeCommand; }
    TCustomCommand* OTimCommand() const { return FOTimCommand; }
    TCustomCommand* ExcludeAllCommand() const { return FExcludeAllCommand; }
    TCustomCommand* ExcludeCommand() const { return FExcludeCommand; }
    TCustomCommand* IncludeAllCommand() const { return FIncludeAllCommand; }
    TCustomCommand* IncludeCommand() const { return FIncludeCommand; }

private:
    TWinBoardEngineOutput& FOutput;  // not owned: the console engine's
    std::int64_t           FProtocolVersion = 1;
    bool                   FAutoPlay        = false;
    // The registry's commands, once handed over (not owned).
    TCustomCommand* FProtoVerCommand   = nullptr;
    TCustomCommand* FAnalyzeCommand    = nullptr;
    TCustomCommand* FGoCommand         = nullptr;
    TCustomCommand* FUserMoveCommand   = nullptr;
    TCustomCommand* FSetBoardCommand   = nullptr;
    TCustomCommand* FPingCommand       = nullptr;
    TCustomCommand* FMemoryCommand     = nullptr;
    TCustomCommand* FCoresCommand      = nullptr;
    TCustomCommand* FDrawCommand       = nullptr;
    TCustomCommand* FPauseCommand      = nullptr;
    TCustomCommand* FResumeCommand     = nullptr;
    TCustomCommand* FNpsCommand        = nullptr;
    TCustomCommand* FExitCommand       = nullptr;
    TCustomCommand* FSetScoreCommand   = nullptr;
    TCustomCommand* FPlayOtherCommand  = nullptr;
    TCustomCommand* FICSCommand        = nullptr;
    TCustomCommand* FNameCommand       = nullptr;
    TCustomCommand* FTimeCommand       = nullptr;
    TCustomCommand* FOTimCommand       = nullptr;
    TCustomCommand* FExcludeAllCommand = nullptr;
    TCustomCommand* FExcludeCommand    = nullptr;
    TCustomCommand* FIncludeAllCommand = nullptr;
    TCustomCommand* FIncludeCommand    = nullptr;
};

// The base of the commands that change the protocol's game-mode state.
class TWinBoardProtocolCommand : public TEngineCommand {
public:
    using TEngineCommand::TEngineCommand;

    TWinBoardProtocol* WinBoardProtocol() const { return FWinBoardProtocol; }
    void               SetWinBoardProtocol(TWinBoardProtocol* AValue) { FWinBoardProtocol = AValue; }

private:
    TWinBoardProtocol* FWinBoardProtocol = nullptr;  // not owned
};
}  // namespace app
