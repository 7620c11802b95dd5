// Frame grabbers: which capture devices are kept and how each is configured,
// the support check against the formats a device reports, the capture
// options and source of a descriptor, and the manager's enumeration.

#include "acquisition/grabberdevice.h"
#include "acquisition/grabbermanager.h"
#include "logcapture.h"

#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtTest>

#include <cmath>
#include <limits>
#include <mutex>

using vdx::CaptureDeviceRecord;
using vdx::CaptureFormat;

namespace {

// The built-in configuration with some keys changed.
GrabberManager::ConfigLookup config(bool allGrabbers, QVariantMap changes = {})
{
    // Baseline for the rows below. The MAGEWELL keys carry two sizes, SIZE 1024 x 768 and WSIZE
    // 1280 x 720, but share one rate and one pixel format.
    QVariantMap m{{"ENABLE_ALL_GRABBERS", allGrabbers},  {"GRAB_EPIPHAVIO_WSIZE_X", 1280},
                  {"GRAB_EPIPHAVIO_WSIZE_Y", 720},       {"GRAB_EPIPHAVIO_FPS", 30},
                  {"GRAB_EPIPHAVIO_PFORMAT", "yuyv422"}, {"GRAB_MAGEWELL_SIZE_X", 1024},
                  {"GRAB_MAGEWELL_SIZE_Y", 768},         {"GRAB_MAGEWELL_WSIZE_X", 1280},
                  {"GRAB_MAGEWELL_WSIZE_Y", 720},        {"GRAB_MAGEWELL_FPS", 30},
                  {"GRAB_MAGEWELL_PFORMAT", "yuyv422"},  {"GRAB_HDMIVC_SIZE_X", 1280},
                  {"GRAB_HDMIVC_SIZE_Y", 720},           {"GRAB_HDMIVC_FPS", 30},
                  {"GRAB_HDMIVC_PFORMAT", "nv12"}};
    // QVariantMap::insert replaces the value of a key that is already there, so a change wins over
    // the built-in entry, and a new key is simply added.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        m.insert(it.key(), it.value());
    // The map is captured by value, so the lookup stays usable after this function has returned. A
    // key that is not in the map gives an invalid QVariant.
    return [m](const QString &key) { return m.value(key); };
}

CaptureFormat format(int w, int h, double minFps, double maxFps, const char *pixel)
{
    return {QSize(w, h), minFps, maxFps, QLatin1String(pixel)};
}

// What a capture box reports when it offers the configurations the suite asks.
const QList<CaptureFormat> kBoxFormats = {format(1024, 768, 30, 30, "YUYV"), format(1280, 720, 5, 60, "YUYV"),
                                          format(1280, 720, 30, 30, "NV12"), format(640, 480, 30, 30, "Jpeg")};

struct Expected
{
    QString friendlyName;
    QSize size;
    double rate;
    QString pixelFormat;
};

} // namespace

// Lets the list travel in a QVariant, which the data tables and QFETCH need. The macro has to
// stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(QList<CaptureFormat>)

class TestAcquisitionGrabbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { logcapture::install(false); }
    // Runs before each test function and each data row, so a line logged by an earlier row can't
    // satisfy the log check of a later one.
    void init() { logcapture::clear(); }

    // A row is one reported device. The names, sizes, rates and pixelFormats columns run in
    // parallel, with one entry per descriptor expected from it, so they must be kept equally long
    // and in the same order.
    void recognition_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("allGrabbers");
        QTest::addColumn<QList<CaptureFormat>>("formats");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<QStringList>("pixelFormats");
        QTest::addColumn<QString>("logLine");

        // One device gives two descriptors, 1024 x 768 and 1280 x 720. The box offers both in YUYV
        // at 30 fps (the second as 5 to 60), so neither name gets a star. The device's own
        // spelling is kept in the name.
        QTest::newRow("magewell, any case") << "usb capture aio hdmi" << false << kBoxFormats
                                            << QStringList{"usb capture aio hdmi", "usb capture aio hdmi (widescreen)"}
                                            << QList<QSize>{{1024, 768}, {1280, 720}} << QList<double>{30, 30}
                                            << QStringList{"yuyv422", "yuyv422"} << "is SUPPORTED";
        // Lacking formats don't drop a recognised device: both descriptors stay and are marked
        // with a star, which goes inside the brackets when the name already has "(widescreen)".
        // The two spaces in the log line are part of the match.
        QTest::newRow("magewell without the formats")
            << "USB Capture AIO" << false << QList<CaptureFormat>{}
            << QStringList{"USB Capture AIO (*)", "USB Capture AIO (widescreen *)"}
            << QList<QSize>{{1024, 768}, {1280, 720}} << QList<double>{30, 30} << QStringList{"yuyv422", "yuyv422"}
            << "USB Capture AIO  configuration not supported";
        QTest::newRow("epiphan") << "AV.io HD 4K" << false << kBoxFormats << QStringList{"AV.io HD 4K (widescreen)"}
                                 << QList<QSize>{{1280, 720}} << QList<double>{30} << QStringList{"yuyv422"}
                                 << "is SUPPORTED";
        // Size and pixel format fit, but 30 fps lies outside 50 to 60, and that alone brings the
        // star.
        QTest::newRow("epiphan, rate not offered")
            << "AV.io HD" << false << QList<CaptureFormat>{format(1280, 720, 50, 60, "YUYV")}
            << QStringList{"AV.io HD (widescreen *)"} << QList<QSize>{{1280, 720}} << QList<double>{30}
            << QStringList{"yuyv422"} << "AV.io HD  configuration not supported";
        // The expected pixel format is empty although GRAB_HDMIVC_PFORMAT is nv12 in the
        // configuration: the descriptor asks for no particular format, and one that isn't asked
        // for counts as supported.
        QTest::newRow("hdmi capture") << "USB3.0 Capture Video" << false << kBoxFormats
                                      << QStringList{"USB3.0 Capture Video"} << QList<QSize>{{1280, 720}}
                                      << QList<double>{30} << QStringList{""} << "is SUPPORTED";
        QTest::newRow("hdmi capture, other spelling")
            << "USB3. 0 capture" << false << kBoxFormats << QStringList{"USB3. 0 capture"} << QList<QSize>{{1280, 720}}
            << QList<double>{30} << QStringList{""} << "is SUPPORTED";
        // With ENABLE_ALL_GRABBERS off an unrecognised camera gives no descriptor at all, even
        // though its formats would do. The loop in recognition() then has nothing to visit, and
        // the empty lists and the log line are the whole check.
        QTest::newRow("webcam, not allowed")
            << "Integrated Webcam" << false << kBoxFormats << QStringList{} << QList<QSize>{} << QList<double>{}
            << QStringList{} << "is NOT SUPPORTED";
        // The same camera with the switch on is kept. Its size of -1 x -1 means that no size is
        // asked for.
        QTest::newRow("webcam, allowed") << "Integrated Webcam" << true << kBoxFormats
                                         << QStringList{"Integrated Webcam"} << QList<QSize>{{-1, -1}}
                                         << QList<double>{30} << QStringList{"yuyv422"}
                                         << "Default camera configuration used";
        // This camera has an expected size of its own, 1280 x 720, and only 640 x 480 is reported,
        // so it is kept with a star.
        QTest::newRow("known camera, formats lacking")
            << "FaceTime HD Camera" << true << QList<CaptureFormat>{format(640, 480, 30, 30, "YUYV")}
            << QStringList{"FaceTime HD Camera (*)"} << QList<QSize>{{1280, 720}} << QList<double>{30}
            << QStringList{"yuyv422"} << "FaceTime HD Camera  configuration not supported";
        // The expected size and rate equal the single reported format. No key in config() holds
        // 1920 x 1080 or 60, so these values don't come from the lookup.
        QTest::newRow("virtual camera") << "OBS Virtual Camera" << true
                                        << QList<CaptureFormat>{format(1920, 1080, 60, 60, "YUYV")}
                                        << QStringList{"OBS Virtual Camera"} << QList<QSize>{{1920, 1080}}
                                        << QList<double>{60} << QStringList{"yuyv422"} << "is SUPPORTED";
    }
    void recognition()
    {
        QFETCH(QString, description);
        QFETCH(bool, allGrabbers);
        QFETCH(QList<CaptureFormat>, formats);
        QFETCH(QStringList, names);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<double>, rates);
        QFETCH(QStringList, pixelFormats);
        QFETCH(QString, logLine);
        // One record with a fixed id goes in, so every descriptor that comes out must carry that
        // id and the unchanged description, however many there are.
        const QList<GrabberDevice *> devices = GrabberManager::describeDevices(
            {{description, QStringLiteral("/dev/video7"), formats}}, config(allGrabbers));
        QStringList gotNames, gotFormats;
        QList<QSize> gotSizes;
        QList<double> gotRates;
        for (GrabberDevice *d : devices) {
            gotNames << d->getFriendlyName();
            gotSizes << d->frameSize();
            gotRates << d->frameRate();
            gotFormats << d->pixelFormat();
            QCOMPARE(d->getName(), description);
            QCOMPARE(d->id(), QStringLiteral("/dev/video7"));
            // A decimator of 1 keeps every frame.
            QCOMPARE(d->fpsDecimator(), 1);
            QVERIFY(d->keepAspectRatio());
            // Descriptors come back without a parent, so the caller owns them and has to delete
            // them. Only the manager's own enumeration gives them a parent, see enumeration().
            QVERIFY(!d->parent());
        }
        // The values are already copied into the lists. Deleting comes before comparing them
        // because a failing QCOMPARE returns from the function at once.
        qDeleteAll(devices);
        QCOMPARE(gotNames, names);
        QCOMPARE(gotSizes, sizes);
        QCOMPARE(gotRates, rates);
        QCOMPARE(gotFormats, pixelFormats);
        QVERIFY2(logcapture::logged(logLine), qPrintable(logcapture::all()));
    }

    // Changes the 4:3 size and the shared rate and pixel format, then reads them back from
    // different descriptors: the size and rate from the first, the pixel format from the
    // widescreen one, which shows that the format key reaches both.
    void configurationKeysApply()
    {
        const QList<GrabberDevice *> devices =
            GrabberManager::describeDevices({{QStringLiteral("USB Capture AIO"), QStringLiteral("a"), {}}},
                                            config(false, {{"GRAB_MAGEWELL_SIZE_X", 800},
                                                           {"GRAB_MAGEWELL_SIZE_Y", 600},
                                                           {"GRAB_MAGEWELL_FPS", 25},
                                                           {"GRAB_MAGEWELL_PFORMAT", "nv12"}}));
        // Must come before the indexing below: on a wrong count it returns, so devices[1] is never
        // read from a shorter list.
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0]->frameSize(), QSize(800, 600));
        QCOMPARE(devices[0]->frameRate(), 25.0);
        QCOMPARE(devices[1]->pixelFormat(), QStringLiteral("nv12"));
        qDeleteAll(devices);
    }

    void supportCheck_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("pixel");
        QTest::addColumn<QList<CaptureFormat>>("formats");
        QTest::addColumn<QList<bool>>("flags"); // size, rate, pixel format, one format
        const QList<CaptureFormat> hd = {format(1280, 720, 29.99, 30.0, "YUYV")};
        QTest::newRow("all in one format")
            << QSize(1280, 720) << 30.0 << "yuyv422" << hd << QList<bool>{true, true, true, true};
        // 29.98 misses the asked 30 by 0.02, which is too much. Size and pixel format still pass
        // on their own, but no single format has everything.
        QTest::newRow("rate just below") << QSize(1280, 720) << 30.0 << "yuyv422"
                                         << QList<CaptureFormat>{format(1280, 720, 25, 29.98, "YUYV")}
                                         << QList<bool>{true, false, true, false};
        // 29.995 is only 0.005 short and passes, so the tolerance lies between this gap and the
        // 0.02 of the row above. YUY2 meets YUYV because both normalise to yuyv.
        QTest::newRow("rate within the tolerance")
            << QSize(1280, 720) << 30.0 << "YUY2" << QList<CaptureFormat>{format(1280, 720, 15, 29.995, "YUYV")}
            << QList<bool>{true, true, true, true};
        // The size comes from the first format, the rate from the second and NV12 from either, so
        // the three single flags hold. The first runs only at 60 and the second is only 640 x 480,
        // so the fourth flag fails.
        QTest::newRow("spread over formats")
            << QSize(1280, 720) << 30.0 << "nv12"
            << QList<CaptureFormat>{format(1280, 720, 60, 60, "NV12"), format(640, 480, 30, 30, "NV12")}
            << QList<bool>{true, true, true, false};
        // An invalid size, a zero rate and an empty pixel format are requests for nothing and hold
        // even against an empty list.
        QTest::newRow("nothing asked, nothing reported")
            << QSize(-1, -1) << 0.0 << "" << QList<CaptureFormat>{} << QList<bool>{true, true, true, true};
        // A real size and rate fail when nothing is reported, while the empty pixel format still
        // passes.
        QTest::newRow("asked, nothing reported")
            << QSize(1280, 720) << 30.0 << "" << QList<CaptureFormat>{} << QList<bool>{false, false, true, false};
        QTest::newRow("size not offered")
            << QSize(1920, 1080) << 30.0 << "yuyv422" << hd << QList<bool>{false, true, true, false};
        // A negative rate counts as not asked, as 0.0 does. MJPG and Jpeg meet in the normalised
        // name jpeg.
        QTest::newRow("compressed format")
            << QSize(-1, -1) << -1.0 << "MJPG" << QList<CaptureFormat>{format(640, 480, 30, 30, "Jpeg")}
            << QList<bool>{true, true, true, true};
    }
    void supportCheck()
    {
        QFETCH(QSize, size);
        QFETCH(double, rate);
        QFETCH(QString, pixel);
        QFETCH(QList<CaptureFormat>, formats);
        QFETCH(QList<bool>, flags);
        GrabberDevice device;
        device.setFrameSize(size);
        device.setFrameRate(rate);
        device.setPixelFormat(pixel);
        const GrabberDeviceSupportInfo info = GrabberManager::checkGrabberDeviceSupport(&device, formats);
        QCOMPARE(
            (QList<bool>{info.sizeSupported, info.frameRateSupported, info.pixelFormatSupported, info.formatSupported}),
            flags);
        // The overall answer must be true only when all four flags are, so fitting size, rate and
        // pixel format spread over several formats is not enough.
        QCOMPARE(info.supported(), !flags.contains(false));
    }

    // Capture options and reported formats spell the same format differently, so both sides are
    // compared by a normalised name. The rows cover lower case, dropped spaces, dashes and
    // underscores, and synonyms such as GRAY for y8.
    void pixelFormatNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("yuy2") << "YUY2"
                              << "yuyv";
        QTest::newRow("yuyv422") << "yuyv422"
                                 << "yuyv";
        QTest::newRow("qt yuyv") << "YUYV"
                                 << "yuyv";
        QTest::newRow("uyvy") << "UYVY 422"
                              << "uyvy";
        QTest::newRow("y-8") << "Y-8"
                             << "y8";
        QTest::newRow("gray") << "GRAY"
                              << "y8";
        QTest::newRow("gray16") << "gray_16"
                                << "y16";
        QTest::newRow("mjpg") << "MJPG"
                              << "jpeg";
        QTest::newRow("qt jpeg") << "Jpeg"
                                 << "jpeg";
        QTest::newRow("nv12") << "NV12"
                              << "nv12";
        // A bare YUV420 is taken as the planar format and gains the p.
        QTest::newRow("yuv420") << "YUV420"
                                << "yuv420p";
        QTest::newRow("yuv422p") << "yuv_422p"
                                 << "yuv422p";
        QTest::newRow("bgra") << "BGRA8888"
                              << "bgra";
        QTest::newRow("xrgb") << "XRGB8888"
                              << "xrgb";
        // A name without a synonym is only put in lower case.
        QTest::newRow("other") << "P010"
                               << "p010";
    }
    void pixelFormatNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalised);
        QCOMPARE(GrabberManager::getNormalizedPixelFormatName(name), normalised);
    }

    void formatList()
    {
        // Rates are written without trailing zeros, 30.0 as "30", and the pixel format keeps its
        // reported spelling rather than the normalised one.
        QCOMPARE(GrabberManager::getCameraFormatsDescription(
                     {format(1280, 720, 29.97, 30, "YUYV"), format(640, 480, 7.5, 60, "Jpeg")}),
                 (QList<QString>{"1280x720 29.97-30 fps YUYV", "640x480 7.5-60 fps Jpeg"}));
    }

    void captureOptions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("pixel");
        QTest::addColumn<QVariantHash>("options");
        QTest::newRow("everything") << QSize(1280, 720) << 30.0 << "yuyv422"
                                    << QVariantHash{{"video_size", "1280x720"},
                                                    {"framerate", "30"},
                                                    {"pixel_format", "yuyv422"}};
        QTest::newRow("rate only") << QSize(-1, -1) << 30.0 << "" << QVariantHash{{"framerate", "30"}};
        // The rate is passed as rounded text: 29.97002997 becomes "29.97".
        QTest::newRow("fractional rate") << QSize(-1, -1) << 29.97002997 << "" << QVariantHash{{"framerate", "29.97"}};
        QTest::newRow("no rate") << QSize(640, 480) << -1.0 << "" << QVariantHash{{"video_size", "640x480"}};
    }
    void captureOptions()
    {
        QFETCH(QSize, size);
        QFETCH(double, rate);
        QFETCH(QString, pixel);
        QFETCH(QVariantHash, options);
        GrabberDevice device;
        device.setFrameSize(size);
        device.setFrameRate(rate);
        device.setPixelFormat(pixel);
        // The hash starts with a frame rate already set, so the rows show both cases: a valid rate
        // replaces "1", and a rate of -1 leaves it alone.
        QHash<QString, QVariant> got{{"framerate", "1"}, {"other", 5}};
        device.setOptionsForDevice(got);
        got.remove("other");
        // Only the untouched "1" is taken out. Any other frame rate written for a row that expects
        // none stays in the hash and fails the comparison.
        if (!options.contains("framerate") && got.value("framerate") == QVariant("1"))
            got.remove("framerate"); // left as it was
        QCOMPARE(got, options);
    }

    void source()
    {
        GrabberDevice device;
        device.setName(QStringLiteral("USB3.0 Capture"));
        // The source is built from the device name, with its spaces unescaped, behind the prefix
        // for FFmpeg's DirectShow input.
        QCOMPARE(device.getSource(), QStringLiteral("avdevice://dshow:video=USB3.0 Capture"));
        QCOMPARE(device.property("source").toString(), device.getSource());
    }

    void settersSignalChangesOnly()
    {
        GrabberDevice device;
        QSignalSpy rate(&device, &GrabberDevice::frameRateChanged);
        QSignalSpy size(&device, &GrabberDevice::frameSizeChanged);
        QSignalSpy pixel(&device, &GrabberDevice::pixelFormatChanged);
        QSignalSpy decimator(&device, &GrabberDevice::fpsDecimatorChanged);
        device.setFrameRate(0.0);
        device.setFrameRate(25.0);
        device.setFrameRate(std::numeric_limits<double>::quiet_NaN());
        // NaN is unequal even to itself, so a plain comparison would take this repeated value for
        // a change. The three signals are those of 0.0, 25.0 and the first NaN.
        device.setFrameRate(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(rate.count(), 3);
        // -1 x -1 is what a new descriptor already has, so only 640 x 480 signals. The null pixel
        // format below is likewise no change.
        device.setFrameSize(QSize(-1, -1));
        device.setFrameSize(QSize(640, 480));
        QCOMPARE(size.count(), 1);
        device.setPixelFormat(QString());
        device.setPixelFormat(QStringLiteral("nv12"));
        QCOMPARE(pixel.count(), 1);
        device.setfpsDecimator(1);
        device.setfpsDecimator(3);
        // Zero is refused without a signal, and the value set before it, 3, stays.
        device.setfpsDecimator(0); // would keep no frame
        QCOMPARE(decimator.count(), 1);
        QCOMPARE(device.fpsDecimator(), 3);
        QVERIFY(!device.alreadyResized());
        // Setting a forced size is what turns alreadyResized() on.
        device.setForcedFrameSize(QSize(320, 240));
        QVERIFY(device.alreadyResized());
        QCOMPARE(device.forcedFrameSize(), QSize(320, 240));
    }

    // The enumeration runs on the pool; the descriptors reach the manager's
    // thread, belong to it and outlive a later enumeration.
    void enumeration()
    {
        GrabberManager manager;
        // Starts with no permits, so the lister blocks in acquire() until the test lets it go.
        // That makes sure the second request below arrives while the first is still running.
        QSemaphore release;
        QThread *listedOn = nullptr;
        manager.setConfigLookup(config(false));
        manager.setDeviceLister([&] {
            listedOn = QThread::currentThread();
            release.acquire();
            // With allGrabbers off the webcam is dropped, while the first record gives two
            // descriptors and the last gives one. The three devices expected below are therefore
            // not one per record.
            return QList<CaptureDeviceRecord>{{"USB Capture AIO", "dev-1", kBoxFormats},
                                              {"Some Webcam", "dev-2", kBoxFormats},
                                              {"USB3.0 Capture", "dev-3", kBoxFormats}};
        });
        QSignalSpy ready(&manager, &GrabberManager::devicesReady);
        manager.getAvailableDevices();
        manager.getAvailableDevices(); // still running: ignored
        // Nothing has been listed yet, so even an id that is about to appear is not available.
        QVERIFY(!manager.isDeviceAvailable(QStringLiteral("dev-1")));
        release.release();
        QVERIFY(ready.wait(5000));
        // Leaves time for a second devicesReady to arrive. Without this pause the count of 1 would
        // not show that the repeated request was ignored.
        QTest::qWait(50);
        QCOMPARE(ready.count(), 1);
        QVERIFY(listedOn != QThread::currentThread());
        const QVariantList list = ready.first().first().toList();
        QCOMPARE(list.size(), 3);
        // A QPointer turns null when its object is destroyed, which lets the end of the test see
        // whether the first list survived.
        QList<QPointer<GrabberDevice>> first;
        for (const QVariant &v : list) {
            auto *d = v.value<GrabberDevice *>();
            QVERIFY(d);
            QCOMPARE(d->thread(), manager.thread());
            QCOMPARE(d->parent(), &manager);
            first << d;
        }
        // Index 2 because the two descriptors of the first record come before it.
        QCOMPARE(first[2]->getFriendlyName(), QStringLiteral("USB3.0 Capture"));
        QVERIFY(manager.isDeviceAvailable(QStringLiteral("dev-3")));
        QVERIFY(logcapture::logged(QStringLiteral("Grabber device has been confirmed")));
        // Ids are compared with their case.
        QVERIFY(!manager.isDeviceAvailable(QStringLiteral("DEV-3")));
        QVERIFY(logcapture::logged(QStringLiteral("Grabber device has not been confirmed")));

        // The permit is given before the request this time, so the lister passes acquire() without
        // blocking. Leaving it out would hang the second enumeration until the wait fails.
        release.release();
        manager.getAvailableDevices();
        QVERIFY(ready.wait(5000));
        // Three and not six: devices() holds the latest list only, though the earlier descriptors
        // are still alive.
        QCOMPARE(manager.devices().size(), 3);
        for (const QPointer<GrabberDevice> &d : first)
            QVERIFY(d); // an earlier list lives on
    }

    // An empty result must still be signalled, or a caller waiting for devicesReady would never
    // learn that the enumeration has ended.
    void enumerationWithoutDevices()
    {
        GrabberManager manager;
        manager.setDeviceLister([] { return QList<CaptureDeviceRecord>{}; });
        QSignalSpy ready(&manager, &GrabberManager::devicesReady);
        manager.getAvailableDevices();
        QVERIFY(ready.wait(5000));
        QVERIFY(ready.first().first().toList().isEmpty());
    }
};

// Supplies main() with an application object, whose event loop delivers the signals between
// threads. The test class is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestAcquisitionGrabbers)
#include "tst_acquisition_grabbers.moc"
