/*
 * Tests the DICOM clip decoder by building small clips in a temporary directory and comparing what
 * comes out with what went in. A test row fills a Spec or a byte array, the fixtures write it to
 * disk, and a decoder opens the file and is stepped to its end with nextFrame and currentImage.
 * Both calls return true when they have nothing to give, hence the loops on `!nextFrame()`. Frames
 * carry their number or a computed pattern in their pixels, so skipped, repeated and wrongly
 * coloured frames show up. Output rates are set before open, since the planned frame count is read
 * straight after it, and log captures start before the call they watch.
 */
#include "dicomfixtures.h"

#include "../storage/testsupport.h"
#include "dicom/qdicomdecoder.h"
#include "dicom/qdicomdecodercolour.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFuture>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace dicomtest;

namespace {

// The source frame a delivered grey frame shows, from its level.
int sourceOf(const QImage &image)
{
    // One pixel is enough because the frame is expected to be flat there, and any channel would do
    // for grey. The level has to match exactly, so this suits losslessly stored clips only.
    const int level = qRed(image.pixel(0, 0));
    // Searches the first 200 frame numbers and returns the first whose level matches. Clips with
    // higher frame numbers need `numbered` and `numberOf` instead.
    for (int k = 0; k < 200; ++k)
        if (frameLevel(k) == level)
            return k;
    // No real source has this number, so an unknown level makes the comparison with the expected
    // list fail.
    return -1;
}

// What every delivered frame shows, read by `read`; {-2} when one cannot be rendered.
QList<int> delivered(QDicomDecoder &decoder, int (*read)(const QImage &))
{
    QList<int> out;
    while (!decoder.nextFrame()) {
        QImage image;
        // Drops the frames read so far and returns a list no test row expects, so a single frame
        // that fails to render fails the whole comparison.
        if (decoder.currentImage(image) || image.isNull())
            return {-2};
        out << read(image);
    }
    return out;
}

QList<int> deliveredSources(QDicomDecoder &decoder)
{
    return delivered(decoder, sourceOf);
}

// Boils a whole clip down to one SHA-1 over the raw bytes of its delivered frames, in order. It
// uses a decoder of its own and shares nothing, so several threads can call it at once. A file
// that does not open gives an empty array, which differs from any real digest of 20 bytes. A null
// image adds no bytes.
QByteArray framesDigest(const QString &path)
{
    QDicomDecoder decoder;
    if (!decoder.open(path))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (!decoder.nextFrame()) {
        QImage image;
        decoder.currentImage(image);
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    return hash.result();
}

// Grey frames numbered beyond 200: the number's low byte in the first
// pixel, its high byte in the second (uncompressed, so read back exactly).
QRgb numbered(int frame, int x, int)
{
    // Splits the number over two pixels, as one 8-bit level tells only 256 frames apart: frame 259
    // gives 3 in the first pixel and 1 in the second. The clip must be at least two pixels wide.
    const int v = x == 0 ? frame % 256 : x == 1 ? frame / 256 : 128;
    return qRgb(v, v, v);
}

// The inverse of `numbered`: levels 3 and 1 give 3 + 256 * 1 = 259. A change to one of the two
// needs the same change to the other.
int numberOf(const QImage &image)
{
    return qRed(image.pixel(0, 0)) + 256 * qRed(image.pixel(1, 0));
}

// The plan in which each source frame is shown once, in order.
QList<int> identity(int n)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out << i;
    return out;
}

// The sources a clip of `num / den` fps delivers at `outNum / outDen` fps,
// in whole numbers: frame i shows floor(i * rate / output).
QList<int> exactPlan(int frames, qint64 num, qint64 den, qint64 outNum, qint64 outDen)
{
    // The clip's length in output frames, frames * (outNum / outDen) / (num / den), rounded half
    // up without leaving whole numbers. For 50 frames at 25 fps shown at 10000000/333667 this is
    // 1008341675 / 16683350, which gives 60; the exact length is 59.94.
    const qint64 count = (2 * frames * outNum * den + outDen * num) / (2 * outDen * num);
    QList<int> out;
    // Multiplying before dividing makes the integer division the floor itself, with no rounding
    // error near a whole number. At 25 fps shown at 10000000/333667, output frame 59 is 59 * 25 *
    // 333667 / 10000000 = 49.2 and shows source 49.
    for (qint64 i = 0; i < count; ++i)
        out << int(std::min<qint64>(i * num * outDen / (den * outNum), frames - 1));
    return out;
}

// Where a delivered frame of `colourClip` differs from its source by more
// than JPEG's loss in flat areas (clear of the halves' edge); empty when not.
QString colourMismatch(const QImage &image, int frame, const Spec &spec)
{
    // Checked first, because reading a pixel outside a smaller image would give no usable colour,
    // and the message would then blame the colour and not the size.
    if (image.size() != QSize(spec.width, spec.height))
        return QStringLiteral("frame %1 is %2 x %3").arg(frame).arg(image.width()).arg(image.height());
    // Leaves out a border of 4 pixels on each side, so the clip has to be larger than 8 x 8 for
    // anything to be compared.
    for (int y = 4; y < spec.height - 4; ++y)
        for (int x = 4; x < spec.width - 4; ++x) {
            // Skips the 8 columns from 28 to 35. JPEG codes blocks of pixels and may store colour
            // at lower resolution, so colours on either side of a sharp edge run into each other
            // there.
            if (x >= 28 && x < 36)
                continue;
            const QRgb want = spec.pixel(frame, x, y);
            const QRgb got = image.pixel(x, y);
            // Up to 8 levels per channel pass as coding loss. The first pixel beyond that ends the
            // search, and its place and both colours go into the text the caller prints.
            if (qAbs(qRed(got) - qRed(want)) > 8 || qAbs(qGreen(got) - qGreen(want)) > 8
                || qAbs(qBlue(got) - qBlue(want)) > 8)
                return QStringLiteral("frame %1 at (%2, %3): %4 %5 %6 for %7 %8 %9")
                    .arg(frame)
                    .arg(x)
                    .arg(y)
                    .arg(qRed(got))
                    .arg(qGreen(got))
                    .arg(qBlue(got))
                    .arg(qRed(want))
                    .arg(qGreen(want))
                    .arg(qBlue(want));
        }
    return QString();
}

// At the 40 x 30 pixels of the `pixels` test the largest value is 204, so no channel wraps and
// neighbouring pixels stay close. In the 96 x 64 clips of the thread test values do pass 255 and
// qRgb keeps their low 8 bits; that test compares only digests of decoded frames, so the jumps do
// no harm.
QRgb gradient(int frame, int x, int y)
{
    // Smooth enough for lossy compression, different in every frame.
    return qRgb(x * 5 + frame * 3, y * 7, (x + y) * 3);
}

} // namespace

