#include "protocols/uci/uUCICommands.h"

#include <limits>
#include <memory>
#include <vector>

#include "engine/uAnalysisInfo.h"
#include "engine/uInternalEngine.h"
#include "engine/uRootMoves.h"
#include "protocols/uLevelManager.h"
#include "protocols/uMaximalDepthLevel.h"
#include "protocols/uMoveTimeLevel.h"
#include "protocols/uNodesLevel.h"
#include "protocols/uTimeControlLevel.h"
#include "protocols/uWinInLevel.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"

namespace app {
namespace {
bool IsBlank(char AChar) { return AChar == ' ' || AChar == '\t'; }

void SkipBlanks(const std::string& AText, std::size_t& AIndex)
{
    while (AIndex < AText.size() && IsBlank(AText[AIndex]))
        ++AIndex;
}

const std::vector<std::string> cGoKeywords = {"searchmoves", "infinite", "depth", "mate",     "movetime", "nodes",
                                              "movestogo",   "wtime",    "btime", "winc",     "binc"};

// A GUI's "no limit" clock value.
constexpr std::int64_t cUnlimitedClock = 2147483647;
constexpr std::int64_t cUnlimitedClockReplacement = 900000;

// Milliseconds as a time span; a clock that has run below zero counts as empty.
TTimeSpan MsSpan(std::int64_t AMilliseconds)
{
    return MsToTicks(AMilliseconds > 0 ? static_cast<std::uint64_t>(AMilliseconds) : 0);
}

int IntInRange(std::int64_t AValue, const char* AWhat)
{
    if (AValue < 0 || AValue > std::numeric_limits<int>::max())
        throw EArgumentOutOfRangeException(std::string(AWhat) + " " + std::to_string(AValue) + " is out of range.");
    return static_cast<int>(AValue);
}

std::unique_ptr<TTimeControlLevel> ClockLevel(std::int64_t AMovesToGo, std::int64_t ATime, std::int64_t AIncrement)
{
    auto level = std::make_unique<TTimeControlLevel>();
    level->SetMoveCount(AMovesToGo > 0 ? static_cast<std::uint64_t>(AMovesToGo) : 0);
    level->SetIncrementTime(MsSpan(ATime));
    level->SetMoveIncrementTime(MsSpan(AIncrement));
    level->SetFreeTime(0);
    level->SetMoveIndex(0);
    return level;
}
}  // namespace

std::int64_t ReadUCINumber(const std::string& AText, std::size_t& AIndex)
{
    std::size_t index = AIndex;
    SkipBlanks(AText, index);
    bool negative = false;
    while (index < AText.size() && (AText[index] == '+' || AText[index] == '-')) {
        negative = negative != (AText[index] == '-');
        ++index;
    }
    if (index >= AText.size() || AText[index] < '0' || AText[index] > '9')
        return 0;
    const std::size_t start = index;
    std::uint64_t     value = 0;
    while (index < AText.size() && AText[index] >= '0' && AText[index] <= '9') {
        const auto digit = static_cast<std::uint64_t>(AText[index] - '0');
        if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - digit) / 10) {
            std::size_t end = index;
            while (end < AText.size() && end - start < 40 && AText[end] >= '0' && AText[end] <= '9')
                ++end;
            throw EArgumentOutOfRangeException("Number " + AText.substr(start, end - start) + " is out of range.");
        }
        value = value * 10 + digit;
        ++index;
    }
    AIndex = index;
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

std::string ReadUCIWord(const std::string& AText, std::size_t& AIndex)
{
    while (AIndex < AText.size() && AText[AIndex] == ' ')
        ++AIndex;
    const std::size_t start = AIndex;
    while (AIndex < AText.size() && AText[AIndex] != ' ')
        ++AIndex;
    return AText.substr(start, AIndex - start);
}

TUCIEngineOutput* UCIOutputOf(TInternalEngine* AEngine)
{
    return dynamic_cast<TUCIEngineOutput*>(AEngine->Output());
}

// --- isready, ucinewgame, stop, ponderhit ------------------------------------------------------

TIsReadyCommand::TIsReadyCommand() : TSimpleEngineCommand("TIsReadyCommand")
{
    SetDescription("Used to wait for the engine to be ready again or to ping the engine to find out if it is still alive.");
}

