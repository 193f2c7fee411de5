// Whole UCI sessions through the built program, as a GUI drives it over pipes.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/uOperatingSystem.h"
#include "tests/common/uTestLines.h"
#include "tests/common/uProgramRun.h"

namespace app {
namespace {
using test::Concat;
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// The lines after "uciok" of a session given its commands after "uci". Search times vary: they read "time T". The status line that ends a
// search stays; other status lines (the one-second timer's) are dropped, and so are the draw
// offers the draw manager makes at random (its own tests cover when).
Lines UCIAnswer(const std::string& AInput)
{
    TProgramHome home;
    const auto   result = home.Run({}, "uci\n" + AInput);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const Lines      all = SplitLines(result.Output);
    Lines            lines;
    bool             afterHandshake = false;
    const std::regex time(" time \\d+");
    // The reply to ponder on is drawn at random; TUCIPonder checks it where only one is legal.
    const std::regex ponder(" ponder \\S+$");
    const std::regex status("^info time T nodes 0( nps 0)?$");
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!afterHandshake) {
            afterHandshake = all[i] == "uciok";
            continue;
        }
        if (all[i] == "info string I offer a draw!")
            continue;
        const std::string line = std::regex_replace(std::regex_replace(all[i], time, " time T"), ponder, " ponder P");
        if (std::regex_match(line, status)) {
            if (i + 1 < all.size() && all[i + 1].rfind("bestmove ", 0) == 0)
                lines.push_back("info time T nodes 0");
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

const std::string cPv = "info depth 0 seldepth 0 multipv 1 time T nodes 0 nps 0 score ";
const std::string cStatus = "info time T nodes 0";
}  // namespace

TEST(TUCIProtocol, HandshakeDeclaresTheOptionsInOrder)
{
    TProgramHome home;
    const auto   result = home.Run({}, "UCI\nquit\n");
    Lines        lines  = SplitLines(result.Output);
    const auto   start  = std::find(lines.begin(), lines.end(), "id name Marrow 1 x64");
    ASSERT_NE(start, lines.end());
    lines.erase(lines.begin(), start);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("option name Perft Hash type spin default \\d+ min 0 max \\d+")))
        << lines[4];
    lines[4] = "(perft hash)";
    const std::string threads = std::to_string(std::min(CPU().LogicalProcessorCount(), 512));
    EXPECT_EQ(lines,
              (Lines {"id name Marrow 1 x64", "id author VySoft",
                      "option name Contempt Value type spin default 0 min -32767 max 32767",
                      "option name Threads type spin default " + threads + " min 1 max 512", "(perft hash)",
                      "option name Fault type combo default none var none var slow-handshake var slow-ready var "
                      "late-move var no-move var no-move-ever var two-moves var wrong-side var own-square var "
                      "castle-no-right var malformed-move var bad-ponder var false-mate var resign var false-result var "
                      "draw-offers var exit var signal var close-output var hang var unknown-info var huge-line var "
                      "no-line-end var info-string var blanks var text-before-handshake",
                      "option name Fault Delay type spin default 1000 min 0 max 600000",
                      "option name Fault Rate type spin default 100 min 0 max 100",
                      "option name Fault After type spin default 1 min 1 max 1000000",
                      "option name Fault Seed type spin default 0 min 0 max 2147483647",
                      "option name UCI_Variant type combo default chess var chess var chess960 var shuffle var random256 "
                      "var nocastle var horde var giveaway var 3check var kingofthehill var racingkings var atomic var "
                      "crazyhouse var shogi var minishogi var dobutsushogi",
                      "option name UCI_Chess960 type check default false",
                      "option name UCI_AnalyseMode type check default false", "option name UCI_Opponent type string default",
                      "option name Ponder type check default false",
                      "option name Show Current Move type combo default Every second var Every second var On change var "
                      "Disabled",
                      "option name Show Selective Depth type combo default Every second var Every second var On change var "
                      "Disabled",
                      "uciok"}));
}

