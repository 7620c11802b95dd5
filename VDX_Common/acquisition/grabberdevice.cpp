/*
 * Holds a grabber's capture configuration, signals changes to it and turns it into the address and
 * options for opening the device.
 */
#include "acquisition/grabberdevice.h"

#include <QtCore/QDebug>

GrabberDevice::GrabberDevice(QObject * /*parent*/) : QObject(nullptr) {}

GrabberDevice::~GrabberDevice() = default;

QString GrabberDevice::getSource() const
{
    // Built from m_name, not the friendly name, so a suffix such as " (widescreen)" shown to the
    // user stays out of the address.
    return QStringLiteral("avdevice://dshow:video=") + m_name;
}

void GrabberDevice::setFrameRate(double rate)
{
    // A NaN never equals itself, so it always counts as a change.
    if (rate == m_frameRate)
        return;
    m_frameRate = rate;
    emit frameRateChanged();
}

void GrabberDevice::setfpsDecimator(int decimator)
{
    if (decimator == m_fpsDecimator)
        return;
    // Keeping one frame in fewer than one would keep none and divide the
    // frame rate by zero.
    if (decimator < 1) {
        qWarning() << "GrabberDevice: frame decimator must be at least 1, not" << decimator;
        return;
    }
    m_fpsDecimator = decimator;
    emit fpsDecimatorChanged();
}

void GrabberDevice::setFrameSize(const QSize &size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    emit frameSizeChanged();
}

void GrabberDevice::setPixelFormat(const QString &format)
{
    if (format == m_pixelFormat)
        return;
    m_pixelFormat = format;
    emit pixelFormatChanged();
}

void GrabberDevice::setOptionsForDevice(QHash<QString, QVariant> &options) const
{
    // A width of -1 means no size was chosen, and the option is then left out. A size of 1280 by
    // 720 becomes "1280x720".
    if (m_frameSize.width() != -1)
        options.insert(QStringLiteral("video_size"),
                       QStringLiteral("%1x%2").arg(m_frameSize.width()).arg(m_frameSize.height()));
    // Six significant digits are enough to keep a rate such as 59.9401 unrounded.
    if (m_frameRate >= 0)
        options.insert(QStringLiteral("framerate"), QString::number(m_frameRate, 'g', 6));
    if (!m_pixelFormat.isEmpty())
        options.insert(QStringLiteral("pixel_format"), m_pixelFormat);
}
