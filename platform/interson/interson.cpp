/*
 * Simulates an ultrasound probe and its scan converter in memory. HWControls writes settings and
 * the running acquisition to one shared Bus, while each Container keeps callbacks, geometry and
 * the frame buffer in its own State. Apart from late frames, a frame flows only when HWControls
 * has started a mode and the Container reads out the same one. Then deliver(), called from the
 * ticker or the sim functions, renders into the buffer and passes it to the callback, which can
 * call GetImage() for pixels. Locks nest with callbackLock first, then geometryLock or the bus
 * lock; deliver() holds neither of the inner two during the callback.
 */
#include "interson/interson.h"
#include "interson/intersonsim.h"

#include "probesim/probesim.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace interson {

namespace {

constexpr int kLines = 512;     // lines per frame of the read-out
constexpr int kSamples = 1024;  // samples along each line
constexpr int kTgcPoints = 8;

enum class Mode { None, B, Cfm, Rf };

struct Bus
{
    std::mutex lock;
    sim::Profile profile;
    int gain = 0;
    int gainSends = 0;
    std::pair<int, int> highVoltage{0, 0};
    int highVoltageSends = 0;
    int dynamic = 0;
    int cfmGain = 0;
    int frequencyFocusSends = 0;
    Mode acquisition = Mode::None;
    std::function<void()> hardInitHook;
    long long delivered = 0;
    // Weak, so the bus does not keep a destroyed converter alive. Each new Container overwrites
    // it; when the newest one goes, an older one does not come back.
    std::weak_ptr<Container::State> container;
    probesim::Heart heart;

