// The diagnostic commands through the built program, typed at its shell or sent after uci.
#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/uTestLines.h"
#include "tests/common/uProgramRun.h"

namespace app {
namespace {
using test::TProgramHome;
using test::TProgramResult;
using test::TProgramSession;
using test::Concat;
using test::Lines;
using test::Prefixed;
using test::SplitLines;

// The lines after the banner's last line, with the figures that depend on speed replaced by
// their label and the option values (machine-dependent) dropped.
Lines Answer(const std::string& AOutput, const std::string& APrefix = "")
{
    Lines      lines;
    bool       started = false;
    const auto all     = SplitLines(AOutput);
    for (const std::string& line : all) {
        if (!started) {
            // The banner's last line switches the collecting on and is itself left out. If it is
            // missing, the result is empty.
            started = line == "Enter 'help' for list of all commands.";
            continue;
        }
        // With a prefix, other lines are skipped; the empty default lets every line through.
        if (line.rfind(APrefix, 0) != 0)
            continue;
        const std::string text = line.substr(APrefix.size());
        // Lines such as "Nodes/second: 5000" are cut after the colon to "Nodes/second:", keeping
        // the prefix. The tests can thus compare whole answers, although the figures differ
        // between runs.
        if (text.rfind("Nodes/second: ", 0) == 0 || text.rfind("Elapsed Time: ", 0) == 0)
            lines.push_back(APrefix + text.substr(0, text.find(':') + 1));
        else
            lines.push_back(line);
    }
    return lines;
}

// The UCI lines after "uciok" that are info strings, perft's figures as in Answer.
Lines InfoStrings(const std::string& AOutput)
{
    // The 6 is the length of "uciok" with its line end, so the rest begins with the line after it.
    const std::string full = AOutput.substr(AOutput.find("uciok\n") + 6);
    // Answer collects nothing before it has seen the banner's last line, which lies in the part
    // cut off above, so that line is put in front again.
    return Answer("Enter 'help' for list of all commands.\n" + full, "info string ");
}

// The twenty moves of the start position in the generator's order.
const Lines cStartMoves = {"d2d3", "d2d4", "e2e3", "e2e4", "c2c3", "c2c4", "f2f3", "f2f4", "b2b3", "b2b4",
                           "g2g3", "g2g4", "a2a3", "a2a4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// The per-move lines for runs where every first move has the same count: "1" at depth 1 and "20"
// at depth 2, where Black has twenty replies to each.
Lines EachMoveWith(const std::string& ACount)
{
    Lines lines;
    for (const std::string& move : cStartMoves)
        lines.push_back(move + ": " + ACount);
    return lines;
}

const std::string cSmallTable = "setoption name Perft Hash value 16";
}  // namespace

// Two runs in one session, the second typed in capitals and with a plus sign before its depth. The
// twenty counts of the first add up to its total of 4865609. "Stop Cause: User Abort" is expected
// once, ahead of the first run's lines, and not again for the second.
TEST(TPerftCommand, DividesTheStartPositionAndAnswersInAnyLetterCase)
{
    TProgramHome    home;
    TProgramSession session(home);
    session.Send("uci");
    session.Send(cSmallTable);
    session.Send("setoption name Threads value 2");
    session.Send("perft 5");
    ASSERT_TRUE(session.WaitFor("info string Elapsed Time: "));
    session.Send("PERFT +1");
    // Waits for the second elapsed time, since that line closes a run. A quit sent earlier could
    // abort the count and change the answer.
    ASSERT_TRUE(session.WaitFor("info string Elapsed Time: ", 2));
    session.Send("quit");
    const TProgramResult result = session.Finish();
    EXPECT_EQ(result.ExitCode, 0);
    const Lines divide = {"d2d3: 328511", "d2d4: 361790", "e2e3: 402988", "e2e4: 405385", "c2c3: 222861",
                          "c2c4: 240082", "f2f3: 178889", "f2f4: 198473", "b2b3: 215255", "b2b4: 216145",
                          "g2g3: 217210", "g2g4: 214048", "a2a3: 181046", "a2a4: 217832", "h2h3: 181044",
                          "h2h4: 218829", "b1a3: 198572", "b1c3: 234656", "g1f3: 233491", "g1h3: 198502"};
    const Lines summary = {"Nodes/second:", "Elapsed Time:"};
    EXPECT_EQ(InfoStrings(result.Output),
              Prefixed("info string ", Concat(Concat(Concat(Concat({"Stop Cause: User Abort"}, divide), {"Nodes Searched: 4865609"}),
                                                     Concat(summary, EachMoveWith("1"))),
                                              Concat({"Nodes Searched: 20"}, summary))));
}

// Zero, a negative number and a word share one message, and a missing number has its own. The last
// depth is too large for 64 bits and still gets the answer for too deep, with its digits as typed.
TEST(TPerftCommand, RefusesWhatIsNoPositiveDepthOrTooDeep)
{
    TProgramHome         home;
    const TProgramResult result =
        home.Run({}, "perft 0\nperft -2\nperft x\nperft\nperft 102\nperft 99999999999999999999999\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Answer(result.Output), (Lines {"Command Perft: Perft requires positive number argument.",
                                             "Command Perft: Perft requires positive number argument.",
                                             "Command Perft: Perft requires positive number argument.",
                                             "Command Perft: Parse: 'maximal depth' expected but token '' found.",
                                             "Command Perft: Perft depth 102 is above the maximal depth 101.",
                                             "Command Perft: Perft depth 99999999999999999999999 is above the maximal depth 101."}));
}

