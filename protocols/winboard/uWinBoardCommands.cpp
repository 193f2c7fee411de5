/*
 * Carries out the commands of the WinBoard (xboard) protocol: their text becomes calls on the
 * internal engine, the protocol object and the engine output. An Execute runs its base class
 * first, then reads its parameters and changes state; bad input mostly raises an exception, while
 * an illegal user move is answered to the GUI instead. What follows a change of the board hangs on
 * shared flags: AutoPlay and AnalyzeMode in the protocol, PositionRefused in the engine. Clock
 * commands put a level into the level manager, and the depth and node rate limits go to the stop
 * manager, so both kinds can hold together for the next search.
 */
#include "protocols/winboard/uWinBoardCommands.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "engine/uInternalEngine.h"
#include "expressions/uBigDecimal.h"
#include "expressions/uMathExpressionParser.h"
#include "game/uPosition.h"
#include "protocols/search/uInfiniteLevel.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMoveTimeLevel.h"
#include "protocols/search/uStopManager.h"
#include "protocols/search/uTimeControlLevel.h"
#include "protocols/winboard/uWinBoardEngineOutput.h"
#include "protocols/winboard/uWinBoardFaults.h"
#include "protocols/winboard/uWinBoardFeatures.h"
#include "protocols/winboard/uXBoardGames.h"
#include "shell/uArguments.h"
#include "support/uErrors.h"
#include "support/uProjectInfo.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// Tests the text as it comes, without trimming, so a single blank already counts as a parameter.
// The callers run it before they change anything of their own, which leaves the state as it was
// when the command is refused.
void RefuseParameters(const std::string& AParameters)
{
    if (!AParameters.empty())
        throw EArgumentException("No parameters required.");
}

// Ten years of 365 days: 10 * 365 * 86400 = 315360000 seconds. It bounds the clock readers below,
// which scale it to their own unit.
constexpr double cTenYearsSeconds = 315360000.0;

// The remaining time of time and otim: centiseconds, "214748364.7" being xboard's "no clock".
TTimeSpan ReadClock(const std::string& AParameters, const char* AExpected)
{
    const std::string text = Trim(AParameters);
    // An empty text is an error here, since the number reader would otherwise be left to its
    // default of 0, a clock that has run out.
    if (text.empty())
        throw EParseError({AExpected}, "");
    // Compared as text before any number is read, so only this exact spelling counts as "no
    // clock". The engine then gets a finite 15 minutes to plan with.
    if (text == "214748364.7")
        return MsToTicks(15 * 60 * 1000);
    // The bounds are ten years in centiseconds, hence the factor 100. Negative values are let in
    // because a clock may already have run over.
    const double centiseconds = ReadWinBoardNumber(text, -100.0 * cTenYearsSeconds, 100.0 * cTenYearsSeconds, 0);
    // A centisecond is 10 ms, so "1234" gives 12340 ms. Zero and negative clocks become 0 before
    // the cast, as a negative value must not reach the unsigned type.
    return centiseconds <= 0 ? 0 : MsToTicks(static_cast<std::uint64_t>(std::llround(centiseconds * 10.0)));
}

// level's base time (minutes) or increment (seconds); a text with ":" is a clock time.
TTimeSpan ReadLevelTime(const std::string& AText, bool ABase)
{
    // The colon decides before ABase is looked at, so "0:30" means the same time as base and as
    // increment.
    if (AText.find(':') != std::string::npos)
        return ReadWinBoardClockTime(AText);
    // The base is bounded by 5256000 minutes, which is the same ten years as cTenYearsSeconds.
    // Both branches end in seconds: a base of "5" gives 300, an increment of "0.5" stays 0.5. An
    // empty text falls back to the default of 0.
    const double value = ABase ? ReadWinBoardNumber(AText, 0, 5256000, 0) * 60.0
                               : ReadWinBoardNumber(AText, 0, cTenYearsSeconds, 0);
    // Rounded only after the step to milliseconds, so fractions of a second survive: 0.5 becomes
    // 500 ms.
    return MsToTicks(static_cast<std::uint64_t>(std::llround(value * 1000.0)));
}
}  // namespace

// The one place where the time commands read their numbers: the expression language.
double ReadWinBoardNumber(const std::string& AText, double AMinimal, double AMaximal, double ADefault)
{
    // The order of the arguments changes here: this function takes minimum, maximum, default, but
    // the expression reader wants minimum, default, maximum. Swapping the last two would turn the
    // upper bound into the default.
    return ReadNumberExpression(AText, false, BigDecimal::FromDouble(AMinimal), BigDecimal::FromDouble(ADefault),
                                BigDecimal::FromDouble(AMaximal))
        .ToDouble();
}

// Reads the clock form of a time, such as the base time of level when it holds a colon.
TTimeSpan ReadWinBoardClockTime(const std::string& AText)
{
    // Longer times are cut to 365 days rather than refused. The ULL keeps the product in 64 bits,
    // as 31536000000 ms does not fit into 32.
    return std::min(ReadTimeExpression(AText, false), MsToTicks(365ULL * 86400 * 1000));
}


