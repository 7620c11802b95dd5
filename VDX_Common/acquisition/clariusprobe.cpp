/*
 * Drives a scanner through the Cast library. The callbacks copy what the library passes and post
 * it to ClariusCast, whose signals bring it to the slots here, and these update the cached state
 * and the shown picture. initialize() has to come first, since it installs the receiver and starts
 * the library; then connectProbe(), then scan() and freeze(). Commands go out through
 * userFunction, while depth, mode and frame rate are taken from what the scanner sends back. Two
 * watchdog timers notice when pictures or spectrum packets stop.
 */
#include "acquisition/clariusprobe.h"

#include "acquisition/clariuscast.h"
#include "acquisition/frameclock.h"
#include "acquisition/probesimulator.h"

#include "clarius/cast.h"

#include <QtCore/QDebug>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>

namespace {

enum UserFunction {
    Freeze = 1,
    GainDown = 6,
    GainUp = 7,
    BMode = 12,
    BPwMode = 16,
    Depth = 21,
    DynamicDown = 26,
    DynamicUp = 27
};

void onProcessedImage(const void *img, const CusProcessedImageInfo *nfo, int, const void *)
{
    // A negative size must not reach QByteArray, which would then read up to a zero byte. Its
    // constructor copies the pixels, so the event does not depend on the library's buffer.
    if (!img || !nfo || nfo->imageSize < 0)
        return;
    ClariusCast::post(new event::Image(QByteArray(static_cast<const char *>(img), nfo->imageSize), nfo->tm, nfo->width,
                                       nfo->height, nfo->bitsPerPixel, nfo->imageSize, nfo->originY,
                                       nfo->micronsPerPixel, static_cast<int>(nfo->fps)));
}

void onSpectralImage(const void *img, const CusSpectralImageInfo *nfo)
{
    if (!img || !nfo || nfo->lines < 0 || nfo->samples < 0 || nfo->bitsPerSample < 0)
        return;
    // Widened to 64 bits before multiplying. The packet that ClariusCast accepts has 9 * 128 * 1 =
    // 1152 bytes; anything above 16 MiB is dropped here.
    const qint64 size = qint64(nfo->lines) * nfo->samples * (nfo->bitsPerSample / 8);
    if (size > (1 << 24))
        return;
    ClariusCast::post(new event::Spectrum(QByteArray(static_cast<const char *>(img), qsizetype(size)), nfo->lines,
                                          nfo->samples, nfo->bitsPerSample, nfo->pw != 0));
}

void onFreeze(int frozen)
{
    ClariusCast::post(new event::Freeze(frozen != 0));
}

void onError(const char *msg)
{
    ClariusCast::post(new event::Error(QString::fromUtf8(msg ? msg : "")));
}

int userFunction(int code, double value = 0.0)
{
    return cusCastUserFunction(code, value, nullptr);
}

} // namespace

ClariusProbe::ClariusProbe(QObject *parent)
    : Probe(parent), m_spectrumImage(ClariusCast::kStripWidth, ClariusCast::kStripHeight, QImage::Format_ARGB32)
{
    m_spectrumImage.fill(Qt::black);
    // Each picture or packet restarts its timer, so a timeout means a whole interval of silence.
    m_imageWatchdog.setSingleShot(true);
    m_spectrumWatchdog.setSingleShot(true);
    connect(&m_imageWatchdog, &QTimer::timeout, this, &ClariusProbe::onImageTimeout);
    connect(&m_spectrumWatchdog, &QTimer::timeout, this, &ClariusProbe::onSpectrumTimeout);
}

ClariusProbe::~ClariusProbe()
{
    qDebug() << "Probe unloaded";
    cusCastDisconnect(nullptr);
    if (m_cast) {
        disconnect(m_cast, nullptr, this, nullptr);
        // Only our own object: a newer driver may have replaced it already.
        if (ClariusCast::current() == m_cast)
            ClariusCast::replace(nullptr);
        m_cast = nullptr;
    }
}

