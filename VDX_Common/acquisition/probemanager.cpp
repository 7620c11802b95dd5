/*
 * Finds out which probe families can be used, owns the one driver in use, and passes calls and
 * signals between it and the screens. Discovery reads the USB device tree on a worker thread and
 * reports family names; initialize turns such a name into a driver, and release takes it down
 * again. Driver signals are relayed on the manager's thread, with image signals merged so that a
 * burst costs one update. The rest are forwarders, largely generated by macros, which check for a
 * missing driver first and then answer with a fixed empty value.
 */
#include "acquisition/probemanager.h"

#include "acquisition/clariusprobe.h"
#include "acquisition/intersonprobe.h"
#include "acquisition/probe.h"
#include "acquisition/probesimulator.h"
#include "acquisition/telemedprobe.h"

#include "probesim/probesim.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>

namespace {

// Discovery reports these names, and initialize and makeDriver compare against them exactly, case
// included.
const QString kClarius = QStringLiteral("CLARIUS");
const QString kInterson = QStringLiteral("INTERSON");
const QString kTelemed = QStringLiteral("TELEMED");
// connectedDeviceList writes this prefix and probesFromDeviceList looks for it, so the two have to
// keep using the same text.
const QString kManufacturer = QStringLiteral("Manufacturer Name:");

// Guards g_usbRoot, which belongs to no single manager and is reached through static functions.
QMutex g_rootLock;
QString g_usbRoot = QStringLiteral("/sys/bus/usb/devices");

QStringList decimalTexts(const QList<int> &values)
{
    QStringList out;
    out.reserve(values.size());
    for (int v : values)
        out << QString::number(v);
    return out;
}

// Keeps each element's own type inside the variant, so numbers stay numbers, where decimalTexts
// turns them into strings.
template<typename T>
QVariantList asArray(const QList<T> &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const T &v : values)
        out << QVariant::fromValue(v);
    return out;
}

QVariantMap point(double x, double y)
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

} // namespace

ProbeManager::ProbeManager(QObject *parent) : QObject(parent), m_discovery(new QFutureWatcher<QStringList>(this))
{
    connect(m_discovery, &QFutureWatcher<QStringList>::finished, this, [this] {
        qDebug() << "Finished processing all probes";
        emit probesReady(m_discovery->result());
    });
    // A single shot of 0 ms fires once the event loop is free again, so several images arriving
    // meanwhile lead to one imageChanged. The frames themselves are not merged; they wait in the
    // driver for takeNewFrames.
    m_imageRelay.setSingleShot(true);
    m_imageRelay.setInterval(0);
    connect(&m_imageRelay, &QTimer::timeout, this, &ProbeManager::imageChanged);
}

ProbeManager::~ProbeManager()
{
    // The driver goes first, while the timer and the signals it is wired to still exist.
    release();
    // A discovery still running touches nothing of ours, but its watcher is
    // our child: wait so that its result has somewhere to go.
    m_discovery->waitForFinished();
}

// The first entry is there whatever the text says; the others follow in line order, one for each
// matching line, so two devices of one maker give the name twice. "Manufacturer Name: Telemed
// (simulated)" is cut to "telemed (simulated)" and adds TELEMED. Lines without the prefix and
// unknown makers add nothing.
QStringList ProbeManager::probesFromDeviceList(const QString &text)
{
    QStringList probes{kClarius};
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(kManufacturer))
            continue;
        const QString maker = line.mid(kManufacturer.size()).trimmed().toLower();
        if (maker.contains(QLatin1String("interson")))
            probes << kInterson;
        else if (maker.contains(QLatin1String("telemed")))
            probes << kTelemed;
    }
    return probes;
}

// Takes effect with the next discovery; one already running works on its own copy of the path.
void ProbeManager::setUsbDevicesRoot(const QString &path)
{
    QMutexLocker lock(&g_rootLock);
    g_usbRoot = path;
}

QString ProbeManager::usbDevicesRoot()
{
    QMutexLocker lock(&g_rootLock);
    return g_usbRoot;
}