// Lets the two enums be columns of test data. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace, and before the first use in addColumn.
Q_DECLARE_METATYPE(dicomtest::Codec)
Q_DECLARE_METATYPE(dicomtest::Foreign)

class TestDicomDecoder : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them all when it fails, so no test has to
    // ask again whether the directory exists.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void validity_data();
    void validity();
    void plans_data();
    void plans();
    void exactPlans_data();
    void exactPlans();
    void refusals_data();
    void refusals();
    void pixels_data();
    void pixels();
    void ybrRule_data();
    void ybrRule();
    void colours_data();
    void colours();
    void frameTimeVector_data();
    void frameTimeVector();
    void splitFrames_data();
    void splitFrames();
    void brokenFrameIsNamed();
    void decodersOnThreads();
    void hostile_data();
    void hostile();
    void nesting_data();
    void nesting();
    void unusableFrameTime_data();
    void unusableFrameTime();

private:
    // Only builds the name. The tests use fixed names, so each data row overwrites the file of the
    // row before it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removes itself with its files when the test object is destroyed.
    QTemporaryDir m_dir;
};

// A DICOM file starts with 128 bytes of preamble and the four letters DICM, so 132 bytes is the
// shortest that can pass and 131 falls one short. The late marker sits one byte too far in a file
// of 133 bytes, which gets it past the length check and leaves it to the marker check. The
// preamble's content must not matter, hence one of zeros and one of letters.
void TestDicomDecoder::validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    QTest::newRow("131 bytes") << QByteArray(131, '\0') << false << "Data length < 132";
    QTest::newRow("no marker") << QByteArray(200, '\0') << false << "DICM string not found";
    QTest::newRow("marker late") << QByteArray(129, '\0') + "DICM" << false << "DICM string not found";
    QTest::newRow("zero preamble") << QByteArray(128, '\0') + "DICM" << true << "";
    QTest::newRow("filled preamble") << QByteArray(128, 'T') + "DICM" << true << "";
}

void TestDicomDecoder::validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("raw.dcm"));
    QVERIFY(writeRaw(file, bytes));
    vdxtest::MessageCapture log;
    QCOMPARE(QDicomDecoder::isValidDicomFile(file), valid);
    if (!message.isEmpty())
        QVERIFY(log.contains(message));
    // Only the rejected files are opened. The two valid ones end right after the marker, so they
    // say nothing about whether a real file opens.
    if (!valid) {
        QDicomDecoder decoder;
        QVERIFY(!decoder.open(file));
        QVERIFY(log.contains(QStringLiteral("could not be validated as Dicom file")));
    }
    // A file that does not exist has to come back as not valid, without any error for the caller
    // to handle.
    QVERIFY(!QDicomDecoder::isValidDicomFile(path(QStringLiteral("missing.dcm"))));
}

// Each row gives the timing tags, a wanted output rate and the source frame expected at every
// output position. An output of -1 sets no rate, and the decoder then chooses: the rows expect 50
// fps to be halved to 25, 10 and 5 fps to be raised to 20, and 24 to 30 fps to stay. Without a
// usable tag the rate is 25.
void TestDicomDecoder::plans_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("frameCountText"); // "-" leaves NumberOfFrames out
    QTest::addColumn<QStringList>("rates"); // FrameTime, ActualFrameDuration, CineRate, RecommendedDisplayFrameRate
    QTest::addColumn<double>("output");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QList<int>>("sources");

    QList<int> even;
    for (int k = 0; k < 100; k += 2)
        even << k;
    QTest::newRow("FrameTime 40") << 4 << "" << QStringList{"40", "", "", ""} << -1.0 << 25.0 << false
                                  << QList<int>{0, 1, 2, 3};
    QTest::newRow("no rate tag") << 4 << "" << QStringList{"", "", "", ""} << -1.0 << 25.0 << false
                                 << QList<int>{0, 1, 2, 3};
    // A FrameTime of 0 gives no rate, so the next tag is taken: 1000 / 33.3 is about 30.03 fps.
    QTest::newRow("ActualFrameDuration") << 2 << "" << QStringList{"0", "33.3", "", ""} << -1.0 << 1000 / 33.3 << false
                                         << QList<int>{0, 1};
    QTest::newRow("CineRate") << 2 << "" << QStringList{"", "", "24", ""} << -1.0 << 24.0 << false << QList<int>{0, 1};
    QTest::newRow("RecommendedDisplayFrameRate")
        << 2 << "" << QStringList{"", "", "", "30"} << -1.0 << 30.0 << false << QList<int>{0, 1};
    // Such a rate parses as a number but cannot be used, so the default of 25 is expected as if
    // the tag were missing.
    QTest::newRow("absurd CineRate") << 2 << "" << QStringList{"", "", "1e300", ""} << -1.0 << 25.0 << false
                                     << QList<int>{0, 1};
    QTest::newRow("100 at 50") << 100 << "" << QStringList{"20", "", "", ""} << -1.0 << 25.0 << false << even;
    // At 10 fps shown at 20 each source frame comes twice; in the next row 5 fps shown at 20 makes
    // it four times.
    QTest::newRow("3 at 10") << 3 << "" << QStringList{"100", "", "", ""} << -1.0 << 20.0 << false
                             << QList<int>{0, 0, 1, 1, 2, 2};
    QTest::newRow("2 at 5") << 2 << "" << QStringList{"200", "", "", ""} << -1.0 << 20.0 << false
                            << QList<int>{0, 0, 0, 0, 1, 1, 1, 1};
    // 50 frames at 25 fps last two seconds, which is 60 frames at 30. Output frame i shows floor(i
    // * 25 / 30), so 0 and 1 both show source 0, 6 shows source 5 and 59 shows source 49.
    QList<int> sixty;
    for (int i = 0; i < 60; ++i)
        sixty << std::min(49, static_cast<int>(std::floor(i * 25.0 / 30.0)));
    QTest::newRow("50 at 25, output 30") << 50 << "" << QStringList{"40", "", "", ""} << 30.0 << 30.0 << false << sixty;
    QTest::newRow("single, no NumberOfFrames")
        << 1 << "-" << QStringList{"", "", "", ""} << -1.0 << 25.0 << true << QList<int>{0};
    // A single image lasts one frame of the default 25 fps, 40 ms, which at 50 fps takes two
    // output frames.
    QTest::newRow("single, output rate") << 1 << "-" << QStringList{"", "", "", ""} << 50.0 << 50.0 << true
                                         << QList<int>{0, 0};
    // A count of 0 with one frame of pixels is treated like a missing count: a single image, not
    // an empty clip.
    QTest::newRow("NumberOfFrames 0") << 1 << "0" << QStringList{"", "", "", ""} << 25.0 << 25.0 << true
                                      << QList<int>{0};
}

