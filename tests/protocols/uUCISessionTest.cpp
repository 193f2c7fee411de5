// Whole UCI sessions through the built program, as a GUI drives it over pipes.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/uOperatingSystem.h"
#include "tests/common/uTestLines.h"
#include "tests/common/uProgramRun.h"

namespace app {
namespace {
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// The lines after "uciok". Search times vary: they read "time T". The status line that ends a
// search stays; other status lines (the one-second timer's) are dropped.
Lines UCIAnswer(const std::string& AInput)
{
    TProgramHome home;
    const auto   result = home.Run({}, "uci\n" + AInput + "quit\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const Lines      all = SplitLines(result.Output);
    Lines            lines;
    bool             afterHandshake = false;
    const std::regex time(" time \\d+");
    const std::regex status("^info time T nodes 0( nps 0)?$");
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!afterHandshake) {
            afterHandshake = all[i] == "uciok";
            continue;
        }
        const std::string line = std::regex_replace(all[i], time, " time T");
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
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("option name Perft Hash type spin default \\d+ min 0 max \\d+")))
        << lines[4];
    lines[4] = "(perft hash)";
    const std::string threads = std::to_string(std::min(CPU().LogicalProcessorCount(), 512));
    EXPECT_EQ(lines,
              (Lines {"id name Marrow 1 x64", "id author VySoft",
                      "option name Contempt Value type spin default 0 min -32767 max 32767",
                      "option name Threads type spin default " + threads + " min 1 max 512", "(perft hash)",
                      "option name UCI_Variant type combo default chess var chess var chess960 var shuffle var random256 "
                      "var nocastle var horde var giveaway var 3Check var kingOfTheHill var racingKings var atomic var "
                      "crazyhouse ",
                      "option name UCI_Chess960 type check default false",
                      "option name UCI_AnalyseMode type check default false", "option name UCI_Opponent type string default ",
                      "option name Show Current Move type combo default Every second var Every second var On change var "
                      "Disabled ",
                      "option name Show Selective Depth type combo default Every second var Every second var On change var "
                      "Disabled ",
                      "uciok"}));
}

TEST(TUCIProtocol, EveryGoFormAnswersBeforeTheNextCommand)
{
    const Lines lines = UCIAnswer("isready\nucinewgame\nposition startpos moves e2e4 e7e5\n"
                                  "go wtime 60000 btime 50000 winc 1000 binc 500 searchmoves g1f3\n"
                                  "go movetime 100 searchmoves g1f3\nisready\n"
                                  "go depth 5 movetime 1000 searchmoves d2d4\n"
                                  "go nodes 1000 searchmoves d2d4\ngo mate 3 searchmoves d2d4\n"
                                  "go wtime 2147483647 btime 2147483647 searchmoves d2d4\n");
    EXPECT_EQ(lines, (Lines {"readyok",
                             "info string Time Control: Total Time: 60, Move Increment: 1, Free Time: 0, Remain Moves: 35",
                             cPv + "cp 0 pv g1f3", cStatus, "bestmove g1f3",
                             cPv + "cp 0 pv g1f3", cStatus, "bestmove g1f3", "readyok",
                             cPv + "cp 0 pv d2d4", cStatus, "bestmove d2d4",
                             cPv + "cp 0 pv d2d4", cStatus, "bestmove d2d4",
                             cPv + "cp 0 pv d2d4", cStatus, "bestmove d2d4",
                             "info string Time Control: Total Time: 900, Move Increment: 0, Free Time: 0, Remain Moves: 35",
                             cPv + "cp 0 pv d2d4", cStatus, "bestmove d2d4"}));
}

TEST(TUCIProtocol, BlackToMoveUsesItsOwnClock)
{
    const Lines lines = UCIAnswer("position startpos moves e2e4\ngo wtime 1000 btime 5000 searchmoves e7e5\n");
    EXPECT_EQ(lines, (Lines {"info string Time Control: Total Time: 5, Move Increment: 0, Free Time: 0, Remain Moves: 35",
                             cPv + "cp -12 pv e7e5", cStatus, "bestmove e7e5"}));
}

