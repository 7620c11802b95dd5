// The carotid plug-in object's frame path: frames from a worker thread (the
// media kit's) and from the GUI thread (a probe's), the results signals, the
// review branch, auto-centring, the Doppler zero-line estimate, the analysis
// controls, the marks painted into the frame, and controls called while
// frames run (also from a receiver connected directly).

#include "carotidphantom.h"
#include "clipmeasure.h"
#include "dopplerphantom.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"
#include "vdxtamsel.h"

#include "graphics/roi_rectangle.h"
#include "model/studyentity.h"
#include "model/vdxmodel.h"
#include "storage/configmap.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <functional>

namespace {

// Runs `body` on a thread of its own, as the media kit's frame thread does.
void onWorker(const std::function<void()> &body)
{
    std::unique_ptr<QThread> thread(QThread::create(body));
    thread->start();
    QVERIFY(thread->wait(60000));
}

struct Clip
{
    phantom::CarotidClip clip;
    phantom::RoiItem item;
    AbstractROI *roi = nullptr;

    Clip()
    {
        clip.speckle = 0.05;
        roi = phantom::vesselRoi(item, clip);
    }
    cv::Mat frame(int i) const { return phantom::renderCarotid(clip, i / clip.fps); }
};

// The plug-in set up as the analysis screen does for a stiffness analysis.
void setUp(VDXTamsel &car, Clip &c)
{
    car.registerProperties(nullptr);
    car.setDiameterCalibration(float(c.clip.pixelsPerMm));
    car.setDiameterRoi(c.roi);
    car.setFps(c.clip.fps);
}

// Collects the results maps in the GUI thread, as the screens receive them.
struct Results : QObject
{
    QList<QVariantMap> diameter;
    QList<QVariantMap> doppler;
    explicit Results(VDXTamsel &car)
    {
        connect(&car, &VDXTamsel::diameterReady, this, [this](const QVariantMap &m) { diameter << m; });
        connect(&car, &VDXTamsel::dopplerReady, this, [this](const QVariantMap &m) { doppler << m; });
    }
};

StudyEntity *studyInMode(VDXTamsel &car, int measurements)
{
    auto *study = new StudyEntity;
    study->setMeasurements(measurements);
    car.setCurrentStudy(study);
    return study;
}

cv::Vec4b pixel(const cv::Mat &m, QPointF p)
{
    return m.at<cv::Vec4b>(int(std::floor(p.y() + 0.5)), int(std::floor(p.x() + 0.5)));
}

// BGRA of an RGB colour drawn with `alpha` over `under`.
cv::Vec4b blended(int r, int g, int b, int alpha, cv::Vec4b under)
{
    auto mix = [alpha](int c, int u) { return uchar(std::lround((c * alpha + u * (255 - alpha)) / 255.0)); };
    return cv::Vec4b(mix(b, under[0]), mix(g, under[1]), mix(r, under[2]), 255);
}

bool near(cv::Vec4b a, cv::Vec4b b, int tol)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tol)
            return false;
    return true;
}

QByteArray text(cv::Vec4b v)
{
    return QByteArray::number(v[2]) + "," + QByteArray::number(v[1]) + "," + QByteArray::number(v[0]);
}

void setTranslucent(const QTemporaryDir &dir, bool on)
{
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(on ? "{\"TRANSPARENT_OVERLAY\": true}" : "{}");
    f.close();
    vdx::loadConfigFile(path);
}

} // namespace

class TestTamselFrames : public QObject
{
    Q_OBJECT

private slots:
    void framePaths();
    void invalidFrame();
    void reviewBranch_data();
    void reviewBranch();
    void autoCentre();
    void dopplerZeroLineEstimate();
    void dopplerControls();
    void diameterControls();
    void resetProcessingSignals_data();
    void resetProcessingSignals();
    void wallMarks_data();
    void wallMarks();
    void reviewMarks_data();
    void reviewMarks();
    void roiConversions_data();
    void roiConversions();
    void directReceiverCallsControls();
    void controlsDuringFrames();
};

