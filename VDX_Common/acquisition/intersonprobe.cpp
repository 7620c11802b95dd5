/*
 * Drives an Interson ultrasound probe: finds it, powers it, builds the scan converter and turns
 * the SDK's callbacks into Qt signals. initialize() must run first, as it creates the hardware
 * object and fills the value lists; after that scan() and freeze() start and stop acquisition, and
 * rebuildAll() applies a new geometry between the two. Frames arrive in pasteIntoImage(), which
 * writes them into m_image under m_imageLock. The same lock covers a rebuild, so the image is not
 * replaced while a frame is being written to it.
 */
#include "acquisition/intersonprobe.h"

#include "acquisition/probesimulator.h"

#include "interson/interson.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <chrono>

namespace {

// The position in these lists matters: m_depthIdx starts at 4, which means 100 here, 120 in
// kDepthsB and 35 in kDepthsC.
const QList<int> kDepthsA{20, 40, 60, 80, 100};
const QList<int> kDepthsB{10, 20, 40, 80, 120, 160, 200};
const QList<int> kDepthsC{15, 20, 25, 30, 35, 40};
// Wait in milliseconds after a freeze, and between starting the read-out and starting the probe's
// mode.
constexpr int kPauseMs = 200;

// The frame-rate report, shared by every driver of the process.
std::atomic<int> g_reportThreshold{0};
// Steady-clock ticks of the last report; 0 until the first one.
std::atomic<std::chrono::steady_clock::rep> g_lastReport{0};

QList<int> toList(const std::vector<int> &values)
{
    return QList<int>(values.begin(), values.end());
}

} // namespace

// The container exists from the start, so its getters work before initialize(), while m_hw stays
// null until then. The contexts hold raw pointers to members, which stay valid because the driver
// itself owns them.
IntersonProbe::IntersonProbe(QObject *parent) : Probe(parent), m_container(std::make_unique<interson::Container>())
{
    m_imageContext.container = m_container.get();
    m_imageContext.driver = this;
    m_imageContext.image = &m_image;
    m_rfContext.container = m_container.get();
    m_rfContext.driver = this;
}

IntersonProbe::~IntersonProbe()
{
    // The SDK returns from these only once a callback that is running has
    // returned, and calls none afterwards: nothing reaches a dead driver.
    if (m_hw) {
        m_hw->SetNewHardButtonCallback(nullptr, nullptr);
        // Has to come before the resets below, since freeze() uses both the container and the
        // hardware object.
        freeze();
    }
    // The container was handed a raw pointer to m_hw by SetHWControls(), so it goes first.
    m_container.reset();
    m_hw.reset();
    qDebug() << "Probe unloaded";
}

// Brings the probe up in steps that build on each other: find it, read its identifier, choose the
// depth list, read frequencies and focus values, set the voltage, dynamic and gain, then build the
// converter. A failed step before the gain is sent returns false at once and the later ones do not
// run.
bool IntersonProbe::initialize()
{
    vdx::applyProbeSimulatorSetting();
    m_frequencyIdx = 1;
    m_focusIdx = 1;
    m_steeringAngle = 0;
    m_resolutionIdx = 0;
    m_depthIdx = 4;
    m_hw = std::make_unique<interson::HWControls>();

    std::vector<std::string> names;
    m_hw->FindAllProbes(names);
    if (names.empty()) {
        qDebug() << "Could not find the probe.";
        return false;
    }
    qDebug() << "Found probes:";
    for (const std::string &name : names)
        qDebug().noquote() << QString::fromStdString(name);
    qDebug() << "-------------";

    // The first probe found is the one used, so the model name is taken from the front of the list
    // too.
    m_hw->FindMyProbe(0);
    m_probeModel = QString::fromStdString(names.front());
    m_probeId = m_hw->GetProbeID();
    qDebug().noquote() << "ProbeID after FindMyProbe: " << m_probeId;
    // An identifier of 0 counts as no probe, even though the search returned a name.
    if (m_probeId == 0) {
        qDebug() << "Could not find the probe.";
        return false;
    }
    // The identifier decides which depths are offered; one that is not named here gets kDepthsB.
    if (m_probeId == 256)
        m_depthValues = kDepthsA;
    else if (m_probeId == 768 || m_probeId == 1024 || m_probeId == 1280)
        m_depthValues = kDepthsC;
    else
        m_depthValues = kDepthsB;

    std::vector<int> values;
    m_hw->GetFrequency(values);
    m_frequencies = toList(values);
    qDebug() << "Frequencies:" << m_frequencies;
    values.clear();
    m_hw->GetFocus(values);
    m_focusValues = toList(values);
    qDebug() << "Focus values:" << m_focusValues;
    m_hw->EnableDoubler();
    m_hw->EnableCompound();
    // The container needs the hardware object before rebuildAll() asks it to set up the converter.
    m_container->SetHWControls(m_hw.get());
    m_prfValues = toList(m_hw->GetPRF());
    m_prfIdx = 1;
    // Index 3 is 50 in m_powerValues and 25 in m_cfmPowerValues, so the colour-flow level starts
    // below the main one.
    m_powerIdx = 3;
    m_cfmPowerIdx = 3;

    // The levels are sent before the high voltage is switched on, so the probe does not start on
    // levels left from before.
    if (!m_hw->SendHighVoltage(static_cast<quint8>(m_powerValues.at(m_powerIdx)),
                               static_cast<quint8>(m_cfmPowerValues.at(m_cfmPowerIdx)))) {
        qDebug() << "Could not set the high voltage.";
        return false;
    }
    if (!m_hw->EnableHighVoltage()) {
        qDebug() << "Could not enable high voltage.";
        return false;
    }
    if (!m_hw->SendDynamic(static_cast<quint8>(m_dynamicValues.at(m_dynamicIdx)))) {
        qDebug() << "Could not set dynamic gain.";
        return false;
    }
    m_hw->GetLinesPerArray();
    const int startDepth = m_depthValues.value(m_depthIdx, m_depthValues.last());
    // ValidDepth() gives back the depth it was asked about when the probe accepts it; another
    // number means a refusal.
    if (m_hw->ValidDepth(startDepth) != startDepth) {
        qDebug() << "Invalid requested depth for probe.";
        return false;
    }
    m_cfmGain = m_hw->GetDefaultCfmGain();
    m_gain = 0;
    m_hw->SendGain(m_gain);
    qDebug().noquote() << "gain = " << m_gain;

    m_hw->SetNewHardButtonCallback(&IntersonProbe::hardButton, this);
    // Needs the depth, frequency, focus and resolution indices set above.
    rebuildAll();
    qDebug() << "scan converter initialized";
    {
        // The picture shown until the first scan replaces the black image that rebuildAll() made.
        // startThreadScan() checks size and format and makes a fresh image if this one does not
        // fit.
        QMutexLocker lock(&m_imageLock);
        m_image = QImage(QStringLiteral(":/VDX_Common/images/interson.png"));
        frameDelivered(m_image);
    }
    emit imageChanged();
    emit videoFpsChanged();
    emit depthChanged();
    emit calibrationChanged();
    return true;
}

