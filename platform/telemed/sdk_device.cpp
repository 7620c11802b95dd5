/*
 * Holds the state of the simulated scanner, produces its images and offers the sim functions that
 * steer it from outside. A Device copies the global profile when built, fills its values from a
 * default table and may start a ticker that calls deliver. Deliver takes a snapshot of the
 * settings, renders, and passes the pixels to a ScanConverterPlugin, which hands them to the
 * client's callback. One global lock guards the profile, the missing-control set and the pointer
 * to the current device; each device has a lock for its settings and another that serialises
 * rendering. When both are needed, the global lock is taken before the device's.
 */
#include "telemed/sdk_p.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace telemed {

namespace detail {

namespace {

// A static inside a function is built on first use, so these globals work even when called during
// the start-up of another source file.
std::mutex& globalLock()
{
    static std::mutex m;
    return m;
}

// Devices copy this when they are constructed, so a change reaches only devices created later.
sim::Profile& globalProfile()
{
    static sim::Profile p;
    return p;
}

std::set<std::pair<int, int>>& missingControls()
{
    static std::set<std::pair<int, int>> s;
    return s;
}

// Returns the pointer by reference so that the constructor and destructor can assign it. It does
// not own the device, and the one built last takes the slot.
Device*& aliveDevice()
{
    static Device* d = nullptr;
    return d;
}

// The upper bound is included when a step lands on it: steps(20, 120, 10) gives 11 values from 20
// to 120. The step must be positive, or the loop would not end.
std::vector<int> steps(int from, int to, int step)
{
    std::vector<int> v;
    for (int x = from; x <= to; x += step)
        v.push_back(x);
    return v;
}

// One row per pair of IID and mode. Gain and DynamicRange have two rows, as their values in modes
// 1 and 4 are independent.
struct ControlDefault
{
    const IID* iid;
    int mode;
    int current;
    std::vector<int> values;
};

// Every plain control of the simulated probe with its start value and list.
const std::vector<ControlDefault>& controlDefaults()
{
    static const std::vector<ControlDefault> table = {
        {&ids::Depth, 1, 40, steps(20, 120, 10)},
        {&ids::ViewArea, 1, 100, steps(50, 100, 10)},
        {&ids::SteeringAngle, 1, 0, steps(-20, 20, 5)},
        {&ids::LineDensity, 1, 24, {8, 14, 16, 22, 24, 32}},
        {&ids::Gain, 1, 50, steps(0, 100, 5)},
        {&ids::DynamicRange, 1, 60, steps(40, 80, 5)},
        {&ids::Power, 1, 80, steps(0, 100, 10)},
        {&ids::Frequency, 1, 7500000, {5000000, 6000000, 7500000, 10000000, 12000000}},
        {&ids::ImageEnhancement, 1, 1, steps(0, 4, 1)},
        {&ids::SpeckleReduction, 1, 101, {1, 2, 3, 101, 102, 103, 201, 301, 401}},
        {&ids::Rejection, 1, 10, steps(0, 50, 5)},
        {&ids::FrameAveraging, 1, 1, steps(0, 4, 1)},
        {&ids::Gain, 4, 50, steps(0, 100, 5)},
        {&ids::Prf, 4, 2200, {1000, 1500, 2200, 3000, 4000, 5000}},
        {&ids::SweepSpeed, 4, 5000, {2500, 5000, 7500, 10000}},
        {&ids::Baseline, 4, 0, steps(0, 6, 1)},
        {&ids::LineSelector, 4, 64, steps(0, 127, 1)},
        {&ids::CorrectionAngle, 4, 60, steps(-70, 70, 5)},
        {&ids::Invert, 4, 0, {0, 1}},
        {&ids::WallFilter, 4, 100, steps(50, 400, 50)},
        {&ids::Scale, 4, 4, steps(1, 8, 1)},
        {&ids::SoundVolume, 4, 50, steps(0, 100, 10)},
        {&ids::DynamicRange, 4, 40, steps(20, 60, 5)},
        {&ids::PwAngle, 4, 0, {-20, -10, 0, 10, 20}},
    };
    return table;
}

// Every IID the data view knows, plain or not.
const std::vector<const IID*>& allControls()
{
    static const std::vector<const IID*> table = {
        &ids::Depth, &ids::ViewArea, &ids::SteeringAngle, &ids::LineDensity, &ids::Focus,
        &ids::Gain, &ids::DynamicRange, &ids::Power, &ids::Frequency, &ids::ImageEnhancement,
        &ids::SpeckleReduction, &ids::Rejection, &ids::Tgc, &ids::ImageGeometry,
        &ids::LineGeometry, &ids::FrameAveraging, &ids::Gate, &ids::Prf, &ids::SweepSpeed,
        &ids::Baseline, &ids::LineSelector, &ids::CorrectionAngle, &ids::Invert,
        &ids::WallFilter, &ids::Scale, &ids::SoundVolume, &ids::PwAngle, &ids::ScanConverter};
    return table;
}

} // namespace

std::atomic<int>& liveCount()
{
    static std::atomic<int> n{0};
    return n;
}

int controlIndex(const IID& iid)
{
    const auto& all = allControls();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (*all[i] == iid)
            return int(i);
    return -1;
}

bool controlMissing(const IID& iid, int mode)
{
    std::lock_guard<std::mutex> guard(globalLock());
    return missingControls().count({controlIndex(iid), mode}) > 0;
}

Device::Device()
{
    {
        std::lock_guard<std::mutex> guard(globalLock());
        profile = globalProfile();
        aliveDevice() = this;
    }
    // Each device gets its own copy of the defaults, so changes made on one do not carry over to
    // the next.
    for (const ControlDefault& d : controlDefaults()) {
        ValueState s;
        s.current = d.current;
        s.values = d.values;
        values[{controlIndex(*d.iid), d.mode}] = s;
    }
    focusState.assign(zones(0).size(), 0);
    tgc.assign(5, 50);
    // The ticker starts last because deliver reads the values filled in above.
    if (profile.streaming)
        m_ticker.start(profile.frameRate, [this](double t) { deliver(t); });
}

Device::~Device()
{
    // The ticker's callback captures this, so it is stopped before the state it uses is torn down.
    m_ticker.stop();
    {
        std::lock_guard<std::mutex> guard(globalLock());
        // A newer device may have taken the slot meanwhile, and its registration must survive.
        if (aliveDevice() == this)
            aliveDevice() = nullptr;
    }
    for (ScanConverterPlugin*& p : plugins) {
        if (p) {
            // A client may still hold the plugin after the device is gone. Detaching first clears
            // the plugin's pointer back to this device; Release then gives up only the device's
            // own reference.
            p->detach();
            p->Release();
            p = nullptr;
        }
    }
}

// Takes no lock itself: the caller must hold globalLock, and locking it again here would deadlock
// because std::mutex is not recursive.
Device* Device::alive()
{
    return aliveDevice();
}

// The caller must hold the device's lock, and may use the returned pointer only while holding it.
// Null means that the control has no entry in this mode.
ValueState* Device::value(const IID& iid, int mode)
{
    auto it = values.find({controlIndex(iid), mode});
    return it == values.end() ? nullptr : &it->second;
}

int Device::current(const IID& iid, int mode, int fallback)
{
    ValueState* s = value(iid, mode);
    return s ? s->current : fallback;
}

// The floor of 1 keeps a stored depth of zero or less from reaching the divisions that use this
// result.
double Device::depthMm()
{
    return std::max(1, current(ids::Depth, 1, 40));
}

// The image height spans the whole depth: 480 pixels at 40 mm give 480 / 40 * 1000 = 12000. An
// empty rectangle counts as one pixel high, so the result stays positive.
double Device::pixelsPerMetre()
{
    const int h = std::max<LONG>(1, bRect.bottom - bRect.top);
    return h / depthMm() * 1000.0;
}

// The origin is the middle of the top edge, for example (320, 0) in an image 640 pixels wide.
POINT_F Device::origin()
{
    POINT_F o;
    o.x = float((bRect.right - bRect.left) / 2.0);
    o.y = 0.0f;
    return o;
}

double Device::lineX(int line)
{
    const double widthM = (bRect.right - bRect.left) / pixelsPerMetre();
    return ((line + 0.5) / 128.0 - 0.5) * widthM;
}

// Zones touch without overlapping, each reaching half a step either side of its focal point. Set 0
// has focal points 5, 10 up to 30; any other number gives 10, 20 up to 60.
std::vector<FOCAL_ZONE> Device::zones(int set)
{
    std::vector<FOCAL_ZONE> z;
    const float first = set == 0 ? 5.0f : 10.0f;
    const float step = set == 0 ? 5.0f : 10.0f;
    for (int i = 0; i < 6; ++i) {
        FOCAL_ZONE f;
        f.focalPoint = first + step * i;
        f.start = f.focalPoint - step / 2;
        f.end = f.focalPoint + step / 2;
        z.push_back(f);
    }
    return z;
}

// Mode 4 has slot 1, and other modes share slot 0. The device keeps the creation reference until
// its destructor. The caller must hold the lock, or two requests could each create a plugin.
ScanConverterPlugin* Device::plugin(int mode)
{
    const int i = mode == 4 ? 1 : 0;
    if (!plugins[i])
        plugins[i] = new ScanConverterPlugin(this);
    return plugins[i];
}

void Device::deliver(double seconds)
{
    // The ticker and sim::deliverFrames can both get here, and they share the sweep and the image
    // buffers, so only one may render at a time.
    std::lock_guard<std::mutex> render(m_renderLock);
    int bw = 0, bh = 0, pw = 0, ph = 0;
    probesim::BScene b;
    probesim::PwScene p;
    ScanConverterPlugin* bPlugin = nullptr;
    ScanConverterPlugin* pwPlugin = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        // State 3 is the only one that yields images; in other states the call neither renders nor
        // counts a frame.
        if (scanState != 3)
            return;
        bw = bRect.right - bRect.left;
        bh = bRect.bottom - bRect.top;
        pw = pwRect.right - pwRect.left;
        ph = pwRect.bottom - pwRect.top;
        b.depthMm = depthMm();
        b.gain = current(ids::Gain, 1, 50);
        b.dynamicRange = current(ids::DynamicRange, 1, 60);
        p.gain = current(ids::Gain, 4, 50);
        p.baseline = current(ids::Baseline, 4, 0);
        p.prfHz = current(ids::Prf, 4, 2200);
        p.sweepSpeed = current(ids::SweepSpeed, 4, 5000) / 100;
        p.invert = current(ids::Invert, 4, 0) != 0;
        bPlugin = plugins[0];
        pwPlugin = scanMode == 7 ? plugins[1] : nullptr;
        // The references keep the plugins alive once the lock is dropped. Rendering and callbacks
        // run without it, so a client can use its controls from inside OnImage without a deadlock.
        if (bPlugin)
            bPlugin->AddRef();
        if (pwPlugin)
            pwPlugin->AddRef();
    }
    if (pwPlugin && pw > 0 && ph > 0) {
        m_sweep.resize(pw, ph);
        m_sweep.advance(seconds, m_heart, p);
        // The callback receives a writable pointer, so it gets a copy, and a client that writes to
        // the buffer cannot alter the sweep.
        m_pwBuffer.assign(m_sweep.pixels(), m_sweep.pixels() + std::size_t(pw) * ph);
        pwPlugin->deliver(pw, ph, 32, reinterpret_cast<std::uint8_t*>(m_pwBuffer.data()), int(m_pwBuffer.size() * 4));
    }
    if (bPlugin && bw > 0 && bh > 0) {
        // Rows are padded to a multiple of 4 bytes: a width of 501 gives (4008 + 31) rounded down
        // to 4032 bits, or 504 bytes.
        const int stride = ((bw * 8 + 31) & ~31) / 8;
        m_bBuffer.resize(std::size_t(stride) * bh);
        probesim::renderB(m_bBuffer.data(), bw, bh, stride, seconds, m_heart, b);
        bPlugin->deliver(bw, bh, 8, m_bBuffer.data(), int(m_bBuffer.size()));
    }
    if (bPlugin)
        bPlugin->Release();
    if (pwPlugin)
        pwPlugin->Release();
    ++delivered;
}

