// The FMD plug-in object: identity, limits, factories, settings file, the
// controls of both trackers, and the frame path: results from any thread,
// invalid frames, review of a stored document, the automatic region,
// profiling and translucent overlays.

#include "brachialphantom.h"
#include "orlinswitches.h"
#include "vdxorlin.h"

#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"

#include "graphics/roi_rectangle.h"
#include "model/studyentity.h"
#include "services/profilingmanager.h"
#include "storage/configmap.h"
#include "storage/datadirs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

using orlintest::BrachialPhantom;

using orlintest::setSwitches;

class TestOrlinPlugin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void identity_data();
    void identity();
    void limits_data();
    void limits();
    void factories();
    void settings();
    void calibrationControls_data();
    void calibrationControls();
    void roiControls_data();
    void roiControls();
    void dopplerControls();
    void resetProcessingSignals();
    void framesFromAnyThread();
    void invalidFrame();
    void review();
    void autoRoi();
    void profilingAndTranslucentPoints();

private:
    // Folder of the config.json that setSwitches() rewrites; it lasts for the whole test object.
    QTemporaryDir m_config;
};

namespace {

// A region item over a 640 x 480 frame.
std::unique_ptr<ROI_Rectangle> roiItem(double cx, double cy, double w, double h)
{
    auto item = std::make_unique<ROI_Rectangle>();
    item->setSize(QSizeF(640, 480));
    // All at once: an item without size refuses a width or a height alone.
    item->setData(QPointF(cx, cy), QPointF(w, h), 0);
    return item;
}

// A plug-in ready to track the phantom at 10 px/mm.
void prepare(VDXOrlin &orlin, ROI_Rectangle &item)
{
    orlin.diameterSetCalibration(10);
    orlin.diameterSetRoi(&item);
}

// Frames are BGRA, so pure cyan is blue 255, green 255, red 0; alpha is not looked at. Note that
// at() takes the row first, hence y before x.
bool isCyan(const cv::Mat &f, int x, int y)
{
    const cv::Vec4b p = f.at<cv::Vec4b>(y, x);
    return p[0] == 255 && p[1] == 255 && p[2] == 0;
}

} // namespace

// Qt Test runs this before each test function and each data row. Every test thus starts with no
// switches set, even when an earlier one failed before putting its own back.
void TestOrlinPlugin::init()
{
    setSwitches(m_config, {});
}

// The second column is the number of document types offered for a file extension. "Mov" checks
// that mixed case is accepted, and an empty extension counts like a video; the still image formats
// offer none.
void TestOrlinPlugin::identity_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("types");
    QTest::newRow("mp4") << "mp4" << 2;
    QTest::newRow("Mov") << "Mov" << 2;
    QTest::newRow("no extension") << "" << 2;
    QTest::newRow("png") << "png" << 0;
    QTest::newRow("jpg") << "jpg" << 0;
}

