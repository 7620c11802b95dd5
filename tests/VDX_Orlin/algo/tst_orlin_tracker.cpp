// The B-mode diameter tracker: windows and kernels per calibration, the
// guards, the fall-back lines of a featureless region, the diameter buffers,
// the running mean of a series and tracking on phantom frames.

#include "brachialphantom.h"
#include "vdxalgodiameterbar.h"

#include "graphics/vdxgraphvalues.h"
#include "model/vdxmodel.h"

#include <QtTest>

using orlintest::BrachialPhantom;

class TestOrlinTracker : public QObject
{
    Q_OBJECT
private slots:
    void windows_data();
    void windows();
    void kernelsSumToOne();
    void guards_data();
    void guards();
    void featurelessRegion();
    void diameterBuffer();
    void currentMeanDiameter();
    void tracksThePhantom_data();
    void tracksThePhantom();
    void horizontalFarWall();
};

namespace {

const float kMissing = float(VDXModel::kNullValue);

ImageBGRA view(const cv::Mat &m)
{
    return ImageBGRA(reinterpret_cast<int *>(m.data), cv::Size(m.cols, m.rows), int(m.step[0]));
}

ROI_int roiAround(int cx, int cy, int w, int h)
{
    ROI_int r;
    r.x = cx - w / 2;
    r.y = cy - h / 2;
    r.width = w;
    r.height = h;
    return r;
}

} // namespace

void TestOrlinTracker::windows_data()
{
    QTest::addColumn<float>("calibration");
    QTest::addColumn<int>("big");
    QTest::addColumn<int>("small");
    QTest::newRow("1 px/mm") << 1.0f << 23 << 13;
    QTest::newRow("10 px/mm") << 10.0f << 23 << 13;
    QTest::newRow("20 px/mm") << 20.0f << 45 << 25;
    QTest::newRow("100 px/mm") << 100.0f << 221 << 121;
}

void TestOrlinTracker::windows()
{
    QFETCH(float, calibration);
    QFETCH(int, big);
    QFETCH(int, small);
    VDXAlgoDiameterBar bar;
    bar.setCalibration(calibration);
    QCOMPARE(bar.bigWindow(), big);
    QCOMPARE(bar.smallWindow(), small);
    QCOMPARE(int(bar.bigMeanKernel().size()), big * big);
    // Out of range: stored, but the windows stay.
    bar.setCalibration(1500);
    QCOMPARE(bar.calibration(), 1500.0f);
    QCOMPARE(bar.bigWindow(), big);
}

void TestOrlinTracker::kernelsSumToOne()
{
    const std::vector<float> k = VDXAlgoDiameterBar::discKernel(23, 0.63f * 5.5f);
    double sum = 0;
    for (float w : k)
        sum += w;
    QVERIFY(std::abs(sum - 1) < 1e-5);
    // Outside the disc of radius 11: nothing.
    QCOMPARE(k[0], 0.0f);
    QVERIFY(k[size_t(11 * 23 + 11)] > k[size_t(11 * 23 + 12)]);
}

void TestOrlinTracker::guards_data()
{
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("calibration");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("9 px wide") << 320 << 9 << 80 << 10.0f << true;
    QTest::newRow("401 px high") << 320 << 100 << 401 << 10.0f << true;
    QTest::newRow("calibration 0.5") << 320 << 100 << 80 << 0.5f << true;
    QTest::newRow("calibration 1500") << 320 << 100 << 80 << 1500.0f << true;
    QTest::newRow("past the right edge") << 600 << 100 << 80 << 10.0f << true;
    QTest::newRow("outside the frame") << 900 << 100 << 80 << 10.0f << true;
    QTest::newRow("touching the right edge") << 590 << 100 << 80 << 10.0f << false;
}

