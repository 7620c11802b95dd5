#include "pressure/pressureanalysis.h"

#include "../../../tests/halvex/pressure/syntheticpressure.h"
#include "../../../tests/halvex/support/realisticwaves.h"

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

// The same on a realistic radial wave at 72 per minute, 125/78 mmHg.
static void BM_PressureAnalysisRealistic(benchmark::State &state)
{
    const std::vector<double> signal = realwave::pressureSignal(72.0, 1, false);
    halvex::SolverResult result;
    for (auto _ : state) {
        halvex::pressureAnalysis(125, 78, signal.data(), 1000, 72, 50, 1, 175, 75, 0, 0, 94, &result, false, nullptr);
        benchmark::DoNotOptimize(result.values);
    }
    if (result[halvex::ResultIndex::ErrorCode] != 0)
        state.SkipWithError("the analysis did not succeed");
}
BENCHMARK(BM_PressureAnalysisRealistic)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