void TestDicomDecoder::plans()
{
    QFETCH(int, frames);
    QFETCH(QString, frameCountText);
    QFETCH(QStringList, rates);
    QFETCH(double, output);
    QFETCH(double, fps);
    QFETCH(bool, single);
    QFETCH(QList<int>, sources);
    Spec spec;
    spec.frames = frames;
    // An empty text and "-" differ: with the empty text the tag is still written, with "-" it is
    // absent from the file.
    spec.writeFrameCount = frameCountText != QLatin1String("-");
    spec.frameCountText = spec.writeFrameCount ? frameCountText : QString();
    spec.frameTime = rates[0];
    spec.actualFrameDuration = rates[1];
    spec.cineRate = rates[2];
    spec.recommendedRate = rates[3];
    const QString file = path(QStringLiteral("plan.dcm"));
    QVERIFY(write(file, spec));

    QDicomDecoder decoder;
    if (output > 0)
        decoder.setOutputFrameRate(output);
    QVERIFY(decoder.open(file));
    // Compared with a tolerance because rates such as 1000 / 33.3 have no exact double, and two
    // ways of computing them may differ in the last digits.
    QVERIFY(qAbs(decoder.frameRate() - fps) < 1e-9);
    QCOMPARE(decoder.isSingleImage(), single);
    // The spec sets no size, so these are the fixture's defaults. Other tests lean on them too: 32
    // x 24 grey pixels are 768 bytes a frame.
    QCOMPARE(decoder.imageWidth(), 32u);
    QCOMPARE(decoder.imageHeight(), 24u);
    // Counts the frames to be delivered, not those stored: the 100 frames at 50 fps count as 50,
    // the 3 frames at 10 fps as 6.
    QCOMPARE(decoder.frameCount(), sources.size());
    QCOMPARE(deliveredSources(decoder), sources);
    // The end stays.
    QVERIFY(decoder.nextFrame());
    // Past the end there is no frame to render, and currentImage has to say so and not hand out
    // the last one again.
    QImage image;
    QVERIFY(decoder.currentImage(image));
}

// Rates that are no whole numbers: a clip asked for its own rate (as study
// creation does for a single clip) gives every frame once, and any pair of
// rates gives the plan of whole-number arithmetic.
void TestDicomDecoder::exactPlans_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("frameTime");
    QTest::addColumn<QString>("actualFrameDuration");
    QTest::addColumn<QString>("output"); // "own": the clip's frameRate() handed back; "exact": exactFrameRate(); "a/b"
    QTest::addColumn<QList<int>>("sources");

    // A frame time of 33.3667 ms is exactly 10000000/333667 fps, which a double only approximates.
    // If that small error reached the plan, a position meant to be 7 could come out just below it,
    // and the floor would show frame 6 twice and lose frame 7.
    QTest::newRow("29.97 fps at its own rate") << 300 << "33.3667"
                                               << ""
                                               << "own" << identity(300);
    QTest::newRow("29.97 fps at its own exact rate") << 300 << "33.3667"
                                                     << ""
                                                     << "exact" << identity(300);
    QTest::newRow("30.03 fps at its own rate") << 60 << "33.3"
                                               << ""
                                               << "own" << identity(60);
    QTest::newRow("30.03 fps from ActualFrameDuration") << 60 << "0"
                                                        << "33.3"
                                                        << "own" << identity(60);
    QTest::newRow("frame time in exponent form") << 120 << "3.33667E1"
                                                 << ""
                                                 << "own" << identity(120);
    QTest::newRow("25 fps at 29.97") << 50 << "40"
                                     << ""
                                     << "10000000/333667" << exactPlan(50, 25, 1, 10000000, 333667);
    // The clip lasts 300.3 output frames, rounded to 300. Each step moves 0.999 source frames, so
    // output 1 still shows source 0, output 2 shows source 1, and the last output shows source
    // 298: source 299 never appears.
    QTest::newRow("29.97 fps at 30") << 300 << "33.3667"
                                     << ""
                                     << "30/1" << exactPlan(300, 10000000, 333667, 30, 1);
    // 100 frames make 83.4 output frames, so 83 are delivered and 17 sources are left out.
    QTest::newRow("29.97 fps at 25") << 100 << "33.3667"
                                     << ""
                                     << "25/1" << exactPlan(100, 10000000, 333667, 25, 1);
    QTest::newRow("29.97 fps, no output rate") << 300 << "33.3667"
                                               << ""
                                               << "" << identity(300);
    // 1000 / 16.6833 is about 59.94 fps, which with no output rate is halved: 120 of the 240
    // frames, the even ones.
    QList<int> even;
    for (int k = 0; k < 240; k += 2)
        even << k;
    QTest::newRow("59.94 fps plays every second frame") << 240 << "16.6833"
                                                        << ""
                                                        << "" << even;
}

void TestDicomDecoder::exactPlans()
{
    QFETCH(int, frames);
    QFETCH(QString, frameTime);
    QFETCH(QString, actualFrameDuration);
    QFETCH(QString, output);
    QFETCH(QList<int>, sources);
    Spec spec;
    // Just large enough for the two pixels `numberOf` reads, which keeps clips of 300 frames
    // small.
    spec.width = 8;
    spec.height = 2;
    spec.frames = frames;
    spec.frameTime = frameTime;
    spec.actualFrameDuration = actualFrameDuration;
    spec.pixel = numbered;
    const QString file = path(QStringLiteral("exact.dcm"));
    QVERIFY(write(file, spec));

    QDicomDecoder decoder;
    if (output == QLatin1String("own") || output == QLatin1String("exact")) {
        // Opened without an output rate, so its rate is the one the decoder picks for itself. That
        // equals the clip's own rate only because these rows lie near 30 fps, where nothing is
        // doubled or halved; a 10 fps clip would hand back 20.
        QDicomDecoder first;
        QVERIFY(first.open(file));
        if (output == QLatin1String("own"))
            decoder.setOutputFrameRate(first.frameRate());
        else
            decoder.setOutputFrameRate(first.exactFrameRate());
    } else if (!output.isEmpty()) {
        const QStringList parts = output.split(u'/');
        // This overload takes the rate as a fraction, so the decoder gets the same whole numbers
        // that `exactPlan` worked with.
        decoder.setOutputFrameRate(QDicomDecoder::FrameRate{parts[0].toLongLong(), parts[1].toLongLong()});
    }
    QVERIFY(decoder.open(file));
    QCOMPARE(decoder.frameCount(), sources.size());
    QCOMPARE(delivered(decoder, numberOf), sources);
}

