// Per-frame cost of the FMD plug-in: the diameter tracker alone at several
// calibrations and frame sizes, and the whole frame entry with Doppler.
// VDX_BENCH_SMOKE=1: two duplex frames per case instead of a second of them.

#include "brachialphantom.h"
#include "dopplerphantom.h"
#include "vdxorlin.h"

#include "graphics/roi_rectangle.h"

#include <QGuiApplication>

#include <vector>

#include <benchmark/benchmark.h>

namespace {

// One benchmark case, chosen by its index in kSetups. The scale serves both to draw the phantom
// and to calibrate the tracker, so the two agree.
struct Setup
{
    int width;
    int height;
    double pxPerMm;
};

// 0-2: 640 x 480 at 10, 20 and 100 px/mm; 3: 1920 x 1080 at 20 px/mm.
const Setup kSetups[] = {{640, 480, 10}, {640, 480, 20}, {640, 480, 100}, {1920, 1080, 20}};

orlintest::BrachialPhantom phantomFor(const Setup &s)
{
    orlintest::BrachialPhantom p;
    p.width = s.width;
    p.height = s.height;
    p.pxPerMm = s.pxPerMm;
    p.centreY = s.height / 2.0;
    p.tiltDeg = 2;
    // At 100 px/mm a 4 mm lumen would not fit a 400 px region.
    p.wallMm = s.pxPerMm >= 100 ? 0.3 : 0.8;
    return p;
}

// Lumen in mm: 2.5 at 100 px/mm is 250 px, which leaves wall and tissue inside the 400 px limit of
// roiFor.
double lumenFor(const Setup &s)
{
    return s.pxPerMm >= 100 ? 2.5 : 4.0;
}

// Region centred in the frame, 1.6 lumens high, both sides capped at 400 px. Setup 0 gives 4 * 10
// * 1.6 = 64 px by 640 / 3 = 213 px, at (214, 208); setup 2 reaches the cap exactly.
ROI_int roiFor(const Setup &s)
{
    const int h = std::min(400, int(lumenFor(s) * s.pxPerMm * 1.6));
    const int w = std::min(400, s.width / 3);
    return ROI_int{s.width / 2 - w / 2, s.height / 2 - h / 2, w, h};
}

void BM_DiameterTracker(benchmark::State &state)
{
    const Setup &s = kSetups[state.range(0)];
    const cv::Mat f = phantomFor(s).frame(lumenFor(s));
    // Built from the raw pixel pointer of f, with the row step in bytes, so f stays in scope for
    // as long as the view is used.
    const ImageBGRA view(reinterpret_cast<int *>(f.data), cv::Size(f.cols, f.rows), int(f.step[0]));
    VDXAlgoDiameterBar bar;
    bar.setCalibration(float(s.pxPerMm));
    bar.setRoi(roiFor(s));
    // One untimed call first keeps first-frame work out of the figure; the loop then repeats the
    // same still image.
    bar.process(view);
    for (auto _ : state) {
        bar.process(view);
        benchmark::DoNotOptimize(bar.currDiameter());
    }
    state.SetLabel(QStringLiteral("%1x%2 at %3 px/mm").arg(s.width).arg(s.height).arg(s.pxPerMm).toStdString());
}
// The range must follow kSetups: a fifth setup would not run until the upper bound is raised.
BENCHMARK(BM_DiameterTracker)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A duplex frame: the B-mode vessel in the upper part, a scrolling Doppler
// strip below it.
ROI_int dopplerRoiFor(const Setup &s)
{
    return s.width >= 1920 ? ROI_int{400, 560, 1100, 500} : ROI_int{120, 300, 400, 150};
}

std::vector<cv::Mat> duplexFrames(const Setup &s, orlintest::BrachialPhantom &bmode, int count)
{
    phantom::DopplerStrip strip;
    strip.frameWidth = s.width;
    strip.frameHeight = s.height;
    strip.roi = dopplerRoiFor(s);
    strip.zeroLine = float(strip.roi.height * 0.75);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < count; ++i) {
        // The sweep advances 4 columns a frame, reaching column 96 at the 25th, and the strip's
        // time advances 1/25 s with it.
        strip.sweepColumn = (i * 4) % strip.roi.width;
        cv::Mat frame = bmode.frame(lumenFor(s));
        const cv::Mat doppler = phantom::renderDoppler(strip, i / 25.0);
        // Everything from 10 rows above the Doppler region down to the bottom is replaced: from
        // row 290 in the small frame, 550 in the large one.
        const int top = strip.roi.y - 10;
        doppler.rowRange(top, s.height).copyTo(frame.rowRange(top, s.height));
        frames.push_back(frame);
    }
    return frames;
}

void BM_FrameWithDoppler(benchmark::State &state)
{
    const Setup &s = kSetups[state.range(0)];
    orlintest::BrachialPhantom bmode = phantomFor(s);
    // Raises the vessel clear of the strip: in setup 0 its centre is row 144 and its region covers
    // rows 112 to 176, above row 290.
    bmode.centreY = s.height * 0.3;
    const std::vector<cv::Mat> frames = duplexFrames(s, bmode, qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 2 : 25);
    VDXOrlin orlin;
    const int h = std::min(400, int(lumenFor(s) * s.pxPerMm * 1.6));
    const int w = std::min(400, s.width / 3);
    ROI_Rectangle bmodeItem;
    bmodeItem.setSize(QSizeF(s.width, s.height));
    bmodeItem.setData(QPointF(s.width / 2.0, bmode.centreY), QPointF(w, h), 0);
    orlin.diameterSetCalibration(float(s.pxPerMm));
    orlin.diameterSetRoi(&bmodeItem);
    const ROI_int d = dopplerRoiFor(s);
    ROI_Rectangle dopplerItem;
    dopplerItem.setSize(QSizeF(s.width, s.height));
    // The item is given a centre and a size, while ROI_int holds a corner: {120, 300, 400, 150}
    // becomes centre (320, 375).
    dopplerItem.setData(QPointF(d.x + d.width / 2.0, d.y + d.height / 2.0), QPointF(d.width, d.height), 0);
    orlin.dopplerSetRoi(&dopplerItem);
    orlin.dopplerSetCalibration(QPointF(100, 1));
    orlin.setEnableDoppler(true);
    cv::Mat frame;
    double t = 0;
    size_t i = 0;
    for (auto _ : state) {
        // The plug-in gets a copy, so the stored frames stay as rendered when they are replayed;
        // the copying is part of the measured time. Time keeps rising by 0.04 s even when the
        // frames start over.
        frames[i++ % frames.size()].copyTo(frame);
        orlin.onFrameReceived(frame, t, true);
        t += 0.04;
    }
    // Read after the loop: 0 means the zero line was still negative at the end of the run.
    state.counters["doppler_on"] = orlin.dopplerZeroLine() >= 0 ? 1 : 0;
    state.SetLabel(QStringLiteral("%1x%2").arg(s.width).arg(s.height).toStdString());
}
BENCHMARK(BM_FrameWithDoppler)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