// Depth 9 is far too long to finish here, so both such runs end only by their stop. Each leaves
// the lines Aborted and Elapsed Time, without a total or a speed, and depth 2 then counts 20 times
// 20, or 400.
TEST(TPerftCommand, StopAndANewRunEndTheRunningOne)
{
    TProgramHome    home;
    TProgramSession session(home);
    session.Send("uci");
    session.Send(cSmallTable);
    session.Send("perft 9");
    session.Send("stop");
    session.Send("perft 9");
    // Over UCI a new run waits for the running one, as go perft does: stop ends it first.
    session.Send("stop");
    session.Send("perft 2");
    // Only a run that reached its end prints this total, so the wait cannot be satisfied by the
    // two stopped ones. The third elapsed time belongs to the same run.
    ASSERT_TRUE(session.WaitFor("info string Nodes Searched: "));
    ASSERT_TRUE(session.WaitFor("info string Elapsed Time: ", 3));
    session.Send("quit");
    const TProgramResult result = session.Finish();
    EXPECT_EQ(result.ExitCode, 0);
    const Lines aborted = {"Aborted", "Elapsed Time:"};
    EXPECT_EQ(InfoStrings(result.Output),
              Prefixed("info string ", Concat(Concat(Concat({"Stop Cause: User Abort"}, aborted), Concat(aborted, EachMoveWith("20"))),
                                              {"Nodes Searched: 400", "Nodes/second:", "Elapsed Time:"})));
}

// The end of input, unlike these, lets the run count to its end (TShellPerft).
TEST(TPerftCommand, QuitOrASignalEndsADeepRunAndTheProgram)
{
    // quit is tried with and without uci before it, and the signal in the plain shell.
    for (const std::string& input : Lines {"uci\n" + cSmallTable + "\nperft 9\nquit\n", "perft 9\nquit\n", "perft 9\nstate\n"}) {
        SCOPED_TRACE(input);
        TProgramHome         home;
        // The last case keeps its input open and is ended by the signal once state answered.
        const TProgramResult result = input.find("state") != std::string::npos ? home.RunAndSignal(input, SIGTERM)
                                                                                : home.Run({}, input);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Errors, "");
        const Lines lines = SplitLines(result.Output);
        // Guards the access to the last line but one, which would lie outside an answer of fewer
        // lines.
        ASSERT_GE(lines.size(), 2u);
        // After uci the messages are wrapped as info strings; in the plain shell they stand alone.
        const std::string prefix = input.rfind("uci", 0) == 0 ? "info string " : "";
        EXPECT_EQ(lines[lines.size() - 2], prefix + "Aborted");
        // Only the beginning is compared, because the time itself varies. Together with the line
        // before, it shows that the abort was reported in full before the program ended.
        EXPECT_EQ(lines.back().rfind(prefix + "Elapsed Time: ", 0), 0u) << lines.back();
    }
}

