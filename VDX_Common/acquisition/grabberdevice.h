#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

class QIODevice;

// One frame grabber as the player plays it: the capture device's name and
// identifier, the capture configuration asked of it (size, rate, pixel
// format) and how many of its frames the player keeps.
class VDX_COMMON_EXPORT GrabberDevice : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString friendlyName READ getFriendlyName CONSTANT)
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString source READ getSource CONSTANT)
    Q_PROPERTY(double frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(int fpsDecimator READ fpsDecimator WRITE setfpsDecimator NOTIFY fpsDecimatorChanged)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize NOTIFY frameSizeChanged)
    Q_PROPERTY(QString pixelFormat READ pixelFormat WRITE setPixelFormat NOTIFY pixelFormatChanged)

public:
    // Descriptors have no parent: their owner (the grabber manager) takes
    // them over on its own thread.
    explicit GrabberDevice(QObject *parent = nullptr);
    ~GrabberDevice() override;

    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString getFriendlyName() const { return m_friendlyName; }
    void setFriendlyName(const QString &name) { m_friendlyName = name; }
    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // The media kit's address of the device.
    virtual QString getSource() const;

    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate);
    int fpsDecimator() const { return m_fpsDecimator; }
    void setfpsDecimator(int decimator);
    QSize frameSize() const { return m_frameSize; }
    void setFrameSize(const QSize &size);
    QString pixelFormat() const { return m_pixelFormat; }
    void setPixelFormat(const QString &format);

    // Adds the capture options of the configuration (replacing earlier ones).
    void setOptionsForDevice(QHash<QString, QVariant> &options) const;

    Q_INVOKABLE bool keepAspectRatio() const { return m_keepAspectRatio; }
    Q_INVOKABLE bool alreadyResized() const { return m_forcedFrameSize.width() != -1; }
    Q_INVOKABLE QSize forcedFrameSize() const { return m_forcedFrameSize; }
    Q_INVOKABLE void setForcedFrameSize(QSize size) { m_forcedFrameSize = size; }

    // A device-like surface the player never needs: the kit reads the device.
    QIODevice *getIODevice() const { return nullptr; }
    bool open() { return true; }
    bool close() { return true; }
    void play() {}
    void pause() {}
    void stop() {}

signals:
    void frameRateChanged();
    void fpsDecimatorChanged();
    void frameSizeChanged();
    void pixelFormatChanged();

private:
    QSize m_forcedFrameSize{-1, -1};
    bool m_keepAspectRatio = true;
    QSize m_frameSize{-1, -1};
    double m_frameRate = 0.0;
    int m_fpsDecimator = 1;
    QString m_pixelFormat;
    QString m_id;
    QString m_name;
    QString m_friendlyName;
};
