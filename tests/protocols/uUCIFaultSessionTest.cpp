// The fault modes seen as a GUI sees them: whole UCI sessions through the built program, the
// lines it answers and what it logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/common/uProgramRun.h"
#include "tests/common/uTestLines.h"

namespace app {
namespace {
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// Positions with one legal move, h1g1 (the rook takes g2, h2 and f1 from the king), so that
// every best move is known; the second has a black pawn for the wrong side to push.
const std::string cOneMove     = "position fen k7/8/8/8/8/8/5r2/7K w - - 0 1";
const std::string cOneMoveLate = "position fen k7/8/8/8/8/8/5r2/7K w - - 0 2";
const std::string cBlackPawn   = "position fen k7/p7/8/8/8/8/5r2/7K w - - 0 1";

struct TFaultCase {
    const char*              Name;
    std::vector<std::string> Arguments;
    // Lines after uci; "@X" waits until a line beginning with X has come.
    std::vector<std::string> Script;
    // The answers after uciok (search info lines left out), each matched whole.
    std::vector<std::string> Answers;
    // The fault lines of the log ("Fault <kind>: …"), each matched whole.
    std::vector<std::string> Logged;
};

void PrintTo(const TFaultCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

const TFaultCase cFaultCases[] = {
    {"Off", {}, {cOneMove, "go depth 1", "isready", "@readyok"}, {"bestmove h1g1", "readyok"}, {}},
    {"TwoMoves",
     {},
     {"setoption name Fault value two-moves", cOneMove, "go depth 1", "isready", "@readyok"},
     {"bestmove h1g1", "bestmove h1g1", "readyok"},
     {"Fault two-moves: bestmove h1g1 written twice"}},
    {"IllegalPonder",
     {},
     {"setoption name Fault value bad-ponder", cOneMove, "go movetime 50", "@bestmove"},
     {"bestmove h1g1 ponder h1g1"},
     {"Fault bad-ponder: bestmove h1g1 ponder h1g1 instead of"}},
    {"MalformedMove",
     {},
     {"setoption name Fault value malformed-move", cOneMove, "go depth 1", "@bestmove"},
     {"bestmove (h1-g1|h1g|h1g1x)"},
     {"Fault malformed-move: bestmove (h1-g1|h1g|h1g1x) instead of h1g1"}},
    {"WrongSide",
     {},
     {"setoption name Fault value wrong-side", cBlackPawn, "go depth 1", "@bestmove"},
     {"bestmove a7a6"},
     {"Fault wrong-side: bestmove a7a6 instead of h1g1"}},
    {"WrongSideWithoutSuchMove",
     {},
     {"setoption name Fault value wrong-side", cOneMove, "go depth 1", "@bestmove"},
     {"bestmove h1g1"},
     {"Fault wrong-side: no such move in k7/8/8/8/8/8/5r2/7K w - - 0 1: the best move is written as it is"}},
    {"OwnSquare",
     {},
     {"setoption name Fault value own-square", "position fen k7/8/8/8/8/8/5r2/6NK w - - 0 1", "go depth 1",
      "@bestmove"},
     {"bestmove (h1g1|g1h1)"},
     {"Fault own-square: bestmove (h1g1|g1h1) instead of \\S+"}},
    {"CastleWithoutRight",
     {},
     {"setoption name Fault value castle-no-right", "position fen 4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "go depth 1",
      "@bestmove"},
     {"bestmove e1g1"},
     {"Fault castle-no-right: bestmove e1g1 instead of \\S+"}},
    {"NoMoveUntilStop",
     {},
     {"setoption name Fault value no-move", cOneMove, "go depth 1", "isready", "@readyok", "stop", "@bestmove"},
     {"readyok", "bestmove h1g1"},
     {"Fault no-move: bestmove h1g1 held until stop"}},
    // Fault none: the next game is clean.
    {"NoMoveEver",
     {},
     {"setoption name Fault value no-move-ever", cOneMove, "go depth 1", "stop", "isready", "@readyok",
      "setoption name Fault value none", "ucinewgame", cOneMove, "go depth 1", "@bestmove"},
     {"readyok", "bestmove h1g1"},
     {"Fault no-move-ever: bestmove h1g1 never written"}},
    // The readyok sent at once shows the best move is still to come.
    {"LateMoveTime",
     {},
     {"setoption name Fault value late-move", "setoption name Fault Delay value 500", cOneMove, "go movetime 500",
      "isready", "@readyok", "@bestmove"},
     {"readyok", "bestmove h1g1"},
     {"Fault late-move: bestmove h1g1 written after the clock of 500 ms ran out"}},
    {"LateOnTheOwnClock",
     {},
     {"setoption name Fault value late-move", "setoption name Fault Delay value 200", cOneMove,
      "go wtime 300 btime 90000", "@bestmove", "go depth 1", "@bestmove"},
     {"bestmove h1g1", "bestmove h1g1"},
     {"Fault late-move: bestmove h1g1 written after the clock of 300 ms ran out"}},
    {"SlowReadyDuringASearchOnly",
     {},
     {"setoption name Fault value slow-ready", "setoption name Fault Delay value 200", "isready", "@readyok",
      cOneMove, "go infinite", "isready", "@readyok", "stop", "@bestmove"},
     {"readyok", "readyok", "bestmove h1g1"},
     {"Fault slow-ready: readyok written 200 ms late"}},
    {"SlowHandshake",
     {"-fault", "slow-handshake"},
     {"isready", "@readyok"},
     {"readyok"},
     {"Fault slow-handshake: on from the command line", "Fault slow-handshake: uciok written 1000 ms late",
      "Fault slow-handshake: readyok written 1000 ms late"}},
    {"RateZero",
     {},
     {"setoption name Fault value two-moves", "setoption name Fault Rate value 0", cOneMove, "go depth 1",
      "isready", "@readyok"},
     {"bestmove h1g1", "readyok"},
     {}},
    {"AfterMoveTwo",
     {},
     {"setoption name Fault value two-moves", "setoption name Fault After value 2", cOneMove, "go depth 1",
      cOneMoveLate, "go depth 1", "isready", "@readyok"},
     {"bestmove h1g1", "bestmove h1g1", "bestmove h1g1", "readyok"},
     {"Fault two-moves: bestmove h1g1 written twice"}},
    {"BadValuesRefused",
     {},
     {"setoption name Fault value bogus", "setoption name Fault Delay value -1", "setoption name Fault Rate value 101",
      "setoption name Fault After value 0", "setoption name Fault Seed value x", cOneMove, "go depth 1", "isready",
      "@readyok"},
     {"info string Error: Command SetOption: Invalid argument 'Fault' value,  'none', 'slow-handshake', "
      "'slow-ready', 'late-move', 'no-move', 'no-move-ever', 'two-moves', 'wrong-side', 'own-square', "
      "'castle-no-right', 'malformed-move' or 'bad-ponder' expected but token 'bogus' found\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault Delay' value '-1'\\. Interval \\[0\\.\\.600.?000\\] "
      "expected\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault Rate' value '101'\\. Interval \\[0\\.\\.100\\] "
      "expected\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault After' value '0'\\. Interval \\[1\\.\\.1.?000.?000\\] "
      "expected\\.",
      "info string Error: Command SetOption: 'x' is not a valid integer value", "bestmove h1g1", "readyok"},
     {}},
};

// The reply to ponder on is drawn at random: it is left out, unless it is the illegal one.
std::string WithoutPonder(const std::string& ALine)
{
    return std::regex_replace(ALine, std::regex(" ponder (?!h1g1)\\S+"), "");
}

class TUCIFaultSession : public testing::TestWithParam<TFaultCase> {};

TEST_P(TUCIFaultSession, AnswersAndLogsTheFault)
{
    const TFaultCase& fault = GetParam();
    TProgramHome      home;
    Lines             output;
    {
        // Only the program's arguments differ from a GUI's start: a session of its own.
        test::TProgramSession session(home, fault.Arguments);
        session.Send("uci");
        ASSERT_TRUE(session.WaitFor("uciok"));
        for (const std::string& line : fault.Script) {
            if (line[0] == '@')
                ASSERT_TRUE(session.WaitFor(line.substr(1))) << line;
            else
                session.Send(line);
        }
        session.Send("quit");
        const test::TProgramResult result = session.Finish();
        EXPECT_EQ(result.ExitCode, 0);
        output = SplitLines(result.Output);
    }
    Lines answers;
    bool  afterHandshake = false;
    for (const std::string& line : output) {
        if (!afterHandshake) {
            afterHandshake = line == "uciok";
            continue;
        }
        if ((line.rfind("info ", 0) == 0 && line.rfind("info string Error", 0) != 0)
            || line.rfind("info string I offer a draw!", 0) == 0)
            continue;
        answers.push_back(WithoutPonder(line));
    }
    ASSERT_EQ(answers.size(), fault.Answers.size()) << testing::PrintToString(answers);
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(std::regex_match(answers[i], std::regex(fault.Answers[i]))) << answers[i] << " / " << fault.Answers[i];
    Lines logged;
    for (const std::string& line : SplitLines(test::ReadFile(home.LogFile()))) {
        const std::size_t at = line.find("\tW\tFault ");
        if (at != std::string::npos)
            logged.push_back(WithoutPonder(line.substr(at + 3, line.find_last_not_of('\r') - at - 2)));
    }
    ASSERT_EQ(logged.size(), fault.Logged.size()) << testing::PrintToString(logged);
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_TRUE(std::regex_match(logged[i], std::regex(fault.Logged[i]))) << logged[i] << " / " << fault.Logged[i];
}

INSTANTIATE_TEST_SUITE_P(Kinds, TUCIFaultSession, testing::ValuesIn(cFaultCases),
                         [](const testing::TestParamInfo<TFaultCase>& AInfo) { return std::string(AInfo.param.Name); });

// The options are offered in every protocol, USI's without blanks, and are off by default.
TEST(TFaultOptions, OfferedInEveryProtocol)
{
    const std::string cKinds = "none var none var slow-handshake var slow-ready var late-move var no-move var "
                               "no-move-ever var two-moves var wrong-side var own-square var castle-no-right var "
                               "malformed-move var bad-ponder";
    TProgramHome      home;
    const Lines       uci = SplitLines(home.Run({}, "uci\nquit\n").Output);
    const Lines       usi = SplitLines(home.Run({}, "usi\nquit\n").Output);
    const std::string xboard = home.Run({}, "xboard\nprotover 2\nquit\n").Output;
    const auto        has    = [](const Lines& ALines, const std::string& ALine) {
        return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
    };
    EXPECT_TRUE(has(uci, "option name Fault type combo default " + cKinds)) << testing::PrintToString(uci);
    EXPECT_TRUE(has(uci, "option name Fault Delay type spin default 1000 min 0 max 600000"));
    EXPECT_TRUE(has(uci, "option name Fault Rate type spin default 100 min 0 max 100"));
    EXPECT_TRUE(has(uci, "option name Fault After type spin default 1 min 1 max 1000000"));
    EXPECT_TRUE(has(uci, "option name Fault Seed type spin default 0 min 0 max 2147483647"));
    EXPECT_TRUE(has(usi, "option name Fault type combo default " + cKinds));
    for (const char* name : {"FaultDelay", "FaultRate", "FaultAfter", "FaultSeed"})
        EXPECT_TRUE(std::any_of(usi.begin(), usi.end(), [&](const std::string& ALine) {
            return ALine.rfind(std::string("option name ") + name + " type spin", 0) == 0;
        })) << name;
    EXPECT_NE(xboard.find("feature option=\"Fault -combo *none /// slow-handshake /// slow-ready /// late-move /// "
                          "no-move /// no-move-ever /// two-moves /// wrong-side /// own-square /// castle-no-right "
                          "/// malformed-move /// bad-ponder\"\n"),
              std::string::npos)
        << xboard;
    EXPECT_NE(xboard.find("feature option=\"Fault Delay -spin 1000 0 600000\""), std::string::npos) << xboard;
}
}  // namespace
}  // namespace app

namespace app {
namespace {
// Every start begins clean: a fault set in one run is gone in the next, and no settings file
// holds it.
TEST(TFaultOptions, NeverKeptForTheNextRun)
{
    TProgramHome home;
    home.Run({}, "uci\nsetoption name Fault value two-moves\n" + cOneMove + "\ngo depth 1\nquit\n");
    const Lines lines = SplitLines(home.Run({}, "uci\n" + cOneMove + "\ngo depth 1\nquit\n").Output);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& ALine) { return ALine.rfind("bestmove", 0) == 0; }),
              1);
    for (const std::string& file : {home.MainIni(), home.LocalIni()})
        EXPECT_EQ(test::ReadFile(file).find("Fault"), std::string::npos) << file;
}
}  // namespace
}  // namespace app