// Makes a black image of the chosen resolution, for instance 640 by 480 at index 1. The caller
// holds m_imageLock. GetImage() is given only a pixel pointer and no size, so the image must match
// the size given to the converter.
void IntersonProbe::blankImage()
{
    m_image = QImage(m_scanWidths.at(m_resolutionIdx), m_scanHeights.at(m_resolutionIdx), QImage::Format_ARGB32);
    m_image.fill(Qt::black);
    m_imageContext.image = &m_image;
}

// Sets up the converter again from the current indices, with a running scan stopped first and
// resumed at the end. Setters therefore store their new index before calling this. On false the
// scan is not resumed.
bool IntersonProbe::rebuildAll()
{
    // Held while freeze() waits for a running callback. That cannot deadlock, because
    // pasteIntoImage() only tries the lock and drops its frame.
    QMutexLocker lock(&m_imageLock);
    bool restart = false;
    if (isScanOn()) {
        freeze();
        QThread::msleep(kPauseMs);
        restart = true;
    }
    const int width = m_scanWidths.at(m_resolutionIdx);
    const int height = m_scanHeights.at(m_resolutionIdx);
    qDebug() << "_rebuildAll scanWidth" << width;
    qDebug() << "_rebuildAll scanHeight" << height;
    const int depth = m_depthValues.value(m_depthIdx);
    const int result = m_container->HardInitScanConverter(depth, width, height, m_steeringAngle, 0);
    if (result != 1) {
        qDebug().noquote() << "Error during hard scan converter initialization: " << result;
        return false;
    }
    if (!m_hw->SetFrequencyAndFocus(m_frequencyIdx, m_focusIdx, m_steeringAngle)) {
        qDebug() << "Could not set the frequency.";
        return false;
    }
    // Colour flow needs its pulse setting computed for the new depth; plain B-mode gets the
    // doubler back, which enableCFM() switches off.
    if (m_cfmEnabled)
        m_hw->UpdateCfmPrf(depth, m_prfValues.value(m_prfIdx), m_hw->GetLinesPerArray());
    else
        m_container->SetDoubler(true);
    blankImage();
    // scan() leads to startThreadScan(), which takes this lock itself, so it is released first.
    lock.unlock();
    if (restart)
        scan();
    return true;
}

