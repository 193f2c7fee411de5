#include "protocols/winboard/uWinBoardEngineOutput.h"

#include <cmath>

#include "engine/analysis/uAnalysisInfo.h"

namespace app {
std::uint64_t MsToCentiseconds(std::uint64_t AMilliseconds) { return (AMilliseconds + 5) / 10; }

TWinBoardEngineOutput::TWinBoardEngineOutput() { SetNullMoveStr("@@@@"); }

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
    const auto   cs = static_cast<std::int64_t>(std::nearbyint(ms / 10.0));
    TWriteBracket bracket(*this);
    Write("stat01: ", ccKeyword);
    WriteLine(std::to_string(cs) + " " + std::to_string(info->Nodes()) + " " + std::to_string(info->Depth()) + " "
                  + std::to_string(info->MoveCount() - info->CurrentMoveIndex() - 1) + " "
                  + std::to_string(info->MoveCount()) + " " + info->CurrentMove(),
              ccValue);
}

void TWinBoardEngineOutput::DoImportMove()
{
    const TAnalysisInfo& info = *AnalysisInfo();
    TWriteBracket        bracket(*this);
    Write("move ", ccKeyword);
    WriteLine(info.BestMove().empty() ? NullMoveStr() : info.BestMove(), ccValue);
    if (const TAnalysis* last = info.LastAnalysis()) {
        if (last->Status.Score == 32766) {
            Write("result ", ccKeyword);
            WriteLine("1-0 {White mates}", ccValue);
        } else if (last->Status.Score == -32766) {
            Write("result ", ccKeyword);
            WriteLine("0-1 {Black mates}", ccValue);
        }
    }
}

void TWinBoardEngineOutput::DrawAMoves()
{
    const TAnalysis* line = AnalysisInfo() != nullptr ? AnalysisInfo()->ActualAnalysis() : nullptr;
    if (!FEnabled || line == nullptr)
        return;
    std::string text = std::to_string(line->Depth) + " " + ScoreToStr(line->Status.Score, line->Status.ScoreBound) + " "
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

std::string TWinBoardEngineOutput::ScoreToStr(std::int16_t AScore, TScoreBound) const { return std::to_string(AScore); }
}  // namespace app
