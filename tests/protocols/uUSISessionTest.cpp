// Whole USI sessions through the built program, as a shogi GUI drives it over pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/analysis/uAnalysisInfo.h"
#include "protocols/usi/uUSIEngineOutput.h"
#include "tests/common/uProgramRun.h"
#include "tests/common/uTestLines.h"

namespace app {
namespace {
using test::Concat;
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// The lines after "usiok" of a session given its commands after "usi". Search times read
// "time T" and centipawn scores "cp S" (they are the evaluation's, not the protocol's). The
// status line that ends a search stays; other status lines (the one-second timer's) are
// dropped.
Lines USIAnswer(const std::string& AInput)
{
    TProgramHome home;
    const auto   result = home.Run({}, "usi\n" + AInput);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const Lines      all = SplitLines(result.Output);
    Lines            lines;
    bool             afterHandshake = false;
    const std::regex time(" time \\d+");
    // The reply to ponder on is drawn at random; TUCIPonder checks it where only one is legal.
    const std::regex ponder(" ponder \\S+$");
    const std::regex score(" score cp -?\\d+");
    const std::regex status("^info time T nodes 0( nps 0)?$");
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!afterHandshake) {
            afterHandshake = all[i] == "usiok";
            continue;
        }
        // The draw manager offers draws at random; its own tests cover when.
        if (all[i] == "info string I offer a draw!")
            continue;
        const std::string line = std::regex_replace(
            std::regex_replace(std::regex_replace(all[i], time, " time T"), score, " score cp S"), ponder, " ponder P");
        if (std::regex_match(line, status)) {
            if (i + 1 < all.size() && all[i + 1].rfind("bestmove ", 0) == 0)
                lines.push_back("info time T nodes 0");
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

const std::string cStatus  = "info time T nodes 0";
const std::string cGoExpected = "Parse: 'searchmoves', 'ponder', 'infinite', 'depth', 'mate', 'movetime', 'nodes', "
                                "'movestogo', 'btime', 'wtime', 'binc', 'winc' or 'byoyomi' expected but token ";
const std::string cRefused = "info string Error: No position to search: the last position command was refused.";
const std::string cStart   = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";

std::string Variant(const std::string& AName) { return "info string Game variant changed to: " + AName; }

std::string Error(const std::string& AMessage) { return "info string Error: " + AMessage; }

// A search that has only AMove to choose: its line, the status line and the best move.
Lines Searched(const std::string& AMove)
{
    return {"info depth 0 seldepth 0 multipv 1 time T nodes 0 nps 0 score cp S pv " + AMove, cStatus,
            "bestmove " + AMove + " ponder P"};
}

std::string TimeControl(const std::string& ATotal, const std::string& AIncrement, const std::string& AByoyomi)
{
    return "info string Time Control: Total Time: " + ATotal + ", Move Increment: " + AIncrement
         + ", Free Time: 0, Remain Moves: 35" + (AByoyomi.empty() ? "" : ", Byoyomi: " + AByoyomi);
}
}  // namespace

TEST(TUSIProtocol, HandshakeHasBlankFreeNamesThenUsiokThenTheVariant)
{
    TProgramHome home;
    const auto   result = home.Run({}, "usi\nquit\n");
    Lines        lines  = SplitLines(result.Output);
    const auto   start  = std::find(lines.begin(), lines.end(), "id name Marrow 1 x64");
    ASSERT_NE(start, lines.end());
    lines.erase(lines.begin(), start);
    ASSERT_EQ(lines.size(), 15u);
    for (const std::size_t i : {3, 4}) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex("option name (Threads|PerftHash) type spin default \\d+ min \\d+ max \\d+")))
            << lines[i];
        lines[i] = "(spin)";
    }
    EXPECT_EQ(lines, (Lines {"id name Marrow 1 x64", "id author VySoft",
                             "option name ContemptValue type spin default 0 min -32767 max 32767", "(spin)", "(spin)",
                             "option name Fault type combo default none var none var slow-handshake var slow-ready var "
                             "late-move var no-move var no-move-ever var two-moves var wrong-side var own-square var "
                             "castle-no-right var malformed-move var bad-ponder var false-mate var resign var false-result var "
                      "draw-offers var exit var signal var close-output var hang var unknown-info var huge-line var "
                      "no-line-end var info-string var blanks var text-before-handshake",
                             "option name FaultDelay type spin default 1000 min 0 max 600000",
                             "option name FaultRate type spin default 100 min 0 max 100",
                             "option name FaultAfter type spin default 1 min 1 max 1000000",
                             "option name FaultSeed type spin default 0 min 0 max 2147483647",
                             "option name USI_Variant type combo default shogi var shogi var minishogi var dobutsushogi",
                             "option name ShowCurrentMove type combo default Every second var Every second var On change "
                             "var Disabled",
                             "option name ShowSelectiveDepth type combo default Every second var Every second var On "
                             "change var Disabled",
                             "usiok", Variant("shogi")}));
}

