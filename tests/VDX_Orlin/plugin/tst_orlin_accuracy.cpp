// The whole road of an FMD examination on a phantom: every frame of the
// protocol delivered to the plug-in, its mean-diameter series into an FMD
// document, and the document's FMD against the phantom's own.

#include "brachialphantom.h"
#include "vdxorlin.h"

#include "vdxfmddocumentfmd.h"

#include "graphics/roi_rectangle.h"

#include <QtTest>

#include <algorithm>

using orlintest::BrachialPhantom;
using orlintest::FmdProtocol;

class TestOrlinAccuracy : public QObject
{
    Q_OBJECT
private slots:
    void protocol_data();
    void protocol();
};

namespace {

constexpr double kFps = 25;

// Measured and true series go through the same document and durations, so a gap between the two
// results comes from the diameters and not from the way FMD is computed. The same series serves as
// mean and instant diameter.
double computeFmd(const VDXGraphValues &mean, const FmdProtocol &p)
{
    VDXFMDDocumentFMD doc;
    VDXGraphValues series(mean);
    doc.setMeanDiameter(series);
    doc.setInstantDiameter(series);
    doc.setBaselineDuration(p.baseline);
    doc.setIschemiaDuration(p.ischemia);
    doc.setVasodilationDuration(p.vasodilation);
    doc.computeAlerts();
    doc.computeImplicitValues();
    doc.computeResults();
    return doc.fmd();
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    // The vector is taken by value because it is sorted here. The index is cut down, not
    // interpolated: 4751 values at 0.95 give 4512.5 and so element 4512.
    return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))];
}

} // namespace

void TestOrlinAccuracy::protocol_data()
{
    QTest::addColumn<double>("pxPerMm");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("pulse");
    QTest::newRow("10 px/mm") << 10.0 << 0.0 << 0.0;
    QTest::newRow("15 px/mm, tilted, pulsating") << 15.0 << 3.0 << 0.05;
}

void TestOrlinAccuracy::protocol()
{
    QFETCH(double, pxPerMm);
    QFETCH(double, tilt);
    QFETCH(double, pulse);
    FmdProtocol p;
    p.pulseMm = pulse;
    BrachialPhantom phantom;
    phantom.pxPerMm = pxPerMm;
    phantom.tiltDeg = tilt;

    VDXOrlin orlin;
    ROI_Rectangle item;
    item.setSize(QSizeF(640, 480));
    // The region is 8 mm high at either scale: 80 px at 10 px/mm, 120 px at 15 px/mm. The
    // comparison below makes sure the item kept that height.
    item.setData(QPointF(320, 240), QPointF(240, 8 * pxPerMm), 0);
    QCOMPARE(item.roiHeight(), 8 * pxPerMm);
    orlin.diameterSetCalibration(float(pxPerMm));
    orlin.diameterSetRoi(&item);

    // The truth is the underlying diameter: the pulsation is what the mean
    // diameter is meant to average out.
    FmdProtocol clean = p;
    clean.pulseMm = 0;
    VDXGraphValues measured, truth;
    std::vector<double> errors;
    QObject::connect(&orlin, &VDXOrlin::diameterReady, &orlin, [&](const QVariantMap &m) {
        measured.append(m.value("meanDiameter").toDouble());
        const double t = m.value("timestamp").toDouble();
        // The phantom applies its diameter down a pixel column, while the distance across a tilted
        // vessel is shorter by the cosine of the tilt. At 3 degrees, 4 mm becomes about 3.995 mm.
        const double across = std::cos(tilt * M_PI / 180);
        truth.append(clean.diameterAt(t) * across);
        // The instant diameter is held against p, pulsation included, unlike the mean series
        // above.
        errors.push_back(std::abs(m.value("currDiameter").toDouble() - p.diameterAt(t) * across));
    });
    cv::Mat f;
    // With the default protocol this is 190 s * 25 + 1 = 4751 frames, the last one at exactly 190
    // s.
    const int frames = int(p.end() * kFps) + 1;
    for (int i = 0; i < frames; ++i) {
        const double t = i / kFps;
        phantom.render(p.diameterAt(t), f);
        orlin.onFrameReceived(f, t, true);
    }
    // The series holds values without times, so one missing result would shift the later ones
    // against the protocol's phases.
    QCOMPARE(int(measured.data()->size()), frames);
    const double got = computeFmd(measured, p) * 100;
    const double want = computeFmd(truth, p) * 100;
    qInfo("FMD %.3f %% (phantom %.3f %%), instant diameter error median %.4f mm, 95th percentile %.4f mm", got, want,
          percentile(errors, 0.5), percentile(errors, 0.95));
    // Both figures are already percentages, so the tolerance is 0.3 percentage points of FMD, not
    // 0.3 % of the value.
    QVERIFY2(std::abs(got - want) <= 0.3, qPrintable(QString("%1 vs %2").arg(got).arg(want)));
}

QTEST_MAIN(TestOrlinAccuracy)
#include "tst_orlin_accuracy.moc"