void TestOrlinPlugin::identity()
{
    QFETCH(QString, ext);
    QFETCH(int, types);
    VDXOrlin orlin;
    QCOMPARE(orlin.getPluginDocumentTypes(ext).size(), types);
    QCOMPARE(orlin.getPluginCode(), QStringLiteral("Orlin_5"));
    QCOMPARE(orlin.getPluginReviewQMLFile("fmd"), QString());
    QCOMPARE(orlin.getPluginReviewQMLFile("Vasodilation"),
             QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Review_Vasodilation.qml"));
    QCOMPARE(orlin.documentTypeFMD(), QStringLiteral("FMD"));
    QCOMPARE(orlin.documentTypeGTN(), QStringLiteral("Vasodilation"));
}

void TestOrlinPlugin::limits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // The type of each value is part of the expectation, because limits() compares metatypes too:
    // 3.0 stands for a double property and 40 for an int, and writing 3 for 3.0 would fail.
    const QList<QPair<const char *, QVariant>> table = {
        {"diameterCalibrationMin", 3.0},   {"diameterCalibrationMax", 100.0},  {"diameterRoiMinWidth", 40},
        {"diameterRoiMinHeight", 30},      {"diameterRoiMaxWidth", 400},       {"diameterRoiMaxHeight", 400},
        {"dopplerCalibrationXMin", 30.0},  {"dopplerCalibrationXMax", 500.0},  {"dopplerCalibrationYMin", 0.1},
        {"dopplerCalibrationYMax", 5.0},   {"dopplerRoiMinWidth", 40},         {"dopplerRoiMinHeight", 30},
        {"dopplerRoiMaxWidth", 1100},      {"dopplerRoiMaxHeight", 500},       {"systolicPressureMinValue", 70},
        {"systolicPressureMaxValue", 200}, {"diastolicPressureMinValue", 50},  {"diastolicPressureMaxValue", 120},
        {"baselineTimeMinFMD", 5},         {"baselineTimeAlertFMD", 20},       {"baselineTimeMaxFMD", 180},
        {"baselineTimeDefaultFMD", 60},    {"ischemiaTimeMinFMD", 0},          {"ischemiaTimeAlertFMD", 0},
        {"ischemiaTimeMaxFMD", 420},       {"ischemiaTimeDefaultFMD", 300},    {"vasodilationTimeMinFMD", 5},
        {"vasodilationTimeAlertFMD", 120}, {"vasodilationTimeMaxFMD", 1200},   {"vasodilationTimeDefaultFMD", 240},
        {"baselineTimeMinGTN", 5},         {"baselineTimeAlertGTN", 20},       {"baselineTimeMaxGTN", 300},
        {"baselineTimeDefaultGTN", 60},    {"vasodilationTimeMinGTN", 5},      {"vasodilationTimeAlertGTN", 1},
        {"vasodilationTimeMaxGTN", 1500},  {"vasodilationTimeDefaultGTN", 240}};
    for (const auto &[name, value] : table)
        QTest::newRow(name) << QString::fromLatin1(name) << value;
}

void TestOrlinPlugin::limits()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    VDXOrlin orlin;
    // The property is looked up by name at run time, so a renamed or removed one gives an invalid
    // QVariant. The check that follows then reports the name.
    const QVariant got = orlin.property(name.toLatin1());
    QVERIFY2(got.isValid(), qPrintable(name));
    QCOMPARE(got.metaType(), value.metaType());
    QCOMPARE(got, value);
}

void TestOrlinPlugin::factories()
{
    VDXOrlin orlin;
    // The caller owns what the factory returns, hence the unique_ptr. The quint32 cast selects the
    // overload by number; the QString one is tried further down.
    std::unique_ptr<StudyDocument> fmd(orlin.createPluginStudyDocument(quint32(0x5DDE6BC4)));
    std::unique_ptr<StudyDocument> gtn(orlin.createPluginStudyDocument(quint32(0xD013A737)));
    QVERIFY(qobject_cast<VDXFMDDocumentFMD *>(fmd.get()));
    QVERIFY(qobject_cast<VDXFMDDocumentGTN *>(gtn.get()));
    // A number or a type name that the plug-in does not serve gives a null pointer, not a default
    // document.
    QVERIFY(!orlin.createPluginStudyDocument(quint32(0x1502BA36)));
    std::unique_ptr<StudyDocument> byType(orlin.createPluginStudyDocument(QStringLiteral("Vasodilation")));
    QVERIFY(qobject_cast<VDXFMDDocumentGTN *>(byType.get()));
    QVERIFY(!orlin.createPluginStudyDocument(QStringLiteral("IMT")));
}

