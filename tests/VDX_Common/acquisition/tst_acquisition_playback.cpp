// The player item in a real window (Xvfb, Mesa): files, still images and a
// generated live source played through the media kit, the frames the plug-in
// and the recorder get, the seeks and steps, and what the window shows.

#include "../fakes/frameplugin.h"
#include "../video/mediatools.h"
#include "acquisition/acquisitionregistration.h"
#include "acquisition/mdkplayer.h"
#include "playertools.h"
#include "storage/configmap.h"
#include "video/mdkencoder.h"
#include "video/videoregistration.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/private/qhooks_p.h>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <unordered_set>

namespace {

// A window with one player filling it, shown and drawn once so that the
// player's framebuffer exists before anything is loaded.
struct PlayerWindow
{
    explicit PlayerWindow(QSize size = QSize(160, 120))
    {
        window.resize(size);
        player = new MdkPlayer(window.contentItem());
        player->setSize(size);
        window.show();
    }
    bool ready()
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        return swapped.count() > 0 || swapped.wait(5000);
    }
    QImage grab() { return window.grabWindow(); }

    QQuickWindow window;
    MdkPlayer *player = nullptr;
};

// Signals of the player noted in the order they come, from any thread.
struct SignalLog
{
    void watch(MdkPlayer *p)
    {
        const auto note = [this](const char *name) {
            return [this, name] {
                std::lock_guard<std::mutex> lock(m);
                names.append(QLatin1String(name));
            };
        };
        QObject::connect(p, &MdkPlayer::frameSizeChanged, p, note("frameSize"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::videoFpsChanged, p, note("videoFps"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::durationChanged, p, note("duration"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::initialized, p, note("initialized"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::seeked, p, note("seeked"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::steppedForward, p, note("steppedForward"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::steppedBackward, p, note("steppedBackward"), Qt::DirectConnection);
        QObject::connect(p, &MdkPlayer::refreshed, p, note("refreshed"), Qt::DirectConnection);
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(m);
        QStringList out = names;
        names.clear();
        return out;
    }
    int count(const QString &name)
    {
        std::lock_guard<std::mutex> lock(m);
        return int(names.count(name));
    }

    std::mutex m;
    QStringList names;
};

// The objects made while it watches that are not destroyed yet, in any
// thread, through QtCore's object hooks.
class ObjectWatch
{
public:
    ObjectWatch()
    {
        s_previousAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
        s_previousRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~ObjectWatch()
    {
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(s_previousAdd);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(s_previousRemove);
        std::lock_guard<std::mutex> lock(s_lock);
        s_made.clear();
    }
    size_t alive() const
    {
        std::lock_guard<std::mutex> lock(s_lock);
        return s_made.size();
    }

private:
    static void added(QObject *o)
    {
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_made.insert(o);
        }
        if (s_previousAdd)
            s_previousAdd(o);
    }
    static void removed(QObject *o)
    {
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_made.erase(o);
        }
        if (s_previousRemove)
            s_previousRemove(o);
    }
    static inline std::mutex s_lock;
    static inline std::unordered_set<QObject *> s_made;
    static inline QHooks::AddQObjectCallback s_previousAdd = nullptr;
    static inline QHooks::RemoveQObjectCallback s_previousRemove = nullptr;
};

// A plug-in whose results go to the screen as the real plug-ins' do: queued
// to the GUI thread, where the screen takes each one in.
class ResultPlugin : public FramePlugin
{
public:
    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override
    {
        FramePlugin::onFrameReceived(img, timestamp, bValid);
        const int number = frameNumber(img);
        QMetaObject::invokeMethod(
            screen, [this, number] { onResult(number); }, Qt::QueuedConnection);
    }

    QObject *screen = nullptr;
    std::function<void(int)> onResult;
};

bool near(int a, int b, int tolerance = 12)
{
    return std::abs(a - b) <= tolerance;
}

bool isColour(const QColor &c, int r, int g, int b)
{
    return near(c.red(), r) && near(c.green(), g) && near(c.blue(), b);
}

} // namespace

class TestAcquisitionPlayback : public QObject
{
    Q_OBJECT

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

private:
    QTemporaryDir m_dir;
    QString video(int fps, bool fragmented = false)
    {
        return m_dir.filePath(QStringLiteral("numbered_%1%2.mp4").arg(fps).arg(fragmented ? "_fragmented" : ""));
    }
    // A recording killed while its second fragment was being written.
    QString cutRecording() { return m_dir.filePath(QStringLiteral("cut_30_fragmented.mp4")); }
    void saveShot(const QImage &image, const QString &name)
    {
        image.save(QStringLiteral(VDX_TEST_SHOTS_DIR "/") + name + QStringLiteral(".png"));
    }
    // The fragmented files are laid out as live recordings are written.
    static void frameRates()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<bool>("fragmented");
        QTest::newRow("25 fps") << 25 << false;
        QTest::newRow("30 fps") << 30 << false;
        QTest::newRow("60 fps") << 60 << false;
        QTest::newRow("30 fps, fragmented") << 30 << true;
    }
    // Loads a file the way the player view does: stop, reset, load.
    static void load(MdkPlayer *player, const QString &path)
    {
        player->setSource(QUrl::fromLocalFile(path).toString());
        player->stopMdk();
        player->resetMdk();
        player->loadSourceMdk();
    }

private slots:
    void initTestCase()
    {
        vdx::registerAcquisitionTypes();
        vdx::registerVideoTypes();
        QVERIFY(m_dir.isValid());
        QDir().mkpath(QStringLiteral(VDX_TEST_SHOTS_DIR));
        for (int fps : {25, 30, 60})
            QVERIFY(playertest::makeNumberedVideo(video(fps), fps, 12));
        QVERIFY(playertest::remuxFragmented(video(30), video(30, true)));
        QVERIFY(playertest::cutInSecondFragment(video(30, true), cutRecording()));
        QVERIFY(playertest::makeNumberedImage(m_dir.filePath(QStringLiteral("still.png")), 3));
        QImage quarters(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                quarters.setPixelColor(x, y, y < 60 ? (x < 80 ? Qt::red : Qt::green) : (x < 80 ? Qt::blue : Qt::white));
        QVERIFY(quarters.save(m_dir.filePath(QStringLiteral("quarters.png"))));
    }

    void fileLoadsPausedOnFirstFrame_data() { frameRates(); }
    void fileLoadsPausedOnFirstFrame()
    {
        QFETCH(int, fps);
        QFETCH(bool, fragmented);
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        SignalLog log;
        log.watch(w.player);
        w.player->setPlugin(&plugin);
        load(w.player, video(fps, fragmented));
        QTRY_COMPARE(plugin.count(), 1);
        QTRY_VERIFY(w.player->isPausedMdk());
        QCOMPARE(log.take(), (QStringList{"frameSize", "videoFps", "duration", "initialized"}));
        QCOMPARE(w.player->frameSize(), QSize(160, 120));
        QCOMPARE(w.player->videoFps(), double(fps));
        QCOMPARE(w.player->duration(), 12 * 1000 / fps);
        QVERIFY(w.player->isFromVideoSource());
        QTest::qWait(150);
        QCOMPARE(plugin.numbers(), std::vector<int>{0});

        // Played to the end: every frame once, in order, BGRA, at its time.
        w.player->playMdk();
        QTRY_COMPARE(plugin.count(), 12);
        QTest::qWait(100);
        const std::vector<SeenFrame> seen = plugin.seen();
        QCOMPARE(int(seen.size()), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(seen[i].number, i);
            QVERIFY2(std::abs(seen[i].seconds - double(i) / fps) < 1e-6, qPrintable(QString::number(seen[i].seconds)));
            QCOMPARE(seen[i].type, CV_8UC4);
            QVERIFY(near(seen[i].marker[0], 0) && near(seen[i].marker[1], 0) && near(seen[i].marker[2], 255));
            QVERIFY(seen[i].thread != std::this_thread::get_id());
        }
        QVERIFY(plugin.valid);
        QCOMPARE(w.player->frameTime(), 11.0 / fps);
    }

    // What a kill leaves of a recording plays: every picture of its whole
    // fragments once, in order, at its time, as ffprobe finds them.
    void cutRecordingPlaysItsWholeFragments()
    {
        const mediatest::Probe probe = mediatest::probe(cutRecording());
        QVERIFY(probe.ok);
        QCOMPARE(probe.frames, 6); // the first fragment: 200 ms at 30 fps
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        w.player->setPlugin(&plugin);
        load(w.player, cutRecording());
        QTRY_VERIFY(w.player->isPausedMdk());
        QCOMPARE(w.player->videoFps(), 30.0);
        QCOMPARE(w.player->duration(), probe.frames * 1000 / 30);
        w.player->playMdk();
        QTRY_COMPARE(plugin.count(), probe.frames);
        QTRY_COMPARE(w.player->frameTime(), (probe.frames - 1) / 30.0);
        const std::vector<SeenFrame> seen = plugin.seen();
        QCOMPARE(int(seen.size()), probe.frames);
        for (int i = 0; i < probe.frames; ++i) {
            QCOMPARE(seen[i].number, i);
            QVERIFY(std::abs(seen[i].seconds - double(i) / 30) < 1e-6);
        }
    }

    void seeksAndSteps_data() { frameRates(); }
    void seeksAndSteps()
    {
        QFETCH(int, fps);
        QFETCH(bool, fragmented);
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        SignalLog log;
        w.player->setPlugin(&plugin);
        load(w.player, video(fps, fragmented));
        QTRY_VERIFY(w.player->isPausedMdk());
        log.watch(w.player);

        const auto expect = [&](const char *signal, int number) {
            QTRY_COMPARE(log.count(QLatin1String(signal)), 1);
            log.take();
            QCOMPARE(plugin.last().number, number);
            QCOMPARE(w.player->frameTime(), double(number) / fps);
        };
        w.player->seekFrameMdk(7);
        expect("seeked", 7);
        w.player->seekTimeMdk(int(4.0 * 1000 / fps) + 1); // a millisecond past frame 4
        expect("seeked", 4);
        w.player->stepForwardMdk();
        expect("steppedForward", 5);
        w.player->stepBackwardMdk();
        expect("steppedBackward", 4);
        w.player->stepBackwardMdk();
        expect("steppedBackward", 3);
        w.player->setStopFrameTime(11.0 / fps);
        w.player->goToEndMdk();
        expect("seeked", 11);
        w.player->stepForwardMdk(); // past the end: nothing new
        QTRY_COMPARE(log.count(QStringLiteral("steppedForward")), 1);
        log.take();
        QCOMPARE(plugin.last().number, 11);
        w.player->goToStartMdk();
        expect("seeked", 0);
        const int before = plugin.count();
        w.player->refreshFrameMdk();
        expect("refreshed", 0);
        QCOMPARE(plugin.count(), before + 1);
        // The start bound holds for seeks by time.
        w.player->setStartFrameTime(2.0 / fps);
        w.player->seekTimeMdk(0);
        expect("seeked", 2);
        w.player->goToStartMdk();
        expect("seeked", 2);
        QVERIFY(w.player->isPausedMdk());
    }

    // A seek is on its way from the ask until the kit answers it, landed or
    // dropped for a later one: only then does the picture stay.
    void seekingLastsUntilEverySeekIsAnswered()
    {
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        w.player->setPlugin(&plugin);
        load(w.player, video(25));
        QTRY_VERIFY(w.player->isPausedMdk());
        QTRY_VERIFY(!w.player->seeking());
        QSignalSpy changes(w.player, &MdkPlayer::seekingChanged);
        for (int frame : {3, 9, 5})
            w.player->seekFrameMdk(frame);
        QVERIFY(w.player->seeking());
        QTRY_VERIFY(!w.player->seeking());
        QCOMPARE(plugin.last().number, 5);
        QCOMPARE(w.player->frameTime(), 5.0 / 25);
        QVERIFY(changes.count() >= 2);
        // A stopped player refuses seeks: none is on its way.
        w.player->stopMdk();
        w.player->seekFrameMdk(2);
        QVERIFY(!w.player->seeking());
    }

    void stillImageIsDeliveredAndRefreshed()
    {
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        w.player->setPlugin(&plugin);
        load(w.player, m_dir.filePath(QStringLiteral("still.png")));
        QTRY_COMPARE(plugin.count(), 1);
        QVERIFY(w.player->isFromImageSource());
        QCOMPARE(plugin.last().number, 3);
        QCOMPARE(w.player->frameSize(), QSize(160, 120));
        w.player->refreshFrameMdk();
        QTRY_COMPARE(plugin.count(), 2);
        QTRY_VERIFY(w.player->isStoppedMdk());
        w.player->refreshFrameMdk();
        QTRY_COMPARE(plugin.count(), 3);
        QTest::qWait(100);
        QCOMPARE(plugin.count(), 3);
        QCOMPARE(plugin.last().number, 3);
        const QImage last = w.player->getLastImageMdk(false).value<QImage>();
        QCOMPARE(last.size(), QSize(160, 120));
        QVERIFY(isColour(last.pixelColor(10, 100), 255, 0, 0));
        QCOMPARE(w.player->getLastImageMdk(true).value<QImage>().size(), QSize(100, 75));
    }

    // The frame fills the item; zoom 2 shows its middle half; the picture
    // adjustments change what is shown, never the frames handed on.
    void whatTheWindowShows()
    {
        PlayerWindow w(QSize(320, 240));
        QVERIFY(w.ready());
        FramePlugin plugin;
        w.player->setPlugin(&plugin);
        load(w.player, m_dir.filePath(QStringLiteral("quarters.png")));
        QTRY_COMPARE(plugin.count(), 1);
        w.player->setZoomCenter(QPointF(80, 60));
        QImage shot;
        const auto shows = [&](QPoint at, int r, int g, int b) {
            const QColor c = shot.pixelColor(at);
            return isColour(c, r, g, b);
        };
        QTRY_VERIFY((shot = w.grab(), shows(QPoint(80, 60), 255, 0, 0)));
        saveShot(shot, QStringLiteral("player_zoom1"));
        QVERIFY(shows(QPoint(240, 60), 0, 255, 0));
        QVERIFY(shows(QPoint(80, 180), 0, 0, 255));
        QVERIFY(shows(QPoint(240, 180), 255, 255, 255));
        QVERIFY(shows(QPoint(2, 2), 255, 0, 0)); // the frame reaches the edges
        QVERIFY(shows(QPoint(317, 237), 255, 255, 255));

        w.player->setZoomFactor(2.0);
        QTRY_VERIFY((shot = w.grab(), shows(QPoint(2, 2), 255, 0, 0) && shows(QPoint(150, 110), 255, 0, 0)));
        saveShot(shot, QStringLiteral("player_zoom2"));
        QVERIFY(shows(QPoint(170, 110), 0, 255, 0));
        QVERIFY(shows(QPoint(150, 130), 0, 0, 255));
        QVERIFY(shows(QPoint(317, 237), 255, 255, 255));

        w.player->setZoomCenter(QPointF(40, 30)); // the top-left quarter fills the item
        QTRY_VERIFY((shot = w.grab(), shows(QPoint(317, 237), 255, 0, 0)));
        QVERIFY(shows(QPoint(2, 2), 255, 0, 0));

        w.player->setZoomFactor(1.0);
        w.player->setZoomCenter(QPointF(80, 60));
        w.player->setBrightness(0.5);
        QTRY_VERIFY((shot = w.grab(), shows(QPoint(80, 60), 255, 128, 128)));
        saveShot(shot, QStringLiteral("player_bright"));
        w.player->refreshFrameMdk();
        QTRY_COMPARE(plugin.count(), 2);
        const cv::Vec4b m = plugin.last().marker; // (10, 100): blue quarter
        QVERIFY(near(m[0], 255) && near(m[1], 0) && near(m[2], 0));
        w.player->renderVideo(); // from the GUI thread: only a repaint
    }

    void liveSourceStartsAfterFiveFrames_data()
    {
        QTest::addColumn<int>("decimator");
        QTest::newRow("every frame") << 1;
        QTest::newRow("decimator 3") << 3;
    }
    void liveSourceStartsAfterFiveFrames()
    {
        QFETCH(int, decimator);
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        PatternDevice device(playertest::numberedGraph(30, QSize(160, 120), true));
        device.setfpsDecimator(decimator);
        std::atomic<int> times{0};
        connect(
            w.player, &MdkPlayer::frameTimeChanged, w.player, [&] { ++times; }, Qt::DirectConnection);
        w.player->setPlugin(&plugin);
        w.player->setDevice(&device);
        w.player->setSource(QString());
        w.player->stopMdk();
        w.player->resetMdk();
        w.player->loadSourceMdk();
        QVERIFY(w.player->isFromLiveSource());
        QTRY_VERIFY(plugin.count() >= 4);
        const std::vector<SeenFrame> seen = plugin.seen();
        // Frames 0, d, 2d, … pass the decimator; five of them start it up.
        QCOMPARE(seen[0].number, 5 * decimator);
        QCOMPARE(seen[0].seconds, 0.0);
        for (size_t i = 1; i < 4; ++i) {
            QCOMPARE(seen[i].number, seen[0].number + int(i) * decimator);
            QVERIFY(std::abs(seen[i].seconds - i * decimator / 30.0) < 0.0011); // whole milliseconds
        }
        QVERIFY(times >= 5 + 4);
        QCOMPARE(w.player->videoFps(), 30.0 / decimator);
        // Playing again while playing does not start it up again.
        const int count = plugin.count();
        w.player->playMdk();
        QTRY_VERIFY(plugin.count() > count + 2);
        w.player->stopMdk();
        QVERIFY(w.player->isStoppedMdk());
    }

    // A recording of a live source through the recorder: the frames as they
    // came, without what the plug-in painted into them; the plug-in's clock
    // is the recording's.
    void recordingLeavesOutThePluginsDrawing()
    {
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        plugin.paintBox = QRect(100, 90, 30, 20);
        plugin.markerAt = QPoint(110, 100);
        PatternDevice device(playertest::numberedGraph(30, QSize(160, 120), true));
        MdkEncoder encoder;
        const QString out = m_dir.filePath(QStringLiteral("recording.mp4"));
        encoder.setOutputFile(QUrl::fromLocalFile(out));
        encoder.setFrameRate(30.0);
        encoder.initializeEncoder();
        w.player->setPlugin(&plugin);
        w.player->setMdkEncoder(&encoder);
        w.player->setDevice(&device);
        w.player->setZoomCenter(QPointF(80, 60));
        w.player->setSource(QString());
        w.player->resetMdk();
        w.player->loadSourceMdk();
        QTRY_VERIFY(plugin.count() >= 2);
        QCOMPARE(plugin.last().seconds, 0.0); // not recording: the recording clock stands
        encoder.startRecording();
        const int start = plugin.count();
        QTRY_VERIFY(plugin.count() >= start + 30);
        // The window shows the frames as the plug-in left them.
        QImage shot;
        QTRY_VERIFY((shot = w.grab(), isColour(shot.pixelColor(115, 100), 255, 0, 0)));
        saveShot(shot, QStringLiteral("player_live"));
        encoder.stopRecording();
        w.player->stopMdk();
        QTRY_VERIFY(!encoder.recording());
        QTest::qWait(200);

        const std::vector<SeenFrame> seen = plugin.seen();
        QVERIFY(seen.back().seconds > 0.5);
        for (size_t i = size_t(start) + 1; i < seen.size(); ++i)
            QVERIFY(seen[i].seconds >= seen[i - 1].seconds);
        const mediatest::Probe probe = mediatest::probe(out);
        QVERIFY(probe.ok);
        QCOMPARE(probe.width, 160);
        QCOMPARE(probe.height, 120);
        QVERIFY2(probe.frames >= 29, qPrintable(QString::number(probe.frames)));
        const QByteArray grey = mediatest::firstFrameGrey(out);
        QCOMPARE(grey.size(), 160 * 120);
        QVERIFY2(uchar(grey[100 * 160 + 110]) < 40, "the plug-in's box is in the recording");
        QVERIFY(uchar(grey[100 * 160 + 10]) > 60); // the red box of the pattern is
    }

    // With a crop area on the recorder the snapshot is the current frame, in
    // true colours like every other snapshot.
    void cropSnapshotInTrueColours()
    {
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        PatternDevice device(playertest::numberedGraph(30, QSize(160, 120), true));
        MdkEncoder encoder;
        encoder.setCropArea(QRectF(0, 0, 80, 60));
        w.player->setPlugin(&plugin);
        w.player->setMdkEncoder(&encoder);
        w.player->setDevice(&device);
        w.player->resetMdk();
        w.player->loadSourceMdk();
        QTRY_VERIFY(plugin.count() >= 1);
        const QImage image = w.player->getLastImageMdk(false).value<QImage>();
        QCOMPARE(image.size(), QSize(160, 120));
        QVERIFY(isColour(image.pixelColor(10, 100), 255, 0, 0));
        QCOMPARE(w.player->getLastImageMdk(true).value<QImage>().size(), QSize(100, 75));
        w.player->stopMdk();
    }

    void debugOverlayStaysInsideSmallFrames()
    {
        const QString config = m_dir.filePath(QStringLiteral("config.json"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"DEBUG_ON_VIDEO": true})");
        f.close();
        vdx::loadConfigFile(config);
        PlayerWindow w;
        QVERIFY(w.ready());
        FramePlugin plugin;
        plugin.keepLastFrame = true;
        w.player->setPlugin(&plugin);
        load(w.player, video(25));
        QTRY_COMPARE(plugin.count(), 1);
        vdx::loadConfigFile(m_dir.filePath(QStringLiteral("absent.json")));
        // The plug-in gets the overlay; the snapshot is taken before it.
        const cv::Mat frame = plugin.lastFrame();
        const auto bgra = [&](int x, int y) {
            const cv::Vec4b p = frame.at<cv::Vec4b>(y, x);
            return QList<int>{p[0], p[1], p[2], p[3]};
        };
        QCOMPARE(bgra(30, 30), (QList<int>{0, 0, 255, 255}));
        QCOMPARE(bgra(60, 30), (QList<int>{0, 255, 0, 255}));
        QCOMPARE(bgra(90, 30), (QList<int>{255, 0, 0, 255}));
        QCOMPARE(bgra(159, 119), (QList<int>{255, 255, 255, 255})); // the panel, clipped at the corner
        QCOMPARE(bgra(25, 85), (QList<int>{255, 255, 255, 255}));
        QVERIFY(isColour(w.player->getLastImageMdk(false).value<QImage>().pixelColor(10, 100), 255, 0, 0));
    }

    // A screen ends a clip's analysis when the player's time reaches the
    // clip's last frame: by then it has the results of every frame, also
    // when it takes them in slower than the clip plays (a busy machine).
    void clipResultsReachTheScreenBeforeItsEnd_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("screenMs");
        QTest::newRow("25 fps, a screen that keeps up") << 25 << 0;
        QTest::newRow("60 fps, a screen behind the clip") << 60 << 40;
    }
    void clipResultsReachTheScreenBeforeItsEnd()
    {
        QFETCH(int, fps);
        QFETCH(int, screenMs);
        PlayerWindow w;
        QVERIFY(w.ready());
        QObject screen;
        std::vector<int> results;
        int resultsAtEnd = -1;
        ResultPlugin plugin;
        plugin.screen = &screen;
        plugin.onResult = [&](int number) {
            results.push_back(number);
            // The screen's own work on a result, as a loaded machine makes it last.
            if (screenMs > 0)
                QThread::msleep(screenMs);
        };
        const double last = 11.0 / fps;
        connect(w.player, &MdkPlayer::frameTimeChanged, &screen, [&] {
            if (resultsAtEnd < 0 && w.player->frameTime() >= last - 1e-9)
                resultsAtEnd = int(results.size());
        });
        w.player->setPlugin(&plugin);
        load(w.player, video(fps));
        QTRY_COMPARE(plugin.count(), 1);
        QTRY_VERIFY(w.player->isPausedMdk());
        w.player->playMdk();
        QTRY_VERIFY(resultsAtEnd >= 0);
        QCOMPARE(resultsAtEnd, 12);
        std::vector<int> all(12);
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(results, all);
    }

    // A player closed while it plays, with a screen's bindings on its state
    // and status, leaves nothing behind: its stop is reported from the
    // kit's thread, and that report must not outlive the player.
    void closedPlayerLeavesNoObjectBehind()
    {
        PlayerWindow w;
        QVERIFY(w.ready());
        QQmlEngine engine;
        QQmlComponent screen(&engine);
        screen.setData(
            "import QtQml\n"
            "QtObject { property QtObject player\n"
            "           readonly property string shown: player ? player.playerState + player.mediaStatus : \"\" }",
            QUrl());
        QVERIFY2(screen.isReady(), qPrintable(screen.errorString()));
        for (int round = 0; round < 2; ++round) {
            // The first round makes what the engine and the window keep
            // for any player; the second must leave nothing.
            std::optional<ObjectWatch> watch;
            if (round == 1)
                watch.emplace();
            auto *player = new MdkPlayer(w.window.contentItem());
            player->setSize(QSize(160, 120));
            std::unique_ptr<QObject> bindings(screen.createWithInitialProperties(
                {{QStringLiteral("player"), QVariant::fromValue<QObject *>(player)}}));
            QVERIFY(bindings);
            load(player, video(30));
            QTRY_VERIFY(player->isPausedMdk());
            player->playMdk();
            QTRY_VERIFY(player->isPlayingMdk());
            QTRY_VERIFY(bindings->property("shown").toString().startsWith(player->playerState()));
            // Closed as a screen closes it: stopped, then destroyed before
            // the window's thread runs again, while the kit's thread tells
            // of the stop.
            player->stopMdk();
            QDeadlineTimer stopping(10000);
            while (!player->isStoppedMdk() && !stopping.hasExpired())
                QThread::yieldCurrentThread();
            QVERIFY(player->isStoppedMdk());
            delete player;
            bindings.reset();
            if (watch)
                QTRY_COMPARE_WITH_TIMEOUT(watch->alive(), size_t(0), 10000);
        }
    }

    // Once the item is gone no frame reaches the plug-in any more.
    void destroyedWhilePlaying()
    {
        FramePlugin plugin;
        {
            PlayerWindow w;
            QVERIFY(w.ready());
            PatternDevice device(playertest::numberedGraph(30, QSize(160, 120), false));
            w.player->setPlugin(&plugin);
            w.player->setDevice(&device);
            w.player->resetMdk();
            w.player->loadSourceMdk();
            QTRY_VERIFY(plugin.count() > 10);
            delete w.player;
            w.player = nullptr;
        }
        const int count = plugin.count();
        QTest::qWait(100);
        QCOMPARE(plugin.count(), count);
    }
};

QTEST_MAIN(TestAcquisitionPlayback)
#include "tst_acquisition_playback.moc"