void TestTamselFrames::framePaths()
{
    // The same clip through both producers: one map of each kind per frame,
    // stamped with the frame's time, and the same diameters.
    const int frames = 40;
    QList<QList<QVariantMap>> byPath;
    for (bool worker : {true, false}) {
        VDXTamsel car;
        Clip c;
        setUp(car, c);
        studyInMode(car, 0);
        Results results(car);
        auto feed = [&]() {
            for (int i = 0; i < frames; ++i) {
                cv::Mat f = c.frame(i);
                car.onFrameReceived(f, i / c.clip.fps, true);
            }
        };
        if (worker)
            onWorker(feed);
        else
            feed();
        QTRY_COMPARE(results.diameter.size(), frames);
        QTRY_COMPARE(results.doppler.size(), frames);
        for (int i = 0; i < frames; ++i) {
            QCOMPARE(results.diameter[i].value(QStringLiteral("timestamp")).toDouble(), i / c.clip.fps);
            QCOMPARE(results.doppler[i].value(QStringLiteral("timestamp")).toDouble(), i / c.clip.fps);
        }
        const double d = results.diameter.last().value(QStringLiteral("unfilteredDiameter")).toDouble();
        QVERIFY2(std::abs(d - phantom::diameterAt(c.clip, (frames - 1) / c.clip.fps)) < 0.1, QByteArray::number(d));
        byPath << results.diameter;
    }
    for (int i = 0; i < frames; ++i)
        QCOMPARE(byPath[0][i].value(QStringLiteral("diameter")), byPath[1][i].value(QStringLiteral("diameter")));
}

void TestTamselFrames::invalidFrame()
{
    VDXTamsel car;
    Clip c;
    setUp(car, c);
    studyInMode(car, 0);
    car.setEnableDoppler(true);
    Results results(car);
    cv::Mat f = c.frame(0);
    car.onFrameReceived(f, 0.0, true);
    const cv::Mat before = c.frame(1);
    cv::Mat shown = before.clone();
    QTest::ignoreMessage(QtDebugMsg, "Unable to convert frame");
    car.onFrameReceived(shown, 0.04, false);
    QTRY_COMPARE(results.diameter.size(), 2);
    QCOMPARE(results.doppler.size(), 2);
    const QVariantMap d = results.diameter.last();
    QCOMPARE(d.value(QStringLiteral("timestamp")).toDouble(), 0.04);
    QCOMPARE(d.value(QStringLiteral("diameter")).toFloat(), float(VDXModel::nullValue()));
    QVERIFY(d.value(QStringLiteral("contourLI")).toList().isEmpty());
    QCOMPARE(results.doppler.last().value(QStringLiteral("timestamp")).toDouble(), 0.04);
    QVERIFY(results.doppler.last().value(QStringLiteral("pwdContour")).toList().isEmpty());
    QCOMPARE(cv::norm(shown, before, cv::NORM_INF), 0.0); // nothing drawn
}

void TestTamselFrames::reviewBranch_data()
{
    QTest::addColumn<int>("reviewDocId");
    QTest::addColumn<bool>("reviewMode");
    QTest::addColumn<int>("measurements"); // -1: no study
    QTest::addColumn<bool>("tracked");

    QTest::newRow("analysis") << -1 << false << 0 << true;
    QTest::newRow("analysis, no study") << -1 << false << -1 << true;
    QTest::newRow("review, IMT mode") << -1 << true << 1 << true;
    QTest::newRow("review, plaque mode") << -1 << true << 2 << true;
    QTest::newRow("review, stiffness mode") << -1 << true << 0 << false;
    QTest::newRow("review, no study") << -1 << true << -1 << false;
    QTest::newRow("document under review") << 7 << false << 1 << false;
    QTest::newRow("document under review, no study") << 7 << false << -1 << false;
}

