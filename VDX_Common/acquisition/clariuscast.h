#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtGui/QImage>

#include <array>

// What the Cast library's callbacks hand over, copied and posted to the
// receiving object; each event owns its bytes.
namespace event {

class Image : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);
    Image(QByteArray bytes, qint64 timeStamp, int width, int height, int bitsPerPixel, int byteSize, double originY,
          double micronsPerPixel, int fps, QEvent::Type type = kType);
    QByteArray bytes;
    qint64 timeStamp;
    int width;
    int height;
    int bitsPerPixel;
    int byteSize;
    double originY;
    double micronsPerPixel;
    int fps;
    // When the library handed the picture over (vdx::frameclock).
    double arrivalMs;
};

class Spectrum : public Image
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 2);
    Spectrum(QByteArray bytes, int lines, int samplesPerLine, int bitsPerSample, bool pw);
    int lines;
    int samplesPerLine;
    int bitsPerSample;
    bool pw;
};

class Freeze : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 3);
    explicit Freeze(bool frozen);
    bool frozen;
};

class Error : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 4);
    explicit Error(QString text);
    QString text;
};

} // namespace event

// The receiving end of the Cast library: its callbacks post events here, and
// on the GUI thread they become images, a rolling PW spectrum strip and state
// signals. One object per process, held by a process-wide owner.
class VDX_COMMON_EXPORT ClariusCast : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStripWidth = 512;
    static constexpr int kStripHeight = 128;
    static constexpr int kLinesPerPacket = 9;
    static constexpr int kSamplesPerLine = 128;
    static constexpr int kPacketsPerStrip = 56;

    explicit ClariusCast(QObject *parent = nullptr);

    void connectProbe(const QString &ipAddress, const QString &port);
    Q_INVOKABLE void isProbeConnected(int streamingPort, int imuPort);
    void setError(const QString &text);
    bool event(QEvent *e) override;

    // The process-wide owner the callbacks post to. `replace` deletes the
    // object held before; both run on the GUI thread.
    static void replace(ClariusCast *cast);
    static ClariusCast *current();
    // Posts to the object held now (dropping `e` when there is none).
    static void post(QEvent *e);
    // When the library handed over the picture loadedImageAvailable carries
    // now (vdx::frameclock milliseconds).
    double imageArrivalMs() const { return m_imageArrivalMs; }

signals:
    void loadedImageAvailable(QImage image);
    void spectrumImageAvailable(QImage image, bool pw);
    void frozenStateChanged(bool frozen);
    void connectionStatusChanged(bool connected);
    void connectionLost();
    void fpsChanged(int fps);
    void depthChanged(double depth);
    void calibrationChanged(double calibration);

private:
    bool onImage(const event::Image &e);
    bool onSpectrum(const event::Spectrum &e);

    bool m_frozen = false;
    int m_fps = 0;
    double m_depth = 0.0;
    double m_calibration = 0.0;
    QImage m_image;
    double m_imageArrivalMs = 0.0;
    QMutex m_imageMutex;
    std::array<uchar, kStripWidth * kStripHeight> m_stripBuffer{};
    QImage m_stripImage;
    int m_packetIndex = 0;
};
