#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/uArguments.h"
#include "support/uRandomGenerators.h"

namespace app {
// Misbehaving on purpose: the faults a GUI or match runner author switches on to see how their
// program copes with an engine that answers late, never, twice or wrongly. One kind at a time;
// off (fkNone) at every start, and never stored anywhere, so a run begins clean.
enum TFaultKind : std::uint8_t {
    fkNone,
    fkSlowHandshake,  // uciok and every readyok after Fault Delay
    fkSlowReady,      // readyok after Fault Delay while a search is owed its best move
    fkLateMove,       // the best move Fault Delay after the clock of the move ran out
    fkNoMove,         // a go answered only at stop (or a new position, game or go)
    fkNoMoveEver,     // a go never answered, not even at stop
    fkTwoMoves,       // two best-move lines for one go
    fkWrongSide,      // a legal-looking move of the side not to move
    fkOwnSquare,      // a move onto a square its own side holds
    fkCastleNoRight,  // a castling the side has no right to
    fkMalformedMove,  // a move text no GUI can read
    fkBadPonder,      // a legal best move with an illegal move to ponder on
    fkFalseMate,      // a mate in one claimed in the search's report, mate or not
    fkResign,         // a resignation in a level or won position
    fkFalseResult,    // a won game claimed that is not won
    fkDrawOffers,     // a draw offered with every move
    fkExit,           // the program exits at its move
    fkSignal,         // the program kills itself (SIGKILL) at its move
    fkCloseOutput,    // standard output closed at the move; the program reads on
    fkHang,           // the program stops reading its input at the move, until a signal ends it
    fkUnknownInfo,    // the search's report with fields no protocol knows
    fkHugeLine,       // a message line of cHugeLineLength characters before the move
    fkNoLineEnd,      // the move line without its end (the next line ends it)
    fkInfoString,     // an info string no command asked for, after the move
    fkBlanks,         // the move line with blanks around its words
    fkTextBeforeHandshake,  // a line of plain text before the handshake's last line
};

// The length of the huge line: past the 4 KiB and 64 KiB line buffers GUIs are known to use.
constexpr std::size_t cHugeLineLength = 100000;
// Whether a kind changes the engine's move or what comes with it (PlanMoveFault).
bool IsMoveFault(TFaultKind AKind);

// The option values of the kinds, in the order of TFaultKind.
const std::vector<std::string>& FaultKindNames();

// The engine's fault options and the decision when a fault strikes. Owned by the engine; the
// options are offered in every protocol through the engine's option list. Reader thread only:
// the decisions draw from one generator, seeded by Fault Seed whenever Fault or Fault Seed
// changes, so the same commands give the same misbehaviour in every run.
class TFaultModes {
public:
    TFaultModes();
    TFaultModes(const TFaultModes&)            = delete;
    TFaultModes& operator=(const TFaultModes&) = delete;

    TComboArgument&             Fault() { return FFault; }
    TNumericalIntervalArgument& Delay() { return FDelay; }
    TNumericalIntervalArgument& Rate() { return FRate; }
    TNumericalIntervalArgument& After() { return FAfter; }
    TNumericalIntervalArgument& Seed() { return FSeed; }
    // The five, in the order they are offered.
    std::vector<TCustomArgument*> Options();

    TFaultKind   Kind() const;
    std::int64_t DelayMs() const { return FDelay.Value(); }

    // Whether AKind misbehaves at this chance: it is the chosen kind, the engine's move number
    // AMoveNumber has reached Fault After, and a draw falls within Fault Rate. Each chance that
    // passes the first two tests takes one draw.
    bool          Strikes(TFaultKind AKind, std::int64_t AMoveNumber);
    // A draw from 0 to AMaximum, for the choices a fault makes (which move, which text).
    std::uint32_t Draw(std::uint32_t AMaximum) { return FRandom.RangeU4(AMaximum); }
    // Writes to the program's log what a fault did: "Fault <kind>: " and AWhat.
    static void   Log(TFaultKind AKind, const std::string& AWhat);
    // The reader thread waits Fault Delay (a slow engine).
    void          Wait() const;

    // The dialect in use, ADialect, and the kinds it has no words for: setting one is refused,
    // and one given on the command line is dropped. Kinds barred by the program that hosts the
    // engine (ABarred: a fuzzer must not exit or hang) are refused in every dialect.
    void SetDialect(const std::string& ADialect, const std::vector<TFaultKind>& ARefused);
    void Bar(const std::vector<TFaultKind>& ABarred);

private:
    void Reseed();
    // Raises for a kind the dialect or the host refuses.
    void Check() const;
    bool Refused(TFaultKind AKind) const;