unsigned int ClariusProbe::videoFps()
{
    return static_cast<unsigned int>(qMax(0, m_fps));
}
QString ClariusProbe::getProbeName()
{
    return QStringLiteral("CLARIUS");
}
QString ClariusProbe::getProbeModel()
{
    return m_probeModel;
}

// Asks the library anew on each call. A result other than zero is a failure and leaves info as it
// was.
bool ClariusProbe::readInfo(Info &info)
{
    CusProbeInfo raw{};
    if (cusCastProbeInfo(&raw) != 0)
        return false;
    // The values stand in the order in which the fields of Info are declared.
    info = {raw.version, raw.elements, raw.pitch, raw.radius};
    return true;
}

QString ClariusProbe::getProbeVersion()
{
    Info info;
    if (!readInfo(info))
        return QString();
    switch (info.version) {
    case 1: return QStringLiteral("Clarius 1st generation");
    case 2: return QStringLiteral("Clarius 2nd generation HD");
    case 3: return QStringLiteral("Clarius 3th generation HD3");
    default: return QStringLiteral("Unknown Probe Version");
    }
}

QString ClariusProbe::getProbeInfos()
{
    Info info;
    if (!readInfo(info))
        return QString();
    return QStringLiteral("Probe name: ") + m_probeModel + QStringLiteral("\nNumber of elements: ")
           + QString::number(info.elements) + QStringLiteral("\nElement pitch: ") + QString::number(info.pitch)
           + QStringLiteral("\nRadius in millimeters: ") + QString::number(info.radius);
}

bool ClariusProbe::initialize()
{
    vdx::applyProbeSimulatorSetting();
    m_probeModel = QStringLiteral("Clarius");
    cusCastDestroy();

    m_cast = new ClariusCast();
    // The process-wide owner now owns the object and deletes it; m_cast only points to it. It is
    // installed before cusCastInit because events posted without an owner are discarded.
    ClariusCast::replace(m_cast);
    connect(m_cast, &ClariusCast::loadedImageAvailable, this, &ClariusProbe::onLoadedImage);
    connect(m_cast, &ClariusCast::spectrumImageAvailable, this, &ClariusProbe::onSpectrumImage);
    connect(m_cast, &ClariusCast::frozenStateChanged, this, &ClariusProbe::onFrozenStateChanged);
    connect(m_cast, &ClariusCast::connectionStatusChanged, this, &ClariusProbe::onConnectionStatusChanged);
    connect(m_cast, &ClariusCast::connectionLost, this, &Probe::connectionLost);
    connect(m_cast, &ClariusCast::fpsChanged, this, &ClariusProbe::onFpsChanged);
    connect(m_cast, &ClariusCast::depthChanged, this, &ClariusProbe::onDepthChanged);
    connect(m_cast, &ClariusCast::calibrationChanged, this, &ClariusProbe::onCalibrationChanged);

    // Kept in a local because params.storeDir points into it while cusCastInit runs.
    const QByteArray store = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toLocal8Bit();
    CusInitParams params = cusCastDefaultInitParams();
    params.args.argc = 0;
    params.args.argv = nullptr;
    params.storeDir = store.constData();
    params.newProcessedImageFn = onProcessedImage;
    params.newRawImageFn = nullptr;
    params.newSpectralImageFn = onSpectralImage;
    params.newImuDataFn = nullptr;
    params.freezeFn = onFreeze;
    params.buttonFn = nullptr;
    params.progressFn = nullptr;
    params.errorFn = onError;
    // Must equal the size of ClariusCast's image, as onImage there skips pictures of any other
    // size.
    params.width = 640;
    params.height = 480;
    if (cusCastInit(&params) != 0) {
        qDebug() << "error initializing listener";
        return false;
    }
    {
        QMutexLocker lock(&m_imageLock);
        m_image = QImage(QStringLiteral(":/VDX_Common/images/clarius.png")).convertToFormat(QImage::Format_ARGB32);
        frameDelivered(m_image);
    }
    emit imageChanged();
    return true;
}

