// Per-frame cost of the carotid plug-in's two tracking steps: the wall and
// diameter tracker and the Doppler envelope tracker, each on a phantom frame,
// and both on one duplex frame as the plug-in runs them. Besides the mean,
// p50_ms and p99_ms tell the median and the 99th percentile of the frames'
// times: the tail is what a live clip waits for.
// VDX_BENCH_SMOKE=1: one phantom frame per case instead of a short clip.

#include "carotidphantom.h"
#include "clipmeasure.h"
#include "dopplerphantom.h"
#include "duplexframe.h"
#include "vdxalgodoppler.h"
#include "vdxalgoimt.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

const int kClipFrames = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 1 : 8;

struct Setup
{
    int width;
    int height;
    double calibration;
    double roiSize; // B-mode ROI width; height follows the vessel
    ROI_int doppler;
    double cy;
};

// 0: 640 x 480, ROI 200 wide at 10 px/mm, Doppler 400 x 150 at 100 px/s.
// 1, 2: 1920 x 1080, ROI 400 x 400 at 20 and 60 px/mm, Doppler 1100 x 500.
const Setup kSetups[] = {
    {640, 480, 10, 200, ROI_int{120, 310, 400, 150}, 1.0},
    {1920, 1080, 20, 400, ROI_int{400, 560, 1100, 500}, 4.0},
    {1920, 1080, 60, 400, ROI_int{400, 560, 1100, 500}, 4.0},
};

phantom::CarotidClip clipFor(const Setup &s)
{
    phantom::CarotidClip c;
    c.width = s.width;
    c.height = s.height;
    c.pixelsPerMm = s.calibration;
    c.tilt = 5;
    c.speckle = 0.2;
    // A vessel that fills a 400 px high ROI at 60 px/mm and fits at 10.
    c.diastolic = s.calibration >= 60 ? 4.0 : 6.0;
    c.systolic = c.diastolic * 1.08;
    c.adventitia = s.calibration >= 60 ? 0.5 : 0.9;
    c.axis = QPointF(s.width / 2.0 + 0.3, s.height >= 1080 ? 280.4 : 140.4);
    return c;
}

phantom::DopplerStrip stripFor(const Setup &s)
{
    phantom::DopplerStrip d;
    d.frameWidth = s.width;
    d.frameHeight = s.height;
    d.roi = s.doppler;
    d.pixelsPerCmS = s.cy;
    d.zeroLine = float(s.doppler.height * 0.75);
    return d;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// A duplex frame: the B-mode view above, the Doppler strip below.
std::vector<cv::Mat> duplexFrames(const Setup &s, int count)
{
    phantom::CarotidClip clip = clipFor(s);
    phantom::DopplerStrip strip = stripFor(s);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(phantom::duplexFrame(clip, strip, i));
    return frames;
}

void BM_Duplex(benchmark::State &state)
{
    const Setup &s = kSetups[state.range(0)];
    const int mode = int(state.range(1)); // 0 both, 1 walls only, 2 Doppler only
    const std::vector<cv::Mat> frames = duplexFrames(s, kClipFrames);
    phantom::CarotidClip clip = clipFor(s);
    phantom::RoiItem item;
    VDXAlgoImt imt;
    const double height = std::min(400.0, s.roiSize == 400 ? 400.0 : 150.0);
    phantom::setUpTracker(imt, s.calibration, 25, item.place(clip.axis, s.roiSize, height, clip.tilt));
    VDXAlgoDoppler doppler;
    doppler.setRoi(s.doppler);
    doppler.setCalibration(QPointF(100, s.cy));
    doppler.estimateThreshold(phantom::viewOf(frames[0]));
    double t = 0;
    std::size_t i = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ImageBGRA image = phantom::viewOf(frames[i]);
        if (mode != 2)
            benchmark::DoNotOptimize(imt.processFrame(image, t));
        if (mode != 1) {
            doppler.computeDoppler(image);
            benchmark::DoNotOptimize(doppler.resultsMap());
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        t += 0.04;
        i = (i + 1) % frames.size();
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["diameter_mm"] = imt.unfilteredDiameter();
    state.counters["peak_cm_s"] = doppler.maxVel();
}
BENCHMARK(BM_Duplex)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->ArgNames({"setup", "mode"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
