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

// The run's table of small subtrees: every page of it is touched soon, so it is kept as small
// as its counts allow (measured on chess with one thread: 2 to 4 MiB best at depth 6; at depth
// 7 16 MiB took 1.70 s of processor time, 4 MiB 2.09 s (30.0 M generator runs against 23.6 M)
// and 64 MiB 1.87 s; at depth 8 256 MiB needed 269 M generator runs, 64 MiB 294 M and 16 MiB
// 414 M, 1 GiB no fewer than 256 MiB). It grows sixteenfold a ply from depth 7, as the
// distinct positions of chess do, up to 1 GiB. Those figures are chess's, about 20 moves a
// ply: a game with fewer moves at the root (dobutsu shogi has 4) holds far fewer small subtrees
// at the same depth, so its depth is first scaled down to the chess depth of a tree as large
// (dobutsu at depth 10 took 5 times longer with 256 MiB than with 4 MiB, the table's first
// touches costing more than the whole count).
std::int64_t ShallowHashMiB(std::int64_t ADepth, std::uint64_t ARootMoves)
{
    constexpr double cChessMoves = 20.0;
    const double moves = std::max(2.0, static_cast<double>(ARootMoves));
    const double depth = static_cast<double>(ADepth) * std::min(1.0, std::log(moves) / std::log(cChessMoves));
    std::int64_t size = depth < 7 ? 4 : 16;
    for (std::int64_t d = 8; d <= depth && size < 1024; ++d)
        size *= 16;
    return std::min<std::int64_t>(size, 1024);
}

// The shallow table comes beside the big one, which is the memory the user gave perft: it
// takes no more than a quarter of that (and at least one huge page).
std::int64_t ShallowHashCapMiB(const uEHashTable::THashTable& ABig)
{
    return std::max<std::int64_t>(2, static_cast<std::int64_t>(ABig.AllocatedSize() >> 20) / 4);
}

// The slots of a table for about AEntries counts with AFactor slots each, at least 2 MiB (a huge
// page) of them. Spread over the whole default table (a third of the memory), each of a few
// thousand counts took a page of its own, and those first touches were most of a short run
// (dobutsu at depth 10: 8,000 counts stored, a third of its time in the system).
std::uint64_t ActiveItemsFor(double AEntries, double AFactor)
{
    constexpr double cEntryBytes = static_cast<double>(sizeof(uEHashTable::THashBucket)) / uEHashTable::THashBucket::cSlots;
    const double bytes = std::max(2.0 * 1048576, AFactor * AEntries * cEntryBytes);
    return bytes >= 1e18 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes / cEntryBytes);
}

// Generator runs that a probe must save to be made, in the shallow and in the big table.
// Measured on dobutsu shogi (about 3.6 moves a ply, many transpositions): counts of depth 2
// kept in the shallow table saved a tenth of the time against recounting them; the big
// table from depth 4 or from depth 7 made no difference.
constexpr double cShallowProbeRuns = 1;
constexpr double cBigProbeRuns     = 1000;

// Items per worker in a shared root move: enough that the last ones, which the workers finish
// together, are a small part of it.
constexpr std::size_t cItemsPerWorker = 16;
// The least perft depth of a shared item.
constexpr std::int64_t cFirstSharedItemDepth = 4;
// The least perft depth of a root move's subtree that workers count: a smaller one (about 500
// nodes of chess at perft 3) is counted in microseconds, less than starting and waking a
// thread takes, which on a busy machine can be milliseconds.
constexpr std::int64_t cFirstWorkerDepth = 4;
// The least perft depth of a count that a run keeps in a table: the shallow table starts at
// perft 2 and is only made where counts from the third ply down exist (see PrepareTables).
constexpr std::int64_t cFirstHashedRunDepth = 5;
}  // namespace

bool TPerftCalculatorThreads::UsesHashTable(std::int64_t AMaximalDepth)
{
    return AMaximalDepth >= cFirstHashedRunDepth;
}

// ---------------------------------------------------------------------------------------------
// TPerftCalculatorThread

TPerftCalculatorThread::TPerftCalculatorThread(std::unique_ptr<TPerftCalculator> ACalculator)
    : TVyThread("TPerftCalculatorThread"),
      FPerftCalculator(ACalculator != nullptr ? std::move(ACalculator) : std::make_unique<TPerftCalculator>())
{
}

std::unique_ptr<TPerftCalculator> TPerftCalculatorThread::ReleaseCalculator()
{
    WaitFor();
    return std::move(FPerftCalculator);
}

TPerftCalculatorThread::~TPerftCalculatorThread() { TerminateAndWaitFor(); }

void TPerftCalculatorThread::Terminate()
{
    inherited::Terminate();
    if (FPerftCalculator != nullptr)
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
    FCalculators.clear();
    FCalculators.resize(static_cast<std::size_t>(FThreadCount));
    std::unique_ptr<TMoveGenerator> generator = FGameVariant->CreateMoveGenerator();
    generator->SetPosition(FPosition);
    TMoveListScope scope(*generator);
    TMoveList&     list = scope.List();
    PrepareTables(*generator, list);
    // The pages are brought in only while they can still save the workers a first touch.
    struct TPrefaultEnd {
        TPerftCalculatorThreads& Run;
        ~TPrefaultEnd()
        {
            Run.FPrefaultStop.store(true, std::memory_order_relaxed);
            if (Run.FPrefaulter.joinable())
                Run.FPrefaulter.join();
        }
    } prefaultEnd {*this};
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        CalculateMove(*move, *generator);
        if (Stopped())
            break;
    }
    if (FOutput != nullptr && FOutput->DebugMode() && FHashTable != nullptr)
        FOutput->TellGUIDebug(FHashTable->StateToString());
    FCalculators.clear();
}