// The library has one command that flips between running and frozen. Callers therefore test
// m_scanOn first, or they would switch the wrong way.
bool ClariusProbe::toggleFreeze()
{
    return userFunction(Freeze) == 0;
}

bool ClariusProbe::scan()
{
    if (m_scanOn || !toggleFreeze())
        return false;
    m_scanOn = true;
    // Applies to a scan before the first picture of a new connection. If none has come after
    // kFirewallCheckMs, checkFirewallSettings is emitted and the scan is stopped. With this as
    // context, the timer's call is dropped when the probe is destroyed.
    if (m_awaitingFirstImage) {
        QTimer::singleShot(kFirewallCheckMs, this, [this] {
            if (!m_awaitingFirstImage)
                return;
            emit checkFirewallSettings();
            // The scan may have been frozen in the meantime, and another toggle would start it
            // again.
            if (m_scanOn) {
                toggleFreeze();
                m_scanOn = false;
            }
        });
    }
    return true;
}

bool ClariusProbe::freeze()
{
    if (!m_scanOn || !toggleFreeze())
        return false;
    m_scanOn = false;
    return true;
}

bool ClariusProbe::isScanOn()
{
    return m_scanOn;
}

// Does nothing before initialize(). The result comes back as connectionStatusChanged.
void ClariusProbe::connectProbe(QString ipAddress, QString port)
{
    if (m_cast)
        m_cast->connectProbe(ipAddress, port);
}

// The conversions, and the queries below for which this driver has no value, leave their out
// parameters unwritten; the queries answer false, an empty list or -1.
void ClariusProbe::toPixel(double, double, double &, double &) {}
void ClariusProbe::toMM(double, double, double &, double &) {}
FocalZoneInfo ClariusProbe::getFocalZoneInfo(int)
{
    return FocalZoneInfo();
}
bool ClariusProbe::getPowerRange(int &, int &, int &)
{
    return false;
}
bool ClariusProbe::getGainRange(int &, int &, int &)
{
    return false;
}
bool ClariusProbe::getDepthRange(int &, int &, int &)
{
    return false;
}
bool ClariusProbe::getAngleRange(int &, int &, int &)
{
    return false;
}
QList<int> ClariusProbe::getDepthValues()
{
    return m_depthValues;
}
QList<int> ClariusProbe::getPowerValues()
{
    return {};
}
QList<int> ClariusProbe::getGainValues()
{
    return {};
}
QList<int> ClariusProbe::getDynamicValues()
{
    return {};
}
QList<int> ClariusProbe::getFrequencyValues()
{
    return {};
}
QList<int> ClariusProbe::getFrameAveragingValues()
{
    return {};
}
QStringList ClariusProbe::getFocusValues()
{
    return {};
}
QStringList ClariusProbe::getImageResolutions()
{
    return {};
}
int ClariusProbe::getPowerValue()
{
    return -1;
}
int ClariusProbe::getGainValue()
{
    return -1;
}
int ClariusProbe::getDepthValue()
{
    // Cuts off the fraction, so 96.7 becomes 96; getRealDepthValue keeps it.
    return static_cast<int>(m_depth);
}
int ClariusProbe::getDynamicValue()
{
    return -1;
}
int ClariusProbe::getFrequencyValue()
{
    return -1;
}
int ClariusProbe::getFocusPointIndex()
{
    return -1;
}
int ClariusProbe::getFrameAveragingValue()
{
    return -1;
}
int ClariusProbe::getAngleValue()
{
    return -1;
}
int ClariusProbe::getImageResolutionIdx()
{
    return -1;
}
int ClariusProbe::getNumFocusPoints()
{
    return -1;
}
int ClariusProbe::getNumTgcPoints()
{
    return -1;
}
int ClariusProbe::getTgcValue(int)
{
    return -1;
}
int ClariusProbe::getTgcPointDepth(int)
{
    return -1;
}
int ClariusProbe::getZeroOfYScale()
{
    return -1;
}
double ClariusProbe::getRealDepthValue()
{
    return m_depth;
}
double ClariusProbe::getRealCalibrationValue()
{
    return m_calibration;
}
bool ClariusProbe::setTgcValue(int, int)
{
    return false;
}
bool ClariusProbe::getTgcRange(int &, int &, int &)
{
    return false;
}
bool ClariusProbe::setPowerValue(int)
{
    return false;
}
bool ClariusProbe::setFrequencyValue(int)
{
    return false;
}
bool ClariusProbe::setFocusPointIndex(int)
{
    return false;
}
bool ClariusProbe::setFrameAveragingValue(int)
{
    return false;
}
bool ClariusProbe::setAngleValue(int)
{
    return false;
}
bool ClariusProbe::setImageResolution(int)
{
    return false;
}
bool ClariusProbe::hasCFM()
{
    return false;
}
bool ClariusProbe::isPWMode()
{
    return m_pwMode;
}

