/*
 * Turns the system's camera list into grabber descriptors and checks each known family's
 * configuration against the formats its camera reports. An enumeration runs on a pool thread:
 * cameras become plain records, records become descriptors, and these are moved to the manager's
 * thread and parked in m_found. The watcher's finished signal then brings control back to that
 * thread, where the descriptors are adopted, published in m_devices and sent out with
 * devicesReady. The matching functions are static and work on records, so they need neither a
 * camera nor a manager.
 */
#include "acquisition/grabbermanager.h"

#include "acquisition/grabberdevice.h"
#include "storage/configmap.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QCameraFormat>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtQml/QQmlEngine>

namespace {

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Qt reports the rates as float; widening them to double keeps their rounding, which
// frameRateMatches allows for.
vdx::CaptureFormat toRecord(const QCameraFormat &f)
{
    return {f.resolution(), double(f.minFrameRate()), double(f.maxFrameRate()),
            QVideoFrameFormat::pixelFormatToString(f.pixelFormat())};
}

// One descriptor of a configured device; `check` marks an unsupported
// configuration in the friendly name with the marker given.
struct Configuration
{
    QString friendlyName;
    QSize size{-1, -1};
    double rate = 0.0;
    QString pixelFormat;
    QString marker; // " (*)" or " (widescreen *)"
    // Null skips the support check in makeDevice; otherwise it is the name used in the log.
    const char *family = nullptr;
};

// An unsupported configuration is still returned, only marked. The device name stays the plain
// description, since the capture address is built from it.
GrabberDevice *makeDevice(const vdx::CaptureDeviceRecord &camera, const Configuration &c)
{
    auto *device = new GrabberDevice(nullptr);
    device->setName(camera.description);
    device->setId(camera.id);
    device->setFriendlyName(c.friendlyName);
    device->setFrameSize(c.size);
    device->setFrameRate(c.rate);
    device->setPixelFormat(c.pixelFormat);
    if (c.family) {
        const GrabberDeviceSupportInfo info = GrabberManager::checkGrabberDeviceSupport(device, camera.formats);
        if (!info.supported()) {
            // Starts again from the description, so the marker replaces the suffix: "AV.io HD
            // (widescreen)" becomes "AV.io HD (widescreen *)".
            device->setFriendlyName(camera.description + c.marker);
            qDebug() << c.family << " configuration not supported";
            qDebug() << GrabberManager::getCameraFormatsDescription(camera.formats);
        }
    }
    return device;
}

} // namespace

// As a child, the watcher follows the manager if that is moved to another thread. Being a member,
// it is destroyed before the QObject base and so is not deleted a second time as a child.
GrabberManager::GrabberManager(QObject *parent) : QObject(parent), m_watcher(this)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &GrabberManager::enumerationFinished);
}

GrabberManager::~GrabberManager()
{
    // The task hands its descriptors to this thread; it must end first.
    m_watcher.waitForFinished();
    // Descriptors still in m_found have no parent because enumerationFinished has not run for
    // them. Adopted ones are children and go with the QObject base.
    qDeleteAll(m_found);
}

void GrabberManager::getAvailableDevices()
{
    if (m_watcher.isRunning())
        return;
    // Only the list is emptied; the earlier descriptors stay alive as children. Until the new
    // enumeration ends, devices() is empty and isDeviceAvailable answers false.
    m_devices.clear();
    m_found.clear();
    // The lister and the lookup are copied into the task, so setting others meanwhile affects the
    // next enumeration, not the running one. Both are called on the pool thread and must be able
    // to run there.
    DeviceLister lister = m_lister ? m_lister : [] {
        QList<vdx::CaptureDeviceRecord> records;
        for (const QCameraDevice &camera : QMediaDevices::videoInputs())
            records.append(record(camera));
        return records;
    };
    ConfigLookup config = m_config ? m_config : [](const QString &key) { return vdx::configSettingValue(key); };
    // Read here, on the manager's side, so that the task needs only the pointer.
    QThread *home = thread();
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, lister, config, home] {
        QList<GrabberDevice *> found = describeDevices(lister(), config);
        // Only the thread an object lives in may push it to another, and only if it has no parent.
        // The pool thread made these descriptors, so the move has to happen here, before the task
        // ends.
        for (GrabberDevice *device : found)
            device->moveToThread(home);
        m_found = found;
    }));
}