    std::mutex buttonLock;  // held while the button callback runs
    HardButtonCallback button = nullptr;
    void* buttonContext = nullptr;
};

Bus& bus()
{
    static Bus b;
    return b;
}

double secondsNow()
{
    using clock = std::chrono::steady_clock;
    // Fixed on the first call, before the subtraction below, so times start near zero and never
    // run backwards. Ticker frames and hand-delivered frames share this one timeline.
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

struct Container::State
{
    // Also guards readOut and the shared raw buffer. It is not recursive, so a frame callback must
    // not call back into setters, StopReadScan() or GetScanOn() on the same Container: it would
    // deadlock.
    std::mutex callbackLock;  // held while a frame callback runs
    NewImageCallback image = nullptr;
    NewImageCallback cfm = nullptr;
    NewImageCallback rf = nullptr;
    void* imageContext = nullptr;
    void* cfmContext = nullptr;
    void* rfContext = nullptr;
    Mode readOut = Mode::None;
    // The last frame callback registered, for a frame that comes late.
    NewImageCallback late = nullptr;
    void* lateContext = nullptr;

    // Guards the size, the lookup tables and the lumen values, so GetImage() cannot see tables of
    // one size with the width or height of another.
    std::mutex geometryLock;
    int depthMm = 40;
    int width = 512;
    int height = 512;
    int angle = 0;
    bool doubler = false;
    bool compound = false;
    bool cfmOn = false;
    int frameAvg = 0;
    std::int8_t tgc[kTgcPoints] = {};
    std::vector<int> rowSample;    // per output row: the sample
    std::vector<int> columnLine;   // per output column: the left line
    std::vector<int> columnWeight; // and the right line's weight, of 256
    double velocityCmS = 0.0;
    double lumenTopMm = 0.0;
    double lumenBottomMm = 0.0;

    std::vector<std::uint8_t> raw = std::vector<std::uint8_t>(static_cast<std::size_t>(kLines) * kSamples);
    probesim::Ticker ticker;

    // The ticker's function uses this object through a plain pointer, so ticking has to end before
    // the members are destroyed.
    ~State() { ticker.stop(); }

    // Precomputes which samples and lines each pixel reads, so GetImage() needs no divisions per
    // pixel. After construction the caller must hold geometryLock, and height must be positive.
    void layout()
    {
        rowSample.resize(height);
        for (int y = 0; y < height; ++y)
            rowSample[y] = static_cast<int>(static_cast<long long>(y) * kSamples / height);
        columnLine.resize(width);
        columnWeight.resize(width);
        for (int x = 0; x < width; ++x) {
            const int pos = width > 1 ? x * (kLines - 1) * 256 / (width - 1) : 0;
            columnLine[x] = std::min(pos / 256, kLines - 2);
            columnWeight[x] = pos - columnLine[x] * 256;
        }
    }

    // One read-out frame through the callback of the running read-out (or,
    // `late`, through the last one registered, stopped or not).
    bool deliver(double seconds, bool lateFrame = false)
    {
        Bus& b = bus();
        probesim::BScene scene;
        Mode acquisition;
        {
            // Copies the settings and lets go of the bus before callbackLock is taken, since that
            // lock may be held for as long as another callback runs.
            std::lock_guard<std::mutex> guard(b.lock);
            acquisition = b.acquisition;
            // Maps the signed gain to 0..100 around 50: 64 gives 75, 127 gives 100 and -128 gives
            // 0. A dynamic value of 0 is replaced by 60.
            scene.gain = std::clamp(50 + b.gain * 50 / 127, 0, 100);
            scene.dynamicRange = b.dynamic > 0 ? b.dynamic : 60;
        }
        std::lock_guard<std::mutex> guard(callbackLock);
        NewImageCallback callback = nullptr;
        void* context = nullptr;
        // Both the read-out and the acquisition must be in the same mode. On a mismatch, such as a
        // CFM read-out during B acquisition, no callback is chosen and the frame is dropped.
        if (readOut == Mode::B && acquisition == Mode::B) {
            callback = image;
            context = imageContext;
        } else if (readOut == Mode::Cfm && acquisition == Mode::Cfm) {
            callback = cfm;
            context = cfmContext;
        } else if (readOut == Mode::Rf && acquisition == Mode::Rf) {
            callback = rf;
            context = rfContext;
        }
        // Overrides the choice above whatever the modes are, so a late frame can reach a callback
        // that has since been cleared. Its context must therefore outlive the registration.
        if (lateFrame) {
            callback = late;
            context = lateContext;
        }
        if (!callback)
            return false;
        {
            std::lock_guard<std::mutex> g(geometryLock);
            scene.depthMm = depthMm;
        }
        // The raw frame: samples down, lines across.
        probesim::renderB(raw.data(), kLines, kSamples, kLines, seconds, b.heart, scene);
        {
            // Stores flow and vessel walls for the same instant as the rendered frame, so the
            // colour in GetImage() lines up with it. A diameter of 6 mm puts the walls 3 mm above
            // and below the centre depth. The lock ends with this block because the callback may
            // call GetImage(), which takes it again.
            std::lock_guard<std::mutex> g(geometryLock);
            const probesim::ArteryState artery = b.heart.at(seconds);
            velocityCmS = artery.velocityCmS;
            lumenTopMm = scene.centreDepthMm - artery.diameterMm / 2.0;
            lumenBottomMm = scene.centreDepthMm + artery.diameterMm / 2.0;
        }
        // The buffer is reused for the next frame, so the callback must convert or copy the data
        // before it returns.
        callback(raw.data(), context);
        std::lock_guard<std::mutex> g(b.lock);
        // Counted after the callback has returned, so a callback that reads deliveredFrames() does
        // not yet see its own frame.
        ++b.delivered;
        return true;
    }
};

HWControls::HWControls() = default;

// Clearing the button callback first waits for a running one to return, so its context is no
// longer used afterwards. It must not run inside that callback. Setting the acquisition to None
// then makes deliver() drop ordinary frames.
HWControls::~HWControls()
{
    SetNewHardButtonCallback(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().acquisition = Mode::None;
}

// Appends to the list without clearing it. Two probes with the default profile give "GP-3.5 MHz"
// and "GP-3.5 MHz #2"; with no scanner present the list stays as it was.
void HWControls::FindAllProbes(std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    if (!probesim::present())
        return;
    for (int i = 0; i < bus().profile.probeCount; ++i)
        names.push_back(i == 0 ? bus().profile.name : bus().profile.name + " #" + std::to_string(i + 1));
}

// An index out of range, or no scanner, deselects by storing -1. The start calls and most send
// calls then return false, and GetProbeID() returns 0.
void HWControls::FindMyProbe(int index)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    m_selected = probesim::present() && index >= 0 && index < bus().profile.probeCount ? index : -1;
}

std::uint16_t HWControls::GetProbeID()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return m_selected >= 0 ? bus().profile.probeId : 0;
}

void HWControls::GetFrequency(std::vector<int>& frequencies)
{
    frequencies = {2500000, 3500000, 5000000};
}

void HWControls::GetFocus(std::vector<int>& focusDepthsMm)
{
    focusDepthsMm = {15, 30, 45, 60};
}

std::vector<int> HWControls::GetPRF()
{
    return {250, 500, 1000, 2000};
}

bool HWControls::EnableDoubler()
{
    return true;
}

bool HWControls::EnableCompound()
{
    return true;
}

// Counts the attempt before checking it, so refused sends show up in highVoltageSends() while
// lastHighVoltage() keeps the last accepted pair.
bool HWControls::SendHighVoltage(std::uint8_t power, std::uint8_t cfmPower)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    ++bus().highVoltageSends;
    if (m_selected < 0 || bus().profile.highVoltageRefused)
        return false;
    bus().highVoltage = {power, cfmPower};
    return true;
}