void TestTamselFrames::reviewBranch()
{
    QFETCH(int, reviewDocId);
    QFETCH(bool, reviewMode);
    QFETCH(int, measurements);
    QFETCH(bool, tracked);

    VDXTamsel car;
    Clip c;
    setUp(car, c);
    if (measurements >= 0)
        studyInMode(car, measurements);
    car.setCurrentReviewDocId(reviewDocId);
    car.setIsReviewMode(reviewMode);
    Results results(car);
    for (int i = 0; i < 3; ++i) {
        cv::Mat f = c.frame(i);
        car.onFrameReceived(f, i / c.clip.fps, true);
    }
    QCoreApplication::processEvents();
    QCOMPARE(results.diameter.size(), tracked ? 3 : 0);
    QCOMPARE(results.doppler.size(), tracked ? 3 : 0);
}

void TestTamselFrames::autoCentre()
{
    VDXTamsel car;
    Clip c;
    setUp(car, c);
    const QPointF truth = c.roi->roiPosition();
    phantom::RoiItem offItem;
    AbstractROI *off = offItem.place(truth + QPointF(0, 12), c.roi->roiWidth(), c.roi->roiHeight(), 0);
    car.autoSetDiameterROI(off);

    // An invalid frame keeps the request for the next valid one.
    cv::Mat f = c.frame(0);
    QTest::ignoreMessage(QtDebugMsg, "Unable to convert frame");
    car.onFrameReceived(f, 0.0, false);
    QCoreApplication::processEvents();
    QCOMPARE(off->roiPosition(), truth + QPointF(0, 12));

    onWorker([&]() {
        cv::Mat g = c.frame(1);
        car.onFrameReceived(g, 0.04, true);
    });
    // Moved on the GUI thread, once its event loop runs.
    QTRY_VERIFY2(QLineF(off->roiPosition(), truth).length() < 3,
                 qPrintable(QStringLiteral("%1,%2").arg(off->roiPosition().x()).arg(off->roiPosition().y())));

    // The request was lowered: moving the item away stays.
    off->setRoiPosition(truth + QPointF(0, 12));
    cv::Mat g = c.frame(2);
    car.onFrameReceived(g, 0.08, true);
    QCoreApplication::processEvents();
    QCOMPARE(off->roiPosition(), truth + QPointF(0, 12));
}

void TestTamselFrames::dopplerZeroLineEstimate()
{
    phantom::DopplerStrip spec;
    VDXTamsel car;
    car.registerProperties(nullptr);
    phantom::RoiItem item;
    car.dopplerSetRoi(item.place(QPointF(spec.roi.x + spec.roi.width / 2.0, spec.roi.y + spec.roi.height / 2.0),
                                 spec.roi.width, spec.roi.height, 0));
    car.dopplerSetCalibration(QPointF(spec.pixelsPerSecond, spec.pixelsPerCmS));
    QSignalSpy zero(&car, &VDXTamsel::dopplerZeroLineChanged);
    Results results(car);

    cv::Mat f = phantom::renderDoppler(spec, 1.0);
    car.onFrameReceived(f, 1.0, true); // Doppler off: no estimate
    QCOMPARE(car.dopplerZeroLine(), -1.0);
    car.setEnableDoppler(true);
    cv::Mat shown = f.clone();
    car.onFrameReceived(shown, 1.04, true);
    QCOMPARE(zero.count(), 1);
    QCOMPARE(car.dopplerZeroLine(), double(spec.zeroLine));
    QTRY_COMPARE(results.doppler.size(), 2);
    QVERIFY(results.doppler[0].value(QStringLiteral("pwdContour")).toList().isEmpty());
    const QVariantList contour = results.doppler[1].value(QStringLiteral("pwdContour")).toList();
    QVERIFY(contour.size() > spec.roi.width / 2); // the same frame is already traced
    // The trace is painted green, the zero line yellow.
    // Discs and lines blend at their antialiased edges: compared with the
    // frame before, the trace pulls a pixel to green, the line to yellow.
    auto greenness = [](cv::Vec4b v) { return int(v[1]) - (int(v[0]) + int(v[2])) / 2; };
    auto yellowness = [](cv::Vec4b v) { return (int(v[1]) + int(v[2])) / 2 - int(v[0]); };
    const QPointF p = contour.at(contour.size() / 2).toPointF();
    QVERIFY2(greenness(pixel(shown, p)) > greenness(pixel(f, p)) + 60, text(pixel(shown, p)) + " " + text(pixel(f, p)));
    const QVariantList zeroLine = results.doppler[1].value(QStringLiteral("zeroLine")).toList();
    QCOMPARE(zeroLine.size(), 2);
    const QPointF z = (zeroLine.at(0).toPointF() + zeroLine.at(1).toPointF()) / 2 + QPointF(0.3, 0);
    QVERIFY2(yellowness(pixel(shown, z)) > yellowness(pixel(f, z)) + 60,
             text(pixel(shown, z)) + " " + text(pixel(f, z)));
    car.onFrameReceived(shown, 1.08, true);
    QCOMPARE(zero.count(), 1); // estimated once
}