void TPerftCalculatorThreads::PrepareTables(TMoveGenerator& AGenerator, TMoveList& ARootMoves)
{
    FShallowHashTable.reset();
    FFirstShallowDepth = 2;
    FFirstBigDepth     = 4;
    if (FHashTable == nullptr || FHashTable->AllocatedItems() == 0 || ARootMoves.Count == 0 ||
        !UsesHashTable(FMaximalDepth))
        return;
    // The branching factor: the moves of the root and of its children.
    std::uint64_t replies = 0;
    for (const TMove* move = ARootMoves.FirstMove(); move != nullptr; move = ARootMoves.NextMove()) {
        FPosition->MakeRevertableMove(*move);
        {
            TMoveListScope scope(AGenerator);
            replies += scope.List().Count;
        }
        FPosition->RevertMove(*move);
    }
    const double rootMoves = static_cast<double>(ARootMoves.Count);
    const double branching = std::max(2.0, (rootMoves + static_cast<double>(replies) / rootMoves) / 2);
    // A count of perft depth r costs about branching^(r - 1) generator runs to recount. The
    // big table takes the counts that are worth keeping over many runs of the shallow one's,
    // where a thousand runs and more are saved for each.
    auto firstDepthCosting = [branching](double ARuns, std::int64_t AFrom) {
        std::int64_t depth = AFrom;
        while (depth < 64 && std::pow(branching, static_cast<double>(depth - 1)) < ARuns)
            ++depth;
        return depth;
    };
    FFirstShallowDepth = firstDepthCosting(cShallowProbeRuns, 2);
    FFirstBigDepth     = firstDepthCosting(cBigProbeRuns, FFirstShallowDepth + 1);
    // The deepest count a worker probes is of perft depth MaximalDepth - 2.
    const std::int64_t deepest = FMaximalDepth - 2;
    const bool         big     = deepest >= FFirstBigDepth;
    if (big) {
        // About four slots for each count stored: the positions above FFirstBigDepth.
        const double entries = std::pow(branching, static_cast<double>(FMaximalDepth - FFirstBigDepth));
        FHashTable->SetActiveItems(ActiveItemsFor(entries, 4));
    }
    // A position two plies below the root has only one way there: the shallow table pays
    // only for counts from the third ply down (a short run has none, and is spared the table).
    if (FMaximalDepth - 3 >= FFirstShallowDepth) {
        const double  entries = std::pow(branching, static_cast<double>(FMaximalDepth - FFirstShallowDepth));
        const std::int64_t megabytes =
            std::min<std::int64_t>({ShallowHashMiB(FMaximalDepth, ARootMoves.Count), ShallowHashCapMiB(*FHashTable),
                                    static_cast<std::int64_t>(ActiveItemsFor(entries, 2) * sizeof(uEHashTable::THashBucket) /
                                                              uEHashTable::THashBucket::cSlots >> 20)});
        FShallowHashTable = std::make_unique<uEHashTable::THashTable>();  // entries of 20 bytes
        FShallowHashTable->ReallocateMemory(megabytes);
        FShallowHashTable->SetActiveItems(FShallowHashTable->AllocatedItems());  // in huge pages
    }
    // Both tables' pages are brought in beside the workers: their first touches would stop
    // a worker for the time of thousands of nodes each.
    FPrefaultStop.store(false, std::memory_order_relaxed);
    uEHashTable::THashTable* const shallow = FShallowHashTable.get();
    uEHashTable::THashTable* const table   = big ? FHashTable : nullptr;
    if (shallow != nullptr || table != nullptr)
        FPrefaulter = std::thread([this, shallow, table] {
            if (shallow != nullptr)
                shallow->Prefault(FPrefaultStop);
            if (table != nullptr)
                table->Prefault(FPrefaultStop);
        });
}

void TPerftCalculatorThreads::BuildWork(TMoveGenerator& AGenerator, std::int64_t AMaximalDepth)
{
    // The paths grow a ply at a time until there are items enough, each keeping at least
    // cFirstSharedItemDepth plies to count (a shallower item is not worth a worker's while).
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
    calculator->SetShallowHashTable(FShallowHashTable.get());
    calculator->SetTableDepths(FFirstShallowDepth, FFirstBigDepth);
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
    const bool shared = FMaximalDepth - 1 > cFirstSharedItemDepth;
    try {
        if (shared)
            BuildWork(AGenerator, FMaximalDepth - 1);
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
    const std::uint64_t count = ACounts[0];
    bool                equal = true;
    for (std::size_t i = 1; i < ACounts.size(); ++i)
        equal = equal && ACounts[i] == ACounts[i - 1];
    if (FOutput != nullptr && !equal) {
        FOutput->TellGUIError("Different Thread Results");
        for (std::size_t i = 0; i < ACounts.size(); ++i)
            FOutput->TellGUIDebug("Thread" + std::to_string(i) + ": " + std::to_string(ACounts[i]));
    }
    if (FOutput != nullptr)
        FOutput->TellGUIInfo(FPosition->MoveToString(AMove) + ": " + std::to_string(count));
    FNodeCount.fetch_add(count, std::memory_order_relaxed);
    if (FOutput != nullptr && FOutput->DebugMode())
        FOutput->TellGUIDebug(FormatDisplayNumber(AStatistics.Count()) + " generator runs, " +
                              "average moves: " + FormatGeneral(AStatistics.Average()) + " (" +
                              FormatDisplayNumber(RoundHalfAway(AStatistics.Minimum())) + ".." +
                              FormatDisplayNumber(RoundHalfAway(AStatistics.Maximum())) + ")");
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