bool HWControls::EnableHighVoltage()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return m_selected >= 0 && !bus().profile.enableHighVoltageRefused;
}

bool HWControls::SendDynamic(std::uint8_t value)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    if (m_selected < 0 || bus().profile.dynamicRefused)
        return false;
    bus().dynamic = value;
    return true;
}

// Stores the gain even when no probe is selected; only the return value tells the caller. The next
// rendered frame uses it.
bool HWControls::SendGain(std::int8_t value)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    ++bus().gainSends;
    bus().gain = value;
    return m_selected >= 0;
}

int HWControls::GetLinesPerArray()
{
    return kLines;
}

// Clamps to 1..maxDepthMm: with the default 200, 0 becomes 1 and 250 becomes 200. The profile's
// maximum must be at least 1 for std::clamp to be defined.
int HWControls::ValidDepth(int depthMm)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return std::clamp(depthMm, 1, bus().profile.maxDepthMm);
}

std::int8_t HWControls::GetDefaultCfmGain()
{
    return 5;
}

// Waits for a running button callback, since pressButton() holds buttonLock during the call. A
// callback that tries to replace itself would deadlock.
void HWControls::SetNewHardButtonCallback(HardButtonCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(bus().buttonLock);
    bus().button = callback;
    bus().buttonContext = context;
}

// Ignores its arguments and counts every call, refused ones included.
bool HWControls::SetFrequencyAndFocus(std::uint8_t, std::uint8_t, int)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    ++bus().frequencyFocusSends;
    return m_selected >= 0 && !bus().profile.frequencyFocusRefused;
}

void HWControls::UpdateCfmPrf(int, int, int)
{
}

void HWControls::UpdateCfmGain(std::int8_t value)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().cfmGain = value;
}

namespace {
// Sets the acquisition half of the condition in deliver(). A new mode replaces the running one
// without a stop in between, and a refused start leaves the old mode in place.
bool start(int selected, Mode mode)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    if (selected < 0 || bus().profile.startRefused)
        return false;
    bus().acquisition = mode;
    return true;
}
} // namespace

bool HWControls::StartBmode()
{
    return start(m_selected, Mode::B);
}

bool HWControls::StartCFMmode()
{
    return start(m_selected, Mode::Cfm);
}