// Sends the caller's buffer to the plugin whatever the scan state, without touching the frame
// count. The result is false only when no plugin was requested for the slot; true does not mean
// that a callback was set.
bool Device::deliverRaw(int mode, int width, int height, int bits, std::uint8_t* buffer, int length)
{
    std::lock_guard<std::mutex> render(m_renderLock);
    ScanConverterPlugin* p = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        p = plugins[mode == 4 ? 1 : 0];
        if (p)
            p->AddRef();
    }
    if (!p)
        return false;
    p->deliver(width, height, bits, buffer, length);
    p->Release();
    return true;
}

ScanConverterPlugin::ScanConverterPlugin(Device* device)
    : ComObject<IUsgScanConverterPlugin>(ids::ScanConverterPlugin), m_device(device)
{
}

ScanConverterPlugin::~ScanConverterPlugin()
{
    // Drops the callback if the plugin was never detached; after an earlier detach there is
    // nothing left to release.
    detach();
}

void ScanConverterPlugin::detach()
{
    IUsgfwScanConverterPluginCB* cb = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cb = m_callback;
        m_callback = nullptr;
        m_device = nullptr;
    }
    // Released outside the lock because this can run client code, which might call back into the
    // plugin and block on m_lock.
    if (cb)
        cb->Release();
}