// The word is case-sensitive, unlike command names, so ON is refused, while anything after a valid
// first word is ignored: "debug on extra" switches the output on. Its effect is then seen in
// perft, which adds a line on the generator to each move.
TEST(TDebugCommand, OnlyExactOnOrOffAsTheFirstWord)
{
    TProgramHome    home;
    TProgramSession session(home);
    for (const char* line : {"debug maybe", "debug ON", "debug", "debug on extra", "perft 2"})
        session.Send(line);
    // The first run has to be over before debug is switched off, so that it is counted with debug
    // on throughout.
    ASSERT_TRUE(session.WaitFor("Elapsed Time: "));
    session.Send("debug off");
    session.Send("perft 1");
    ASSERT_TRUE(session.WaitFor("Elapsed Time: ", 2));
    const TProgramResult result = session.Finish();
    EXPECT_EQ(result.ExitCode, 0);
    Lines statistics;
    for (int i = 0; i < 20; ++i)
        statistics.push_back("1 generator runs, average moves: 20 (20..20)");
    Lines expected = {"Command Debug: Parse: 'on' or 'off' expected but token 'maybe' found.",
                      "Command Debug: Parse: 'on' or 'off' expected but token 'ON' found.",
                      "Command Debug: Parse: 'on' or 'off' expected but token '' found.", "Stop Cause: User Abort"};
    const Lines divide = EachMoveWith("20");
    // Each move's count is followed directly by its statistics line, so the two lists are woven
    // together: 20 moves make 40 lines.
    for (std::size_t i = 0; i < divide.size(); ++i) {
        expected.push_back(divide[i]);
        expected.push_back(statistics[i]);
    }
    const Lines answer = Answer(result.Output);
    // The parts after expected are the table's state, three summary lines, the twenty moves of
    // depth 1 and its three summary lines. With 44 lines in expected that makes 71, and the check
    // also guards the access by index below.
    ASSERT_EQ(answer.size(), expected.size() + 1 + 3 + 20 + 3) << result.Output;
    EXPECT_EQ(Lines(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The table's state: none, as so small a count sets up no table.
    EXPECT_EQ(answer[expected.size()], "N/A");
    EXPECT_EQ(Lines(answer.begin() + static_cast<std::ptrdiff_t>(expected.size()) + 1, answer.end()),
              Concat(Concat({"Nodes Searched: 400", "Nodes/second:", "Elapsed Time:"}, EachMoveWith("1")),
                     {"Nodes Searched: 20", "Nodes/second:", "Elapsed Time:"}));
}

// The word basic is needed but may have any letter case. Outside UCI the benchmark announces
// itself and then fails, so the real run is made in a second start of the program. That run takes
// its time: five positions at three seconds each.
TEST(TBenchmarkCommand, NeedsBasicAndEndsOnTheLastPosition)
{
    TProgramHome         home;
    const TProgramResult console = home.Run({}, "benchmark\nbenchmark Basic\n");
    EXPECT_EQ(Answer(console.Output), (Lines {"Command Benchmark: Parse: 'basic' expected but token '' found.",
                                              "Testing, please wait 15 seconds\u2026",
                                              "Command Benchmark: The engine output does not provide Start."}));

    // enginestate is sent after the benchmark to show what it leaves behind: the last position and
    // its move time of 3.
    const TProgramResult uci = home.Run({}, "uci\nbenchmark BASIC\nenginestate\nquit\n");
    EXPECT_EQ(uci.ExitCode, 0);
    Lines infos = InfoStrings(uci.Output);
    // The option table's numbers of threads and of the table's size are the machine's.
    const std::regex machine("^(info string (Threads|Perft Hash) +)\\d+$");
    // Replaces only the number at the end of the two matching rows by N and keeps their spacing,
    // so the layout of the table is still compared.
    for (std::string& line : infos)
        line = std::regex_replace(line, machine, "$1N");
    // The random engine counts no nodes: every score is 0.
    EXPECT_EQ(infos, (Lines {"info string Testing, please wait 15 seconds\u2026", "info string Bechmark score 1: 0",
                             "info string Bechmark score 2: 0", "info string Bechmark score 3: 0",
                             "info string Bechmark score 4: 0", "info string Bechmark score 5: 0",
                             "info string Total bechmark score: 0", "info string Parameter             Value",
                             "info string Contempt Value        0", "info string Threads               N",
                             "info string Perft Hash            N", "info string Fault                 none",
                             "info string Fault Delay           1000", "info string Fault Rate            100",
                             "info string Fault After           1", "info string Fault Seed            0",
                             "info string UCI_Variant           chess",
                             "info string UCI_Chess960          false", "info string UCI_AnalyseMode       false",
                             "info string UCI_Opponent", "info string Ponder                false",
                             "info string Show Current Move     Every second",
                             "info string Show Selective Depth  Every second", "info string Analyze Mode: true",
                             "info string Infinite Analysis: false", "info string Level: Move Time: 3",
                             "info string FEN: 4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1", "info string Hash Index: 0x82DFBF5A",
                      "info string Hash Code: 0x743C0D0B260DF62A",
                             "info string 7 legal moves: d2d3; d2d4; e2e3; e2e4; e1f2; e1d1; e1f1; ",
                             "info string Perft Hash: N/A"}));
    // The moves are counted in the unfiltered output because bestmove lines are not info strings
    // and are missing from infos. One is expected for each of the five positions.
    const Lines all = SplitLines(uci.Output);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& ALine) { return ALine.rfind("bestmove ", 0) == 0; }),
              5);
}

