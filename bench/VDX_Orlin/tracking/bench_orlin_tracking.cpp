// Per-frame cost of the FMD plug-in: the diameter tracker alone at several
// calibrations and frame sizes, and the whole frame entry with Doppler.

#include "brachialphantom.h"
#include "vdxorlin.h"

#include "graphics/roi_rectangle.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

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

double lumenFor(const Setup &s)
{
    return s.pxPerMm >= 100 ? 2.5 : 4.0;
}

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
    const ImageBGRA view(reinterpret_cast<int *>(f.data), cv::Size(f.cols, f.rows), int(f.step[0]));
    VDXAlgoDiameterBar bar;
    bar.setCalibration(float(s.pxPerMm));
    bar.setRoi(roiFor(s));
    bar.process(view);
    for (auto _ : state) {
        bar.process(view);
        benchmark::DoNotOptimize(bar.currDiameter());
    }
    state.SetLabel(QStringLiteral("%1x%2 at %3 px/mm").arg(s.width).arg(s.height).arg(s.pxPerMm).toStdString());
}
BENCHMARK(BM_DiameterTracker)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FrameWithDoppler(benchmark::State &state)
{
    const Setup &s = kSetups[state.range(0)];
    const cv::Mat source = phantomFor(s).frame(lumenFor(s));
    VDXOrlin orlin;
    const ROI_int r = roiFor(s);
    ROI_Rectangle bmode;
    bmode.setSize(QSizeF(s.width, s.height));
    bmode.setRoiWidth(r.width);
    bmode.setRoiHeight(r.height);
    bmode.setRoiPosition(QPointF(r.x + r.width / 2.0, r.y + r.height / 2.0));
    orlin.diameterSetCalibration(float(s.pxPerMm));
    orlin.diameterSetRoi(&bmode);
    // The Doppler region over the lower part of the frame.
    ROI_Rectangle doppler;
    doppler.setSize(QSizeF(s.width, s.height));
    doppler.setRoiWidth(std::min(1100, s.width - 40));
    doppler.setRoiHeight(std::min(500, s.height / 4));
    doppler.setRoiPosition(QPointF(s.width / 2.0, s.height * 0.8));
    orlin.dopplerSetRoi(&doppler);
    orlin.dopplerSetCalibration(QPointF(100, 1));
    orlin.setEnableDoppler(true);
    cv::Mat frame;
    double t = 0;
    for (auto _ : state) {
        source.copyTo(frame);
        orlin.onFrameReceived(frame, t, true);
        t += 0.04;
    }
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