// Declared frames that cannot be in the pixel data, and frames larger than a
// conversion takes, are refused at once, with the file's name and the reason.
void TestDicomDecoder::refusals_data()
{
    // The reasons are fragments of the error text, chosen so that a row passes only when the
    // intended check refuses the file, not just any failure.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("uncompressed, NumberOfFrames beyond the data") << "frames-native"
                                                                  << "need";
    QTest::newRow("uncompressed, Rows beyond the data") << "rows-native"
                                                        << "need";
    // Each frame takes at least one fragment, so a count above the number of fragments is
    // impossible however well the frames are packed.
    QTest::newRow("RLE, NumberOfFrames beyond the fragments") << "frames-rle"
                                                              << "fragment";
    // In DICOM's RLE two bytes unpack to at most 128, a factor of 64. A frame of 32 x 4000 grey
    // pixels is 128000 bytes and would need at least 2000 bytes of segment, more than the 32 x 24
    // picture in the file takes up.
    QTest::newRow("RLE, Rows beyond what a segment holds") << "rows-rle"
                                                           << "cannot hold";
    QTest::newRow("JPEG, Rows 65535") << "rows-jpeg"
                                      << "the attributes say 32 x 65535";
    QTest::newRow("JPEG, Columns 65535") << "columns-jpeg"
                                         << "the attributes say 65535 x 24";
    // These sizes disagree with the stream as well, yet the size limit is the reason expected. The
    // limit is not about one long side: 32 x 65535 is 2097120 pixels and gets as far as the
    // comparison with the stream, while 9000 x 9000 is 81000000.
    QTest::newRow("JPEG, 9000 x 9000") << "huge-jpeg"
                                       << "larger than a conversion takes";
    QTest::newRow("JPEG-LS, Rows 4000") << "rows-jpegls"
                                        << "the attributes say 32 x 4000";
}

void TestDicomDecoder::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Spec spec;
    spec.frames = 3;
    spec.frameTime = QStringLiteral("40");
    if (kind == QLatin1String("frames-native")) {
        spec.frameCountText = QStringLiteral("1000000");
    } else if (kind == QLatin1String("rows-native")) {
        // Changes the attribute and leaves the pixels alone: three frames of 32 x 480 need 46080
        // bytes, and the file holds 3 * 768 = 2304.
        spec.rowsAfterCompression = 480;
    } else if (kind == QLatin1String("frames-rle")) {
        spec.codec = Codec::Rle;
        spec.frameCountText = QStringLiteral("2000000000");
    } else if (kind == QLatin1String("rows-rle")) {
        spec.codec = Codec::Rle;
        spec.rowsAfterCompression = 4000;
    } else if (kind == QLatin1String("rows-jpeg")) {
        spec.codec = Codec::Jpeg;
        spec.rowsAfterCompression = 65535;
    } else if (kind == QLatin1String("columns-jpeg")) {
        spec.codec = Codec::Jpeg;
        spec.columnsAfterCompression = 65535;
    } else if (kind == QLatin1String("huge-jpeg")) {
        spec.codec = Codec::Jpeg;
        spec.rowsAfterCompression = 9000;
        spec.columnsAfterCompression = 9000;
    } else if (kind == QLatin1String("rows-jpegls")) {
        spec.codec = Codec::JpegLs;
        spec.rowsAfterCompression = 4000;
    }
    const QString file = path(QStringLiteral("refused.dcm"));
    QVERIFY(write(file, spec));
    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    decoder.setOutputFrameRate(30);
    QVERIFY(!decoder.open(file));
    const QString error = decoder.errorString();
    // The message names the file without its directory, then gives the reason.
    QVERIFY2(error.startsWith(QLatin1String("refused.dcm: ")), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(log.contains(QStringLiteral("Refused:")));
    // After a refused open the decoder stands at its end at once, so a caller's frame loop does
    // not run even if it ignored the result of open.
    QVERIFY(decoder.nextFrame());
    // The separate check for a whole file has to agree with open, or a file could pass it and be
    // refused later.
    QVERIFY(!QDicomDecoder::isWholeDicomFile(file));
}

void TestDicomDecoder::pixels_data()
{
    QTest::addColumn<Codec>("codec");
    QTest::addColumn<bool>("colour");
    // The largest difference allowed in a channel, in levels of 0 to 255. Native, RLE and JPEG-LS
    // have to give back every value exactly; JPEG is lossy, and more so in colour.
    QTest::addColumn<int>("tolerance");
    QTest::newRow("grey native") << Codec::Native << false << 0;
    QTest::newRow("grey RLE") << Codec::Rle << false << 0;
    QTest::newRow("grey JPEG-LS") << Codec::JpegLs << false << 0;
    QTest::newRow("grey JPEG") << Codec::Jpeg << false << 12;
    QTest::newRow("RGB native") << Codec::Native << true << 0;
    QTest::newRow("RGB RLE") << Codec::Rle << true << 0;
    QTest::newRow("RGB JPEG-LS") << Codec::JpegLs << true << 0;
    QTest::newRow("RGB JPEG") << Codec::Jpeg << true << 40;
}

