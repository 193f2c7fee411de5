// The threaded perft calculator as the engine runs it: a coordinator, its workers and a fresh
// table, one run per measurement. hashMiB:-1 is the default size (about a third of the usable
// memory), of which a run uses the part its tree needs. The "nps" counter is the headline
// speed; perft/perft-speed.py sets the engine's against Stockfish's and Fairy-Stockfish's.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/uPosition.h"
#include "perft/uEHashTable.h"
#include "perft/uPerftCalculatorThreads.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
TGameVariant& Variant(const char* AName)
{
    static TGameVariants variants;
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    return *variants.FindByName(AName);
}

// state.range(0): worker threads per root move; state.range(1): table size in MiB, −1 = default.
void BM_PerftCalculator(benchmark::State& AState, const char* AVariant, const char* AFEN, int ADepth,
                        std::uint64_t ANodes)
{
    TGameVariant&              variant  = Variant(AVariant);
    std::unique_ptr<TPosition> position = variant.CreateStartPosition();
    position->FromString(AFEN);
    position->InitializeHash();
    std::unique_ptr<uEHashTable::THashTable> table;
    for (auto _ : AState) {
        AState.PauseTiming();
        table.reset();  // a fresh table: every run starts cold, as the engine's first one does
        table = std::make_unique<uEHashTable::THashTable>();
        table->SetItemSize(20);
        table->ReallocateMemory(AState.range(1) >= 0 ? AState.range(1) : table->Sizing().DefaultSizeInMB);
        AState.ResumeTiming();

        TPerftCalculatorThreads run;
        run.SetHashTable(table.get());
        run.SetThreadCount(AState.range(0));
        run.SetGameVariant(&variant);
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

BENCHMARK_CAPTURE(BM_PerftCalculator, start6, "chess", cStart, 6, 119060324)->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, kiwipete5, "chess", cKiwipete, 5, 193690690)->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, start7, "chess", cStart, 7, 3195901860)->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, shogi5, "shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                  5, 19861490)
    ->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, minishogi6, "minishogi", "rbsgk/4p/5/P4/KGSBR b - 1", 6, 8276188)
    ->Apply(Arguments);
BENCHMARK_CAPTURE(BM_PerftCalculator, dobutsu10, "dobutsushogi", "rkb/1p1/1P1/BKR b - 1", 10, 24880369)
    ->Apply(Arguments);
}  // namespace app