    TComboArgument             FFault;
    TNumericalIntervalArgument FDelay {0, 600000};
    TNumericalIntervalArgument FRate {0, 100};
    TNumericalIntervalArgument FAfter {1, 1000000};
    TNumericalIntervalArgument FSeed {0, 2147483647};
    TVyRandomGenerator         FRandom;
    std::string                FDialect;
    std::vector<TFaultKind>    FRefused;
    std::vector<TFaultKind>    FBarred;
};

// What a fault makes of the engine's move in one search, decided when the search starts, for
// the dialect's output to carry out.
struct TBestMoveFault {
    TFaultKind    Kind = fkNone;
    std::string   Move;      // the text written instead of the move (the illegal-move kinds, a claim)
    std::uint32_t Form = 0;  // fkMalformedMove: which malformation (MalformedMove)
    // fkLateMove: when the line is written, and the clock it overruns (for the log).
    std::chrono::steady_clock::time_point Due;
    std::int64_t                          ClockMs = 0;
};

// The fault of the engine's move if the engine's fault is a move fault (IsMoveFault) and
// strikes now in APosition. AClockMs is the clock a late move overruns (none:
// the late move passes). The illegal-move kinds fill Move (none when the position offers no
// such move: the fault is logged and passes); the other kinds leave the words to the dialect.
TBestMoveFault PlanMoveFault(TFaultModes& AFaults, const std::string& APosition, std::optional<std::int64_t> AClockMs);

// A slow engine: before the handshake's last line (AHandshake) and before the answer to a ping
// the reader waits Fault Delay when the slow handshake strikes, or, while a search is owed its
// best move (ASearchOwed), the slow answer. AWhat names the line for the log.
void DelayReply(TFaultModes& AFaults, std::int64_t AMoveNumber, bool AHandshake, bool ASearchOwed, const std::string& AWhat);
// The line of text before the handshake's last line when text-before-handshake strikes (logged),
// else none.
std::optional<std::string> TextBeforeHandshake(TFaultModes& AFaults);

// The leaving kinds, at the engine's move AMoveNumber: exit (status 1), SIGKILL, standard
// output closed (then false: the program goes on, its lines going nowhere), or the input left
// unread until SIGTERM, SIGINT or SIGKILL ends the program. False when none strikes.
bool Leave(TFaultModes& AFaults, std::int64_t AMoveNumber);

// Runs a call on a thread of its own once a delay has passed, unless cancelled first: a line a
// fault writes late while the reader goes on reading. Owned by the output that writes the line.
class TDelayedCall {
public:
    TDelayedCall() = default;
    TDelayedCall(const TDelayedCall&)            = delete;
    TDelayedCall& operator=(const TDelayedCall&) = delete;
    ~TDelayedCall() { Cancel(); }

    // REQUIRES: !Pending() (Cancel first); a call that has ended is joined here.
    void Start(std::int64_t ADelayMs, std::function<void()> ACall);
    // The same, the call due at ADue (at once when that has passed).
    void StartAt(std::chrono::steady_clock::time_point ADue, std::function<void()> ACall);
    // Drops the call unless it has begun, and waits for a call that has begun to end.
    // REQUIRES: the caller holds no lock that the call takes.
    void Cancel();
    // A call is waiting or running.
    bool Pending() const { return FThread.joinable() && !FEnded.load(); }

private:
    std::mutex              FLock;
    std::condition_variable FWake;
    bool                    FCancelled = false;  // guarded by FLock
    std::atomic<bool>       FEnded {false};
    std::thread             FThread;
};

// --- Moves for the illegal-move kinds ---------------------------------------------------------
// Built from a position string of a chess board (FEN: ranks from the top, "w" or "b" to move,
// castling field), in coordinates as UCI and WinBoard write them, or of a shogi board (SFEN:
// "b" the first player, uppercase, to move; the pieces in hand), in USI's coordinates. Empty
// when the position offers none.

// Whether APosition is a shogi board's SFEN.
bool         ShogiPosition(const std::string& APosition);
// The engine's move number: the position string's move number (its last field; SFEN's counts
// plies, two to a move), 1 if none.
std::int64_t FullMoveNumber(const std::string& APosition);
// A pawn step or a knight jump of the side not to move; the draw picks among them.
std::string  WrongSideMove(const std::string& APosition, TFaultModes& AFaults);
// A piece of the side to move onto a neighbouring square its own side holds.
std::string  OwnSquareMove(const std::string& APosition, TFaultModes& AFaults);
// The king on its start square castling over empty squares to a side whose right is gone.
std::string  CastleWithoutRightMove(const std::string& APosition);
// Shogi's castle-no-right: a piece in hand dropped where it may not go, a pawn, lance or knight
// onto a rank it could never leave, or a pawn onto a file its side already has a pawn on.
std::string  ForbiddenDropMove(const std::string& APosition);
// AMove made unreadable: AForm 0 "e2-e4", 1 "e2e", 2 "e2e4x".
std::string  MalformedMove(const std::string& AMove, std::uint32_t AForm);
constexpr std::uint32_t cMalformedForms = 3;
}  // namespace app