// --- protover ----------------------------------------------------------------------------------

TProtoVerCommand::TProtoVerCommand() : TWinBoardProtocolCommand("TProtoVerCommand")
{
    SetDescription("Set protocol version and get engine features and options.");
}

// Answers in two batches: first all features and options, then done=1 alone. The GUI may go on as
// soon as it sees done=1, so whatever it must know has to be written before that.
void TProtoVerCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    TWinBoardProtocol& protocol = *WinBoardProtocol();
    TInternalEngine&   engine   = *InternalEngine();
    std::size_t        index    = 0;
    // The version is stored before the first feature is worked out. ReadProtocolNumber moves index
    // along the text, so it has to start at 0.
    protocol.SetProtocolVersion(ReadProtocolNumber(AParameters, index));
    // Features that depend on a command ask the protocol about that command, so the announcement
    // follows the command set and need not be edited by hand.
    auto supported = [&](const TCustomCommand* ACommand) { return protocol.Supported(ACommand); };

    TWinBoardFeatures features;
    // In the WinBoard protocol done=0 asks the GUI to wait beyond its usual timeout until done=1
    // arrives. It therefore goes first.
    features.Add("done", false);
    features.Add("myname", ProductName() + " " + ProductVersion());
    features.Add("debug", true);
    // With sigint and sigterm off the GUI sends no such signals to the engine process, and with
    // san off it sends moves in coordinate form.
    features.Add("sigint", false);
    features.Add("sigterm", false);
    features.Add("san", false);
    features.Add("reuse", true);
    features.Add("highlight", false);
    features.Add("setboard", supported(protocol.SetBoardCommand()));
    features.Add("ping", supported(protocol.PingCommand()));
    features.Add("memory", supported(protocol.MemoryCommand()));
    features.Add("smp", supported(protocol.CoresCommand()));
    features.Add("usermove", supported(protocol.UserMoveCommand()));
    features.Add("draw", supported(protocol.DrawCommand()));
    // One feature stands for a pair of commands here: pause without resume would leave the engine
    // stuck, so both must be supported. The same holds for analyze with exit, and for time with
    // otim.
    features.Add("pause", supported(protocol.PauseCommand()) && supported(protocol.ResumeCommand()));
    features.Add("nps", supported(protocol.NpsCommand()));
    features.Add("analyze", supported(protocol.AnalyzeCommand()) && supported(protocol.ExitCommand()));
    // The GUI takes this feature as leave to use the whole exclusion filter, so a single
    // unsupported command of the four turns it off.
    features.Add("exclude", supported(protocol.ExcludeAllCommand()) && supported(protocol.ExcludeCommand())
                                && supported(protocol.IncludeAllCommand()) && supported(protocol.IncludeCommand()));
    features.Add("setscore", supported(protocol.SetScoreCommand()));
    features.Add("playother", supported(protocol.PlayOtherCommand()));
    features.Add("ics", supported(protocol.ICSCommand()));
    features.Add("name", supported(protocol.NameCommand()));
    features.Add("colors", false);
    features.Add("time", supported(protocol.TimeCommand()) && supported(protocol.OTimCommand()));
    features.Add("variants", GameVariants().ToWinBoardString());
    // Each defined option becomes one "option" feature. A missing entry raises before the export
    // below, so in that case not even the features collected so far are written.
    for (std::size_t i = 0; i < engine.Options().DefinedCount(); ++i) {
        const TCustomArgument* option = engine.Options().Get(i);
        if (option == nullptr)
            throw ENotSupportedException("Argument.");
        features.Add("option", WinBoardOptionFeature(*option));
    }
    features.ExportToEngineOutput(*engine.Output());
    // An optional line of text, written after the features and ahead of done=1, while the GUI is
    // still waiting.
    if (const std::optional<std::string> text = TextBeforeHandshake(engine.FaultModes())) {
        TWriteBracket bracket(*engine.Output());
        engine.Output()->WriteLine(*text, ccInfo);
    }
    // Has to stand before the write it names. TPingCommand calls the same function ahead of its
    // pong, with false as the second argument.
    DelayWinBoardReply(protocol, true, "feature done=1");
    // A separate collection, because the first one has already been exported and adding to it
    // would send its features twice.
    TWinBoardFeatures done;
    done.Add("done", true);
    done.ExportToEngineOutput(*engine.Output());
}

// --- new, variant, force, playother ------------------------------------------------------------

TNewCommand::TNewCommand() : TWinBoardProtocolCommand("TNewCommand")
{
    SetDescription("Reset the board to the standard chess starting position. Leave force mode.");
}