// Takes a reference to the new callback before dropping the old one, so setting the same object
// twice cannot destroy it in between. Null removes the callback, and flags is ignored.
HRESULT ScanConverterPlugin::SetCallback(IUsgfwScanConverterPluginCB* callback, LONG flags)
{
    if (callback)
        callback->AddRef();
    IUsgfwScanConverterPluginCB* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = m_callback;
        m_callback = callback;
    }
    if (old)
        old->Release();
    return S_OK;
}

// Describes the image delivered last. The format block comes from CoTaskMemAlloc and passes to the
// caller, who frees it with CoTaskMemFree. A detached plugin answers E_FAIL.
HRESULT ScanConverterPlugin::GetOutputFormat(LONG kind, AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    *type = AM_MEDIA_TYPE();
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_device || kind != 1)
        return E_FAIL;
    // With this profile setting the call succeeds but supplies no format block, so a client has to
    // check for one even after S_OK.
    if (m_device->profile.formatMissing)
        return S_OK;
    auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    *info = VIDEOINFOHEADER();
    info->bmiHeader.biWidth = m_width;
    info->bmiHeader.biHeight = -m_height; // top-down rows
    info->bmiHeader.biBitCount = std::uint16_t(m_bits);
    type->cbFormat = sizeof(VIDEOINFOHEADER);
    type->pbFormat = reinterpret_cast<std::uint8_t*>(info);
    return S_OK;
}