TEST(TUCIProtocol, InfiniteHoldsTheBestMoveUntilStop)
{
    const Lines lines = UCIAnswer("position startpos\ngo infinite searchmoves b1c3\nisready\nstop\n"
                                  "go infinite searchmoves b1c3\nposition startpos\n"
                                  "go infinite searchmoves b1c3\n");
    // The status line of the held search is dropped by UCIAnswer: no bestmove follows it.
    EXPECT_EQ(lines, (Lines {cPv + "cp 0 pv b1c3", "readyok", "info string Stop Cause: User Abort",
                             "bestmove b1c3", cPv + "cp 0 pv b1c3", cStatus, "bestmove b1c3",
                             cPv + "cp 0 pv b1c3", cStatus, "bestmove b1c3"}));
}

TEST(TUCIProtocol, NoCandidateGivesTheNullMove)
{
    const Lines lines = UCIAnswer("position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1\ngo depth 1\n"
                                  "position startpos\ngo depth 1 searchmoves\n");
    EXPECT_EQ(lines, (Lines {cStatus, "bestmove 0000", cStatus, "bestmove 0000"}));
}

TEST(TUCIProtocol, FailuresAreInfoStringErrorsAndChangeNothing)
{
    const Lines lines = UCIAnswer(
        "uci\nfoo bar\nisready now\ngo\ngo fast\nsetoption\nsetoption Threads value 1\n"
        "setoption name Hash value 1\nsetoption name NalimovPath value x\nsetoption name Threads value 0\n"
        "position\nposition startpos e2e4\nposition fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1\n"
        "position startpos moves e2e4 e7e6\nposition startpos moves d2d4 e7e6 e1e3 d7d5\n"
        "go depth 99999999999999999999 searchmoves e1e2\n"
        "go depth 1 searchmoves e1e2\n");
    const std::string go = "info string Error: Command Go: Parse: 'searchmoves', 'infinite', 'depth', 'mate', "
                           "'movetime', 'nodes', 'movestogo', 'wtime', 'btime', 'winc' or 'binc' expected but token ";
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 11),
              (Lines {"info string Error: Parse: 'Enabled command' expected but token 'uci' found.",
                      "info string Error: Parse: 'Valid command' expected but token 'foo' found.",
                      "info string Error: Command IsReady: No parameters required.", go + "'' found.",
                      go + "'fast' found.",
                      "info string Error: Command SetOption: Parse: 'name' expected but token '' found.",
                      "info string Error: Command SetOption: Parse: 'name' expected but token 'Threads' found.",
                      "info string Error: Command SetOption: Option 'Hash' not found.",
                      "info string Error: Command SetOption: Invalid argument 'Threads' value '0'. Interval [1..512] expected.",
                      "info string Error: Command Position: Parse: 'startpos', 'fen' or 'sfen' expected but token '' found.",
                      "info string Error: Command Position: Parse: 'moves' expected but token 'e2e4' found."}));
    EXPECT_EQ(lines[11].rfind("info string Error: Command Position: ", 0), 0u) << lines[11];
    EXPECT_EQ(lines[12], "info string Error: Command Position: (MoveIndex: 3, StringIndex: 16): Illegal move e1e3");
    EXPECT_EQ(lines[13], "info string Error: Command Go: Number 99999999999999999999 is out of range.");
    // The failed command set nothing up: the game is still the one after e2e4 e7e6, where the
    // king may step to e2 (after d2d4 e7e6 it could not).
    EXPECT_EQ(Lines(lines.begin() + 14, lines.end()), (Lines {cPv + "cp 0 pv e1e2", cStatus, "bestmove e1e2"}));
}

TEST(TUCIProtocol, Chess960CastlesAsKingTakesRookAndReadsEveryForm)
{
    const std::string castle = "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1 moves ";
    const Lines       lines  = UCIAnswer("setoption name UCI_Chess960 value true\n" + castle
                                         + "e1h1 O-O-O\ngo depth 1 searchmoves a1a2\n" + castle
                                         + "e1g1 e8a8\ngo depth 1 searchmoves e1h1\n"
                                         + "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1\n"
                                         + "go depth 1 searchmoves e1h1\nsetoption name UCI_Variant value chess\n"
                                         + "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\n"
                                         + "go depth 1 searchmoves e1c1\n");
    EXPECT_EQ(lines, (Lines {"info string Game variant changed to: chess960", cPv + "cp 8 pv a1a2", cStatus,
                             "bestmove a1a2", cStatus, "bestmove 0000", cPv + "cp 0 pv e1h1", cStatus,
                             "bestmove e1h1", "info string Game variant changed to: chess", cPv + "cp 0 pv e1c1",
                             cStatus, "bestmove e1c1"}));
}
}  // namespace app