// Brings the engine back to a known state for the next game: levels, variant, position, root-move
// filter, depth cap, and the flags that other commands have left behind.
void TNewCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    TInternalEngine& engine = *InternalEngine();
    engine.LevelManager().ResetLevels();
    // xboard sends variant only for a game other than chess: a new game is chess until then.
    if (GameVariants().Count() > 0)
        engine.SetGameVariant(GameVariants().Items(0));
    // Comes after the change of variant, so that the start position is that of the new game's
    // variant and not of the one played before.
    engine.SetStartPos();
    // The filter names moves of the old position and would otherwise restrict the first search of
    // the new game.
    engine.RootMoves().Clear();
    // sd holds for one game: the cap of a fresh stop manager again.
    engine.StopManager().SetLevelMaxDepth(TStopManager().LevelMaxDepth());
    // Leaves force mode: from here on a usermove starts a search for the reply.
    WinBoardProtocol()->SetAutoPlay(true);
    InternalEngine()->SetPositionRefused(false);
    WinBoardProtocol()->Output().DropMove();
}

TAcceptedCommand::TAcceptedCommand() : TEngineCommand("TAcceptedCommand")
{
    SetDescription("May be sent in reply to the \"feature\" command.");
}

TRejectedCommand::TRejectedCommand() : TEngineCommand("TRejectedCommand")
{
    SetDescription("May be sent in reply to the \"feature\" command.");
}

TVariantCommand::TVariantCommand() : TWinBoardProtocolCommand("TVariantCommand")
{
    SetDescription("Set specified game variant.");
}

// Switches the rules and then the board. An unknown name raises before the engine is touched, so
// the old variant and position stay in force.
void TVariantCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    std::size_t       index   = 0;
    // Only the first word is taken as the name; text behind it is not read.
    const std::string name    = ReadWord(AParameters, index);
    TGameVariant*     variant = GameVariants().FindByName(name);
    if (variant == nullptr)
        throw EParseError({"VariantName"}, name);
    TInternalEngine& engine = *InternalEngine();
    engine.SetGameVariant(variant);
    engine.SetPositionRefused(false);
    // xboard plays the game by its own rules from its own start, without a setboard.
    const TXBoardGame& xboard = variant->XBoard();
    if (!xboard.StartPosition.empty())
        engine.SetPositionFromString(xboard.StartPosition);
    // For a game that xboard does not play by its own rules, the setup lines are sent as commands,
    // in the order in which they are returned, after the engine has its new variant and position.
    if (!xboard.OwnRules)
        for (const std::string& line : WinBoardSetupLines(*variant))
            WinBoardProtocol()->Output().Command(line);
}

TRandomCommand::TRandomCommand() : TSimpleEngineCommand("TRandomCommand")
{
    SetDescription("Toggles \"random\" mode. The \"new\" command sets random mode off.");
}

void TRandomCommand::ExecuteNoParam()
{
    // Changes the engine's common option itself and keeps no flag in the command, so the current
    // value is read anew on each toggle.
    TSwitchArgument& random = InternalEngine()->CommonOptions().RandomPlay();
    random.SetValue(!random.Value());
}

TForceCommand::TForceCommand() : TWinBoardProtocolCommand("TForceCommand")
{
    SetDescription("Set the engine to play neither color (\"force mode\"). Stop clocks. The engine should check "
                   "that moves received in force mode are legal and made in the proper turn, but should not think, "
                   "ponder, or make moves of its own.");
}

// Only clears AutoPlay. TUserMoveCommand then still plays the moves it receives on the board, but
// starts no search for a reply.
void TForceCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    WinBoardProtocol()->SetAutoPlay(false);
}

TPlayOtherCommand::TPlayOtherCommand() : TWinBoardProtocolCommand("TPlayOtherCommand")
{
    SetDescription("Leave force mode and set the engine to play the color that is not on move. Associate the "
                   "opponent's clock with the color that is on move, the engine's clock with the color that is not "
                   "on move. Start the opponent's clock. If pondering is enabled, the engine should begin pondering. "
                   "If the engine later receives a move, it should start thinking and eventually reply.");
}

// Sets the flag without starting a search, since the opponent is on move; the next usermove starts
// one.
void TPlayOtherCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    WinBoardProtocol()->SetAutoPlay(true);
}

// --- go, analyze, exit, usermove ---------------------------------------------------------------

TWinBoardGoCommand::TWinBoardGoCommand() : TWinBoardProtocolCommand("TWinBoardGoCommand")
{
    // The command word is given explicitly because the class name carries a prefix that is not
    // part of it.
    SetShortcut("Go");
    SetDescription("Leave force mode and set the engine to play the color that is on move. Associate the engine's "
                   "clock with the color that is on move, the opponent's clock with the color that is not on move. "
                   "Start the engine's clock. Start thinking and eventually make a move.");
}

// Searches for the side on move. A call with parameters is refused before AutoPlay changes, so it
// does not end force mode.
void TWinBoardGoCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    WinBoardProtocol()->SetAutoPlay(true);
    // Set before the search starts, so that the move found is also played on the engine's own
    // board. Without it the board would fall one move behind the GUI's.
    InternalEngine()->SetDoMoveAfterStop(true);
    WinBoardProtocol()->StartSearch();
}

TAnalyzeCommand::TAnalyzeCommand() : TWinBoardProtocolCommand("TAnalyzeCommand") { SetDescription("Enter analyze mode."); }

void TAnalyzeCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    TWinBoardProtocol& protocol = *WinBoardProtocol();
    // AutoPlay stays off after exit, which does not set it again. Moves received later are
    // therefore not answered until go, playother or new.
    protocol.SetAutoPlay(false);
    protocol.SetAnalyzeMode(true);
    // Both flags are already set when this raises. A later setboard that is accepted clears the
    // refusal and calls AnalyzeAgain, so analysis can still begin without a second analyze.
    if (InternalEngine()->PositionRefused())
        protocol.StartSearch();  // raises: there is no position to analyse
    protocol.AnalyzeAgain();
}

TWinBoardExitCommand::TWinBoardExitCommand() : TWinBoardProtocolCommand("TWinBoardExitCommand")
{
    SetShortcut("Exit");
    SetDescription("Leave analyze mode.");
}

void TWinBoardExitCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    // Cleared before the search is stopped, so that the end of the search already finds the engine
    // out of analyze mode.
    WinBoardProtocol()->SetAnalyzeMode(false);
    InternalEngine()->Stop();
    // Without this the level manager would keep treating later searches as endless analysis in
    // place of using the clock.
    InternalEngine()->LevelManager().SetInfiniteAnalysis(false);
}

TUserMoveCommand::TUserMoveCommand() : TWinBoardProtocolCommand("TUserMoveCommand") { SetDescription("Do specified move or moves."); }

// Plays one or more moves separated by blanks, then picks what follows: fresh analysis in analyze
// mode, a search for the reply if AutoPlay is set, or nothing in force mode.
void TUserMoveCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    TInternalEngine&   engine   = *InternalEngine();
    TWinBoardProtocol& protocol = *WinBoardProtocol();
    // Excluded moves belong to the position before this command. The filter is dropped before the
    // first move is tried, so it is gone even if that move is refused.
    engine.RootMoves().Clear();
    std::size_t index = 0;
    // ReadWord moves index forward, and an empty word marks the end of the text.
    for (std::string move = ReadWord(AParameters, index); !move.empty(); move = ReadWord(AParameters, index)) {
        try {
            engine.DoMove(move);
        } catch (const EError& e) {
            // The moves before it stay played; the GUI takes this one back.
            engine.SetPositionRefused(true);
            // The refusal is reported to the GUI as a reply and not raised.
            WinBoardProtocol()->Output().IllegalMove(move, e.what());
            // Leaves before the flag is cleared below, so neither analysis nor a reply is started
            // from a board that no longer matches the GUI's.
            return;
        }
    }
    engine.SetPositionRefused(false);
    // Analyze mode is asked first: while it is on, the engine must not answer with a move of its
    // own, whatever AutoPlay says.
    if (protocol.AnalyzeMode()) {
        protocol.AnalyzeAgain();
    } else if (protocol.AutoPlay()) {
        // As in go, the reply has to be played on the engine's board too, and this must be set
        // before the search begins.
        engine.SetDoMoveAfterStop(true);
        protocol.StartSearch();
    }
}

TQuestionMarkCommand::TQuestionMarkCommand() : TWinBoardProtocolCommand("TQuestionMarkCommand")
{
    SetShortcut("?");
    SetDescription("Stop calculating as soon as possible.");
}

// Asks the running search to end early. Parameters are refused first, so a malformed command does
// not cut the search short.
void TQuestionMarkCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    InternalEngine()->Stop();
    WinBoardProtocol()->Output().MoveNow();
}

TUndoCommand::TUndoCommand() : TWinBoardProtocolCommand("TUndoCommand")
{
    SetDescription("Back up one move and only in analyze mode start analyzing.");
}

void TUndoCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    InternalEngine()->Undo();
    // Reached only when Undo did not raise. The GUI's board and the engine's are then taken to
    // agree again, so a refusal from an earlier illegal move or setboard no longer holds.
    InternalEngine()->SetPositionRefused(false);
    WinBoardProtocol()->AnalyzeAgain();
}

TRemoveCommand::TRemoveCommand() : TWinBoardProtocolCommand("TRemoveCommand")
{
    SetDescription("Retract a move. It sends this command only when the user is on move.");
}

// Takes back two moves, so that the same side is on move as before.
void TRemoveCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    // Both moves or neither.
    TInternalEngine& engine = *InternalEngine();
    // Checked ahead of the first Undo: with one move on the stack the command fails and the board
    // stays as it is.
    if (engine.MoveStackCount() < 2)
        throw EError("Fewer than two moves to take back.");
    // Saved for the case that the first Undo works and the second raises. The restore below then
    // brings the first move back, and the error is passed on unchanged.
    engine.SaveGameState();
    try {
        engine.Undo();
        engine.Undo();
    } catch (...) {
        engine.RestoreGameState();
        throw;
    }
    engine.SetPositionRefused(false);
    WinBoardProtocol()->AnalyzeAgain();
}

TSetBoardCommand::TSetBoardCommand() : TWinBoardProtocolCommand("TSetBoardCommand") { SetDescription("Set up position."); }

