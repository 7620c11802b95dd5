/*
 * Checks the video helpers against real ffprobe and ffmpeg runs as well as fixed strings: path
 * conversion, argument lists, key frame parsing and lookup, frame listing and cutting by stream
 * copy. Most of the process tests read one generated clip, which initTestCase makes before the
 * others run. Listing and cutting go on after the call returns, so those tests poll with
 * mediatest::eventually before they look at results. A cut reports its outcome only as a debug
 * message, which a temporarily installed handler gathers in a shared log; each test that uses the
 * log clears it first.
 */
#include "mediatools.h"
#include "video/videopaths.h"
#include "video/videoutilities.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest>

namespace {

// Global because a Qt message handler is a plain function and cannot capture a test's own list.
QStringList g_log;

// While this is installed, messages of other types are dropped, since nothing passes them on to
// the previous handler.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_log.append(message);
}

} // namespace

class TestVideoUtilities : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_video; // 50 frames at 25 fps, a key frame every second

private slots:
    void initTestCase()
    {
        m_video = m_dir.filePath("keys.mp4");
        // A fixed group of 25 with scene cut detection off puts key frames at frames 0 and 25
        // only, so at 0 s and 1 s. The lookup, listing and cutting tests rely on exactly these
        // places.
        QVERIFY(
            mediatest::makeVideo(m_video, 160, 120, "25", 50, {"-g", "25", "-keyint_min", "25", "-sc_threshold", "0"}));
    }

    void fileUrlsBecomeLocalPaths()
    {
        QCOMPARE(vdx::localPath("file:///tmp/v/in.mp4"), QStringLiteral("/tmp/v/in.mp4"));
        QCOMPARE(vdx::localPath("/tmp/v/in.mp4"), QStringLiteral("/tmp/v/in.mp4"));
        QCOMPARE(vdx::localPath("file:///tmp/a%20b.mp4"), QStringLiteral("/tmp/a b.mp4"));
    }

    void programsAreFound()
    {
        QVERIFY(!vdx::toolPath("ffprobe").isEmpty());
        QVERIFY(!vdx::toolPath("ffmpeg").isEmpty());
        QVERIFY(vdx::toolPath("no-such-vendrix-tool").isEmpty());
    }

    void argumentLists()
    {
        QCOMPARE(VideoUtilities::clipArguments("C:/v/in.mp4", "C:/v/out.mp4", 12.5, 3),
                 (QStringList{"-i", "C:/v/in.mp4", "-c", "copy", "-ss", "12.5", "-t", "3", "C:/v/out.mp4"}));
        // Six significant digits are kept, so 1234567 turns into 1.23457e+06. The ending %+#1
        // tells ffprobe to read a single packet from that position.
        QCOMPARE(VideoUtilities::keyFrameArguments("a.mp4", 1234567).last(), QStringLiteral("1.23457e+06%+#1"));
        QCOMPARE(VideoUtilities::keyFrameArguments("a.mp4", 1.5).at(8), QStringLiteral(" 0"));
    }

    void keyFrameOutputIsParsed_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<qreal>>("appended");
        QTest::newRow("key frame") << QByteArray("12.345000,I\n") << true << QList<qreal>{12.345};
        // The time is appended even when the frame is no key frame; only the return value tells
        // the two apart. Without a second field nothing is appended.
        QTest::newRow("other frame") << QByteArray("12.345000,P\r\n") << false << QList<qreal>{12.345};
        QTest::newRow("empty") << QByteArray() << false << QList<qreal>{};
        QTest::newRow("one part") << QByteArray("12.345000\n") << false << QList<qreal>{};
    }
    void keyFrameOutputIsParsed()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, result);
        QFETCH(QList<qreal>, appended);
        QList<qreal> times;
        QCOMPARE(VideoUtilities::parseKeyFrame(output, times), result);
        QCOMPARE(times, appended);
    }

    void previousKeyFrameIsFound_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("keyTime");
        QTest::newRow("1.5 s") << 1.5 << 1.0;
        QTest::newRow("0.5 s") << 0.5 << 0.0;
    }
    void previousKeyFrameIsFound()
    {
        QFETCH(double, position);
        QFETCH(double, keyTime);
        VideoUtilities utilities;
        QList<qreal> times;
        QVERIFY(utilities.getPreviousKeyFrameTimestamp(QUrl::fromLocalFile(m_video).toString(), position, times));
        QCOMPARE(times.size(), 1);
        QVERIFY(qAbs(times.first() - keyTime) < 1e-3);
    }

    void framesAreListedAndKept()
    {
        VideoUtilities utilities;
        utilities.processFramesInfo(QUrl::fromLocalFile(m_video).toString());
        // The process is reached as a child object of the utilities, as the listing call itself
        // hands back nothing to wait on.
        QProcess *frames = utilities.findChildren<QProcess *>().first();
        const auto ended = [frames] { return frames->state() == QProcess::NotRunning; };
        QVERIFY(mediatest::eventually(ended));
        QCOMPARE(utilities.timestamps().size(), 50);
        QCOMPARE(utilities.pictureNumbers().size(), 50);
        const QList<bool> &keys = utilities.keyFrames();
        QCOMPARE(keys.count(true), 2);
        QVERIFY(keys[0] && keys[25]);
        QVERIFY(qAbs(utilities.timestamps()[25] - 1.0) < 1e-3);
        // A second listing appends to the same lists.
        utilities.processFramesInfo(m_video);
        // Both conditions are needed: 100 entries may be there while the process still runs.
        // Waiting for at least 100 lets a surplus end the wait, and the exact comparison then
        // reports it.
        QVERIFY(mediatest::eventually([&] { return utilities.timestamps().size() >= 100 && ended(); }));
        QCOMPARE(utilities.timestamps().size(), 100);
    }

    void clipIsCutByStreamCopy()
    {
        const QString out = m_dir.filePath("clip.mp4");
        // ffmpeg does not overwrite a file unasked and the argument list has no -y, so a file
        // already at the output path must not stop the cut.
        QFile stale(out);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        VideoUtilities utilities;
        utilities.clipVideo(QUrl::fromLocalFile(m_video).toString(), QUrl::fromLocalFile(out).toString(), 1.0, 1.0);
        QVERIFY(mediatest::eventually([] { return g_log.contains("Video clipped successfully!"); }));
        qInstallMessageHandler(previous);
        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.ok);
        // Starts on the key frame at 1 s and lasts one second.
        QCOMPARE(p.frames, 25);
        QVERIFY(p.keyFrames.first());
    }

    void clipOntoItsInputIsRefused()
    {
        const qint64 size = QFileInfo(m_video).size();
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        VideoUtilities utilities;
        // The same file is given once as a plain path and once as a URL, so the two must be
        // compared after conversion. The log is read without waiting: the refusal has to come
        // before the call returns.
        utilities.clipVideo(m_video, QUrl::fromLocalFile(m_video).toString(), 0, 1);
        qInstallMessageHandler(previous);
        QVERIFY(!g_log.isEmpty() && g_log.first().startsWith("Error - Failed to clip the video:"));
        QCOMPARE(QFileInfo(m_video).size(), size);
    }

    // Names a screen may pass as they are, relative to the working folder:
    // each reaches the programs as the file it names, never as an option or
    // as an FFmpeg protocol (concat would read keys.mp4 instead).
    void namesAreOnlyEverFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("leading dash") << "-x.mp4";
        QTest::newRow("protocol prefix") << "concat:keys.mp4";
    }
    void namesAreOnlyEverFiles()
    {
        QFETCH(QString, name);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Restores the working folder even when a failed check leaves the function early.
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        // Made through its full path, so the odd name only matters to the calls under test.
        QVERIFY(mediatest::makeVideo(m_dir.filePath(name), 160, 120, "25", 10));

        VideoUtilities utilities;
        utilities.processFramesInfo(name);
        QProcess *frames = utilities.findChildren<QProcess *>().first();
        QVERIFY(mediatest::eventually([frames] { return frames->state() == QProcess::NotRunning; }));
        // Ten frames prove the right file was read, as keys.mp4 would give 50.
        QCOMPARE(utilities.timestamps().size(), 10);

        QList<qreal> times;
        QVERIFY(utilities.getPreviousKeyFrameTimestamp(name, 0.2, times));
        QCOMPARE(times.size(), 1);

        const QString out = QStringLiteral("-clip.mp4");
        // Both data rows write the same output name, so the clip of the first row must not pass
        // for that of the second.
        QFile::remove(out);
        g_log.clear();
        const QtMessageHandler handler = qInstallMessageHandler(collect);
        utilities.clipVideo(name, out, 0.0, 0.2);
        // Failure ends the wait too, so the check below can print the log instead of running into
        // a timeout.
        QVERIFY(mediatest::eventually(
            [] { return g_log.contains("Video clipped successfully!") || !g_log.filter("Failed to clip").isEmpty(); }));
        qInstallMessageHandler(handler);
        QVERIFY2(g_log.contains("Video clipped successfully!"), qPrintable(g_log.join('\n')));
        // 0.2 s at 25 fps makes 5 frames.
        QCOMPARE(mediatest::probe(m_dir.filePath(out)).frames, 5);
    }

    void failedClipIsReported()
    {
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        VideoUtilities utilities;
        utilities.clipVideo(m_dir.filePath("missing.mp4"), m_dir.filePath("never.mp4"), 0, 1);
        QVERIFY(mediatest::eventually(
            [] { return !g_log.isEmpty() && g_log.last().startsWith("Error - Failed to clip the video:"); }));
        qInstallMessageHandler(previous);
    }
};

// The processes need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestVideoUtilities)
#include "tst_videoutilities.moc"