void GrabberManager::enumerationFinished()
{
    // The task has finished by now, so m_found is no longer being written. Clearing it after the
    // copy keeps the destructor from deleting adopted descriptors twice.
    m_devices = m_found;
    m_found.clear();
    QVariantList list;
    for (GrabberDevice *device : std::as_const(m_devices)) {
        // Parent and child must live in the same thread, which holds only since the task moved the
        // descriptor here.
        device->setParent(this);
        // Keeps the QML engine's garbage collector from deleting a descriptor that scripts no
        // longer refer to.
        QQmlEngine::setObjectOwnership(device, QQmlEngine::CppOwnership);
        list.append(QVariant::fromValue(device));
    }
    emit devicesReady(list);
}

// Searches the last published list by exact identifier. Several descriptors of one camera share
// its identifier, so the first hit settles it.
bool GrabberManager::isDeviceAvailable(QString deviceID)
{
    for (const GrabberDevice *device : std::as_const(m_devices)) {
        if (device->id() == deviceID) {
            qDebug() << "Grabber device has been confirmed";
            return true;
        }
    }
    qDebug() << "Grabber device has not been confirmed";
    return false;
}

vdx::CaptureDeviceRecord GrabberManager::record(const QCameraDevice &camera)
{
    vdx::CaptureDeviceRecord r;
    r.description = camera.description();
    r.id = QString::fromUtf8(camera.id());
    for (const QCameraFormat &f : camera.videoFormats())
        r.formats.append(toRecord(f));
    return r;
}

// A camera can give no descriptor, one or two; the caller owns those returned. A number setting
// that is missing or unreadable converts to 0, and since QSize(0, 0) counts as valid, such a size
// is looked for among the formats and not taken as "any size".
QList<GrabberDevice *> GrabberManager::describeDevices(const QList<vdx::CaptureDeviceRecord> &cameras,
                                                       const ConfigLookup &config)
{
    const auto integer = [&](const char *key) { return config(QLatin1String(key)).toInt(); };
    const auto real = [&](const char *key) { return config(QLatin1String(key)).toDouble(); };
    const auto text = [&](const char *key) { return config(QLatin1String(key)).toString(); };

    QList<GrabberDevice *> devices;
    for (const vdx::CaptureDeviceRecord &camera : cameras) {
        const QString &d = camera.description;
        // These prefixes must agree with the capture box branches below. A family added only there
        // would be dropped when ENABLE_ALL_GRABBERS is false.
        const bool box = startsWith(d, "AV.io HD") || startsWith(d, "USB Capture AIO")
                         || startsWith(d, "USB3. 0 capture") || startsWith(d, "USB3.0 Capture");
        // Only a value equal to false shuts other cameras out; an invalid QVariant does not equal
        // it, so they are let through.
        if (!box && config(QStringLiteral("ENABLE_ALL_GRABBERS")) == QVariant(false)) {
            qDebug() << d << "is NOT SUPPORTED";
            continue;
        }
        qDebug() << d << "is SUPPORTED";

        QList<Configuration> configurations;
        if (startsWith(d, "AV.io HD")) {
            configurations.append({d + QStringLiteral(" (widescreen)"),
                                   QSize(integer("GRAB_EPIPHAVIO_WSIZE_X"), integer("GRAB_EPIPHAVIO_WSIZE_Y")),
                                   real("GRAB_EPIPHAVIO_FPS"), text("GRAB_EPIPHAVIO_PFORMAT"),
                                   QStringLiteral(" (widescreen *)"), "AV.io HD"});
        } else if (startsWith(d, "USB Capture AIO")) {
            // This family gives two descriptors with the same name and identifier, the normal size
            // first and the wide one second.
            configurations.append({d, QSize(integer("GRAB_MAGEWELL_SIZE_X"), integer("GRAB_MAGEWELL_SIZE_Y")),
                                   real("GRAB_MAGEWELL_FPS"), text("GRAB_MAGEWELL_PFORMAT"), QStringLiteral(" (*)"),
                                   "USB Capture AIO"});
            configurations.append({d + QStringLiteral(" (widescreen)"),
                                   QSize(integer("GRAB_MAGEWELL_WSIZE_X"), integer("GRAB_MAGEWELL_WSIZE_Y")),
                                   real("GRAB_MAGEWELL_FPS"), text("GRAB_MAGEWELL_PFORMAT"),
                                   QStringLiteral(" (widescreen *)"), "USB Capture AIO"});
        } else if (startsWith(d, "USB3. 0 capture") || startsWith(d, "USB3.0 Capture")) {
            // No pixel format is asked for, so the check passes on that point and no such option
            // reaches the capture.
            configurations.append({d, QSize(integer("GRAB_HDMIVC_SIZE_X"), integer("GRAB_HDMIVC_SIZE_Y")),
                                   real("GRAB_HDMIVC_FPS"), QString(), QStringLiteral(" (*)"), "USB3.0 Capture"});
        } else if (startsWith(d, "FaceTime HD Camera")) {
            configurations.append(
                {d, QSize(1280, 720), 30.0, QStringLiteral("yuyv422"), QStringLiteral(" (*)"), "FaceTime HD Camera"});
        } else if (startsWith(d, "MacBook Pro Camera")) {
            configurations.append(
                {d, QSize(1280, 720), 30.0, QStringLiteral("nv12"), QStringLiteral(" (*)"), "MacBook Pro Camera"});
        } else if (startsWith(d, "OBS Virtual Camera")) {
            configurations.append(
                {d, QSize(1920, 1080), 60.0, QStringLiteral("yuyv422"), QStringLiteral(" (*)"), "OBS Virtual Camera"});
        } else {
            qDebug() << getCameraFormatsDescription(camera.formats);
            qDebug() << "Default camera configuration used";
            // An invalid size leaves the choice to the device. With no family there is no check,
            // so the empty marker is not used.
            configurations.append({d, QSize(-1, -1), 30.0, QStringLiteral("yuyv422"), QString(), nullptr});
        }
        for (const Configuration &c : std::as_const(configurations))
            devices.append(makeDevice(camera, c));
    }
    return devices;
}