// Sets the position and records whether it was accepted. A refusal leaves PositionRefused set, and
// a search is then denied until another command, such as new, undo or a valid setboard, clears it.
void TSetBoardCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    // The check for an empty text lies inside the try as well, so a missing position marks the
    // board as refused just as an unreadable one does.
    try {
        // The position reader takes an empty text for "nothing to change".
        if (Trim(AParameters).empty())
            throw EParseError({"FEN"}, "");
        // A setboard ends the exclusion filter even when its text is refused.
        InternalEngine()->RootMoves().Clear();
        // The GUI's text is first adapted to the current variant, since xboard's notation can
        // differ from what the position reader takes. That is why variant has to come before
        // setboard.
        InternalEngine()->SetPositionFromString(XBoardPositionText(*InternalEngine()->GameVariant(), AParameters));
    } catch (const EError&) {
        InternalEngine()->SetPositionRefused(true);
        // Raised again after the flag is set, so that the caller still learns the reason.
        throw;
    }
    InternalEngine()->SetPositionRefused(false);
    WinBoardProtocol()->AnalyzeAgain();
}

TResultCommand::TResultCommand() : TEngineCommand("TResultCommand")
{
    SetDescription("When detects that the game has ended by rule. ResultCode is a PGN result code (1-0, 0-1, or "
                   "1/2-1/2), and comment is the reason. Here \"by rule\" means that the game is definitely over because "
                   "of what happened on the board. In normal chess, this includes checkmate, stalemate, triple "
                   "repetition, the 50 move rule, or insufficient material; it does not include loss on time or the "
                   "like.");
}

// Only stops the search. The result code and its reason are not evaluated here, and board and
// levels stay until new resets them.
void TResultCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    InternalEngine()->Stop();
}

TDrawCommand::TDrawCommand() : TSimpleEngineCommand("TDrawCommand")
{
    SetDescription("The engine's opponent offers the engine a draw. To accept the draw, send \"offer draw\". To "
                   "decline, ignore the offer (that is, send nothing). If you're playing on ICS, it's possible for "
                   "the draw offer to have been withdrawn by the time you accept it, so don't assume the game is over "
                   "because you accept a draw offer. Continue playing until tells you the game is over.");
}

void TDrawCommand::ExecuteNoParam() { InternalEngine()->OpponentRequireDraw(); }

TPauseCommand::TPauseCommand() : TSimpleEngineCommand("TPauseCommand")
{
    SetDescription("Puts the engine into a special state where it does not think, ponder, or otherwise consume "
                   "significant CPU time. The current thinking or pondering (if any) is suspended and both player's "
                   "clocks are stopped. The only command that the interface may send to the engine while it is in the "
                   "paused state is \"resume\". The paused thinking or pondering (if any) resumes from exactly where it "
                   "left off, and the clock of the player on move resumes running from where it stopped.");
}

void TPauseCommand::ExecuteNoParam() { InternalEngine()->Pause(); }

TResumeCommand::TResumeCommand() : TSimpleEngineCommand("TResumeCommand") { SetDescription("Wake up engine from pause mode."); }

void TResumeCommand::ExecuteNoParam() { InternalEngine()->Resume(); }

// --- clocks and limits -------------------------------------------------------------------------

TLevelCommand::TLevelCommand() : TEngineCommand("TLevelCommand")
{
    SetDescription("In conventional clock mode, every time control period is the same. That is, if the time control "
                   "is 40 moves in 5 minutes, then after each side has made 40 moves, they each get an additional 5 "
                   "minutes, and so on, ad infinitum.");
}

// Reads moves per period, base time and increment. "40 5 0" gives 40 moves, 300000 ms and no
// increment; "0 2:30 12" gives a move count of 0, two and a half minutes, and 12 seconds for each
// move.
void TLevelCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    std::size_t        index = 0;
    const std::int64_t moves = ReadProtocolNumber(AParameters, index);
    const std::string  base  = ReadWord(AParameters, index);
    // Without an increment there is none (not the reader's default of ten years).
    const std::string increment = ReadWord(AParameters, index);
    auto level = std::make_unique<TTimeControlLevel>();
    // A negative count becomes 0 ahead of the cast, which would otherwise turn it into a huge
    // unsigned number. In the protocol 0 means that the base time is for the whole game.
    level->SetMoveCount(moves > 0 ? static_cast<std::uint64_t>(moves) : 0);
    // The two setters are easily confused: SetIncrementTime takes the base time, which is granted
    // anew for each period, while SetMoveIncrementTime takes the increment for each move.
    level->SetIncrementTime(ReadLevelTime(base, true));
    level->SetMoveIncrementTime(ReadLevelTime(increment, false));
    level->SetFreeTime(0);
    level->SetMoveIndex(0);
    level->SetAnalysisInfo(InternalEngine()->AnalysisInfo());
    // The level is handed over only when it is complete. A number that cannot be read raises
    // earlier and leaves the former level in place.
    InternalEngine()->LevelManager().SetMyLevel(std::move(level));
}

TStCommand::TStCommand() : TEngineCommand("TStCommand") { SetDescription("Set an exact number of seconds per move."); }

void TStCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // The reader below has a default of 1, so without this check an empty st would silently mean
    // one second per move.
    if (Trim(AParameters).empty())
        throw EParseError({"exact time per move in seconds"}, "");
    // At most 86400 seconds, one day per move. Fractions are allowed: "2.5" becomes 2500 ms.
    const double seconds = ReadWinBoardNumber(AParameters, 0, 86400, 1);
    auto         level   = std::make_unique<TMoveTimeLevel>();
    level->SetValueType(lvtEqual);
    level->SetValue(MsToTicks(static_cast<std::uint64_t>(std::llround(seconds * 1000.0))));
    level->SetAnalysisInfo(InternalEngine()->AnalysisInfo());
    // Takes the place of a level set earlier by level, as there is one level for the engine's
    // side. The depth cap of sd is kept elsewhere and stays.
    InternalEngine()->LevelManager().SetMyLevel(std::move(level));
}

TSdCommand::TSdCommand() : TEngineCommand("TSdCommand")
{
    SetDescription("The engine should limit its thinking to DEPTH ply. The commands \"level\" or \"st\" and \"sd\" can "
                   "be used together in an orthogonal way. If both are issued, the engine should observe both "
                   "limitations: In the protocol, the \"sd\" command isn't a time control. It doesn't say that your "
                   "engine has unlimited time but must search to exactly the given depth. It says that you should pay "
                   "attention to the time control as normal, but cut off the search at the specified depth even if you "
                   "have time to search deeper.");
}

// Sets a depth cap next to the time control. As the cap lies in the stop manager and not in the
// level, sd and level or st may come in either order and both stay in force.
void TSdCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // ReadProtocolNumber gives 0 for a text without digits, so a missing depth has to be caught
    // here or it would pass as depth 0.
    if (Trim(AParameters).empty())
        throw EParseError({"maximal depth"}, "");
    std::size_t        index = 0;
    const std::int64_t depth = ReadProtocolNumber(AParameters, index);
    // Checked while the number still has 64 bits; the cast to int below could otherwise change a
    // large depth into another value.
    if (depth < 0 || depth > std::numeric_limits<int>::max())
        throw EArgumentOutOfRangeException("Depth " + std::to_string(depth) + " is out of range.");
    TInternalEngine& engine = *InternalEngine();
    engine.StopManager().SetLevelMaxDepth(static_cast<int>(depth));
    // With no time control set, an infinite level is put in so that the depth alone ends the
    // search. An existing level is kept, and a later level or st simply replaces the infinite one.
    if (engine.LevelManager().MyLevel() == nullptr) {
        auto level = std::make_unique<TInfiniteLevel>();
        level->SetAnalysisInfo(engine.AnalysisInfo());
        engine.LevelManager().SetMyLevel(std::move(level));
    }
}

TNpsCommand::TNpsCommand() : TEngineCommand("TNpsCommand")
{
    SetDescription("The engine should not use wall-clock time to make its timing decisions, but an own internal time "
                   "measure based on the number of nodes it has searched.");
}

void TNpsCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    if (Trim(AParameters).empty())
        throw EParseError({"NodeRate"}, "");
    std::size_t        index = 0;
    const std::int64_t rate  = ReadProtocolNumber(AParameters, index);
    // Only negative rates are refused; 0 is passed on to the stop manager like other values.
    if (rate < 0)
        throw EArgumentOutOfRangeException("Node rate " + std::to_string(rate) + " is out of range.");
    InternalEngine()->StopManager().SetLimitNodesPerSecond(static_cast<double>(rate));
}

TTimeCommand::TTimeCommand() : TEngineCommand("TTimeCommand")
{
    SetDescription("Set a clock that always belongs to the engine. N is a number in centiseconds (units of 1/100 "
                   "second). Even if the engine changes to playing the opposite color, this clock remains with the "
                   "engine.");
}

// Updates the engine's remaining time without replacing the level, so moves per period and
// increment stay as they were set. The second argument of ReadClock is only the wording for the
// error on an empty text.
void TTimeCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    InternalEngine()->LevelManager().SetMyRemainTime(ReadClock(AParameters, "your remain time in centi-seconds"));
}

TOTimCommand::TOTimCommand() : TEngineCommand("TOTimCommand")
{
    SetDescription("Set a clock that always belongs to the opponent. N is a number in centiseconds (units of 1/100 "
                   "second). Even if the opponent changes to playing the opposite color, this clock remains with the "
                   "opponent.");
}

// The counterpart of time for the other side. Both clocks are tied to engine and opponent, not to
// a colour, so a change of sides needs no swap.
void TOTimCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    InternalEngine()->LevelManager().SetOpponentRemainTime(ReadClock(AParameters, "opponent time in centi-seconds"));
}

// --- information and settings ------------------------------------------------------------------

TPingCommand::TPingCommand() : TWinBoardProtocolCommand("TPingCommand")
{
    SetDescription("Replies by sending the string pong Id, where Id is the same string received.");
}

void TPingCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    DelayWinBoardReply(*WinBoardProtocol(), false, "pong");
    TEngineOutput& output = *InternalEngine()->Output();
    // Lives until the end of the method and so spans both parts of the line.
    TWriteBracket  bracket(output);
    output.Write("pong ", ccKeyword);
    // The text is sent back exactly as received, neither trimmed nor read as a number, because the
    // GUI uses it to match the pong with its ping.
    output.WriteLine(AParameters, ccValue);
}

THintCommand::THintCommand() : TSimpleEngineCommand("THintCommand") { SetDescription("Asks for a hint."); }

void THintCommand::ExecuteNoParam()
{
    const TAnalysis* line = InternalEngine()->AnalysisInfo()->ActualAnalysis();
    TEngineOutput&   output = *InternalEngine()->Output();
    TWriteBracket    bracket(output);
    output.Write("Hint: ", ccKeyword);
    // The second move of the current line is the hint: for "e2e4 e7e5 g1f3" it is e7e5. With no
    // line, or with one of a single move, the placeholder is written instead, and the size check
    // protects the index.
    output.WriteLine(line != nullptr && line->Moves.size() >= 2 ? line->Moves[1] : std::string("@@@@"), ccValue);
}

TBkCommand::TBkCommand() : TSimpleEngineCommand("TBkCommand") { SetDescription("Show book moves from this position, if any."); }

void TBkCommand::ExecuteNoParam() { InternalEngine()->BookMoves(); }

THardCommand::THardCommand() : TSimpleEngineCommand("THardCommand")
{
    SetDescription("Turn on pondering (thinking on the opponent's time, also known as \"permanent brain\").");
}

TEasyCommand::TEasyCommand() : TSimpleEngineCommand("TEasyCommand")
{
    SetDescription("Turn off pondering (thinking on the opponent's time, also known as \"permanent brain\").");
}

TPostCommand::TPostCommand(TWinBoardEngineOutput& AOutput)
    : TSimpleEngineCommand("TPostCommand"), FOutput(AOutput)
{
    SetDescription("Turn on thinking/pondering output.");
}

// Works on the output handed to the constructor. TNoPostCommand has to be given the same object,
// or it would not undo this.
void TPostCommand::ExecuteNoParam() { FOutput.SetEnabled(true); }

TNoPostCommand::TNoPostCommand(TWinBoardEngineOutput& AOutput)
    : TSimpleEngineCommand("TNoPostCommand"), FOutput(AOutput)
{
    SetDescription("Turn off thinking/pondering output.");
}

void TNoPostCommand::ExecuteNoParam() { FOutput.SetEnabled(false); }

TNameCommand::TNameCommand() : TEngineCommand("TNameCommand") { SetDescription("Informs about engine opponent's name."); }

void TNameCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // Fetches the opponent, changes one field and sets it again, so that rating and type from
    // other commands are kept. rating and computer do the same.
    TOpponent opponent = InternalEngine()->Opponent();
    opponent.Name      = Trim(AParameters);
    InternalEngine()->SetOpponent(opponent);
}

TRatingCommand::TRatingCommand() : TEngineCommand("TRatingCommand")
{
    SetDescription("The chess engine's own rating comes first, and if either opponent is not rated, his rating is "
                   "given as 0.");
}

// Turns the two ratings, the engine's own first, into a contempt value and stores the opponent's
// rating.
void TRatingCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    // Each rating is a number, or "none" (or anything else without digits) for an unknown one: 0.
    std::size_t  index   = 0;
    std::int64_t ratings[2] {};
    for (std::int64_t& rating : ratings) {
        const std::string word = ReadWord(AParameters, index);
        // Starts at 0 for each rating because it counts within the single word, while index runs
        // through the whole parameter text.
        std::size_t       at   = 0;
        rating                 = ReadProtocolNumber(word, at);
    }
    const std::int64_t own = ratings[0], opponent = ratings[1];
    // Contempt depends on which side is stronger, not on the distance: 2400 against 2000 gives
    // -50, 2000 against 2400 gives 50. Equal ratings, or a 0 for unknown on either side, give 0.
    const std::int64_t contempt = own == 0 || opponent == 0 || own == opponent ? 0 : own > opponent ? -50 : 50;
    InternalEngine()->Output()->TellGUIInfo("Contemt value is " + std::to_string(contempt));
    // Overwrites the common option, including a value that was set before by other means.
    InternalEngine()->CommonOptions().ContemptValue().SetValue(contempt);
    TOpponent rated = InternalEngine()->Opponent();
    rated.Elo       = opponent;
    InternalEngine()->SetOpponent(rated);
}

TICSCommand::TICSCommand() : TEngineCommand("TICSCommand")
{
    SetDescription("If HostName is \"-\", the engine is playing against a local opponent; otherwise, the engine is "
                   "playing on an Internet Chess Server (ICS) with the given hostname.");
}

TComputerCommand::TComputerCommand() : TSimpleEngineCommand("TComputerCommand")
{
    SetDescription("The opponent is also a computer chess engine.");
}

void TComputerCommand::ExecuteNoParam()
{
    TOpponent opponent    = InternalEngine()->Opponent();
    opponent.OpponentType = otComputer;
    InternalEngine()->SetOpponent(opponent);
}