void TestOrlinPlugin::settings()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QString root = storage::getDataDirPath();
    // Deletes the whole data folder, so that the first read below finds no settings file and must
    // answer with the default height of 8.
    QDir(root).removeRecursively();
    VDXOrlin orlin;
    QSignalSpy changed(&orlin, &VDXOrlin::settingsChanged);
    const QString path = root + QStringLiteral("/Orlin_5.cfg");
    QCOMPARE(orlin.getPluginSettings().value("bmodeRoiHeight").toInt(), 8);

    // The folder is made when missing.
    QVariantMap map{{"plugin", "Orlin_5"}, {"bmodeRoiWidth", 12}, {"version", "4.0"}};
    QVERIFY(orlin.setPluginSettings(map));
    QCOMPARE(changed.count(), 1);
    QVERIFY(QFile::exists(path));
    // The saved map has no bmodeRoiHeight. The read keeps the saved width of 12, supplies 8 for
    // the height, and reports version 5.0 in place of the saved 4.0.
    QVariantMap read = orlin.getPluginSettings();
    QCOMPARE(read.value("bmodeRoiWidth").toInt(), 12);
    QCOMPARE(read.value("bmodeRoiHeight").toInt(), 8);
    QCOMPARE(read.value("version").toString(), QStringLiteral("5.0"));

    // With the height present as well, the saved version 4.0 comes back as it was.
    map.insert("bmodeRoiHeight", 9);
    QVERIFY(orlin.setPluginSettings(map));
    QCOMPARE(orlin.getPluginSettings().value("version").toString(), QStringLiteral("4.0"));

    // Another plug-in's map is refused and the file kept.
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // Refused both with another plug-in's name and with no name at all. The signal count stays at
    // 2, from the two successful saves, and the file is compared byte for byte.
    QVERIFY(!orlin.setPluginSettings({{"plugin", "Tamsel_5"}, {"bmodeRoiWidth", 1}}));
    QVERIFY(!orlin.setPluginSettings({{"bmodeRoiWidth", 1}}));
    QCOMPARE(changed.count(), 2);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    after.close();

    orlin.resetPluginSettings();
    QVERIFY(!QFile::exists(path));
    // The width is back to the default of 10 instead of the saved 12, since the reset removed the
    // file.
    QCOMPARE(orlin.getPluginSettings().value("bmodeRoiWidth").toInt(), 10);
    QDir(root).removeRecursively();
}

// The limits 3 and 100 are themselves accepted. A value outside them is stored as 0, which also
// drops the calibration of 10 set beforehand, and does not restart the tracker.
void TestOrlinPlugin::calibrationControls_data()
{
    QTest::addColumn<float>("calib");
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("restarted");
    QTest::newRow("2.5") << 2.5f << 0.0f << false;
    QTest::newRow("3") << 3.0f << 3.0f << true;
    QTest::newRow("100") << 100.0f << 100.0f << true;
    QTest::newRow("120") << 120.0f << 0.0f << false;
}

void TestOrlinPlugin::calibrationControls()
{
    QFETCH(float, calib);
    QFETCH(float, stored);
    QFETCH(bool, restarted);
    VDXOrlin orlin;
    auto item = roiItem(320, 240, 200, 80);
    prepare(orlin, *item);
    BrachialPhantom phantom;
    cv::Mat f = phantom.frame(4.0);
    orlin.onFrameReceived(f, 0.0, true);
    // The first frame has used up the pending initialisation, so finding it pending again below
    // can only come from the new calibration.
    QVERIFY(!orlin.diameterResults()->initPending());
    orlin.diameterSetCalibration(calib);
    QCOMPARE(orlin.diameterResults()->calibration(), stored);
    QCOMPARE(orlin.diameterResults()->initPending(), restarted);
}

void TestOrlinPlugin::roiControls_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("stored"); // the tracker's region width, 0 when cleared
    QTest::newRow("200 wide") << 200.0 << 200;
    QTest::newRow("450 wide: stored, tracker refuses frames") << 450.0 << 450;
    QTest::newRow("30 wide") << 30.0 << 0;
}

// Three outcomes for one region width: 200 is stored and tracked, 450 is stored although it
// exceeds the diameter limit of 400 and yields no contour, and 30 is under the minimum of 40 and
// clears the region. The Doppler tracker is expected to store the same widths.
void TestOrlinPlugin::roiControls()
{
    QFETCH(double, width);
    QFETCH(int, stored);
    VDXOrlin orlin;
    orlin.diameterSetCalibration(10);
    auto item = roiItem(320, 240, width, 80);
    orlin.diameterSetRoi(item.get());
    QCOMPARE(orlin.diameterResults()->roi().width, stored);
    orlin.dopplerSetRoi(item.get());
    QCOMPARE(orlin.dopplerResults()->roi().width, stored);
    QSignalSpy ready(&orlin, &VDXOrlin::diameterReady);
    BrachialPhantom phantom;
    cv::Mat f = phantom.frame(4.0);
    orlin.onFrameReceived(f, 1.5, true);
    // A result is published even when nothing could be tracked; it carries the frame's time and an
    // empty contour.
    QCOMPARE(ready.count(), 1);
    const QVariantMap map = ready.at(0).at(0).toMap();
    QCOMPARE(map.value("timestamp").toDouble(), 1.5);
    QCOMPARE(map.value("contour1").toList().isEmpty(), stored != 200);
    // A deleted item reads as none.
    item.reset();
    orlin.diameterSetRoi(nullptr);
    QCOMPARE(orlin.diameterResults()->roi().width, 0);
}