void TestTamselFrames::dopplerControls()
{
    VDXTamsel car;
    phantom::RoiItem item;
    QSignalSpy zero(&car, &VDXTamsel::dopplerZeroLineChanged);
    QSignalSpy threshold(&car, &VDXTamsel::dopplerThresholdChanged);
    QSignalSpy enabled(&car, &VDXTamsel::enableDopplerChanged);

    car.dopplerSetRoi(item.place(QPointF(100, 100), 39, 30, 0));
    QCOMPARE(car.dopplerResults()->roi(), ROI_int());
    car.dopplerSetRoi(item.place(QPointF(100, 100), 40, 30, 0));
    QCOMPARE(car.dopplerResults()->roi(), (ROI_int{80, 85, 40, 30}));
    car.dopplerSetRoi(item.place(QPointF(600, 300), 1100, 501, 0));
    QCOMPARE(car.dopplerResults()->roi(), ROI_int());
    car.dopplerSetRoi(nullptr);
    QCOMPARE(car.dopplerResults()->roi(), ROI_int());
    car.dopplerSetRoi(item.place(QPointF(100, 100), 40, 30, 0));
    QCOMPARE(zero.count() + threshold.count(), 0);

    car.dopplerSetZeroLine(10);
    QCOMPARE(car.dopplerZeroLine(), 10.0);
    QCOMPARE(zero.count(), 1);
    car.dopplerSetZeroLine(10); // unchanged: nothing
    QCOMPARE(zero.count(), 1);
    car.dopplerSetZeroLine(31); // beyond the ROI: refused, still announced
    QCOMPARE(car.dopplerZeroLine(), 10.0);
    QCOMPARE(zero.count(), 2);
    car.dopplerMoveUpZeroLine();
    QCOMPARE(car.dopplerZeroLine(), 9.5);
    car.dopplerMoveDownZeroLine();
    QCOMPARE(car.dopplerZeroLine(), 10.0);
    QCOMPARE(zero.count(), 4);
    car.dopplerReinit();
    QCOMPARE(car.dopplerZeroLine(), -1.0);
    QCOMPARE(zero.count(), 4);

    car.dopplerSetThreshold(1);
    QCOMPARE(threshold.count(), car.dopplerThreshold() == 1 ? 1 : 0);
    threshold.clear();
    car.dopplerSetThreshold(0); // clamped to 1: no change
    QCOMPARE(threshold.count(), 0);
    car.dopplerSetThreshold(140);
    QCOMPARE(car.dopplerThreshold(), 100);
    QCOMPARE(threshold.count(), 1);

    car.setEnableDoppler(true);
    car.setEnableDoppler(true);
    QCOMPARE(enabled.count(), 1);
    QSignalSpy review(&car, &VDXTamsel::isReviewModeChanged);
    car.setIsReviewMode(true);
    car.setIsReviewMode(true);
    car.setIsReviewMode(false);
    QCOMPARE(review.count(), 2);
}