// Gain moves by one step per call: -1 is down, 0 is up, and other values are refused. The
// resulting gain is not stored, so getGainValue stays at -1.
bool ClariusProbe::setGainValue(int val)
{
    if (val != -1 && val != 0) {
        qDebug() << "Invalid requested gain for probe";
        return false;
    }
    if (userFunction(val == -1 ? GainDown : GainUp) < 0) {
        qDebug() << (val == -1 ? "Could not decrease the image gain" : "Could not increase the image gain");
        return false;
    }
    return true;
}

// Takes the same step codes as setGainValue.
bool ClariusProbe::setDynamicValue(int val)
{
    if (val != -1 && val != 0) {
        qDebug() << "Invalid requested dynamic range for probe";
        return false;
    }
    if (userFunction(val == -1 ? DynamicDown : DynamicUp) < 0) {
        qDebug() << (val == -1 ? "Could not decrease the image dynamic range"
                               : "Could not increase the image dynamic range");
        return false;
    }
    return true;
}

bool ClariusProbe::setDepthValue(int val)
{
    // The library gets a tenth of val by integer division: 70 becomes 7.0, and so does 75. The
    // entries of m_depthValues are multiples of ten and lose nothing. m_depth changes only when
    // pictures report the new depth.
    if (userFunction(Depth, static_cast<double>(val / 10)) < 0) {
        qDebug() << "Could not decrease the image depth";
        return false;
    }
    qDebug() << "Depth changed";
    return true;
}

// Only sends the request. m_pwMode goes off once spectrum packets have stayed away for
// kSpectrumTimeoutMs.
void ClariusProbe::setBMode()
{
    if (userFunction(BMode) < 0)
        qDebug() << "Could not set B Mode";
}

// Only sends the request as well; m_pwMode comes on with the first PW packet in onSpectrumImage.
void ClariusProbe::setBPWDMode()
{
    if (userFunction(BPwMode) < 0)
        qDebug() << "Could not set B+PW Mode";
}

bool ClariusProbe::setBaseline(int value)
{
    {
        QMutexLocker lock(&m_imageLock);
        // Also refuses while no picture is loaded, since an empty image has height 0.
        if (m_image.height() < ClariusCast::kStripHeight)
            return false;
    }
    // A percentage of the strip height, used from the next packet on; the strip already shown is
    // not turned again.
    m_baseline = value;
    return true;
}

int ClariusProbe::getBaseline()
{
    return static_cast<int>(m_baseline);
}

void ClariusProbe::announceMode()
{
    emit modeChanged();
    emit depthChanged();
    emit calibrationChanged();
}