// Starts one of three modes, with RF tested first, then colour flow, then B-mode. In each, the
// callback is set before the read-out starts and the probe is started last, after a pause, so that
// the receiving side is ready for the first frame. Returns false without a hardware object or when
// the probe refuses the mode.
bool IntersonProbe::startThreadScan()
{
    if (!m_hw)
        return false;
    m_imageContext.frames = 0;
    {
        // The image may still be the start picture from initialize(), whose size or format need
        // not match the converter.
        QMutexLocker lock(&m_imageLock);
        const int width = m_scanWidths.at(m_resolutionIdx);
        const int height = m_scanHeights.at(m_resolutionIdx);
        if (m_image.format() != QImage::Format_ARGB32 || m_image.width() != width || m_image.height() != height)
            blankImage();
    }
    const int depth = m_depthValues.value(m_depthIdx);
    if (m_container->GetRFData()) {
        m_container->SetNewRFImageCallback(&IntersonProbe::rfImage, &m_rfContext);
        m_container->StartRFReadScan();
        QThread::msleep(kPauseMs);
        if (!m_hw->StartRFmode()) {
            qDebug() << "Could not start RF-mode collection.";
            return false;
        }
    } else if (m_container->isCFMEnabled()) {
        m_container->SetNewCFMImageCallback(&IntersonProbe::pasteIntoImage, &m_imageContext);
        m_hw->UpdateCfmPrf(depth, m_prfValues.value(m_prfIdx), m_hw->GetLinesPerArray());
        qDebug().noquote() << "\nStarting CFM mode scanning...";
        m_container->StartCFMReadScan();
        QThread::msleep(kPauseMs);
        if (!m_hw->StartCFMmode()) {
            qDebug() << "Could not start CFM mode collection.";
            return false;
        }
    } else {
        m_container->SetNewImageCallback(&IntersonProbe::pasteIntoImage, &m_imageContext);
        qDebug().noquote() << "\nStarting BMode scanning...";
        m_container->StartReadScan();
        QThread::msleep(kPauseMs);
        if (!m_hw->StartBmode()) {
            qDebug() << "Could not start B-mode collection.";
            return false;
        }
    }
    const double mm = m_container->GetMmPerPixel();
    qDebug().noquote() << "Scan is on: " << m_container->GetScanOn();
    qDebug().noquote() << "Width = " << 1024 << " - Height = " << m_hw->GetLinesPerArray();
    qDebug().noquote() << "ScanWidth = " << m_scanWidths.at(m_resolutionIdx)
                       << " - ScanHeight = " << m_scanHeights.at(m_resolutionIdx);
    qDebug().noquote() << "MM per Pixel = " << mm;
    qDebug().noquote() << "ZeroOfYScale: " << m_container->GetZeroOfYScale();
    qDebug().noquote() << "Depth: " << depth << "mm";
    qDebug().noquote() << "TrueDepth: " << m_container->GetTrueDepth() << "m";
    return true;
}

bool IntersonProbe::scan()
{
    return startThreadScan();
}

// Callbacks are removed first, then the probe is stopped, then the read-out. scan() sets the
// callback again, so a freeze can be undone by a plain scan().
bool IntersonProbe::freeze()
{
    // Every read-out callback goes, not only the B-mode one: a colour-flow
    // or RF read-out would otherwise go on calling into the driver.
    m_container->SetNewImageCallback(nullptr, nullptr);
    m_container->SetNewCFMImageCallback(nullptr, nullptr);
    m_container->SetNewRFImageCallback(nullptr, nullptr);
    if (m_hw)
        m_hw->StopAcquisition();
    m_container->StopReadScan();
    return true;
}

bool IntersonProbe::isScanOn()
{
    return m_container->GetScanOn();
}

// Runs on the SDK's thread for B-mode and colour-flow frames. The signal is sent after the unlock,
// so a directly connected slot does not run with the lock held.
void IntersonProbe::pasteIntoImage(unsigned char *raw, void *context)
{
    auto *ctx = static_cast<ImageContext *>(context);
    IntersonProbe *driver = ctx->driver;
    // A rebuild holds the lock: the frame is dropped, never waited for, and
    // counted. The image is shared with the frames waiting for the screen;
    // bits() gives this frame pixels of its own.
    if (driver->m_imageLock.tryLock()) {
        ctx->container->GetImage(raw, ctx->image->bits());
        driver->frameDelivered(*ctx->image);
        driver->m_imageLock.unlock();
        emit driver->imageChanged();
    } else {
        driver->frameLost();
    }
    const int frames = ++ctx->frames;
    // Reports about once per hundred frames: frame 1 passes threshold 0 and raises it to 100, then
    // frame 101 passes and raises it to 200. A hundred frames in 4 seconds print 25.
    if (frames > g_reportThreshold.load()) {
        g_reportThreshold += 100;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto before = g_lastReport.exchange(now);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::duration(now - before)).count();
        qDebug().noquote() << "actual fps = " << (seconds > 0.0 ? 100.0 / seconds : 0.0);
    }
}

// RF data is not drawn into the image; listeners are only told that something arrived.
void IntersonProbe::rfImage(unsigned char *, void *context)
{
    emit static_cast<RfContext *>(context)->driver->imageChanged();
}

// The SDK calls this outside the driver's own thread, so the toggle is queued to it. Qt discards
// the queued call if the driver is destroyed first.
void IntersonProbe::hardButton(void *context)
{
    auto *driver = static_cast<IntersonProbe *>(context);
    QMetaObject::invokeMethod(driver, &IntersonProbe::toggleScan, Qt::QueuedConnection);
}

void IntersonProbe::toggleScan()
{
    if (isScanOn())
        freeze();
    else
        scan();
    // The panel learns of a press it did not make.
    emit scanStateChanged();
}