GrabberDeviceSupportInfo GrabberManager::checkGrabberDeviceSupport(const GrabberDevice *device,
                                                                   const QCameraDevice &camera)
{
    return checkGrabberDeviceSupport(device, record(camera).formats);
}

// The first three flags may be met by different formats; formatSupported needs one that meets all.
// Asking 1280x720 at 60 of a camera offering 1280x720 at 30 and 1920x1080 at 60 sets size and rate
// but not formatSupported. A null device supports nothing.
GrabberDeviceSupportInfo GrabberManager::checkGrabberDeviceSupport(const GrabberDevice *device,
                                                                   const QList<vdx::CaptureFormat> &formats)
{
    GrabberDeviceSupportInfo info;
    if (!device)
        return info;
    const QSize size = device->frameSize();
    const double rate = device->frameRate();
    const QString pixel = getNormalizedPixelFormatName(device->pixelFormat());
    // A requirement that was not set counts as met from the start.
    info.sizeSupported = !size.isValid();
    info.frameRateSupported = rate <= 0;
    info.pixelFormatSupported = pixel.isEmpty();
    // With no formats to compare, only a configuration that asks for nothing is supported.
    if (formats.isEmpty()) {
        info.formatSupported = info.sizeSupported && info.frameRateSupported && info.pixelFormatSupported;
        return info;
    }
    for (const vdx::CaptureFormat &f : formats) {
        const bool s = frameSizeMatches(f, size);
        const bool r = frameRateMatches(f, rate);
        const bool p = pixelFormatMatches(f, pixel);
        info.sizeSupported = info.sizeSupported || s;
        info.frameRateSupported = info.frameRateSupported || r;
        info.pixelFormatSupported = info.pixelFormatSupported || p;
        info.formatSupported = info.formatSupported || (s && r && p);
    }
    return info;
}

bool GrabberManager::frameRateMatches(const QCameraFormat &format, double frameRate)
{
    return frameRateMatches(toRecord(format), frameRate);
}

