/*
 * Declares the command objects that TWinBoardProtocol::Initialize registers, and two parsers for
 * numbers and clock times. The base class decides what a command can reach: those derived from
 * TWinBoardProtocolCommand are handed the protocol after construction because they share its
 * game-mode state, while the others are added without it. post and nopost take the protocol's
 * output in their constructors instead. The work sits in Execute, in ExecuteNoParam for the
 * commands derived from TSimpleEngineCommand, or is left to the base class where neither is
 * declared.
 */
#pragma once

#include <cstdint>
#include <string>

#include "protocols/uCommonProtocol.h"
#include "protocols/winboard/uWinBoardProtocol.h"
#include "support/uMainTimer.h"

namespace app {
// The WinBoard commands. Each runs on the reader thread and reports failures by raising; the
// console engine writes them as "Error (Command <name>: …)".

// The numbers level, st, time and otim take: an arithmetic expression ("." decimals); ADefault
// when it yields none. Raises EConvertError with the reader's messages, also for a value outside
// [AMinimal, AMaximal].
double ReadWinBoardNumber(const std::string& AText, double AMinimal, double AMaximal, double ADefault);
// A clock time "[[[days:]hours:]minutes:]seconds" read from the right, clamped to 0 … 365 days;
// what can be read is used, without messages.
TTimeSpan ReadWinBoardClockTime(const std::string& AText);

// --- game control ------------------------------------------------------------------------------

class TProtoVerCommand final : public TWinBoardProtocolCommand {
public:
    // The protocol is not known yet while a constructor of this family runs: Initialize calls
    // SetWinBoardProtocol only on the finished object, so nothing here may depend on it.
    TProtoVerCommand();
    std::string GetSyntax() const override { return "[Protocol Version]"; }
    void        Execute(const std::string& AParameters) override;
};

// A new game must not inherit a move that a fault still holds. The output's DropMove clears the
// held lines together with a fault that was planned but not yet used.
class TNewCommand final : public TWinBoardProtocolCommand {
public:
    TNewCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// The GUI's answer to a feature line. No Execute is declared, so the base class's handling applies
// and the feature name is not looked at here.
class TAcceptedCommand final : public TEngineCommand {
public:
    TAcceptedCommand();
    std::string GetSyntax() const override { return ""; }
};

// Like accepted, it leaves Execute to its base, so a refused feature changes nothing in this
// class.
class TRejectedCommand final : public TEngineCommand {
public:
    TRejectedCommand();
    std::string GetSyntax() const override { return ""; }
};

class TVariantCommand final : public TWinBoardProtocolCommand {
public:
    TVariantCommand();
    std::string GetSyntax() const override { return "[VariantName]"; }
    void        Execute(const std::string& AParameters) override;
};

class TRandomCommand final : public TSimpleEngineCommand {
public:
    TRandomCommand();

protected:
    void ExecuteNoParam() override;
};

// Needs the protocol, not just the engine, because the game mode it touches is shared with the
// other commands of this family.
class TForceCommand final : public TWinBoardProtocolCommand {
public:
    TForceCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// SetAnalyzeMode disables this command while analysis is on and enables it again afterwards, so it
// is meant to be entered only from outside that mode.
class TAnalyzeCommand final : public TWinBoardProtocolCommand {
public:
    TAnalyzeCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// Disabled during analysis, like analyze. A search for a move belongs in
// TWinBoardProtocol::StartSearch, which checks the position, resigns when there is no move and
// supplies a level when none was set.
class TWinBoardGoCommand final : public TWinBoardProtocolCommand {
public:
    TWinBoardGoCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// The mirror image of analyze and go: Initialize registers it disabled, and SetAnalyzeMode enables
// it only while analysis is on.
class TWinBoardExitCommand final : public TWinBoardProtocolCommand {
public:
    TWinBoardExitCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

class TPlayOtherCommand final : public TWinBoardProtocolCommand {
public:
    TPlayOtherCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// The form of a move with a command word in front. A bare move has none and is tried by
// TWinBoardProtocol::UnknownCommand instead.
class TUserMoveCommand final : public TWinBoardProtocolCommand {
public:
    TUserMoveCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// Also writes the lines of a move a fault holds until now.
class TQuestionMarkCommand final : public TWinBoardProtocolCommand {
public:
    TQuestionMarkCommand();
    std::string GetSyntax() const override { return ""; }
    // Held lines go out through the output's MoveNow. It must be called without the output lock,
    // because it first ends the late lines' thread, which takes that lock.
    void        Execute(const std::string& AParameters) override;
};

class TUndoCommand final : public TWinBoardProtocolCommand {
public:
    TUndoCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// Takes back one move of each side, so the same side is to move afterwards, whereas undo takes
// back a single ply and changes the side.
class TRemoveCommand final : public TWinBoardProtocolCommand {
public:
    TRemoveCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// A position the engine refuses has a lasting effect: while PositionRefused holds, StartSearch
// raises an error and AnalyzeAgain does nothing.
class TSetBoardCommand final : public TWinBoardProtocolCommand {
public:
    TSetBoardCommand();
    std::string GetSyntax() const override { return "[FEN]"; }
    void        Execute(const std::string& AParameters) override;
};

class TResultCommand final : public TEngineCommand {
public:
    TResultCommand();
    std::string GetSyntax() const override { return "[ResultCode Comment]"; }
    void        Execute(const std::string& AParameters) override;
};

// The output has no separate line for accepting: AcceptDraw and OfferDraw both write "offer draw",
// and the GUI tells them apart by whether an offer is open.
class TDrawCommand final : public TSimpleEngineCommand {
public:
    TDrawCommand();

protected:
    void ExecuteNoParam() override;
};

class TPauseCommand final : public TSimpleEngineCommand {
public:
    TPauseCommand();

protected:
    void ExecuteNoParam() override;
};

class TResumeCommand final : public TSimpleEngineCommand {
public:
    TResumeCommand();

protected:
    void ExecuteNoParam() override;
};

// --- clocks and limits -------------------------------------------------------------------------

class TLevelCommand final : public TEngineCommand {
public:
    TLevelCommand();
    std::string GetSyntax() const override { return "[RemainMoves BaseTimeInMinutes TimeIncrementInSeconds]"; }
    // The units differ within one line: going by the syntax text, "40 5 2" means 40 moves in 5
    // minutes (300 s) with 2 s added per move.
    void        Execute(const std::string& AParameters) override;
};

// Counts seconds, while time and otim count centiseconds: 30 s is "st 30" here but "time 3000"
// there.
class TStCommand final : public TEngineCommand {
public:
    TStCommand();
    std::string GetSyntax() const override { return "[exact time per move in seconds]"; }
    void        Execute(const std::string& AParameters) override;
};

// When neither this command nor level or st has set a limit, StartSearch falls back to a depth of
// 1.
class TSdCommand final : public TEngineCommand {
public:
    TSdCommand();
    std::string GetSyntax() const override { return "[maximal depth]"; }
    void        Execute(const std::string& AParameters) override;
};

class TNpsCommand final : public TEngineCommand {
public:
    TNpsCommand();
    std::string GetSyntax() const override { return "[NodeRate]"; }
    void        Execute(const std::string& AParameters) override;
};

// time (the engine's clock) and otim (the opponent's), in centiseconds.
class TTimeCommand final : public TEngineCommand {
public:
    TTimeCommand();
    // The empty text does not mean that the command takes nothing: the centiseconds arrive in
    // AParameters.
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

class TOTimCommand final : public TEngineCommand {
public:
    TOTimCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// --- information and settings ------------------------------------------------------------------

class TPingCommand final : public TWinBoardProtocolCommand {
public:
    TPingCommand();
    std::string GetSyntax() const override { return "[Id]"; }
    // The pong is a point where the slow-engine faults strike, so DelayWinBoardReply has to run
    // before the line is written. The wait blocks the reader thread.
    void        Execute(const std::string& AParameters) override;
};

class THintCommand final : public TSimpleEngineCommand {
public:
    THintCommand();

protected:
    void ExecuteNoParam() override;
};

class TBkCommand final : public TSimpleEngineCommand {
public:
    TBkCommand();

protected:
    void ExecuteNoParam() override;
};

// xboard sends hard and easy with every game; the engine does not ponder either way.
class THardCommand final : public TSimpleEngineCommand {
public:
    THardCommand();

protected:
    void ExecuteNoParam() override { }
};

// The empty body makes the word a valid command without effect, so it raises nothing in the middle
// of a game.
class TEasyCommand final : public TSimpleEngineCommand {
public:
    TEasyCommand();

protected:
    void ExecuteNoParam() override { }
};

class TPostCommand final : public TSimpleEngineCommand {
public:
    // Keeps a reference and owns nothing, so the output must outlive the command. The protocol
    // passes its own FOutput.
    explicit TPostCommand(TWinBoardEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TWinBoardEngineOutput& FOutput;  // the protocol's
};

// Switches off the thinking lines alone: DrawAMoves tests the flag, while moves, errors and
// comments are written regardless.
class TNoPostCommand final : public TSimpleEngineCommand {
public:
    explicit TNoPostCommand(TWinBoardEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TWinBoardEngineOutput& FOutput;  // the protocol's
};

class TNameCommand final : public TEngineCommand {
public:
    TNameCommand();
    std::string GetSyntax() const override { return "[UserName]"; }
    void        Execute(const std::string& AParameters) override;
};

class TRatingCommand final : public TEngineCommand {
public:
    TRatingCommand();
    std::string GetSyntax() const override { return "[OwnRating OpponentRating]"; }
    void        Execute(const std::string& AParameters) override;
};

// Declares no Execute, so the host name is not read in this class.
class TICSCommand final : public TEngineCommand {
public:
    TICSCommand();
    std::string GetSyntax() const override { return "[HostName]"; }
};

class TComputerCommand final : public TSimpleEngineCommand {
public:
    TComputerCommand();

protected:
    void ExecuteNoParam() override;
};

// The value is optional in the syntax because a button option, which WinBoardOptionFeature can
// declare, has none to send.
class TOptionCommand final : public TCommonSetOptionCommand {
public:
    TOptionCommand();
    std::string GetSyntax() const override { return "Name[=Value]"; }
    void        Execute(const std::string& AParameters) override;
};

// The answer is the output's DrawNodes: a "stat01:" line, or an error line when there is no
// analysis to report on.
class TDotCommand final : public TSimpleEngineCommand {
public:
    TDotCommand();

protected:
    void ExecuteNoParam() override;
};

// --- root-move filter --------------------------------------------------------------------------

// exclude and include take one move, or "all" as xboard sends it.
class TExcludeCommand final : public TWinBoardProtocolCommand {
public:
    TExcludeCommand();
    std::string GetSyntax() const override { return "[Move]"; }
    void        Execute(const std::string& AParameters) override;
};

class TIncludeCommand final : public TWinBoardProtocolCommand {
public:
    TIncludeCommand();
    std::string GetSyntax() const override { return "[Move]"; }
    void        Execute(const std::string& AParameters) override;
};

// A command of its own for what exclude also takes as the parameter "all"; the two spellings
// should keep the same effect.
class TExcludeAllCommand final : public TWinBoardProtocolCommand {
public:
    TExcludeAllCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

class TIncludeAllCommand final : public TWinBoardProtocolCommand {
public:
    TIncludeAllCommand();
    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

// --- recognised but refused --------------------------------------------------------------------

class TMemoryCommand final : public TUnsupportedCommand {
public:
    // A registered command is not yet a supported one: TWinBoardProtocol::Supported also asks
    // IsUnsupported, so a non-null pointer alone proves nothing.
    TMemoryCommand();
};

class TCoresCommand final : public TUnsupportedCommand {
public:
    TCoresCommand();
};

// Positions are set up with setboard; this older way is known by name but refused.
class TEditCommand final : public TUnsupportedCommand {
public:
    TEditCommand();
};

class TSetScoreCommand final : public TUnsupportedCommand {
public:
    TSetScoreCommand();
};

class TEGTPathCommand final : public TUnsupportedCommand {
public:
    TEGTPathCommand();
};
}  // namespace app
