#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
};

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

private:
    void Reseed();

    TComboArgument             FFault;
    TNumericalIntervalArgument FDelay {0, 600000};
    TNumericalIntervalArgument FRate {0, 100};
    TNumericalIntervalArgument FAfter {1, 1000000};
    TNumericalIntervalArgument FSeed {0, 2147483647};
    TVyRandomGenerator         FRandom;
};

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
// castling field), in coordinates as UCI writes them. Empty when the position offers none.

// The engine's move number: the position string's move number (its last field), 1 if none.
std::int64_t FullMoveNumber(const std::string& APosition);
// A pawn step or a knight jump of the side not to move; the draw picks among them.
std::string  WrongSideMove(const std::string& APosition, TFaultModes& AFaults);
// A piece of the side to move onto a neighbouring square its own side holds.
std::string  OwnSquareMove(const std::string& APosition, TFaultModes& AFaults);
// The king on its start square castling over empty squares to a side whose right is gone.
std::string  CastleWithoutRightMove(const std::string& APosition);
// AMove made unreadable: AForm 0 "e2-e4", 1 "e2e", 2 "e2e4x".
std::string  MalformedMove(const std::string& AMove, std::uint32_t AForm);
constexpr std::uint32_t cMalformedForms = 3;
}  // namespace app
