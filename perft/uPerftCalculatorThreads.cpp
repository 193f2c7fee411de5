#include "perft/uPerftCalculatorThreads.h"

#include <exception>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"
#include "perft/uEHashTable.h"
#include "support/uArithmetic.h"
#include "perft/uPerftWorkSplitter.h"
#include "support/uErrors.h"
#include "support/uMainTimer.h"
#include "support/uNumberText.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
constexpr std::int64_t cMaxPerftThreads = 512;
// The least perft depth of a root move's subtree that workers count: a smaller one (about 500
// nodes of chess at perft 3) is counted in microseconds, less than starting and waking a
// thread takes, which on a busy machine can be milliseconds.
constexpr std::int64_t cFirstWorkerDepth = 4;
}  // namespace

bool TPerftCalculatorThreads::UsesHashTable(std::int64_t AMaximalDepth)
{
    return TPerftRunTables::UsedAt(AMaximalDepth);
}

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
    if (FHereCalculator != nullptr)
        FHereCalculator->Terminate();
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
    // Out of the slots, a worker is beyond Terminate's reach: a run going on keeps its
    // calculators for the next root move.
    if (!Stopped())
        for (std::size_t i = 0; i < workers.size() && i < FCalculators.size(); ++i)
            if (workers[i] != nullptr)
                FCalculators[i] = workers[i]->ReleaseCalculator();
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
    ReportRunEnd(FOutput, NodeCount(), stopwatch.Elapsed(), failed || Stopped());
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
    FCalculators.clear();
    FCalculators.resize(static_cast<std::size_t>(FThreadCount));
    std::unique_ptr<TMoveGenerator> generator = FGameVariant->CreateMoveGenerator();
    generator->SetPosition(FPosition);
    TMoveListScope scope(*generator);
    TMoveList&     list = scope.List();
    FTables.Prepare(FHashTable, *FPosition, *generator, list, FMaximalDepth);
    // The pages are brought in only while they can still save the workers a first touch.
    struct TPrefaultEnd {
        TPerftRunTables& Tables;
        ~TPrefaultEnd() { Tables.StopPrefault(); }
    } prefaultEnd {FTables};
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        CalculateMove(*move, *generator);
        if (Stopped())
            break;
    }
    if (FOutput != nullptr && FOutput->DebugMode() && FHashTable != nullptr)
        FOutput->TellGUIDebug(FHashTable->StateToString());
    FCalculators.clear();
}

std::unique_ptr<TPerftCalculator> TPerftCalculatorThreads::PrepareCalculator(std::size_t ASlot)
{
    // A calculator of the previous root move only takes the new position: a new generator
    // would allocate and fill its stack and tables again, on fresh pages.
    std::unique_ptr<TPerftCalculator> calculator = std::move(FCalculators[ASlot]);
    if (calculator != nullptr)
        calculator->SetPositionFrom(*FPosition);
    else {
        calculator = std::make_unique<TPerftCalculator>();
        std::unique_ptr<TPosition> clone = FPosition->Clone();
        clone->InitializeHash();
        calculator->SetMoveGenerator(FGameVariant->CreateMoveGenerator(), std::move(clone));
    }
    calculator->SetRandomStartMove(FThreadCount > 1);
    // A small run gets no table: its owner may not have set one up for it (a block of another
    // variant's counts may still be there).
    calculator->SetHashTable(UsesHashTable(FMaximalDepth) ? FHashTable : nullptr);
    calculator->SetShallowHashTable(FTables.Shallow());
    calculator->SetTableDepths(FTables.FirstShallowDepth(), FTables.FirstBigDepth());
    return calculator;
}

void TPerftCalculatorThreads::CalculateMove(const TMove& AMove, TMoveGenerator& AGenerator)
{
    if (FThreadCount == 1 || FMaximalDepth - 1 < cFirstWorkerDepth) {
        CalculateMoveHere(AMove);
        return;
    }
    std::vector<std::unique_ptr<TPerftCalculatorThread>> workers;
    FPosition->MakeRevertableMove(AMove);
    // Several workers share the root move's subtree out when it is deep enough to share.
    const bool shared = SharesPerftWork(FMaximalDepth - 1);
    try {
        if (shared)
            SplitPerftWork(FWork, *FPosition, AGenerator, FMaximalDepth - 1, static_cast<std::size_t>(FThreadCount));
        for (std::int64_t i = 0; i < FThreadCount; ++i) {
            auto worker = std::make_unique<TPerftCalculatorThread>(PrepareCalculator(static_cast<std::size_t>(i)));
            worker->SetName("Search " + std::to_string(i));
            worker->SetMaximalDepth(FMaximalDepth - 1);
            worker->SetWork(shared ? &FWork : nullptr);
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
    std::vector<std::uint64_t> counts;
    for (const auto& worker : FPerftCalculatorThreads)
        counts.push_back(worker->Count());
    Report(AMove, counts, FPerftCalculatorThreads[0]->PerftCalculator().MoveCountStatistics());
    FreeWorkers();
}

void TPerftCalculatorThreads::CalculateMoveHere(const TMove& AMove)
{
    // A lone worker's count, or a small one, is made on this thread: the coordinator would
    // only wait for it, and starting a thread and waking up from it cost more than a small
    // root move.
    FPosition->MakeRevertableMove(AMove);
    std::unique_ptr<TPerftCalculator> calculator;
    try {
        calculator = PrepareCalculator(0);
    } catch (...) {
        FPosition->RevertMove(AMove);
        throw;
    }
    FPosition->RevertMove(AMove);
    {
        std::lock_guard<std::mutex> lock(FWorkersLock);
        FHereCalculator = calculator.get();
    }
    std::uint64_t count = 0;
    if (!Stopped()) {
        try {
            count = calculator->CalculateTotal(FMaximalDepth - 1);
        } catch (const std::exception&) {
            // The count stays 0, as a worker's would.
        }
    }
    {
        std::lock_guard<std::mutex> lock(FWorkersLock);
        FHereCalculator = nullptr;
    }
    if (Stopped())
        return;
    Report(AMove, {count}, calculator->MoveCountStatistics());
    FCalculators[0] = std::move(calculator);
}

void TPerftCalculatorThreads::Report(const TMove& AMove, const std::vector<std::uint64_t>& ACounts,
                                     const TContinuousStatistics& AStatistics)
{
    const std::string text = FOutput != nullptr ? FPosition->MoveToString(AMove) : std::string();
    ReportRootMove(FOutput, text, ACounts, AStatistics);
    FNodeCount.fetch_add(ACounts[0], std::memory_order_relaxed);
}

}  // namespace app