void TestTamselFrames::diameterControls()
{
    VDXTamsel car;
    Clip c;
    QSignalSpy fps(&car, &VDXTamsel::fpsChanged);
    QSignalSpy threshold(&car, &VDXTamsel::imtAlgoThresholdChanged);
    QCOMPARE(car.fps(), -1.0);
    QCOMPARE(car.imtThreshold(), 50);

    car.setDiameterCalibration(12.5f);
    QCOMPARE(car.carotidResults()->calibration(), 12.5f);
    car.setDiameterRoi(c.roi);
    QCOMPARE(car.carotidResults()->roi().width, int(c.roi->roiWidth()));
    car.setFps(25);
    car.setFps(25); // the same value still restarts and announces
    QCOMPARE(fps.count(), 2);
    QCOMPARE(car.fps(), 25.0);
    QCOMPARE(car.carotidResults()->calibration(), 12.5f);

    car.imtSetAlgoThreshold(70);
    car.imtSetAlgoThreshold(70);
    QCOMPARE(threshold.count(), 1);
    QCOMPARE(car.imtThreshold(), 70);

    // The ROI is a weak reference: once the item is gone null is applied.
    {
        phantom::RoiItem gone;
        car.setDiameterRoi(gone.place(c.roi->roiPosition(), 100, 60, 0));
        QCOMPARE(car.carotidResults()->roi().width, 100);
    }
    car.setDiameterRoi();
    QCOMPARE(car.carotidResults()->roi(), ROI_int());
}

void TestTamselFrames::resetProcessingSignals_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("count");
    QTest::newRow("already 50") << 50 << 1;
    QTest::newRow("changed") << 65 << 2;
}

void TestTamselFrames::resetProcessingSignals()
{
    QFETCH(int, threshold);
    QFETCH(int, count);
    VDXTamsel car;
    Clip c;
    setUp(car, c);
    car.imtSetAlgoThreshold(threshold);
    car.setEnableDoppler(true);
    QSignalSpy spy(&car, &VDXTamsel::imtAlgoThresholdChanged);
    QSignalSpy enabled(&car, &VDXTamsel::enableDopplerChanged);
    car.resetProcessing();
    QCOMPARE(spy.count(), count);
    QCOMPARE(enabled.count(), 0);
    QVERIFY(!car.enableDoppler());
    QCOMPARE(car.imtThreshold(), 50);
    QCOMPARE(car.fps(), -1.0);
    QCOMPARE(car.carotidResults()->calibration(), 0.0f);
    QCOMPARE(c.roi->roiWidth(), 0.0); // the item was reset
}

void TestTamselFrames::wallMarks_data()
{
    QTest::addColumn<int>("measurements"); // -1: no study
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<bool>("painted");
    QTest::newRow("stiffness") << 0 << false << true;
    QTest::newRow("IMT") << 1 << false << true;
    QTest::newRow("stiffness, translucent") << 0 << true << true;
    QTest::newRow("plaque") << 2 << false << false;
    QTest::newRow("Doppler") << 3 << false << false;
    QTest::newRow("no study") << -1 << false << false;
}

void TestTamselFrames::wallMarks()
{
    QFETCH(int, measurements);
    QFETCH(bool, translucent);
    QFETCH(bool, painted);
    QTemporaryDir dir;
    setTranslucent(dir, translucent);

    VDXTamsel car;
    Clip c;
    setUp(car, c);
    if (measurements >= 0)
        studyInMode(car, measurements);
    Results results(car);
    cv::Mat last;
    cv::Mat original;
    const int frames = 12;
    for (int i = 0; i < frames; ++i) {
        original = c.frame(i);
        last = original.clone();
        car.onFrameReceived(last, i / c.clip.fps, true);
    }
    setTranslucent(dir, false);
    QTRY_COMPARE(results.diameter.size(), frames);
    const QVariantMap m = results.diameter.last();
    QCOMPARE(m.value(QStringLiteral("contourLI")).toList().isEmpty(), false); // tracked in every mode

    const int alpha = translucent ? 80 : 255;
    const QPointF centre = m.value(QStringLiteral("fwCentral")).toPointF();
    const QPointF li = m.value(QStringLiteral("contourLI")).toList().first().toPointF();
    const QPointF ma = m.value(QStringLiteral("contourMA")).toList().first().toPointF();
    struct Mark
    {
        QPointF at;
        int r, g, b;
    };
    for (const Mark &mark : {Mark{centre, 255, 0, 0}, Mark{li, 0, 255, 255}, Mark{ma, 255, 0, 0}}) {
        const cv::Vec4b under = pixel(original, mark.at);
        const cv::Vec4b want = painted ? blended(mark.r, mark.g, mark.b, alpha, under) : under;
        QVERIFY2(near(pixel(last, mark.at), want, painted ? 12 : 0),
                 text(pixel(last, mark.at)) + " want " + text(want));
    }
    // The picture a document stores is the last frame as it came in.
    const QImage received = car.receivedFrame();
    QCOMPARE(received.size(), QSize(original.cols, original.rows));
    const cv::Mat bytes(received.height(), received.width(), CV_8UC4, const_cast<uchar *>(received.constBits()),
                        size_t(received.bytesPerLine()));
    QCOMPARE(cv::norm(bytes, original, cv::NORM_INF), 0.0);
}

