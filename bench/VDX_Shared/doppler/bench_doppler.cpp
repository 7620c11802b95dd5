// Cost of the Doppler envelope tracker per frame on a scrolling phantom
// display, with the peaks only and with every switch on (sweep line and
// half-screen buffers), and of the zero-line estimate.
// VDX_BENCH_SMOKE=1: two phantom frames per case instead of sixteen.

#include "dopplerphantom.h"
#include "dopplertestutil.h"
#include "vdxalgodoppler.h"

#include <QtCore/QtGlobal>

#include <benchmark/benchmark.h>

namespace {

const int kStripFrames = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 2 : 16;

// 0: 640 x 480 with a 400 x 150 region; 1: 1920 x 1080 with 1100 x 500.
phantom::DopplerStrip strip(int setup)
{
    phantom::DopplerStrip s;
    s.gapWidth = 5;
    if (setup == 1) {
        s.frameWidth = 1920;
        s.frameHeight = 1080;
        s.roi = ROI_int{400, 300, 1100, 500};
        s.pixelsPerCmS = 4;
        s.zeroLine = 375;
    }
    return s;
}

std::vector<cv::Mat> frames(phantom::DopplerStrip s, int count)
{
    std::vector<cv::Mat> out;
    for (int i = 0; i < count; ++i) {
        s.sweepColumn = (10 + 4 * i) % s.roi.width;
        s.seed = std::uint64_t(i + 1);
        out.push_back(phantom::renderDoppler(s, i / 25.0));
    }
    return out;
}

void BM_ComputeDoppler(benchmark::State &state)
{
    const bool everything = state.range(1) != 0;
    doppler_test::setSwitches(
        {{"DOPPLER_PEAKS", true}, {"DOPPLER_UPDATE_POSITION", everything}, {"COMPUTE_DOPPLER_ENVELOPE", everything}});
    const phantom::DopplerStrip s = strip(int(state.range(0)));
    const std::vector<cv::Mat> f = frames(s, kStripFrames);
    VDXAlgoDoppler d;
    d.setRoi(s.roi);
    d.setCalibration(QPointF(s.pixelsPerSecond, s.pixelsPerCmS));
    d.estimateThreshold(doppler_test::viewOf(f[0]));
    std::size_t i = 0;
    for (auto _ : state) {
        d.computeDoppler(doppler_test::viewOf(f[i]));
        benchmark::DoNotOptimize(d.resultsMap());
        i = (i + 1) % f.size();
    }
    state.counters["peak_cm_s"] = d.maxVel();
}
BENCHMARK(BM_ComputeDoppler)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"setup", "all"})->Unit(benchmark::kMicrosecond);

void BM_EstimateThreshold(benchmark::State &state)
{
    const phantom::DopplerStrip s = strip(int(state.range(0)));
    const std::vector<cv::Mat> f = frames(s, 1);
    VDXAlgoDoppler d;
    d.setRoi(s.roi);
    for (auto _ : state) {
        d.estimateThreshold(doppler_test::viewOf(f[0]));
        benchmark::DoNotOptimize(d.zeroLinePosition());
    }
}
BENCHMARK(BM_EstimateThreshold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
