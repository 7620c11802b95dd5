#include "mediatools.h"
#include "video/encoder.h"
#include "video/ffmpegondemand.h"
#include "video/videoutilities.h"

#include <QtCore/QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <link.h>

#include <algorithm>
#include <memory>

namespace {

// The FFmpeg libraries mapped into this process.
QStringList ffmpegLibrariesLoaded()
{
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString name = QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName();
            for (const char *lib :
                 {"libavutil.so", "libswscale.so", "libavcodec.so", "libavformat.so", "libavdevice.so"})
                if (name.startsWith(QLatin1String(lib)))
                    static_cast<QStringList *>(data)->append(name.section(QLatin1Char('.'), 0, 0));
            return 0;
        },
        &names);
    names.sort();
    return names;
}

cv::Mat syntheticFrame(int width, int height, int index)
{
    cv::Mat frame(height, width, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    const int x = (index * 7) % std::max(1, width - 20);
    cv::rectangle(frame, cv::Rect(x, height / 4, 20, height / 2), cv::Scalar(250, 250, 250, 255), cv::FILLED);
    return frame;
}

} // namespace

class TestEncoder : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // First, before anything here records: loading the library loads none of
    // FFmpeg (over two hundred libraries with its codecs and devices, which
    // the program's start would wait for); the first recording opens them.
    void ffmpegIsOpenedByItsFirstUse()
    {
        QCOMPARE(ffmpegLibrariesLoaded(), QStringList());
        const QString out = path(QStringLiteral("first.mp4"));
        Encoder encoder;
        encoder.setFrameRate(30.0);
        encoder.outputFile().setFileName(out);
        encoder.startRecording();
        for (int i = 0; i < 3; ++i)
            encoder.processCvFrame(syntheticFrame(64, 48, i), i * 1000.0 / 30.0);
        encoder.stopRecording();
        QCOMPARE(mediatest::probe(out).frames, 3);
        QVERIFY(ffmpegLibrariesLoaded().contains(QStringLiteral("libavcodec")));
        QString error;
        QVERIFY2(vdx::ffmpeg::loadLibraries(&error), qPrintable(error));
        QCOMPARE(ffmpegLibrariesLoaded(),
                 QStringList({"libavcodec", "libavdevice", "libavformat", "libavutil", "libswscale"}));
    }

    void ninetyFramesGiveTheRightFile_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("outWidth");
        QTest::addColumn<int>("outHeight");
        QTest::newRow("800x600") << 800 << 600 << 800 << 600;
        // The 4:2:0 picture needs even sizes: the last column and row go.
        QTest::newRow("odd 641x481") << 641 << 481 << 640 << 480;
    }
    void ninetyFramesGiveTheRightFile()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, outWidth);
        QFETCH(int, outHeight);
        const QString out = path(QStringLiteral("rec_%1x%2.mp4").arg(width).arg(height));
        Encoder encoder;
        QSignalSpy errors(&encoder, &Encoder::encoderError);
        encoder.setFrameRate(30.0);
        encoder.outputFile().setFileName(out);
        encoder.startRecording();
        for (int i = 0; i < 90; ++i)
            encoder.processCvFrame(syntheticFrame(width, height, i), i * 1000.0 / 30.0);
        encoder.stopRecording();
        QCOMPARE(errors.count(), 0);

        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.ok);
        QCOMPARE(p.width, outWidth);
        QCOMPARE(p.height, outHeight);
        QCOMPARE(p.avgFrameRate, QStringLiteral("30/1"));
        QCOMPARE(p.frames, 90);
        QVERIFY(qAbs(p.times.last() - 89.0 / 30.0) < 1e-3);
        QVERIFY(p.keyFrames.first());
    }

    void framesOnAnOccupiedSlotAreDropped()
    {
        // At 30 fps, 10 ms rounds onto slot 0, already taken by the first frame.
        const QString out = path("slots.mp4");
        Encoder encoder;
        encoder.setFrameRate(30.0);
        encoder.outputFile().setFileName(out);
        const double times[] = {0.0, 10.0, 33.3, 66.7, 70.0, 100.0};
        for (int i = 0; i < 6; ++i)
            encoder.processCvFrame(syntheticFrame(64, 48, i), times[i]);
        encoder.stopRecording();
        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.ok);
        QCOMPARE(p.frames, 4);
        QCOMPARE(p.times.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(qAbs(p.times[i] - i / 30.0) < 1e-3);
    }

    void aFrameOfAnotherSizeIsDropped()
    {
        const QString out = path("sizes.mp4");
        Encoder encoder;
        encoder.setFrameRate(25.0);
        encoder.outputFile().setFileName(out);
        encoder.processCvFrame(syntheticFrame(320, 240, 0), 0.0);
        encoder.processCvFrame(syntheticFrame(640, 480, 1), 40.0);
        encoder.processCvFrame(syntheticFrame(320, 240, 2), 80.0);
        encoder.stopRecording();
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.width, 320);
        QCOMPARE(p.frames, 2);
    }

    void destroyingAnOpenEncoderFinalisesTheFile()
    {
        const QString out = path("destroyed.mp4");
        {
            Encoder encoder;
            encoder.setFrameRate(30.0);
            encoder.outputFile().setFileName(out);
            for (int i = 0; i < 10; ++i)
                encoder.processCvFrame(syntheticFrame(64, 48, i), i * 1000.0 / 30.0);
        }
        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.ok);
        QCOMPARE(p.frames, 10);
    }

    void dicomFramesAreNumberedOnTheGrid()
    {
        const QString out = path("dicom.mp4");
        Encoder encoder;
        encoder.setFrameRate(20.0);
        encoder.outputFile().setFileName(out);
        encoder.startRecording();
        for (int i = 0; i < 6; ++i) {
            QImage image(160, 120, i % 2 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
            image.fill(QColor(i * 40, 100, 50));
            if (i > 0)
                QVERIFY(encoder.checkDicomFrameSize(image));
            encoder.processDicomFrame(image);
        }
        QImage other(100, 100, QImage::Format_RGB32);
        QVERIFY(!encoder.checkDicomFrameSize(other));
        encoder.stopRecording();
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.width, 160);
        QCOMPARE(p.avgFrameRate, QStringLiteral("20/1"));
        QCOMPARE(p.frames, 6);
        QVERIFY(qAbs(p.times[5] - 0.25) < 1e-3);
    }

    void bitRateModeKeepsNearTheRate()
    {
        // Noise at quantizer 2 would take some 80 Mbit; the bit rate must rule.
        const QString out = path("rate.mp4");
        Encoder encoder;
        encoder.setFrameRate(30.0);
        encoder.setBitRate(500000);
        encoder.outputFile().setFileName(out);
        cv::RNG rng(7);
        for (int i = 0; i < 90; ++i) {
            cv::Mat frame(240, 320, CV_8UC4);
            rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
            encoder.processCvFrame(frame, i * 1000.0 / 30.0);
        }
        encoder.stopRecording();
        const double bits = QFileInfo(out).size() * 8.0;
        QVERIFY2(bits < 3.0 * 500000 * 2.0, qPrintable(QString::number(bits)));
    }

    void openAndClosedStatesAreLogged()
    {
        Encoder encoder;
        encoder.setFrameRate(30.0);
        encoder.outputFile().setFileName(path("states.mp4"));
        QTest::ignoreMessage(QtDebugMsg, "Video is not opened!");
        encoder.stopRecording();
        encoder.processCvFrame(syntheticFrame(64, 48, 0), 0.0);
        QTest::ignoreMessage(QtDebugMsg, "Video is already opened!");
        encoder.startRecording();
        encoder.stopRecording();
    }

    void noFrameRateFailsTheCodecAndLeavesNoFile()
    {
        const QString out = path("norate.mp4");
        Encoder encoder;
        encoder.outputFile().setFileName(out);
        QSignalSpy errors(&encoder, &Encoder::encoderError);
        encoder.processCvFrame(syntheticFrame(64, 48, 0), 0.0);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFile::exists(out));
    }

    // A live recording is written in fragments; played, joined and clipped it
    // gives exactly what the same packets written in one piece give.
    void liveRecordingIsFragmentedAndReadsAsBefore()
    {
        const QString live = path(QStringLiteral("live.mp4"));
        {
            Encoder encoder;
            encoder.setLiveRecording(true);
            encoder.setFrameRate(30.0);
            encoder.outputFile().setFileName(live);
            for (int i = 0; i < 200; ++i)
                encoder.processCvFrame(syntheticFrame(320, 240, i), i * 1000.0 / 30.0);
            encoder.stopRecording();
        }
        const QString whole = path(QStringLiteral("whole.mp4"));
        QVERIFY(mediatest::remux(live, whole));
        const QStringList recorded{whole, live};
        for (const QString &file : recorded) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll().contains("moof"), file == live);
        }
        const auto sameFrames = [](const QString &a, const QString &b) {
            const mediatest::Probe x = mediatest::probe(a);
            const mediatest::Probe y = mediatest::probe(b);
            QVERIFY(x.ok && y.ok);
            QVERIFY(x.frames > 0);
            QCOMPARE(y.frames, x.frames);
            QCOMPARE(y.times, x.times);
            QCOMPARE(y.keyFrames, x.keyFrames);
            QCOMPARE(y.avgFrameRate, x.avgFrameRate);
            QCOMPARE(y.streamDuration, x.streamDuration);
            QVERIFY(qAbs(y.formatDuration - x.formatDuration) < 1e-3);
        };
        sameFrames(whole, live);
        if (QTest::currentTestFailed())
            return;
        const mediatest::Probe recordedProbe = mediatest::probe(live);
        QCOMPARE(recordedProbe.frames, 200);
        QCOMPARE(recordedProbe.times.first(), 0.0);

        QStringList joined;
        QStringList clipped;
        for (const QString &in : recorded) {
            const QString join = in + QStringLiteral(".joined.mp4");
            Encoder encoder;
            bool cancel = false;
            QVERIFY(encoder.convertVideo({in, in}, join, &cancel));
            joined << join;

            const QString clip = in + QStringLiteral(".clip.mp4");
            VideoUtilities utilities;
            utilities.clipVideo(in, clip, 2.0, 1.5);
            const QList<QProcess *> processes = utilities.findChildren<QProcess *>();
            QVERIFY(mediatest::eventually([&processes] {
                return std::all_of(processes.begin(), processes.end(),
                                   [](QProcess *p) { return p->state() == QProcess::NotRunning; });
            }));
            clipped << clip;
        }
        sameFrames(joined[0], joined[1]);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(mediatest::probe(joined[1]).frames, 400);
        sameFrames(clipped[0], clipped[1]);
    }

    void rateSettingsFollowTheFrameRate()
    {
        Encoder encoder;
        QCOMPARE(encoder.frameRate(), 0.0);
        encoder.setFrameRate(29.97);
        QVERIFY(qAbs(encoder.frameRate() - 29.97) < 1e-9);
        encoder.setFrameRate(30.0);
        QCOMPARE(encoder.frameRate(), 30.0);
        QCOMPARE(encoder.quantizer(), 2u);
    }
};

QTEST_GUILESS_MAIN(TestEncoder)
#include "tst_encoder.moc"