void TestTamselFrames::reviewMarks_data()
{
    QTest::addColumn<QString>("source");  // "working": the plug-in's own review document, else a study document
    QTest::addColumn<double>("storedAt"); // seconds since the document's start
    QTest::addColumn<bool>("doppler");
    QTest::addColumn<bool>("painted");
    // The frame comes at 1.4 s; the working document starts at 1 s.
    QTest::newRow("working document") << "working" << 0.4 << true << true;
    QTest::newRow("working document, Doppler off") << "working" << 0.4 << false << true;
    QTest::newRow("working document, other frame") << "working" << 0.8 << true << false;
    QTest::newRow("IMT document") << "IMT" << 0.0 << true << true;
    QTest::newRow("IMT document, Doppler off") << "IMT" << 0.0 << false << true;
    QTest::newRow("plaque document") << "Plaque" << 0.0 << true << false;
}

void TestTamselFrames::reviewMarks()
{
    QFETCH(QString, source);
    QFETCH(double, storedAt);
    QFETCH(bool, doppler);
    QFETCH(bool, painted);
    QTemporaryDir dir;
    setTranslucent(dir, false);

    VDXTamsel car;
    car.registerProperties(nullptr);
    const QPointF wall(100, 100), flow(300, 200);
    const QVariantList wallPoints{wall}, flowPoints{flow};
    if (source == QLatin1String("working")) {
        studyInMode(car, 0);
        car.setIsReviewMode(true);
        auto *doc = qobject_cast<VDXCarotidDocumentStiffnessAndIMT *>(car.reviewDoc());
        QVERIFY(doc);
        doc->setEndTime(3.0);
        doc->setMaxDuration(2.0);
        doc->setDopplerEnabled(doppler);
        doc->pointsDiameterLIPtr()->insert(QVariant(wallPoints), storedAt);
        doc->pointsDopplerPtr()->insert(QVariant(flowPoints), storedAt);
    } else {
        StudyEntity *study = studyInMode(car, 1);
        StudyDocument *doc = car.createPluginStudyDocument(source);
        QVERIFY(doc);
        doc->setProperty("id", 7);
        if (auto *imt = qobject_cast<VDXCarotidDocumentIMT *>(doc)) {
            imt->setPointsDiameterLI(wallPoints);
            imt->setPointsDoppler(flowPoints);
            imt->setDopplerEnabled(doppler);
        }
        study->addDocument(doc);
        car.setCurrentReviewDocId(7);
    }

    Results results(car);
    const cv::Mat original(480, 640, CV_8UC4, cv::Scalar(60, 60, 60, 255));
    cv::Mat frame = original.clone();
    car.onFrameReceived(frame, 1.4, true);
    QCoreApplication::processEvents();
    QCOMPARE(results.diameter.size(), 0); // review: nothing tracked

    const cv::Vec4b under = pixel(original, wall);
    const cv::Vec4b wantWall = painted ? blended(0, 255, 255, 255, under) : under;
    const cv::Vec4b wantFlow = painted && doppler ? blended(0, 255, 0, 255, under) : under;
    QVERIFY2(near(pixel(frame, wall), wantWall, 12), text(pixel(frame, wall)) + " want " + text(wantWall));
    QVERIFY2(near(pixel(frame, flow), wantFlow, 12), text(pixel(frame, flow)) + " want " + text(wantFlow));
}

