#include "mediatools.h"
#include "video/encoder.h"

#include <QtCore/QTemporaryDir>
#include <QtTest>

class TestVideoConvert : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString video(const QString &name, int w, int h, const QString &rate, int frames, const QStringList &extra = {})
    {
        const QString p = path(name);
        if (!QFile::exists(p) && !mediatest::makeVideo(p, w, h, rate, frames, extra))
            return {};
        return p;
    }

private slots:
    void rateIsBroughtIntoRange_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("inFrames");
        QTest::addColumn<QString>("outRate");
        QTest::addColumn<int>("outFrames");
        // 60 fps: every second frame is dropped; the first two frames both
        // take a slot, as a frame goes to the slot after its position.
        QTest::newRow("60 fps") << "60" << 60 << "30/1" << 31;
        QTest::newRow("25 fps") << "25" << 25 << "25/1" << 25;
        QTest::newRow("30 fps") << "30" << 30 << "30/1" << 30;
        // 10 fps: every frame after the first is written twice.
        QTest::newRow("10 fps") << "10" << 10 << "20/1" << 19;
    }
    void rateIsBroughtIntoRange()
    {
        QFETCH(QString, rate);
        QFETCH(int, inFrames);
        QFETCH(QString, outRate);
        QFETCH(int, outFrames);
        // B-frames make the decoder hold frames back: all of them must still
        // come out at the end.
        const QString in = video("rate" + rate + ".mp4", 320, 240, rate, inFrames);
        QVERIFY(!in.isEmpty());
        const QString out = path("rate" + rate + "_out.mp4");
        Encoder encoder;
        bool cancel = false;
        QVERIFY(encoder.convertVideo({in}, out, &cancel));
        const mediatest::Probe p = mediatest::probe(out);
        QVERIFY(p.ok);
        QCOMPARE(p.width, 320);
        QCOMPARE(p.height, 240);
        QCOMPARE(p.frames, outFrames);
        QCOMPARE(p.avgFrameRate, outRate);
    }

    void sizeIsLimitedAndCropped_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<int>("outW");
        QTest::addColumn<int>("outH");
        QTest::newRow("1080p") << 1920 << 1080 << QRect() << 1600 << 900;
        QTest::newRow("portrait") << 1080 << 1920 << QRect() << 900 << 1600;
        QTest::newRow("crop 641x481") << 800 << 600 << QRect(11, 7, 641, 481) << 640 << 480;
        QTest::newRow("odd input") << 321 << 241 << QRect() << 320 << 240;
    }
    void sizeIsLimitedAndCropped()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRect, crop);
        QFETCH(int, outW);
        QFETCH(int, outH);
        const QString in = video(QStringLiteral("size%1x%2.mp4").arg(w).arg(h), w, h, "25", 3);
        QVERIFY(!in.isEmpty());
        const QString out = path(QStringLiteral("size%1x%2_out.mp4").arg(w).arg(h));
        Encoder encoder;
        encoder.m_crop_rect = crop;
        bool cancel = false;
        QVERIFY(encoder.convertVideo({in}, out, &cancel));
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.width, outW);
        QCOMPARE(p.height, outH);
        QCOMPARE(p.frames, 3);
    }

    void cropStartsExactlyAtItsCorner()
    {
        // The square's corner is the crop's corner, at an odd, unaligned place.
        const QString in = path("square.mp4");
        QVERIFY(mediatest::makeSquareVideo(in, 800, 600, 11, 7, 40, 2));
        const QString out = path("square_out.mp4");
        Encoder encoder;
        encoder.m_crop_rect = QRect(11, 7, 641, 481);
        bool cancel = false;
        QVERIFY(encoder.convertVideo({in}, out, &cancel));
        const QByteArray grey = mediatest::firstFrameGrey(out);
        QCOMPARE(grey.size(), 640 * 480);
        auto at = [&](int x, int y) { return static_cast<unsigned char>(grey[y * 640 + x]); };
        QVERIFY2(at(0, 0) > 200, qPrintable(QString::number(at(0, 0))));
        QVERIFY(at(38, 38) > 200);
        QVERIFY(at(42, 2) < 50);
        QVERIFY(at(2, 42) < 50);
    }

    void cropOutsideThePictureIsRefused()
    {
        const QString in = video("crop.mp4", 320, 240, "25", 3);
        const QString out = path("crop_out.mp4");
        Encoder encoder;
        encoder.setCropRect(QRect(300, 0, 100, 100));
        bool cancel = false;
        QVERIFY(!encoder.convertVideo({in}, out, &cancel));
        QVERIFY(!QFile::exists(out));
    }

    void twoClipsAreJoined_data()
    {
        // A join gives what one continuous input of both clips would give.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("clipFrames");
        QTest::addColumn<QString>("outRate");
        QTest::addColumn<int>("outFrames");
        QTest::newRow("25 fps") << "25" << 25 << "25/1" << 50;
        QTest::newRow("60 fps") << "60" << 60 << "30/1" << 61;
        QTest::newRow("10 fps") << "10" << 10 << "20/1" << 39;
    }
    void twoClipsAreJoined()
    {
        QFETCH(QString, rate);
        QFETCH(int, clipFrames);
        QFETCH(QString, outRate);
        QFETCH(int, outFrames);
        const QString a = video("joinA" + rate + ".mp4", 320, 240, rate, clipFrames);
        const QString b = video("joinB" + rate + ".mp4", 320, 240, rate, clipFrames);
        const QString out = path("join_out" + rate + ".mp4");
        Encoder encoder;
        QList<int> progress;
        connect(&encoder, &Encoder::encoderProgress, this, [&](int p, int e) {
            progress.append(p);
            QVERIFY(e >= 0);
        });
        bool cancel = false;
        // Given as file URLs, as the screens hand them over.
        QVERIFY(encoder.convertVideo({QUrl::fromLocalFile(a).toString(), QUrl::fromLocalFile(b).toString()},
                                     QUrl::fromLocalFile(out).toString(), &cancel));
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.width, 320);
        QCOMPARE(p.height, 240);
        QCOMPARE(p.avgFrameRate, outRate);
        QCOMPARE(p.frames, outFrames);
        // One even time line across the join.
        for (int i = 0; i < p.frames; ++i)
            QVERIFY2(qAbs(p.times[i] - p.times[0] - i * (p.times[1] - p.times[0])) < 1e-3,
                     qPrintable(QString::number(i)));
        // 0 at the first frame, 50 at the first frame of the second input.
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.count(0), 1);
        QVERIFY(progress.contains(50));
        QVERIFY(progress.last() < 100);
    }

    void mixedRatesKeepEveryFrameOnItsStep_data()
    {
        // Two seconds per clip. The output runs at the first clip's rate
        // brought into range; the counts follow from the placement rule below.
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<QString>("outRate");
        QTest::addColumn<int>("outFrames");
        QTest::newRow("60-25-30") << QList<int>{60, 25, 30} << "30/1" << 180;
        QTest::newRow("25-30-60") << QList<int>{25, 30, 60} << "25/1" << 151;
        QTest::newRow("30-60-25") << QList<int>{30, 60, 25} << "30/1" << 180;
    }
    void mixedRatesKeepEveryFrameOnItsStep()
    {
        QFETCH(QList<int>, rates);
        QFETCH(QString, outRate);
        QFETCH(int, outFrames);
        QStringList inputs;
        for (int c = 0; c < rates.size(); ++c) {
            const QString p = path(QStringLiteral("numbered%1_%2.mp4").arg(c + 1).arg(rates[c]));
            QVERIFY(QFile::exists(p)
                    || mediatest::makeNumberedVideo(p, QString::number(rates[c]), 2 * rates[c], c + 1));
            QCOMPARE(mediatest::readFrameNumbers(p).size(), 2 * rates[c]);
            inputs << p;
        }
        const QString out = path(QStringLiteral("numbered_out_%1.mp4").arg(QTest::currentDataTag()));
        Encoder encoder;
        bool cancel = false;
        QVERIFY(encoder.convertVideo(inputs, out, &cancel));
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.avgFrameRate, outRate);
        QCOMPARE(p.frames, outFrames);
        for (int i = 1; i < p.frames; ++i)
            QVERIFY(qAbs(p.times[i] - p.times[i - 1] - (p.times[1] - p.times[0])) < 1e-3);

        // What each output step must show, on a clock of 1/300 s that all three
        // rates divide: frame k of a clip lies at the clip's start plus k of its
        // own frames; a frame goes to the step after the last written one and
        // to every further step it is still ahead of; a frame behind the last
        // written step is dropped. A later clip starts one of the previous
        // clip's frames after that clip's last placed frame, never before the
        // last written step.
        constexpr int kClock = 300;
        const int step = kClock / outRate.section('/', 0, 0).toInt();
        QList<int> expected;
        int written = -1;
        int start = 0;
        for (int c = 0; c < rates.size(); ++c) {
            const int d = kClock / rates[c];
            int last = 0;
            for (int k = 0; k < 2 * rates[c]; ++k) {
                const int at = start + k * d;
                if (written < 0) {
                    written = 0;
                    expected << (c + 1) * 256 + k;
                    last = at;
                    continue;
                }
                if (at < written * step)
                    continue;
                do {
                    ++written;
                    expected << (c + 1) * 256 + k;
                } while (at > written * step);
                last = at;
            }
            start = std::max(last + d, written * step);
        }
        const QList<int> got = mediatest::readFrameNumbers(out);
        QCOMPARE(got.size(), outFrames);
        QCOMPARE(got, expected);

        // Whatever the rule, no frame that falls on one of its clip's own
        // output steps is lost, and no clip slower than the output loses any.
        for (int c = 0; c < rates.size(); ++c) {
            const int d = kClock / rates[c];
            for (int k = 0; k < 2 * rates[c]; ++k) {
                if (d >= step || (k * d) % step == 0)
                    QVERIFY2(got.contains((c + 1) * 256 + k),
                             qPrintable(QStringLiteral("clip %1 frame %2").arg(c + 1).arg(k)));
            }
        }
    }

    void aSingleFrameInputKeepsTheTimeLineGoing()
    {
        // The input after a one-frame input must not be placed back at the start.
        const QString a = video("joinA25.mp4", 320, 240, "25", 25);
        const QString single = video("single.mp4", 320, 240, "25", 1);
        const QString b = video("joinB25.mp4", 320, 240, "25", 25);
        const QString out = path("single_out.mp4");
        Encoder encoder;
        bool cancel = false;
        QVERIFY(encoder.convertVideo({a, single, b}, out, &cancel));
        const mediatest::Probe p = mediatest::probe(out);
        QCOMPARE(p.frames, 51);
        for (int i = 0; i < p.frames; ++i)
            QVERIFY2(qAbs(p.times[i] - i / 25.0) < 1e-3, qPrintable(QString::number(i)));
    }

    void differentSizesFailBeforeWriting()
    {
        const QString a = video("diffA.mp4", 320, 240, "25", 3);
        const QString b = video("diffB.mp4", 160, 120, "25", 3);
        const QString out = path("diff_out.mp4");
        Encoder encoder;
        QSignalSpy different(&encoder, &Encoder::encoderVideosDifferentSize);
        bool cancel = false;
        QVERIFY(!encoder.convertVideo({a, b}, out, &cancel));
        QCOMPARE(different.count(), 1);
        QVERIFY(!QFile::exists(out));
    }

    void cancelReturnsFalseAndLeavesNoFile_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("first frame") << 0;
        QTest::newRow("last frame of the first input") << 24;
        QTest::newRow("inside the second input") << 30;
    }
    void cancelReturnsFalseAndLeavesNoFile()
    {
        QFETCH(int, cancelAt);
        const QString a = video("joinA25.mp4", 320, 240, "25", 25);
        const QString b = video("joinB25.mp4", 320, 240, "25", 25);
        const QString out = path("cancel_out.mp4");
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        Encoder encoder;
        bool cancel = true; // a stale flag from an earlier run is cleared
        int frames = 0;
        connect(&encoder, &Encoder::encoderProgress, this, [&](int, int) {
            if (++frames > cancelAt)
                cancel = true;
        });
        QVERIFY(!encoder.convertVideo({a, b}, out, &cancel));
        QVERIFY(cancel);
        QVERIFY(!QFile::exists(out));
    }

    void outputEqualToAnInputIsRefused()
    {
        const QString a = video("same.mp4", 320, 240, "25", 3);
        const qint64 size = QFileInfo(a).size();
        Encoder encoder;
        bool cancel = false;
        QVERIFY(!encoder.convertVideo({a}, QUrl::fromLocalFile(a).toString(), &cancel));
        QCOMPARE(QFileInfo(a).size(), size);
        QVERIFY(mediatest::probe(a).frames == 3);
    }

    void packetsWithoutPositionAreRead()
    {
        // An image sequence gives packets without byte position.
        QVERIFY(mediatest::makeVideo(path("seq%03d.png"), 160, 120, "25", 5));
        const QString out = path("seq_out.mp4");
        Encoder encoder;
        bool cancel = false;
        QVERIFY(encoder.convertVideo({path("seq%03d.png")}, out, &cancel));
        QCOMPARE(mediatest::probe(out).frames, 5);
    }

    void zeroExpectedTotalStillConverts()
    {
        // A raw H.264 stream has neither frame count nor duration.
        const QString in = video("raw.h264", 160, 120, "25", 10);
        QVERIFY(!in.isEmpty());
        const QString out = path("raw_out.mp4");
        Encoder encoder;
        QList<int> progress;
        connect(&encoder, &Encoder::encoderProgress, this, [&](int p, int) { progress.append(p); });
        bool cancel = false;
        QVERIFY(encoder.convertVideo({in}, out, &cancel));
        QCOMPARE(mediatest::probe(out).frames, 10);
        for (int p : progress)
            QVERIFY(p >= 0 && p <= 100);
    }

    void emptyListWritesNothing()
    {
        Encoder encoder;
        QVERIFY(encoder.convertVideo({}, path("none.mp4"), nullptr));
        QVERIFY(!QFile::exists(path("none.mp4")));
    }

    void missingInputFails()
    {
        Encoder encoder;
        bool cancel = false;
        QVERIFY(!encoder.convertVideo({path("missing.mp4")}, path("missing_out.mp4"), &cancel));
        QVERIFY(!QFile::exists(path("missing_out.mp4")));
    }
};

QTEST_GUILESS_MAIN(TestVideoConvert)
#include "tst_videoconvert.moc"
