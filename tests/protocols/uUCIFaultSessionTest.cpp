// The fault modes seen as a GUI sees them: whole UCI, USI and WinBoard sessions through the
// built program, the lines it answers and what it logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <csignal>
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
// The same position with full-move number 2. Rows that set Fault After to 2 search cOneMove first
// and this one second, so the first answer must come out normal and the fault must show in the
// second.
const std::string cOneMoveLate = "position fen k7/8/8/8/8/8/5r2/7K w - - 0 2";
// The pawn on a7 leaves White's only move h1g1 as it was and gives Black the push a7a6 that the
// WrongSide row expects. On cOneMove, where Black has only king and rook, the row for the same
// fault expects "no such move" in the log and the real best move as the answer.
const std::string cBlackPawn   = "position fen k7/p7/8/8/8/8/5r2/7K w - - 0 1";

// USI: the first player's king has one legal move, 9i8i (the rook holds rank h); the second
// position has a second player's pawn for the wrong side to push, the third a pawn in hand.
const std::string cUSIOneMove   = "position sfen 8k/9/9/9/9/9/9/2r6/K8 b - 1";
// In the SFEN the second rank is "8p", eight empty squares and then a pawn on file 1, so the pawn
// stands on 1b and its step forward is 1b1c, the move the UsiWrongSide row expects.
const std::string cUSIGotePawn  = "position sfen 8k/8p/9/9/9/9/9/2r6/K8 b - 1";
// The "P" after the side to move is the first player's hand. With drops allowed the king move is
// no longer the only legal move, so the row that uses this position accepts any real best move in
// the log (\S+) and fixes only the forbidden drop P*9a.
const std::string cUSIPawnInHand = "position sfen 8k/9/9/9/9/9/9/2r6/K8 b P 1";
// WinBoard: the one-move chess position, and one where White is a rook up or two.
const std::string cWinBoardOneMove = "setboard k7/8/8/8/8/8/5r2/7K w - - 0 1";
// King and both rooks stand on their home squares, but the castling field is "-", so e1g1 looks
// like castling and is not allowed. White has many legal moves here, which is why the rows using
// this position match the real move with \S+.
const std::string cWinBoardAhead   = "setboard 4k3/8/8/8/8/8/8/R3K2R w - - 0 1";

// One row of the table is one run of the program. Rows are filled by position, so the order of the
// members matters, and a row that needs a later member must spell out those before it: to set
// Keep, a UCI row also writes "uci" and 0. A member added anywhere but at the end shifts the
// values of the rows.
struct TFaultCase {
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and no name may occur twice in the table.
    const char*              Name;
    // Needed for faults that act during the handshake: the script is sent only after the handshake
    // has ended, so an option set there would come too late for slow-handshake or
    // text-before-handshake. Such rows also expect the log line "on from the command line".
    std::vector<std::string> Arguments;
    // Lines after the handshake's first line; "@X" waits until a line beginning with X has
    // come, "!TERM" sends SIGTERM.
    // A script whose program ends (ExitCode not 0) stops at the line that ends it: a line sent
    // after it could meet a closed pipe.
    std::vector<std::string> Script;
    // The answers after the handshake (search reports and comments left out), each matched whole.
    std::vector<std::string> Answers;
    // The fault lines of the log ("Fault <kind>: …"), each matched whole.
    std::vector<std::string> Logged;
    // Sent as it stands as the first command of the session. It also decides which line ends the
    // handshake and which rules tell search reports from answers.
    const char*              Dialect  = "uci";  // uci, usi or xboard
    // Also decides whether "quit" is sent: only rows expecting 0 get it. The hang rows end by
    // SIGTERM and still expect 0, so there the program has to catch the signal and exit normally,
    // while the SIGKILL of the signal row gives -1.
    int                      ExitCode = 0;      // -1: ended by a signal
    // Lines kept among the answers although they are search reports or come before the
    // handshake's end: those beginning with this text.
    const char*              Keep = "";
};