void TIsReadyCommand::ExecuteNoParam()
{
    TEngineOutput& output = *InternalEngine()->Output();
    TWriteBracket  bracket(output);
    output.WriteLine("readyok", ccKeyword);
}

TNewGameCommand::TNewGameCommand() : TSimpleEngineCommand("TNewGameCommand")
{
    SetDescription("Used when the next search will be from a different game.");
}

void TNewGameCommand::ExecuteNoParam()
{
    if (TUCIEngineOutput* output = UCIOutputOf(InternalEngine()))
        output->ReleaseBestMove();
    InternalEngine()->SetStartPos();
}

TStopCommand::TStopCommand() : TSimpleEngineCommand("TStopCommand")
{
    SetDescription("Stop calculating as soon as possible.");
}

void TStopCommand::ExecuteNoParam()
{
    InternalEngine()->Stop();
    if (TUCIEngineOutput* output = UCIOutputOf(InternalEngine()))
        output->ReleaseBestMove();
}

TPonderHitCommand::TPonderHitCommand() : TSimpleEngineCommand("TPonderHitCommand")
{
    SetDescription("Used if the engine was told to ponder on the same move.");
}

// --- setoption ---------------------------------------------------------------------------------

TSetOptionCommand::TSetOptionCommand() : TCommonSetOptionCommand("TSetOptionCommand")
{
    SetDescription("Change the internal parameters of the engine.");
}

void TSetOptionCommand::Execute(const std::string& AParameters)
{
    TCommonSetOptionCommand::Execute(AParameters);
    std::size_t       index = 0;
    const std::string word  = ReadUCIWord(AParameters, index);
    if (word != "name")
        throw EParseError({"name"}, word);
    std::size_t valueAt = AParameters.find("value", index);
    std::string name    = AParameters.substr(index, valueAt == std::string::npos ? std::string::npos : valueAt - index);
    const auto  first   = name.find_first_not_of(' ');
    const auto  last    = name.find_last_not_of(' ');
    name                = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    std::string value;
    if (valueAt != std::string::npos) {
        valueAt += 5;
        SkipBlanks(AParameters, valueAt);
        value = AParameters.substr(valueAt);
    }
    SetOption(name, value);
}

// --- position ----------------------------------------------------------------------------------

TPositionCommand::TPositionCommand() : TEngineCommand("TPositionCommand")
{
    SetDescription("Set up the position described in fenstring on the internal board and play the moves on the internal chess board.");
}

void TPositionCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    TInternalEngine& engine = *InternalEngine();
    if (TUCIEngineOutput* output = UCIOutputOf(&engine))
        output->ReleaseBestMove();
    // All or nothing: a GUI that sent a broken position must not find half of it set up.
    engine.SaveGameState();
    try {
        SetPosition(engine, AParameters);
    } catch (...) {
        engine.RestoreGameState();
        throw;
    }
}

void TPositionCommand::SetPosition(TInternalEngine& AEngine, const std::string& AParameters)
{
    TInternalEngine&  engine = AEngine;
    std::size_t       index = 0;
    const std::string word  = ReadUCIWord(AParameters, index);
    std::string       moves;
    if (word == "startpos") {
        engine.SetStartPos();
        const std::string next = ReadUCIWord(AParameters, index);
        if (next.empty())
            return;
        if (next != "moves")
            throw EParseError({"moves"}, next);
        SkipBlanks(AParameters, index);
        moves = AParameters.substr(index);
    } else if (word == "fen" || word == "sfen") {
        if (index < AParameters.size())
            ++index;  // the blank after the word
        const std::size_t movesAt = AParameters.find("moves", index);
        engine.SetPositionFromString(AParameters.substr(index, movesAt == std::string::npos ? std::string::npos : movesAt - index));
        if (movesAt == std::string::npos)
            return;
        index = movesAt + 5;
        SkipBlanks(AParameters, index);
        moves = AParameters.substr(index);
    } else {
        throw EParseError({"startpos", "fen", "sfen"}, word);
    }
    engine.DoMoves(moves);
}

// --- go ----------------------------------------------------------------------------------------

TGoCommand::TGoCommand() : TEngineCommand("TGoCommand")
{
    SetDescription("Start calculating on the current position set up with the \"position\" command.");
}

