// The threaded perft calculator as the engine runs it: a coordinator, its workers and a fresh
// table, one run per measurement. hashMiB:-1 is the default size (about a third of the usable
// memory): its first run pays for faulting in the pages it touches all over the block, which a
// 256 MiB table mostly avoids. The "nps" counter is the headline speed;
// perft/perft-calculator-vs-stockfish.sh sets it against Stockfish's.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/uPosition.h"
#include "perft/uEHashTable.h"
#include "perft/uPerftCalculatorThreads.h"
#include "variants/uChessGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
TGameVariant& Chess()
{
    static TGameVariants variants;
    static const bool    registered = (RegisterChessGameVariants(variants), true);
    (void)registered;
    return *variants.FindByName("chess");
}

// state.range(0): worker threads per root move; state.range(1): table size in MiB, −1 = default.
void BM_PerftCalculator(benchmark::State& AState, const char* AFEN, int ADepth, std::uint64_t ANodes)
{
    std::unique_ptr<TPosition> position = Chess().CreateStartPosition();
    position->FromString(AFEN);
    position->InitializeHash();
    std::unique_ptr<uEHashTable::THashTable> table;
    for (auto _ : AState) {
        AState.PauseTiming();
        table.reset();  // a fresh table: every run starts cold, as the engine's first one does
        table = std::make_unique<uEHashTable::THashTable>();
        table->SetItemSize(20);
        if (AState.range(1) >= 0)
            table->SizeInMB().SetValue(AState.range(1));
        table->ReallocateMemory();
        AState.ResumeTiming();

        TPerftCalculatorThreads run;
        run.SetHashTable(table.get());
        run.SetThreadCount(AState.range(0));
        run.SetGameVariant(&Chess());
        run.SetPosition(position.get());
        run.SetMaximalDepth(ADepth);
        run.Start();
        run.WaitFor();
        if (run.NodeCount() != ANodes)
            AState.SkipWithError("wrong node count");
    }
    table.reset();  // outside the timed loop
    AState.counters["nps"] = benchmark::Counter(static_cast<double>(ANodes), benchmark::Counter::kIsIterationInvariantRate);
}

const char* const cStart    = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const cKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void Arguments(benchmark::internal::Benchmark* ABenchmark)
{
    ABenchmark->ArgNames({"threads", "hashMiB"})
        ->Args({1, -1})
        ->Args({2, -1})
        ->Args({1, 256})
        ->Args({2, 256})
        ->Args({1, 16})
        ->Args({1, 0})
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}
}  // namespace

BENCHMARK_CAPTURE(BM_PerftCalculator, start6, cStart, 6, 119060324)->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, kiwipete5, cKiwipete, 5, 193690690)->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, start7, cStart, 7, 3195901860)->Apply(Arguments);
}  // namespace app