void TestOrlinPlugin::dopplerControls()
{
    VDXOrlin orlin;
    orlin.dopplerSetCalibration(QPointF(30, 0.1));
    orlin.dopplerSetCalibration(QPointF(29.9, 1));
    QSignalSpy threshold(&orlin, &VDXOrlin::dopplerThresholdChanged);
    QSignalSpy zero(&orlin, &VDXOrlin::dopplerZeroLineChanged);
    QSignalSpy enable(&orlin, &VDXOrlin::enableDopplerChanged);
    // 150 is cut to 100, so setting 100 afterwards changes nothing and the signal count stays at
    // 1.
    orlin.setProperty("dopplerThreshold", 150);
    QCOMPARE(orlin.property("dopplerThreshold").toInt(), 100);
    orlin.setProperty("dopplerThreshold", 100);
    QCOMPARE(threshold.count(), 1);
    orlin.dopplerMoveUpZeroLine();
    orlin.dopplerMoveUpZeroLine();
    QCOMPARE(zero.count(), 2);
    // Doppler starts switched off, so setting it to false is no change and must not signal. The
    // zero line behaves alike below: setting its present value leaves the count at 2.
    orlin.setEnableDoppler(false);
    QCOMPARE(enable.count(), 0);
    orlin.setEnableDoppler(true);
    QCOMPARE(enable.count(), 1);
    const double line = orlin.dopplerZeroLine();
    orlin.dopplerSetZeroLine(float(line));
    QCOMPARE(zero.count(), 2);
}

// After a reset the Doppler signal is sent once even though Doppler was never switched on. The
// reset also reaches the caller's region item, whose width becomes 0, besides the tracker's own
// calibration and region.
void TestOrlinPlugin::resetProcessingSignals()
{
    VDXOrlin orlin;
    auto item = roiItem(320, 240, 200, 80);
    prepare(orlin, *item);
    QSignalSpy enable(&orlin, &VDXOrlin::enableDopplerChanged);
    orlin.resetProcessing();
    QCOMPARE(enable.count(), 1);
    QCOMPARE(orlin.diameterResults()->calibration(), 0.0f);
    QCOMPARE(orlin.diameterResults()->roi().width, 0);
    QCOMPARE(item->roiWidth(), 0.0);
}

