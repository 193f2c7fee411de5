#include "perft/uPerftCalculatorThreads.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"
#include "perft/uEHashTable.h"
#include "support/uErrors.h"
#include "support/uFormatting.h"
#include "support/uMainTimer.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
constexpr std::int64_t cMaxPerftThreads = 512;

// The run's table of small subtrees: every page of it is touched soon, so it is kept small
// (measured: from 2 to 32 MiB the same speed at depth 7, 2 to 4 MiB best at depth 6), and grows
// with the depths beyond 7, whose runs hold about four times the small subtrees per ply. Those
// figures are chess's, about 20 moves a ply: a game with fewer moves at the root (dobutsu shogi
// has 4) holds far fewer small subtrees at the same depth, so its depth is first scaled down to
// the chess depth of a tree as large (dobutsu at depth 10 took 5 times longer with 256 MiB
// than with 4 MiB, the table's first touches costing more than the whole count).
std::int64_t ShallowHashMiB(std::int64_t ADepth, std::uint64_t ARootMoves)
{
    constexpr double cChessMoves = 20.0;
    const double moves = std::max(2.0, static_cast<double>(ARootMoves));
    const double depth = static_cast<double>(ADepth) * std::min(1.0, std::log(moves) / std::log(cChessMoves));
    std::int64_t size = 4;
    for (std::int64_t d = 8; d <= depth && size < 256; ++d)
        size *= 4;
    return size;
}

// The part of the big table a run uses: about four slots for each count it may store, the
// positions four plies and more above the leaves (the root's moves standing for every
// node's), at least 4 MiB. Spread over the whole default table (a third of the memory), each
// of a few thousand counts took a page of its own, and those first touches were most of a
// short run (dobutsu at depth 10: 8,000 counts stored, a third of its time in the system).
std::uint64_t ActiveBigItems(std::int64_t ADepth, std::uint64_t ARootMoves)
{
    const double moves   = std::clamp(static_cast<double>(ARootMoves), 2.0, 40.0);
    const double entries = std::pow(moves, static_cast<double>(std::max<std::int64_t>(ADepth - 4, 0)));
    const double bytes   = std::max(4.0 * 1048576, 4.0 * entries * sizeof(uEHashTable::THashEntry));
    return bytes >= 1e18 ? std::numeric_limits<std::uint64_t>::max()
                         : static_cast<std::uint64_t>(bytes) / sizeof(uEHashTable::THashEntry);
}

// Items per worker in a shared root move: enough that the last ones, which the workers finish
// together, are a small part of it.
constexpr std::size_t cItemsPerWorker = 16;
// The least perft depth of a shared item.
constexpr std::int64_t cFirstSharedItemDepth = 4;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TPerftCalculatorThread

TPerftCalculatorThread::TPerftCalculatorThread()
    : TVyThread("TPerftCalculatorThread"), FPerftCalculator(std::make_unique<TPerftCalculator>())
{
}

TPerftCalculatorThread::~TPerftCalculatorThread() { TerminateAndWaitFor(); }

void TPerftCalculatorThread::Terminate()
{
    inherited::Terminate();
    FPerftCalculator->Terminate();
}

void TPerftCalculatorThread::Execute()
{
    inherited::Execute();
    try {
        FCount = FWork != nullptr ? FPerftCalculator->CalculateWork(*FWork)
                                  : FPerftCalculator->CalculateTotal(FMaximalDepth);
    } catch (const std::exception&) {
        // The count stays 0; the coordinator reports the disagreement between the workers.
    }
}

// ---------------------------------------------------------------------------------------------
// TPerftCalculatorThreads

TPerftCalculatorThreads::TPerftCalculatorThreads() : TVyThread("PerftCalculator") { }

TPerftCalculatorThreads::~TPerftCalculatorThreads()
{
    Terminate();
    WaitFor();
}

void TPerftCalculatorThreads::SetThreadCount(std::int64_t AValue)
{
    if (AValue < 1 || AValue > cMaxPerftThreads)
        throw EArgumentOutOfRangeException("Perft thread count " + std::to_string(AValue) +
                                           " is outside 1.." + std::to_string(cMaxPerftThreads) + ".");
    FThreadCount = AValue;
}

void TPerftCalculatorThreads::SetMaximalDepth(std::int64_t AValue)
{
    CheckPerftDepth(AValue);
    FMaximalDepth = AValue;
}

