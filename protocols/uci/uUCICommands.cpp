/*
 * Turns the parameters of UCI and USI commands into calls on the engine and on the protocol's
 * output. A command that sets a position or starts a search first releases a best move still held,
 * so the GUI has the old answer before anything new begins. The position command marks whether the
 * GUI's position was accepted, and go checks that mark before it searches. Go works in two stages:
 * a reader turns the words into a request without touching the engine, then the command applies
 * the limits, tells the output how to treat the best move and starts the search.
 */
#include "protocols/uci/uUCICommands.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "engine/uDiagnosticCommands.h"
#include "engine/uInternalEngine.h"
#include "engine/uSearchLimits.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "protocols/uci/uUCIFaults.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// Text made of nothing but blanks and tabs gives an empty string, and that check also guarantees
// that the second search finds a character. In " 12x " the first is at 1 and the last at 3, so 3 -
// 1 + 1 = 3 characters are kept.
std::string TrimText(const std::string& AText)
{
    const std::size_t first = AText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return AText.substr(first, AText.find_last_not_of(" \t") - first + 1);
}


// A GUI's "no limit" clock value.
constexpr std::int64_t cUnlimitedClock = 2147483647;
// In the protocol's milliseconds this is 15 minutes. Only a clock of exactly 2147483647 is
// replaced; 2147483646 is passed on as read.
constexpr std::int64_t cUnlimitedClockReplacement = 900000;

// The fixed limit the GUI named last replaces any named before it.
void ClearFixedLimit(TSearchLimits& ALimits)
{
    // Clocks, increments and movestogo stay as they are. Read calls this only after the new number
    // was accepted, so "depth 8 nodes 500" ends with the nodes alone, while "depth 8 nodes -1"
    // keeps the depth.
    ALimits.Depth.reset();
    ALimits.Mate.reset();
    ALimits.MoveTime.reset();
    ALimits.Nodes.reset();
}
}  // namespace


// Both lists are built on first use and live until the program ends, so the returned reference
// stays valid. They feed the syntax text and the parse error only; TGoReader::Read tests the words
// by itself, so a new word has to be added in both places.
const std::vector<std::string>& GoKeywords(TGoDialect ADialect)
{
    static const std::vector<std::string> cUCI = {"searchmoves", "ponder", "infinite", "depth",
                                                  "mate",        "movetime", "nodes",    "movestogo",
                                                  "wtime",       "btime",    "winc",     "binc"};
    static const std::vector<std::string> cUSI = {"searchmoves", "ponder", "infinite",  "depth", "mate",
                                                  "movetime",    "nodes",  "movestogo", "btime", "wtime",
                                                  "binc",        "winc",   "byoyomi"};
    return ADialect == gdUSI ? cUSI : cUCI;
}

// --- isready, ucinewgame, stop, ponderhit ------------------------------------------------------

TIsReadyCommand::TIsReadyCommand(TUCIEngineOutput& AOutput)
    : TSimpleEngineCommand("TIsReadyCommand"), FOutput(AOutput)
{
    SetDescription("Used to wait for the engine to be ready again or to ping the engine to find out if it is still alive.");
}

void TIsReadyCommand::ExecuteNoParam()
{
    // Runs before the bracket is opened, so this method does not hold the output's lock meanwhile.
    DelayReply(*InternalEngine(), FOutput, false, "readyok");
    TWriteBracket bracket(FOutput);
    FOutput.WriteLine("readyok", ccKeyword);
}

TNewGameCommand::TNewGameCommand(TUCIEngineOutput& AOutput)
    : TSimpleEngineCommand("TNewGameCommand"), FOutput(AOutput)
{
    SetDescription("Used when the next search will be from a different game.");
}

void TNewGameCommand::ExecuteNoParam()
{
    FOutput.ReleaseBestMove();
    InternalEngine()->SetStartPos();
    // The start position is one that the GUI and the engine agree on, so a refusal left from the
    // old game must not block the next go.
    InternalEngine()->SetPositionRefused(false);
}

TStopCommand::TStopCommand(TUCIEngineOutput& AOutput)
    : TSimpleEngineCommand("TStopCommand"), FOutput(AOutput)
{
    SetDescription("Stop calculating as soon as possible.");
}

void TStopCommand::ExecuteNoParam()
{
    // The answer gets out whether the search has already ended or is still ending: ReleaseBestMove
    // writes a move that is held and clears the hold flags, so they do not keep back one that
    // arrives later.
    InternalEngine()->Stop();
    FOutput.ReleaseBestMove();
}