// Feeds frames from a worker thread while the GUI thread keeps using the controls, then checks
// that no result was lost and that the diameter tracker was never restarted.
void TestOrlinPlugin::framesFromAnyThread()
{
    VDXOrlin orlin;
    auto item = roiItem(320, 240, 200, 80);
    prepare(orlin, *item);
    QSignalSpy ready(&orlin, &VDXOrlin::diameterReady);
    QSignalSpy doppler(&orlin, &VDXOrlin::dopplerReady);
    BrachialPhantom phantom;
    // A receiver on the frame thread may use the controls: results are
    // announced after the frame's lock is released.
    connect(
        &orlin, &VDXOrlin::diameterReady, &orlin,
        [&orlin](const QVariantMap &) { orlin.diameterGetMeanBufferLength(); }, Qt::DirectConnection);
    auto dopplerItem = roiItem(320, 400, 400, 120);
    QThread worker;
    // The feeder has no parent, as moveToThread() requires. Being the context object of
    // invokeMethod(), it makes the functor run on the worker thread.
    QObject feeder;
    feeder.moveToThread(&worker);
    worker.start();
    // Written by the worker and read by the control loop, so it has to be atomic.
    std::atomic<bool> done{false};
    constexpr int kFrames = 40;
    QMetaObject::invokeMethod(
        &feeder,
        [&]() {
            cv::Mat f;
            for (int i = 0; i < kFrames; ++i) {
                phantom.render(4.0, f);
                orlin.onFrameReceived(f, i / 25.0, true);
            }
            done = true;
        },
        Qt::QueuedConnection);
    // The screen's controls meanwhile, on this (GUI) thread; none of these
    // restarts the diameter tracker.
    for (int i = 0; !done; ++i) {
        orlin.setDopplerThreshold(i % 2 ? 40 : 60);
        orlin.dopplerSetCalibration(QPointF(100, 1));
        orlin.dopplerSetRoi(dopplerItem.get());
        orlin.setEnableDoppler(i % 2);
        orlin.dopplerMoveUpZeroLine();
        orlin.dopplerPwVelocityBufferRestart();
        orlin.diameterGetMeanBufferLength();
    }
    // The functor uses this function's locals by reference, so the worker must have ended before
    // they are read below or go out of scope.
    worker.quit();
    worker.wait();
    cv::Mat f = phantom.frame(4.0);
    // The worker's last frame was at 39 / 25 = 1.56 s. A last result stamped 0.44 therefore
    // belongs to this frame, which is delivered on the GUI thread.
    orlin.onFrameReceived(f, 0.44, true);
    // One result of each kind per frame, 40 + 1, whether Doppler happened to be on or off at that
    // moment.
    QCOMPARE(ready.count(), kFrames + 1);
    QCOMPARE(doppler.count(), kFrames + 1);
    const QVariantMap last = ready.last().at(0).toMap();
    QCOMPARE(last.value("timestamp").toDouble(), 0.44);
    // At 10 px/mm the tolerance of 0.15 mm is 1.5 pixels.
    QVERIFY(std::abs(last.value("currDiameter").toFloat() - 4.0f) < 0.15f);
    // A restart by one of the controls would have emptied the buffer, so the full 41 entries show
    // that there was none.
    QCOMPARE(orlin.diameterGetMeanBufferLength(), kFrames + 1);
    // The wall points were painted into the caller's frame.
    const QPointF p = last.value("contour2").toList().at(10).toPointF();
    QVERIFY(isCyan(f, int(p.x()), int(p.y())));
}

// A frame flagged as invalid still produces both results, with its time but without measurements,
// and its pixels are left alone.
void TestOrlinPlugin::invalidFrame()
{
    VDXOrlin orlin;
    auto item = roiItem(320, 240, 200, 80);
    prepare(orlin, *item);
    QSignalSpy ready(&orlin, &VDXOrlin::diameterReady);
    QSignalSpy doppler(&orlin, &VDXOrlin::dopplerReady);
    BrachialPhantom phantom;
    cv::Mat f = phantom.frame(4.0);
    const cv::Mat before = f.clone();
    // Announced before the call because Qt Test fails the test if an expected message never
    // arrives.
    QTest::ignoreMessage(QtDebugMsg, "Unable to convert frame");
    orlin.onFrameReceived(f, 2.0, false);
    const QVariantMap map = ready.at(0).at(0).toMap();
    QVERIFY(map.value("contour1").toList().isEmpty());
    QCOMPARE(map.value("nwCentral").toPointF(), QPointF(0, 0));
    QCOMPARE(map.value("currDiameter").toFloat(), float(VDXModel::kNullValue));
    QCOMPARE(map.value("timestamp").toDouble(), 2.0);
    QCOMPARE(doppler.at(0).at(0).toMap().value("timestamp").toDouble(), 2.0);
    // The infinity norm is the largest difference in any channel of any pixel, so 0 means the
    // frame is untouched.
    QCOMPARE(cv::norm(f, before, cv::NORM_INF), 0.0);
    // An empty frame, a region outside it: cleared results, no crash.
    cv::Mat empty;
    QTest::ignoreMessage(QtWarningMsg, "Frame is empty. Cannot draw on it.");
    orlin.onFrameReceived(empty, 3.0, true);
    QCOMPARE(ready.count(), 2);
}

