#include "protocols/uci/uUCICommands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/uDiagnosticCommands.h"
#include "engine/uInternalEngine.h"
#include "engine/uSearchLimits.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"
#include "support/uFormatting.h"

namespace app {
namespace {
bool IsBlank(char AChar) { return AChar == ' ' || AChar == '\t'; }

void SkipBlanks(const std::string& AText, std::size_t& AIndex)
{
    while (AIndex < AText.size() && IsBlank(AText[AIndex]))
        ++AIndex;
}

// A GUI's "no limit" clock value.
constexpr std::int64_t cUnlimitedClock = 2147483647;
constexpr std::int64_t cUnlimitedClockReplacement = 900000;

int IntInRange(std::int64_t AValue, const char* AWhat)
{
    if (AValue < 0 || AValue > std::numeric_limits<int>::max())
        throw EArgumentOutOfRangeException(std::string(AWhat) + " " + std::to_string(AValue) + " is out of range.");
    return static_cast<int>(AValue);
}

// The fixed limit the GUI named last replaces any named before it.
void ClearFixedLimit(TSearchLimits& ALimits)
{
    ALimits.Depth.reset();
    ALimits.Mate.reset();
    ALimits.MoveTime.reset();
    ALimits.Nodes.reset();
}
}  // namespace


const std::vector<std::string>& GoKeywords(TGoDialect ADialect)
{
    static const std::vector<std::string> cUCI = {"searchmoves", "infinite", "depth", "mate",
                                                  "movetime",    "nodes",    "movestogo", "wtime",
                                                  "btime",       "winc",     "binc"};
    static const std::vector<std::string> cUSI = {"searchmoves", "infinite", "depth", "mate",
                                                  "movetime",    "nodes",    "movestogo", "btime",
                                                  "wtime",       "binc",     "winc",      "byoyomi"};
    return ADialect == gdUSI ? cUSI : cUCI;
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
    InternalEngine()->SetPositionRefused(false);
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
    for (const std::string& ignored : FIgnored)
        if (SameText(name, ignored))
            return;
    for (const auto& [alias, target] : FAliases)
        if (SameText(name, alias)) {
            name = target;
            break;
        }
    SetOption(name, value);
}

void TSetOptionCommand::AddAlias(const std::string& AName, const std::string& ATarget)
{
    FAliases.emplace_back(AName, ATarget);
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
        engine.SetPositionRefused(true);
        throw;
    }
    engine.SetPositionRefused(false);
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

TGoCommand::TGoCommand(TGoDialect ADialect) : TEngineCommand("TGoCommand"), FDialect(ADialect)
{
    SetDescription("Start calculating on the current position set up with the \"position\" command.");
}

std::string TGoCommand::GetSyntax() const
{
    const std::vector<std::string>& keywords = GoKeywords(FDialect);
    std::string                     syntax   = "[";
    for (std::size_t i = 0; i < keywords.size(); ++i)
        syntax += (i == 0 ? "" : " | ") + keywords[i];
    return syntax + "]";
}

TSearchLimits ParseGo(const std::string& AParameters, TGoDialect ADialect)
{
    const std::vector<std::string>& keywords = GoKeywords(ADialect);
    if (AParameters.empty())
        throw EParseError(keywords, "");
    // The player (0 the first) whose clock a time word names.
    const char* firstTime = ADialect == gdUSI ? "btime" : "wtime";
    const char* firstInc  = ADialect == gdUSI ? "binc" : "winc";
    TSearchLimits limits;
    std::size_t   index = 0;
    while (true) {
        const std::string word = ReadUCIWord(AParameters, index);
        if (word.empty())
            break;
        if (word == "searchmoves") {
            std::vector<std::string>& moves = limits.SearchMoves.emplace();
            for (std::string move = ReadUCIWord(AParameters, index); !move.empty(); move = ReadUCIWord(AParameters, index))
                moves.push_back(move);
            break;
        }
        if (word == "ponder") {
            limits.Ponder = true;
        } else if (word == "infinite") {
            limits.Infinite = true;
        } else if (word == "movestogo") {
            limits.MovesToGo = ReadProtocolNumber(AParameters, index);
        } else if (word == "wtime" || word == "btime") {
            std::int64_t value = ReadProtocolNumber(AParameters, index);
            if (value == cUnlimitedClock)
                value = cUnlimitedClockReplacement;
            limits.Time[word == firstTime ? 0 : 1] = value;
        } else if (word == "winc" || word == "binc") {
            limits.Increment[word == firstInc ? 0 : 1] = ReadProtocolNumber(AParameters, index);
        } else if (word == "byoyomi" && ADialect == gdUSI) {
            limits.Byoyomi = ReadProtocolNumber(AParameters, index);
        } else if (word == "depth") {
            const int depth = IntInRange(ReadProtocolNumber(AParameters, index), "Depth");
            ClearFixedLimit(limits);
            limits.Depth = depth;
        } else if (word == "mate") {
            const std::int64_t moves = ReadProtocolNumber(AParameters, index);
            const int          mate  = IntInRange(moves > std::numeric_limits<int>::max() / 2 ? -1 : moves, "Mate");
            ClearFixedLimit(limits);
            limits.Mate = mate;
        } else if (word == "movetime") {
            const std::int64_t time = ReadProtocolNumber(AParameters, index);
            ClearFixedLimit(limits);
            limits.MoveTime = time;
        } else if (word == "nodes") {
            const std::int64_t nodes = ReadProtocolNumber(AParameters, index);
            if (nodes < 0)
                throw EArgumentOutOfRangeException("Nodes " + std::to_string(nodes) + " is out of range.");
            ClearFixedLimit(limits);
            limits.Nodes = static_cast<std::uint64_t>(nodes);
        } else {
            throw EParseError(keywords, word);
        }
    }
    return limits;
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
        throw EParseError(GoKeywords(FDialect), "");
    std::size_t index = 0;
    if (ReadUCIWord(AParameters, index) == "perft") {
        if (engine.PositionRefused())
            throw EError("No position to count: the last position command was refused.");
        StartPerft(engine, AParameters.substr(std::min(AParameters.find_first_not_of(' ', index), AParameters.size())));
        return;
    }
    // Even a go that turns out unreadable ends the previous search's filter and infinite mode.
    engine.ClearSearchLimits();
    const TSearchLimits limits = ParseGo(AParameters, FDialect);
    if (engine.PositionRefused()) {
        const std::string message = "No position to search: the last position command was refused.";
        if (output == nullptr)
            throw EError(message);
        output->TellGUIError(message);
        output->SetHoldBestMove(limits.Infinite);
        output->ShowNoBestMove();
        return;
    }
    engine.SetSearchLimits(limits);
    if (output != nullptr)
        output->SetHoldBestMove(limits.Infinite);
    engine.Start();
}
}  // namespace app
