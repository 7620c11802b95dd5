// The probe frame processor: frame-interval statistics against the nominal
// rate, the recording clock with its pauses, recording through the encoder
// and the hand-over to the analysis plug-in; and a recording of the simulated
// Telemed scanner.

#include "acquisition/acquisitionregistration.h"
#include "acquisition/probeprocessor.h"
#include "acquisition/telemedprobe.h"
#include "../acquisition/logcapture.h"
#include "../fakes/frameplugin.h"
#include "mediatools.h"
#include "probetesting.h"

#include "telemed/telemedsim.h"

#include "mediakit/mediakit.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

namespace sim = telemed::sim;

namespace {

QImage grey(int w, int h, int level)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(level, level, level));
    return img;
}

// The duration the file player's media kit reads from a file, ms; -1 when it
// cannot open it.
qint64 playerDurationMs(const QString &path)
{
    mdk::Player player;
    player.setMedia(path.toUtf8().constData());
    player.setState(mdk::State::Paused);
    QDeadlineTimer deadline(10000);
    while (player.mediaInfo().video.empty() && player.mediaStatus() >= 0 && !deadline.hasExpired())
        QTest::qWait(10);
    const mdk::MediaInfo info = player.mediaInfo();
    player.setState(mdk::State::Stopped);
    return info.video.empty() ? -1 : info.video.front().duration;
}

} // namespace

class TestProbesProcessor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    double m_now = 0.0;
    std::unique_ptr<ProbeProcessor> m_p;
    FramePlugin m_plugin;

    ProbeProcessor *make(double fps)
    {
        m_now = 0.0;
        m_p = std::make_unique<ProbeProcessor>();
        m_p->componentComplete();
        m_p->setClock([this] { return m_now; });
        m_p->setFrameRate(fps);
        m_p->setPlugin(&m_plugin);
        m_plugin.clear();
        return m_p.get();
    }

    // Connects the recorder and starts recording into `name`; its path.
    QString startRecording(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        m_p->setOutput(QUrl::fromLocalFile(path));
        m_p->initializeEncoder();
        m_p->setRecording(true);
        return path;
    }

    // Presents one frame `ms` after the previous on the processor's clock.
    double present(double ms, const QImage &img = grey(32, 32, 128))
    {
        m_now += ms;
        m_p->present(img);
        return m_plugin.last().seconds;
    }

