#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/uInternalEngine.h"
#include "game/uMove.h"
#include "shell/uArguments.h"

namespace app {
class TMoveGenerator;
class TPerftCalculatorThreads;
class TPosition;
namespace uEHashTable {
class THashTable;
}

// Gives the engine a game: the registered variants, the current variant's position and move
// generator, moves played and taken back, positions read from text and the diagnostic
// reports. Moves are read and written in the dialect the protocol chooses (see MoveNotation).
// Reader thread only.
//
// Perft runs in the background on a copy of the position, so commands that change the game
// never touch what a run uses. A run is never overlapped: a new run, Stop, a new output and
// destruction first end the running one and wait for it (its workers stop within
// milliseconds). Nobody may wait for it while holding the output's write lock, which the run
// takes to report. Finalize may come from another thread than the commands (the program's
// end): starting and ending a run are therefore serialised by a lock of their own.
class TMyInternalEngine : public TInternalEngine {
public:
    using inherited = TInternalEngine;

    TMyInternalEngine();
    // Ends a perft run first: it uses the hash table and the output.
    ~TMyInternalEngine() override;

    // Plays a legal move of the current position; any other text raises and changes nothing.
    void         DoMove(const std::string& AMove) override;
    // Reads into a copy, so a broken text leaves the position as it was.
    void         ReadPosition(const std::string& APosition, std::int64_t& ASideToMove) override;
    void         SetStartPos() override;
    void         Start() override { inherited::Start(); }
    // Refuses a depth of 0 or less and one above the deepest the run can hash before anything
    // is stopped; then ends what runs and starts the run, which reports as it goes.
    void         GetPerft(std::int64_t ADepth) override;
    // Also ends a perft run and waits for its end.
    void         Stop() override;
    // A perft run reports through the output it started with: a new output ends it first.
    void         SetOutput(TEngineOutput* AValue) override;
    // The program ends: ends a perft run and lets no later one start (a command still running
    // must not start a run that would outlive the output and the log). Any thread.
    void         Finalize() override;
    std::int64_t GetRemainMoveCount() override;
    void         SetGameVariant(TGameVariant* AValue) override;
    void         Undo() override;
    void         EngineStateToConsole() override;
    void         EvalToConsole() override;
    void         WriteBoardToConsole() override;
    bool         HasMoveToPlay() override;
    std::size_t  MoveStackCount() const override { return FStack.size(); }
    std::string  PositionString() const override;

    // The protocol's dialect for the current position's variant.
    TMoveNotation MoveNotation() const;
    // A generated move of the current position in that dialect.
    std::string   MoveToString(const TMove& AMove) const;
    // The legal move the text names (letter case ignored), in the dialect's written form or
    // in one of the other forms it accepts; false if none.
    bool          FindLegalMove(const std::string& AMove, TMove& AFound);

    void SaveGameState() override;
    void RestoreGameState() override;

    TMoveGenerator&             MoveGenerator() { return *FMoveGenerator; }
    TPosition&                  Position() { return *FPosition; }
    TNumericalIntervalArgument& Threads() { return FThreads; }
    // The perft table, and its size option "Perft Hash" in MiB (read when a run starts).
    uEHashTable::THashTable&    HashTable() { return *FHashTable; }
    TNumericalIntervalArgument& PerftHash() { return FPerftHash; }
    // Whether a perft run has been started and not yet ended by Stop (it may have finished).
    bool                        PerftStarted() const { return FPerftCalculatorThreads != nullptr; }
    // Any thread: the program's end may free the run meanwhile.
    bool                        PerftRunning() override;
    TSwitchArgument&            UCILimitStrength() { return FUCILimitStrength; }
    TNumericalIntervalArgument& UCIElo() { return FUCIElo; }

private:
    class TPerftOutputAdapter;

    void ApplyStrengthLimit();
    // Terminates the perft run, waits for its end and frees it with its position copy.
    void StopPerft();
    void EndPerftRun();  // REQUIRES: FPerftLock held
    // Every new position empties the stack: its moves belong to the old one.
    void ReplacePosition(std::unique_ptr<TPosition> APosition);
    void PositionChanged();  // FPosition was set in place

    TNumericalIntervalArgument               FThreads {1, 512};
    TSwitchArgument                          FUCILimitStrength;
    TNumericalIntervalArgument               FUCIElo {750, 3000};
    std::unique_ptr<TMoveGenerator>          FMoveGenerator;
    std::unique_ptr<TPosition>               FPosition;
    std::vector<TMove>                       FStack;  // moves played by DoMove, newest last
    std::unique_ptr<TPosition>               FSavedPosition;  // SaveGameState's copy, until restored
    std::vector<TMove>                       FSavedStack;
    TGameVariant*                            FPositionVariant = nullptr;  // the variant of FPosition
    std::unique_ptr<uEHashTable::THashTable> FHashTable;
    TNumericalIntervalArgument               FPerftHash;
    const TGameVariant*                      FHashVariant = nullptr;  // whose counts the table holds
    // The running perft and what it alone uses: its own copy of the position and its view of
    // the output, guarded by FPerftLock. Declared last, so that the run ends before anything it
    // reads goes.
    std::mutex                               FPerftLock;
    bool                                     FPerftClosed = false;  // set by Finalize
    std::unique_ptr<TPosition>               FPerftPosition;
    std::unique_ptr<TPerftOutputAdapter>     FPerftOutput;
    std::unique_ptr<TPerftCalculatorThreads> FPerftCalculatorThreads;
};
}  // namespace app