TOptionCommand::TOptionCommand() : TCommonSetOptionCommand("TOptionCommand")
{
    SetDescription("Changes the setting of the option \"Name\" defined by the engine (through an earlier feature "
                   "command) to the given \"Value\".");
}

// Splits the text at the first "=", so the value itself may contain further ones: "Path=a=b" gives
// the name "Path" and the value "a=b".
void TOptionCommand::Execute(const std::string& AParameters)
{
    TCommonSetOptionCommand::Execute(AParameters);
    const std::size_t equals = AParameters.find('=');
    // Without "=" the position is npos, and substr then returns the whole text as the name. That
    // is the form used for options without a value, such as buttons.
    const std::string name   = Trim(AParameters.substr(0, equals));
    // Unlike the name, the value is not trimmed, so blanks in it reach the option.
    const std::string value  = equals == std::string::npos ? std::string() : AParameters.substr(equals + 1);
    SetOption(name, value);
}

TDotCommand::TDotCommand() : TSimpleEngineCommand("TDotCommand")
{
    // Given explicitly, as with "?", because a class name cannot spell a punctuation mark.
    SetShortcut(".");
    SetDescription("Get a search status update.");
}

void TDotCommand::ExecuteNoParam()
{
    TInternalEngine& engine = *InternalEngine();
    engine.Output()->DrawNodes();
    // The current line is fetched from the engine only if the option asks for it; the node status
    // above is written in either case.
    if (engine.CommonOptions().ShowCurrLine().Value())
        engine.Output()->DrawCurrLine(engine.GetCurrentLine());
}

// --- root-move filter --------------------------------------------------------------------------

TExcludeCommand::TExcludeCommand() : TWinBoardProtocolCommand("TExcludeCommand") { SetDescription("Exclude \"Move\" for search."); }

void TExcludeCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    // Trimmed so that the comparison with "all" is not upset by blanks around it. The comparison
    // is case-sensitive, and other text is handed on as a move.
    const std::string move = Trim(AParameters);
    if (move == "all")
        InternalEngine()->RootMoves().ExcludeAll();
    else
        InternalEngine()->RootMoves().Exclude(move);
    // The changed filter concerns the root moves, so analysis has to start over to take it into
    // account.
    WinBoardProtocol()->AnalyzeAgain();
}

TIncludeCommand::TIncludeCommand() : TWinBoardProtocolCommand("TIncludeCommand") { SetDescription("Include \"Move\" for search."); }

// Mirror of exclude: the same command text, "all" or a move, puts root moves back into the filter.
void TIncludeCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    const std::string move = Trim(AParameters);
    if (move == "all")
        InternalEngine()->RootMoves().IncludeAll();
    else
        InternalEngine()->RootMoves().Include(move);
    WinBoardProtocol()->AnalyzeAgain();
}

TExcludeAllCommand::TExcludeAllCommand() : TWinBoardProtocolCommand("TExcludeAllCommand")
{
    SetDescription("No moves are possible. After this command call \"Include\" commands.");
}

// Has the effect of exclude with "all", as a command of its own that accepts no text. Moves are
// then let back in one at a time through include.
void TExcludeAllCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    InternalEngine()->RootMoves().ExcludeAll();
    WinBoardProtocol()->AnalyzeAgain();
}

TIncludeAllCommand::TIncludeAllCommand() : TWinBoardProtocolCommand("TIncludeAllCommand")
{
    SetDescription("All moves are possible, default state. After this command call \"Exclude\" commands.");
}

// Drops restrictions from the filter in one step, like include with "all", and starts analysis
// over on the full set of root moves.
void TIncludeAllCommand::Execute(const std::string& AParameters)
{
    TWinBoardProtocolCommand::Execute(AParameters);
    RefuseParameters(AParameters);
    InternalEngine()->RootMoves().IncludeAll();
    WinBoardProtocol()->AnalyzeAgain();
}

// --- unsupported -------------------------------------------------------------------------------

TMemoryCommand::TMemoryCommand() : TUnsupportedCommand("TMemoryCommand")
{
    SetDescription("THow much memory it is allowed to use maximally, in MegaBytes.");
}

TCoresCommand::TCoresCommand() : TUnsupportedCommand("TCoresCommand")
{
    SetDescription("How many CPU cores it is allowed to use maximally.");
}

TEditCommand::TEditCommand() : TUnsupportedCommand("TEditCommand")
{
    SetDescription("The edit command puts the chess engine into a special mode, where it accepts subcommands.");
}

TSetScoreCommand::TSetScoreCommand() : TUnsupportedCommand("TSetScoreCommand")
{
    SetDescription("Instructs the engine to treat future search requests on the current position (also when it is "
                   "encountered inside a larger search tree) upto the given \"Depth\" as if these result is \"Score\" "
                   "centi-Pawn in favor of the side that has the move in this position.");
}

TEGTPathCommand::TEGTPathCommand() : TUnsupportedCommand("TEGTPathCommand")
{
    SetDescription("Which directory (given by the PATH argument) it can find end-game tables of the specified TYPE.");
}
}  // namespace app