namespace {
// One command and the lines it makes the program write (after UCIAnswer's filtering).
struct TExchange {
    std::string Command;
    Lines       Answer;
};

struct TSessionCase {
    const char*            Name;
    std::vector<TExchange> Exchanges;  // "quit" is sent after them unless the last one is "quit"
};

void PrintTo(const TSessionCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

// A search that has only AMove to choose: its line, the status line and the best move.
Lines Searched(const std::string& AMove, const std::string& AScore = "cp 0")
{
    return {cPv + AScore + " pv " + AMove, cStatus, "bestmove " + AMove + " ponder P"};
}

Lines TimeControl(int ATotal, int AIncrement)
{
    return {"info string Time Control: Total Time: " + std::to_string(ATotal) + ", Move Increment: "
            + std::to_string(AIncrement) + ", Free Time: 0, Remain Moves: 35"};
}

std::string Error(const std::string& AMessage)
{
    return "info string Error: " + AMessage;
}

const std::string cGoExpected = "Command Go: Parse: 'searchmoves', 'ponder', 'infinite', 'depth', 'mate', 'movetime', "
                                "'nodes', 'movestogo', 'wtime', 'btime', 'winc' or 'binc' expected but token ";
const std::string cRefused = "No position to search: the last position command was refused.";
const std::string cCastlingFen = "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1";

const TSessionCase cSessionCases[] = {
    {"EveryGoFormAnswersBeforeTheNextCommand",
     {{"isready", {"readyok"}},
      {"ucinewgame", {}},
      {"position startpos moves e2e4 e7e5", {}},
      {"go wtime 60000 btime 50000 winc 1000 binc 500 searchmoves g1f3", Concat(TimeControl(60, 1), Searched("g1f3"))},
      {"go movetime 100 searchmoves g1f3", Searched("g1f3")},
      {"isready", {"readyok"}},
      {"go depth 5 movetime 1000 searchmoves d2d4", Searched("d2d4")},
      {"go nodes 1000 searchmoves d2d4", Searched("d2d4")},
      {"go mate 3 searchmoves d2d4", Searched("d2d4")},
      {"go wtime 2147483647 btime 2147483647 searchmoves d2d4", Concat(TimeControl(900, 0), Searched("d2d4"))}}},
    {"BlackToMoveUsesItsOwnClock",
     {{"position startpos moves e2e4", {}},
      {"go wtime 1000 btime 5000 searchmoves e7e5", Concat(TimeControl(5, 0), Searched("e7e5", "cp -12"))}}},
    // A held search's status line is dropped by UCIAnswer when no best move follows it.
    {"InfiniteHoldsTheBestMoveUntilStop",
     {{"position startpos", {}},
      {"go infinite searchmoves b1c3", {cPv + "cp 0 pv b1c3"}},
      {"isready", {"readyok"}},
      {"stop", {"info string Stop Cause: User Abort", "bestmove b1c3 ponder P"}},
      {"go infinite searchmoves b1c3", {cPv + "cp 0 pv b1c3", cStatus}},
      {"position startpos", {"bestmove b1c3 ponder P"}},
      {"go infinite searchmoves b1c3", {cPv + "cp 0 pv b1c3", cStatus}},
      {"quit", {"bestmove b1c3 ponder P"}}}},
    {"NoCandidateGivesTheNullMove",
     {{"position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", {}},
      {"go depth 1", {cStatus, "bestmove 0000"}},
      {"position startpos", {}},
      {"go depth 1 searchmoves", {cStatus, "bestmove 0000"}},
      // A game its own rule has ended (the white king on the hill) has moves but no answer.
      {"setoption name UCI_Variant value kingofthehill", {"info string Game variant changed to: kingOfTheHill"}},
      {"position fen 8/8/8/8/4K3/8/8/k7 b - - 0 1", {}},
      {"go depth 1", {cStatus, "bestmove 0000"}}}},
    // A refused position is not searched from: the GUI believes in another game. go answers
    // no move until a position is accepted; the game then is the new one.
    {"FailuresAreInfoStringErrorsAndChangeNothing",
     {{"uci", {Error("Parse: 'Enabled command' expected but token 'uci' found.")}},
      {"foo bar", {Error("Parse: 'Valid command' expected but token 'foo' found.")}},
      {"isready now", {Error("Command IsReady: No parameters required.")}},
      // What go cannot read is named and left out: here nothing is left, so it searches until stop.
      {"go fast searchmoves b1c3", {Error(cGoExpected + "'fast' found. Ignored: fast."), cPv + "cp 0 pv b1c3"}},
      {"stop", {"info string Stop Cause: User Abort", "bestmove b1c3 ponder P"}},
      {"setoption", {Error("Command SetOption: Parse: 'name' expected but token '' found.")}},
      {"setoption Threads value 1", {Error("Command SetOption: Parse: 'name' expected but token 'Threads' found.")}},
      {"setoption name Hash value 1", {Error("Command SetOption: Option 'Hash' not found.")}},
      {"setoption name NalimovPath value x", {}},
      {"setoption name Threads value 0",
       {Error("Command SetOption: Invalid argument 'Threads' value '0'. Interval [1..512] expected.")}},
      // The refused value's own error, not one from reading the old (empty) value again.
      {"setoption name UCI_Opponent value GM 2500 robot X",
       {Error("Command SetOption: Parse: 'computer' or 'human' expected but token 'robot' found.")}},
      // "none" for the title and the Elo, as polyglot sends it.
      {"setoption name UCI_Opponent value none none computer Fairy-Stockfish 11.1", {}},
      {"setoption name UCI_Opponent value GM none human X", {}},
      {"position", {Error("Command Position: Parse: 'startpos', 'fen' or 'sfen' expected but token '' found.")}},
      {"position startpos e2e4", {Error("Command Position: Parse: 'moves' expected but token 'e2e4' found.")}},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
       {Error("Command Position: Unknown Piece X")}},
      {"position startpos moves e2e4 e7e6", {}},
      {"position startpos moves d2d4 e7e6 e1e3 d7d5",
       {Error("Command Position: (MoveIndex: 3, StringIndex: 16): Illegal move e1e3")}},
      {"go depth 99999999999999999999 searchmoves e1e2",
       {Error("Command Go: Number 99999999999999999999 is out of range. Ignored: depth 99999999999999999999."),
        Error(cRefused), "bestmove 0000"}},
      {"go depth 1 searchmoves e1e2", {Error(cRefused), "bestmove 0000"}},
      {"ucinewgame", {}},
      {"go depth 1 searchmoves e2e4", Searched("e2e4")},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
       {Error("Command Position: Unknown Piece X")}},
      {"go depth 1 searchmoves e2e4", {Error(cRefused), "bestmove 0000"}},
      {"position startpos moves e2e4 e7e6", {}},
      {"go depth 1 searchmoves e1e2", Searched("e1e2")}}},
    // Stockfish's "go perft N" runs the perft command; its errors are go's.
    {"GoPerftRefusesWhatPerftRefuses",
     {{"go perft", {Error("Command Go: Parse: 'maximal depth' expected but token '' found.")}},
      {"go perft 0", {Error("Command Go: Perft requires positive number argument.")}},
      {"go perft 102", {Error("Command Go: Perft depth 102 is above the maximal depth 101.")}},
      {"position startpos moves e2e5", {Error("Command Position: (MoveIndex: 1, StringIndex: 6): Illegal move e2e5")}},
      {"go perft 1", {Error("Command Go: No position to count: the last position command was refused.")}}}},
    // The names are listed in lower case; the registry's spellings and other GUIs' names are read.
    {"VariantNamesAsGUIsWriteThem",
     {{"setoption name UCI_Variant value 3Check", {"info string Game variant changed to: 3Check"}},
      {"setoption name UCI_Variant value kingofthehill", {"info string Game variant changed to: kingOfTheHill"}},
      {"setoption name UCI_Variant value antichess", {"info string Game variant changed to: giveaway"}},
      {"setoption name UCI_Variant value RACINGKINGS", {"info string Game variant changed to: racingKings"}},
      {"setoption name UCI_Variant value fischerandom",
       {"info string Game variant changed to: chess960"}},
      {"setoption name UCI_Variant value suicide",
       {Error("Command SetOption: Invalid argument 'UCI_Variant' value,  'chess', 'chess960', 'shuffle', "
              "'random256', 'nocastle', 'horde', 'giveaway', '3check', 'kingofthehill', 'racingkings', 'atomic', "
              "'crazyhouse', 'shogi', 'minishogi' or 'dobutsushogi' expected but token 'suicide' found.")}}}},
    {"Chess960CastlesAsKingTakesRookAndReadsEveryForm",
     {{"setoption name UCI_Chess960 value true", {"info string Game variant changed to: chess960"}},
      {cCastlingFen + " moves e1h1 O-O-O", {}},
      {"go depth 1 searchmoves a1a2", Searched("a1a2", "cp 8")},
      {cCastlingFen + " moves e1g1 e8a8", {}},
      {"go depth 1 searchmoves e1h1", {cStatus, "bestmove 0000"}},
      {cCastlingFen, {}},
      {"go depth 1 searchmoves e1h1", Searched("e1h1")},
      {"setoption name UCI_Variant value chess", {"info string Game variant changed to: chess"}},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {}},
      {"go depth 1 searchmoves e1c1", Searched("e1c1")}}},
};

class TUCISession : public testing::TestWithParam<TSessionCase> {};
}  // namespace

TEST_P(TUCISession, AnswersEachCommandInTurn)
{
    std::string input;
    Lines       answer;
    for (const TExchange& exchange : GetParam().Exchanges) {
        input += exchange.Command + "\n";
        answer = Concat(answer, exchange.Answer);
    }
    if (GetParam().Exchanges.back().Command != "quit")
        input += "quit\n";
    EXPECT_EQ(UCIAnswer(input), answer);
}

INSTANTIATE_TEST_SUITE_P(Sessions, TUCISession, testing::ValuesIn(cSessionCases),
                         [](const testing::TestParamInfo<TSessionCase>& AInfo) { return std::string(AInfo.param.Name); });
}  // namespace app