bool GrabberManager::frameRateMatches(const vdx::CaptureFormat &format, double frameRate)
{
    // The margin absorbs float rounding: a reported 29.97 widens to about 29.9699993, which a
    // request for 29.97 would otherwise exceed. It does not join 30 to 29.97, as 29.99 is still
    // above the maximum.
    return frameRate <= 0 || (frameRate + 0.01 >= format.minFrameRate && frameRate - 0.01 <= format.maxFrameRate);
}

bool GrabberManager::frameSizeMatches(const QCameraFormat &format, const QSize &size)
{
    return frameSizeMatches(toRecord(format), size);
}

bool GrabberManager::frameSizeMatches(const vdx::CaptureFormat &format, const QSize &size)
{
    return !size.isValid() || format.resolution == size;
}

bool GrabberManager::pixelFormatMatches(const QCameraFormat &format, const QString &pixelFormat)
{
    return pixelFormatMatches(toRecord(format), pixelFormat);
}

bool GrabberManager::pixelFormatMatches(const vdx::CaptureFormat &format, const QString &pixelFormat)
{
    // Only the format's own name is normalized here. The caller must pass a normalized one: "yuyv"
    // matches a YUYV format, "yuyv422" does not.
    return pixelFormat.isEmpty() || getNormalizedPixelFormatName(format.pixelFormat) == pixelFormat;
}

// Brings the capture options' names and Qt's names to one spelling, so "yuyv422" and "YUYV" both
// give "yuyv". An unknown name comes back in lower case without separators, so it still matches
// itself.
QString GrabberManager::getNormalizedPixelFormatName(QString name)
{
    name = name.toLower();
    name.remove(QLatin1Char('_'));
    name.remove(QLatin1Char('-'));
    name.remove(QLatin1Char(' '));
    if (name == QLatin1String("yuyv422") || name == QLatin1String("yuy2"))
        return QStringLiteral("yuyv");
    if (name == QLatin1String("uyvy422"))
        return QStringLiteral("uyvy");
    if (name == QLatin1String("yuv420p") || name == QLatin1String("yuv420"))
        return QStringLiteral("yuv420p");
    if (name == QLatin1String("yuv422p") || name == QLatin1String("yuv422"))
        return QStringLiteral("yuv422p");
    if (name == QLatin1String("gray") || name == QLatin1String("gray8") || name == QLatin1String("y8"))
        return QStringLiteral("y8");
    if (name == QLatin1String("gray16") || name == QLatin1String("y16"))
        return QStringLiteral("y16");
    static const char *const rgb[] = {"bgra8888", "bgrx8888", "rgba8888", "rgbx8888",
                                      "argb8888", "xrgb8888", "abgr8888", "xbgr8888"};
    // The first four letters give the channel order, so "BGRA8888" becomes "bgra", the short name
    // a configuration may use.
    for (const char *r : rgb)
        if (name == QLatin1String(r))
            return name.left(4);
    if (name == QLatin1String("mjpeg") || name == QLatin1String("mjpg") || name == QLatin1String("jpeg"))
        return QStringLiteral("jpeg");
    return name;
}

QList<QString> GrabberManager::getCameraFormatsDescription(const QCameraDevice &camera)
{
    return getCameraFormatsDescription(record(camera).formats);
}

QList<QString> GrabberManager::getCameraFormatsDescription(const QList<vdx::CaptureFormat> &formats)
{
    QList<QString> lines;
    // One line per format, such as "640x480 7.5-12.5 fps YUYV".
    for (const vdx::CaptureFormat &f : formats)
        lines.append(QStringLiteral("%1x%2 %3-%4 fps %5")
                         .arg(f.resolution.width())
                         .arg(f.resolution.height())
                         .arg(QString::number(f.minFrameRate, 'g', QLocale::FloatingPointShortest))
                         .arg(QString::number(f.maxFrameRate, 'g', QLocale::FloatingPointShortest))
                         .arg(f.pixelFormat));
    return lines;
}

namespace vdx {

// The QPointer turns null when the application object deletes the manager, so a later call makes a
// new one and never returns a dangling pointer. The first call belongs on the application object's
// thread, because a child must share its parent's thread.
GrabberManager *grabberManager()
{
    static QPointer<GrabberManager> instance;
    if (!instance)
        instance = new GrabberManager(QCoreApplication::instance());
    return instance;
}

} // namespace vdx