void TestOrlinTracker::guards()
{
    QFETCH(int, cx);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, calibration);
    QFETCH(bool, cleared);
    BrachialPhantom phantom;
    const cv::Mat f = phantom.frame(4.0);
    VDXAlgoDiameterBar bar;
    bar.setCalibration(10);
    bar.setRoi(roiAround(320, 240, 100, 80));
    bar.process(view(f));
    QVERIFY(!bar.initPending());
    QVERIFY(bar.currDiameter() != kMissing);

    bar.setCalibration(calibration);
    bar.setRoi(roiAround(cx, 240, width, height));
    if (!cleared)
        bar.reinit();
    bar.process(view(f));
    if (!cleared) {
        // The last scan column lies just past the frame and is skipped.
        QVERIFY(std::abs(bar.currDiameter() - 4.0f) < 0.15f);
        return;
    }
    QVERIFY(bar.contour1().isEmpty() && bar.contour2().isEmpty());
    QCOMPARE(bar.nwCentral(), QPointF(0, 0));
    QCOMPARE(bar.currDiameter(), kMissing);
    QCOMPARE(bar.meanDiameter(), kMissing);
    QCOMPARE(bar.meanBufferLength(), 1);

    // A valid region again resumes without a new initialisation.
    bar.setCalibration(10);
    bar.setRoi(roiAround(320, 240, 100, 80));
    bar.process(view(f));
    QVERIFY(!bar.initPending());
    QCOMPARE(bar.meanBufferLength(), 2);
}

void TestOrlinTracker::featurelessRegion()
{
    cv::Mat flat(480, 640, CV_8UC4, cv::Scalar(90, 90, 90, 255));
    VDXAlgoDiameterBar bar;
    bar.setCalibration(10);
    const ROI_int roi = roiAround(320, 240, 100, 80);
    bar.setRoi(roi);
    bar.process(view(flat));
    const VDXAlgoDiameterBar::Line expectedNear{double(roi.x), double(roi.y + 10), double(roi.x + roi.width),
                                                double(roi.y + 10)};
    QCOMPARE(bar.currDiameter(), float(roi.height - 20) / 10);
    QCOMPARE(bar.meanDiameter(), float(roi.height - 20) / 10);
    QCOMPARE(bar.nwCentral().y(), double(roi.y + 10));
    QCOMPARE(bar.fwCentral().y(), double(roi.y + roi.height - 10));
    QCOMPARE(bar.contour1().size(), 20);
    for (const QVariant &p : bar.contour1())
        QCOMPARE(p.toPointF().y(), double(roi.y + 10));
    Q_UNUSED(expectedNear);
}

void TestOrlinTracker::diameterBuffer()
{
    cv::Mat flat(480, 640, CV_8UC4, cv::Scalar(90, 90, 90, 255));
    VDXAlgoDiameterBar bar;
    bar.setCalibration(10);
    bar.setRoi(roiAround(320, 240, 100, 80));
    // 100 preloaded values of 5 mm; the first frame starts from the default
    // lines and measures 6 mm (60 px). Later frames start the near wall at
    // the mean diameter's distance, so on a featureless image each measures
    // what the mean was.
    bar.setMeanBuffer(QVariantList(100, 5.0));
    bar.process(view(flat));
    QCOMPARE(bar.meanBufferLength(), 100);
    QVERIFY(std::abs(bar.currDiameter() - 6.0f) < 1e-5);
    QVERIFY(std::abs(bar.meanDiameter() - (99 * 5.0f + 6.0f) / 100) < 1e-5);
    // After 100 more frames the mean is that of their 100 diameters: the
    // first frame's 6 mm has been dropped.
    float sum = 0;
    for (int i = 0; i < 100; ++i) {
        bar.process(view(flat));
        sum += bar.currDiameter();
    }
    QCOMPARE(bar.meanBufferLength(), 100);
    QVERIFY(std::abs(bar.meanDiameter() - sum / 100) < 1e-4);
    QVERIFY(bar.meanDiameter() < 5.1f);
    // A longer preload keeps its length.
    bar.setMeanBuffer(QVariantList(150, 5.0));
    for (int i = 0; i < 10; ++i)
        bar.process(view(flat));
    QCOMPARE(bar.meanBufferLength(), 150);
    bar.reinit();
    QCOMPARE(bar.meanBufferLength(), 0);
    QVERIFY(bar.initPending());
}