void TestDicomDecoder::pixels()
{
    QFETCH(Codec, codec);
    QFETCH(bool, colour);
    QFETCH(int, tolerance);
    Spec spec;
    spec.width = 40;
    spec.height = 30;
    spec.frames = 3;
    spec.colour = colour;
    spec.codec = codec;
    spec.pixel = gradient;
    const QString file = path(QStringLiteral("pixels.dcm"));
    QVERIFY(write(file, spec));

    QDicomDecoder decoder;
    QVERIFY(decoder.open(file));
    // The clip has no rate tag, so it runs at the default rate and each of its three frames comes
    // once. That is why the loop can use its own counter as the source frame number.
    QCOMPARE(decoder.frameCount(), 3);
    int frame = 0;
    int worst = 0;
    while (!decoder.nextFrame()) {
        QImage image;
        QVERIFY(!decoder.currentImage(image));
        QCOMPARE(image.size(), QSize(40, 30));
        // Grey clips have to arrive in this format too, so callers handle one layout, with alpha
        // at 255.
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb want = gradient(frame, x, y);
                const QRgb got = image.pixel(x, y);
                QCOMPARE(qAlpha(got), 255);
                const int r = qAbs(qRed(got) - qRed(want));
                // A grey clip is expected to hold the red value of the gradient. Green and blue
                // are therefore compared with that red, which also proves that the three channels
                // are equal.
                const int g = colour ? qAbs(qGreen(got) - qGreen(want)) : qAbs(qGreen(got) - qRed(want));
                const int b = colour ? qAbs(qBlue(got) - qBlue(want)) : qAbs(qBlue(got) - qRed(want));
                // Collected over the whole clip and judged after the loop, so a failure reports
                // the largest difference and not the first one.
                worst = std::max({worst, r, g, b});
            }
        ++frame;
    }
    QCOMPARE(frame, 3);
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
}

void TestDicomDecoder::ybrRule_data()
{
    QTest::addColumn<QList<int>>("ybr");
    QTest::addColumn<QList<int>>("rgb");
    // With the usual JPEG coefficients red is 0 + 1.402 * 127 = 178.05, so 178. Green would be
    // about -91 and has to stop at 0 and not wrap round to a bright value.
    QTest::newRow("Cr at its top") << QList<int>{0, 128, 255} << QList<int>{178, 0, 0};
    QTest::newRow("neutral grey") << QList<int>{128, 128, 128} << QList<int>{128, 128, 128};
    QTest::newRow("white") << QList<int>{255, 128, 128} << QList<int>{255, 255, 255};
    // Pure blue rounds to these three values on the way in, so it comes back one short: 29 + 1.772
    // * 127 = 254.04. Red comes out just below 0 and is clamped.
    QTest::newRow("blue") << QList<int>{29, 255, 107} << QList<int>{0, 0, 254};
}

void TestDicomDecoder::ybrRule()
{
    QFETCH(QList<int>, ybr);
    QFETCH(QList<int>, rgb);
    const QRgb p = vdx::dicom::ybrToRgb(ybr[0], ybr[1], ybr[2]);
    QCOMPARE((QList<int>{qRed(p), qGreen(p), qBlue(p)}), rgb);
    QCOMPARE(qAlpha(p), 255);
}

// Colour clips as other toolkits write them: the true colours come out
// whatever the label says, once the JPEG stream tells what it holds, and
// never converted twice.
void TestDicomDecoder::colours_data()
{
    QTest::addColumn<Foreign>("kind");
    QTest::addColumn<QString>("maker");
    QTest::newRow("YCbCr labelled RGB, no marker, 4:2:0") << Foreign::YcbcrUnmarkedAsRgb << "";
    QTest::newRow("YCbCr labelled RGB, JFIF marker") << Foreign::YcbcrJfifAsRgb << "";
    // Adobe's marker states the colour transform: 1 means YCbCr, 0 means the components are stored
    // as they are. Under the same label this row therefore needs a conversion, while the next one
    // would be spoilt by it.
    QTest::newRow("YCbCr labelled RGB, Adobe transform 1") << Foreign::YcbcrAdobeAsRgb << "";
    QTest::newRow("RGB, Adobe transform 0") << Foreign::RgbAdobe << "";
    QTest::newRow("TELEMED labelled RGB") << Foreign::MakerRgb << "";
    // The maker is set in this row and the last one. Each has a partner of the same kind without a
    // maker, and the expected colours are the same, so the manufacturer's name must not change how
    // these labels are read.
    QTest::newRow("TELEMED labelled YBR_FULL_422") << Foreign::Ybr422 << "TELEMED";
    QTest::newRow("YBR_FULL_422") << Foreign::Ybr422 << "";
    QTest::newRow("YBR_FULL") << Foreign::YbrFull << "";
    QTest::newRow("TELEMED labelled YBR_FULL") << Foreign::YbrFull << "TELEMED";
}

void TestDicomDecoder::colours()
{
    QFETCH(Foreign, kind);
    QFETCH(QString, maker);
    Spec spec = colourClip();
    spec.manufacturer = maker;
    const QString file = path(QStringLiteral("colours.dcm"));
    QVERIFY(writeForeign(file, kind, spec));
    QDicomDecoder decoder;
    QVERIFY(decoder.open(file));
    int frame = 0;
    while (!decoder.nextFrame()) {
        QImage image;
        QVERIFY(!decoder.currentImage(image));
        // The expected colours come from the same spec the file was written from. A missing or
        // doubled conversion moves saturated colours far beyond the 8 levels allowed.
        const QString wrong = colourMismatch(image, frame, spec);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        ++frame;
    }
    // Without this a decoder that delivered nothing would pass, because the loop would not run at
    // all.
    QCOMPARE(frame, spec.frames);
}

// A clip timed by its frame-time vector alone plays at the vector's mean
// rate, after the four rate attributes.
void TestDicomDecoder::frameTimeVector_data()
{
    QTest::addColumn<QString>("vector");
    QTest::addColumn<QString>("frameTime");
    QTest::addColumn<QString>("rate"); // exact, of the source frames
    QTest::addColumn<bool>("resampled");
    QTest::newRow("10 fps") << "0\\100\\100\\100\\100"
                            << ""
                            << "10/1" << false;
    // The first entry is 0 and the others are the steps between frames. The mean is taken over the
    // four steps, 400 / 4 = 100 ms, which gives 10 fps; dividing by all five entries would give 80
    // ms and 12.5 fps. The steps stray up to 20 percent from the mean, so the log has to mention
    // the resampling.
    QTest::newRow("uneven, mean 100 ms") << "0\\80\\120\\90\\110"
                                         << ""
                                         << "10/1" << true;
    // Steps of 99.6 and 100.4 ms are within 0.4 percent of the mean and count as even, so nothing
    // is logged.
    QTest::newRow("within a hundredth") << "0\\100\\100.4\\99.6\\100"
                                        << ""
                                        << "10/1" << false;
    QTest::newRow("29.97 fps") << "0\\33.3667\\33.3667\\33.3667\\33.3667"
                               << ""
                               << "10000000/333667" << false;
    // With FrameTime present the vector is not used: 40 ms gives 25 fps, although the vector says
    // 10.
    QTest::newRow("FrameTime comes first") << "0\\100\\100\\100\\100"
                                           << "40"
                                           << "25/1" << false;
}

