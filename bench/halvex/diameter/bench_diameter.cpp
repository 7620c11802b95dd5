// One diameter analysis of a 30 s recording (100 samples per second, 60/min).
#include "analyses.h"
#include "syntheticdiameter.h"

#include <benchmark/benchmark.h>

static void diameterAnalysis30s(benchmark::State &state)
{
    const diametertest::Wave w = diametertest::syntheticDiameter(60, 30);
    halvex::SolverResult r;
    for (auto _ : state) {
        halvex::diameterAnalysis(w.diameter.data(), w.timesMs.data(), int(w.diameter.size()), nullptr, nullptr, 0, 0,
                                 125, 78, -1, 50, 2, 168, 64, 2, 1, &r);
        benchmark::DoNotOptimize(r.values);
    }
    if (r[halvex::ResultIndex::ErrorCode] != 0)
        state.SkipWithError("the analysis did not succeed");
}
BENCHMARK(diameterAnalysis30s)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