// Builds the text that probesFromDeviceList parses. Sorting by name keeps the order the same from
// one run to the next, and a root that does not exist simply gives no device lines.
QString ProbeManager::connectedDeviceList(const QString &usbRoot, bool simulator)
{
    QString text;
    const QDir root(usbRoot);
    const QStringList devices = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &device : devices) {
        QFile f(root.filePath(device + QStringLiteral("/manufacturer")));
        // Not every entry of the USB tree has a manufacturer file; interfaces, for example, have
        // none.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString maker = QString::fromUtf8(f.readAll()).trimmed();
        // One line per device; a maker text holding a line break would
        // otherwise start a line of its own.
        text += kManufacturer + QLatin1Char(' ') + QString(maker).replace(QLatin1Char('\n'), QLatin1Char(' '))
                + QLatin1Char('\n');
    }
    // Simulated devices are written as ordinary lines and so take the same way through the parser
    // as real ones.
    if (simulator)
        text += kManufacturer + QStringLiteral(" Telemed (simulated)\n") + kManufacturer
                + QStringLiteral(" Interson (simulated)\n");
    return text;
}

unsigned int ProbeManager::videoFps()
{
    return m_probe ? m_probe->videoFps() : 0u;
}

// Returns at once; the answer comes later through probesReady. A call made while a discovery is
// running is dropped, and the running one's result serves both.
void ProbeManager::listConnectedProbes()
{
    if (m_discovery->isRunning())
        return;
    vdx::applyProbeSimulatorSetting();
    const bool simulator = probesim::present();
    const QString root = usbDevicesRoot();
    // The worker gets the path and the flag by value and calls static functions only, so it never
    // reaches into this object.
    m_discovery->setFuture(
        QtConcurrent::run([root, simulator] { return probesFromDeviceList(connectedDeviceList(root, simulator)); }));
}

// The driver is made without a parent, so whoever calls this has to delete it. An unknown name
// gives null.
Probe *ProbeManager::makeDriver(const QString &family)
{
    if (family == kTelemed)
        return new TelemedProbe();
    if (family == kInterson)
        return new IntersonProbe();
    if (family == kClarius)
        return new ClariusProbe();
    return nullptr;
}

void ProbeManager::wire(Probe *probe)
{
    // With this object as context, the lambda runs on the manager's thread even if the driver
    // emits from another; the timer may only be started there. A shot already pending covers the
    // new image too.
    connect(probe, &Probe::imageChanged, this, [this] {
        if (!m_imageRelay.isActive())
            m_imageRelay.start();
    });
    connect(probe, &Probe::videoFpsChanged, this, &ProbeManager::videoFpsChanged);
    connect(probe, &Probe::depthChanged, this, &ProbeManager::depthChanged);
    connect(probe, &Probe::calibrationChanged, this, &ProbeManager::calibrationChanged);
    connect(probe, &Probe::scanStateChanged, this, &ProbeManager::scanStateChanged);
    connect(probe, &Probe::connectionLost, this, &ProbeManager::connectionLost);
    connect(probe, &Probe::checkFirewallSettings, this, &ProbeManager::checkFirewallSettings);
    connect(probe, &Probe::modeChanged, this, &ProbeManager::modeChanged);
}

// The disconnect has to come first, or a driver thread could queue another relay after the queue
// was emptied.
void ProbeManager::unwire(Probe *probe)
{
    disconnect(probe, nullptr, this, nullptr);
    // Relays sent from a maker's thread before the disconnect wait in our
    // queue; only driver relays are queued to us, so drop them all.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // An image signal still pending would otherwise be sent for a driver that is gone.
    m_imageRelay.stop();
}

// Replaces the current driver. An empty name tries the families in the order below and keeps the
// first that initialises; a given name tries that family alone. If none succeeds, or the name is
// unknown, the manager is left without a driver and no signal tells so.
void ProbeManager::initialize(const QString &probeName)
{
    release();
    for (const QString &family : {kTelemed, kInterson, kClarius}) {
        if (!probeName.isEmpty() && probeName != family)
            continue;
        Probe *probe = makeDriver(family);
        if (!probe)
            continue;
        // Set and wired before the driver initialises, so that signals it sends meanwhile are
        // relayed and a screen reacting to them can already query it.
        m_probe = probe;
        wire(probe);
        if (!probe->initialize()) {
            // Every relay goes with the driver, so nothing of it reaches us.
            unwire(probe);
            // Cleared before the delete, so the forwarders never see a dangling pointer.
            m_probe = nullptr;
            delete probe;
            continue;
        }
        // This family reports through its connection status instead of probeLoaded. The relay is
        // added only now, so a status sent directly during initialize is not passed on.
        if (family == kClarius)
            connect(probe, &Probe::connectionStatusChanged, this, &ProbeManager::connectionStatusChanged);
        else
            emit probeLoaded();
        return;
    }
}

// Does nothing without a driver, so it can be called repeatedly.
void ProbeManager::release()
{
    if (!m_probe)
        return;
    Probe *probe = m_probe;
    // Cleared before freeze, whose signals are still relayed: a screen that reacts to them finds
    // no driver, and a nested release returns at once.
    m_probe = nullptr;
    probe->freeze();
    unwire(probe);
    delete probe;
}