// The first two lines carry a parameter and are refused. The options that come before the position
// depend on the machine, so only the last five lines of the report are compared.
TEST(TEngineStateCommand, ShowsThePositionItsMovesAndThePerftTable)
{
    TProgramHome         home;
    const TProgramResult result = home.Run({}, "enginestate x\neval x\nenginestate\n");
    const Lines          lines  = Answer(result.Output);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2),
              (Lines {"Command EngineState: No parameters required.", "Command Eval: No parameters required."}));
    // Each move is followed by "; ", the last one too, so the expected line ends in a blank.
    std::string moves;
    for (const std::string& move : cStartMoves)
        moves += move + "; ";
    // The hash comes from the fixed Zobrist keys, recomputed for the report.
    EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
              (Lines {"FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Hash Index: 0x386F59A0",
                      "Hash Code: 0x2C6FD901E4E7C190", "20 legal moves: " + moves, "Perft Hash: N/A"}));
}

TEST(TEvalCommand, ShowsTheScoreAndTheEvaluationTable)
{
    TProgramHome         home;
    const TProgramResult result = home.Run({}, "uci\nposition fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\neval\n");
    const Lines          lines  = Answer(result.Output);
    ASSERT_FALSE(lines.empty());
    // Only White has a queen: its material row shows it, and the total is White's minus Black's.
    const auto score = std::find_if(lines.begin(), lines.end(), [](const std::string& ALine) {
        return ALine.rfind("info string Score: cp ", 0) == 0;
    });
    // The iterator is dereferenced below, so a missing score line has to end the test here.
    ASSERT_NE(score, lines.end());
    EXPECT_NE(*score, "info string Score: cp 0");
    // Over UCI the table comes as message lines, one per row.
    const auto header = std::find(score, lines.end(), "info string Name              White  Black  Total");
    // The search begins at the score, which makes the order part of the check: the table has to
    // come after it.
    EXPECT_NE(header, lines.end());
    const auto queen = std::find_if(lines.begin(), lines.end(), [](const std::string& ALine) {
        return ALine.rfind("info string Piece 5 Material", 0) == 0;
    });
    ASSERT_NE(queen, lines.end());
    // The columns are White, Black and total: 876 for the one queen, 0 for none, and 876 - 0 =
    // 876.
    EXPECT_EQ(*queen, "info string Piece 5 Material    876      0    876");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& ALine) {
                  return ALine.rfind("info string Piece ", 0) == 0;
              }),
              24);
}

// An extra word is ignored here, while enginestate and eval refuse one. Both outputs come from
// separate runs and have to be equal line by line.
TEST(TShowBoardCommand, IgnoresItsParameter)
{
    TProgramHome         home;
    const TProgramResult plain = home.Run({}, "showboard\n");
    const TProgramResult typed = home.Run({}, "showboard anything\n");
    const Lines          board = Answer(plain.Output);
    // Makes sure a board was drawn at all; two empty answers would also be equal.
    ASSERT_GE(board.size(), 10u);
    EXPECT_NE(std::find(board.begin(), board.end(), "       a    b    c    d    e    f    g    h  "), board.end());
    EXPECT_EQ(Answer(typed.Output), board);
}
}  // namespace app