void ScanConverterPlugin::deliver(int width, int height, int bits, std::uint8_t* buffer, int length)
{
    IUsgfwScanConverterPluginCB* cb = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The size is stored before the callback runs, so GetOutputFormat called from OnImage
        // already describes this image. It is also stored when no callback is set.
        m_width = width;
        m_height = height;
        m_bits = bits;
        cb = m_callback;
        if (cb)
            cb->AddRef();
    }
    if (!cb)
        return;
    cb->OnImage(nullptr, 0, buffer, length);
    cb->Release();
}

} // namespace detail

namespace sim {

using detail::Device;

void setProfile(const Profile& p)
{
    std::lock_guard<std::mutex> guard(detail::globalLock());
    detail::globalProfile() = p;
}

Profile profile()
{
    std::lock_guard<std::mutex> guard(detail::globalLock());
    return detail::globalProfile();
}

void reset()
{
    std::lock_guard<std::mutex> guard(detail::globalLock());
    detail::globalProfile() = Profile();
    detail::missingControls().clear();
}

// Takes effect when a control is next requested from a view; control objects already handed out
// keep working.
void setControlMissing(const IID& iid, int mode, bool missing)
{
    const int index = detail::controlIndex(iid);
    std::lock_guard<std::mutex> guard(detail::globalLock());
    if (missing)
        detail::missingControls().insert({index, mode});
    else
        detail::missingControls().erase({index, mode});
}

namespace {
// Runs f with both locks held, so f must not take either. Holding the global lock also stops the
// device's destructor from getting past its unregistering step meanwhile. The decltype gives the
// fallback the same type as f's result.
template <class F>
auto withDevice(F f, decltype(f(*static_cast<Device*>(nullptr))) none)
{
    std::lock_guard<std::mutex> guard(detail::globalLock());
    Device* d = Device::alive();
    if (!d)
        return none;
    std::lock_guard<std::mutex> state(d->lock);
    return f(*d);
}
} // namespace

bool setControlValue(const IID& iid, int mode, int value)
{
    return withDevice([&](Device& d) {
        detail::ValueState* s = d.value(iid, mode);
        if (!s)
            return false;
        s->current = value;
        return true;
    }, false);
}

// Replaces only the list; the current value stays, even if the new list does not contain it.
bool setControlValues(const IID& iid, int mode, const std::vector<int>& values)
{
    return withDevice([&](Device& d) {
        detail::ValueState* s = d.value(iid, mode);
        if (!s)
            return false;
        s->values = values;
        return true;
    }, false);
}

int controlValue(const IID& iid, int mode)
{
    return withDevice([&](Device& d) {
        detail::ValueState* s = d.value(iid, mode);
        return s ? s->current : -1;
    }, -1);
}

int controlWrites(const IID& iid, int mode)
{
    return withDevice([&](Device& d) {
        detail::ValueState* s = d.value(iid, mode);
        return s ? s->writes : -1;
    }, -1);
}

int focusStateWrites()
{
    return withDevice([&](Device& d) { return d.focusStateWrites; }, -1);
}

// The global lock is released before rendering so that callbacks can use the sim functions. The
// caller must therefore keep the device alive during the call. True means that a device existed,
// not that a frame went out.
bool deliverFrames(double seconds)
{
    Device* d = nullptr;
    {
        std::lock_guard<std::mutex> guard(detail::globalLock());
        d = Device::alive();
    }
    if (!d)
        return false;
    d->deliver(seconds);
    return true;
}

bool deliverRaw(int mode, int width, int height, int bits, std::uint8_t* buffer, int length)
{
    Device* d = nullptr;
    {
        std::lock_guard<std::mutex> guard(detail::globalLock());
        d = Device::alive();
    }
    return d && d->deliverRaw(mode, width, height, bits, buffer, length);
}

int liveObjects()
{
    return detail::liveCount().load();
}

long long deliveredFrames()
{
    std::lock_guard<std::mutex> guard(detail::globalLock());
    Device* d = Device::alive();
    return d ? d->delivered.load() : 0;
}

} // namespace sim

} // namespace telemed