QImage ProbeManager::getCurrentImage()
{
    return m_probe ? m_probe->getCurrentImage() : QImage();
}

// Empties the driver's queue into maps with the keys image, arrivalMs and lostBefore, oldest
// first. A second call right after gives only what arrived in between.
QVariantList ProbeManager::takeNewFrames()
{
    QVariantList frames;
    if (!m_probe)
        return frames;
    // The loop keeps the returned vector alive, so its images can be moved into the variants.
    for (Probe::DeliveredFrame &f : m_probe->takeDeliveredFrames())
        frames.append(QVariantMap{{QStringLiteral("image"), QVariant(std::move(f.image))},
                                  {QStringLiteral("arrivalMs"), f.arrivalMs},
                                  {QStringLiteral("lostBefore"), f.lostBefore}});
    return frames;
}

void ProbeManager::scan()
{
    qDebug() << "ProbeManager::scan()";
    if (m_probe)
        m_probe->scan();
}

void ProbeManager::freeze()
{
    qDebug() << "ProbeManager::freeze()";
    if (m_probe)
        m_probe->freeze();
}

QString ProbeManager::getProbeInfos() const
{
    if (!m_probe)
        return QString();
    // The id is shown as a signed 16-bit number: 65535 appears as -1, while ids up to 32767 look
    // the same either way.
    return QStringLiteral("Version: \n") + m_probe->getProbeVersion() + QStringLiteral("\n")
           + QStringLiteral("Probe ID = ") + QString::number(static_cast<qint16>(m_probe->getProbeId()))
           + QStringLiteral("\n") + m_probe->getProbeInfos();
}

QString ProbeManager::getProbeModel()
{
    // Spaces are removed from the returned copy, not in the driver: "A 1" becomes "A1".
    return m_probe ? m_probe->getProbeModel().remove(QLatin1Char(' ')) : QString();
}

QString ProbeManager::getProbeName()
{
    return m_probe ? m_probe->getProbeName() : QString();
}

// Announces a setting only when the driver accepted it, and hands the answer through so that a
// setter can return it directly.
bool ProbeManager::applied(bool changed)
{
    if (changed)
        emit probeSettingChanged();
    return changed;
}

// Calls the getter through a member pointer, which still reaches the driver's override. The
// getter's own answer is not passed on: a driver that refuses leaves the zeros, so the map holds
// 0, 0, 0, while without a driver it is empty. The base getTgcRange gives 0, 100, 1.
QVariantMap ProbeManager::range(bool (Probe::*get)(int &, int &, int &))
{
    if (!m_probe)
        return {};
    int min = 0, max = 0, step = 0;
    (m_probe->*get)(min, max, step);
    return {{QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("step"), step}};
}

// Plain forwarders: the probe's answer, or the empty value without a probe.
#define VDX_FORWARD(ret, name, params, args, none)  \
    ret ProbeManager::name params                   \
    {                                               \
        return m_probe ? m_probe->name args : none; \
    }
// The same for operations without a result: without a driver the call has no effect.
#define VDX_FORWARD_VOID(name, params, args) \
    void ProbeManager::name params           \
    {                                        \
        if (m_probe)                         \
            m_probe->name args;              \
    }
// Unlike the setters made with VDX_FORWARD, these also emit probeSettingChanged when the driver
// answers true.
#define VDX_SETTER(name)                                      \
    bool ProbeManager::name(int val)                          \
    {                                                         \
        return m_probe ? applied(m_probe->name(val)) : false; \
    }
// The name serves twice, as the manager's method and as the Probe getter handed to range, so both
// must be spelled alike.
#define VDX_RANGE(name)              \
    QVariantMap ProbeManager::name() \
    {                                \
        return range(&Probe::name);  \
    }
// For lists of int that are handed out as decimal strings: 40 becomes "40".
#define VDX_TEXTS(name)                                                 \
    QStringList ProbeManager::name()                                    \
    {                                                                   \
        return m_probe ? decimalTexts(m_probe->name()) : QStringList(); \
    }
// For lists whose elements keep their type; it takes int and QString lists alike.
#define VDX_ARRAY(name)                                             \
    QVariantList ProbeManager::name()                               \
    {                                                               \
        return m_probe ? asArray(m_probe->name()) : QVariantList(); \
    }