void TestDicomDecoder::frameTimeVector()
{
    QFETCH(QString, vector);
    QFETCH(QString, frameTime);
    QFETCH(QString, rate);
    QFETCH(bool, resampled);
    Spec spec;
    spec.width = 8;
    spec.height = 2;
    spec.frames = 5;
    spec.frameTimeVector = vector;
    spec.frameTime = frameTime;
    spec.pixel = numbered;
    const QString file = path(QStringLiteral("vector.dcm"));
    QVERIFY(write(file, spec));
    vdxtest::MessageCapture log;
    QDicomDecoder own;
    QVERIFY(own.open(file));
    // Checked before the second decoder opens the same file, so the message can only come from
    // this one.
    QCOMPARE(log.contains(QStringLiteral("resampled to its mean rate")), resampled);
    // At its own rate every source frame comes once.
    const QStringList parts = rate.split(u'/');
    const QDicomDecoder::FrameRate exact{parts[0].toLongLong(), parts[1].toLongLong()};
    QDicomDecoder decoder;
    decoder.setOutputFrameRate(exact);
    QVERIFY(decoder.open(file));
    QCOMPARE(decoder.exactFrameRate().num, exact.num);
    QCOMPARE(decoder.exactFrameRate().den, exact.den);
    // This is what proves the rate read from the vector. Had the decoder taken 25 fps for a 10 fps
    // clip, the plan against the expected rate would have only two frames.
    QCOMPARE(delivered(decoder, numberOf), identity(5));
    if (rate == QLatin1String("10/1")) {
        // The native plan doubles each frame of a 10 fps clip.
        QCOMPARE(own.frameRate(), 20.0);
        QCOMPARE(own.frameCount(), 10);
    }
}

// Frames that span several fragments are all found, with the offset table
// filled in or empty, and decode to what the clip gave before its frames were
// split; where they cannot be found, open refuses the file.
void TestDicomDecoder::splitFrames_data()
{
    // The clip has 4 frames: 8 fragments are two for each, and the uneven split is 1 + 2 + 3 + 4 =
    // 10. With a filled offset table the table tells where frames start; with an empty one only
    // fragments that begin a JPEG stream do. When one frame lacks its start marker, 3 starts face
    // 4 frames, and guessing could join the wrong fragments.
    QTest::addColumn<Foreign>("kind");
    QTest::addColumn<int>("fragments");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("offset table empty") << Foreign::SplitEmptyTable << 8 << "";
    QTest::newRow("offset table filled") << Foreign::SplitFilledTable << 8 << "";
    QTest::newRow("one to four fragments a frame") << Foreign::SplitUneven << 10 << "";
    QTest::newRow("a frame without its start marker")
        << Foreign::SplitUnmarked << 8
        << "split.dcm: the frames cannot be located: 4 frame(s) span 8 fragment(s), "
           "the offset table is empty, and 3 fragment(s) begin a JPEG stream";
}

void TestDicomDecoder::splitFrames()
{
    QFETCH(Foreign, kind);
    QFETCH(int, fragments);
    QFETCH(QString, refusal);
    const Spec spec = colourClip();
    const QString file = path(QStringLiteral("split.dcm"));
    QVERIFY(writeForeign(file, kind, spec));
    // Reads the written file back to make sure the fixture really split it as the row says.
    // Otherwise an unsplit file could pass the rest of the test.
    Fragments split;
    QVERIFY(readFragments(file, split));
    QCOMPARE(split.items.size(), fragments);
    QDicomDecoder decoder;
    // Open succeeds exactly when no refusal is expected, and the error text is then empty. The
    // refusal is compared in full, file name included, so renaming split.dcm means changing the
    // data row too.
    QCOMPARE(decoder.open(file), refusal.isEmpty());
    QCOMPARE(decoder.errorString(), refusal);
    if (!refusal.isEmpty())
        return;
    QCOMPARE(decoder.frameCount(), spec.frames);
    int frame = 0;
    while (!decoder.nextFrame()) {
        QImage image;
        QVERIFY(!decoder.currentImage(image));
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(decoder.errorString())));
        const QString wrong = colourMismatch(image, frame, spec);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        ++frame;
    }
    QCOMPARE(frame, spec.frames);
    // Failures while decoding are also reported here, after a successful open, so the text is
    // checked again once the last frame is through.
    QCOMPARE(decoder.errorString(), QString());
    // The same JPEG clip before its frames were split.
    const QString whole = path(QStringLiteral("whole.dcm"));
    // The digests have to be equal byte for byte, which is stricter than the 8 levels above:
    // joining fragments must give the decoder the very same stream.
    QVERIFY(writeForeign(whole, Foreign::Ybr422, spec));
    QCOMPARE(framesDigest(file), framesDigest(whole));
}

// A frame that cannot be decoded is told by its number and DCMTK's words.
void TestDicomDecoder::brokenFrameIsNamed()
{
    const QString file = path(QStringLiteral("broken.dcm"));
    QVERIFY(writeForeign(file, Foreign::BrokenThirdFrame, colourClip()));
    QDicomDecoder decoder;
    // Open has to succeed: the damage is inside one frame's data and comes to light only when that
    // frame is decoded.
    QVERIFY(decoder.open(file));
    QList<bool> rendered;
    while (!decoder.nextFrame()) {
        QImage image;
        decoder.currentImage(image);
        rendered << !image.isNull();
    }
    // The bad frame costs only itself, and the fourth still renders. The error text is read after
    // the loop, so it also has to survive the good frame that follows. Frames are numbered from 1
    // there, so index 2 is frame 3.
    QCOMPARE(rendered, (QList<bool>{true, true, false, true}));
    QVERIFY2(decoder.errorString().startsWith(QLatin1String("broken.dcm: frame 3 of 4 cannot be decoded (")),
             qPrintable(decoder.errorString()));
}

