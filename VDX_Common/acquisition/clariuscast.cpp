/*
 * Turns callbacks of the Cast library into Qt signals. A callback's data travels in an event that
 * post() queues to the object in g_owner, and event() hands it to onImage, onSpectrum or a state
 * signal on the receiver's thread. The connect answer arrives as a queued call of
 * isProbeConnected. g_ownerLock guards the owner pointer between the callbacks and replace(),
 * which has to install a receiver before anything can be delivered.
 */
#include "acquisition/clariuscast.h"

#include "acquisition/frameclock.h"
#include "clarius/cast.h"
#include "storage/configmap.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace event {

// The arrival time is read while the event is built, so it does not include the wait in the event
// queue.
Image::Image(QByteArray bytes, qint64 timeStamp, int width, int height, int bitsPerPixel, int byteSize, double originY,
             double micronsPerPixel, int fps, QEvent::Type type)
    : QEvent(type), bytes(std::move(bytes)), timeStamp(timeStamp), width(width), height(height),
      bitsPerPixel(bitsPerPixel), byteSize(byteSize), originY(originY), micronsPerPixel(micronsPerPixel), fps(fps),
      arrivalMs(vdx::frameclock::nowMs())
{}

// kType makes event() pick the spectrum branch. The bytes are copied rather than moved because
// their size is read in the same argument list.
Spectrum::Spectrum(QByteArray bytes, int lines, int samplesPerLine, int bitsPerSample, bool pw)
    : Image(bytes, 0, lines, samplesPerLine, bitsPerSample, static_cast<int>(bytes.size()), 0.0, 0.0, 0, kType),
      lines(lines), samplesPerLine(samplesPerLine), bitsPerSample(bitsPerSample), pw(pw)
{}

Freeze::Freeze(bool frozen) : QEvent(kType), frozen(frozen) {}

Error::Error(QString text) : QEvent(kType), text(std::move(text)) {}

} // namespace event

namespace {

QMutex g_ownerLock;
ClariusCast *g_owner = nullptr;

// Deletes what the owner still holds when the process ends.
struct OwnerCleanup
{
    ~OwnerCleanup()
    {
        QMutexLocker lock(&g_ownerLock);
        delete g_owner;
        g_owner = nullptr;
    }
} g_cleanup;

void onConnected(int streamingPort, int imuPort, int swRevMatch)
{
    qDebug() << (swRevMatch == 0 ? "Matches" : "Mismatch");
    QMutexLocker lock(&g_ownerLock);
    // The call is queued by name, so isProbeConnected must stay invokable with two ints. The lock
    // keeps replace() from deleting the owner between test and queueing.
    if (g_owner)
        QMetaObject::invokeMethod(g_owner, "isProbeConnected", Qt::QueuedConnection, Q_ARG(int, streamingPort),
                                  Q_ARG(int, imuPort));
}

} // namespace

// m_stripImage is a view on m_stripBuffer, not a copy, so what onSpectrum writes to the buffer
// shows in it at once.
ClariusCast::ClariusCast(QObject *parent)
    : QObject(parent), m_image(640, 480, QImage::Format_ARGB32),
      m_stripImage(m_stripBuffer.data(), kStripWidth, kStripHeight, kStripWidth, QImage::Format_Grayscale8)
{
    m_image.fill(Qt::black);
}

void ClariusCast::replace(ClariusCast *cast)
{
    ClariusCast *old = nullptr;
    {
        QMutexLocker lock(&g_ownerLock);
        old = g_owner;
        g_owner = cast;
    }
    // Outside the lock: a callback waiting to post must not wait on a
    // destructor, and events still queued for the old object go with it.
    delete old;
}

ClariusCast *ClariusCast::current()
{
    QMutexLocker lock(&g_ownerLock);
    return g_owner;
}

void ClariusCast::post(QEvent *e)
{
    QMutexLocker lock(&g_ownerLock);
    if (g_owner)
        QCoreApplication::postEvent(g_owner, e);
    else
        delete e;
}

void ClariusCast::connectProbe(const QString &ipAddress, const QString &port)
{
    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    // The certificate is an installation setting; it is never logged.
    const QByteArray certificate =
        vdx::configSettingValue(QStringLiteral("CLARIUS_CERTIFICATE_SECRET")).toString().toUtf8();
    const QByteArray ip = ipAddress.toUtf8();
    // A port that is no decimal number fails without calling the library. A negative return is
    // reported at once; otherwise the outcome comes later through onConnected.
    if (!ok || cusCastConnect(ip.constData(), number, certificate.constData(), onConnected) < 0) {
        qDebug() << "Connection attempt failed";
        emit connectionStatusChanged(false);
    }
}