// The last argument is the answer without a driver. It can differ from the base class default:
// getZeroOfYScale and the two Cfm values give -1 here, where a driver that does not override them
// gives 0.
VDX_FORWARD(bool, isScanOn, (), (), false)
VDX_FORWARD_VOID(connectProbe, (const QString &ip, const QString &port), (ip, port))
VDX_FORWARD(int, getZeroOfYScale, (), (), -1)
VDX_FORWARD(int, getNumFocusPoints, (), (), 1)
VDX_FORWARD(int, getMaxActiveFocusPoints, (), (), 1)
VDX_FORWARD(int, getNumActiveFocusPoints, (), (), 1)
VDX_FORWARD(int, getPowerValue, (), (), 0)
VDX_FORWARD(int, getGainValue, (), (), 0)
VDX_FORWARD(int, getDepthValue, (), (), 0)
VDX_FORWARD(int, getDynamicValue, (), (), 0)
VDX_FORWARD(int, getFrequencyValue, (), (), 0)
VDX_FORWARD(int, getFocusPointIndex, (), (), 0)
VDX_FORWARD(int, getFrameAveragingValue, (), (), 0)
VDX_FORWARD(int, getAngleValue, (), (), 0)
VDX_FORWARD(int, getImageResolutionIdx, (), (), 0)
VDX_FORWARD(double, getRealDepthValue, (), (), 0.0)
VDX_FORWARD(double, getRealCalibrationValue, (), (), 0.0)
VDX_FORWARD(int, getNumTgcPoints, (), (), 0)
VDX_FORWARD(int, getTgcValue, (int i), (i), 0)
VDX_FORWARD(int, getTgcPointDepth, (int i), (i), 0)
VDX_FORWARD(bool, hasCFM, (), (), false)
VDX_FORWARD(bool, isCFMEnabled, (), (), false)
VDX_FORWARD(bool, enableCFM, (bool on), (on), false)
VDX_FORWARD(int, getCfmPowerValue, (), (), -1)
VDX_FORWARD(bool, setCfmPowerValue, (int v), (v), false)
VDX_FORWARD(int, getCfmGainValue, (), (), -1)
VDX_FORWARD(bool, setCfmGainValue, (int v), (v), false)
VDX_FORWARD_VOID(setBPWDMode, (), ())
VDX_FORWARD_VOID(setBMode, (), ())
VDX_FORWARD(bool, isPWMode, (), (), false)
VDX_FORWARD(bool, changePwLinePosition, (int d), (d), false)
VDX_FORWARD(bool, changeSamleVolumePosition, (int d), (d), false)
VDX_FORWARD(bool, changeSampleVolumeSize, (int d), (d), false)
VDX_FORWARD(bool, presetLineSelectorPosition, (int x, int y, int size), (x, y, size), false)
VDX_FORWARD(bool, setPwGain, (int v), (v), false)
VDX_FORWARD(int, getPwGain, (), (), 0)
VDX_FORWARD(bool, setPwPrf, (double v), (v), false)
VDX_FORWARD(double, getPwPrf, (), (), 0.0)
VDX_FORWARD(bool, setPwDynamicValue, (int v), (v), false)
VDX_FORWARD(int, getPwDynamicValue, (), (), 0)
VDX_FORWARD(bool, setBaseline, (int v), (v), false)
VDX_FORWARD(int, getBaseline, (), (), 0)
VDX_FORWARD(bool, setSweepSpeed, (int v), (v), false)
VDX_FORWARD(int, getSweepSpeed, (), (), 0)
VDX_FORWARD(bool, setPwAngle, (int v), (v), false)
VDX_FORWARD(int, getPwAngle, (), (), 0)
VDX_FORWARD(bool, setCorrectionAngle, (int v), (v), false)
VDX_FORWARD(int, getCorrectionAngle, (), (), 0)
VDX_FORWARD(bool, setInvertState, (bool v), (v), false)
VDX_FORWARD(bool, getInvertState, (), (), false)
VDX_FORWARD(bool, setLinesDensity, (const QString &v), (v), false)
VDX_FORWARD(QString, getLinesDensity, (), (), QString())
VDX_FORWARD(bool, setViewArea, (int v), (v), false)
VDX_FORWARD(int, getViewArea, (), (), 0)
VDX_FORWARD(bool, setImageEnhancement, (int v), (v), false)
VDX_FORWARD(int, getImageEnhancement, (), (), 0)
VDX_FORWARD(bool, setImageEnhancementEnabled, (bool v), (v), false)
VDX_FORWARD(bool, getImageEnhancementEnabled, (), (), false)
VDX_FORWARD(bool, setSpeckleReduction, (const QString &v), (v), false)
VDX_FORWARD(QString, getSpeckleReduction, (), (), QString())
VDX_FORWARD(bool, setSpeckleReductionEnabled, (bool v), (v), false)
VDX_FORWARD(bool, getSpeckleReductionEnabled, (), (), false)
VDX_FORWARD(bool, setRejection, (int v), (v), false)
VDX_FORWARD(int, getRejection, (), (), 0)
VDX_FORWARD(bool, setWallFilter, (int v), (v), false)
VDX_FORWARD(int, getWallFilter, (), (), 0)
VDX_FORWARD(bool, setScaleValue, (int v), (v), false)
VDX_FORWARD(int, getScaleValue, (), (), 0)
VDX_FORWARD(bool, setSoundVolume, (int v), (v), false)
VDX_FORWARD(int, getSoundVolume, (), (), 0)

