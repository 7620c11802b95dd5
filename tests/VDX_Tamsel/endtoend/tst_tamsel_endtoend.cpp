// A short phantom clip through the real frame path: written as MP4 by the
// ffmpeg program, played by the player item into the carotid plug-in object.
// Every frame arrives once with its time, and the diameters follow those of
// the same frames handed over directly, within what the compression changes.

#include "carotidphantom.h"
#include "clipmeasure.h"
#include "vdxtamsel.h"

#include "acquisition/acquisitionregistration.h"
#include "acquisition/mdkplayer.h"
#include "model/studyentity.h"
#include "model/vdxmodel.h"

#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kFrames = 50;

phantom::CarotidClip clip()
{
    phantom::CarotidClip c;
    c.speckle = 0.1;
    c.tilt = 3;
    return c;
}

bool writeClip(const QString &path, const phantom::CarotidClip &c)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                  QStringLiteral("%1x%2").arg(c.width).arg(c.height), "-r", QString::number(c.fps), "-i", "-",
                  "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p", path});
    if (!ffmpeg.waitForStarted())
        return false;
    for (int i = 0; i < kFrames; ++i) {
        const cv::Mat f = phantom::renderCarotid(c, i / c.fps);
        ffmpeg.write(reinterpret_cast<const char *>(f.data), qint64(f.total() * f.elemSize()));
        ffmpeg.waitForBytesWritten(-1);
    }
    ffmpeg.closeWriteChannel();
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

struct Tracked
{
    QList<double> times;
    QList<double> diameters;
};

void setUp(VDXTamsel &car, phantom::CarotidClip &c, phantom::RoiItem &item)
{
    car.registerProperties(nullptr);
    auto *study = new StudyEntity;
    study->setMeasurements(0);
    car.setCurrentStudy(study);
    car.setDiameterCalibration(float(c.pixelsPerMm));
    car.setDiameterRoi(phantom::vesselRoi(item, c));
    car.setFps(c.fps);
}

void collect(VDXTamsel &car, Tracked &out)
{
    QObject::connect(&car, &VDXTamsel::diameterReady, &car, [&out](const QVariantMap &m) {
        out.times << m.value(QStringLiteral("timestamp")).toDouble();
        out.diameters << m.value(QStringLiteral("unfilteredDiameter")).toDouble();
    });
}

} // namespace

class TestTamselEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

private slots:
    void playedClip();
};

void TestTamselEndToEnd::playedClip()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg missing");
    vdx::registerAcquisitionTypes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phantom.mp4"));
    phantom::CarotidClip c = clip();
    QVERIFY(writeClip(path, c));

    // Direct delivery of the same frames, as the reference.
    Tracked direct;
    {
        VDXTamsel car;
        phantom::CarotidClip cc = clip();
        phantom::RoiItem item;
        setUp(car, cc, item);
        collect(car, direct);
        for (int i = 0; i < kFrames; ++i) {
            cv::Mat f = phantom::renderCarotid(clip(), i / cc.fps);
            car.onFrameReceived(f, i / cc.fps, true);
        }
        QCoreApplication::processEvents();
    }
    QCOMPARE(direct.times.size(), kFrames);

    QQuickWindow window;
    window.resize(c.width, c.height);
    auto *player = new MdkPlayer(window.contentItem());
    player->setSize(QSizeF(c.width, c.height));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    VDXTamsel car;
    phantom::CarotidClip pc = clip();
    phantom::RoiItem item;
    setUp(car, pc, item);
    Tracked played;
    collect(car, played);
    player->setPlugin(&car);
    player->setSource(QUrl::fromLocalFile(path).toString());
    player->stopMdk();
    player->resetMdk();
    player->loadSourceMdk();
    QTRY_COMPARE_WITH_TIMEOUT(played.times.size(), 1, 20000);
    QTRY_VERIFY(player->isPausedMdk());
    player->playMdk();
    QTRY_COMPARE_WITH_TIMEOUT(played.times.size(), kFrames, 30000);
    QTest::qWait(200);
    QCOMPARE(played.times.size(), kFrames);

    double worst = 0;
    int compared = 0;
    for (int i = 0; i < kFrames; ++i) {
        QVERIFY2(std::abs(played.times[i] - i / c.fps) < 1e-6, qPrintable(QString::number(played.times[i])));
        if (!VDXModel::isValid(direct.diameters[i]) || !VDXModel::isValid(played.diameters[i]))
            continue;
        worst = std::max(worst, std::abs(played.diameters[i] - direct.diameters[i]));
        ++compared;
    }
    qInfo("diameter after compression: %d frames compared, largest difference %.4f mm", compared, worst);
    QVERIFY(compared > kFrames - 5);
    QVERIFY2(worst < 0.05, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestTamselEndToEnd)
#include "tst_tamsel_endtoend.moc"