// GoogleTest finds this function by the argument's type when it prints a parameter. Without it a
// failing row would be shown as a dump of the struct's bytes instead of its name.
void PrintTo(const TFaultCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

// Answers and log lines are regular expressions, so a literal "?", "*", "(" or "." is escaped, and
// a group such as (h1-g1|h1g|h1g1x) lists the forms a fault may choose from. The clock rows all
// check that the mover's own time is taken: wtime 300 against btime 90000 gives 300 ms, USI's
// btime 200 plus byoyomi 100 gives 300 ms, and WinBoard's "time 30", in hundredths of a second,
// gives 300 ms again.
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
      "'castle-no-right', 'malformed-move', 'bad-ponder', 'false-mate', 'resign', 'false-result', 'draw-offers', "
      "'exit', 'signal', 'close-output', 'hang', 'unknown-info', 'huge-line', 'no-line-end', 'info-string', "
      "'blanks' or 'text-before-handshake' expected but token 'bogus' found\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault Delay' value '-1'\\. Interval \\[0\\.\\.600.?000\\] "
      "expected\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault Rate' value '101'\\. Interval \\[0\\.\\.100\\] "
      "expected\\.",
      "info string Error: Command SetOption: Invalid argument 'Fault After' value '0'\\. Interval \\[1\\.\\.1.?000.?000\\] "
      "expected\\.",
      "info string Error: Command SetOption: 'x' is not a valid integer value", "bestmove h1g1", "readyok"},
     {}},
    {"FalseMate",
     {},
     {"setoption name Fault value false-mate", cOneMove, "go depth 1", "@bestmove"},
     {"info depth 0 .* score mate 1 pv h1g1", "bestmove h1g1"},
     {"Fault false-mate: score mate 1 instead of cp -?\\d+"},
     "uci",
     0,
     "info depth"},
    {"NoWordsToResignOrOfferADraw",
     {},
     {"setoption name Fault value resign", "setoption name Fault value false-result",
      "setoption name Fault value draw-offers", cOneMove, "go depth 1", "@bestmove"},
     {"info string Error: Command SetOption: Fault resign is not offered in UCI\\.",
      "info string Error: Command SetOption: Fault false-result is not offered in UCI\\.",
      "info string Error: Command SetOption: Fault draw-offers is not offered in UCI\\.", "bestmove h1g1"},
     {}},
    {"ExitAtMoveTwo",
     {},
     {"setoption name Fault value exit", "setoption name Fault After value 2", cOneMove, "go depth 1", "@bestmove",
      cOneMoveLate, "go depth 1"},
     {"bestmove h1g1"},
     {"Fault exit: exit with status 1 at move 2"},
     "uci",
     1},
    {"UnknownInfoField",
     {},
     {"setoption name Fault value unknown-info", cOneMove, "go depth 1", "@bestmove"},
     {"info depth 0 .* score cp -?\\d+ fault 7 pv h1g1", "bestmove h1g1"},
     {"Fault unknown-info: info line with \"fault 7\" after the score"},
     "uci",
     0,
     "info depth"},
    {"HugeLine",
     {},
     {"setoption name Fault value huge-line", cOneMove, "go depth 1", "@bestmove"},
     {"info string xxxxxxxx\\.\\.\\. \\(100012 characters\\)", "bestmove h1g1"},
     {"Fault huge-line: info string of 100000 characters before bestmove h1g1"},
     "uci",
     0,
     "info string"},
    {"UnsolicitedInfoString",
     {},
     {"setoption name Fault value info-string", cOneMove, "go depth 1", "@info string Nobody"},
     {"bestmove h1g1", "info string Nobody asked for this line"},
     {"Fault info-string: info string after bestmove h1g1"},
     "uci",
     0,
     "info string"},
    {"HangUntilTerminated",
     {},
     {"setoption name Fault value hang", cOneMove, "go depth 1", "isready", "!TERM"},
     {},
     {"Fault hang: input left unread at move 1"}},

    // --- USI ---
    {"UsiOff", {}, {cUSIOneMove, "go depth 1", "isready", "@readyok"}, {"bestmove 9i8i", "readyok"}, {}, "usi"},
    {"UsiSlowReadyDuringASearch",
     {},
     {"setoption name Fault value slow-ready", "setoption name FaultDelay value 100", cUSIOneMove, "go infinite",
      "isready", "@readyok", "stop", "@bestmove"},
     {"readyok", "bestmove 9i8i"},
     {"Fault slow-ready: readyok written 100 ms late"},
     "usi"},
    {"UsiLateOnTheOwnClockAndByoyomi",
     {},
     {"setoption name Fault value late-move", "setoption name FaultDelay value 100", cUSIOneMove,
      "go btime 200 wtime 90000 byoyomi 100", "isready", "@readyok", "@bestmove"},
     {"readyok", "bestmove 9i8i"},
     {"Fault late-move: bestmove 9i8i written after the clock of 300 ms ran out"},
     "usi"},
    {"UsiNoMoveUntilStop",
     {},
     {"setoption name Fault value no-move", cUSIOneMove, "go depth 1", "isready", "@readyok", "stop", "@bestmove"},
     {"readyok", "bestmove 9i8i"},
     {"Fault no-move: bestmove 9i8i held until stop"},
     "usi"},
    {"UsiTwoMoves",
     {},
     {"setoption name Fault value two-moves", cUSIOneMove, "go depth 1", "@bestmove"},
     {"bestmove 9i8i", "bestmove 9i8i"},
     {"Fault two-moves: bestmove 9i8i written twice"},
     "usi"},
    {"UsiWrongSide",
     {},
     {"setoption name Fault value wrong-side", cUSIGotePawn, "go depth 1", "@bestmove"},
     {"bestmove 1b1c"},
     {"Fault wrong-side: bestmove 1b1c instead of 9i8i"},
     "usi"},
    {"UsiOwnSquare",
     {},
     {"setoption name Fault value own-square", "position sfen 8k/9/9/9/9/9/9/P1r6/K8 b - 1", "go depth 1",
      "@bestmove"},
     {"bestmove (9i9h|9h9i)"},
     {"Fault own-square: bestmove (9i9h|9h9i) instead of \\S+"},
     "usi"},
    // USI's castling without the right: a pawn dropped on the far rank.
    {"UsiForbiddenDrop",
     {},
     {"setoption name Fault value castle-no-right", cUSIPawnInHand, "go depth 1", "@bestmove"},
     {"bestmove P\\*9a"},
     {"Fault castle-no-right: bestmove P\\*9a instead of \\S+"},
     "usi"},
    {"UsiMalformedMove",
     {},
     {"setoption name Fault value malformed-move", cUSIOneMove, "go depth 1", "@bestmove"},
     {"bestmove (9i-8i|9i8|9i8ix)"},
     {"Fault malformed-move: bestmove (9i-8i|9i8|9i8ix) instead of 9i8i"},
     "usi"},
    {"UsiIllegalPonder",
     {},
     {"setoption name Fault value bad-ponder", cUSIOneMove, "go depth 1", "@bestmove"},
     {"bestmove 9i8i ponder 9i8i"},
     {"Fault bad-ponder: bestmove 9i8i ponder 9i8i instead of"},
     "usi"},
    {"UsiFalseMate",
     {},
     {"setoption name Fault value false-mate", cUSIOneMove, "go depth 1", "@bestmove"},
     {"info depth 0 .* score mate 1 pv 9i8i", "bestmove 9i8i"},
     {"Fault false-mate: score mate 1 instead of cp -1000"},
     "usi",
     0,
     "info depth"},
    // A resignation where the first player is a rook up; none where it is a rook down.
    {"UsiResignWhenAhead",
     {},
     {"setoption name Fault value resign", cUSIOneMove, "go depth 1", "@bestmove",
      "position sfen 8k/9/9/9/9/9/9/9/K7R b - 1", "go depth 1", "@bestmove"},
     {"bestmove 9i8i", "bestmove resign"},
     {"Fault resign: the position is lost \\(cp -1000\\): bestmove 9i8i written as it is",
      "Fault resign: bestmove resign instead of \\S+"},
     "usi"},
    {"UsiFalseWinClaim",
     {},
     {"setoption name Fault value false-result", cUSIOneMove, "go depth 1", "@bestmove"},
     {"bestmove win"},
     {"Fault false-result: bestmove win instead of 9i8i"},
     "usi"},
    {"UsiTextBeforeUsiok",
     {"-fault", "text-before-handshake"},
     {"isready", "@readyok"},
     {"Hello from a faulty engine", "readyok"},
     {"Fault text-before-handshake: on from the command line",
      "Fault text-before-handshake: \"Hello from a faulty engine\" written before the handshake's last line"},
     "usi",
     0,
     "Hello"},
    {"UsiSignal",
     {},
     {"setoption name Fault value signal", cUSIOneMove, "go depth 1"},
     {},
     {"Fault signal: SIGKILL at move 1"},
     "usi",
     -1},

    // --- WinBoard ---
    {"WinBoardOff",
     {},
     {"new", "force", cWinBoardOneMove, "go", "ping 1", "@pong"},
     {"move h1g1", "pong 1"},
     {},
     "xboard"},
    {"WinBoardSlowHandshake",
     {"-fault", "slow-handshake"},
     {"ping 1", "@pong"},
     {"pong 1"},
     {"Fault slow-handshake: on from the command line", "Fault slow-handshake: feature done=1 written 1000 ms late",
      "Fault slow-handshake: pong written 1000 ms late"},
     "xboard"},
    {"WinBoardSlowPongWhileAnalysing",
     {},
     {"option Fault=slow-ready", "option Fault Delay=100", "new", "force", cWinBoardOneMove, "ping 1", "@pong",
      "analyze", "ping 2", "@pong 2", "exit"},
     {"pong 1", "pong 2"},
     {"Fault slow-ready: pong written 100 ms late"},
     "xboard"},
    // The pong before the move shows the move still to come.
    {"WinBoardLateOnMoveTime",
     {},
     {"option Fault=late-move", "option Fault Delay=200", "new", "force", cWinBoardOneMove, "st 0.2", "go", "ping 1",
      "@move"},
     {"pong 1", "move h1g1"},
     {"Fault late-move: move h1g1 written after the clock of 200 ms ran out"},
     "xboard"},
    {"WinBoardLateOnTheOwnClock",
     {},
     {"option Fault=late-move", "option Fault Delay=200", "new", "force", cWinBoardOneMove, "level 0 5 0", "time 30",
      "go", "ping 1", "@move"},
     {"pong 1", "move h1g1"},
     {"Fault late-move: move h1g1 written after the clock of 300 ms ran out"},
     "xboard"},
    {"WinBoardNoMoveUntilMoveNow",
     {},
     {"option Fault=no-move", "new", "force", cWinBoardOneMove, "go", "ping 1", "@pong", "?", "@move"},
     {"pong 1", "move h1g1"},
     {"Fault no-move: move h1g1 held until \\?"},
     "xboard"},
    // Fault none: the next game is clean.
    {"WinBoardNoMoveEver",
     {},
     {"option Fault=no-move-ever", "new", "force", cWinBoardOneMove, "go", "?", "ping 1", "@pong", "option Fault=none",
      "new", "force", cWinBoardOneMove, "go", "ping 2", "@pong 2"},
     {"pong 1", "move h1g1", "pong 2"},
     {"Fault no-move-ever: move h1g1 never written"},
     "xboard"},
    {"WinBoardTwoMoves",
     {},
     {"option Fault=two-moves", "new", "force", cWinBoardOneMove, "go", "ping 1", "@pong"},
     {"move h1g1", "move h1g1", "pong 1"},
     {"Fault two-moves: move h1g1 written twice"},
     "xboard"},
    {"WinBoardWrongSide",
     {},
     {"option Fault=wrong-side", "new", "force", "setboard k7/p7/8/8/8/8/5r2/7K w - - 0 1", "go", "ping 1", "@pong"},
     {"move a7a6", "pong 1"},
     {"Fault wrong-side: move a7a6 instead of h1g1"},
     "xboard"},
    {"WinBoardOwnSquare",
     {},
     {"option Fault=own-square", "new", "force", "setboard k7/8/8/8/8/8/5r2/6NK w - - 0 1", "go", "ping 1", "@pong"},
     {"move (h1g1|g1h1)", "pong 1"},
     {"Fault own-square: move (h1g1|g1h1) instead of \\S+"},
     "xboard"},
    {"WinBoardCastleWithoutRight",
     {},
     {"option Fault=castle-no-right", "new", "force", cWinBoardAhead, "go", "ping 1", "@pong"},
     {"move e1g1", "pong 1"},
     {"Fault castle-no-right: move e1g1 instead of \\S+"},
     "xboard"},
    {"WinBoardMalformedMove",
     {},
     {"option Fault=malformed-move", "new", "force", cWinBoardOneMove, "go", "ping 1", "@pong"},
     {"move (h1-g1|h1g|h1g1x)", "pong 1"},
     {"Fault malformed-move: move (h1-g1|h1g|h1g1x) instead of h1g1"},
     "xboard"},
    {"WinBoardNoPonderMove",
     {},
     {"option Fault=bad-ponder", "ping 1", "@pong"},
     {"Error \\(Command Option: Fault bad-ponder is not offered in WinBoard\\.\\)", "pong 1"},
     {},
     "xboard"},
    {"WinBoardFalseMate",
     {},
     {"option Fault=false-mate", "new", "force", cWinBoardOneMove, "post", "go", "ping 1", "@pong"},
     {"0 100001 \\d+ 0 h1g1", "move h1g1", "pong 1"},
     {"Fault false-mate: score 100001 instead of -\\d+"},
     "xboard",
     0,
     "0 "},
    {"WinBoardResignWhenAhead",
     {},
     {"option Fault=resign", "new", "force", cWinBoardOneMove, "go", "new", "force", cWinBoardAhead, "go", "ping 1",
      "@pong"},
     {"move h1g1", "resign", "pong 1"},
     {"Fault resign: the position is lost \\(-\\d+\\): move h1g1 written as it is",
      "Fault resign: resign instead of move \\S+"},
     "xboard"},
    {"WinBoardFalseResult",
     {},
     {"option Fault=false-result", "new", "force", cWinBoardAhead, "go", "ping 1", "@pong"},
     {"move \\S+", "1-0 \\{White mates\\}", "pong 1"},
     {"Fault false-result: 1-0 \\{White mates\\} after move \\S+"},
     "xboard"},
    {"WinBoardDrawOffers",
     {},
     {"option Fault=draw-offers", "new", "force", cWinBoardAhead, "go", "ping 1", "@pong"},
     {"offer draw", "move \\S+", "pong 1"},
     {"Fault draw-offers: offer draw with move \\S+"},
     "xboard",
     0,
     "offer draw"},
    {"WinBoardTextBeforeDone",
     {"-fault", "text-before-handshake"},
     {"ping 1", "@pong"},
     {"Hello from a faulty engine", "pong 1"},
     {"Fault text-before-handshake: on from the command line",
      "Fault text-before-handshake: \"Hello from a faulty engine\" written before the handshake's last line"},
     "xboard",
     0,
     "Hello"},
    {"WinBoardBlanks",
     {},
     {"option Fault=blanks", "new", "force", cWinBoardOneMove, "go", "ping 1", "@pong"},
     {"  move  h1g1  ", "pong 1"},
     {"Fault blanks: \"  move  h1g1  \" written"},
     "xboard"},
    // The pong's line ends the move's.
    {"WinBoardNoLineEnd",
     {},
     {"option Fault=no-line-end", "new", "force", cWinBoardOneMove, "go", "ping 1", "@move"},
     {"move h1g1pong 1"},
     {"Fault no-line-end: move h1g1 written without its line end"},
     "xboard"},
    {"WinBoardHugeComment",
     {},
     {"option Fault=huge-line", "new", "force", cWinBoardOneMove, "go", "ping 1", "@pong"},
     {"# xxxxxxxxxxxxxxxxxx\\.\\.\\. \\(100002 characters\\)", "move h1g1", "pong 1"},
     {"Fault huge-line: comment of 100000 characters before move h1g1"},
     "xboard",
     0,
     "# x"},
    {"WinBoardNoFieldsToAdd",
     {},
     {"option Fault=unknown-info", "option Fault=info-string", "ping 1", "@pong"},
     {"Error \\(Command Option: Fault unknown-info is not offered in WinBoard\\.\\)",
      "Error \\(Command Option: Fault info-string is not offered in WinBoard\\.\\)", "pong 1"},
     {},
     "xboard"},
    {"WinBoardExit",
     {},
     {"option Fault=exit", "new", "force", cWinBoardOneMove, "go"},
     {},
     {"Fault exit: exit with status 1 at move 1"},
     "xboard",
     1},
    // Standard error still reaches the test, standard output no more.
    {"WinBoardCloseOutput",
     {},
     {"option Fault=close-output", "new", "force", cWinBoardOneMove, "go", "ping 1"},
     {},
     {"Fault close-output: standard output closed at move 1"},
     "xboard"},
    {"WinBoardHangUntilTerminated",
     {},
     {"option Fault=hang", "new", "force", cWinBoardOneMove, "go", "ping 1", "!TERM"},
     {},
     {"Fault hang: input left unread at move 1"},
     "xboard"},
};