void ClariusCast::isProbeConnected(int streamingPort, int imuPort)
{
    if (streamingPort > 0) {
        qDebug() << "Connection successful, streaming port:" << streamingPort << ", imu port:" << imuPort;
        emit connectionStatusChanged(true);
    } else {
        qDebug() << "Could not connect to the specified device";
        emit connectionStatusChanged(false);
    }
}

void ClariusCast::setError(const QString &text)
{
    if (text.contains(QLatin1String("user function error: Port is closed")))
        emit connectionLost();
    qDebug() << "Error:" << text;
}

bool ClariusCast::event(QEvent *e)
{
    switch (static_cast<int>(e->type())) {
    case event::Image::kType: return onImage(*static_cast<event::Image *>(e));
    case event::Spectrum::kType: return onSpectrum(*static_cast<event::Spectrum *>(e));
    case event::Freeze::kType:
        m_frozen = static_cast<event::Freeze *>(e)->frozen;
        emit frozenStateChanged(m_frozen);
        return true;
    case event::Error::kType: setError(static_cast<event::Error *>(e)->text); return true;
    default: return QObject::event(e);
    }
}

bool ClariusCast::onImage(const event::Image &e)
{
    // A picture of another size is skipped, but rate, calibration and depth are still taken from
    // it.
    if (e.width == m_image.width() && e.height == m_image.height()) {
        bool shown = false;
        {
            QMutexLocker lock(&m_imageMutex);
            const qsizetype raw = qsizetype(m_image.width()) * m_image.height() * 4;
            // Only 32-bit pixels of exactly the frame's size are a plain copy;
            // anything else is a compressed picture (or nothing we can show).
            if (e.bitsPerPixel == 32 && e.byteSize == raw && e.bytes.size() == raw) {
                memcpy(m_image.bits(), e.bytes.constData(), size_t(raw));
                shown = true;
            } else {
                QImage decoded;
                if (decoded.loadFromData(e.bytes, "JPG") && decoded.size() == m_image.size()) {
                    m_image = decoded.convertToFormat(QImage::Format_ARGB32);
                    shown = true;
                }
            }
        }
        if (shown) {
            // Set before the signal so that a directly connected slot gets this picture's time
            // from imageArrivalMs().
            m_imageArrivalMs = e.arrivalMs;
            emit loadedImageAvailable(m_image.copy());
        } else
            qDebug() << "Dropped an image that could not be read";
    }
    if (e.fps != m_fps) {
        m_fps = e.fps;
        emit fpsChanged(m_fps);
    }
    if (e.micronsPerPixel > 0.0) {
        // Pixels per millimetre: 200 microns per pixel give 5. Without a positive scale the last
        // value stays.
        const double calibration = 1000.0 / e.micronsPerPixel;
        if (calibration != m_calibration) {
            m_calibration = calibration;
            emit calibrationChanged(m_calibration);
        }
    }
    // A positive origin counts once, a negative one twice. With 480 rows of 200 microns, an origin
    // of 1000 gives 97 mm and -1000 gives 94 mm.
    const double origin = e.originY > 0.0 ? e.originY : 2.0 * e.originY;
    const double depth = (e.height * e.micronsPerPixel + origin) / 1000.0;
    if (depth != m_depth) {
        m_depth = depth;
        emit depthChanged(m_depth);
    }
    return true;
}

bool ClariusCast::onSpectrum(const event::Spectrum &e)
{
    // The copy below reads 9 * 128 = 1152 bytes, so a shorter packet is refused first.
    if (e.lines != kLinesPerPacket || e.samplesPerLine != kSamplesPerLine || e.bitsPerSample != 8
        || e.bytes.size() < kLinesPerPacket * kSamplesPerLine) {
        qDebug() << "Unexpected packet dimensions or bit depth";
        return false;
    }
    const auto *samples = reinterpret_cast<const uchar *>(e.bytes.constData());
    const int firstColumn = m_packetIndex * kLinesPerPacket;
    for (int i = 0; i < kLinesPerPacket; ++i)
        for (int j = 0; j < kSamplesPerLine; ++j)
            m_stripBuffer[size_t(j) * kStripWidth + firstColumn + i] = samples[i * kSamplesPerLine + j];
    // The 56 packets fill columns 0 to 503, then writing restarts at the left over the oldest
    // lines; the last 8 columns stay zero.
    m_packetIndex = (m_packetIndex + 1) % kPacketsPerStrip;
    emit spectrumImageAvailable(m_stripImage.copy(), e.pw);
    return true;
}
