// Whole WinBoard sessions through the built program, as xboard drives it over pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/uOperatingSystem.h"
#include "tests/common/uProgramRun.h"
#include "tests/common/uTestLines.h"

namespace app {
namespace {
using test::Concat;
using test::Lines;
using test::SplitLines;
using test::TProgramHome;

// The lines a session writes after the start banner, given its commands after "xboard". A
// thinking line's score and time depend on the evaluation and the clock: they read "S T". The
// draw manager offers draws at random before a move (more often the further the engine is
// behind), so "offer draw" lines are left out here; its own tests cover when it offers.
Lines WinBoardAnswer(const std::string& AInput)
{
    TProgramHome home;
    const auto   result = home.Run({}, "xboard\n" + AInput);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    const Lines      all = SplitLines(result.Output);
    const auto       start = std::find(all.begin(), all.end(), "Enter 'help' for list of all commands.");
    EXPECT_NE(start, all.end());
    const std::regex thinking("^(\\d+) -?\\d+ \\d+ (\\d+ .*)$");
    Lines            lines;
    for (auto line = start == all.end() ? all.end() : start + 1; line != all.end(); ++line)
        if (*line != "offer draw")
            lines.push_back(std::regex_replace(*line, thinking, "$1 S T $2"));
    return lines;
}

// A search with only AMove to choose: its thinking line and the move.
Lines Moved(const std::string& AMove) { return {"0 S T 0 " + AMove, "move " + AMove}; }

std::string Error(const std::string& AMessage) { return "Error (" + AMessage + ")"; }

const std::string cRefused = Error("Command Go: No valid position: the last setboard or move was refused.");
const std::string cUserAbort = "# Stop Cause: User Abort";
// Black to move, whose only move is h8h7 (the rook holds the eighth rank, the king g7).
const std::string cOnlyH8H7 = "setboard R6k/8/5K2/8/8/8/8/8 b - - 0 1";
}  // namespace

TEST(TWinBoardProtocol, ProtoverListsTheFeaturesInOrder)
{
    Lines lines = WinBoardAnswer("protover 2\nquit\n");
    ASSERT_EQ(lines.size(), 34u);
    const std::regex hash("feature option=\"Perft Hash -spin \\d+ 0 \\d+\"");
    EXPECT_TRUE(std::regex_match(lines[27], hash)) << lines[27];
    lines[27] = "(perft hash)";
    const std::string threads = std::to_string(std::min(CPU().LogicalProcessorCount(), 512));
    EXPECT_EQ(lines, (Lines {"feature done=0", "feature myname=\"Marrow 1 x64\"", "feature debug=1", "feature sigint=0",
                             "feature sigterm=0", "feature san=0", "feature reuse=1", "feature highlight=0",
                             "feature setboard=1", "feature ping=1", "feature memory=0", "feature smp=0",
                             "feature usermove=1", "feature draw=1", "feature pause=1", "feature nps=1",
                             "feature analyze=1", "feature exclude=1", "feature setscore=0", "feature playother=1",
                             "feature ics=1", "feature name=1", "feature colors=0", "feature time=1",
                             "feature variants=\"normal,fischerandom,shuffle,random256,nocastle,horde,giveaway,3check,"
                             "kingofthehill,racingkings,atomic,crazyhouse,shogi,minishogi,dobutsushogi\"",
                             "feature option=\"Contempt Value -spin 0 -32767 32767\"",
                             "feature option=\"Threads -spin " + threads + " 1 512\"", "(perft hash)",
                             "feature option=\"Fault -combo *none /// slow-handshake /// slow-ready /// late-move /// "
                             "no-move /// no-move-ever /// two-moves /// wrong-side /// own-square /// castle-no-right "
                             "/// malformed-move /// bad-ponder /// false-mate /// resign /// false-result /// draw-offers /// exit "
                             "/// signal /// close-output /// hang /// unknown-info /// huge-line /// no-line-end /// info-string "
                             "/// blanks /// text-before-handshake\"",
                             "feature option=\"Fault Delay -spin 1000 0 600000\"",
                             "feature option=\"Fault Rate -spin 100 0 100\"",
                             "feature option=\"Fault After -spin 1 1 1000000\"",
                             "feature option=\"Fault Seed -spin 0 0 2147483647\"", "feature done=1"}));
}

namespace {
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
    // Each engine move below is the only legal one, so the game is the same in every run.
    {"AGameWithEveryModeChange",
     {{"new", {}},
      {"variant normal", {}},
      {"level 40 5 0", {}},
      {"time 30000", {}},
      {"otim 29000", {}},
      {"force", {}},
      {"setboard 7k/R7/5K2/8/8/8/8/8 w - - 0 1", {}},
      {"playother", {}},
      // The engine, Black, answers; its clock (time) is the one the level reports.
      {"usermove a7a8",
       Concat({"# Time Control: Total Time: 300, Move Increment: 0, Free Time: 0, Remain Moves: 40"}, Moved("h8h7"))},
      {"force", {}},
      {"usermove f6f7", {}},
      {"st 2", {}},
      {"go", Moved("h7h6")},
      {"usermove a8h8", Moved("h6g5")},
      // Back to White on move (Ra8, Kf7 against Kh6).
      {"remove", {}},
      {"force", {}},
      {"usermove a8h8", {}},
      {"ping 17", {"pong 17"}},
      {"ping", {"pong "}},
      {"analyze", {"0 S T 0 h6g5"}},
      {"go", {Error("Parse: 'Enabled command' expected but token 'go' found.")}},
      // Each new position is analysed at once; White has many moves here.
      {"usermove h6g5", {"re:0 S T 0 [a-h][1-8][a-h][1-8]"}},
      {"undo", {"0 S T 0 h6g5"}},
      {"exit", {cUserAbort}},
      {"exit", {Error("Parse: 'Enabled command' expected but token 'exit' found.")}},
      // exit gave the stop its cause already.
      {"result 1-0 {White mates}", {}},
      // Five moves since setboard: a7a8 h8h7 f6f7 h7h6 a8h8.
      {"remove", {}},
      {"remove", {}},
      // One move left: remove is refused and leaves it for undo.
      {"remove", {Error("Command Remove: Fewer than two moves to take back.")}},
      {"undo", {}},
      {"undo", {Error("Command Undo: Number of pop calls is bigger then number of push calls.")}},
      {"remove", {Error("Command Remove: Fewer than two moves to take back.")}}}},
    {"PlayOtherAnswersTheNextMoveOnly",
     {{"st 1", {}},
      // Black to move; White's only move afterwards is h2h3.
      {"setboard 7k/8/8/8/7p/8/5q1P/7K b - - 0 1", {}},
      {"playother", {}},
      {"usermove h8g8", Moved("h2h3")}}},
    {"NoPostKeepsTheMoveLine",
     {{"st 1", {}}, {cOnlyH8H7, {}}, {"nopost", {}}, {"go", {"move h8h7"}}, {"post", {}}, {"undo", {}}, {"go", Moved("h8h7")}}},
    // Without a legal move the engine resigns (a null move would be read as a pass).
    {"NoLegalMoveResigns",
     {{"st 1", {}},
      {"setboard 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", {}},
      {"go", {"resign"}},
      {"force", {}},
      {"setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1", {}},
      {"playother", {}},
      {"usermove a1a8", {"resign"}},
      // So does the engine whose opponent's king reached the hill, where xboard, playing by
      // plain chess rules, goes on.
      {"force", {}},
      {"variant kingofthehill", {"# Game variant changed to: kingOfTheHill",
                                 "setup (PNBRQKpnbrqk) 8x8+0_fairy rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"setboard 7k/8/8/8/8/4K3/8/8 w - - 0 1", {}},
      {"playother", {}},
      {"usermove e3e4", {"resign"}}}},
    {"IncludeAndExcludeFilterTheRootMoves",
     {{"st 1", {}},
      {"force", {}},
      {"excludeall", {}},
      {"include e2e4", {}},
      {"go", Moved("e2e4")},
      {"force", {}},
      {"exclude all", {}},
      {"include g8f6", {}},
      {"include b8c6", {}},
      {"exclude b8c6", {}},
      {"go", Moved("g8f6")},
      // Black king h8 with two moves, g8 and h7.
      {"setboard 7k/8/5K2/8/8/8/8/R7 b - - 0 1", {}},
      {"exclude h8g8", {}},
      {"go", Moved("h8h7")},
      {"setboard 7k/8/5K2/8/8/8/8/R7 b - - 0 1", {}},
      {"includeall", {}},
      {"exclude h8h7", {}},
      {"go", Moved("h8g8")}}},
    // Nothing of a refused setboard or move is kept, and no search starts from a game the GUI
    // does not have until a position arrives.
    {"RefusedPositionsAreNotPlayedFrom",
     {{"st 1", {}},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", {Error("Command SetBoard: Unknown Piece X")}},
      {"go", {cRefused}},
      {"setboard 8/8/8 w - - 0 1", {Error("Command SetBoard: Board 8x3: the game is played on 8x8")}},
      {"setboard k7/8/8/8/8/8/8/8/K7 w - - 0 1", {Error("Command SetBoard: Board 8x9: the game is played on 8x8")}},
      {"setboard ", {Error("Command SetBoard: Parse: 'FEN' expected but token '' found.")}},
      {cOnlyH8H7, {}},
      {"force", {}},
      {"usermove h8g8", {"Illegal move (Illegal move h8g8): h8g8"}},
      {"usermove e9", {"Illegal move (Move e9 too short): e9"}},
      {"go", {cRefused}},
      {"analyze", {Error("Command Analyze: No valid position: the last setboard or move was refused.")}},
      {cOnlyH8H7, {"0 S T 0 h8h7"}},
      {"exit", {cUserAbort}},
      {"go", Moved("h8h7")}}},
    {"VariantNamesOfXBoardAndOurs",
     {{"variant fischerandom", {"# Game variant changed to: chess960"}},
      {"variant NORMAL", {"# Game variant changed to: chess"}},
      {"variant 3check", {"# Game variant changed to: 3Check"}},
      {"variant kingOfTheHill",
       {"# Game variant changed to: kingOfTheHill",
        "setup (PNBRQKpnbrqk) 8x8+0_fairy rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"variant racingkings",
       {"# Game variant changed to: racingKings", "setup (PNBRQKpnbrqk) 8x8+0_fairy 8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"}},
      {"variant antichess", {"# Game variant changed to: giveaway"}},
      // xboard's giveaway castles.
      {"force", {}},
      {"usermove g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1g1 e8g8", {}},
      {"variant shatranj", {Error("Command Variant: Parse: 'VariantName' expected but token 'shatranj' found.")}},
      // A new game is chess until xboard names another.
      {"new", {"# Game variant changed to: chess"}},
      // xboard's nocastle position has no castling field.
      {"variant nocastle", {"# Game variant changed to: nocastle"}},
      {"setboard nrqnrbbk/pppppppp/8/8/8/8/PPPPPPPP/NRQNRBBK w - 0 1", {}},
      {"force", {}},
      {"usermove a1b3", {}}}},
    // As xboard plays shogi: files a-i from the first player's left, ranks 1-9 from its side.
    {"ShogiInXBoardsForm",
     {{"variant shogi", {"# Game variant changed to: shogi"}},
      {"st 1", {}},
      {"force", {}},
      {"setboard lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL[-] w 0 1", {}},
      {"usermove c3c4", {}},
      {"usermove g7g6", {}},
      // The bishops are exchanged, one promoting; a bishop dropped goes to take a pawn, declining
      // to promote.
      {"usermove b2h8+", {}},
      {"usermove g9h8", {}},
      {"usermove B@e5", {}},
      {"usermove a7a6", {}},
      {"usermove e5c7=", {}},
      {"usermove i9i8+", {"Illegal move (Move 'i9i8+': '+' where the piece cannot promote): i9i8+"}},
      {"usermove d9d8", {}},  // the bishop on c7 gave check
      // The engine plays the side ahead only: the side behind may offer a draw at random.
      {"excludeall", {}},
      {"include c7b8+", {}},
      {"go", Moved("c7b8+")},
      {"force", {}},
      {"usermove B@e5", {}},
      {"excludeall", {}},
      {"include R@e4", {}},
      {"go", Moved("R@e4")},
      // The small games are told to xboard with their boards and pieces.
      {"variant minishogi",
       {"# Game variant changed to: minishogi",
        "setup (P.BR.S...G.+.++.+Kp.br.s...g.+.++.+k) 5x5+5_shogi rbsgk/4p/5/P4/KGSBR[-] w 0 1", "piece P& fWf@5",
        "piece +P& WfF", "piece S& FfW@5", "piece +S& WfF", "piece G& WfF@5", "piece B& B@5", "piece +B& BW",
        "piece R& R@5", "piece +R& RF", "piece K& K@5"}},
      {"variant dobutsushogi",
       {"# Game variant changed to: dobutsushogi",
        "setup (..BR.P..........+K..br.p..........+k) 3x4+3_shogi rkb/1p1/1P1/BKR[-] w 0 1", "piece P& fW@4",
        "piece +P& WfF", "piece B& F@4", "piece R& W@4", "piece K& K@4"}},
      {"setboard 1k1/3/3/1K1[RRp] w 0 3", {}},
      {"excludeall", {}},
      {"include R@c3", {}},
      {"go", Moved("R@c3")}}},
    {"Chess960CastlingIsReadInEveryFormAndWrittenAsXBoardWritesIt",
     {{"variant fischerandom", {"# Game variant changed to: chess960"}},
      {"st 1", {}},
      {"force", {}},
      {"setboard r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", {}},
      {"usermove O-O", {}},
      {"usermove e8a8", {}},
      {"undo", {}},
      {"undo", {}},
      {"excludeall", {}},
      {"include O-O", {}},
      {"go", Moved("O-O")}}},
    {"BadValuesAreErrorsAndChangeNothing",
     {{"level 40 abc 0", {Error("Command Level: [Error] (1, 1..4): Undeclared identifier 'abc'")}},
      {"level 40 99999999 0", {Error("Command Level: [Warning] (1, 9..9): Value 99999999 out of range 0..5256000")}},
      {"level 40 5 -1", {Error("Command Level: [Warning] (1, 3..3): Value -1 out of range 0..315360000")}},
      {"level 40 5 1/0", {Error("Command Level: [Error] (1, 1..4): Division by zero.")}},
      {"st", {Error("Command St: Parse: 'exact time per move in seconds' expected but token '' found.")}},
      {"st 100000", {Error("Command St: [Warning] (1, 7..7): Value 100000 out of range 0..86400")}},
      {"st 2*", {Error("Command St: [Error] (1, 3..3): Expression expected but '' found")}},
      {"sd", {Error("Command Sd: Parse: 'maximal depth' expected but token '' found.")}},
      {"sd -3", {Error("Command Sd: Depth -3 is out of range.")}},
      {"nps", {Error("Command Nps: Parse: 'NodeRate' expected but token '' found.")}},
      {"time", {Error("Command Time: Parse: 'your remain time in centi-seconds' expected but token '' found.")}},
      {"otim x", {Error("Command OTim: [Error] (1, 1..2): Undeclared identifier 'x'")}},
      {"time 99999999999999",
       {Error("Command Time: [Warning] (1, 15..15): Value 99999999999999 out of range -31536000000..31536000000")}},
      {"time -500", {}},
      {"memory 64", {Error("Command Memory: Memory command is not supported.")}},
      {"cores 2", {Error("Command Cores: Cores command is not supported.")}},
      {"go now", {Error("Command Go: No parameters required.")}},
      {"e2e4", {Error("Parse: 'Valid command' expected but token 'e2e4' found.")}},
      // None of them set a level: go moves at once all the same.
      {"excludeall", {}},
      {"include e2e4", {}},
      {"go", Moved("e2e4")},
      {"new", {}},
      {"level 0 0:30 4/2", {}},
      {"time 30*100", {}},
      {"force", {}},
      {"excludeall", {}},
      {"include d2d4", {}},
      {"go", Concat({"# Time Control: Total Time: 30, Move Increment: 2, Free Time: 0, Remain Moves: 35"}, Moved("d2d4"))}}},
    {"RoutineCommandsOfXBoardAreAccepted",
     {{"protover 2", {}},
      {"accepted setboard", {}},
      {"rejected setscore", {}},
      {"random", {}},
      {"computer", {}},
      {"post", {}},
      {"hard", {}},
      {"easy", {}},
      {"name Fairy-Stockfish 11.1", {}},
      {"rating 2400 none", {"# Contemt value is 0"}},
      {"rating 2500 2400", {"# Contemt value is -50"}},
      {"ics -", {}},
      {"option  Contempt Value =12", {}},
      {"option Hash=64", {Error("Command Option: Option 'Hash' not found.")}},
      {"hint", {"Hint: @@@@"}},
      {"bk", {}},
      {"draw", {}},
      {"pause", {}},
      {"resume", {}},
      {"?", {cUserAbort}},
      {"nps 1000", {}},
      {"sd 4", {}}}},
};

class TWinBoardSession : public testing::TestWithParam<TSessionCase> {};
}  // namespace

TEST_P(TWinBoardSession, AnswersEachCommandInTurn)
{
    std::string input;
    Lines       answer;
    for (const TExchange& exchange : GetParam().Exchanges) {
        input += exchange.Command + "\n";
        answer = Concat(answer, exchange.Answer);
    }
    Lines lines = WinBoardAnswer(input + "quit\n");
    // protover's list is pinned above.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& ALine) { return ALine.rfind("feature ", 0) == 0; }),
                lines.end());
    // A line "re:…" of the answer is a pattern: a random move is checked by its shape.
    for (std::size_t i = 0; i < answer.size() && i < lines.size(); ++i)
        if (answer[i].rfind("re:", 0) == 0 && std::regex_match(lines[i], std::regex(answer[i].substr(3))))
            answer[i] = lines[i];
    EXPECT_EQ(lines, answer);
}

INSTANTIATE_TEST_SUITE_P(Sessions, TWinBoardSession, testing::ValuesIn(cSessionCases),
                         [](const testing::TestParamInfo<TSessionCase>& AInfo) { return std::string(AInfo.param.Name); });
}  // namespace app