// Decodes each file alone first and then the four files three times over on the thread pool, with
// different codecs running side by side. Any state the decoders shared and disturbed would change
// a digest.
void TestDicomDecoder::decodersOnThreads()
{
    const Codec codecs[] = {Codec::Native, Codec::Rle, Codec::Jpeg, Codec::JpegLs};
    QStringList files;
    QList<QByteArray> alone;
    for (int i = 0; i < 4; ++i) {
        Spec spec;
        spec.width = 96;
        spec.height = 64;
        spec.frames = 12;
        spec.colour = i % 2 == 1;
        spec.codec = codecs[i];
        spec.pixel = gradient;
        files << path(QStringLiteral("thread%1.dcm").arg(i));
        QVERIFY(write(files.last(), spec));
        alone << framesDigest(files.last());
        // Two failed opens would both give an empty digest and compare as equal, so the reference
        // must not be empty.
        QVERIFY(!alone.last().isEmpty());
    }
    QList<QFuture<QByteArray>> runs;
    for (int round = 0; round < 3; ++round)
        for (const QString &file : files)
            runs << QtConcurrent::run([file]() { return framesDigest(file); });
    // result() waits for the run to finish. The runs were queued file by file in each round, so
    // run i belongs to file i % 4: run 6 decoded the third file. The comparisons stay on the
    // test's own thread.
    for (int i = 0; i < runs.size(); ++i)
        QCOMPARE(runs[i].result(), alone[i % 4]);
}

// Damaged files fall into two groups: those open must refuse, and those it may open with fewer
// usable frames or none. A file without pixel data belongs to the second group, so a successful
// open does not promise a picture.
void TestDicomDecoder::hostile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("goodFrames"); // frames that render before the first failure or the end
    QTest::newRow("truncated pixel data") << "truncate" << false << 0;
    QTest::newRow("garbage after marker") << "garbage" << false << 0;
    QTest::newRow("NumberOfFrames not a number") << "nan-frames" << true << 1;
    QTest::newRow("negative NumberOfFrames") << "negative-frames" << true << 1;
    QTest::newRow("huge picture, tiny data") << "huge" << false << 0;
    QTest::newRow("no pixel data") << "no-pixels" << true << 0;
    QTest::newRow("compressed, NumberOfFrames beyond fragments") << "rle-beyond" << false << 0;
}

void TestDicomDecoder::hostile()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(int, goodFrames);
    const QString file = path(QStringLiteral("hostile.dcm"));
    Spec spec;
    spec.frames = 4;
    if (kind == QLatin1String("truncate")) {
        QVERIFY(write(file, spec));
        // Removes more than one frame's worth of data, as a frame is 768 bytes, so the count in
        // the file no longer fits what is left.
        QVERIFY(truncate(file, QFileInfo(file).size() - 1000));
    } else if (kind == QLatin1String("garbage")) {
        // Gets past the marker check so that the parser itself meets the noise. The bytes are
        // computed, not random, so a failure can be repeated.
        QByteArray bytes(128, '\0');
        bytes += "DICM";
        for (int i = 0; i < 4000; ++i)
            bytes += char((i * 7919) & 0xff);
        QVERIFY(writeRaw(file, bytes));
    } else if (kind == QLatin1String("nan-frames") || kind == QLatin1String("negative-frames")) {
        spec.frameCountText = kind == QLatin1String("nan-frames") ? QStringLiteral("many") : QStringLiteral("-5");
        QVERIFY(write(file, spec));
    } else if (kind == QLatin1String("huge")) {
        spec.frames = 1;
        QVERIFY(write(file, spec));
        // Rows and Columns of 60000 over 768 bytes of pixels.
        QByteArray bytes;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        f.close();
        // Each pattern is an attribute's header with its present value in the last two bytes.
        // Keeping the first 8 bytes and adding two new ones leaves the length unchanged, so
        // nothing after it in the file moves.
        const QByteArray rows = QByteArray::fromHex("28001000555302001800");
        const QByteArray cols = QByteArray::fromHex("28001100555302002000");
        const QByteArray big = QByteArray::fromHex("60ea");
        // Replacing a pattern that is not there changes nothing and reports nothing. This stops
        // the test if the fixture ever writes another size or byte layout.
        QVERIFY(bytes.contains(rows) && bytes.contains(cols));
        bytes.replace(rows, rows.left(8) + big);
        bytes.replace(cols, cols.left(8) + big);
        // The claimed picture has 3600000000 pixels, more than a signed 32-bit number holds, so a
        // size computed in int would overflow and might look small enough.
        QVERIFY(writeRaw(file, bytes));
    } else if (kind == QLatin1String("no-pixels")) {
        spec.frames = 0;
        QVERIFY(write(file, spec));
    } else if (kind == QLatin1String("rle-beyond")) {
        spec.frames = 2;
        spec.codec = Codec::Rle;
        spec.frameCountText = QStringLiteral("2000000000");
        QVERIFY(write(file, spec));
    }

    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    decoder.setOutputFrameRate(60);
    QCOMPARE(decoder.open(file), opens);
    // Whether refused or opened, a damaged file must leave at least one message in the log.
    QVERIFY(!log.lines().isEmpty());
    if (!opens)
        return;
    // A count that is not a usable number must not become an enormous plan: the limit here is
    // 240000 frames.
    QVERIFY(decoder.frameCount() <= 2 * 60 * 2000);
    int rendered = 0;
    int delivered = 0;
    // The cap ends the loop even if a decoder never reported its end. The local counter hides the
    // helper function of the same name.
    while (!decoder.nextFrame() && delivered < 100000) {
        ++delivered;
        QImage image;
        decoder.currentImage(image);
        // A frame that cannot be rendered counts as delivered but not as rendered, and the loop
        // stops there.
        if (image.isNull())
            break;
        ++rendered;
    }
    QVERIFY(delivered <= decoder.frameCount());
    // The column is used only as none or some: 0 asks that nothing renders, any other value that
    // at least one frame does.
    if (goodFrames == 0)
        QCOMPARE(rendered, 0);
    else
        QVERIFY(rendered > 0);
}

