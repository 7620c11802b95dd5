#include "acquisition/telemedprobe.h"

#include "acquisition/probesimulator.h"
#include "acquisition/telemedprobe_p.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

using namespace telemed;

namespace {

constexpr LONG kModeB = 1;
constexpr LONG kModePw = 4;
constexpr LONG kModeBPw = 7;
constexpr LONG kStateStopped = 0;
constexpr LONG kStateFrozen = 2;
constexpr LONG kStateRunning = 3;

template<class T>
void release(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Queries `iid` from a temporary interface and releases the temporary.
template<class I>
I *queryAndRelease(IUnknown *unknown, const IID &iid)
{
    if (!unknown)
        return nullptr;
    void *out = nullptr;
    const HRESULT hr = unknown->QueryInterface(iid, &out);
    unknown->Release();
    return SUCCEEDED(hr) ? static_cast<I *>(out) : nullptr;
}

QString fromWide(BSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

TelemedProbe::TelemedProbe(QObject *parent) : Probe(parent)
{
    m_frameTimer = new QTimer(this);
    m_frameTimer->setInterval(1000);
    connect(m_frameTimer, &QTimer::timeout, this, &TelemedProbe::frameRateStep);
}

TelemedProbe::~TelemedProbe()
{
    if (m_dataView)
        m_dataView->put_ScanState(kStateStopped);
    // After this no delivery of the SDK's thread reaches the driver.
    for (ScanConverterCallback **cb : {&m_bCallback, &m_pwCallback}) {
        if (*cb) {
            (*cb)->setOwner(nullptr);
            (*cb)->Release();
            *cb = nullptr;
        }
    }
    for (IDispatch *&c : m_controls)
        release(c);
    release(m_scanConverterPlugin);
    release(m_scanConverter);
    release(m_bMixer);
    release(m_pwMixer);
    release(m_dataView);
    release(m_sdkProbe);
    release(m_main);
    qDebug() << "Probe unloaded";
}

int TelemedProbe::measuredRate(quint64 frames, qint64 elapsedMs)
{
    if (elapsedMs <= 0)
        return 0;
    return int(frames * 1000 / quint64(elapsedMs));
}

unsigned int TelemedProbe::videoFps()
{
    return m_frameRate >= 1 && m_frameRate <= 99 ? unsigned(m_frameRate) : 0u;
}

QString TelemedProbe::getProbeName()
{
    return QStringLiteral("TELEMED");
}

QString TelemedProbe::getProbeVersion()
{
    return QString();
}

QString TelemedProbe::getProbeInfos()
{
    return m_sdkProbe ? QStringLiteral("Probe name: ") + m_probeModel : QString();
}

QString TelemedProbe::getProbeModel()
{
    return m_probeModel;
}

bool TelemedProbe::initialize()
{
    vdx::applyProbeSimulatorSetting();
    CoInitialize(nullptr);

    void *out = nullptr;
    if (FAILED(CoCreateInstance(ids::MainClass, nullptr, CLSCTX_INPROC_SERVER, ids::Main, &out)) || !out)
        return false;
    m_main = static_cast<IUsgMain *>(out);

    IUnknown *unknown = nullptr;
    if (FAILED(m_main->get_ProbesCollection(&unknown)))
        return false;
    auto *probes = queryAndRelease<IUsgProbeCollection>(unknown, ids::ProbeCollection);
    if (!probes)
        return false;
    LONG count = 0;
    probes->get_Count(&count);
    if (count == 0) {
        probes->Release();
        return false;
    }
    unknown = nullptr;
    probes->Item(0, &unknown);
    probes->Release();
    m_sdkProbe = queryAndRelease<IUsgProbe>(unknown, ids::Probe);
    if (!m_sdkProbe)
        return false;

    std::uint16_t id = 0;
    if (SUCCEEDED(m_sdkProbe->get_Id(&id)))
        m_probeId = id;
    BSTR name = nullptr;
    if (SUCCEEDED(m_sdkProbe->get_Name(&name))) {
        m_probeModel = fromWide(name);
        SysFreeString(name);
    }

    m_main->CreateDataView(m_sdkProbe, &m_dataView);
    if (!m_dataView)
        return false;
    m_dataView->put_ScanState(kStateStopped);

    IUsgScanMode *modeB = nullptr;
    m_dataView->GetScanModeObj(kModeB, &modeB);
    if (!modeB)
        return false;
    modeB->GetMixerControl(kModeB, 0, &m_bMixer);
    modeB->Release();
    if (!m_bMixer)
        return false;

    IUsgScanMode *modeBPw = nullptr;
    m_dataView->GetScanModeObj(kModeBPw, &modeBPw);
    if (!modeBPw) {
        qDebug() << "B+PW mode is not available. This sample will not work.";
        return false;
    }
    modeBPw->GetMixerControl(kModePw, 0, &m_pwMixer);
    modeBPw->Release();
    if (!m_pwMixer)
        return false;

    m_dataView->put_ScanMode(kModeB);
    m_dataView->put_ScanMode(kModeBPw);

    m_bMixer->SetOutputMode(0);
    m_pwMixer->SetOutputMode(0);
    applyMixerSizes();

    obtainControls();

    registerCallback(m_bCallback, kModeB);
    registerCallback(m_pwCallback, kModePw);

    {
        QMutexLocker locker(&m_imageLock);
        m_image = QImage(QStringLiteral(":/VDX_Common/images/telemed.png"));
        frameDelivered(m_image);
    }
    emit imageChanged();
    emit videoFpsChanged();
    emit depthChanged();
    emit calibrationChanged();
    return true;
}

void TelemedProbe::applyMixerSizes()
{
    RECT b{0, 0, m_bWidth.load(), m_bHeight.load()};
    RECT pw{0, 0, m_pwWidth.load(), m_pwHeight.load()};
    if (m_bMixer)
        m_bMixer->SetOutputRect(&b);
    if (m_pwMixer)
        m_pwMixer->SetOutputRect(&pw);
}

void TelemedProbe::registerCallback(ScanConverterCallback *&callback, int mode)
{
    callback = new ScanConverterCallback();
    callback->AddRef();
    callback->setOwner(this);

    IUnknown *unknown = nullptr;
    m_dataView->GetControlObj(ids::ScanConverter, mode, 0, &unknown);
    auto *converter = queryAndRelease<IUsgScanConverter>(unknown, ids::ScanConverter);
    IUsgScanConverterPlugin *plugin = nullptr;
    if (converter) {
        unknown = nullptr;
        converter->get_ScanConverterPlugin(&unknown);
        plugin = queryAndRelease<IUsgScanConverterPlugin>(unknown, ids::ScanConverterPlugin);
    }
    if (converter && plugin) {
        plugin->SetCallback(callback, 2);
        callback->setPlugin(plugin, mode);
    }
    // Only the stream registered last is kept; the callback keeps its own
    // (unowned) plug-in pointer, which lives as long as the SDK object.
    release(m_scanConverter);
    release(m_scanConverterPlugin);
    m_scanConverter = converter;
    m_scanConverterPlugin = plugin;
}

bool TelemedProbe::scan()
{
    if (!m_dataView)
        return false;
    m_dataView->put_ScanState(kStateRunning);
    m_frameTimer->start(1000);
    restartElapsed();
    return true;
}

bool TelemedProbe::freeze()
{
    if (!m_dataView)
        return false;
    m_dataView->put_ScanState(kStateFrozen);
    m_frameTimer->stop();
    m_frameCounter = 0;
    return true;
}

bool TelemedProbe::isScanOn()
{
    if (!m_dataView)
        return false;
    LONG state = kStateStopped;
    m_dataView->get_ScanState(&state);
    return state == kStateRunning;
}

void TelemedProbe::connectProbe(QString, QString) {}

void TelemedProbe::restartFrameRate()
{
    m_frameCounter = 0;
    m_frameTimer->start(1000);
    restartElapsed();
}

void TelemedProbe::restartElapsed()
{
    m_elapsed.restart();
    m_clockStart = m_clock ? m_clock() : 0;
}

void TelemedProbe::setBPWDMode()
{
    if (!m_dataView || m_pwMode)
        return;
    m_pwMode = true;
    m_geometryPending = true;
    restartFrameRate();
    emit modeChanged();
}

void TelemedProbe::setBMode()
{
    if (!m_dataView || !m_pwMode)
        return;
    m_pwMode = false;
    m_geometryPending = true;
    restartFrameRate();
    emit modeChanged();
}

bool TelemedProbe::isPWMode()
{
    return m_pwMode;
}

void TelemedProbe::frameRateStep()
{
    const qint64 e = m_clock ? m_clock() - m_clockStart : (m_elapsed.isValid() ? m_elapsed.elapsed() : 0);
    if (e == 0)
        return;
    const int rate = measuredRate(m_frameCounter.load(), e);
    if (rate != m_frameRate) {
        m_frameRate = rate;
        emit videoFpsChanged();
    }
}

QStringList TelemedProbe::getImageResolutions()
{
    return m_imageResolutions;
}

int TelemedProbe::getImageResolutionIdx()
{
    for (int i = 0; i < m_imageResolutions.size(); ++i) {
        const QStringList parts = m_imageResolutions.at(i).split(QLatin1Char('x'));
        if (parts.size() == 2 && parts.at(0).toInt() == m_bWidth && parts.at(1).toInt() == m_bHeight)
            return i;
    }
    return -1;
}

bool TelemedProbe::setImageResolution(int idx)
{
    if (!m_dataView)
        return false;
    // An index outside the list changes nothing: scanning goes on.
    if (idx < 0 || idx >= m_imageResolutions.size())
        return false;
    const bool wasScanning = isScanOn();
    if (wasScanning) {
        m_dataView->put_ScanState(kStateStopped);
        m_frameTimer->stop();
        m_frameCounter = 0;
    }
    QTimer::singleShot(300, this, [this, idx, wasScanning] {
        const QStringList parts = m_imageResolutions.at(idx).split(QLatin1Char('x'));
        if (parts.size() == 2) {
            m_bWidth = parts.at(0).toInt();
            m_bHeight = parts.at(1).toInt();
            m_pwWidth = 2 * m_bWidth;
        }
        applyMixerSizes();
        if (wasScanning)
            scan();
        emit depthChanged();
        emit calibrationChanged();
    });
    return true;
}