void TPerftCalculatorThreads::Terminate()
{
    // The base flag is left alone: set before the new thread reaches Execute, it would skip
    // the whole run, its summary and OnStop included.
    if (FStopped.exchange(true, std::memory_order_acq_rel))
        return;
    std::lock_guard<std::mutex> lock(FWorkersLock);
    for (auto& worker : FPerftCalculatorThreads)
        if (worker != nullptr)
            worker->Terminate();
}

void TPerftCalculatorThreads::FreeWorkers()
{
    // Freed outside the lock (freeing joins), emptied under it.
    std::vector<std::unique_ptr<TPerftCalculatorThread>> workers;
    {
        std::lock_guard<std::mutex> lock(FWorkersLock);
        for (auto& worker : FPerftCalculatorThreads)
            workers.push_back(std::move(worker));
    }
    workers.clear();
}

void TPerftCalculatorThreads::Execute()
{
    inherited::Execute();
    TStopwatch stopwatch;
    stopwatch.Start();
    bool failed = false;
    try {
        Run();
    } catch (const std::exception& error) {
        // A half-done count must not be shown as a result.
        failed = true;
        FreeWorkers();
        if (FOutput != nullptr)
            FOutput->TellGUIError(error.what());
    }
    stopwatch.Stop();
    Summary(stopwatch.Elapsed(), failed || Stopped());
    if (FOnStop)
        FOnStop(this);
}

void TPerftCalculatorThreads::Run()
{
    if (FMaximalDepth <= 0) {
        FNodeCount.store(1, std::memory_order_relaxed);
        return;
    }
    FNodeCount.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(FWorkersLock);
        FPerftCalculatorThreads.clear();
        FPerftCalculatorThreads.resize(static_cast<std::size_t>(FThreadCount));
    }
    std::unique_ptr<TMoveGenerator> generator = FGameVariant->CreateMoveGenerator();
    generator->SetPosition(FPosition);
    TMoveListScope scope(*generator);
    TMoveList&     list = scope.List();
    PrepareTables(list.Count);
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        CalculateMove(*move, *generator);
        if (Stopped())
            break;
    }
    if (FOutput != nullptr && FOutput->DebugMode() && FHashTable != nullptr)
        FOutput->TellGUIDebug(FHashTable->StateToString());
}

void TPerftCalculatorThreads::PrepareTables(std::uint64_t ARootMoves)
{
    FPrefaulted = true;
    if (FHashTable == nullptr || FHashTable->AllocatedItems() == 0)
        return;
    FHashTable->SetActiveItems(ActiveBigItems(FMaximalDepth, ARootMoves));
    FShallowHashTable = std::make_unique<uEHashTable::THashTable>();  // entries of 20 bytes
    FShallowHashTable->SizeInMB().SetValue(ShallowHashMiB(FMaximalDepth, ARootMoves));
    FShallowHashTable->ReallocateMemory();
    FShallowHashTable->SetActiveItems(FShallowHashTable->AllocatedItems());  // in huge pages
    FPrefaulted = false;
}

void TPerftCalculatorThreads::BuildWork(TMoveGenerator& AGenerator, std::int64_t AMaximalDepth)
{
    // The paths grow a ply at a time until there are items enough, each keeping the depth
    // whose counts go to the big table (a shallower item is not worth a worker's while, and
    // its count would not be kept for the next run).
    const std::size_t  target = cItemsPerWorker * static_cast<std::size_t>(FThreadCount);
    std::vector<TMove> paths;
    std::size_t        length = 0;
    std::size_t        count  = 1;
    while (count != 0 && count < target && AMaximalDepth - static_cast<std::int64_t>(length) > cFirstSharedItemDepth) {
        std::vector<TMove> longer;
        for (std::size_t item = 0; item < count; ++item) {
            const TMove* const path = paths.data() + item * length;
            for (std::size_t i = 0; i < length; ++i)
                FPosition->MakeRevertableMove(path[i]);
            {
                TMoveListScope scope(AGenerator);
                TMoveList&     moves = scope.List();
                for (const TMove* move = moves.FirstMove(); move != nullptr; move = moves.NextMove()) {
                    longer.insert(longer.end(), path, path + length);
                    longer.push_back(*move);
                }
            }
            for (std::size_t i = length; i-- > 0;)
                FPosition->RevertMove(path[i]);
        }
        paths = std::move(longer);
        ++length;
        count = paths.size() / length;
    }
    FWork.Reset(std::move(paths), length, AMaximalDepth - static_cast<std::int64_t>(length));
}