std::string TGoCommand::GetSyntax() const
{
    std::string syntax = "[";
    for (std::size_t i = 0; i < cGoKeywords.size(); ++i)
        syntax += (i == 0 ? "" : " | ") + cGoKeywords[i];
    return syntax + "]";
}

void TGoCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    TInternalEngine&  engine = *InternalEngine();
    TUCIEngineOutput* output = UCIOutputOf(&engine);
    // A held best move is owed before a new search answers.
    if (output != nullptr)
        output->ReleaseBestMove();
    if (AParameters.empty())
        throw EParseError(cGoKeywords, "");
    engine.RootMoves().Clear();
    engine.LevelManager().SetInfiniteAnalysis(false);
    std::int64_t movesToGo = 0, wtime = 0, btime = 0, winc = 0, binc = 0;
    std::unique_ptr<TCustomLevel> chosen;
    bool                          infinite = false;
    std::size_t                   index    = 0;
    while (true) {
        const std::string word = ReadUCIWord(AParameters, index);
        if (word.empty())
            break;
        if (word == "searchmoves") {
            engine.RootMoves().ExcludeAll();
            for (std::string move = ReadUCIWord(AParameters, index); !move.empty(); move = ReadUCIWord(AParameters, index))
                engine.RootMoves().Include(move);
            break;
        }
        if (word == "ponder")
            continue;
        if (word == "infinite") {
            infinite = true;
        } else if (word == "movestogo") {
            movesToGo = ReadUCINumber(AParameters, index);
        } else if (word == "wtime" || word == "btime") {
            std::int64_t value = ReadUCINumber(AParameters, index);
            if (value == cUnlimitedClock)
                value = cUnlimitedClockReplacement;
            (word == "wtime" ? wtime : btime) = value;
        } else if (word == "winc") {
            winc = ReadUCINumber(AParameters, index);
        } else if (word == "binc") {
            binc = ReadUCINumber(AParameters, index);
        } else if (word == "depth") {
            auto level = std::make_unique<TMaximalDepthLevel>();
            level->SetValue(IntInRange(ReadUCINumber(AParameters, index), "Depth"));
            chosen = std::move(level);
        } else if (word == "mate") {
            auto level = std::make_unique<TWinInLevel>();
            const std::int64_t moves = ReadUCINumber(AParameters, index);
            level->SetValue(2 * IntInRange(moves > std::numeric_limits<int>::max() / 2 ? -1 : moves, "Mate"));
            chosen = std::move(level);
        } else if (word == "movetime") {
            auto level = std::make_unique<TMoveTimeLevel>();
            level->SetValueType(lvtEqual);
            level->SetValue(MsSpan(ReadUCINumber(AParameters, index)));
            chosen = std::move(level);
        } else if (word == "nodes") {
            const std::int64_t nodes = ReadUCINumber(AParameters, index);
            if (nodes < 0)
                throw EArgumentOutOfRangeException("Nodes " + std::to_string(nodes) + " is out of range.");
            auto level = std::make_unique<TNodesLevel>();
            level->SetValueType(lvtEqual);
            level->SetValue(static_cast<std::uint64_t>(nodes));
            chosen = std::move(level);
        } else {
            throw EParseError(cGoKeywords, word);
        }
    }
    std::unique_ptr<TCustomLevel> mine;
    std::unique_ptr<TCustomLevel> opponent;
    TLevelManager&                levels = engine.LevelManager();
    if (!chosen) {
        if (output != nullptr && output->DebugMode())
            output->TellGUIDebug("Side to move: " + std::to_string(engine.SideToMove()));
        if (engine.SideToMove() == 1) {
            std::swap(wtime, btime);
            std::swap(winc, binc);
        }
        mine     = ClockLevel(movesToGo, wtime, winc);
        opponent = ClockLevel(movesToGo, btime, binc);
        levels.SetMyRemainTime(MsSpan(wtime));
        levels.SetOpponentRemainTime(MsSpan(btime));
    } else {
        mine = std::move(chosen);
    }
    mine->SetAnalysisInfo(engine.AnalysisInfo());
    if (opponent)
        opponent->SetAnalysisInfo(engine.AnalysisInfo());
    levels.SetMyLevel(std::move(mine));
    levels.SetOpponentLevel(std::move(opponent));
    levels.SetInfiniteAnalysis(infinite);
    if (output != nullptr)
        output->SetHoldBestMove(infinite);
    engine.Start();
}
}  // namespace app
