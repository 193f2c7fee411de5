/*
 * Turns the engine's reports into WinBoard lines and applies a planned fault to the engine's move.
 * SetMoveFault stores the fault, DoImportMove consumes it, builds the move's lines and either
 * writes them at once or holds them. Held lines leave through WriteLateLines on the timer's thread
 * or through MoveNow, and DropMove discards them. The output lock, taken by TWriteBracket, guards
 * this held state, so the timer has to be cancelled before the lock is taken.
 */
#include "protocols/winboard/uWinBoardEngineOutput.h"

#include <cmath>
#include <utility>

#include "console/uConsole.h"
#include "engine/analysis/uAnalysisInfo.h"

namespace app {
// Adding half the divisor before the integer division rounds: 14 ms gives 19 / 10 = 1, and 15 ms
// gives 20 / 10 = 2.
std::uint64_t MsToCentiseconds(std::uint64_t AMilliseconds) { return (AMilliseconds + 5) / 10; }

// DoImportMove writes this text as the move when the analysis ends without a best move. xboard
// reads it as a pass.
TWinBoardEngineOutput::TWinBoardEngineOutput() { SetNullMoveStr("@@@@"); }

TWinBoardEngineOutput::~TWinBoardEngineOutput() { FLateWrite.Cancel(); }

void TWinBoardEngineOutput::TellGUIInfo(const std::string& AMessage)
{
    TWriteBracket bracket(*this);
    WriteLine("# " + AMessage, ccInfo);
}

void TWinBoardEngineOutput::TellGUIError(const std::string& AMessage)
{
    TWriteBracket bracket(*this);
    WriteLine("Error (" + AMessage + ")", ccError);
}

void TWinBoardEngineOutput::TellGUIDebug(const std::string& AMessage)
{
    TWriteBracket bracket(*this);
    WriteLine("# " + AMessage, ccDebug);
}

void TWinBoardEngineOutput::AcceptDraw() { Command("offer draw"); }
void TWinBoardEngineOutput::OfferDraw() { Command("offer draw"); }
void TWinBoardEngineOutput::Resign() { Command("resign"); }

void TWinBoardEngineOutput::Command(const std::string& AText)
{
    TWriteBracket bracket(*this);
    WriteLine(AText, ccKeyword);
}

void TWinBoardEngineOutput::IllegalMove(const std::string& AMove, const std::string& AReason)
{
    // One bracket spans the separate writes, so no other thread's output can land in the middle of
    // the line.
    TWriteBracket bracket(*this);
    Write("Illegal move", ccError);
    if (!AReason.empty())
        Write(" (" + AReason + ")", ccError);
    WriteLine(": " + AMove, ccError);
}

void TWinBoardEngineOutput::DrawNodes()
{
    const TAnalysisInfo* info = AnalysisInfo();
    if (info == nullptr) {
        TellGUIError("No analysis available.");
        return;
    }
    // Centiseconds with halves rounded to even.
    const double ms = std::nearbyint(TicksToSeconds(info->ElapsedTime().Elapsed()) * 1000.0);
    // The value is rounded twice, first to whole milliseconds: 1234.6 ms becomes 1235, then 123.5
    // and so 124. 1245 ms gives 124 here, while MsToCentiseconds in the thinking lines gives 125.
    const auto   cs = static_cast<std::int64_t>(std::nearbyint(ms / 10.0));
    TWriteBracket bracket(*this);
    Write("stat01: ", ccKeyword);
    // The fourth number is the count of root moves still to search: with 30 moves and current
    // index 4 it is 30 - 4 - 1 = 25.
    WriteLine(std::to_string(cs) + " " + std::to_string(info->Nodes()) + " " + std::to_string(info->Depth()) + " "
                  + std::to_string(info->MoveCount() - info->CurrentMoveIndex() - 1) + " "
                  + std::to_string(info->MoveCount()) + " " + info->CurrentMove(),
              ccValue);
}

// Builds all lines of the move first and decides afterwards whether they go out now, so each kind
// of hold keeps exactly what would have been written. An analysis must exist when this is called.
void TWinBoardEngineOutput::DoImportMove()
{
    const TAnalysisInfo& info = *AnalysisInfo();
    TWriteBracket        bracket(*this);
    // Taking the fault out of the field limits it to one move, even when it is discarded just
    // below.
    TBestMoveFault       fault = std::exchange(FMoveFault, TBestMoveFault());
    // No move to misbehave with; and a late line still waiting cannot be joined here, under
    // the lock its thread takes.
    if (info.BestMove().empty() || (fault.Kind == fkLateMove && FLateWrite.Pending()))
        fault = TBestMoveFault();
    const std::string best = info.BestMove().empty() ? NullMoveStr() : info.BestMove();
    std::string       move = best;
    std::vector<std::string> lines;
    const TAnalysis*  last = info.LastAnalysis();
    switch (fault.Kind) {
    case fkWrongSide:
    case fkOwnSquare:
    case fkCastleNoRight:
        // The move to write was worked out when the fault was planned; best appears only in the
        // log.
        move = fault.Move;
        TFaultModes::Log(fault.Kind, "move " + move + " instead of " + best);
        break;
    case fkMalformedMove:
        move = MalformedMove(best, fault.Form);
        TFaultModes::Log(fault.Kind, "move " + move + " instead of " + best);
        break;
    case fkHugeLine:
        // Sent as a comment, so its length is the only unusual thing about it. The two characters
        // of the prefix come on top of cHugeLineLength.
        lines.push_back("# " + std::string(cHugeLineLength, 'x'));
        TFaultModes::Log(fault.Kind, "comment of " + std::to_string(cHugeLineLength) + " characters before move " + best);
        break;
    case fkDrawOffers:
        lines.push_back("offer draw");
        TFaultModes::Log(fault.Kind, "offer draw with move " + best);
        break;
    case fkResign:
        if (last != nullptr && last->Status.Score < 0) {
            TFaultModes::Log(fault.Kind, "the position is lost (" + std::to_string(last->Status.Score) + "): move " + best
                                             + " written as it is");
        } else {
            TFaultModes::Log(fault.Kind, "resign instead of move " + best);
            // An empty move is the signal for the code below to write "resign" in place of a move
            // line.
            move.clear();
        }
        break;
    default:
        break;
    }
    if (move.empty()) {
        lines.push_back("resign");
    } else {
        lines.push_back("move " + move);
        if (last != nullptr && last->Status.Score == 32766)
            lines.push_back("result 1-0 {White mates}");
        else if (last != nullptr && last->Status.Score == -32766)
            lines.push_back("result 0-1 {Black mates}");
    }
    if (fault.Kind == fkFalseResult) {
        // For this kind fault.Move holds a result text such as "0-1 {Black mates}", put there by
        // PlanWinBoardMoveFault, and not a move.
        lines.push_back(fault.Move);
        TFaultModes::Log(fault.Kind, fault.Move + " after move " + best);
    }
    if (fault.Kind == fkTwoMoves) {
        lines.push_back("move " + move);
        TFaultModes::Log(fault.Kind, "move " + move + " written twice");
    }
    // Stored even when nothing is held, because WriteHeldLines is the one way out and reads the
    // fields, not the local list.
    FHeldLines = lines;
    // These two kinds leave the lines as they are and change only how the move line is written, so
    // they are passed on to WriteHeldLines.
    FLineFault = fault.Kind == fkBlanks || fault.Kind == fkNoLineEnd ? fault.Kind : fkNone;
    FFaultHold = fault.Kind == fkLateMove     ? fhLate
               : fault.Kind == fkNoMove       ? fhUntilMoveNow
               : fault.Kind == fkNoMoveEver   ? fhForever
                                              : fhNone;
    if (FFaultHold == fhUntilMoveNow)
        TFaultModes::Log(fault.Kind, "move " + move + " held until ?");
    if (FFaultHold == fhLate) {
        // Set before the timer starts, as its thread logs the value. The bracket is still open, so
        // even a move already due waits until all fields are filled.
        FLateClockMs = fault.ClockMs;
        FLateWrite.StartAt(fault.Due, [this] { WriteLateLines(); });
    }
    if (FFaultHold == fhNone)
        WriteHeldLines();
}

// Sorts each line by its prefix: "move e2e4" has its blank at index 4, so "move " goes out as
// keyword and "e2e4" as value. Lines with other beginnings are written whole. Afterwards nothing
// is owed any more.
void TWinBoardEngineOutput::WriteHeldLines()
{
    for (const std::string& line : FHeldLines) {
        const std::size_t blank = line.find(' ');
        // The surplus blanks surround both words: "move e2e4" becomes "  move  e2e4  ".
        if (FLineFault == fkBlanks && line.rfind("move ", 0) == 0) {
            TFaultModes::Log(fkBlanks, "\"  move  " + line.substr(blank + 1) + "  \" written");
            WriteLine("  move  " + line.substr(blank + 1) + "  ", ccValue);
        } else if (FLineFault == fkNoLineEnd && line.rfind("move ", 0) == 0) {
            // Past the output's own line assembly: its end comes with the next line written.
            TFaultModes::Log(fkNoLineEnd, line + " written without its line end");
            TConsole::Write(line);
        } else if (line.rfind("move ", 0) == 0 || line.rfind("result ", 0) == 0) {
            Write(line.substr(0, blank + 1), ccKeyword);
            WriteLine(line.substr(blank + 1), ccValue);
        } else {
            WriteLine(line, ccKeyword);
        }
    }
    FHeldLines.clear();
    FFaultHold = fhNone;
    FLineFault = fkNone;
}

// Runs on the delayed call's thread when the move falls due.
void TWinBoardEngineOutput::WriteLateLines()
{
    TWriteBracket bracket(*this);
    // The hold may have been lifted before this thread got the lock; then the lines are no longer
    // its business.
    if (FFaultHold != fhLate)
        return;
    TFaultModes::Log(fkLateMove, (FHeldLines.empty() ? std::string() : FHeldLines.front()) + " written after the clock of "
                                     + std::to_string(FLateClockMs) + " ms ran out");
    WriteHeldLines();
}

// Replaces a fault that no move has consumed yet, so at most one is waiting.
void TWinBoardEngineOutput::SetMoveFault(const TBestMoveFault& AFault)
{
    TWriteBracket bracket(*this);
    FMoveFault = AFault;
}

bool TWinBoardEngineOutput::MoveOwed()
{
    TWriteBracket bracket(*this);
    return FFaultHold != fhNone;
}

void TWinBoardEngineOutput::MoveNow()
{
    FLateWrite.Cancel();  // before the lock: the late lines' thread takes it
    TWriteBracket bracket(*this);
    if (FFaultHold == fhNone)
        return;
    // Copied for the log before the list is cleared. For the kinds that hold a move, the move line
    // is the first one.
    const std::string what = FHeldLines.empty() ? std::string() : FHeldLines.front();
    if (FFaultHold == fhForever) {
        TFaultModes::Log(fkNoMoveEver, what + " never written");
        FHeldLines.clear();
        FFaultHold = fhNone;
        return;
    }
    if (FFaultHold == fhLate)
        TFaultModes::Log(fkLateMove, what + " written before its due time: the GUI asked for the move");
    WriteHeldLines();
}

// Clears the planned fault as well as the held lines, so neither reaches the next game. Cancelling
// comes before the lock for the same reason as in MoveNow.
void TWinBoardEngineOutput::DropMove()
{
    FLateWrite.Cancel();
    TWriteBracket bracket(*this);
    FHeldLines.clear();
    FFaultHold = fhNone;
    FMoveFault = TBestMoveFault();
}

void TWinBoardEngineOutput::DrawAMoves()
{
    const TAnalysis* line = AnalysisInfo() != nullptr ? AnalysisInfo()->ActualAnalysis() : nullptr;
    if (!FEnabled || line == nullptr)
        return;
    std::string score = ScoreToStr(line->Status.Score, line->Status.ScoreBound);
    // The fault is only looked at, not taken: every thinking line shows the false score until
    // DoImportMove consumes the fault with the move.
    if (FMoveFault.Kind == fkFalseMate) {
        // xboard's mate score: 100000 and the moves to the mate.
        TFaultModes::Log(fkFalseMate, "score 100001 instead of " + score);
        score = "100001";
    }
    // Depth, score, centiseconds and nodes, then the moves. An elapsed time of 1.536 s is rounded
    // to 1536 ms and written as 154.
    std::string text = std::to_string(line->Depth) + " " + score + " "
        + std::to_string(MsToCentiseconds(static_cast<std::uint64_t>(std::llround(TicksToSeconds(line->ElapsedTime) * 1000.0))))
        + " " + std::to_string(line->Nodes);
    for (const std::string& move : line->Moves)
        text += " " + move;
    if (line->Status.ScoreBound == sbLower)
        text += " ?";
    else if (line->Status.ScoreBound == sbUpper)
        text += " !";
    TWriteBracket bracket(*this);
    WriteLine(text, ccValue);
}

void TWinBoardEngineOutput::DrawCurrLine(const std::string& ALine) { TellGUIInfo("Current line: " + ALine); }

// The bound is ignored here because DrawAMoves shows it as a mark at the end of the line.
std::string TWinBoardEngineOutput::ScoreToStr(std::int16_t AScore, TScoreBound) const { return std::to_string(AScore); }
}  // namespace app
