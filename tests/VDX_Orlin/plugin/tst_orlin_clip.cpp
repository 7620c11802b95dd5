// A short phantom clip encoded as H.264 MP4 and played through the player
// item with the FMD plug-in attached: the diameters it gets from the decoded
// frames against those of the same frames handed over directly.

#include "brachialphantom.h"
#include "vdxorlin.h"

#include "acquisition/acquisitionregistration.h"
#include "acquisition/mdkplayer.h"
#include "graphics/roi_rectangle.h"
#include "video/videoregistration.h"

#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using orlintest::BrachialPhantom;

class TestOrlinClip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playedClipMatchesDirectDelivery();

private:
    // Holds clip.mp4 from initTestCase() until the playing test has read it; the folder is removed
    // with the test object.
    QTemporaryDir m_dir;
};

namespace {

constexpr int kFrames = 50;
constexpr int kFps = 25;
constexpr double kPxPerMm = 10;

double diameterAt(int i)
{
    return 4.0 + 0.28 * (0.5 - 0.5 * std::cos(2 * M_PI * i / kFrames));
}

// Every diameter the plug-in published, by frame number.
struct Collector
{
    // Guards byFrame: the direct connection runs the lambda on whichever thread emits the result,
    // while the test polls count() from its own.
    std::mutex lock;
    std::map<int, double> byFrame;
    void attach(VDXOrlin &orlin)
    {
        QObject::connect(
            &orlin, &VDXOrlin::diameterReady, &orlin,
            [this](const QVariantMap &m) {
                const std::lock_guard<std::mutex> hold(lock);
                // Rounding keeps the frame number right when the time is slightly off: 0.1199 s *
                // 25 = 2.9975 still gives 3, where a cast alone would give 2. A frame shown twice
                // overwrites its own entry, so count() is the number of distinct frames.
                byFrame[int(std::lround(m.value("timestamp").toDouble() * kFps))] = m.value("currDiameter").toDouble();
            },
            Qt::DirectConnection);
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return byFrame.size();
    }
};

// Both plug-in objects are set up through here, so that calibration and region are equal and only
// the frame source differs.
void track(VDXOrlin &orlin, ROI_Rectangle &item)
{
    item.setSize(QSizeF(640, 480));
    item.setData(QPointF(320, 240), QPointF(240, 80), 0);
    orlin.diameterSetCalibration(float(kPxPerMm));
    orlin.diameterSetRoi(&item);
}

} // namespace

void TestOrlinClip::initTestCase()
{
    vdx::registerAcquisitionTypes();
    vdx::registerVideoTypes();
    QVERIFY(m_dir.isValid());
    // The frames as raw BGRA into the encoder, as a scanner's recording would
    // be stored: 4:2:0, a usual quality.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "rawvideo",
                                            "-pix_fmt",
                                            "bgra",
                                            "-s",
                                            "640x480",
                                            "-r",
                                            QString::number(kFps),
                                            "-i",
                                            "-",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "ultrafast",
                                            "-crf",
                                            "18",
                                            "-pix_fmt",
                                            "yuv420p",
                                            m_dir.filePath("clip.mp4")});
    QVERIFY(ffmpeg.waitForStarted());
    BrachialPhantom phantom;
    phantom.pxPerMm = kPxPerMm;
    cv::Mat f;
    for (int i = 0; i < kFrames; ++i) {
        phantom.render(diameterAt(i), f);
        // Sends the frame in one piece, 640 * 480 * 4 = 1228800 bytes. This needs a matrix without
        // gaps between rows, which is what create() in render() allocates. The size must agree
        // with the one given to ffmpeg, since raw video carries no header.
        ffmpeg.write(reinterpret_cast<const char *>(f.data), qint64(f.total() * f.elemSize()));
        // write() only queues the bytes and no event loop is running here, so the wait is what
        // pushes them into the pipe.
        QVERIFY(ffmpeg.waitForBytesWritten(10000));
    }
    // End of input is what tells ffmpeg to finish the file; without it the process would go on
    // waiting for frames and the next wait would time out.
    ffmpeg.closeWriteChannel();
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
}

// Collects reference diameters by calling onFrameReceived() itself, then lets the player feed a
// second plug-in object from the encoded clip, and compares the two frame by frame.
void TestOrlinClip::playedClipMatchesDirectDelivery()
{
    // Direct delivery of the very frames.
    VDXOrlin direct;
    ROI_Rectangle directItem;
    track(direct, directItem);
    Collector want;
    want.attach(direct);
    BrachialPhantom phantom;
    phantom.pxPerMm = kPxPerMm;
    cv::Mat f;
    for (int i = 0; i < kFrames; ++i) {
        phantom.render(diameterAt(i), f);
        direct.onFrameReceived(f, double(i) / kFps, true);
    }
    // The collector is connected directly, so each result must be stored by the time its frame
    // call returns; no waiting is needed here.
    QCOMPARE(int(want.count()), kFrames);

    // The clip through the player.
    QQuickWindow window;
    window.resize(640, 480);
    auto *player = new MdkPlayer(window.contentItem());
    player->setSize(QSizeF(640, 480));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VDXOrlin played;
    ROI_Rectangle playedItem;
    track(played, playedItem);
    Collector got;
    // Connected before the player gets the plug-in and the source, so that the first decoded frame
    // is not missed.
    got.attach(played);
    player->setPlugin(&played);
    player->setSource(QUrl::fromLocalFile(m_dir.filePath("clip.mp4")).toString());
    player->stopMdk();
    player->resetMdk();
    player->loadSourceMdk();
    // A first result shows that the clip is loaded and its frames reach the plug-in; only then is
    // playback started.
    QTRY_VERIFY_WITH_TIMEOUT(got.count() >= 1, 10000);
    player->playMdk();
    // Waits for 50 different frame numbers, so repeats of one frame cannot satisfy it.
    QTRY_VERIFY_WITH_TIMEOUT(got.count() >= size_t(kFrames), 30000);
    player->stopMdk();

    std::vector<double> diffs;
    for (int i = 0; i < kFrames; ++i) {
        // Checked before the lookup, because operator[] on a map would quietly insert 0 for a
        // frame that is not there.
        QVERIFY2(got.byFrame.count(i), qPrintable(QString("frame %1 not played").arg(i)));
        diffs.push_back(std::abs(got.byFrame[i] - want.byFrame[i]));
    }
    std::sort(diffs.begin(), diffs.end());
    // With 50 values this is element 25, the upper of the two in the middle.
    const double median = diffs[diffs.size() / 2];
    const double worst = diffs.back();
    qInfo("decoded vs direct: median %.4f mm, largest %.4f mm over %d frames", median, worst, kFrames);
    // The compression moves the edges by a fraction of a pixel (0.1 mm here).
    QVERIFY2(median < 0.02 && worst < 0.05, qPrintable(QString("%1 / %2").arg(median).arg(worst)));
}

QTEST_MAIN(TestOrlinClip)
#include "tst_orlin_clip.moc"
