#include "interson/interson_p.h"

namespace interson {

Container::Container()
    : m_state(std::make_shared<State>())
{
    m_state->layout();
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().container = m_state;
}

Container::~Container()
{
    {
        std::lock_guard<std::mutex> guard(m_state->callbackLock);
        m_state->readOut = Mode::None;
    }
    m_state->ticker.stop();
}

void Container::SetHWControls(HWControls*)
{
}

int Container::HardInitScanConverter(int depthMm, int width, int height, int angle, int)
{
    std::function<void()> hook;
    int result = 1;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        hook = bus().hardInitHook;
        result = bus().profile.hardInitResult;
    }
    if (hook)
        hook();
    if (result != 1)
        return result;
    if (depthMm <= 0 || width <= 1 || height <= 0 || width > 4096 || height > 4096)
        return -1;
    std::lock_guard<std::mutex> guard(m_state->geometryLock);
    m_state->depthMm = depthMm;
    m_state->width = width;
    m_state->height = height;
    m_state->angle = angle;
    m_state->layout();
    return 1;
}

void Container::SetDoubler(bool on)
{
    m_state->doubler = on;
}

void Container::SetCompound(bool on)
{
    m_state->compound = on;
}

void Container::SetFrameAvg(int n)
{
    m_state->frameAvg = n;
}

void Container::enableCFM(bool on)
{
    m_state->cfmOn = on;
}

void Container::SetNewImageCallback(NewImageCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    m_state->image = callback;
    m_state->imageContext = context;
    if (callback) {
        m_state->late = callback;
        m_state->lateContext = context;
    }
}

void Container::SetNewCFMImageCallback(NewImageCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    m_state->cfm = callback;
    m_state->cfmContext = context;
    if (callback) {
        m_state->late = callback;
        m_state->lateContext = context;
    }
}

void Container::SetNewRFImageCallback(NewImageCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    m_state->rf = callback;
    m_state->rfContext = context;
}

namespace {
void startReadOut(const std::shared_ptr<Container::State>& state, Mode mode);
}

void Container::StartReadScan()
{
    startReadOut(m_state, Mode::B);
}

void Container::StartCFMReadScan()
{
    startReadOut(m_state, Mode::Cfm);
}

void Container::StartRFReadScan()
{
    startReadOut(m_state, Mode::Rf);
}

namespace {
void startReadOut(const std::shared_ptr<Container::State>& state, Mode mode)
{
    {
        std::lock_guard<std::mutex> guard(state->callbackLock);
        state->readOut = mode;
    }
    if (state->ticker.running())
        return;
    double fps = 30.0;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        fps = bus().profile.frameRate;
    }
    Container::State* s = state.get();
    state->ticker.start(fps, [s](double) {
        bool streaming = false;
        {
            std::lock_guard<std::mutex> guard(bus().lock);
            streaming = bus().profile.streaming;
        }
        if (streaming)
            s->deliver(secondsNow());
    });
}
} // namespace

void Container::StopReadScan()
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    m_state->readOut = Mode::None;
}

void Container::GetImage(unsigned char* raw, unsigned char* pixels)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.geometryLock);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels);
    const bool colour = s.cfmOn;
    const int flow = std::min(255, static_cast<int>(60 + s.velocityCmS * 1.8));
    // Colour flow: the lumen inside the colour box, red as the blood moves
    // away from the probe, brighter the faster.
    const int x0 = s.width / 3;
    const int x1 = 2 * s.width / 3;
    const double rowsPerMm = s.depthMm > 0 ? static_cast<double>(s.height) / s.depthMm : 0.0;
    const int y0 = static_cast<int>(s.lumenTopMm * rowsPerMm) + 1;
    const int y1 = static_cast<int>(s.lumenBottomMm * rowsPerMm) - 1;
    const int width = s.width;
    const int height = s.height;
    const int* const lines = s.columnLine.data();
    const int* const weights = s.columnWeight.data();
    const int* const samples = s.rowSample.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const row = raw + static_cast<std::size_t>(samples[y]) * kLines;
        std::uint32_t* __restrict const dst = out + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int l = lines[x];
            const int w = weights[x];
            const std::uint32_t g = static_cast<std::uint32_t>((row[l] * (256 - w) + row[l + 1] * w) >> 8);
            dst[x] = 0xff000000u | (g * 0x010101u);
        }
        if (colour && y >= y0 && y <= y1)
            for (int x = x0; x < x1; ++x)
                dst[x] = 0xff000000u | (static_cast<std::uint32_t>(flow) << 16) | ((dst[x] & 0xffu) << 8);
    }
}

bool Container::GetScanOn()
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    return m_state->readOut != Mode::None;
}

bool Container::isCFMEnabled()
{
    return m_state->cfmOn;
}

bool Container::GetRFData()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().profile.rfData;
}

int Container::GetFrameAvg()
{
    return m_state->frameAvg;
}

double Container::GetMmPerPixel()
{
    if (sim::profile().noGeometry)
        return 0.0;
    std::lock_guard<std::mutex> guard(m_state->geometryLock);
    return m_state->height > 0 ? static_cast<double>(m_state->depthMm) / m_state->height : 0.0;
}

int Container::GetZeroOfYScale()
{
    return 0;
}

double Container::GetTrueDepth()
{
    std::lock_guard<std::mutex> guard(m_state->geometryLock);
    return m_state->depthMm / 1000.0;
}

int Container::getNumTgcPoints()
{
    return kTgcPoints;
}

int Container::getTgcValue(int i)
{
    return i >= 0 && i < kTgcPoints ? m_state->tgc[i] : 0;
}

void Container::setTgcValue(int i, std::int8_t value)
{
    if (i >= 0 && i < kTgcPoints)
        m_state->tgc[i] = value;
}

int Container::getTgcPointPosition(int i)
{
    std::lock_guard<std::mutex> guard(m_state->geometryLock);
    return (2 * i + 1) * m_state->height / (2 * kTgcPoints);
}


} // namespace interson