private slots:
    void initTestCase() { logcapture::install(false); }
    void init()
    {
        logcapture::clear();
        sim::reset();
    }
    void cleanup() { m_p.reset(); }

    void intervalStatistics_data()
    {
        QTest::addColumn<QList<double>>("gaps");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<double>("lastTime");
        // 25 fps: 40 ms a frame, 64 ms of slack either way.
        QTest::newRow("on time") << QList<double>{40, 40, 40} << QString() << 0.12;
        QTest::newRow("100 ms late") << QList<double>{40, 40, 100} << QString() << 0.12;
        QTest::newRow("150 ms late") << QList<double>{40, 40, 150} << "2 FRAMES MISSING (deltaTime = 110 ms)" << 0.2;
        // Early frames keep the next places: going back would give the last
        // frame the place of the second, and the recording would lose it.
        QTest::newRow("three at once") << QList<double>{40, 40, 0, 0} << "2 FRAMES DROPPED (deltaTime = -80 ms)"
                                       << 0.16;
    }

    void intervalStatistics()
    {
        QFETCH(QList<double>, gaps);
        QFETCH(QString, logged);
        QFETCH(double, lastTime);
        make(25.0);
        const QString path = startRecording(QStringLiteral("stats.mp4"));
        double t = 0;
        for (double gap : gaps)
            t = present(gap);
        QCOMPARE(t, lastTime);
        if (logged.isEmpty())
            QVERIFY(!logcapture::logged(QStringLiteral("FRAMES")));
        else
            QVERIFY2(logcapture::logged(logged), qPrintable(logcapture::all()));
        m_p->stopRecording();
        // Anomalies never drop frames: neither for the plug-in nor for the file.
        QCOMPARE(m_plugin.count(), gaps.size());
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(info.frames, gaps.size());
    }

    // Live frames are timed by when the probe delivered them, however late
    // the screen presents them: frames that waited keep their places, a
    // probe that delivered nothing for a while leaves its places empty (no
    // one lost those), frames let go before one are counted with it, and no
    // two frames share a place in the file. 25 fps: a place every 40 ms.
    void framesTimedOnArrival_data()
    {
        QTest::addColumn<QList<double>>("arrivals"); // ms on the frame clock
        QTest::addColumn<QList<int>>("lostBefore");
        QTest::addColumn<QList<int>>("places"); // 40 ms places of the frames
        QTest::addColumn<int>("lost");

        QTest::newRow("waited for the screen")
            << QList<double>{40, 80, 120, 160, 200, 240} << QList<int>(6, 0) << QList<int>{1, 2, 3, 4, 5, 6} << 0;
        QTest::newRow("late ticks of the probe")
            << QList<double>{40, 100, 150, 160, 200} << QList<int>(5, 0) << QList<int>{1, 2, 3, 4, 5} << 0;
        QTest::newRow("the probe paused")
            << QList<double>{40, 80, 120, 320, 360} << QList<int>(5, 0) << QList<int>{1, 2, 3, 8, 9} << 0;
        QTest::newRow("let go while waiting")
            << QList<double>{40, 80, 200, 240} << QList<int>{0, 0, 2, 0} << QList<int>{1, 2, 5, 6} << 2;
        QTest::newRow("bunched by the probe")
            << QList<double>{40, 80, 80, 80, 80, 240} << QList<int>(6, 0) << QList<int>{1, 2, 3, 4, 5, 6} << 0;
    }

    void framesTimedOnArrival()
    {
        QFETCH(QList<double>, arrivals);
        QFETCH(QList<int>, lostBefore);
        QFETCH(QList<int>, places);
        QFETCH(int, lost);
        make(25.0);
        const QString path = startRecording(QStringLiteral("arrivals.mp4"));
        m_now = arrivals.last() + 2000; // the screen gets to them all at once, late
        for (int i = 0; i < arrivals.size(); ++i)
            m_p->presentFrame(grey(64, 48, 40 + i * 20), arrivals.at(i), lostBefore.at(i));
        m_p->stopRecording();
        QList<int> analysed;
        for (const SeenFrame &f : m_plugin.seen())
            analysed << int(std::lround(f.seconds * 25));
        QCOMPARE(analysed, places);
        QCOMPARE(m_p->lostFrames(), lost);
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QList<int> recorded;
        QList<int> expected;
        for (int i = 0; i < info.times.size(); ++i) {
            recorded << int(std::lround((info.times.at(i) - info.times.first()) * 25));
            expected << places.at(i) - places.first();
        }
        QCOMPARE(info.frames, places.size());
        QCOMPARE(recorded, expected);
    }

    void frameRateZeroPassesFramesWithoutStatistics()
    {
        make(0.0);
        m_p->initializeEncoder();
        for (double gap : {1.0, 500.0, 0.0})
            QCOMPARE(present(gap), 0.0);
        QCOMPARE(m_plugin.count(), 3);
        QVERIFY(!logcapture::logged(QStringLiteral("FRAMES")));
    }

    // Recording from 10 s to 25 s and again from 40 s: the clock runs 0 -> 15 s,
    // holds 15 s through the pause, then goes on from 15 s.
    void recordingClockPauses()
    {
        make(2.0); // 500 ms a frame keeps the run short
        m_p->setOutput(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("pause.mp4"))));
        m_p->initializeEncoder();
        QSignalSpy recording(m_p.get(), &ProbeProcessor::recordingChanged);
        QList<double> times;
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i)
                times.append(present(500));
        };
        run(20);
        QCOMPARE(times.last(), 0.0);
        m_p->setRecording(true);
        m_p->setRecording(true);
        QCOMPARE(recording.count(), 1);
        run(30);
        QCOMPARE(times.at(20), 0.5);
        QCOMPARE(times.last(), 15.0);
        m_p->setRecording(false);
        run(30);
        QCOMPARE(times.at(50), 15.0);
        QCOMPARE(times.last(), 15.0);
        m_p->setRecording(true);
        run(2);
        QCOMPARE(times.last(), 16.0);
        m_p->stopRecording();
        QCOMPARE(recording.count(), 4);
        QVERIFY(!m_p->recording());
        QCOMPARE(present(500), 0.0); // after a stop the clock is back at 0
        const mediatest::Probe info = mediatest::probe(m_dir.filePath(QStringLiteral("pause.mp4")));
        QVERIFY(info.ok);
        QCOMPARE(info.frames, 32);
    }

    void recordingWithoutEncoderEncodesNothing()
    {
        make(2.0);
        const QString path = m_dir.filePath(QStringLiteral("never.mp4"));
        m_p->setOutput(QUrl::fromLocalFile(path));
        for (int i = 0; i < 4; ++i)
            present(500);
        m_p->setRecording(true); // at t = 2 s, with no encoder connected
        QCOMPARE(present(500), -2.0);
        QCOMPARE(present(500), -2.0);
        m_p->stopRecording();
        QVERIFY(!QFileInfo::exists(path));
    }

    void emptyImagesAreNotHandedOn()
    {
        make(25.0);
        QSignalSpy size(m_p.get(), &ProbeProcessor::frameSizeChanged);
        QSignalSpy time(m_p.get(), &ProbeProcessor::frameTimeChanged);
        QSignalSpy first(m_p.get(), &ProbeProcessor::firstFrameReceived);
        QVERIFY(m_p->present(QImage()).isNull());
        QVERIFY(m_p->present(QImage(0, 0, QImage::Format_ARGB32)).isNull());
        QCOMPARE(size.count() + time.count() + first.count(), 0);
        QCOMPARE(m_p->frameSize(), QSize(0, 0));
        QCOMPARE(m_plugin.count(), 0);
        const QImage out = m_p->present(grey(48, 32, 10));
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        QCOMPARE(m_p->frameSize(), QSize(48, 32));
        QCOMPARE(first.count(), 1);
        m_p->present(grey(48, 32, 10));
        QCOMPARE(size.count(), 1);
        m_p->reset(); // the next image counts as the first again
        m_p->present(grey(64, 32, 10));
        QCOMPARE(size.count(), 2);
        QCOMPARE(first.count(), 2);
    }

    void rateSettings()
    {
        make(25.0);
        QSignalSpy kbit(m_p.get(), &ProbeProcessor::kbitRateChanged);
        m_p->setKbitRate(1200);
        m_p->setKbitRate(1200);
        QCOMPARE(kbit.count(), 1);
        QCOMPARE(m_p->kbitRate(), 1200u);
        m_p->setFrameRate(25.000001);
        QCOMPARE(m_p->frameRate(), 25.0);
        m_p->setFrameRate(30.0);
        QCOMPARE(m_p->frameRate(), 30.0);
        QVERIFY(!m_p->isRunning());
        m_p->setPlugin(nullptr); // ignored
        QCOMPARE(m_p->plugin(), static_cast<QObject *>(&m_plugin));
    }

    // The plug-in draws into the frame after it was encoded: the display gets
    // the drawing, the recording never does.
    void pluginDrawingsStayOutOfTheRecording()
    {
        make(25.0);
        const QString path = m_dir.filePath(QStringLiteral("clean.mp4"));
        m_p->setOutput(QUrl::fromLocalFile(path));
        m_p->initializeEncoder();
        m_p->setRecording(true);
        m_plugin.paintBox = QRect(8, 8, 16, 16);
        m_plugin.markerAt = QPoint(12, 12);
        QImage shown;
        for (int i = 0; i < 5; ++i) {
            m_now += 40;
            shown = m_p->present(grey(64, 48, 200));
        }
        m_p->stopRecording();
        m_plugin.paintBox = QRect();
        QCOMPARE(shown.pixel(12, 12), qRgb(255, 0, 0));
        QCOMPARE(m_plugin.last().marker, cv::Vec4b(200, 200, 200, 255)); // the plug-in sees the clean frame
        const QByteArray first = mediatest::firstFrameGrey(path);
        QCOMPARE(first.size(), 64 * 48);
        QVERIFY(std::abs(int(uchar(first.at(12 * 64 + 12))) - 200) < 6);
    }

    // Every recorded frame is the frame as it was handed in, whatever its
    // format: not the plug-in's drawing into the frame it was given, nor
    // what the caller writes into its picture once present() returned (its
    // next frame), while the encoder is still busy with the earlier ones.
    void recordingHoldsTheFramesAsHandedIn_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("callerWritesOver");
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << false;
        QTest::newRow("ARGB32, caller writes over") << int(QImage::Format_ARGB32) << true;
        QTest::newRow("Grayscale8, caller writes over") << int(QImage::Format_Grayscale8) << true;
        QTest::newRow("RGB888, caller writes over") << int(QImage::Format_RGB888) << true;
    }
    void recordingHoldsTheFramesAsHandedIn()
    {
        QFETCH(int, format);
        QFETCH(bool, callerWritesOver);
        make(25.0);
        m_p->setKbitRate(0); // the fixed quantizer keeps flat levels within a few steps
        const QString path = startRecording(QStringLiteral("as_handed_in.mp4"));
        m_plugin.paintBox = QRect(8, 8, 16, 16);
        constexpr int kFrames = 12;
        const auto level = [](int i) { return 30 + 17 * i; };
        QImage shown;
        for (int i = 0; i < kFrames; ++i) {
            QImage in = grey(64, 48, level(i)).convertToFormat(QImage::Format(format));
            m_now += 40;
            shown = m_p->present(in);
            if (callerWritesOver)
                std::memset(in.bits(), 255, std::size_t(in.sizeInBytes()));
        }
        m_p->stopRecording();
        m_plugin.paintBox = QRect();
        QCOMPARE(shown.pixel(12, 12), qRgb(255, 0, 0));
        QCOMPARE(m_p->lostFrames(), 0);
        const QByteArray rgb = mediatest::rgbFrames(path);
        const int frameBytes = 64 * 48 * 3;
        QCOMPARE(int(rgb.size()), kFrames * frameBytes);
        for (int i = 0; i < kFrames; ++i) {
            for (const QPoint at : {QPoint(12, 12), QPoint(40, 30)}) {
                const char *px = rgb.constData() + i * frameBytes + (at.y() * 64 + at.x()) * 3;
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(std::abs(int(uchar(px[c])) - level(i)) < 6,
                             qPrintable(QStringLiteral("frame %1 at (%2, %3): %4 %5 %6")
                                            .arg(i)
                                            .arg(at.x())
                                            .arg(at.y())
                                            .arg(int(uchar(px[0])))
                                            .arg(int(uchar(px[1])))
                                            .arg(int(uchar(px[2])))));
            }
        }
    }

    // present() hands back the frame as ARGB32 whatever the source's format,
    // in a copy of its own: the plug-in's drawing reaches neither the caller's
    // frame nor a frame handed back earlier and still held (still shown).
    void presentedFramesAreCopies_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB32, stray alpha bytes") << int(QImage::Format_RGB32);
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }
    void presentedFramesAreCopies()
    {
        QFETCH(int, format);
        make(25.0);
        const auto source = [format](int n) {
            const QImage::Format f = QImage::Format(format);
            QImage img(41, 30, f == QImage::Format_RGB32 ? f : QImage::Format_ARGB32);
            for (int y = 0; y < img.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    line[x] = qRgba((x * 7 + n * 13) & 255, (y * 9 + n) & 255, (x + y) * 3 & 255, (x * 31 + y) & 255);
            }
            return f == QImage::Format_RGB32 ? img : img.convertToFormat(f);
        };
        m_plugin.paintBox = QRect(3, 4, 5, 6);
        QList<QImage> held;
        QList<QImage> expected;
        for (int n = 0; n < 8; ++n) {
            const QImage in = source(n);
            const QImage before = in.copy();
            m_now += 40;
            const QImage out = m_p->present(in);
            QCOMPARE(in, before);
            QImage want = in.convertToFormat(QImage::Format_ARGB32);
            for (int y = 4; y < 10; ++y)
                for (int x = 3; x < 8; ++x)
                    want.setPixel(x, y, qRgb(255, 0, 0));
            QCOMPARE(out.format(), QImage::Format_ARGB32);
            QCOMPARE(out, want);
            held.append(out);
            expected.append(want);
            if (held.size() > 2) { // the oldest is let go, so its buffer can serve again
                held.removeFirst();
                expected.removeFirst();
            }
            for (int i = 0; i < held.size(); ++i)
                QVERIFY2(held.at(i) == expected.at(i),
                         qPrintable(QStringLiteral("frame %1 changed").arg(n - held.size() + 1 + i)));
        }
        m_plugin.paintBox = QRect();
    }

    // Grey pixels are spread several at a time: every level at every place
    // in a row, rows shorter, as long as and longer than a step.
    void greyFramesShowAsConverted_data()
    {
        QTest::addColumn<int>("width");
        for (const int w : {1, 15, 16, 17, 33, 271})
            QTest::addRow("%d wide", w) << w;
    }
    void greyFramesShowAsConverted()
    {
        QFETCH(int, width);
        make(25.0);
        const int height = 256 / width + 2;
        QImage in(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                in.scanLine(y)[x] = uchar((y * width + x) * 37 & 255);
        m_now += 40;
        const QImage out = m_p->present(in);
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        QCOMPARE(out, in.convertToFormat(QImage::Format_ARGB32));
    }

    // The frames handed back lie on memory of the processor's: a frame still
    // shown keeps its pixels after the processor lets its buffers go.
    void shownFramesOutliveTheProcessor()
    {
        make(25.0);
        const QImage first = m_p->present(grey(1280, 720, 40));
        m_now += 40;
        m_p->reset();
        const QImage second = m_p->present(grey(1280, 720, 90));
        m_p.reset();
        QCOMPARE(first, grey(1280, 720, 40));
        QCOMPARE(second, grey(1280, 720, 90));
    }

    void encoderErrorStopsRecording()
    {
        make(25.0);
        m_p->setOutput(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing/folder/out.mp4"))));
        m_p->initializeEncoder();
        m_p->setRecording(true);
        QSignalSpy recording(m_p.get(), &ProbeProcessor::recordingChanged);
        present(40);
        QCOMPARE(recording.count(), 1);
        QVERIFY(!m_p->recording());
        QCOMPARE(present(40), 0.0);
        QCOMPARE(m_plugin.count(), 2);
    }

    // A recording of N frames at F frames per second lasts N / F seconds, for
    // ffprobe and for the file player, whatever the rate control.
    void recordingLastsItsFrames_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<int>("frames");
        QTest::addColumn<uint>("kbit");
        QTest::newRow("30 fps, 1200 kbit/s") << 30.0 << 45 << 1200u;
        QTest::newRow("25 fps, quantizer") << 25.0 << 50 << 0u;
        QTest::newRow("29.97 fps, 1200 kbit/s") << 29.97 << 60 << 1200u;
        QTest::newRow("12 fps, one frame") << 12.0 << 1 << 1200u;
    }

    void recordingLastsItsFrames()
    {
        QFETCH(double, fps);
        QFETCH(int, frames);
        QFETCH(uint, kbit);
        make(fps);
        m_p->setKbitRate(kbit);
        const QString path = startRecording(QStringLiteral("length.mp4"));
        for (int i = 0; i < frames; ++i)
            present(1000.0 / fps, grey(64, 48, 40 + i % 100));
        m_p->stopRecording();
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(info.frames, frames);
        const double expected = frames / fps;
        const double slack = 1.0 / fps + 1e-3;
        QVERIFY2(std::abs(info.streamDuration - expected) <= slack,
                 qPrintable(QStringLiteral("stream %1 s").arg(info.streamDuration)));
        QVERIFY2(std::abs(info.formatDuration - expected) <= slack,
                 qPrintable(QStringLiteral("container %1 s").arg(info.formatDuration)));
        const qint64 played = playerDurationMs(path);
        QVERIFY2(std::abs(played / 1000.0 - expected) <= slack, qPrintable(QString::number(played)));
    }

    // Every frame the probe delivered while recording is in the file or
    // counted as lost: frames that come too late for the screen (a busy
    // machine shows only the newest) leave their places empty, and their
    // number is told when the file is closed. Each entry of `delivered` is
    // the number of frames the probe made up to the next one presented.
    void lostFramesAreTold_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<QList<int>>("delivered");
        QTest::addColumn<int>("lost");
        QList<int> onTime(30, 1);
        QTest::newRow("on time") << 25.0 << onTime << 0;
        QTest::newRow("a second's stall") << 25.0 << (QList<int>(10, 1) << 26 << QList<int>(10, 1)) << 25;
        QTest::newRow("two short stalls that add up") << 25.0 << (QList<int>(5, 1) << 2 << 2 << QList<int>(5, 1)) << 2;
        QTest::newRow("stalls at 20 fps") << 20.0 << (QList<int>(8, 1) << 17 << 4 << QList<int>(8, 1) << 9) << 27;
    }

    void lostFramesAreTold()
    {
        QFETCH(double, fps);
        QFETCH(QList<int>, delivered);
        QFETCH(int, lost);
        make(fps);
        const QString path = startRecording(QStringLiteral("lost.mp4"));
        QSignalSpy finished(m_p.get(), &ProbeProcessor::recordingFinished);
        int made = 0;
        for (int frames : delivered) {
            made += frames;
            present(frames * 1000.0 / fps, grey(64, 48, 40 + made % 100));
        }
        m_p->stopRecording();
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(m_p->lostFrames(), lost);
        QCOMPARE(info.frames + m_p->lostFrames(), made);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), lost);

        // The next recording counts afresh.
        startRecording(QStringLiteral("next.mp4"));
        QCOMPARE(m_p->lostFrames(), 0);
        present(1000.0 / fps);
        m_p->stopRecording();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), 0);
    }

    // A recording started before the probe has told its frame rate begins
    // with the first frame after the rate is known, instead of failing.
    void recordingWaitsForTheFrameRate()
    {
        make(0.0);
        const QString path = startRecording(QStringLiteral("late_rate.mp4"));
        QSignalSpy recording(m_p.get(), &ProbeProcessor::recordingChanged);
        for (int i = 0; i < 5; ++i)
            present(40);
        QVERIFY(m_p->recording());
        QVERIFY(!logcapture::logged(QStringLiteral("Cannot open video codec")));
        m_p->setFrameRate(25.0);
        for (int i = 0; i < 25; ++i)
            present(40);
        // The wait for the rate is no gap: the first frame with a rate opens
        // the time line, and nothing was lost.
        QCOMPARE(m_plugin.seen().at(5).seconds, 0.04);
        QCOMPARE(m_plugin.last().seconds, 1.0);
        QCOMPARE(m_p->lostFrames(), 0);
        m_p->stopRecording();
        QCOMPARE(recording.count(), 1); // only the stop
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(info.avgFrameRate, QStringLiteral("25/1"));
        QCOMPARE(info.frames, 25);
        QVERIFY2(std::abs(info.streamDuration - 1.0) <= 0.041, qPrintable(QString::number(info.streamDuration)));
        QVERIFY(logcapture::logged(QStringLiteral("waits for the probe's frame rate")));
    }

    // A probe that measures its rate tells a new one while recording: the
    // file keeps the rate it was opened with and its frames keep their times.
    void rateChangeKeepsTheFileRate()
    {
        make(29.0);
        const QString path = startRecording(QStringLiteral("remeasured.mp4"));
        for (int i = 0; i < 29; ++i)
            present(1000.0 / 29);
        m_p->setFrameRate(30.0);
        for (int i = 0; i < 30; ++i)
            present(1000.0 / 30);
        QCOMPARE(m_plugin.last().seconds, 2.0);
        m_p->stopRecording();
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(info.avgFrameRate, QStringLiteral("29/1"));
        QVERIFY2(info.frames >= 57, qPrintable(QString::number(info.frames)));
        QVERIFY2(std::abs(info.times.last() - 2.0) <= 1.0 / 29 + 1e-3, qPrintable(QString::number(info.times.last())));
    }

    // The frameTime property follows the time each frame is told with; the
    // recorded time is the last recorded frame's, and outlives the recording
    // until the next one starts.
    void frameTimeFollowsTheFrames()
    {
        make(2.0);
        QSignalSpy told(m_p.get(), &ProbeProcessor::frameTimeChanged);
        startRecording(QStringLiteral("time.mp4"));
        for (double expected : {0.5, 1.0, 1.5}) {
            present(500);
            QCOMPARE(m_p->frameTime(), expected);
            QCOMPARE(m_p->recordedTime(), expected);
            QCOMPARE(told.takeLast().at(0).toDouble(), expected);
        }
        m_p->setRecording(false);
        present(500);
        QCOMPARE(m_p->frameTime(), 1.5);
        m_p->setRecording(true);
        present(500);
        QCOMPARE(m_p->recordedTime(), 2.0);
        m_p->stopRecording();
        present(500);
        QCOMPARE(m_p->frameTime(), 0.0);
        QCOMPARE(m_p->recordedTime(), 2.0);
        m_p->initializeEncoder();
        QCOMPARE(m_p->recordedTime(), 0.0);
        m_p->stopRecording();
    }

    // Made from QML, the item is complete: frames reach the plug-in.
    void madeFromQml()
    {
        vdx::registerAcquisitionTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Velan 1.0\nProbeProcessor { kbitRate: 1200; frameRate: 25 }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *p = qobject_cast<ProbeProcessor *>(object.get());
        QVERIFY(p);
        QCOMPARE(p->kbitRate(), 1200u);
        m_plugin.clear();
        p->setPlugin(&m_plugin);
        QVERIFY(!p->present(grey(32, 32, 1)).isNull());
        QCOMPARE(m_plugin.count(), 1);
    }

    // Frames of the simulated Telemed scanner, through the processor into an
    // MP4 that ffprobe reads back.
    void recordsTheSimulatedScanner()
    {
        probetest::setSimulator(true);
        sim::Profile profile;
        profile.streaming = false;
        sim::setProfile(profile);
        TelemedProbe probe;
        QVERIFY(probe.initialize());
        QVERIFY(probe.scan());
        make(30.0);
        const QString path = m_dir.filePath(QStringLiteral("carotid.mp4"));
        m_p->setOutput(QUrl::fromLocalFile(path));
        m_p->setKbitRate(1200);
        m_p->initializeEncoder();
        m_p->setRecording(true);
        for (int i = 0; i < 45; ++i) {
            QVERIFY(sim::deliverFrames(i / 30.0));
            m_now += 1000.0 / 30;
            m_p->present(probe.getCurrentImage());
        }
        m_p->stopRecording();
        QCOMPARE(m_plugin.count(), 45);
        QCOMPARE(m_plugin.last().seconds, 1.5);
        const mediatest::Probe info = mediatest::probe(path);
        QVERIFY(info.ok);
        QCOMPARE(info.width, 512);
        QCOMPARE(info.height, 512);
        QCOMPARE(info.avgFrameRate, QStringLiteral("30/1"));
        QCOMPARE(info.frames, 45);
        QDir().mkpath(QStringLiteral(VDX_BIN_DIR "/../tests/shots"));
        QFile::remove(QStringLiteral(VDX_BIN_DIR "/../tests/shots/telemed_b.mp4"));
        QVERIFY(QFile::copy(path, QStringLiteral(VDX_BIN_DIR "/../tests/shots/telemed_b.mp4")));
    }
};

QTEST_MAIN(TestProbesProcessor)
#include "tst_probes_processor.moc"
