/*
 * Writes the engine's progress, options and results as UCI lines. Each output method opens a write
 * bracket, which guards the state shared with other threads and may be nested. Progress methods
 * compare the engine's current figures with those last written to leave out repeats. A best move
 * takes a longer path: it is altered if a fault was set for it, stored as the held text, and
 * written at once unless a hold applies; otherwise stop, ponderhit, the next command or a timer
 * writes it later.
 */
#include "protocols/uci/uUCIEngineOutput.h"

#include <cmath>
#include <utility>

#include "console/uConsole.h"
#include "engine/analysis/uAnalysisInfo.h"
#include "shell/uArguments.h"
#include "support/uErrors.h"
#include "support/uLog.h"

namespace app {
std::uint64_t RoundedMs(TTimeSpan ATicks)
{
    // Rounds to the nearest millisecond instead of cutting off: 0.0126 seconds give 13, not 12.
    return static_cast<std::uint64_t>(std::llround(TicksToSeconds(ATicks) * 1000.0));
}

TUCIEngineOutput::TUCIEngineOutput() { SetNullMoveStr("0000"); }

// The timer's callback uses this object, so it must not run once the object is gone.
TUCIEngineOutput::~TUCIEngineOutput() { FLateWrite.Cancel(); }

// Gives each line of the message its own prefix, since a GUI would read a bare second line as a
// command. "a\r\nb\n" becomes two lines, "a" and "b": the carriage return is cut and the final
// line end adds no empty line. An empty message still writes the prefix once.
void TUCIEngineOutput::WriteMessageLines(const std::string& APrefix, const std::string& AMessage, TTextType ATextType)
{
    TWriteBracket bracket(*this);
    std::size_t   start = 0;
    do {
        std::size_t end = AMessage.find('\n', start);
        if (end == std::string::npos)
            end = AMessage.size();
        std::size_t length = end - start;
        if (length > 0 && AMessage[end - 1] == '\r')
            --length;
        WriteLine(APrefix + AMessage.substr(start, length), ATextType);
        start = end + 1;
    } while (start < AMessage.size());
}

void TUCIEngineOutput::TellGUIInfo(const std::string& AMessage) { WriteMessageLines("info string ", AMessage, ccInfo); }

void TUCIEngineOutput::TellGUIError(const std::string& AMessage)
{
    WriteMessageLines("info string Error: ", AMessage, ccError);
}

void TUCIEngineOutput::TellGUIDebug(const std::string& AMessage)
{
    WriteMessageLines("info string Debug: ", AMessage, ccDebug);
}

void TUCIEngineOutput::AcceptDraw() { TellGUIInfo("I accept a draw!"); }
void TUCIEngineOutput::OfferDraw() { TellGUIInfo("I offer a draw!"); }

void TUCIEngineOutput::Start()
{
    TWriteBracket bracket(*this);
    // The times count from the start of the search, so 0 means that nothing has been drawn yet.
    // The empty move name makes the first root move differ from the stored one even though its
    // index is 0 as well.
    FLastDrawSelDepthTime = 0;
    FLastDrawMove1Time    = 0;
    FLastDrawSelDepth     = 0;
    FLastCurrentMoveIndex = 0;
    FLastCurrentMove.clear();
}

// Completes an info line begun by the caller, whose bracket must be open, and ends it.
void TUCIEngineOutput::WriteStatusTail()
{
    const TAnalysisInfo& info    = *AnalysisInfo();
    // Read once, so that the time and the speed in one line rest on the same moment.
    const TTimeSpan      elapsed = info.ElapsedTime().Elapsed();
    Write(" time ", ccKeyword);
    Write(std::to_string(RoundedMs(elapsed)), ccValue);
    Write(" nodes ", ccKeyword);
    Write(std::to_string(info.Nodes()), ccValue);
    // Guards the division. 1500 nodes in 2 seconds give 750; in the first instant the field is
    // left out.
    if (elapsed > 0) {
        try {
            const double speed = static_cast<double>(info.Nodes()) / TicksToSeconds(elapsed);
            const auto   nps   = static_cast<std::uint64_t>(std::floor(speed + 0.5));
            Write(" nps ", ccKeyword);
            Write(std::to_string(nps), ccValue);
        } catch (const std::exception& e) {
            MainLogException(e);
        }
    }
    // In thousandths, as UCI wants it: 250 of 1000 entries give 250. The product is formed in
    // floating point, so large counts do not overflow, and a table without entries writes no
    // field.
    if (info.HashPos() != 0) {
        const double fill = std::round(static_cast<double>(info.HashNew()) * 1000.0 / info.HashPos());
        Write(" hashfull ", ccKeyword);
        Write(std::to_string(static_cast<std::int64_t>(fill)), ccValue);
    }
    WriteLine("", ccValue);
}

void TUCIEngineOutput::DrawNodes()
{
    TWriteBracket bracket(*this);
    Write("info", ccKeyword);
    WriteStatusTail();
}

void TUCIEngineOutput::DrawDepth()
{
    TWriteBracket bracket(*this);
    Write("info depth ", ccKeyword);
    Write(std::to_string(AnalysisInfo()->Depth()), ccValue);
    WriteStatusTail();
}

std::uint64_t TUCIEngineOutput::SecondsSince(TTimeSpan ATime) const
{
    // Rounded to whole seconds, so callers that test for 2 are satisfied from 1.5 seconds on. A
    // time not yet passed gives 0, as a negative difference cannot be held in the unsigned result.
    const TTimeSpan now = AnalysisInfo()->ElapsedTime().Elapsed();
    return now <= ATime ? 0 : static_cast<std::uint64_t>(std::floor(TicksToSeconds(now - ATime) + 0.5));
}

void TUCIEngineOutput::WriteCurrentMoveLine()
{
    const TAnalysisInfo& info = *AnalysisInfo();
    if (info.CurrentMoveIndex() == FLastCurrentMoveIndex && info.CurrentMove() == FLastCurrentMove)
        return;
    // "currmove 0000" is no move a GUI can read: before the first root move nothing is sent.
    if (info.CurrentMoveIndex() < 0)
        return;
    // Stored on each write, whoever asked for it: a line sent by OneSecond also puts off the next
    // one from DrawMove1.
    FLastDrawMove1Time    = info.ElapsedTime().Elapsed();
    FLastCurrentMoveIndex = info.CurrentMoveIndex();
    FLastCurrentMove      = info.CurrentMove();
    Write("info currmove ", ccKeyword);
    Write(info.CurrentMove(), ccValue);
    Write(" currmovenumber ", ccKeyword);
    // The engine counts root moves from 0, the protocol from 1.
    WriteLine(std::to_string(info.CurrentMoveIndex() + 1), ccValue);
}

void TUCIEngineOutput::WriteSelDepthLine()
{
    const TAnalysisInfo& info = *AnalysisInfo();
    // Only a new selective depth brings a line; a change of the depth alone does not.
    if (info.SelDepth() == FLastDrawSelDepth)
        return;
    FLastDrawSelDepth     = info.SelDepth();
    FLastDrawSelDepthTime = info.ElapsedTime().Elapsed();
    Write("info depth ", ccKeyword);
    Write(std::to_string(info.Depth()), ccValue);
    Write(" seldepth ", ccKeyword);
    WriteLine(std::to_string(info.SelDepth()), ccValue);
}

void TUCIEngineOutput::DrawMove1()
{
    TWriteBracket bracket(*this);
    // Writing on change takes precedence over the timed setting. With neither switched on nothing
    // is written.
    if (FShowCurrentMoveOnChange)
        WriteCurrentMoveLine();
    else if (FShowCurrentMoveEverySecond && SecondsSince(FLastDrawMove1Time) >= 2)
        WriteCurrentMoveLine();
}

void TUCIEngineOutput::DrawSelDepth()
{
    TWriteBracket bracket(*this);
    if (FShowSelectiveDepthOnChange)
        WriteSelDepthLine();
    else if (FShowSelectiveDepthEverySecond && SecondsSince(FLastDrawSelDepthTime) >= 2)
        WriteSelDepthLine();
}

// Does not test the time since the last line, unlike DrawMove1 and DrawSelDepth; a move or
// selective depth already written is still left out.
void TUCIEngineOutput::OneSecond()
{
    TWriteBracket bracket(*this);
    DrawNodes();
    if (FShowCurrentMoveEverySecond)
        WriteCurrentMoveLine();
    if (FShowSelectiveDepthEverySecond)
        WriteSelDepthLine();
}

void TUCIEngineOutput::ShowBestMove()
{
    // The final node count and time go out before the best move, even when that is then held.
    DrawNodes();
    TWriteBracket        bracket(*this);
    const TAnalysisInfo& info = *AnalysisInfo();
    if (info.BestMove().empty())
        WriteBestMove(FNoBestMoveStr);
    else
        WriteBestMove(info.BestMove(), info.PonderMove());
}

// Takes the same path as a real move. TGoCommand has released the old best move and its holds by
// then, so this answer is not kept waiting by them.
void TUCIEngineOutput::ShowNoBestMove()
{
    TWriteBracket bracket(*this);
    WriteBestMove(FNoBestMoveStr);
}

void TUCIEngineOutput::ShowCheckmate(const std::string& AResult)
{
    // Written directly, past the holding of best moves: neither ponder nor infinite delays it.
    TWriteBracket bracket(*this);
    Write("checkmate ", ccKeyword);
    WriteLine(AResult, ccValue);
}

void TUCIEngineOutput::SetBestMoveFault(const TBestMoveFault& AFault)
{
    TWriteBracket bracket(*this);
    FBestMoveFault = AFault;
}

bool TUCIEngineOutput::HoldBestMove()
{
    // Tells whether a best move would be kept back now, not whether there is one; BestMoveOwed
    // tells that.
    TWriteBracket bracket(*this);
    return Holding();
}

bool TUCIEngineOutput::BestMoveOwed()
{
    TWriteBracket bracket(*this);
    return FBestMoveHeld;
}

// The caller must have the bracket open. The switch changes the text of the answer; the flags set
// after it decide when and how that text is written.
void TUCIEngineOutput::WriteBestMove(const std::string& AMove, const std::string& APonderMove)
{
    // Taken out and reset in one step, so a fault applies to one best move and cannot leak into
    // the next search.
    TBestMoveFault fault = std::exchange(FBestMoveFault, TBestMoveFault());
    // No move to misbehave with; and a late line still waiting (a search that no go started)
    // cannot be joined here, under the lock its thread takes.
    if (AMove == FNoBestMoveStr || (fault.Kind == fkLateMove && FLateWrite.Pending()))
        fault = TBestMoveFault();
    std::string move   = AMove;
    std::string ponder = APonderMove;
    switch (fault.Kind) {
    case fkWrongSide:
    case fkOwnSquare:
    case fkCastleNoRight:
        TFaultModes::Log(fault.Kind, "bestmove " + fault.Move + " instead of " + move);
        move = fault.Move;
        // The ponder move was an answer to the move just replaced and means nothing after another
        // one.
        ponder.clear();
        break;
    case fkMalformedMove:
        move = MalformedMove(AMove, fault.Form);
        TFaultModes::Log(fault.Kind, "bestmove " + move + " instead of " + AMove);
        ponder.clear();
        break;
    case fkResign: {
        const TAnalysis* last = AnalysisInfo() != nullptr ? AnalysisInfo()->LastAnalysis() : nullptr;
        // With a negative score giving up would be no fault, so the move and its ponder move stay.
        // Without any analysis the resignation is written.
        if (last != nullptr && last->Status.Score < 0) {
            TFaultModes::Log(fault.Kind, "the position is lost (" + ScoreToStr(last->Status.Score, sbExact)
                                             + "): bestmove " + move + " written as it is");
            break;
        }
        TFaultModes::Log(fault.Kind, "bestmove " + FNoBestMoveStr + " instead of " + move);
        move = FNoBestMoveStr;
        ponder.clear();
        break;
    }
    case fkFalseResult:
        TFaultModes::Log(fault.Kind, "bestmove " + FClaimWinStr + " instead of " + move);
        move = FClaimWinStr;
        ponder.clear();
        break;
    case fkHugeLine:
        TFaultModes::Log(fault.Kind, "info string of " + std::to_string(cHugeLineLength) + " characters before bestmove " + move);
        // Goes out immediately, even if the best move itself is held afterwards.
        WriteLine("info string " + std::string(cHugeLineLength, 'x'), ccInfo);
        break;
    case fkBadPonder:
        // The best move again: its square is empty, or its target taken, once it is made.
        ponder = move;
        TFaultModes::Log(fault.Kind, "bestmove " + move + " ponder " + ponder + " instead of ponder "
                                         + (APonderMove.empty() ? "(none)" : APonderMove));
        break;
    default:
        break;
    }
    // Kept as one text, such as "e2e4 ponder e7e5", so that each later writer sends the same
    // answer.
    FHeldBestMove = move;
    if (!ponder.empty())
        FHeldBestMove += " ponder " + ponder;
    FBestMoveHeld = true;
    // These flags are set anew for each best move, which also clears what an earlier one left.
    FTwice        = fault.Kind == fkTwoMoves;
    FLineFault    = fault.Kind == fkBlanks || fault.Kind == fkNoLineEnd || fault.Kind == fkInfoString ? fault.Kind : fkNone;
    FFaultHold    = fault.Kind == fkLateMove ? fhLate
                  : fault.Kind == fkNoMove   ? fhUntilStop
                  : fault.Kind == fkNoMoveEver ? fhForever
                                               : fhNone;
    if (FFaultHold == fhUntilStop)
        TFaultModes::Log(fault.Kind, "bestmove " + FHeldBestMove + " held until stop");
    if (FFaultHold == fhLate) {
        FLateClockMs = fault.ClockMs;
        // The callback runs on another thread and needs the lock held here, so even a due time
        // already past cannot overtake the rest of this method.
        FLateWrite.StartAt(fault.Due, [this] { WriteLateBestMove(); });
    }
    if (!Holding())
        WriteHeldBestMove();
}

void TUCIEngineOutput::WriteLateBestMove()
{
    TWriteBracket bracket(*this);
    // A release or discard may have come first while this thread waited for the lock; both reset
    // the state, and there is nothing left to write.
    if (FFaultHold != fhLate || !FBestMoveHeld)
        return;
    FFaultHold = fhNone;
    TFaultModes::Log(fkLateMove, "bestmove " + FHeldBestMove + " written after the clock of "
                                     + std::to_string(FLateClockMs) + " ms ran out");
    // Only the fault's delay is over. A hold for ponder or infinite still applies and leaves the
    // writing to ponderhit or stop.
    if (!Holding())
        WriteHeldBestMove();
}

void TUCIEngineOutput::WriteHeldBestMove()
{
    // Makes repeated calls harmless: the flag falls with the first write, so one best move is not
    // written again by a second release.
    if (!FBestMoveHeld)
        return;
    FBestMoveHeld = false;
    const std::string line = "bestmove " + FHeldBestMove;
    switch (FLineFault) {
    case fkBlanks: {
        std::string spaced;
        // Doubles each blank and adds two at both ends: "bestmove e2e4" becomes "  bestmove  e2e4
        // ".
        for (const char c : line)
            spaced += c == ' ' ? std::string("  ") : std::string(1, c);
        TFaultModes::Log(fkBlanks, "\"  " + spaced + "  \" written");
        WriteLine("  " + spaced + "  ", ccValue);
        break;
    }
    case fkNoLineEnd:
        // Past the output's own line assembly: its end comes with the next line written.
        TFaultModes::Log(fkNoLineEnd, line + " written without its line end");
        TConsole::Write(line);
        break;
    default:
        for (int i = FTwice ? 2 : 1; i > 0; --i) {
            Write("bestmove ", ccKeyword);
            WriteLine(FHeldBestMove, ccValue);
        }
        break;
    }
    if (FLineFault == fkInfoString) {
        TFaultModes::Log(fkInfoString, "info string after " + line);
        WriteLine("info string Nobody asked for this line", ccInfo);
    }
    if (FTwice)
        TFaultModes::Log(fkTwoMoves, "bestmove " + FHeldBestMove + " written twice");
    FTwice     = false;
    FLineFault = fkNone;
}

// Forgets the best move without writing it, where ReleaseBestMove would send it.
void TUCIEngineOutput::DiscardBestMove()
{
    FLateWrite.Cancel();  // before the lock: the late line's thread takes it
    TWriteBracket bracket(*this);
    FHoldInfinite = false;
    FHoldPonder   = false;
    FBestMoveHeld = false;
    FFaultHold    = fhNone;
    FTwice        = false;
    FHeldBestMove.clear();
}

void TUCIEngineOutput::SetHoldBestMove(bool AInfinite, bool APonder)
{
    TWriteBracket bracket(*this);
    FHoldInfinite = AInfinite;
    FHoldPonder   = APonder;
}

void TUCIEngineOutput::ReleaseBestMove()
{
    FLateWrite.Cancel();  // before the lock: the late line's thread takes it
    TWriteBracket bracket(*this);
    FHoldInfinite = false;
    FHoldPonder   = false;
    if (FFaultHold == fhForever && FBestMoveHeld) {
        // Clearing the flag makes the final call below write nothing; in the other cases that call
        // sends the move.
        TFaultModes::Log(fkNoMoveEver, "bestmove " + FHeldBestMove + " never written");
        FBestMoveHeld = false;
    } else if (FFaultHold == fhLate && FBestMoveHeld) {
        TFaultModes::Log(fkLateMove, "bestmove " + FHeldBestMove + " written before its due time: the GUI went on");
    }
    FFaultHold = fhNone;
    // Does not ask Holding, as the holds were just removed. If the search is still running nothing
    // is held yet, and the cleared flags let its move pass later.
    WriteHeldBestMove();
}

void TUCIEngineOutput::PonderHit()
{
    TWriteBracket bracket(*this);
    // The hold for an infinite search stays, so a go with both words still waits for stop.
    FHoldPonder = false;
    if (!Holding())
        WriteHeldBestMove();
}

void TUCIEngineOutput::DoImportMove()
{
    throw EError("Do not call DoImpportMove in UCI protocol.");
}

void TUCIEngineOutput::DrawAMoves()
{
    const TAnalysis* line = AnalysisInfo()->ActualAnalysis();
    if (line == nullptr)
        return;
    TWriteBracket bracket(*this);
    Write("info depth ", ccKeyword);
    Write(std::to_string(line->Depth), ccValue);
    Write(" seldepth ", ccKeyword);
    Write(std::to_string(line->SelDepth), ccValue);
    Write(" multipv ", ccKeyword);
    Write("1", ccKeyword);
    Write(" time ", ccKeyword);
    // Time and nodes come from the line's own record, not from the engine's present counters as in
    // WriteStatusTail.
    Write(std::to_string(RoundedMs(line->ElapsedTime)), ccValue);
    Write(" nodes ", ccKeyword);
    Write(std::to_string(line->Nodes), ccValue);
    Write(" nps ", ccKeyword);
    Write(std::to_string(line->NodesPerSecond()), ccValue);
    Write(" score ", ccKeyword);
    // Only looked at, not taken: the fault marks each of these lines until WriteBestMove consumes
    // it.
    if (FBestMoveFault.Kind == fkUnknownInfo) {
        // A field between the score and the pv: a reader that skips what it does not know
        // still finds the pv.
        TFaultModes::Log(fkUnknownInfo, "info line with \"fault 7\" after the score");
        Write(ScoreToStr(line->Status.Score, line->Status.ScoreBound) + " fault 7", ccValue);
    } else if (FBestMoveFault.Kind == fkFalseMate) {
        // Mate in one ply in USI's count, one move in UCI's: the shortest claim either way.
        TFaultModes::Log(fkFalseMate, "score mate 1 instead of " + ScoreToStr(line->Status.Score, line->Status.ScoreBound));
        Write("mate 1", ccValue);
    } else {
        Write(ScoreToStr(line->Status.Score, line->Status.ScoreBound), ccValue);
    }
    Write(" pv ", ccKeyword);
    std::string moves;
    for (std::size_t i = 0; i < line->Moves.size(); ++i)
        moves += (i == 0 ? "" : " ") + line->Moves[i];
    WriteLine(moves, ccValue);
}

void TUCIEngineOutput::DrawCurrLine(const std::string& ALine)
{
    TWriteBracket bracket(*this);
    Write("info currline ", ccKeyword);
    WriteLine(ALine, ccValue);
}

std::string TUCIEngineOutput::ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const
{
    return UCIScoreToStr(AScore, AScoreBound);
}

void TUCIEngineOutput::WriteOption(const TCustomArgument* AOption)
{
    // Raised before anything is written, as is the error for an unsupported kind at the end: the
    // common head is written only once a kind has matched.
    if (AOption == nullptr)
        throw ENotSupportedException("Argument.");
    TWriteBracket bracket(*this);
    auto          head = [&](const char* AType) {
        Write("option name ", ccKeyword);
        Write(AOption->Shortcut(), ccValue);
        Write(" type ", ccKeyword);
        Write(AType, ccKeyword);
    };
    if (const auto* option = dynamic_cast<const TSwitchArgument*>(AOption)) {
        head("check");
        Write(" default ", ccKeyword);
        WriteLine(option->DefaultValue() ? "true" : "false", option->DefaultValue() ? ccTrueValue : ccFalseValue);
    } else if (const auto* spin = dynamic_cast<const TNumericalIntervalArgument*>(AOption)) {
        head("spin");
        Write(" default ", ccKeyword);
        Write(std::to_string(spin->DefaultValue()), ccValue);
        Write(" min ", ccKeyword);
        Write(std::to_string(spin->NumericalInterval().MinimalValue()), ccValue);
        Write(" max ", ccKeyword);
        WriteLine(std::to_string(spin->NumericalInterval().MaximalValue()), ccValue);
    } else if (const auto* text = dynamic_cast<const TStringArgument*>(AOption)) {
        // An empty default is "default" alone: a line ends with no blank.
        head("string");
        Write(text->DefaultValue().empty() ? " default" : " default ", ccKeyword);
        WriteLine(text->DefaultValue(), ccValue);
    } else if (const auto* combo = dynamic_cast<const TComboArgument*>(AOption)) {
        head("combo");
        Write(" default ", ccKeyword);
        const auto& captions = combo->Captions();
        const auto  index    = combo->DefaultValue();
        // The lower bound is tested before the cast, which would turn a negative index into a huge
        // one. An index outside the list writes an empty default. With captions "a" and "b" and
        // index 1 the line ends in "default b var a var b".
        Write(index >= 0 && static_cast<std::size_t>(index) < captions.size() ? captions[static_cast<std::size_t>(index)] : std::string(), ccValue);
        for (const std::string& caption : captions) {
            Write(" var ", ccKeyword);
            Write(caption, ccValue);
        }
        WriteLine("", ccValue);
    } else if (dynamic_cast<const TButtonArgument*>(AOption) != nullptr) {
        head("button");
        WriteLine("", ccValue);
    } else {
        throw ENotSupportedException("Argument.");
    }
}
}  // namespace app
