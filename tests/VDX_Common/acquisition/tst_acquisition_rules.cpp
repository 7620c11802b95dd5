// The player item's rules that need no picture on screen: zoom and viewport
// geometry, state and status texts, property writes, snapshots, frame
// formats, and sources it must refuse.

#include "../fakes/testplugin.h"
#include "acquisition/acquisitionregistration.h"
#include "acquisition/grabberdevice.h"
#include "acquisition/mdkplayer.h"
#include "acquisition/mdkplayer_p.h"
#include "graphics/viewportzoom.h"
#include "logcapture.h"
#include "playertools.h"
#include "video/mdkencoder.h"

#include "mediakit/mediakit.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest>

#include <climits>
#include <mutex>

namespace {

// A picture whose pixel (x, y) holds x in red and y in green.
QImage coordinateImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Blue holds x / 256 * 16 + y / 256, so pixels past 255 stay distinct although red and green
    // wrap. Pixel (300, 200) becomes red 44, green 200, blue 16. With both sides up to 4096 no two
    // pixels share a colour, so one matching pixel proves its position in the source image.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, x / 256 * 16 + y / 256));
    return image;
}

} // namespace

// Each private slot is a test. A slot whose name ends in _data fills the table for the test of the
// same name, which then runs once per row. QFETCH finds a column by its name and expects its exact
// type, so a column and the variable fetched from it must be changed together.
class TestAcquisitionRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. The type registration has to come first
    // because qmlType() imports the QML module, and the temporary directory must exist before
    // refusedSources() and suffixRecognition() build paths in it. If the QVERIFY fails here, the
    // remaining tests are not run.
    void initTestCase()
    {
        vdx::registerAcquisitionTypes();
        logcapture::install(true);
        QVERIFY(m_dir.isValid());
    }
    // Runs before every test and before every data row, so a logged() check cannot be satisfied by
    // a message left over from an earlier row.
    void init() { logcapture::clear(); }

    void newItemStartsEmpty()
    {
        MdkPlayer player;
        QCOMPARE(player.frameSize(), QSize(0, 0));
        QCOMPARE(player.startFrameTime(), 0.0);
        QCOMPARE(player.videoFps(), 0.0);
        QCOMPARE(player.duration(), 0);
        QVERIFY(!player.device());
        QVERIFY(!player.plugin());
        QVERIFY(!player.mdkEncoder());
        QVERIFY(!player.isFromLiveSource() && !player.isFromVideoSource() && !player.isFromImageSource());
        QCOMPARE(player.zoomCenter(), QPointF(0, 0));
        QCOMPARE(player.zoomFactor(), 1.0);
        QCOMPARE(player.scaleFactor(), 1.0);
        QCOMPARE(player.playerState(), QStringLiteral("Stopped"));
        // A status text ends each word with a space, even when there is only one, so the trailing
        // blank is part of the expected value here and in the other status checks.
        QCOMPARE(player.mediaStatus(), QStringLiteral("NoMedia "));
        // With either argument value the variant yields a null QImage while nothing has been
        // shown, so a caller can test isNull() instead of expecting a picture.
        QVERIFY(player.getLastImageMdk(false).value<QImage>().isNull());
        QVERIFY(player.getLastImageMdk(true).value<QImage>().isNull());
    }

    // The expected rectangles follow x = 0.5 - zoom * cx / w and y = 0.5 - zoom * (1 - cy / h),
    // with width and height equal to the zoom. The centre is in frame pixels, the result in
    // fractions of the view, and y counts from the bottom.
    void videoViewport_data()
    {
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRectF>("viewport");
        QTest::newRow("same aspect") << QSizeF(800, 600) << QSizeF(640, 480) << QPointF(320, 240) << 1.0
                                     << QRectF(0, 0, 1, 1);
        QTest::newRow("wider item") << QSizeF(1000, 500) << QSizeF(640, 480) << QPointF(320, 240) << 1.0
                                    << QRectF(0, 0, 1, 1);
        QTest::newRow("zoom 2 at the middle")
            << QSizeF(640, 480) << QSizeF(640, 480) << QPointF(320, 240) << 2.0 << QRectF(-0.5, -0.5, 2, 2);
        // This row tells the two axes apart. x = 0.5 - 2 * 40 / 160 = 0, while y = 0.5 - 2 * (1 -
        // 30 / 120) = -1. Without the vertical flip y would be 0 as well, and a row centred on the
        // frame would not reveal it.
        QTest::newRow("zoom 2 on the top-left quarter")
            << QSizeF(160, 120) << QSizeF(160, 120) << QPointF(40, 30) << 2.0 << QRectF(0, -1, 2, 2);
        QTest::newRow("centre at the corner")
            << QSizeF(640, 480) << QSizeF(640, 480) << QPointF(0, 0) << 1.0 << QRectF(0.5, -0.5, 1, 1);
        // An item of zero width still gets a viewport, the same one as for the corner centre
        // above. Only the missing frame in noViewportWithoutFrame() makes the call return false.
        QTest::newRow("item without width")
            << QSizeF(0, 500) << QSizeF(640, 480) << QPointF(0, 0) << 1.0 << QRectF(0.5, -0.5, 1, 1);
        QTest::newRow("taller item") << QSizeF(400, 600) << QSizeF(400, 300) << QPointF(200, 150) << 1.0
                                     << QRectF(0, 0, 1, 1);
    }
    void videoViewport()
    {
        QFETCH(QSizeF, item);
        QFETCH(QSizeF, frame);
        QFETCH(QPointF, center);
        QFETCH(double, zoom);
        QFETCH(QRectF, viewport);
        ViewportZoom z;
        z.setCenter(center);
        z.setZoom(zoom);
        float v[4];
        QVERIFY(z.videoViewport(item.width(), item.height(), frame.width(), frame.height(), v));
        // The expected values are narrowed to float because QCOMPARE needs equal types on both
        // sides. Its tolerance is relative, so an expected 0 has to come out as exactly 0.
        QCOMPARE(v[0], float(viewport.x()));
        QCOMPARE(v[1], float(viewport.y()));
        QCOMPARE(v[2], float(viewport.width()));
        QCOMPARE(v[3], float(viewport.height()));
    }

    void noViewportWithoutFrame()
    {
        // The sevens are a marker: if the call returns false it must leave the caller's array
        // alone, and a first element that is still 7 shows that it did.
        float v[4] = {7, 7, 7, 7};
        QVERIFY(!ViewportZoom().videoViewport(800, 600, 0, 0, v));
        QCOMPARE(v[0], 7.f);
    }

    // The view is the image area the item would show at this zoom, widened to the item's aspect
    // ratio. The rectangle is that area cut to the image, in image pixels. Each margin is the part
    // cut off on one side, multiplied by scale and zoom.
    void sourceRect_data()
    {
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<double>>("margins"); // left, right, top, bottom
        // A square item needs an 800 x 800 area to show the full width of an 800 x 400 image.
        // Centred on y = 200 it spans -200 to 600, so 200 pixels are cut off above and 200 below.
        QTest::newRow("wide image, square item") << QSizeF(400, 400) << QSizeF(800, 400) << QPointF(400, 200) << 1.0
                                                 << 1.0 << QRectF(0, 0, 800, 400) << QList<double>{0, 0, 200, 200};
        QTest::newRow("margins scaled") << QSizeF(400, 400) << QSizeF(800, 400) << QPointF(400, 200) << 1.0 << 0.5
                                        << QRectF(0, 0, 800, 400) << QList<double>{0, 0, 100, 100};
        QTest::newRow("zoom 2 middle") << QSizeF(200, 200) << QSizeF(400, 400) << QPointF(200, 200) << 2.0 << 0.5
                                       << QRectF(100, 100, 200, 200) << QList<double>{0, 0, 0, 0};
        // The 400 x 200 area around (0, 0) runs from -200 to 200 and from -100 to 100. Only its
        // lower right quarter lies on the image, which leaves margins of 200 on the left and 100
        // at the top.
        QTest::newRow("centre at the corner") << QSizeF(200, 100) << QSizeF(400, 200) << QPointF(0, 0) << 1.0 << 1.0
                                              << QRectF(0, 0, 200, 100) << QList<double>{200, 0, 100, 0};
        // Shows that zoom enters the margins too. The visible area is 200 x 100 around (400, 200),
        // so 100 pixels hang over on the right and 50 at the bottom. Times scale 0.5 and zoom 2
        // they stay 100 and 50; with scale alone they would be 50 and 25.
        QTest::newRow("zoomed at the far corner") << QSizeF(200, 100) << QSizeF(400, 200) << QPointF(400, 200) << 2.0
                                                  << 0.5 << QRectF(300, 150, 100, 50) << QList<double>{0, 100, 0, 50};
        QTest::newRow("tall image, wide item") << QSizeF(400, 100) << QSizeF(100, 100) << QPointF(50, 50) << 1.0 << 1.0
                                               << QRectF(0, 0, 100, 100) << QList<double>{150, 150, 0, 0};
        // An item without area has no aspect ratio to work with. The answer is an empty rectangle
        // with all margins at 0, not a division by zero carried into the result.
        QTest::newRow("item without area") << QSizeF(0, 100) << QSizeF(100, 100) << QPointF(50, 50) << 1.0 << 1.0
                                           << QRectF() << QList<double>{0, 0, 0, 0};
    }
    void sourceRect()
    {
        QFETCH(QSizeF, item);
        QFETCH(QSizeF, image);
        QFETCH(QPointF, center);
        QFETCH(double, zoom);
        QFETCH(double, scale);
        QFETCH(QRectF, rect);
        QFETCH(QList<double>, margins);
        ViewportZoom z;
        z.setCenter(center);
        z.setZoom(zoom);
        z.setScale(scale);
        // Starting at -1, a value no row expects, shows that all four margins are written on every
        // path, including the one for an item without area.
        double l = -1, r = -1, t = -1, b = -1;
        QCOMPARE(z.sourceRect(item.width(), item.height(), image.width(), image.height(), l, r, t, b), rect);
        QCOMPARE((QList<double>{l, r, t, b}), margins);
    }

    // The column is int, and row data must match the column type exactly, hence the int() around
    // single flags.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "NoMedia ";
        QTest::newRow("unloaded") << int(mdk::Unloaded) << "Unloaded ";
        QTest::newRow("ready") << (mdk::Loaded | mdk::Prepared | mdk::Buffered) << "Loaded Prepared Buffered ";
        // The flags are combined in a different order from the words. The text follows the fixed
        // order inside statusText(), which callers comparing whole strings depend on.
        QTest::newRow("order of the words")
            << (mdk::Seeking | mdk::End | mdk::Stalled | mdk::Loading) << "Loading Stalled End Seeking ";
        QTest::newRow("buffering") << int(mdk::Buffering) << "Buffering ";
        QTest::newRow("invalid") << int(mdk::Invalid) << "Invalid ";
        // Invalid does not suppress the other flags. It is added as the last word, so a comparison
        // with "Invalid " alone matches only when no other flag is set.
        QTest::newRow("invalid with a flag") << (mdk::Invalid | mdk::Unloaded) << "Unloaded Invalid ";
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(vdx::player::statusText(status), text);
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << 0 << "Stopped";
        QTest::newRow("playing") << 1 << "Playing";
        QTest::newRow("paused") << 2 << "Paused";
        // Values outside 0 to 2, on either side, give a fixed text, so an unexpected state number
        // never yields an empty string.
        QTest::newRow("other") << 3 << "INVALID STATE CODE";
        QTest::newRow("negative") << -1 << "INVALID STATE CODE";
    }
    void stateTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(vdx::player::stateText(state), text);
    }

    void frameTimeBounds_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("changes");
        // A step of 0.004 s counts as no change: no signal is sent and the old value 1.0 is kept,
        // so the property does not quietly take on 1.004. A step of 0.006 s is stored and
        // signalled.
        QTest::newRow("within 5 ms") << 1.0 << 1.004 << false;
        QTest::newRow("beyond 5 ms") << 1.0 << 1.006 << true;
        // The difference is taken without its sign. Comparing only to - from with the limit would
        // lose every move to an earlier time.
        QTest::newRow("back down") << 1.0 << 0.9 << true;
    }
    void frameTimeBounds()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, changes);
        MdkPlayer player;
        // Both bounds get their starting value before the spies exist, so the counts below cover
        // the second write alone.
        player.setStartFrameTime(from);
        player.setStopFrameTime(from);
        QSignalSpy start(&player, &MdkPlayer::startFrameTimeChanged);
        QSignalSpy stop(&player, &MdkPlayer::stopFrameTimeChanged);
        player.setStartFrameTime(to);
        player.setStopFrameTime(to);
        QCOMPARE(start.count(), changes ? 1 : 0);
        QCOMPARE(stop.count(), changes ? 1 : 0);
        QCOMPARE(player.startFrameTime(), changes ? to : from);
        QCOMPARE(player.stopFrameTime(), changes ? to : from);
    }

    // The setters differ in what they do with repeated, null and foreign values, and this test
    // pins each behaviour down. Making them uniform would change what bindings and callers see.
    void propertyWrites()
    {
        MdkPlayer player;
        QSignalSpy rate(&player, &MdkPlayer::playbackRateChanged);
        player.setPlaybackRate(1.0); // the kit plays at 1 already
        QCOMPARE(rate.count(), 0);
        player.setPlaybackRate(2.0);
        QCOMPARE(rate.count(), 1);
        QCOMPARE(player.playbackRate(), 2.0);

        QSignalSpy source(&player, &MdkPlayer::sourceChanged);
        player.setSource(QStringLiteral("a.mp4"));
        player.setSource(QStringLiteral("a.mp4"));
        // Unlike the playback rate, writing the same source again signals again, so the two equal
        // writes give a count of 2.
        QCOMPARE(source.count(), 2);

        TestPlugin plugin;
        QObject notAPlugin;
        player.setPlugin(&plugin);
        QCOMPARE(player.plugin(), &plugin);
        // Null is ignored and the earlier plugin stays. An object of another type is different: it
        // clears the property. The encoder below follows the same two rules.
        player.setPlugin(nullptr);
        QCOMPARE(player.plugin(), &plugin);
        player.setPlugin(&notAPlugin);
        QVERIFY(!player.plugin());

        MdkEncoder encoder;
        player.setMdkEncoder(&encoder);
        QCOMPARE(player.mdkEncoder(), &encoder);
        player.setMdkEncoder(nullptr);
        QCOMPARE(player.mdkEncoder(), &encoder);
        player.setMdkEncoder(&notAPlugin);
        QVERIFY(!player.mdkEncoder());

        GrabberDevice device;
        QSignalSpy deviceSpy(&player, &MdkPlayer::deviceChanged);
        player.setDevice(&device);
        // Null does not detach the device and sends no signal either, which is why the count below
        // is 1 after two writes.
        player.setDevice(nullptr);
        QCOMPARE(player.device(), &device);
        QCOMPARE(deviceSpy.count(), 1);

        QSignalSpy brightness(&player, &MdkPlayer::brightnessChanged);
        QSignalSpy zoom(&player, &MdkPlayer::zoomFactorChanged);
        player.setBrightness(0.25);
        player.setZoomFactor(3.0);
        player.setZoomCenter(QPointF(5, 6));
        QCOMPARE(player.brightness(), 0.25);
        QCOMPARE(player.zoomFactor(), 3.0);
        QCOMPARE(player.zoomCenter(), QPointF(5, 6));
        // Brightness and zoom factor take effect without their change signals, as the sum of both
        // counts shows. Code that writes them from C++ cannot rely on a binding being told.
        QCOMPARE(brightness.count() + zoom.count(), 0);
        // resetMdk() puts the picture adjustments back to neutral: the brightness of 0.25 written
        // above reads 0 afterwards.
        player.resetMdk();
        QCOMPARE(player.brightness(), 0.0);
        QCOMPARE(player.contrast(), 0.0);
    }

    // The crop is centred in the image, and the region is given in crop coordinates. When nearRoi
    // is set, the region is grown on each side by a tenth of its size, cut to the crop, and only
    // that part is stored.
    void storeImage_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("crop");
        QTest::addColumn<bool>("nearRoi");
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<QRect>("stored"); // in the coordinates of the image
        QTest::newRow("centre crop") << QSize(800, 600) << QSize(400, 300) << false << QRect()
                                     << QRect(200, 150, 400, 300);
        // The crop starts at (200, 150) and the margin is 5, a tenth of 50. So x = 200 + 100 - 5 =
        // 295, y = 150 + 100 - 5 = 245, and the side is 50 + 2 * 5 = 60.
        QTest::newRow("near the region") << QSize(800, 600) << QSize(400, 300) << true << QRect(100, 100, 50, 50)
                                         << QRect(295, 245, 60, 60);
        // The margin to the left and above would leave the crop, although the image has pixels
        // there. It is dropped, and 50 + 5 = 55 remains.
        QTest::newRow("region at the crop's corner")
            << QSize(800, 600) << QSize(400, 300) << true << QRect(0, 0, 50, 50) << QRect(200, 150, 55, 55);
        // The margin is 4 here, a tenth of 40, which tells it from a fixed 5. The part starts at
        // 380 - 4 = 376 in the crop, or 576 in the image, and ends at the crop's edge of 400,
        // which leaves 24 columns. The rows work out alike: 276 to 300.
        QTest::newRow("region past the crop")
            << QSize(800, 600) << QSize(400, 300) << true << QRect(380, 280, 40, 40) << QRect(576, 426, 24, 24);
        // (801 - 400) / 2 and (601 - 300) / 2 are rounded down to 200 and 150, so the spare column
        // and row fall on the right and at the bottom.
        QTest::newRow("odd margin") << QSize(801, 601) << QSize(400, 300) << false << QRect()
                                    << QRect(200, 150, 400, 300);
    }
    void storeImage()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, crop);
        QFETCH(bool, nearRoi);
        QFETCH(QRect, roi);
        QFETCH(QRect, stored);
        MdkPlayer player;
        const QImage source = coordinateImage(image.width(), image.height());
        QVERIFY(player.storeImageMdk(QVariant::fromValue(source), crop.width(), crop.height(), nearRoi, roi.x(),
                                     roi.y(), roi.width(), roi.height()));
        const QImage result = player.getStoredImageMdk().value<QImage>();
        QCOMPARE(result.size(), stored.size());
        // Two opposite corners plus the size fix the stored rectangle, since each source pixel has
        // its own colour. QRect::bottomRight() is the last pixel inside, x + width - 1, and so
        // matches width() - 1 in the result.
        QCOMPARE(result.pixel(0, 0), source.pixel(stored.topLeft()));
        QCOMPARE(result.pixel(result.width() - 1, result.height() - 1), source.pixel(stored.bottomRight()));
    }

    void frameFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("yuv420p") << int(mdk::PixelFormat::YUV420P) << "YUV420P";
        QTest::newRow("nv12") << int(mdk::PixelFormat::NV12) << "NV12";
        QTest::newRow("yuv444p") << int(mdk::PixelFormat::YUV444P) << "YUV444P";
        QTest::newRow("uyvy") << int(mdk::PixelFormat::UYVY422) << "UYVY422";
        QTest::newRow("rgb24") << int(mdk::PixelFormat::RGB24) << "RGB24";
        QTest::newRow("rgba") << int(mdk::PixelFormat::RGBA) << "RGBA";
        QTest::newRow("bgra") << int(mdk::PixelFormat::BGRA) << "BGRA";
        QTest::newRow("bgrx") << int(mdk::PixelFormat::BGRX) << "BGRX";
        QTest::newRow("gbrp") << int(mdk::PixelFormat::GBRP) << "GBRP";
        QTest::newRow("no frame") << int(mdk::PixelFormat::Unknown) << "Unknown";
    }
    void frameFormats()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        // One buffer serves as every plane. With 4 bytes per pixel and a stride of 256 it is large
        // enough for the widest format in the table, and the content does not matter because only
        // the format name is read.
        std::vector<uint8_t> bytes(64 * 16 * 4, 0x80);
        const uint8_t *planes[4] = {bytes.data(), bytes.data(), bytes.data(), bytes.data()};
        const int strides[4] = {64 * 4, 64 * 4, 64 * 4, 64 * 4};
        // A negative format number stands for a frame that was never filled, so the row for
        // Unknown goes through a default constructed VideoFrame.
        const mdk::VideoFrame frame =
            format < 0 ? mdk::VideoFrame() : mdk::VideoFrame(64, 16, mdk::PixelFormat(format), planes, strides);
        QCOMPARE(MdkPlayer::frameFormat(frame), name);
    }

    void cvMatIsAView()
    {
        std::vector<uint8_t> bytes(8 * 4 * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        const uint8_t *planes[1] = {bytes.data()};
        const int strides[1] = {8 * 4};
        const mdk::VideoFrame frame(8, 4, mdk::PixelFormat::BGRA, planes, strides);
        bool ok = false;
        const cv::Mat mat = MdkPlayer::frameToCvMat(&frame, 1, 2, true, ok, QRectF(1, 1, 2, 2));
        QVERIFY(ok);
        // Equal addresses prove that no pixels are copied. The matrix therefore depends on the
        // frame's buffer, and the frame has to outlive it.
        QCOMPARE(mat.data, frame.bufferData(0));
        // The rectangle passed in does not crop: the matrix covers the full 8 x 4 frame, not 2 x
        // 2.
        QCOMPARE(mat.cols, 8);
        QCOMPARE(mat.rows, 4);
        // Row 1 starts at byte 32, column 2 adds 2 * 4 = 8 and the fourth channel adds 3. Byte 43
        // holds 43, since the buffer was filled with its own indices.
        QCOMPARE(mat.at<cv::Vec4b>(1, 2)[3], uint8_t(32 + 8 + 3));
    }

    void colourConversion()
    {
        // Pure red in full-range RGB reaches BGRA as B 0, G 0, R 255.
        const uint8_t rgb[3 * 4 * 2] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0,
                                        255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
        const uint8_t *planes[1] = {rgb};
        const int strides[1] = {12};
        const mdk::VideoFrame frame(4, 2, mdk::PixelFormat::RGB24, planes, strides);
        const mdk::VideoFrame bgra = frame.to(mdk::PixelFormat::BGRA);
        QVERIFY(bgra.isValid());
        QCOMPARE(bgra.format(), mdk::PixelFormat::BGRA);
        const uint8_t *p = bgra.bufferData(0);
        // The fourth value is alpha. RGB24 has none, so the conversion has to fill in 255, fully
        // opaque.
        QCOMPARE((QList<int>{p[0], p[1], p[2], p[3]}), (QList<int>{0, 0, 255, 255}));
        // Converting an empty frame returns an invalid frame, so callers need to check isValid()
        // on the result only.
        QVERIFY(!mdk::VideoFrame().to(mdk::PixelFormat::BGRA).isValid());
        QVERIFY(!frame.to(mdk::PixelFormat::BC1).isValid()); // no such conversion
    }

    // Each bad source leaves the item stopped with an invalid status, a log
    // line saying why, and no frame handed on.
    void refusedSources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logPart");
        QTest::newRow("missing file") << "missing"
                                      << "No such file or directory";
        // The file carries the .mp4 suffix, so it is taken for a video by its name and fails only
        // when its content is read.
        QTest::newRow("not media") << "text"
                                   << "Invalid data";
        QTest::newRow("truncated") << "truncated"
                                   << "cannot open";
        QTest::newRow("unknown device") << "device:No Such Grabber"
                                        << "no capture device named \"No Such Grabber\"";
        // Options come only after the name and only with values of their shape.
        QTest::newRow("option smuggled in a name") << "device:Cam?mdkopt=avformat&rtbufsize=1G"
                                                   << "no capture device named \"Cam?mdkopt=avformat&rtbufsize=1G\"";
        // Here the text after the ampersand is read as a further option, and its name is turned
        // down. In the row above, the whole string stays a device name that matches no device.
        QTest::newRow("option smuggled in a format") << "format:yuyv422&rtbufsize=1G"
                                                     << "capture option not accepted: rtbufsize";
        QTest::newRow("bad size") << "size"
                                  << "capture option video_size has an invalid value: 1280x-5";
        QTest::newRow("bad pixel format") << "format:yuyv 422"
                                          << "capture option pixel_format has an invalid value: yuyv 422";
    }
    void refusedSources()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logPart);
        MdkPlayer player;
        TestPlugin plugin;
        player.setPlugin(&plugin);
        GrabberDevice device;
        // Every kind has its own file name, so rows sharing the directory do not meet each other's
        // files. For "missing" nothing is written, and the device rows leave the path unused.
        const QString path = m_dir.filePath(kind + QStringLiteral(".mp4"));
        if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a video\n");
        } else if (kind == QLatin1String("truncated")) {
            const QString whole = m_dir.filePath(QStringLiteral("whole.mp4"));
            QVERIFY(playertest::makeNumberedVideo(whole, 25, 25));
            QFile in(whole);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes.left(bytes.size() / 2));
        }
        if (kind.startsWith(QLatin1String("device:"))) {
            // Both prefixes, "device:" and "format:", are 7 characters long; the rest is handed to
            // the device unchanged.
            device.setName(kind.mid(7));
            player.setDevice(&device);
        } else if (kind == QLatin1String("size")) {
            device.setName(QStringLiteral("Cam"));
            device.setFrameSize(QSize(1280, -5));
            player.setDevice(&device);
        } else if (kind.startsWith(QLatin1String("format:"))) {
            device.setName(QStringLiteral("Cam"));
            device.setPixelFormat(kind.mid(7));
            player.setDevice(&device);
        } else {
            player.setSource(QUrl::fromLocalFile(path).toString());
        }
        player.resetMdk();
        player.loadSourceMdk();
        // QTRY_COMPARE keeps the event loop running until the status arrives or the time runs out.
        // The checks below come after it because they describe the state once loading has failed.
        QTRY_COMPARE(player.mediaStatus(), QStringLiteral("Invalid "));
        QVERIFY(player.isStoppedMdk());
        QVERIFY(logcapture::logged(logPart));
        QCOMPARE(plugin.frames, 0);
        QCOMPARE(player.frameSize(), QSize(0, 0));
    }

    // With neither source nor device, loading ends early: the status stays NoMedia instead of
    // becoming Invalid, and the live source signal is not sent.
    void loadWithoutDevice()
    {
        MdkPlayer player;
        player.resetMdk();
        QSignalSpy live(&player, &MdkPlayer::isLiveSourceChanged);
        player.loadSourceMdk();
        QVERIFY(logcapture::logged(QStringLiteral("MdkPlayer: device is not set")));
        QCOMPARE(live.count(), 0);
        QCOMPARE(player.mediaStatus(), QStringLiteral("NoMedia "));
        QVERIFY(player.isStoppedMdk());
    }

    void suffixRecognition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("image");
        QTest::newRow("mp4") << "a.mp4" << true << false;
        QTest::newRow("upper case") << "a.MP4" << true << false;
        // A bare "mp" must not pass as a video, which a search for the suffix inside a list held
        // as one string would allow.
        QTest::newRow("part of a suffix") << "a.mp" << false << false;
        QTest::newRow("image") << "a.PNG" << false << true;
        QTest::newRow("none") << "a" << false << false;
    }
    void suffixRecognition()
    {
        QFETCH(QString, name);
        QFETCH(bool, video);
        QFETCH(bool, image);
        MdkPlayer player;
        player.resetMdk();
        player.setSource(QUrl::fromLocalFile(m_dir.filePath(name)).toString());
        player.loadSourceMdk();
        // The flags are read straight after the call, without waiting, so they must be set from
        // the file name before the media is opened. That is also why they can be true for a file
        // that does not exist.
        QCOMPARE(player.isFromVideoSource(), video);
        QCOMPARE(player.isFromImageSource(), image);
        QCOMPARE(logcapture::logged(QStringLiteral("File suffix is not recognized as video or image")),
                 !video && !image);
        QTRY_COMPARE(player.mediaStatus(), QStringLiteral("Invalid ")); // none of them exists
    }

    void qmlType()
    {
        QQmlEngine engine;
        GrabberDevice device;
        device.setName(QStringLiteral("USB3.0 Capture"));
        // The name has to be known to the context before create(), because the binding to grabber
        // is evaluated while the object is built.
        engine.rootContext()->setContextProperty(QStringLiteral("grabber"), &device);
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nimport Velan 1.0\n"
                          "MdkPlayer { device: grabber; zoomFactor: 2; startFrameTime: 1.5\n"
                          "  property string src: device.source }",
                          QUrl());
        // Declared last of the QML objects, it is destroyed first, while its component, the device
        // and the engine still exist.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *player = qobject_cast<MdkPlayer *>(object.get());
        QVERIFY(player);
        QCOMPARE(player->device(), &device);
        QCOMPARE(player->zoomFactor(), 2.0);
        QCOMPARE(player->startFrameTime(), 1.5);
        // The device name goes into the address as it is, with its blank not percent encoded.
        QCOMPARE(object->property("src").toString(), QStringLiteral("avdevice://dshow:video=USB3.0 Capture"));
        QCOMPARE(object->property("playerState").toString(), QStringLiteral("Stopped"));
    }

private:
    // Shared by all tests and removed with its files when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestAcquisitionRules)
#include "tst_acquisition_rules.moc"