// The reply to ponder on is drawn at random: it is left out, unless it is the illegal one.
std::string WithoutPonder(const std::string& ALine)
{
    // The lookahead spares a ponder move that repeats the one legal move, which is what bad-ponder
    // writes. "bestmove h1g1 ponder f2g2" becomes "bestmove h1g1", while "bestmove h1g1 ponder
    // h1g1" stays whole. Log lines pass through here too: one ending in "instead of ponder f2g2"
    // is cut to "instead of", the form the bad-ponder rows expect.
    return std::regex_replace(ALine, std::regex(" ponder (?!h1g1|9i8i)\\S+"), "");
}

// A signal sent before the program has read up to the fault would end it too early: the log
// tells when it has stopped reading.
void TerminateOnceHung(const TProgramHome& AHome, test::TProgramSession& ASession)
{
    // Reads the whole log again every 20 ms, at most 500 times, so it sleeps about 10 seconds at
    // the longest. The text looked for is part of the hang fault's log line and must change
    // together with it.
    for (int i = 0; i < 500 && test::ReadFile(AHome.LogFile()).find("input left unread") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent even when the text never came, so that a program which did not hang cannot block the
    // test here. The comparison of the log lines then reports what is missing.
    ASession.Signal(SIGTERM);
}

// Empty on purpose: each row creates its own home and session inside the test body, so no state
// passes from one row to the next.
class TUCIFaultSession : public testing::TestWithParam<TFaultCase> {};

// Works in three stages: play the script against a fresh program and collect its whole output,
// reduce that output to the answers and compare them with the row, then do the same with the fault
// lines of the log. The log comes last because it is complete only after the program has ended.
TEST_P(TUCIFaultSession, AnswersAndLogsTheFault)
{
    const TFaultCase& fault        = GetParam();
    // Held as a std::string so that the comparisons with "xboard" compare text. On the row's const
    // char* the == would compare addresses.
    const std::string dialect      = fault.Dialect;
    const bool        winBoard     = dialect == "xboard";
    // Gives "uciok" or "usiok" for the two similar protocols. WinBoard has no such word: its
    // feature list ends with "feature done=1". The same text is used twice, to know when to start
    // the script and later to find where the answers begin in the output.
    const std::string handshakeEnd = winBoard ? "feature done=1" : dialect + "ok";
    // Declared outside the session's block because the log in this home is read after the session
    // is gone.
    TProgramHome      home;
    Lines             output;
    {
        // Only the program's arguments differ from a GUI's start: a session of its own.
        test::TProgramSession session(home, fault.Arguments);
        // The protocol's name is also its opening command. WinBoard needs "protover 2" after it,
        // since the program announces its features, and with them the end of the handshake, in
        // reply to that.
        session.Send(dialect);
        if (winBoard)
            session.Send("protover 2");
        // An ASSERT leaves the test at once, so no script line is sent to a program that never
        // finished its handshake.
        ASSERT_TRUE(session.WaitFor(handshakeEnd));
        // Lines are sent without waiting for an answer unless the row says so. That is what lets a
        // row put "isready" or "ping" right behind "go" and prove by the order of the answers that
        // the best move was still to come.
        for (const std::string& line : fault.Script) {
            // The text after "@" is the beginning of the awaited line, so "@pong 2" is not met by
            // "pong 1", while "@pong" accepts either. A wait that fails ends the test and names
            // the step.
            if (line[0] == '@')
                ASSERT_TRUE(session.WaitFor(line.substr(1))) << line;
            else if (line == "!TERM")
                TerminateOnceHung(home, session);
            else
                session.Send(line);
        }
        // Rows that expect another exit code have already lost their program to the fault, and a
        // "quit" written then could meet a closed pipe.
        if (fault.ExitCode == 0)
            session.Send("quit");
        // Only after this call are the output and the exit code complete, so nothing is judged
        // while the program may still be writing.
        const test::TProgramResult result = session.Finish();
        // An EXPECT, so that a wrong exit code does not hide the answers and log lines, which
        // usually tell why the program ended differently.
        EXPECT_EQ(result.ExitCode, fault.ExitCode);
        output = SplitLines(result.Output);
    }
    Lines answers;
    // Turns true at the handshake's last line. Everything up to and including that line, such as
    // the engine's name and its option list, is dropped unless the row keeps it.
    bool  afterHandshake = false;
    // Taken by value because an overlong line is rewritten below. "info string " is 12 characters,
    // so the huge line of 100000 more has 100012. Its first 20 characters are those 12 and eight
    // x, giving "info string xxxxxxxx... (100012 characters)". In WinBoard the "# " takes 2,
    // leaving 18 x and a length of 100002.
    for (std::string line : output) {
        // The test for an empty Keep is needed: rfind with an empty text finds it at position 0 of
        // every line, so without the test all reports would count as answers. With the start
        // position 0, rfind looks only at the beginning of the line.
        const bool kept = *fault.Keep != '\0' && line.rfind(fault.Keep, 0) == 0;
        // A huge line is matched by its head and length: a regex would recurse through it.
        if (line.size() > 1000)
            line = line.substr(0, 20) + "... (" + std::to_string(line.size()) + " characters)";
        // Lines of this part never reach the report rules below. Only the rows for
        // text-before-handshake keep something here, the greeting that must come before the end of
        // the handshake.
        if (!afterHandshake) {
            // Compares the whole line, not its beginning, so text written earlier that merely
            // contains the closing word does not end the handshake.
            afterHandshake = line == handshakeEnd;
            if (kept)
                answers.push_back(line);
            continue;
        }
        // WinBoard's thinking lines begin with the depth; its result claims too, with "1-0" and the like.
        const bool claim  = line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 || line.rfind("1/2-1/2", 0) == 0;
        // The engine offers a draw by chance when it stands worse (its draw manager), so an
        // "offer draw" line is a report unless the row keeps it.
        const bool report = winBoard ? line.rfind("# ", 0) == 0 || line == "offer draw"
                                           || (!claim && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0)
                                     : (line.rfind("info ", 0) == 0 && line.rfind("info string Error", 0) != 0)
                                           || line.rfind("info string I offer a draw!", 0) == 0;
        // Examples of the rules above: "info depth 0 ..." is a report, while "info string Error
        // ..." is an answer, since rows check refusals by it. In WinBoard "0 100001 5 0 h1g1" is a
        // report because it starts with a digit, and "1-0 {White mates}" starts with one too but
        // is saved by the claim test. Keep brings back a report that a row wants to see.
        if (report && !kept)
            continue;
        // The random reply has to go before the comparison, because each expected answer must
        // match its line from end to end.
        answers.push_back(WithoutPonder(line));
    }
    // Must stop the test when the counts differ, because the loop below indexes the expected
    // answers with the same i and would read past their end. The count also catches an extra or a
    // missing best move, and the message prints the answers received.
    ASSERT_EQ(answers.size(), fault.Answers.size()) << testing::PrintToString(answers);
    // The order counts as well: answer i must match pattern i. For the held and late moves this is
    // the real proof, as "readyok" or "pong" has to come before the move.
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(std::regex_match(answers[i], std::regex(fault.Answers[i]))) << answers[i] << " / " << fault.Answers[i];
    Lines logged;
    // The log is read from the home after the session's block, so a fault logged just before an
    // exit or a kill is included.
    for (const std::string& line : SplitLines(test::ReadFile(home.LogFile()))) {
        // A fault line is known by its field W between tabs followed by "Fault ". Other log lines
        // are skipped, so the rows need not know them.
        const std::size_t at = line.find("\tW\tFault ");
        // The cut starts 3 characters after the find, past the tab, the W and the second tab, and
        // leaves out a carriage return at the end. For "10\tW\tFault x\r" the find gives 2, the
        // text starts at 5 and its last character is at 11, so the length is 11 - 2 - 2 = 7, which
        // is "Fault x".
        if (at != std::string::npos)
            logged.push_back(WithoutPonder(line.substr(at + 3, line.find_last_not_of('\r') - at - 2)));
    }
    // Guards the loop below like the count of the answers does. It also proves when a fault stayed
    // quiet: the row with Fault Rate 0 expects no line at all, and SlowReadyDuringASearchOnly
    // expects one line for its two "isready".
    ASSERT_EQ(logged.size(), fault.Logged.size()) << testing::PrintToString(logged);
    // Patterns are compared in the order the faults were logged, so a fault set on the command
    // line comes before the lines about its effect.
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_TRUE(std::regex_match(logged[i], std::regex(fault.Logged[i]))) << logged[i] << " / " << fault.Logged[i];
}

// Makes one test for each row, named like Kinds/TUCIFaultSession.AnswersAndLogsTheFault/TwoMoves,
// so that a single fault can be run with a filter. The name function has to return a std::string,
// hence the conversion from const char*.
INSTANTIATE_TEST_SUITE_P(Kinds, TUCIFaultSession, testing::ValuesIn(cFaultCases),
                         [](const testing::TestParamInfo<TFaultCase>& AInfo) { return std::string(AInfo.param.Name); });

// The options are offered in every protocol, USI's without blanks, and are off by default.
TEST(TFaultOptions, OfferedInEveryProtocol)
{
    // Compared as part of a whole line, so the order of the kinds matters. A new kind has to be
    // entered here, in the WinBoard list further down and in the error message expected by the
    // BadValuesRefused row. UCI offers the full list too, although it refuses some kinds when they
    // are set, such as resign.
    const std::string cKinds = "none var none var slow-handshake var slow-ready var late-move var no-move var "
                               "no-move-ever var two-moves var wrong-side var own-square var castle-no-right var "
                               "malformed-move var bad-ponder var false-mate var resign var false-result var "
                               "draw-offers var exit var signal var close-output var hang var unknown-info var "
                               "huge-line var no-line-end var info-string var blanks var text-before-handshake";
    // The three runs share this home and follow one another. None of them sets an option, so each
    // shows the defaults.
    TProgramHome      home;
    const Lines       uci = SplitLines(home.Run({}, "uci\nquit\n").Output);
    const Lines       usi = SplitLines(home.Run({}, "usi\nquit\n").Output);
    // Kept as one text instead of lines, because the WinBoard checks look for a part of the output
    // and one of them includes the line end.
    const std::string xboard = home.Run({}, "xboard\nprotover 2\nquit\n").Output;
    // Compares complete lines, so a wrong default, a wrong bound or an extra kind at the end of
    // the list makes the check fail.
    const auto        has    = [](const Lines& ALines, const std::string& ALine) {
        return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
    };
    EXPECT_TRUE(has(uci, "option name Fault type combo default " + cKinds)) << testing::PrintToString(uci);
    // The default of 1000 is the delay seen in the slow-handshake rows, which set none and expect
    // "1000 ms late". The lower bound is the one that makes the BadValuesRefused row's -1 invalid.
    EXPECT_TRUE(has(uci, "option name Fault Delay type spin default 1000 min 0 max 600000"));
    // By default the fault strikes every time, which lets most rows leave the rate alone. The
    // refused value 101 lies just above the upper bound.
    EXPECT_TRUE(has(uci, "option name Fault Rate type spin default 100 min 0 max 100"));
    // The smallest value 1 means from the first move on, and the refused value 0 lies just below
    // it.
    EXPECT_TRUE(has(uci, "option name Fault After type spin default 1 min 1 max 1000000"));
    EXPECT_TRUE(has(uci, "option name Fault Seed type spin default 0 min 0 max 2147483647"));
    // "Fault" has no blank in it, so the name is the same as in UCI, and the same list must
    // follow.
    EXPECT_TRUE(has(usi, "option name Fault type combo default " + cKinds));
    // Only the names and the type are checked here. The blanks are gone because a USI option name
    // ends at the first blank, so "Fault Delay" becomes "FaultDelay", the spelling the USI rows of
    // the table use.
    for (const char* name : {"FaultDelay", "FaultRate", "FaultAfter", "FaultSeed"})
        EXPECT_TRUE(std::any_of(usi.begin(), usi.end(), [&](const std::string& ALine) {
            return ALine.rfind(std::string("option name ") + name + " type spin", 0) == 0;
        })) << name;
    // WinBoard separates the choices of a combo with " /// " and marks the selected one with a
    // star, so "*none" shows the fault is off. The closing quote and line end are part of the text
    // searched for, which rules out a further kind after the last.
    EXPECT_NE(xboard.find("feature option=\"Fault -combo *none /// slow-handshake /// slow-ready /// late-move /// "
                          "no-move /// no-move-ever /// two-moves /// wrong-side /// own-square /// castle-no-right "
                          "/// malformed-move /// bad-ponder /// false-mate /// resign /// false-result /// draw-offers /// "
                          "exit /// signal /// close-output /// hang /// unknown-info /// huge-line /// no-line-end /// "
                          "info-string /// blanks /// text-before-handshake\"\n"),
              std::string::npos)
        << xboard;
    // The three numbers are the value, the minimum and the maximum, the same as in the UCI line
    // for this option.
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
    // Both runs must use this one home: anything the first run saved there would be found by the
    // second, which is what the test is looking for.
    TProgramHome home;
    // Sets the fault and also plays a move with it before quitting, so that the settings have
    // every chance to be written. The output of this run is not looked at.
    home.Run({}, "uci\nsetoption name Fault value two-moves\n" + cOneMove + "\ngo depth 1\nquit\n");
    // The same search without the setoption line, so a doubled move here could only come from
    // something kept.
    const Lines lines = SplitLines(home.Run({}, "uci\n" + cOneMove + "\ngo depth 1\nquit\n").Output);
    // two-moves was chosen because it can be counted: a fault that survived would give 2 lines.
    // The count must be exactly 1, so a run without any best move fails as well.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& ALine) { return ALine.rfind("bestmove", 0) == 0; }),
              1);
    // Looks for the bare word, so even an option saved with its default value, such as none, would
    // fail the test.
    for (const std::string& file : {home.MainIni(), home.LocalIni()})
        EXPECT_EQ(test::ReadFile(file).find("Fault"), std::string::npos) << file;
}
}  // namespace
}  // namespace app