bool HWControls::StartRFmode()
{
    return start(m_selected, Mode::Rf);
}

bool HWControls::StopAcquisition()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().acquisition = Mode::None;
    return true;
}

// Drops the fraction, so 29.97 reads as 29, while the ticker is given the full value.
int HWControls::GetProbeFrameRate()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return m_selected >= 0 ? static_cast<int>(bus().profile.frameRate) : 0;
}

std::string HWControls::GetProbeSerialNumber()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return "SIM" + std::to_string(bus().profile.probeId) + "-0042";
}

std::string HWControls::ReadFPGAVersion()
{
    return "3.1";
}

Container::Container()
    : m_state(std::make_shared<State>())
{
    // Builds the tables for the default 512 x 512 size before the state is published on the bus,
    // so GetImage() works even without a set-up call.
    m_state->layout();
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().container = m_state;
}

Container::~Container()
{
    {
        // Waits for a running callback, then releases the lock before the ticker is stopped. A
        // tick that was waiting for the lock can go on, finds no read-out and returns.
        std::lock_guard<std::mutex> guard(m_state->callbackLock);
        m_state->readOut = Mode::None;
    }
    m_state->ticker.stop();
}

void Container::SetHWControls(HWControls*)
{
}

// Runs the hook, then reports the profile's result, then checks the size. Any result but 1 leaves
// the former geometry and tables untouched.
int Container::HardInitScanConverter(int depthMm, int width, int height, int angle, int)
{
    std::function<void()> hook;
    int result = 1;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        // Copied out so that the hook runs with no lock held and may itself call the sim
        // functions. The result is read here too, so a profile changed by the hook counts only
        // from the next set-up.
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

// Waits for a running callback, so after clearing, ordinary frames no longer use the old context.
// A null callback does not touch the late pair, which is what lets deliverLateFrame() still reach
// the previous one.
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

// An RF callback is not remembered as the late one, so a late frame goes to the last B or CFM
// callback.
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
// Switches the mode and starts the ticker if it is not yet running. A running ticker keeps its
// rate, so a changed frameRate has no effect on it.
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
    // A plain pointer, because a shared_ptr held by the state's own ticker would keep the state
    // alive for good.
    Container::State* s = state.get();
    state->ticker.start(fps, [s](double) {
        bool streaming = false;
        {
            // Read on each tick, so streaming can be switched off while reading out, leaving
            // frames to deliverFrame().
            std::lock_guard<std::mutex> guard(bus().lock);
            streaming = bus().profile.streaming;
        }
        if (streaming)
            s->deliver(secondsNow());
    });
}
} // namespace

// Returns once a running callback has finished. The ticker goes on, but its ticks deliver nothing
// until a read-out starts again.
void Container::StopReadScan()
{
    std::lock_guard<std::mutex> guard(m_state->callbackLock);
    m_state->readOut = Mode::None;
}