// With a stored document selected, frames are not measured; the points saved for the frame's time
// are drawn into it instead.
void TestOrlinPlugin::review()
{
    VDXOrlin orlin;
    auto *study = new StudyEntity();
    auto *doc = new VDXFMDDocumentFMD();
    TimedList points;
    // One list per frame at 25 frames per second: the first belongs to time 0, the second to 1/25
    // s.
    points.append(QVariantList{QPointF(100, 100), QPointF(110, 100)});
    points.append(QVariantList{QPointF(200, 200)});
    doc->setPointsDiameter(points);
    TimedList doppler;
    doppler.append(QVariantList{QPointF(300, 300)});
    doc->setPointsDoppler(doppler);
    study->addDocument(doc);
    // The row number 12 given here is the one setCurrentReviewDocId() selects below.
    doc->setRowIdentity(12, -1, QStringLiteral("D1"), QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
    orlin.setCurrentStudy(study);
    orlin.setCurrentReviewDocId(12);
    QSignalSpy ready(&orlin, &VDXOrlin::diameterReady);

    cv::Mat f(480, 640, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    orlin.onFrameReceived(f, 0.0, true);
    QVERIFY(isCyan(f, 100, 100) && isCyan(f, 110, 100));
    QVERIFY(!isCyan(f, 200, 200));
    // Doppler off: no Doppler points.
    QCOMPARE(f.at<cv::Vec4b>(300, 300)[1], uchar(0));
    f.setTo(cv::Scalar(0, 0, 0, 255));
    orlin.onFrameReceived(f, 1 / 25.0, true);
    QVERIFY(isCyan(f, 200, 200));
    // Past the stored lists nothing is drawn.
    f.setTo(cv::Scalar(0, 0, 0, 255));
    orlin.onFrameReceived(f, 10.0, true);
    // reshape(1) spreads the four channels side by side, so every byte is counted. On a black
    // opaque frame only the alpha bytes are non-zero, one per pixel; each cyan pixel would add two
    // more.
    QCOMPARE(cv::countNonZero(f.reshape(1) != 0), 640 * 480);
    // Four review frames or fewer, none announced: drawing stored points must not look like a new
    // measurement.
    QCOMPARE(ready.count(), 0);

    doc->setDopplerEnabled(true);
    orlin.onFrameReceived(f, 0.0, true);
    QVERIFY(f.at<cv::Vec4b>(300, 300)[1] > 200); // green Doppler point
    // The plug-in is made to let go of the study before the study is deleted.
    orlin.setCurrentStudy(nullptr);
    delete study;
}

// The tracker has to centre the region on the vessel by itself: from y = 252 to within 2 px of the
// phantom's 240, with x left where it was.
void TestOrlinPlugin::autoRoi()
{
    VDXOrlin orlin;
    // The region starts 12 px below the vessel's centre, both walls inside.
    auto item = roiItem(320, 252, 200, 80);
    orlin.diameterSetCalibration(10);
    orlin.diameterAutoSetROI(item.get());
    BrachialPhantom phantom;
    cv::Mat f = phantom.frame(4.0);
    orlin.onFrameReceived(f, 0.0, true);
    // The item is moved on its own thread, after the frame.
    QTRY_VERIFY2(std::abs(item->roiPosition().y() - 240) <= 2, qPrintable(QString::number(item->roiPosition().y())));
    QCOMPARE(item->roiPosition().x(), 320.0);
}

void TestOrlinPlugin::profilingAndTranslucentPoints()
{
    ProfilingManager::init(nullptr);
    // setSwitches() writes the file anew each time, so both switches must go into a single call.
    setSwitches(m_config, {{"ENABLE_PROFILING", true}, {"TRANSPARENT_OVERLAY", true}});
    VDXOrlin orlin;
    auto item = roiItem(320, 240, 200, 80);
    prepare(orlin, *item);
    QSignalSpy ready(&orlin, &VDXOrlin::diameterReady);
    BrachialPhantom phantom;
    cv::Mat f = phantom.frame(4.0);
    orlin.onFrameReceived(f, 0.0, true);
    QVERIFY(profilingManager()->getProfileData0() > 0);
    // The same wall point that framesFromAnyThread() finds in pure cyan when the overlay is
    // opaque.
    const QPointF p = ready.at(0).at(0).toMap().value("contour2").toList().at(10).toPointF();
    const cv::Vec4b px = f.at<cv::Vec4b>(int(p.y()), int(p.x()));
    // Blended, not pure cyan.
    QVERIFY(!isCyan(f, int(p.x()), int(p.y())));
    // The phantom is grey, with equal colour bytes, so blue above red shows that the point was
    // painted, only not at full strength.
    QVERIFY(px[0] > px[2]);
    setSwitches(m_config, {});
    ProfilingManager::uninit();
}

QTEST_MAIN(TestOrlinPlugin)
#include "tst_orlin_plugin.moc"