void ClariusProbe::onLoadedImage(QImage image)
{
    m_imageWatchdog.start(kImageTimeoutMs);
    if (m_pwMode) {
        const int sw = m_spectrumImage.width();
        const int sh = m_spectrumImage.height();
        // The strip goes centred under the picture. A 640 by 480 picture and the 512 by 128 strip
        // give a 640 by 608 canvas with the strip at x = 64, y = 480.
        QImage canvas(qMax(sw, image.width()), sh + image.height(), QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        {
            // The inner block ends the painter before the canvas is moved away.
            QPainter p(&canvas);
            p.drawImage(qMax(0, (sw - image.width()) / 2), 0, image);
            p.drawImage(qMax(0, (image.width() - sw) / 2), image.height(), m_spectrumImage);
        }
        QMutexLocker lock(&m_imageLock);
        m_image = std::move(canvas);
    } else {
        QMutexLocker lock(&m_imageLock);
        m_image = std::move(image);
    }
    // The picture came in on the library's thread; that is its time, not
    // when the GUI thread got to it.
    frameDelivered(m_image, m_cast ? m_cast->imageArrivalMs() : vdx::frameclock::nowMs());
    emit imageChanged();
    // ClariusCast emits a picture before the new rate that came with it, so a changed rate is
    // announced here with the following picture.
    if (static_cast<int>(videoFps()) != m_lastFps) {
        m_lastFps = static_cast<int>(videoFps());
        emit videoFpsChanged();
    }
    // A picture that arrives after connecting without a scan() means the scanner is already
    // running. Recording that lets the next freeze() toggle the right way.
    if (!m_scanOn && m_awaitingFirstImage) {
        m_scanOn = true;
        emit scanStateChanged();
    }
    m_awaitingFirstImage = false;
}

void ClariusProbe::onSpectrumImage(QImage image, bool pw)
{
    m_spectrumWatchdog.start(kSpectrumTimeoutMs);
    // The default of 50 gives 63.5, cut to 63: row 0 moves to row 63, and row 65 wraps round to
    // row 0.
    const int d = static_cast<int>(m_baseline * 127.0 / 100.0);
    if (d == 0 || image.height() != ClariusCast::kStripHeight) {
        m_spectrumImage = image.convertToFormat(QImage::Format_ARGB32);
    } else {
        if (m_scratch.isNull())
            m_scratch = QImage(ClariusCast::kStripWidth, ClariusCast::kStripHeight, image.format());
        const int h = ClariusCast::kStripHeight;
        const int rowBytes = qMin<int>(int(m_scratch.bytesPerLine()), int(image.bytesPerLine()));
        for (int y = 0; y < h; ++y)
            memcpy(m_scratch.scanLine((y + d) % h), image.constScanLine(y), size_t(rowBytes));
        m_spectrumImage = m_scratch.convertToFormat(QImage::Format_ARGB32);
    }
    // Only a packet flagged as PW switches the mode on; the spectrum watchdog switches it off.
    if (!m_pwMode && pw) {
        m_pwMode = true;
        announceMode();
    }
}

void ClariusProbe::onFrozenStateChanged(bool frozen)
{
    // The scanner's report replaces the state assumed by scan() and freeze(), also when neither of
    // them caused the change.
    m_scanOn = !frozen;
    emit scanStateChanged();
}

void ClariusProbe::onFpsChanged(int fps)
{
    m_fps = fps;
}

void ClariusProbe::onDepthChanged(double depth)
{
    m_depth = depth;
    emit depthChanged();
}

void ClariusProbe::onCalibrationChanged(double calibration)
{
    m_calibration = calibration;
    emit calibrationChanged();
}

void ClariusProbe::onConnectionStatusChanged(bool connected)
{
    // Set before the signal, so that a slot which calls scan() straight away gets the firewall
    // check.
    if (connected)
        m_awaitingFirstImage = true;
    emit connectionStatusChanged(connected);
}

void ClariusProbe::onImageTimeout()
{
    // When frozen, missing pictures are expected, and a toggle would start the scan.
    if (m_scanOn) {
        toggleFreeze();
        m_scanOn = false;
    }
}

void ClariusProbe::onSpectrumTimeout()
{
    // While frozen the packets stop too, but the last strip stays on show, so the mode is kept.
    if (m_pwMode && m_scanOn) {
        m_pwMode = false;
        announceMode();
    }
}