VDX_SETTER(setPowerValue)
VDX_SETTER(setGainValue)
VDX_SETTER(setDepthValue)
VDX_SETTER(setDynamicValue)
VDX_SETTER(setFrequencyValue)
VDX_SETTER(setFocusPointIndex)
VDX_SETTER(setFrameAveragingValue)
VDX_SETTER(setAngleValue)
VDX_SETTER(setImageResolution)
VDX_SETTER(setNumActiveFocusPoints)

bool ProbeManager::setTgcValue(int iPoint, int value)
{
    // Written out because VDX_SETTER covers setters with a single int only.
    return m_probe ? applied(m_probe->setTgcValue(iPoint, value)) : false;
}

// These answer with a map of min, max and step instead of the driver's reference arguments.
VDX_RANGE(getPowerRange)
VDX_RANGE(getGainRange)
VDX_RANGE(getDepthRange)
VDX_RANGE(getAngleRange)
VDX_RANGE(getTgcRange)
VDX_RANGE(getCfmPowerRange)
VDX_RANGE(getCfmGainRange)
VDX_RANGE(getPwGainRange)
VDX_RANGE(getPwPrfRange)
VDX_RANGE(getPwDynamicRange)
VDX_RANGE(getBaselineRange)
VDX_RANGE(getCorrectionAngleRange)
VDX_RANGE(getRejectionRange)
VDX_RANGE(getWallFilterRange)
VDX_RANGE(getSoundVolumeRange)

VDX_TEXTS(getDepthValues)
VDX_TEXTS(getPowerValues)
VDX_TEXTS(getGainValues)
VDX_TEXTS(getDynamicValues)
VDX_TEXTS(getFrequencyValues)
VDX_TEXTS(getFrameAveragingValues)

QStringList ProbeManager::getFocusValues()
{
    // The driver already gives texts, so no conversion is needed.
    return m_probe ? m_probe->getFocusValues() : QStringList();
}

QStringList ProbeManager::getImageResolutions()
{
    return m_probe ? m_probe->getImageResolutions() : QStringList();
}

VDX_ARRAY(getSweepSpeedValues)
VDX_ARRAY(getPwAngleValues)
VDX_ARRAY(getViewAreaValues)
VDX_ARRAY(getImageEnhancementValues)
VDX_ARRAY(getScaleValues)
VDX_ARRAY(getLinesDensityValues)
VDX_ARRAY(getSpeckleReductionValues)

QVariantMap ProbeManager::getFocalZoneInfo(int iZone)
{
    if (!m_probe)
        return {};
    const FocalZoneInfo info = m_probe->getFocalZoneInfo(iZone);
    return {{QStringLiteral("focusPoint"), info.focusPoint},
            {QStringLiteral("start"), info.start},
            {QStringLiteral("end"), info.end}};
}

QVariantMap ProbeManager::getLineSelectorPosition()
{
    if (!m_probe)
        return {};
    // The zeros matter: the base class version writes nothing, and they are then what the caller
    // receives.
    int x = 0, y = 0, size = 0;
    m_probe->getLineSelectorPosition(x, y, size);
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("size"), size}};
}

QVariantMap ProbeManager::toPixel(double x, double y)
{
    if (!m_probe)
        return {};
    // Initialised so that a driver that leaves them unwritten yields the point 0, 0; an empty map
    // is kept for having no driver.
    double px = 0.0, py = 0.0;
    m_probe->toPixel(x, y, px, py);
    return point(px, py);
}

QVariantMap ProbeManager::toMM(double x, double y)
{
    if (!m_probe)
        return {};
    double mx = 0.0, my = 0.0;
    m_probe->toMM(x, y, mx, my);
    return point(mx, my);
}
