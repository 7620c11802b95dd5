// The carotid plug-in object's cost per frame as a player hands frames over
// (copy, wall step, Doppler step, marks painted, both maps built), and the
// study report's own work for six tagged documents before the converter.

#include "carotidphantom.h"
#include "clipmeasure.h"
#include "dopplerphantom.h"
#include "duplexframe.h"
#include "report/studyreport.h"
#include "vdxtamsel.h"

#include "graphics/roi_rectangle.h"
#include "model/studyentity.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Setup
{
    int width;
    int height;
    double calibration;
    double roiWidth;
    double roiHeight;
    ROI_int doppler;
    double cy;
};

// 640 x 480 and 1920 x 1080 duplex frames: B-mode above, Doppler below.
const Setup kSetups[] = {
    {640, 480, 10, 200, 150, ROI_int{120, 310, 400, 150}, 1.0},
    {1920, 1080, 20, 400, 400, ROI_int{400, 560, 1100, 500}, 4.0},
};

std::vector<cv::Mat> frames(const Setup &s, phantom::CarotidClip &clip, int count)
{
    clip.width = s.width;
    clip.height = s.height;
    clip.pixelsPerMm = s.calibration;
    clip.tilt = 5;
    clip.speckle = 0.2;
    clip.axis = QPointF(s.width / 2.0 + 0.3, s.height >= 1080 ? 280.4 : 140.4);
    phantom::DopplerStrip strip;
    strip.frameWidth = s.width;
    strip.frameHeight = s.height;
    strip.roi = s.doppler;
    strip.pixelsPerCmS = s.cy;
    strip.zeroLine = float(s.doppler.height * 0.75);
    std::vector<cv::Mat> out;
    for (int i = 0; i < count; ++i)
        out.push_back(phantom::duplexFrame(clip, strip, i));
    return out;
}

void BM_OnFrameReceived(benchmark::State &state)
{
    const Setup &s = kSetups[state.range(0)];
    phantom::CarotidClip clip;
    const std::vector<cv::Mat> source = frames(s, clip, 8);
    VDXTamsel car;
    car.registerProperties(nullptr);
    auto *study = new StudyEntity;
    study->setMeasurements(0);
    car.setCurrentStudy(study);
    phantom::RoiItem bmode;
    phantom::RoiItem doppler;
    car.setDiameterCalibration(float(s.calibration));
    car.setDiameterRoi(bmode.place(clip.axis, s.roiWidth, s.roiHeight, clip.tilt));
    car.setFps(25);
    car.dopplerSetRoi(doppler.place(QPointF(s.doppler.x + s.doppler.width / 2.0, s.doppler.y + s.doppler.height / 2.0),
                                    s.doppler.width, s.doppler.height, 0));
    car.dopplerSetCalibration(QPointF(100, s.cy));
    car.setEnableDoppler(true);
    cv::Mat shown;
    double t = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        source[i].copyTo(shown);
        state.ResumeTiming();
        car.onFrameReceived(shown, t, true);
        t += 0.04;
        i = (i + 1) % source.size();
    }
    state.counters["diameter_mm"] = car.carotidResults()->unfilteredDiameter();
}
BENCHMARK(BM_OnFrameReceived)->Arg(0)->Arg(1)->ArgName("setup")->Unit(benchmark::kMillisecond);

void BM_StudyReportWork(benchmark::State &state)
{
    QImage picture(800, 600, QImage::Format_ARGB32);
    picture.fill(QColor(70, 70, 70));
    QList<studyreport::Document> docs;
    for (int k = 0; k < 2; ++k) {
        docs << studyreport::Document{QStringLiteral("IMT"),
                                      QStringLiteral("CCA left"),
                                      {{"CSV_VALUES", ";0.61;0.72;"}, {"meanIMT", 0.61f}},
                                      picture};
        docs << studyreport::Document{
            QStringLiteral("StiffnessAndIMT"),
            QStringLiteral("CCA right"),
            {{"CSV_VALUES", ";0.66;0.74;0.41;21.3;"}, {"imt", 0.66f}, {"distensibility", 21.3f}},
            picture};
        docs << studyreport::Document{QStringLiteral("Plaque"),
                                      QStringLiteral("Left bulb"),
                                      {{"CSV_VALUES", ";35;1;4.2;9.9;"}, {"linearStenosis", 35.f}},
                                      picture};
    }
    const QString edit = QStringLiteral(":/VDX_Tamsel/report_studio/img_edit");
    for (auto _ : state) {
        QTemporaryDir dir;
        QMap<QString, QVariant> fields;
        const studyreport::Summary s = studyreport::summarise(docs, QStringLiteral("M"), 52, QDir(dir.path()));
        studyreport::fillResultFields(s, fields);
        studyreport::drawImages(s, QStringLiteral("M"), 52, QStringLiteral("52"), edit, QDir(dir.path()));
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_StudyReportWork)->Unit(benchmark::kMillisecond);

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