void TPerftCalculatorThreads::CalculateMove(const TMove& AMove, TMoveGenerator& AGenerator)
{
    std::vector<std::unique_ptr<TPerftCalculatorThread>> workers;
    FPosition->MakeRevertableMove(AMove);
    // Several workers share the root move's subtree out when it is deep enough to share.
    const bool shared = FThreadCount > 1 && FMaximalDepth - 1 > cFirstSharedItemDepth;
    try {
        if (shared)
            BuildWork(AGenerator, FMaximalDepth - 1);
        for (std::int64_t i = 0; i < FThreadCount; ++i) {
            auto worker = std::make_unique<TPerftCalculatorThread>();
            worker->SetName("Search " + std::to_string(i));
            worker->SetMaximalDepth(FMaximalDepth - 1);
            worker->SetWork(shared ? &FWork : nullptr);
            TPerftCalculator& calculator = worker->PerftCalculator();
            calculator.SetRandomStartMove(FThreadCount > 1);
            calculator.SetHashTable(FHashTable);
            calculator.SetShallowHashTable(FShallowHashTable.get());
            std::unique_ptr<TPosition> clone = FPosition->Clone();
            clone->InitializeHash();
            calculator.SetMoveGenerator(FGameVariant->CreateMoveGenerator(), std::move(clone));
            workers.push_back(std::move(worker));
        }
    } catch (...) {
        FPosition->RevertMove(AMove);
        throw;
    }
    FPosition->RevertMove(AMove);
    {
        std::lock_guard<std::mutex> lock(FWorkersLock);
        for (std::size_t i = 0; i < workers.size(); ++i)
            FPerftCalculatorThreads[i] = std::move(workers[i]);
    }
    if (Stopped()) {
        FreeWorkers();
        return;
    }
    // The slots stay filled until FreeWorkers, which only this thread calls: reading them
    // here needs no lock.
    for (auto& worker : FPerftCalculatorThreads)
        worker->Start();
    if (!FPrefaulted) {
        // The coordinator would only wait: it brings the tables' pages in meanwhile.
        FPrefaulted = true;
        FShallowHashTable->Prefault(FStopped);
        FHashTable->Prefault(FStopped);
    }
    for (auto& worker : FPerftCalculatorThreads)
        worker->WaitFor();
    if (Stopped()) {
        FreeWorkers();
        return;
    }

    const std::uint64_t count = FPerftCalculatorThreads[0]->Count();
    bool                equal = true;
    for (std::size_t i = 1; i < FPerftCalculatorThreads.size(); ++i)
        equal = equal && FPerftCalculatorThreads[i]->Count() == FPerftCalculatorThreads[i - 1]->Count();
    if (FOutput != nullptr && !equal) {
        FOutput->TellGUIError("Different Thread Results");
        for (std::size_t i = 0; i < FPerftCalculatorThreads.size(); ++i)
            FOutput->TellGUIDebug("Thread" + std::to_string(i) + ": " +
                                  std::to_string(FPerftCalculatorThreads[i]->Count()));
    }
    if (FOutput != nullptr)
        FOutput->TellGUIInfo(FPosition->MoveToString(AMove) + ": " + std::to_string(count));
    FNodeCount.fetch_add(count, std::memory_order_relaxed);
    if (FOutput != nullptr && FOutput->DebugMode()) {
        const TContinuousStatistics& statistics = FPerftCalculatorThreads[0]->PerftCalculator().MoveCountStatistics();
        FOutput->TellGUIDebug(FormatDisplayNumber(statistics.Count()) + " generator runs, " +
                              "average moves: " + FormatGeneral(statistics.Average()) + " (" +
                              FormatDisplayNumber(RoundHalfAway(statistics.Minimum())) + ".." +
                              FormatDisplayNumber(RoundHalfAway(statistics.Maximum())) + ")");
    }
    FreeWorkers();
}

void TPerftCalculatorThreads::Summary(std::uint64_t AElapsed, bool AAborted)
{
    if (FOutput == nullptr)
        return;
    if (AAborted)
        FOutput->TellGUIInfo("Aborted");
    else {
        const std::uint64_t nodes = NodeCount();
        FOutput->TellGUIInfo("Nodes Searched: " + std::to_string(nodes));
        if (AElapsed != 0)
            FOutput->TellGUIInfo("Nodes/second: " +
                                 FormatDisplayNumber(RoundToUInt64(static_cast<double>(nodes) / TicksToSeconds(AElapsed))));
    }
    FOutput->TellGUIInfo("Elapsed Time: " + ElapsedTimeText(AElapsed));
}
}  // namespace app
