#include "pressure/pressureanalysis.h"

#include "../../../tests/halvex/pressure/syntheticpressure.h"

#include <benchmark/benchmark.h>

// One complete pressure analysis of a 10 s synthetic signal at 72 per minute.
static void BM_PressureAnalysis(benchmark::State &state)
{
    double signal[1000];
    vdxtest::syntheticPressure(72.0, signal);
    halvex::SolverResult result;
    for (auto _ : state) {
        halvex::pressureAnalysis(125, 80, signal, 1000, 72, 50, 1, 175, 75, 0, 0, 95, &result, false, nullptr);
        benchmark::DoNotOptimize(result.values);
    }
}
BENCHMARK(BM_PressureAnalysis)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
