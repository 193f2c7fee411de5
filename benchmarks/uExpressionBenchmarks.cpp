// Reading and evaluating the short texts the WinBoard time commands send.

#include <benchmark/benchmark.h>

#include "expressions/uMathExpressionParser.h"

namespace app {
namespace {
constexpr const char* cNumberTexts[] = { "40*60", "5+3" };

void ReadNumber(benchmark::State& AState)
{
    const std::string text = cNumberTexts[AState.range(0)];
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadNumberExpression(text, false, BigDecimal()));
    AState.SetLabel(text);
}
BENCHMARK(ReadNumber)->DenseRange(0, 1);

void ReadTime(benchmark::State& AState)
{
    const std::string text = "0:30";
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadTimeExpression(text, false));
    AState.SetLabel(text);
}
BENCHMARK(ReadTime);
}  // namespace
}  // namespace app