// Expects raw to hold 1024 rows of 512 bytes and pixels to have room for width * height 32-bit
// values. The colour comes from the latest delivered frame, whichever raw frame is passed in.
void Container::GetImage(unsigned char* raw, unsigned char* pixels)
{
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.geometryLock);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels);
    const bool colour = s.cfmOn;
    // Red level for the flow: 50 cm/s gives 150, and from about 108 cm/s it stays at 255.
    const int flow = std::min(255, static_cast<int>(60 + s.velocityCmS * 1.8));
    // Colour flow: the lumen inside the colour box, red as the blood moves
    // away from the probe, brighter the faster.
    const int x0 = s.width / 3;
    const int x1 = 2 * s.width / 3;
    const double rowsPerMm = s.depthMm > 0 ? static_cast<double>(s.height) / s.depthMm : 0.0;
    // Moves the edges one row inwards on each side. At 12.8 rows per mm, walls at 17 and 23 mm
    // colour rows 218 to 293. Before the first frame both walls are 0, so the range is 1 to -1 and
    // nothing is coloured.
    const int y0 = static_cast<int>(s.lumenTopMm * rowsPerMm) + 1;
    const int y1 = static_cast<int>(s.lumenBottomMm * rowsPerMm) - 1;
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* row = raw + static_cast<std::size_t>(s.rowSample[y]) * kLines;
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * s.width;
        const bool lumen = colour && y >= y0 && y <= y1;
        for (int x = 0; x < s.width; ++x) {
            const int l = s.columnLine[x];
            const int w = s.columnWeight[x];
            // Blends the two neighbouring lines; the weights add up to 256, so the shift restores
            // the 0..255 range. Values 100 and 200 with w = 64 give 32000 >> 8 = 125.
            const int g = (row[l] * (256 - w) + row[l + 1] * w) >> 8;
            if (lumen && x >= x0 && x < x1)
                dst[x] = 0xff000000u | (static_cast<std::uint32_t>(flow) << 16) | (static_cast<std::uint32_t>(g) << 8);
            else
                dst[x] = 0xff000000u | (static_cast<std::uint32_t>(g) * 0x010101u);
        }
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
    // Takes and releases the bus lock before geometryLock is taken, so the two are not nested
    // here. Depth 40 mm over 512 rows gives 0.078125.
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
    // Converts to metres: 40 mm gives 0.04.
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

// Row at the middle of the i-th of eight equal bands. With height 512, point 0 lies at row 32 and
// point 7 at row 480.
int Container::getTgcPointPosition(int i)
{
    std::lock_guard<std::mutex> guard(m_state->geometryLock);
    return (2 * i + 1) * m_state->height / (2 * kTgcPoints);
}

std::string IntersonClass::Version()
{
    return "2.6.0";
}

namespace sim {

void setProfile(const Profile& profile)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().profile = profile;
}

Profile profile()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().profile;
}

// Leaves the acquisition, the button callback and the registered converter as they are, so a
// running read-out goes on with the default profile.
void reset()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    Bus& b = bus();
    b.profile = Profile();
    b.gain = b.gainSends = b.dynamic = b.cfmGain = b.highVoltageSends = b.frequencyFocusSends = 0;
    b.highVoltage = {0, 0};
    b.hardInitHook = nullptr;
    b.delivered = 0;
}

int lastGain()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().gain;
}

int gainSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().gainSends;
}

std::pair<int, int> lastHighVoltage()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().highVoltage;
}

int highVoltageSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().highVoltageSends;
}

int lastDynamic()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().dynamic;
}

int lastCfmGain()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().cfmGain;
}

int frequencyFocusSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().frequencyFocusSends;
}

int tgcValue(int i)
{
    std::shared_ptr<Container::State> state;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        state = bus().container.lock();
    }
    return state && i >= 0 && i < kTgcPoints ? state->tgc[i] : 0;
}

void setDuringHardInit(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().hardInitHook = std::move(hook);
}

namespace {
// Holds a shared reference, so the state outlives the delivery even if its Container is destroyed
// meanwhile. Must not be called from a frame callback: the new thread would wait for callbackLock
// while the join waits for the thread.
bool deliverOnSdkThread(bool late)
{
    std::shared_ptr<Container::State> state;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        state = bus().container.lock();
    }
    if (!state)
        return false;
    bool delivered = false;
    std::thread sdk([&] { delivered = state->deliver(secondsNow(), late); });
    sdk.join();
    return delivered;
}
} // namespace

bool deliverFrame()
{
    return deliverOnSdkThread(false);
}

bool deliverLateFrame()
{
    return deliverOnSdkThread(true);
}

void pressButton()
{
    std::thread sdk([] {
        // Held through the call, so the callback and its context cannot be replaced halfway.
        std::lock_guard<std::mutex> guard(bus().buttonLock);
        if (bus().button)
            bus().button(bus().buttonContext);
    });
    sdk.join();
}

long long deliveredFrames()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().delivered;
}

} // namespace sim

} // namespace interson