void TestTamselFrames::roiConversions_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("valid");
    QTest::newRow("inside") << QRect(10, 10, 100, 50) << true;
    QTest::newRow("smallest") << QRect(0, 0, 40, 30) << true;
    QTest::newRow("largest") << QRect(0, 0, 400, 400) << true;
    QTest::newRow("narrow") << QRect(10, 10, 39, 50) << false;
    QTest::newRow("low") << QRect(10, 10, 100, 29) << false;
    QTest::newRow("too wide") << QRect(0, 0, 401, 100) << false;
    QTest::newRow("past the right edge") << QRect(400, 10, 100, 50) << false;
    QTest::newRow("above the frame") << QRect(10, -1, 100, 50) << false;
    QTest::newRow("empty") << QRect(0, 0, 0, 0) << false;
}

void TestTamselFrames::roiConversions()
{
    QFETCH(QRect, rect);
    QFETCH(bool, valid);
    QImage image(480, 420, QImage::Format_ARGB32);
    const ImageBGRA view = VDXTamsel::qImageToImageBGRA(image);
    QCOMPARE(view.size.width, 480);
    QCOMPARE(view.size.height, 420);
    QCOMPARE(static_cast<const void *>(view.data), static_cast<const void *>(image.constBits()));
    const ROI_int roi = VDXTamsel::roiFromRect(rect);
    QCOMPARE(VDXTamsel::rectFromRoi(roi), rect);
    QCOMPARE(VDXTamsel::isValidRoi(roi, view), valid);
}

void TestTamselFrames::directReceiverCallsControls()
{
    // A receiver connected directly on the kit's thread calls controls from
    // inside the signal: it must not wait for a mutex its thread holds.
    VDXTamsel car;
    Clip c;
    setUp(car, c);
    std::atomic<int> calls{0};
    connect(
        &car, &VDXTamsel::diameterReady, &car,
        [&](const QVariantMap &) {
            car.restartDiameter();
            car.imtSetAlgoThreshold(55 + calls % 2);
            ++calls;
        },
        Qt::DirectConnection);
    connect(
        &car, &VDXTamsel::dopplerReady, &car,
        [&](const QVariantMap &) {
            car.dopplerReinit();
            car.setEnableDoppler(calls % 2);
        },
        Qt::DirectConnection);
    onWorker([&]() {
        for (int i = 0; i < 5; ++i) {
            cv::Mat f = c.frame(i);
            car.onFrameReceived(f, i / c.clip.fps, true);
        }
    });
    QCOMPARE(calls.load(), 5);
}

void TestTamselFrames::controlsDuringFrames()
{
    VDXTamsel car;
    Clip c;
    setUp(car, c);
    studyInMode(car, 0);
    phantom::RoiItem dopplerItem;
    AbstractROI *dopplerRoi = dopplerItem.place(QPointF(320, 420), 300, 100, 0);
    Results results(car);
    const int frames = 60;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        for (int i = 0; i < frames; ++i) {
            cv::Mat f = c.frame(i % 10);
            car.onFrameReceived(f, i / c.clip.fps, true);
        }
        done = true;
    }));
    thread->start();
    int round = 0;
    while (!done) {
        car.setDiameterCalibration(float(c.clip.pixelsPerMm) + (round % 3) * 0.5f);
        car.imtSetAlgoThreshold(45 + round % 10);
        car.setDiameterRoi(c.roi);
        car.autoSetDiameterROI(c.roi);
        car.restartDiameter();
        car.setEnableDoppler(round % 2);
        car.dopplerSetRoi(dopplerRoi);
        car.dopplerSetZeroLine(float(round % 50));
        car.dopplerMoveUpZeroLine();
        car.dopplerSetThreshold(round % 100);
        car.setStaticAnalysis(round % 2);
        if (round % 7 == 0)
            car.setFps(c.clip.fps);
        QCoreApplication::processEvents();
        ++round;
    }
    QVERIFY(thread->wait(60000));
    QTRY_COMPARE(results.diameter.size(), frames);
    QTRY_COMPARE(results.doppler.size(), frames);
    QVERIFY(round > 0);
}

QTEST_MAIN(TestTamselFrames)
#include "tst_tamsel_frames.moc"
