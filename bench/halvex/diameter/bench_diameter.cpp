// One diameter analysis of a 30 s recording: the synthetic fixture (100
// samples per second, 60/min) and a realistic carotid recording (50 frames per
// second, 72/min).
#include "analyses.h"
#include "syntheticdiameter.h"
#include "../../../tests/halvex/support/realisticwaves.h"

#include <benchmark/benchmark.h>

static void analyse(benchmark::State &state, const std::vector<double> &diameter, const std::vector<double> &timesMs)
{
    halvex::SolverResult r;
    for (auto _ : state) {
        halvex::diameterAnalysis(diameter.data(), timesMs.data(), int(diameter.size()), nullptr, nullptr, 0, 0, 125, 78,
                                 -1, 50, 2, 168, 64, 2, 1, &r);
        benchmark::DoNotOptimize(r.values);
    }
    if (r[halvex::ResultIndex::ErrorCode] != 0)
        state.SkipWithError("the analysis did not succeed");
}

static void diameterAnalysis30s(benchmark::State &state)
{
    const diametertest::Wave w = diametertest::syntheticDiameter(60, 30);
    analyse(state, w.diameter, w.timesMs);
}
BENCHMARK(diameterAnalysis30s)->Unit(benchmark::kMillisecond);

static void diameterAnalysis30sRealistic(benchmark::State &state)
{
    const realwave::DiameterWave w = realwave::diameterSignal(72, 1, false, 50);
    analyse(state, w.diameter, w.timesMs);
}
BENCHMARK(diameterAnalysis30sRealistic)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