TEST(TUSIEngineOutput, MateDistancesCountPlies)
{
    struct TCase {
        std::int16_t Score;
        TScoreBound  Bound;
        const char*  Text;
    };
    const TCase cases[] = {
        {32766, sbExact, "mate 1"},        {32764, sbExact, "mate 3"},         {32001, sbNone, "mate 766"},
        {-32766, sbExact, "mate -1"},      {-32001, sbExact, "mate -766"},     {32765, sbLower, "mate 2 lowerbound"},
        {-32765, sbUpper, "mate -2 upperbound"}, {32000, sbExact, "cp 32000"}, {-32000, sbUpper, "cp -32000 upperbound"},
        {-32768, sbExact, "none"},         {32767, sbExact, "+inf"},           {-32767, sbExact, "\u2013inf"},
    };
    const TUSIEngineOutput output;
    for (const TCase& c : cases)
        EXPECT_EQ(output.ScoreToStr(c.Score, c.Bound), c.Text) << c.Score;
}

// A move list refused halfway leaves the game as it was before the command, not with the moves
// that were played before the bad one (the engine's own state shows it; go answers no move).
TEST(TUSIProtocol, RefusedPositionLeavesNoHalfMadeGame)
{
    const Lines all = USIAnswer("position startpos moves 7g7f\n"
                                "position startpos moves 2g2f 8c8d 2g2f\n"
                                "enginestate\nquit\n");
    const auto  fen = std::find_if(all.begin(), all.end(), [](const std::string& ALine) {
        return ALine.rfind("info string FEN: ", 0) == 0;
    });
    ASSERT_NE(fen, all.end());
    EXPECT_EQ(fen->substr(0, fen->rfind(' ')),
              "info string FEN: lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w -");
}

