#include "mediatools.h"
#include "video/mdkencoder.h"
#include "video/recordingqueue.h"
#include "video/videoregistration.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

cv::Mat frame(int index)
{
    cv::Mat m(120, 160, CV_8UC4, cv::Scalar(30, 60, 90, 255));
    m.col(index % 160).setTo(cv::Scalar(255, 255, 255, 255));
    return m;
}

} // namespace

class TestMdkEncoder : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QList<double> m_stamps;

    void watch(MdkEncoder &recorder)
    {
        m_stamps.clear();
        connect(
            &recorder, &MdkEncoder::processFrame, this, [this](const cv::Mat &, double t) { m_stamps.append(t); },
            Qt::DirectConnection);
    }
    static void feed(MdkEncoder &recorder, double time, double fps = 30.0)
    {
        cv::Mat m = frame(static_cast<int>(time));
        recorder.receiveFrame(m, fps, time);
    }

private slots:
    void initTestCase() { vdx::registerVideoTypes(); }

    void framesAreTimedFromTheStart()
    {
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        watch(recorder);
        recorder.initializeEncoder();
        feed(recorder, 500.0); // not recording yet: ignored
        recorder.startRecording();
        feed(recorder, 1000.0);
        feed(recorder, 1033.0);
        feed(recorder, 1066.0);
        QCOMPARE(m_stamps, (QList<double>{0.0, 33.0, 66.0}));
        QCOMPARE(recorder.encoderFrameTime(), 66.0);
    }

    void pauseIsCutOut_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("resumedAt");
        QTest::newRow("30 fps") << 30.0 << 2000.0 + 1000.0 / 30.0;
        QTest::newRow("no frame rate") << 0.0 << 2100.0;
    }
    void pauseIsCutOut()
    {
        QFETCH(double, fps);
        QFETCH(double, resumedAt);
        MdkEncoder recorder;
        recorder.setFrameRate(fps);
        watch(recorder);
        recorder.initializeEncoder();
        recorder.startRecording();
        feed(recorder, 0.0);
        feed(recorder, 2000.0);
        QCOMPARE(recorder.encoderFrameTime(), 2000.0);
        recorder.pauseRecording();
        QVERIFY(!recorder.encoding());
        QVERIFY(recorder.recording());
        feed(recorder, 5000.0); // paused: not recorded
        recorder.startRecording();
        QCOMPARE(recorder.encoderFrameTime(), resumedAt);
        feed(recorder, 90000.0);
        QCOMPARE(m_stamps.size(), 3);
        QCOMPARE(m_stamps.last(), resumedAt);
    }

    // Each start or resumption tells its first frame once, with its count,
    // before the frame goes on to be recorded; frames outside the recording
    // and later frames tell nothing.
    void firstFrameOfEachStartIsTold()
    {
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        watch(recorder);
        QList<int> starts;
        QList<qsizetype> framesBefore;
        connect(
            &recorder, &MdkEncoder::firstFrameRecorded, this,
            [&](int start) {
                starts.append(start);
                framesBefore.append(m_stamps.size());
            },
            Qt::DirectConnection);
        recorder.initializeEncoder();
        feed(recorder, 500.0); // not recording yet
        QCOMPARE(recorder.starts(), 0);
        recorder.startRecording();
        feed(recorder, 1000.0);
        feed(recorder, 1033.0);
        recorder.startRecording(); // already encoding: no new start
        QCOMPARE(recorder.starts(), 1);
        recorder.pauseRecording();
        feed(recorder, 2000.0); // paused
        recorder.startRecording();
        QCOMPARE(recorder.starts(), 2);
        feed(recorder, 3000.0);
        feed(recorder, 3033.0);
        QCOMPARE(starts, (QList<int>{1, 2}));
        QCOMPARE(framesBefore, (QList<qsizetype>{0, 2}));
        QCOMPARE(m_stamps.size(), 4);
    }

    void longGapIsLoggedAndStillRecorded()
    {
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        watch(recorder);
        recorder.initializeEncoder();
        recorder.startRecording();
        feed(recorder, 0.0);
        QTest::ignoreMessage(QtDebugMsg, "Encoder skipped 3 frames");
        feed(recorder, 100.0);
        QCOMPARE(m_stamps.size(), 2);
    }

    void stopWithoutInitializeOnlyResetsFlags()
    {
        MdkEncoder recorder;
        QSignalSpy recording(&recorder, &MdkEncoder::recordingChanged);
        recorder.startRecording();
        recorder.startRecording(); // already encoding: nothing
        QCOMPARE(recording.count(), 1);
        recorder.stopRecording();
        QVERIFY(!recorder.recording());
        QVERIFY(!recorder.encoding());
        QCOMPARE(recording.count(), 2);
    }

    void ratePropertiesReachTheEncoder()
    {
        MdkEncoder recorder;
        QSignalSpy kbit(&recorder, &MdkEncoder::kbitRateChanged);
        QSignalSpy rate(&recorder, &MdkEncoder::frameRateChanged);
        recorder.setKbitRate(2000);
        recorder.setKbitRate(2000);
        QCOMPARE(kbit.count(), 1);
        QCOMPARE(kbit.first().first().toUInt(), 2000u);
        QCOMPARE(recorder.kbitRate(), 2000u);
        recorder.setFrameRate(25.0);
        recorder.setFrameRate(25.0);
        QCOMPARE(rate.count(), 2);
        QCOMPARE(recorder.frameRate(), 25.0);
        recorder.setCropArea(QRectF(0, 0, 10, 0));
        QVERIFY(!recorder.cropEnabled());
        recorder.setCropArea(QRectF(0, 0, 10, 5));
        QVERIFY(recorder.cropEnabled());
    }

    void recordingWithPauseGivesOneEvenTimeLine()
    {
        const QString out = m_dir.filePath("paused.mp4");
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        recorder.setOutputFile(QUrl::fromLocalFile(out));
        recorder.initializeEncoder();
        recorder.startRecording();
        for (int i = 0; i < 45; ++i)
            feed(recorder, 10000.0 + i * 1000.0 / 30.0);
        recorder.pauseRecording();
        for (int i = 0; i < 30; ++i)
            feed(recorder, 20000.0 + i * 1000.0 / 30.0);
        recorder.startRecording();
        for (int i = 0; i < 45; ++i)
            feed(recorder, 40000.0 + i * 1000.0 / 30.0);
        // The file is fragmented, and so readable before it is complete:
        // only its closing says that every frame is in.
        std::atomic<bool> closed{false};
        connect(
            &recorder, &MdkEncoder::fileClosed, this, [&closed] { closed = true; }, Qt::DirectConnection);
        recorder.stopRecording();
        QTRY_VERIFY(closed);
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.width, 160);
        QCOMPARE(p.frames, 90);
        QCOMPARE(p.avgFrameRate, QStringLiteral("30/1"));
        for (int i = 0; i < 90; ++i)
            QVERIFY2(qAbs(p.times[i] - i / 30.0) < 1e-3, qPrintable(QString::number(i)));
    }

    void closingNeverOverlapsAFrame()
    {
        // Frames keep arriving on another thread while the GUI thread stops.
        const QString out = m_dir.filePath("threads.mp4");
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        recorder.setOutputFile(QUrl::fromLocalFile(out));
        recorder.initializeEncoder();
        recorder.startRecording();
        std::atomic<int> sent{0};
        std::atomic<bool> run{true};
        std::thread source([&]() {
            for (int i = 0; run; ++i) {
                feed(recorder, i * 1000.0 / 30.0);
                ++sent;
            }
        });
        QTRY_VERIFY(sent > 20);
        std::atomic<bool> closed{false};
        connect(
            &recorder, &MdkEncoder::fileClosed, this, [&closed] { closed = true; }, Qt::DirectConnection);
        recorder.stopRecording();
        QTRY_VERIFY(closed);
        // A new recording may start while the old frames still arrive.
        recorder.initializeEncoder();
        run = false;
        source.join();
        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.frames > 20);
        QCOMPARE(p.times.size(), p.frames);
    }

    void fullQueueDropsInsteadOfHoldingTheSource()
    {
        // The encoder is stuck: hand-overs must still return at once, the ones
        // beyond the budget dropped and counted, and the close job must run
        // after every accepted frame, in order.
        std::mutex gateMutex;
        std::condition_variable gateOpen;
        bool open = false;
        QList<double> encoded;
        const cv::Mat one = frame(0);
        const std::size_t bytes = one.total() * one.elemSize();
        RecordingQueue queue(
            [&](const cv::Mat &m, double t) {
                std::unique_lock<std::mutex> lock(gateMutex);
                gateOpen.wait(lock, [&]() { return open; });
                QCOMPARE(m.at<cv::Vec4b>(0, static_cast<int>(t) % 160)[0], uchar(255));
                encoded.append(t);
            },
            3 * bytes);
        QList<double> accepted;
        for (int i = 0; i < 10; ++i) {
            cv::Mat m = frame(i);
            if (queue.push(m, i))
                accepted.append(i);
            m.setTo(cv::Scalar(0, 0, 0, 0)); // the source reuses its buffer
        }
        QCOMPARE(accepted, QList<double>({0, 1, 2}));
        QCOMPARE(queue.dropped(), 10 - int(accepted.size()));
        std::atomic<int> droppedAtClose{-1};
        queue.close([&]() { droppedAtClose = int(encoded.size()); });
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateOpen.notify_all();
        queue.drain();
        QCOMPARE(encoded, accepted);
        QCOMPARE(droppedAtClose.load(), int(accepted.size()));
        QCOMPARE(queue.dropped(), 0);
    }

    // Buffers made ready ahead are kept memory, not waiting frames: they take
    // none of the frames' budget and never reach the encoder. Frames of
    // changing sizes, copied into reused buffers while the source overwrites
    // its own, arrive whole and in order.
    void reservedBuffersLeaveTheBudgetToFrames()
    {
        std::mutex gateMutex;
        std::condition_variable gateOpen;
        bool open = false;
        std::vector<cv::Mat> encoded;
        const cv::Mat one = frame(0);
        RecordingQueue queue(
            [&](const cv::Mat &m, double) {
                std::unique_lock<std::mutex> lock(gateMutex);
                gateOpen.wait(lock, [&]() { return open; });
                encoded.push_back(m.clone());
            },
            3 * one.total() * one.elemSize());
        queue.reserve(one, 8);
        queue.drain();
        QVERIFY(encoded.empty());
        int accepted = 0;
        for (int i = 0; i < 5; ++i)
            accepted += queue.push(frame(i), i) ? 1 : 0;
        QCOMPARE(accepted, 3);
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateOpen.notify_all();
        queue.drain();
        QCOMPARE(int(encoded.size()), 3);

        encoded.clear();
        std::vector<cv::Mat> sent;
        cv::Mat source;
        for (int i = 0; i < 12; ++i) {
            const cv::Size size = i % 3 == 2 ? cv::Size(64, 40) : cv::Size(160, 120);
            source.create(size, CV_8UC4);
            cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(256));
            sent.push_back(source.clone());
            QVERIFY(queue.push(source, i));
            if (i % 2 == 1)
                queue.drain(); // within the budget of three frames
        }
        queue.drain();
        QCOMPARE(encoded.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            QCOMPARE(encoded[i].size(), sent[i].size());
            QVERIFY2(cv::norm(encoded[i], sent[i], cv::NORM_INF) == 0, qPrintable(QString::number(i)));
        }
    }

    // A held picture is not copied by the hand-over: an ARGB32 one reaches
    // the encoder as its own pixels, any other converted on the queue's
    // thread as convertToFormat() would. The source writing its next frame
    // into the picture right after the hand-over changes nothing that is
    // encoded, and each picture takes the budget of its 32-bit frame, so
    // that as many frames wait as when they are copied.
    void heldPicturesReachTheEncoderAsHandedOver_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("ARGB32, read in place") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB32, stray alpha bytes") << int(QImage::Format_RGB32);
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    }
    void heldPicturesReachTheEncoderAsHandedOver()
    {
        QFETCH(int, format);
        const auto picture = [format](int n) {
            QImage img(160, 120, QImage::Format_ARGB32);
            for (int y = 0; y < img.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    line[x] = qRgba((x * 7 + n * 13) & 255, (y * 9 + n) & 255, (x + y) * 3 & 255, (x * 31 + y) & 255);
            }
            if (format == QImage::Format_RGB32) // keeps the stray alpha bytes
                return QImage(img.constBits(), img.width(), img.height(), QImage::Format_RGB32).copy();
            return img.convertToFormat(QImage::Format(format));
        };
        std::mutex gateMutex;
        std::condition_variable gateOpen;
        bool open = false;
        std::vector<cv::Mat> encoded;
        std::vector<const uchar *> read;
        RecordingQueue queue(
            [&](const cv::Mat &m, double) {
                std::unique_lock<std::mutex> lock(gateMutex);
                gateOpen.wait(lock, [&]() { return open; });
                encoded.push_back(m.clone());
                read.push_back(m.data);
            },
            3 * std::size_t(160 * 120 * 4));
        const auto openTheGate = [&]() {
            {
                std::lock_guard<std::mutex> lock(gateMutex);
                open = true;
            }
            gateOpen.notify_all();
        };
        // A check that fails while the gate is shut still lets the queue end.
        const auto openOnReturn = qScopeGuard(openTheGate);
        std::vector<QImage> expected;
        std::vector<const uchar *> pixels;
        for (int n = 0; n < 5; ++n) {
            QImage in = picture(n);
            const QImage want = in.convertToFormat(QImage::Format_ARGB32).copy(); // pixels of its own
            const uchar *at = in.constBits();
            if (queue.push(in, n)) {
                expected.push_back(want);
                pixels.push_back(at);
            }
            std::memset(in.bits(), 0, std::size_t(in.sizeInBytes())); // the source's next frame
        }
        QCOMPARE(int(expected.size()), 3);
        QCOMPARE(queue.dropped(), 2);
        openTheGate();
        queue.drain();
        QCOMPARE(encoded.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const cv::Mat want(120, 160, CV_8UC4, const_cast<uchar *>(expected[i].constBits()),
                               std::size_t(expected[i].bytesPerLine()));
            QCOMPARE(encoded[i].type(), CV_8UC4);
            QVERIFY2(cv::norm(encoded[i], want, cv::NORM_INF) == 0, qPrintable(QString::number(i)));
            if (format == QImage::Format_ARGB32)
                QVERIFY2(read[i] == pixels[i], qPrintable(QString::number(i)));
        }
    }

    void typesAreCreatableFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Velan 1.0\nimport VideoUtilities 1.0\nimport QtQml 2.15\n"
                          "QtObject { property var r: MdkEncoder { frameRate: 30 }\n"
                          "           property var u: VideoUtilities {} }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *recorder = root->property("r").value<MdkEncoder *>();
        QVERIFY(recorder);
        QCOMPARE(recorder->frameRate(), 30.0);
        QVERIFY(QMetaType::fromName("cv::Mat").isValid());
        QVERIFY(QMetaType::fromName("Encoder*").isValid());
    }
};

QTEST_GUILESS_MAIN(TestMdkEncoder)
#include "tst_mdkencoder.moc"