TPonderHitCommand::TPonderHitCommand(TUCIEngineOutput& AOutput)
    : TSimpleEngineCommand("TPonderHitCommand"), FOutput(AOutput)
{
    SetDescription("Used if the engine was told to ponder on the same move.");
}

void TPonderHitCommand::ExecuteNoParam()
{
    // Only the hold in the output changes. The engine is not called, so a search still running
    // goes on as it is.
    FOutput.PonderHit();
}

// --- setoption ---------------------------------------------------------------------------------

TSetOptionCommand::TSetOptionCommand() : TCommonSetOptionCommand("TSetOptionCommand")
{
    SetDescription("Change the internal parameters of the engine.");
}

void TSetOptionCommand::Execute(const std::string& AParameters)
{
    TCommonSetOptionCommand::Execute(AParameters);
    // With "name Hash value 64" the index stands at 4 after the first word and "value" is found at
    // 10. The name is cut from between them and trimmed to "Hash"; the value starts past the five
    // letters and the blanks, at 16. It runs to the end of the line, so it may contain blanks.
    std::size_t       index = 0;
    const std::string word  = ReadWord(AParameters, index);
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
    // Compared with the name as the GUI sent it, before the aliases: an ignored name sets nothing
    // even if an alias for it exists.
    for (const std::string& ignored : FIgnored)
        if (SameText(name, ignored))
            return;
    for (const auto& [alias, target] : FAliases)
        if (SameText(name, alias)) {
            // The target is not looked up again, so an alias cannot lead to another alias.
            name = target;
            break;
        }
    // Without the word "value" the value is an empty string.
    SetOption(name, value);
}

void TSetOptionCommand::AddAlias(const std::string& AName, const std::string& ATarget)
{
    FAliases.emplace_back(AName, ATarget);
}

// --- position ----------------------------------------------------------------------------------

TPositionCommand::TPositionCommand(TUCIEngineOutput& AOutput)
    : TEngineCommand("TPositionCommand"), FOutput(AOutput)
{
    SetDescription("Set up the position described in fenstring on the internal board and play the moves on the internal chess board.");
}

void TPositionCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    TInternalEngine& engine = *InternalEngine();
    // The held move belongs to the position that is about to be replaced.
    FOutput.ReleaseBestMove();
    // All or nothing: a GUI that sent a broken position must not find half of it set up. A
    // refused position string changes nothing by itself; the moves after it may fail halfway.
    engine.SaveGameState();
    try {
        SetPosition(engine, AParameters);
    } catch (...) {
        // In "startpos moves e2e4 e2e5" the start position and the first move are already on the
        // board when the second fails; this takes both back. The error is raised again afterwards,
        // so that it still gets reported.
        engine.RestoreGameState();
        engine.SetPositionRefused(true);
        throw;
    }
    engine.SetPositionRefused(false);
}