namespace {
// One command and the lines it makes the program write (after USIAnswer's filtering).
struct TExchange {
    std::string Command;
    Lines       Answer;
};

struct TSessionCase {
    const char*            Name;
    std::vector<TExchange> Exchanges;  // "quit" is sent after them
};

void PrintTo(const TSessionCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

const TSessionCase cSessionCases[] = {
    // Black (sente) moves first: btime and binc are its clock, the first player's.
    {"ClocksByoyomiAndMovesInUSIForm",
     {{"isready", {"readyok"}},
      {"usinewgame", {}},
      {"position startpos moves 7g7f 3c3d", {}},
      {"go btime 60000 wtime 50000 byoyomi 10000 searchmoves 2g2f", Concat({TimeControl("60", "0", "10")}, Searched("2g2f"))},
      {"position sfen " + cStart + " w - 1 moves 3c3d 7g7f", {}},
      {"go btime 60000 wtime 50000 binc 1000 winc 2000 searchmoves 8c8d",
       Concat({TimeControl("50", "2", "")}, Searched("8c8d"))},
      {"go byoyomi 1000 searchmoves 8c8d", Concat({TimeControl("0", "0", "1")}, Searched("8c8d"))},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1", {}},
      {"go depth 1 searchmoves P*5e", Searched("P*5e")},
      {"position sfen 4k4/9/9/1P7/9/9/9/9/4K4 b - 1", {}},
      {"go movetime 100 searchmoves 8d8c+", Searched("8d8c+")},
      {"go nodes 10 searchmoves 8d8c", Searched("8d8c")}}},
    // Checkmated: the gold on 5h is guarded by the pawn on 5g.
    {"NoLegalMoveResigns",
     {{"position sfen 4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1", {}}, {"go byoyomi 1000", {TimeControl("0", "0", "1"), cStatus, "bestmove resign"}}}},
    // The held best move of go infinite belongs to the finished game: neither gameover nor the
    // end of the run writes it.
    {"GameoverDropsTheSearchQuietly",
     {{"position startpos", {}},
      {"go infinite searchmoves 7g7f", {"info depth 0 seldepth 0 multipv 1 time T nodes 0 nps 0 score cp S pv 7g7f"}},
      {"gameover win", {}},
      {"isready", {"readyok"}},
      {"gameover lose", {}},
      {"gameover draw", {}},
      {"gameover", {Error("Command GameOver: Parse: 'win', 'lose' or 'draw' expected but token '' found.")}},
      {"gameover resign", {Error("Command GameOver: Parse: 'win', 'lose' or 'draw' expected but token 'resign' found.")}},
      {"go infinite searchmoves 7g7f", {"info depth 0 seldepth 0 multipv 1 time T nodes 0 nps 0 score cp S pv 7g7f"}},
      {"gameover win", {}}}},
    // The GUI believes in the position it sent: nothing is searched until one is accepted.
    {"RefusedPositionAnswersResignUntilAValidOne",
     {{"position startpos moves 7g7f 7g7f",
       {Error("Command Position: (MoveIndex: 2, StringIndex: 11): .*")}},
      {"go btime 1000 wtime 1000 byoyomi 1000", {cRefused, "bestmove resign"}},
      // Nothing to search: the answer comes at once, also where a search would wait for stop.
      {"go infinite", {cRefused, "bestmove resign"}},
      {"stop", {"info string Stop Cause: User Abort"}},
      {"go mate infinite", {cRefused, "checkmate notimplemented"}},
      {"position startpos moves 7g7f", {}},
      {"go depth 1 searchmoves 3c3d", Searched("3c3d")},
      {"position sfen " + cStart + " b 0P 1", {Error("Command Position: .*")}},
      {"go depth 1", {cRefused, "bestmove resign"}},
      {"usinewgame", {}},
      {"go depth 1 searchmoves 7g7f", Searched("7g7f")}}},
    {"OptionsVariantsAndRefusedWords",
     {{"setoption name USI_Hash value 256", {}},
      {"setoption name usi_ponder value true", {}},
      {"setoption name ContemptValue value 10", {}},
      {"setoption name Contempt Value value 10", {Error("Command SetOption: Option 'Contempt Value' not found.")}},
      {"setoption name showcurrentmove value Disabled", {}},
      {"setoption name UCI_Variant value minishogi", {Variant("minishogi")}},
      {"position startpos", {}},
      {"go depth 1 searchmoves 5d5c", Searched("5d5c")},
      {"setoption name usi_variant value dobutsushogi", {Variant("dobutsushogi")}},
      {"usinewgame", {}},
      {"go depth 1 searchmoves 2c2b", Searched("2c2b")},
      {"setoption name USI_Variant value shogi", {Variant("shogi")}},
      {"ucinewgame", {Error("Parse: 'Valid command' expected but token 'ucinewgame' found.")}},
      {"usi", {Error("Parse: 'Enabled command' expected but token 'usi' found.")}},
      // What go cannot read is named and left out; the search runs with the rest.
      {"go byoyomi 1000 periods 3 searchmoves 7g7f",
       Concat({Error("Command Go: " + cGoExpected + "'periods' found. Ignored: periods."),
               Error("Command Go: " + cGoExpected + "'3' found. Ignored: 3."), TimeControl("0", "0", "1")},
              Searched("7g7f"))}}},
};

class TUSISession : public testing::TestWithParam<TSessionCase> {};
}  // namespace

// An expected line may end in ".*": the reader's own message follows, and only that one
// error line is wanted.
TEST_P(TUSISession, AnswersEachCommandInTurn)
{
    std::string input;
    Lines       expected {Variant("shogi")};
    for (const TExchange& exchange : GetParam().Exchanges) {
        input += exchange.Command + "\n";
        expected = Concat(expected, exchange.Answer);
    }
    Lines actual = USIAnswer(input + "quit\n");
    ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& want = expected[i];
        if (want.size() > 2 && want.compare(want.size() - 2, 2, ".*") == 0)
            EXPECT_EQ(actual[i].substr(0, want.size() - 2), want.substr(0, want.size() - 2)) << i;
        else
            EXPECT_EQ(actual[i], want) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, TUSISession, testing::ValuesIn(cSessionCases),
                         [](const testing::TestParamInfo<TSessionCase>& AInfo) { return std::string(AInfo.param.Name); });
}  // namespace app
