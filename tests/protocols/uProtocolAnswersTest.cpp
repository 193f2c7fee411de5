// What a GUI, a match runner or a script waits for, through the built program: one answer per go
// whatever order ponderhit, stop and the next go come in, go perft counted to its end, nothing but
// protocol lines once a protocol is on, no other program started from protocol input.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/uProgramRun.h"
#include "tests/common/uTestLines.h"

namespace app {
namespace {
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// The lines after the handshake's last line AReply; AInput is sent after the switch line, then
// standard input is closed.
Lines AnswerAfter(const std::string& ASwitch, const std::string& AReply, const std::string& AInput)
{
    TProgramHome home;
    const auto   result = home.Run({}, ASwitch + "\n" + AInput);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const Lines all   = SplitLines(result.Output);
    const auto  reply = std::find(all.begin(), all.end(), AReply);
    EXPECT_NE(reply, all.end()) << result.Output;
    return reply == all.end() ? Lines {} : Lines(reply + 1, all.end());
}

// The answers a GUI acts on, in order: best moves with the reply to ponder on as P, readyok,
// checkmate lines, and "Stop Cause" and error reports as "stop cause" and "error".
Lines Answers(const Lines& ALines)
{
    const std::regex ponder(" ponder \\S+$");
    Lines            answers;
    for (const std::string& line : ALines)
        if (line.rfind("bestmove ", 0) == 0)
            answers.push_back(std::regex_replace(line, ponder, " ponder P"));
        else if (line == "readyok" || line.rfind("checkmate ", 0) == 0)
            answers.push_back(line);
        else if (line.rfind("info string Error: ", 0) == 0)
            answers.push_back("error");
    return answers;
}

struct TOrderCase {
    const char* Name;
    const char* Input;  // after "uci" and "position startpos"
    Lines       Answers;
};

void PrintTo(const TOrderCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

// A best move that must come now is checked by the isready after it: readyok follows it. One
// that must wait comes after readyok.
const TOrderCase cOrderCases[] = {
    {"PonderHitAnswers", "go ponder wtime 1000 btime 1000 searchmoves e2e4\nisready\nponderhit\nisready\nstop\n",
     {"readyok", "bestmove e2e4 ponder P", "readyok"}},
    {"StopAnswersAPonder", "go ponder wtime 1000 btime 1000 searchmoves e2e4\nisready\nstop\nisready\nponderhit\n",
     {"readyok", "bestmove e2e4 ponder P", "readyok"}},
    {"ANewGoAnswersThePonderFirst", "go ponder movetime 50 searchmoves e2e4\nisready\ngo depth 1 searchmoves d2d4\nisready\n",
     {"readyok", "bestmove e2e4 ponder P", "bestmove d2d4 ponder P", "readyok"}},
    {"PonderHitLeavesAnInfiniteSearchToStop",
     "go ponder infinite searchmoves e2e4\nponderhit\nisready\nstop\nisready\nstop\nponderhit\n",
     {"readyok", "bestmove e2e4 ponder P", "readyok"}},
    {"PonderWithoutLimitsRunsUntilStop", "go ponder searchmoves e2e4\nponderhit\nisready\nstop\n",
     {"readyok", "bestmove e2e4 ponder P"}},
    {"ANewPositionAnswersThePonder", "go ponder depth 3 searchmoves e2e4\nposition startpos\nisready\nponderhit\n",
     {"bestmove e2e4 ponder P", "readyok"}},
    {"StopThenGoThenPonderHit",
     "go ponder depth 1 searchmoves e2e4\nstop\ngo ponder depth 1 searchmoves d2d4\nponderhit\nstop\nisready\n",
     {"bestmove e2e4 ponder P", "bestmove d2d4 ponder P", "readyok"}},
    // A go a GUI sends in any form is answered: a bare one, or one whose words cannot all be
    // read, searches until stop with what is left.
    {"BareGoRunsUntilStop", "go\nisready\nstop\n", {"readyok", "bestmove"}},
    {"UnknownWordsAreDropped", "go foo\nisready\nstop\ngo perftx 3\nisready\nstop\n",
     {"error", "readyok", "bestmove", "error", "error", "readyok", "bestmove"}},
    {"AnUnreadableLimitIsDropped", "go depth -1\nisready\nstop\ngo depth -1 movetime 10\nisready\n",
     {"error", "readyok", "bestmove", "error", "bestmove", "readyok"}},
    {"TabsSeparateWords", "go\tinfinite\nisready\nstop\ngo\tdepth 1\nisready\n",
     {"readyok", "bestmove", "bestmove", "readyok"}},
    // The end of input answers what is held as stop would.
    {"EndOfInputAnswersAnInfiniteSearch", "go infinite searchmoves e2e4\n", {"bestmove e2e4 ponder P"}},
    {"EndOfInputAnswersAPonder", "go ponder wtime 100 btime 100 searchmoves e2e4\n", {"bestmove e2e4 ponder P"}},
};

class TUCIAnswerOrder : public testing::TestWithParam<TOrderCase> {};
}  // namespace

TEST_P(TUCIAnswerOrder, EveryGoIsAnsweredOnceAndInTurn)
{
    Lines answers = Answers(AnswerAfter("uci", "uciok", std::string("position startpos\n") + GetParam().Input));
    // A best move drawn at random is named by its word alone.
    const std::regex drawn("^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder P)?$");
    Lines            expected = GetParam().Answers;
    for (std::size_t i = 0; i < answers.size() && i < expected.size(); ++i)
        if (expected[i] == "bestmove" && std::regex_match(answers[i], drawn))
            answers[i] = "bestmove";
    EXPECT_EQ(answers, expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, TUCIAnswerOrder, testing::ValuesIn(cOrderCases),
                         [](const testing::TestParamInfo<TOrderCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(TUCIPonder, ThePonderMoveIsTheLegalReplyOrNoneAfterMate)
{
    // After Rh2 the black king's only move is Kb8; after Rh8 it is mated.
    const Lines lines = AnswerAfter("uci", "uciok",
                                    "position fen k7/8/1K6/8/8/8/8/7R w - - 0 1\n"
                                    "go depth 1 searchmoves h1h2\ngo depth 1 searchmoves h1h8\n"
                                    "usi\n");
    Lines bestMoves;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(bestMoves),
                 [](const std::string& ALine) { return ALine.rfind("bestmove", 0) == 0; });
    EXPECT_EQ(bestMoves, (Lines {"bestmove h1h2 ponder a8b8", "bestmove h1h8"}));
}

TEST(TUSIProtocol, GoMateAnswersCheckmateNeverAMove)
{
    const Lines lines = AnswerAfter("usi", "usiok",
                                    "position startpos\ngo mate 1000\ngo mate infinite\nisready\n"
                                    // White to move without a legal move: its king is mated.
                                    "position sfen 8k/7G1/7G1/9/9/9/9/9/K8 w - 1\ngo mate infinite\n");
    EXPECT_EQ(Answers(lines), (Lines {"checkmate notimplemented", "checkmate notimplemented", "readyok",
                                      "checkmate nomate"}));
}

TEST(TUSIProtocol, PonderHitAnswersThePonder)
{
    const Lines lines = AnswerAfter("usi", "usiok",
                                    "position startpos\ngo ponder btime 1000 wtime 1000 byoyomi 100 searchmoves 7g7f\n"
                                    "isready\nponderhit\nisready\n");
    EXPECT_EQ(Answers(lines), (Lines {"readyok", "bestmove 7g7f ponder P", "readyok"}));
}

namespace {
// The perft report's last line: "Elapsed Time: …" after the total.
bool IsTotal(const std::string& ALine) { return ALine.find("Nodes Searched: ") != std::string::npos; }
}  // namespace

TEST(TUCIGoPerft, CountsToItsEndBeforeTheLinesAfterItButIsReadyAnswersAtOnce)
{
    const Lines lines = AnswerAfter("uci", "uciok",
                                    "position startpos\ngo perft 5\nisready\nposition startpos moves e2e4\n"
                                    "go perft 1\ngo depth 1 searchmoves e7e5\n");
    std::vector<std::string> events;
    for (const std::string& line : lines)
        if (line == "readyok")
            events.push_back("readyok");
        else if (IsTotal(line))
            events.push_back(line.substr(line.find("Nodes")));
        else if (line.rfind("bestmove", 0) == 0)
            events.push_back(line.substr(0, 13));
    EXPECT_EQ(events, (Lines {"readyok", "Nodes Searched: 4865609", "Nodes Searched: 20", "bestmove e7e5"}));
}

TEST(TUCIGoPerft, StopEndsItAndTheWaitingLinesFollow)
{
    test::TProgramHome    home;
    test::TProgramSession session(home);
    session.Send("uci");
    ASSERT_TRUE(session.WaitFor("uciok"));
    session.Send("setoption name Perft Hash value 16");
    session.Send("position startpos");
    session.Send("go perft 9");
    session.Send("go depth 1 searchmoves e2e4");
    session.Send("stop");
    ASSERT_TRUE(session.WaitFor("bestmove"));
    session.Send("quit");
    const Lines lines = SplitLines(session.Finish().Output);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), IsTotal), 0);
    EXPECT_EQ(Answers(lines), (Lines {"bestmove e2e4 ponder P"}));
}

TEST(TUCIProtocol, EveryLineIsAProtocolLine)
{
    const Lines lines = AnswerAfter("uci", "uciok",
                                    "help\nabout\nstate\ncalc 1/7\ncalc 1;2\nengineState\nshowBoard\neval\ndebug on\n"
                                    "setoption name Perft Hash value 16\nposition startpos\ngo perft 5\nhelp go\n"
                                    "setoption name Threads value x\n");
    const std::regex protocolLine("^(info .*|bestmove \\S+( ponder \\S+)?|readyok)$");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, protocolLine)) << line;
    // The perft table's report has several lines, each an info string of its own.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& ALine) { return ALine.rfind("info string Debug: Allocated Size: ", 0) == 0; }));
}

TEST(TProtocolInput, StartsNoOtherProgram)
{
    for (const auto& [protocol, prefix] : {std::pair<const char*, const char*> {"uci", "info string Error: "},
                                           {"usi", "info string Error: "}, {"xboard", "Error ("}}) {
        TProgramHome home;
        // The local INI exists after a first run, the log from the start: all three commands exist.
        home.Run({}, "quit\n");
        const auto  result = home.Run({}, std::string(protocol) + "\nshowlog\nshowini\nshowlocalini\nrestart\nquit\n");
        const Lines lines  = SplitLines(result.Output);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& ALine) { return ALine.find("Marrow [Version") != std::string::npos; }),
                  1)
            << protocol;
        for (const char* command : {"ShowLog", "ShowLocalIni", "Restart"})
            EXPECT_NE(result.Output.find(std::string(prefix) + "Command " + command + ": Not available once a protocol is chosen."),
                      std::string::npos)
                << protocol << " " << command << "\n"
                << result.Output;
    }
}

}  // namespace app
