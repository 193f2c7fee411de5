// Generation and perft of fixed positions, with and without evaluation; slider table lookups.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/uChessBits.h"
#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "perft/uPerftSuite.h"

namespace app {
namespace {
// Benchmarks choose a position by its index here, so the DenseRange and Args registrations at the
// end must stay within 0 to 2 and follow any reordering.
constexpr const char* cPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TPerftGame MakeGame(std::int64_t AIndex, bool AEvaluate)
{
    TPerftGame game = CreatePerftGame("chess");
    game.Position->FromString(cPositions[AIndex]);
    // The hash is initialized from the pieces just loaded, so this comes after FromString. The
    // generator then gets a plain pointer to the position, and both must stay together in the
    // returned game.
    game.Position->InitializeHash();
    static_cast<TChessMoveGenerator&>(*game.Generator).SetEvaluate(AEvaluate);  // chess makes the chess generator
    game.Generator->SetPosition(game.Position.get());
    return game;
}

void Generate(benchmark::State& AState, bool AEvaluate)
{
    TPerftGame game = MakeGame(AState.range(0), AEvaluate);
    for (auto _ : AState) {
        // A new scope in each iteration puts its set-up and release inside the measured time.
        TMoveListScope scope(*game.Generator);
        benchmark::DoNotOptimize(scope.List().Count);
    }
    // An item is one whole generation, not one move, so the rate reads as positions per second.
    AState.SetItemsProcessed(AState.iterations());
}

void BM_GenerateFast(benchmark::State& AState)
{
    Generate(AState, false);
}
void BM_GenerateEvaluating(benchmark::State& AState)
{
    Generate(AState, true);
}

// Perft's last ply: the moves counted without a list.
void BM_CountMoves(benchmark::State& AState)
{
    TPerftGame game = MakeGame(AState.range(0), false);
    auto&      generator = static_cast<TChessMoveGenerator&>(*game.Generator);
    for (auto _ : AState)
        benchmark::DoNotOptimize(generator.CountMoves());
    AState.SetItemsProcessed(AState.iterations());
}

// Rook and bishop lookups over random occupancies: range 0 magic multiplication, 1 pext (the
// table start-up picks where the processor has BMI2).
void BM_SliderAttacks(benchmark::State& AState)
{
    const bool pext = AState.range(0) == 1;
    // This check must come before any pext lookup, because the instruction faults on a processor
    // without BMI2.
    if (pext && !__builtin_cpu_supports("bmi2")) {
        AState.SkipWithError("no BMI2");
        return;
    }
    const TSliderAttacks       attacks(pext ? TSliderIndexing::Pext : TSliderIndexing::Magic);
    // The fixed seed gives magic and pext the same occupancies, so their times can be compared.
    std::mt19937_64            random(1);
    std::vector<std::uint64_t> occupancies(4096);
    // ANDing two random words leaves each bit set with probability 1/4, about 16 occupied squares
    // of 64.
    for (std::uint64_t& occupancy : occupancies)
        occupancy = random() & random();
    std::size_t i = 0;
    for (auto _ : AState) {
        // The mask wraps the index because 4096 is a power of two. The increment happens before
        // bit is computed, so the first pass pairs occupancies[0] with square 1.
        const std::uint64_t occupied = occupancies[i++ & 4095];
        const int           bit      = static_cast<int>(i & 63);
        // The template argument must match the indexing the tables were built with in the
        // constructor.
        benchmark::DoNotOptimize(pext ? attacks.Rook<TSliderIndexing::Pext>(bit, occupied) |
                                            attacks.Bishop<TSliderIndexing::Pext>(bit, occupied)
                                      : attacks.Rook<TSliderIndexing::Magic>(bit, occupied) |
                                            attacks.Bishop<TSliderIndexing::Magic>(bit, occupied));
    }
    AState.SetItemsProcessed(AState.iterations());
}

void Perft(benchmark::State& AState, bool AEvaluate)
{
    TPerftGame    game  = MakeGame(AState.range(0), AEvaluate);
    const int     depth = static_cast<int>(AState.range(1));
    std::uint64_t nodes = 0;
    // Nodes add up over all iterations, and kIsRate divides the sum by the elapsed time.
    for (auto _ : AState)
        nodes += CountPerft(*game.Position, *game.Generator, depth);
    AState.counters["nps"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftFast(benchmark::State& AState)
{
    Perft(AState, false);
}
void BM_PerftEvaluating(benchmark::State& AState)
{
    Perft(AState, true);
}
}  // namespace

BENCHMARK(BM_GenerateFast)->DenseRange(0, 2);
BENCHMARK(BM_GenerateEvaluating)->DenseRange(0, 2);
BENCHMARK(BM_CountMoves)->DenseRange(0, 2);
BENCHMARK(BM_SliderAttacks)->DenseRange(0, 1);
// Each pair is a position index and a depth; {1, 3} searches the second position three plies deep.
BENCHMARK(BM_PerftFast)->Args({0, 4})->Args({1, 3})->Args({2, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftEvaluating)->Args({0, 4})->Args({1, 3})->Unit(benchmark::kMillisecond);
}  // namespace app
