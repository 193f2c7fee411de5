#pragma once

// A perft run in the background: one coordinator thread walks the root moves, and for each
// root move a group of workers counts its subtree, all sharing one hash table. The coordinator
// holds the run's lifetime and its workers; the workers (uPerftCalculatorThread), the sharing
// out of a root move (uPerftWorkSplitter), the tables (uPerftRunTables) and the lines it
// reports (uPerftReport) are units of their own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "perft/uPerftCalculator.h"
#include "perft/uPerftCalculatorThread.h"
#include "perft/uPerftReport.h"
#include "perft/uPerftRunTables.h"
#include "shell/uVyThread.h"

namespace app {
class TGameVariant;
class TMoveGenerator;
struct TMoveList;
struct TMove;
class TPosition;
namespace uEHashTable {
class THashTable;
}

// The coordinator of one run. The owner (the engine, on the thread that executes commands)
// sets the properties, starts it, and may call Terminate at any time from its own thread; it
// must not change the position, the variant or the table until the run has ended, so a new
// run, a stop or a change of the hash size first calls TerminateAndWaitFor (or frees the
// coordinator, which does the same). The run makes and reverts moves on the owner's position
// between the workers' lifetimes.
class TPerftCalculatorThreads final : public TVyThread {
public:
    using inherited = TVyThread;
    using TNotifyEvent = std::function<void(TPerftCalculatorThreads* ASender)>;

    TPerftCalculatorThreads();
    // Joins first: the run uses the members.
    ~TPerftCalculatorThreads() override;

    // Does nothing when already terminated; otherwise stops the run and the workers of the
    // root move in progress. Callable from any thread. Unlike other threads, a coordinator
    // terminated right after Start still runs its summary ("Aborted") and OnStop, so the owner
    // always hears of the end of a run it started.
    void Terminate() override;
    // Whether Terminate was called.
    bool Stopped() const { return FStopped.load(std::memory_order_acquire); }

    // Properties, written before Start.
    uEHashTable::THashTable* HashTable() const { return FHashTable; }
    void                     SetHashTable(uEHashTable::THashTable* AValue) { FHashTable = AValue; }
    std::int64_t             ThreadCount() const { return FThreadCount; }
    // Raises EArgumentOutOfRangeException outside 1 … 512.
    void                     SetThreadCount(std::int64_t AValue);
    const TGameVariant*      GameVariant() const { return FGameVariant; }
    void                     SetGameVariant(const TGameVariant* AValue) { FGameVariant = AValue; }
    TPosition*               Position() const { return FPosition; }
    void                     SetPosition(TPosition* AValue) { FPosition = AValue; }
    TPerftOutput*            Output() const { return FOutput; }
    void                     SetOutput(TPerftOutput* AValue) { FOutput = AValue; }
    std::int64_t             MaximalDepth() const { return FMaximalDepth; }
    // Raises EArgumentOutOfRangeException above the deepest depth with keys (101).
    void                     SetMaximalDepth(std::int64_t AValue);
    // Called on the coordinator thread as the run's last act; it must not free the sender.
    void                     SetOnStop(TNotifyEvent AValue) { FOnStop = std::move(AValue); }
    std::uint64_t            NodeCount() const { return FNodeCount.load(std::memory_order_relaxed); }

    // Whether a run of that depth uses the shared table: a smaller tree is counted without
    // one (recounting its small subtrees costs less than probing), so that its owner need not
    // set up a block for it. The root moves of such a run are counted on the coordinator
    // itself, whatever the thread count, for the same reason.
    static bool UsesHashTable(std::int64_t AMaximalDepth);

protected:
    void Execute() override;

private:
    void Run();
    void CalculateMove(const TMove& AMove, TMoveGenerator& AGenerator);
    // The root move counted on this thread, by the only worker's calculator.
    void CalculateMoveHere(const TMove& AMove);
    // The calculator of slot ASlot for the root move made on FPosition.
    std::unique_ptr<TPerftCalculator> PrepareCalculator(std::size_t ASlot);
    // The root move's line, and the checks of the workers' counts.
    void Report(const TMove& AMove, const std::vector<std::uint64_t>& ACounts, const TContinuousStatistics& AStatistics);
    void FreeWorkers();

    std::int64_t                                         FThreadCount = 1;
    std::vector<std::unique_ptr<TPerftCalculatorThread>> FPerftCalculatorThreads;
    // The calculator counting on this thread (guarded by FWorkersLock, like the slots).
    TPerftCalculator*                                    FHereCalculator = nullptr;
    // The workers' calculators between root moves, one per slot.
    std::vector<std::unique_ptr<TPerftCalculator>>       FCalculators;
    // Guards the slots: Terminate must reach only workers that exist.
    std::mutex                                           FWorkersLock;
    const TGameVariant*                                  FGameVariant = nullptr;  // not owned
    TPosition*                                           FPosition    = nullptr;  // not owned
    TPerftOutput*                                        FOutput      = nullptr;  // not owned
    std::atomic<std::uint64_t>                           FNodeCount {0};
    std::int64_t                                         FMaximalDepth = 0;
    uEHashTable::THashTable*                             FHashTable    = nullptr;  // not owned
    // The big table's sizing for the run and its own small table, only when FHashTable has a
    // block (a table of 0 MiB means no hashing at all).
    TPerftRunTables                                      FTables;
    // The items of the root move in progress, when several workers share it.
    TPerftWork                                           FWork;
    TNotifyEvent                                         FOnStop;
    std::atomic<bool>                                    FStopped {false};
};
}  // namespace app