// Sequences nested as deep as a parse may go are read in every syntax the
// decoder takes; one level more, or thousands (which ran DCMTK's parser off
// the end of the stack), and the file is refused before DCMTK parses it,
// with the reason, by every way in.
void TestDicomDecoder::nesting_data()
{
    // Syntax and Nest travel as int because only Codec and Foreign are declared as metatypes
    // above. The negative values have no Syntax behind them and select a file built from nothing
    // but nesting.
    QTest::addColumn<int>("syntax"); // a Syntax; -1: only the nesting, byte by byte; -2: the same through VR UN
    QTest::addColumn<Codec>("codec");
    QTest::addColumn<int>("nest"); // a Nest
    QTest::addColumn<int>("levels");
    const std::pair<const char *, Syntax> syntaxes[] = {{"explicit VR", Syntax::ExplicitLittle},
                                                        {"implicit VR", Syntax::ImplicitLittle},
                                                        {"big endian", Syntax::ExplicitBig},
                                                        {"deflated", Syntax::Deflated}};
    // Tests both sides of the limit in each syntax, 64 levels to be read and 65 to be refused,
    // because the syntaxes encode lengths and types differently and nesting has to be counted in
    // each.
    for (const auto &[name, syntax] : syntaxes)
        for (const int levels : {64, 65})
            QTest::addRow("%d levels, %s", levels, name)
                << int(syntax) << Codec::Native << int(Nest::Standard) << levels;
    // A private sequence is one by its creator's dictionary only, in
    // implicit VR; after the pixel data the walk must have passed it.
    for (const int levels : {64, 65})
        QTest::addRow("%d levels of a private sequence, implicit VR", levels)
            << int(Syntax::ImplicitLittle) << Codec::Native << int(Nest::Private) << levels;
    // Levels placed behind the pixel data are found only if the check walks past it. The next two
    // rows put compressed fragments in the way, which have to be stepped over one by one.
    QTest::newRow("65 levels after the pixel data")
        << int(Syntax::ExplicitLittle) << Codec::Native << int(Nest::AfterPixels) << 65;
    QTest::newRow("64 levels after RLE fragments")
        << int(Syntax::AsWritten) << Codec::Rle << int(Nest::AfterPixels) << 64;
    QTest::newRow("65 levels after JPEG fragments")
        << int(Syntax::AsWritten) << Codec::Jpeg << int(Nest::AfterPixels) << 65;
    QTest::newRow("20000 levels of undefined length") << -1 << Codec::Native << 0 << 20000;
    QTest::newRow("20000 levels through VR UN") << -2 << Codec::Native << 0 << 20000;
}

void TestDicomDecoder::nesting()
{
    QFETCH(int, syntax);
    QFETCH(Codec, codec);
    QFETCH(int, nest);
    QFETCH(int, levels);
    const QString file = path(QStringLiteral("nested.dcm"));
    if (syntax >= 0) {
        Spec spec;
        spec.frames = 3;
        spec.codec = codec;
        QVERIFY(write(file, spec));
        // Works on the finished clip, so a file with 64 levels still has its three frames to
        // deliver.
        QVERIFY(nestSequences(file, levels, Syntax(syntax), Nest(nest)));
    } else {
        QVERIFY(writeRaw(file, deepNesting(levels, syntax == -2)));
    }
    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    const bool inside = levels <= 64;
    QCOMPARE(decoder.open(file), inside);
    if (inside) {
        // Source numbers are read from exact levels, which JPEG does not keep. None of the present
        // JPEG rows has 64 levels or fewer, so this matters only when one is added.
        if (codec != Codec::Jpeg)
            QCOMPARE(deliveredSources(decoder), (QList<int>{0, 1, 2}));
        QVERIFY(QDicomDecoder::isWholeDicomFile(file));
        QVERIFY(!log.contains(QStringLiteral("nested deeper")));
        return;
    }
    const QString reason = QStringLiteral("sequences nested deeper than 64 levels");
    QVERIFY2(decoder.errorString().startsWith(QStringLiteral("nested.dcm: ") + reason),
             qPrintable(decoder.errorString()));
    QVERIFY(log.contains(QStringLiteral("Error: cannot read DICOM file (") + reason));
    QString why;
    // The reason has to reach a caller who asks only whether the file is whole, not just one who
    // opens it.
    QVERIFY(!QDicomDecoder::isWholeDicomFile(file, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // The information map of a file that cannot be read: no patient, no frames.
    const QVariantMap info = decoder.retrieveDicomInfos(file);
    QVERIFY(!info.contains(QStringLiteral("single_image")) && !info.contains(QStringLiteral("PatientLastName")));
}

// A frame time that gives no rate is passed over as before, and the log says
// so, with the rate taken instead and where it comes from.
void TestDicomDecoder::unusableFrameTime_data()
{
    QTest::addColumn<QString>("frameTime");
    QTest::addColumn<QString>("cineRate");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("line");
    // The first place takes the tags that were tried and found unusable, the second the rate used
    // and its origin. The whole line is compared, so the wording and the three decimals are part
    // of what is tested.
    const QString line = QStringLiteral("The file's own timing is unusable (%1): the clip is played at %2");
    QTest::newRow("FrameTime 0") << "0"
                                 << "" << 25.0
                                 << line.arg("FrameTime \"0\"", "25.000 frames per second, the default rate");
    QTest::newRow("negative FrameTime") << "-40"
                                        << "" << 25.0
                                        << line.arg("FrameTime \"-40\"", "25.000 frames per second, the default rate");
    QTest::newRow("FrameTime not a number")
        << "fast"
        << "" << 25.0 << line.arg("FrameTime \"fast\"", "25.000 frames per second, the default rate");
    QTest::newRow("FrameTime 0, CineRate 30")
        << "0"
        << "30" << 30.0 << line.arg("FrameTime \"0\"", "30.000 frames per second, its CineRate");
    // Both unusable tags are listed, in the order they were tried. An empty tag is not listed, as
    // the first rows show, where CineRate is empty.
    QTest::newRow("FrameTime 0, CineRate not a number")
        << "0"
        << "many" << 25.0
        << line.arg("FrameTime \"0\", CineRate \"many\"", "25.000 frames per second, the default rate");
}

void TestDicomDecoder::unusableFrameTime()
{
    QFETCH(QString, frameTime);
    QFETCH(QString, cineRate);
    QFETCH(double, fps);
    QFETCH(QString, line);
    Spec spec;
    spec.frames = 4;
    spec.frameTime = frameTime;
    spec.cineRate = cineRate;
    const QString file = path(QStringLiteral("timing.dcm"));
    QVERIFY(write(file, spec));
    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    QVERIFY(decoder.open(file));
    QCOMPARE(decoder.frameRate(), fps);
    // Both 25 and 30 fps are kept as they are, so each of the four frames comes once whichever
    // rate was taken.
    QCOMPARE(deliveredSources(decoder), (QList<int>{0, 1, 2, 3}));
    QVERIFY2(log.contains(line), qPrintable(log.lines().join(u'\n')));
}

// Images are only read in memory and nothing is drawn, so no GUI application is needed and the
// test runs without a display. The include below brings in the meta-object code, which a Q_OBJECT
// class defined in a source file needs there.
QTEST_GUILESS_MAIN(TestDicomDecoder)
#include "tst_dicom_decoder.moc"
