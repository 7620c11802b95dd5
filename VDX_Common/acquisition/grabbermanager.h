#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class GrabberDevice;
class QCameraDevice;
class QCameraFormat;

// What a capture configuration needs of a device's formats: the size, the
// rate and the pixel format each offered by some format, and all three by one.
struct VDX_COMMON_EXPORT GrabberDeviceSupportInfo
{
    bool sizeSupported = false;
    bool frameRateSupported = false;
    bool pixelFormatSupported = false;
    bool formatSupported = false;

    bool supported() const { return sizeSupported && frameRateSupported && pixelFormatSupported && formatSupported; }
};

namespace vdx {

// One format a capture device reports, with Qt's name of its pixel format.
struct VDX_COMMON_EXPORT CaptureFormat
{
    QSize resolution;
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    QString pixelFormat;
};

// A capture device as the operating system lists it.
struct VDX_COMMON_EXPORT CaptureDeviceRecord
{
    QString description;
    QString id;
    QList<CaptureFormat> formats;
};

} // namespace vdx

// Lists the frame grabbers the suite can play, each with its capture
// configuration, for the source choice and the player test. The devices are
// enumerated on the global thread pool; the descriptors are owned by the
// manager on its own thread and live as long as it does, since players and
// screens may still hold those of an earlier enumeration.
class VDX_COMMON_EXPORT GrabberManager : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    using DeviceLister = std::function<QList<vdx::CaptureDeviceRecord>()>;
    using ConfigLookup = std::function<QVariant(const QString &)>;

    explicit GrabberManager(QObject *parent = nullptr);
    ~GrabberManager() override;

    // Starts an enumeration unless one is running; devicesReady follows.
    Q_INVOKABLE void getAvailableDevices();
    Q_INVOKABLE bool isDeviceAvailable(QString deviceID);
    QList<GrabberDevice *> devices() const { return m_devices; }

    // Where the devices and the configuration come from (Qt Multimedia's
    // camera list and the configuration map unless set).
    void setDeviceLister(DeviceLister lister) { m_lister = std::move(lister); }
    void setConfigLookup(ConfigLookup lookup) { m_config = std::move(lookup); }

    static GrabberDeviceSupportInfo checkGrabberDeviceSupport(const GrabberDevice *device, const QCameraDevice &camera);
    static GrabberDeviceSupportInfo checkGrabberDeviceSupport(const GrabberDevice *device,
                                                              const QList<vdx::CaptureFormat> &formats);
    static bool frameRateMatches(const QCameraFormat &format, double frameRate);
    static bool frameRateMatches(const vdx::CaptureFormat &format, double frameRate);
    static bool frameSizeMatches(const QCameraFormat &format, const QSize &size);
    static bool frameSizeMatches(const vdx::CaptureFormat &format, const QSize &size);
    static bool pixelFormatMatches(const QCameraFormat &format, const QString &pixelFormat);
    static bool pixelFormatMatches(const vdx::CaptureFormat &format, const QString &pixelFormat);
    static QString getNormalizedPixelFormatName(QString name);
    static QList<QString> getCameraFormatsDescription(const QCameraDevice &camera);
    static QList<QString> getCameraFormatsDescription(const QList<vdx::CaptureFormat> &formats);

    static vdx::CaptureDeviceRecord record(const QCameraDevice &camera);
    // The descriptors of the supported devices, in list order, created on the
    // calling thread.
    static QList<GrabberDevice *> describeDevices(const QList<vdx::CaptureDeviceRecord> &cameras,
                                                  const ConfigLookup &config);

signals:
    void devicesReady(QVariantList devices);

private:
    void enumerationFinished();

    QList<GrabberDevice *> m_devices;
    QList<GrabberDevice *> m_found;
    QFutureWatcher<void> m_watcher;
    DeviceLister m_lister;
    ConfigLookup m_config;
};

namespace vdx {
// The library's one grabber manager (made on first use, owned by the
// application object), which QML sees as the singleton "GrabberManager".
VDX_COMMON_EXPORT GrabberManager *grabberManager();
} // namespace vdx
