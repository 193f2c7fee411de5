#include "perft/uPerftCalculatorThreads.h"

#include <algorithm>
#include <cmath>
#include <exception>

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
        FCount = FPerftCalculator->CalculateTotal(FMaximalDepth);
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
    if (FHashTable != nullptr && FHashTable->AllocatedItems() > 0) {
        FShallowHashTable = std::make_unique<uEHashTable::THashTable>();  // entries of 20 bytes
        FShallowHashTable->SizeInMB().SetValue(ShallowHashMiB(FMaximalDepth, list.Count));
        FShallowHashTable->ReallocateMemory();
    }
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        CalculateMove(*move);
        if (Stopped())
            break;
    }
    if (FOutput != nullptr && FOutput->DebugMode() && FHashTable != nullptr)
        FOutput->TellGUIDebug(FHashTable->StateToString());
}

void TPerftCalculatorThreads::CalculateMove(const TMove& AMove)
{
    std::vector<std::unique_ptr<TPerftCalculatorThread>> workers;
    FPosition->MakeRevertableMove(AMove);
    try {
        for (std::int64_t i = 0; i < FThreadCount; ++i) {
            auto worker = std::make_unique<TPerftCalculatorThread>();
            worker->SetName("Search " + std::to_string(i));
            worker->SetMaximalDepth(FMaximalDepth - 1);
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