void TestOrlinTracker::currentMeanDiameter()
{
    VDXGraphValues s;
    for (int i = 0; i < 300; ++i)
        s.append(i < 200 ? double(i) : VDXModel::kNullValue);
    // At frame 50 (2 s at 25 fps): the mean of frames 0..50.
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(&s, 2.0), 25.0);
    // At frame 150: frames 51..150.
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(&s, 6.0), 100.5);
    // The last 100 samples missing.
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(&s, 299 / 25.0), VDXModel::kNullValue);
    // Past the end the window is cut at the last sample.
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(&s, 20.0), VDXModel::kNullValue);
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(&s, -1.0), VDXModel::kNullValue);
    QCOMPARE(VDXAlgoDiameterBar::currentMeanDiameter(nullptr, 1.0), VDXModel::kNullValue);
}

void TestOrlinTracker::tracksThePhantom_data()
{
    QTest::addColumn<double>("pxPerMm");
    QTest::addColumn<double>("tilt");
    QTest::newRow("10 px/mm") << 10.0 << 0.0;
    QTest::newRow("10 px/mm, tilted 4 degrees") << 10.0 << 4.0;
    QTest::newRow("15 px/mm") << 15.0 << 0.0;
}

void TestOrlinTracker::tracksThePhantom()
{
    QFETCH(double, pxPerMm);
    QFETCH(double, tilt);
    BrachialPhantom phantom;
    phantom.pxPerMm = pxPerMm;
    phantom.tiltDeg = tilt;
    VDXAlgoDiameterBar bar;
    bar.setCalibration(float(pxPerMm));
    bar.setRoi(roiAround(320, 240, 200, int(8 * pxPerMm)));
    cv::Mat f;
    double worst = 0;
    for (int i = 0; i < 50; ++i) {
        const double truth = 4.0 + 0.2 * std::sin(i / 8.0);
        phantom.render(truth, f);
        bar.process(view(f));
        // The instant diameter is measured across the vessel.
        const double error = std::abs(bar.currDiameter() - truth * std::cos(tilt * M_PI / 180));
        worst = std::max(worst, i > 0 ? error : 0.0);
    }
    QVERIFY2(worst < 0.15, qPrintable(QString::number(worst)));
    QCOMPARE(bar.contour1().size(), 20);
    QCOMPARE(bar.contour2().size(), 20);
    for (const QVariant &p : bar.contour1() + bar.contour2()) {
        const QPointF q = p.toPointF();
        QCOMPARE(q.x(), std::round(q.x()));
        QCOMPARE(q.y(), std::round(q.y()));
    }
    // The region moves so that it is centred on the vessel.
    ROI_int off = roiAround(320, 230, 200, int(8 * pxPerMm));
    bar.setRoi(off);
    bar.recenterRoi();
    QCOMPARE(bar.roi().y, int(std::trunc((bar.fwCentral().y() + bar.nwCentral().y() - off.height) * 0.5)));
}

void TestOrlinTracker::horizontalFarWall()
{
    BrachialPhantom phantom;
    phantom.speckle = 0;
    const cv::Mat f = phantom.frame(4.0);
    VDXAlgoDiameterBar bar;
    bar.setCalibration(10);
    bar.setRoi(roiAround(320, 240, 200, 80));
    bar.process(view(f));
    bar.process(view(f));
    // F lies straight below N.
    QCOMPARE(bar.fwCentral().x(), bar.nwCentral().x());
    QVERIFY(std::abs(bar.currDiameter() - float(bar.fwCentral().y() - bar.nwCentral().y()) / 10) < 1e-5);
}

QTEST_GUILESS_MAIN(TestOrlinTracker)
#include "tst_orlin_tracker.moc"