// Raises at the first thing it cannot read and undoes nothing itself; it relies on the state
// Execute has saved.
void TPositionCommand::SetPosition(TInternalEngine& AEngine, const std::string& AParameters)
{
    TInternalEngine&  engine = AEngine;
    std::size_t       index = 0;
    const std::string word  = ReadWord(AParameters, index);
    std::string       moves;
    if (word == "startpos") {
        engine.SetStartPos();
        const std::string next = ReadWord(AParameters, index);
        if (next.empty())
            return;
        // The start position is already set here, so this error too needs the restore in Execute.
        if (next != "moves")
            throw EParseError({"moves"}, next);
        SkipBlanks(AParameters, index);
        moves = AParameters.substr(index);
    } else if (word == "fen" || word == "sfen") {
        // A bare "fen" leaves the index at the end of the text. The check keeps it there, since
        // substr accepts a start equal to the size but raises on a larger one.
        if (index < AParameters.size())
            ++index;  // the blank after the word
        const std::size_t movesAt = AParameters.find("moves", index);
        // Both words lead to the same call, with the text up to "moves" or, without that word, to
        // the end of the line.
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

TGoCommand::TGoCommand(TUCIEngineOutput& AOutput, TGoDialect ADialect)
    : TEngineCommand("TGoCommand"), FOutput(AOutput), FDialect(ADialect)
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

namespace {
// Reads go's words one by one; what it cannot use is reported and skipped.
class TGoReader {
public:
    // The reader keeps a reference to the text, which must outlive it; ParseGo uses it within a
    // single expression.
    TGoReader(const std::string& AText, TGoDialect ADialect) : FText(AText), FDialect(ADialect) { }

    // Call it once per reader: it consumes the text and moves the collected request out.
    TGoRequest Read();

private:
    // The number after a limit word; nullopt (reported, the word dropped) when none follows or
    // it is out of range.
    std::optional<std::int64_t> Number(const std::string& AWord, std::int64_t AMinimum, std::int64_t AMaximum);
    void                        Drop(const std::string& AMessage, const std::string& AWords);

    const std::string& FText;
    TGoDialect         FDialect;
    std::size_t        FIndex = 0;
    TGoRequest         FRequest;
};

void TGoReader::Drop(const std::string& AMessage, const std::string& AWords)
{
    FRequest.Dropped.push_back(AMessage + " Ignored: " + EchoedToken(AWords) + ".");
}

// On success the index stands behind the number. A failure leaves one message in Dropped and an
// empty result, so the caller's "if" skips the limit and reading goes on.
std::optional<std::int64_t> TGoReader::Number(const std::string& AWord, std::int64_t AMinimum, std::int64_t AMaximum)
{
    const std::size_t start = FIndex;
    std::int64_t      value = 0;
    try {
        value = ReadProtocolNumber(FText, FIndex);
    } catch (const EError& e) {
        // Past the digits too: they belong to the dropped limit.
        std::size_t end = FIndex;
        ReadWord(FText, end);
        FIndex = end;
        Drop(e.what(), AWord + " " + TrimText(FText.substr(start, end - start)));
        return std::nullopt;
    }
    // An index that has not moved means that no number was there. The word found is named in the
    // message but not consumed: in "depth infinite" the depth is dropped and "infinite" is then
    // read as a word of its own.
    if (FIndex == start) {
        std::size_t       next  = FIndex;
        const std::string found = ReadWord(FText, next);
        Drop(EParseError({"number"}, found).what(), AWord);
        return std::nullopt;
    }
    // The index is already past the number, so "depth -1" gives one message and the -1 is not read
    // again as an unknown word.
    if (value < AMinimum || value > AMaximum) {
        Drop(FirstUpper(AWord) + " " + std::to_string(value) + " is out of range.", AWord + " " + std::to_string(value));
        return std::nullopt;
    }
    return value;
}

TGoRequest TGoReader::Read()
{
    const std::vector<std::string>& keywords = GoKeywords(FDialect);
    // The player (0 the first) whose clock a time word names.
    const char*    firstTime = FDialect == gdUSI ? "btime" : "wtime";
    // Slot 0 belongs to the first player in both dialects. "wtime 60000 btime 50000" gives Time[0]
    // = 60000 in UCI, but Time[0] = 50000 in USI.
    const char*    firstInc  = FDialect == gdUSI ? "binc" : "winc";
    constexpr auto cNoLimit  = std::numeric_limits<std::int64_t>::max();
    constexpr auto cNoFloor  = std::numeric_limits<std::int64_t>::min();
    TSearchLimits& limits    = FRequest.Limits;
    bool           limited   = false;  // a word that ends the search by itself was read
    while (true) {
        const std::string word = ReadWord(FText, FIndex);
        if (word.empty())
            break;
        if (word == "searchmoves") {
            // Takes all the words left on the line as moves, so limits have to come before it. The
            // moves are not checked here.
            std::vector<std::string>& moves = limits.SearchMoves.emplace();
            for (std::string move = ReadWord(FText, FIndex); !move.empty(); move = ReadWord(FText, FIndex))
                if (std::find(moves.begin(), moves.end(), move) == moves.end())
                    moves.push_back(move);
                else
                    Drop("Move " + QuotedStr(EchoedToken(move)) + " is named twice.", move);
            break;
        }
        if (word == "ponder") {
            // Does not count as a limit: a plain "go ponder" also becomes infinite at the end.
            limits.Ponder = true;
        } else if (word == "infinite") {
            limits.Infinite = true;
            limited         = true;
        } else if (word == "mate" && FDialect == gdUSI) {
            // USI's mate search: a time in milliseconds or "infinite" follows, and its answer is
            // a checkmate line, never a move.
            FRequest.MateSearch = true;
            std::size_t       next  = FIndex;
            const std::string value = ReadWord(FText, next);
            // The value is skipped, not used. Left in place, "infinite" would be read as the limit
            // and a number would be reported as an unknown word. Anything else stays to be read as
            // the next word.
            if (value == "infinite" || (!value.empty() && value.find_first_not_of("+-0123456789") == std::string::npos))
                FIndex = next;
        } else if (word == "movestogo") {
            if (const auto value = Number(word, cNoFloor, cNoLimit))
                limits.MovesToGo = *value;
        } else if (word == "wtime" || word == "btime") {
            if (auto value = Number(word, cNoFloor, cNoLimit)) {
                if (*value == cUnlimitedClock)
                    value = cUnlimitedClockReplacement;
                limits.Time[word == firstTime ? 0 : 1] = *value;
                limited                                = true;
            }
        } else if (word == "winc" || word == "binc") {
            if (const auto value = Number(word, cNoFloor, cNoLimit)) {
                limits.Increment[word == firstInc ? 0 : 1] = *value;
                limited                                    = true;
            }
        } else if (word == "byoyomi" && FDialect == gdUSI) {
            if (const auto value = Number(word, cNoFloor, cNoLimit)) {
                limits.Byoyomi = *value;
                limited        = true;
            }
        } else if (word == "depth") {
            // The upper bound makes the cast to int exact.
            if (const auto value = Number(word, 0, std::numeric_limits<int>::max())) {
                ClearFixedLimit(limits);
                limits.Depth = static_cast<int>(*value);
                limited      = true;
            }
        } else if (word == "mate") {
            // At most 1073741823, so that twice the number still fits an int.
            if (const auto value = Number(word, 0, std::numeric_limits<int>::max() / 2)) {
                ClearFixedLimit(limits);
                limits.Mate = static_cast<int>(*value);
                limited     = true;
            }
        } else if (word == "movetime") {
            if (const auto value = Number(word, cNoFloor, cNoLimit)) {
                ClearFixedLimit(limits);
                limits.MoveTime = *value;
                limited         = true;
            }
        } else if (word == "nodes") {
            // The floor of 0 keeps a negative number from turning into a huge unsigned one.
            if (const auto value = Number(word, 0, cNoLimit)) {
                ClearFixedLimit(limits);
                limits.Nodes = static_cast<std::uint64_t>(*value);
                limited      = true;
            }
        } else {
            Drop(EParseError(keywords, word).what(), word);
        }
    }
    // Nothing that ends the search: it runs until stop, as a bare go does in every UCI engine.
    if (!limited)
        limits.Infinite = true;
    // A member is not moved on return by itself; without std::move the lists would be copied.
    return std::move(FRequest);
}
}  // namespace

TGoRequest ParseGo(const std::string& AParameters, TGoDialect ADialect)
{
    return TGoReader(AParameters, ADialect).Read();
}

void TGoCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    TInternalEngine& engine = *InternalEngine();
    // A held best move is owed before a new search answers.
    FOutput.ReleaseBestMove();
    std::size_t index = 0;
    // Perft is no search and owes no best move, so its errors may simply be raised. It also leaves
    // before the search limits are cleared.
    if (ReadWord(AParameters, index) == "perft") {
        if (engine.PositionRefused())
            throw EError("No position to count: the last position command was refused.");
        SkipBlanks(AParameters, index);
        StartPerft(engine, AParameters.substr(index));
        return;
    }
    // From here on every go is answered exactly once: a GUI waits for that answer for ever.
    engine.ClearSearchLimits();
    const TGoRequest request = ParseGo(AParameters, FDialect);
    // Told instead of raised: the rest of the command still counts, and an exception here would
    // leave the GUI without its answer.
    for (const std::string& dropped : request.Dropped)
        FOutput.TellGUIError("Command " + Shortcut() + ": " + dropped);
    if (request.MateSearch) {
        if (engine.PositionRefused())
            FOutput.TellGUIError("No position to search: the last position command was refused.");
        // The engine is asked for a move only if the position was accepted. No mate is searched
        // for: without a move to play the answer is "nomate", otherwise, and after a refusal,
        // "notimplemented".
        const bool noMove = !engine.PositionRefused() && !engine.HasMoveToPlay();
        FOutput.ShowCheckmate(noMove ? "nomate" : "notimplemented");
        return;
    }
    if (engine.PositionRefused()) {
        FOutput.TellGUIError("No position to search: the last position command was refused.");
        FOutput.ShowNoBestMove();
        return;
    }
    try {
        // The limits may still be refused here, although the text could be read. The no-move
        // answer then stands in for the search that does not start.
        engine.SetSearchLimits(request.Limits);
    } catch (const EError& e) {
        FOutput.TellGUIError("Command " + Shortcut() + ": " + e.what());
        FOutput.ShowNoBestMove();
        return;
    }
    const std::optional<TBestMoveFault> fault = PlanBestMoveFault(engine, request.Limits);
    if (!fault)
        return;  // the program is ending
    // Both settings must be in place before Start: a very short search could otherwise reach its
    // best move first and be written without them.
    FOutput.SetHoldBestMove(request.Limits.Infinite, request.Limits.Ponder);
    FOutput.SetBestMoveFault(*fault);
    engine.Start();
}
}  // namespace app
