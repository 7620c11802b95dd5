/*
 * Implements the controls through which a client reads and changes the simulated scanner, and
 * makeControl, which picks the class for an IID and mode. The controls keep no settings of their
 * own: each holds a shared pointer to a Device and works on its fields, so two controls for the
 * same IID, mode and device see the same values. Changeable device state is touched only under the
 * device's lock, while constant answers and those computed from the arguments skip it. Lists go
 * out as ValueCollection objects, which own a copy of their numbers.
 */
#include "telemed/sdk_p.h"

#include <algorithm>
#include <cmath>

namespace telemed::detail {

namespace {

// A list of integers with zero-based access. It needs no lock because the numbers are set in the
// constructor and not changed afterwards.
class ValueCollection : public DualObject<IUsgCollection>
{
public:
    explicit ValueCollection(std::vector<int> values)
        : DualObject<IUsgCollection>(guidFromString("{2D4A5B61-0C37-4E0B-9E51-6C7D8E9FA020}")),
          m_values(std::move(values))
    {
    }
    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = LONG(m_values.size());
        return S_OK;
    }
    HRESULT Item(LONG index, VARIANT* item) override
    {
        if (!item)
            return E_POINTER;
        // Initialising before the range check means that a bad index still leaves the caller with
        // an empty VARIANT rather than stale contents.
        VariantInit(item);
        if (index < 0 || index >= LONG(m_values.size()))
            return E_INVALIDARG;
        item->vt = VT_I4;
        item->lVal = m_values[std::size_t(index)];
        return S_OK;
    }

private:
    std::vector<int> m_values;
};

// Base of the controls. The shared pointer keeps the Device alive for as long as a client holds a
// control, even after the view it came from is gone. The mode is stored because one IID can have
// separate values per mode, as Gain does for modes 1 and 4.
template <class I>
class DeviceObject : public DualObject<I>
{
public:
    DeviceObject(std::shared_ptr<Device> device, const IID& iid, int mode)
        : DualObject<I>(iid), m_device(std::move(device)), m_mode(mode)
    {
    }

protected:
    std::shared_ptr<Device> m_device;
    int m_mode;
};

// Serves the controls that are just a current number, a list and an enabled flag. One class is
// enough because the IID and mode given at creation form the key for Device::value.
class ValueControl : public DeviceObject<IUsgValueControl>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT get_Current(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        // The entry is looked up on each call rather than kept, since the pointer leads into
        // device state that may be used only under the lock.
        ValueState* s = m_device->value(m_iid, m_mode);
        if (!s)
            return E_FAIL;
        *value = s->current;
        return S_OK;
    }
    // Stores the number as given, without comparing it with the list from get_Values.
    HRESULT put_Current(LONG value) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        ValueState* s = m_device->value(m_iid, m_mode);
        if (!s)
            return E_FAIL;
        // Only writes through this interface are counted. sim::setControlValue changes the number
        // and leaves the count alone, so sim::controlWrites shows what the client did.
        ++s->writes;
        s->current = value;
        return S_OK;
    }
    // The result is a snapshot: the values are copied under the lock, so a later
    // sim::setControlValues does not alter lists already handed out. The caller has to release the
    // object.
    HRESULT get_Values(IUsgCollection** list) override
    {
        if (!list)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        ValueState* s = m_device->value(m_iid, m_mode);
        *list = s ? new ValueCollection(s->values) : nullptr;
        return *list ? S_OK : E_FAIL;
    }
    // A control without an entry reads as disabled with S_OK, whereas get_Current and put_Enabled
    // answer E_FAIL for it.
    HRESULT get_Enabled(LONG* enabled) override
    {
        if (!enabled)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        ValueState* s = m_device->value(m_iid, m_mode);
        *enabled = s && s->enabled ? 1 : 0;
        return S_OK;
    }
    HRESULT put_Enabled(LONG enabled) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        ValueState* s = m_device->value(m_iid, m_mode);
        if (!s)
            return E_FAIL;
        s->enabled = enabled != 0;
        return S_OK;
    }
};

// Works with two fixed sets of six zones; which zones are marked is kept in focusState. The
// unnamed LONG arguments are ignored, so answers do not depend on them.
class Focus : public DeviceObject<IUsgFocus>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT get_FocusMode(LONG* mode) override
    {
        if (!mode)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *mode = m_device->focusMode;
        return S_OK;
    }
    HRESULT put_FocusMode(LONG mode) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->focusMode = mode;
        return S_OK;
    }
    HRESULT get_FocusModes(IUsgCollection** modes) override
    {
        if (!modes)
            return E_POINTER;
        *modes = new ValueCollection({0, 1});
        return S_OK;
    }
    HRESULT GetFocusSet(LONG, LONG* set) override
    {
        if (!set)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *set = m_device->focusSet;
        return S_OK;
    }
    // Accepts 0 and 1, in step with the constant 2 from GetFocusSetCount. Switching leaves
    // focusState untouched, and its length still fits because both sets have six zones.
    HRESULT SetFocusSet(LONG, LONG set) override
    {
        if (set < 0 || set > 1)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->focusSet = set;
        return S_OK;
    }
    HRESULT GetFocusSetCount(LONG, LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 2;
        return S_OK;
    }
    // Needs no lock, as the zones follow from the set number alone. Device::zones treats any set
    // other than 0 as the second one, so no set number fails here.
    HRESULT GetFocalZonesCount(LONG, LONG set, LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = LONG(Device::zones(set).size());
        return S_OK;
    }
    // Set 0, zone 2 gives focal point 15, start 12.5 and end 17.5. Zone 6 is the first index
    // refused.
    HRESULT GetFocalZone(LONG, LONG set, LONG zone, FOCAL_ZONE* z) override
    {
        if (!z)
            return E_POINTER;
        const auto all = Device::zones(set);
        if (zone < 0 || zone >= LONG(all.size()))
            return E_INVALIDARG;
        *z = all[std::size_t(zone)];
        return S_OK;
    }
    // Reports the index of the first zone marked 1, so a state of 0,0,1,1,0,0 gives 2. The answer
    // is -1 when none is marked, as on a new device.
    HRESULT GetFocusPoint(LONG, LONG, LONG* point) override
    {
        if (!point)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        const auto it = std::find(m_device->focusState.begin(), m_device->focusState.end(), 1);
        *point = it == m_device->focusState.end() ? -1 : LONG(it - m_device->focusState.begin());
        return S_OK;
    }
    HRESULT SetFocusPoint(LONG, LONG, LONG) override { return E_NOTIMPL; }
    // The array replaces the whole state, so it must have one entry per zone, which is six for
    // either set. Entries are stored as given, and GetFocusPoint finds only those equal to 1.
    HRESULT SetFocusState(LONG, LONG set, LONG count, const LONG* state) override
    {
        if (!state || count != LONG(Device::zones(set).size()))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->focusState.assign(state, state + count);
        ++m_device->focusStateWrites;
        return S_OK;
    }
};

// Models gain points spread over the depth. The feature is permanently on: get_Enabled reports 1,
// and put_Enabled accepts any input without effect.
class Tgc : public DeviceObject<IUsgTgc>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT get_Enabled(LONG* on) override
    {
        if (on)
            *on = 1;
        return S_OK;
    }
    HRESULT put_Enabled(LONG) override { return S_OK; }
    HRESULT get_DepthUnit(LONG* unit) override
    {
        if (unit)
            *unit = 0;
        return S_OK;
    }
    // Turns a percentage of the current depth into whole millimetres, rounded to the nearest. At
    // 40 mm, position 31 gives 12.4 and therefore 12.
    HRESULT PositionToDepth(LONG position, LONG* depth) override
    {
        if (!depth)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *depth = LONG(std::lround(position * m_device->depthMm() / 100.0));
        return S_OK;
    }
    // Reverses PositionToDepth except for rounding: at 40 mm, depth 12 gives position 30, although
    // 31 also maps to 12. depthMm is at least 1, so the division cannot be by zero.
    HRESULT DepthToPosition(LONG depth, LONG* position) override
    {
        if (!position)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *position = LONG(std::lround(depth * 100.0 / m_device->depthMm()));
        return S_OK;
    }
    HRESULT GetValue(LONG point, LONG* value) override
    {
        if (!value)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        if (point < 0 || point >= LONG(m_device->tgc.size()))
            return E_INVALIDARG;
        *value = m_device->tgc[std::size_t(point)];
        return S_OK;
    }
    HRESULT SetValue(LONG point, LONG value) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        // Any whole number from 0 to 100 passes, not only the multiples of 5 that get_Values
        // lists.
        if (point < 0 || point >= LONG(m_device->tgc.size()) || value < 0 || value > 100)
            return E_INVALIDARG;
        m_device->tgc[std::size_t(point)] = value;
        return S_OK;
    }
    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *count = LONG(m_device->tgc.size());
        return S_OK;
    }
    HRESULT put_Count(LONG) override { return E_NOTIMPL; }
    // The five points sit at 10, 30, 50, 70 and 90, the centres of five equal bands. The formula
    // relies on the tgc size set in the Device constructor; a sixth point would land at 110.
    HRESULT GetPosition(LONG point, LONG* position) override
    {
        if (!position)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        if (point < 0 || point >= LONG(m_device->tgc.size()))
            return E_INVALIDARG;
        *position = 10 + 20 * point; // percent of the depth
        return S_OK;
    }
    HRESULT get_Values(IUsgCollection** list) override
    {
        if (!list)
            return E_POINTER;
        std::vector<int> v;
        for (int i = 0; i <= 100; i += 5)
            v.push_back(i);
        *list = new ValueCollection(v);
        return S_OK;
    }
};

class Gate : public DeviceObject<IUsgGate>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT SetGate(LONG start, LONG end) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        const int depth = int(m_device->depthMm());
        // The gate must stay 1 mm inside both ends of the depth and must not be empty. At 40 mm, 1
        // to 39 is the widest gate accepted, and 20 to 20 is refused.
        if (start < 1 || end > depth - 1 || start >= end)
            return E_INVALIDARG;
        m_device->gateStart = start;
        m_device->gateEnd = end;
        return S_OK;
    }
    HRESULT GetGate(LONG* start, LONG* end) override
    {
        if (!start || !end)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *start = m_device->gateStart;
        *end = m_device->gateEnd;
        return S_OK;
    }
    // The limits follow the current depth, so they have to be read again after a depth change. At
    // 40 mm they are 1 and 39, the same bounds SetGate applies.
    HRESULT GetGateRange(GATE_RANGE* range) override
    {
        if (!range)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        range->kind = 0;
        range->minimum = 1;
        range->maximum = LONG(m_device->depthMm()) - 1;
        return S_OK;
    }
};

// Maps between image pixels and physical distance. Nothing is cached: origin and scale are derived
// from bRect and the depth on each call, so a change to either shows at once.
class ImageGeometry : public DeviceObject<IUsgImageGeometry>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT GetOrigin(LONG, LONG, POINT_F* origin) override
    {
        if (!origin)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *origin = m_device->origin();
        return S_OK;
    }
    HRESULT SetOrigin(LONG, LONG, POINT_F) override { return E_NOTIMPL; }
    HRESULT GetResolution(LONG, POINT_F* ppm) override
    {
        if (!ppm)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        // Both axes share one scale because it is derived from the image height alone.
        ppm->x = ppm->y = float(m_device->pixelsPerMetre());
        return S_OK;
    }
    HRESULT SetResolution(LONG, POINT_F) override { return E_NOTIMPL; }
    HRESULT get_Width(LONG* width) override
    {
        if (!width)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *width = m_device->bRect.right - m_device->bRect.left;
        return S_OK;
    }
    HRESULT get_Height(LONG* height) override
    {
        if (!height)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *height = m_device->bRect.bottom - m_device->bRect.top;
        return S_OK;
    }
    HRESULT get_Flip(LONG* flip) override
    {
        if (flip)
            *flip = 0;
        return S_OK;
    }
    HRESULT put_Flip(LONG) override { return E_NOTIMPL; }
    // With an image 400 pixels high and a depth of 40 mm the scale is 10000 pixels per metre. A
    // pixel 100 to the right of the origin is then 0.01 m away, returned as 10000 micrometres.
    HRESULT PixelsToPhysical(float x, float y, float* px, float* py, LONG) override
    {
        if (!px || !py)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        // Origin and scale are read under one hold of the lock, so they belong to the same
        // rectangle and depth.
        const POINT_F o = m_device->origin();
        const double ppm = m_device->pixelsPerMetre();
        *px = float((x - o.x) / ppm * 1e6);
        *py = float((y - o.y) / ppm * 1e6);
        return S_OK;
    }
    // Expects metres, whereas PixelsToPhysical returns micrometres. At 10000 pixels per metre, x =
    // 0.01 lands 100 pixels to the right of the origin.
    HRESULT PhysicalToPixels(float x, float y, float* px, float* py, LONG) override
    {
        if (!px || !py)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        const POINT_F o = m_device->origin();
        const double ppm = m_device->pixelsPerMetre();
        *px = float(o.x + x * ppm);
        *py = float(o.y + y * ppm);
        return S_OK;
    }
};

class LineGeometry : public DeviceObject<IUsgLineGeometry>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT get_LineCount(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 128;
        return S_OK;
    }
    // Coordinates are in metres. Scan lines run straight down, so both ends share the x from
    // Device::lineX and differ only in depth.
    HRESULT GetLinePoints(LONG line, float d1, float d2, POINT_F* p1, POINT_F* p2) override
    {
        if (!p1 || !p2)
            return E_POINTER;
        if (line < 0 || line >= 128)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        const float x = float(m_device->lineX(line));
        p1->x = x;
        p1->y = d1;
        p2->x = x;
        // An end depth of exactly zero stands for the full depth, which is 0.04 when the depth is
        // 40 mm.
        p2->y = d2 == 0.0f ? float(m_device->depthMm() / 1000.0) : d2;
        return S_OK;
    }
};

class ScanConverter : public DeviceObject<IUsgScanConverter>
{
public:
    using DeviceObject::DeviceObject;
    HRESULT get_ScanConverterPlugin(IUnknown** plugin) override
    {
        if (!plugin)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        // The device creates the plugin on the first request, and deliver only sends images to
        // plugins that exist, so this call is what opens the image path for a mode.
        ScanConverterPlugin* p = m_device->plugin(m_mode);
        // The device keeps its own reference, so the caller needs a separate one to release.
        p->AddRef();
        *plugin = p;
        return S_OK;
    }
};

} // namespace

IUsgCollection* makeValueCollection(const std::vector<int>& values)
{
    return new ValueCollection(values);
}

// Returns null when the control does not exist in the given mode, which DataView::GetControlObj
// turns into E_NOINTERFACE. Gate, for example, exists only in mode 4, and Focus only in mode 1.
IUnknown* makeControl(const std::shared_ptr<Device>& device, const IID& iid, int mode)
{
    if (iid == ids::Focus)
        return mode == 1 ? new Focus(device, iid, mode) : nullptr;
    if (iid == ids::Tgc)
        return mode == 1 ? new Tgc(device, iid, mode) : nullptr;
    if (iid == ids::Gate)
        return mode == 4 ? new Gate(device, iid, mode) : nullptr;
    if (iid == ids::ImageGeometry)
        return new ImageGeometry(device, iid, mode);
    if (iid == ids::LineGeometry)
        return mode == 1 ? new LineGeometry(device, iid, mode) : nullptr;
    if (iid == ids::ScanConverter)
        return new ScanConverter(device, iid, mode);
    {
        // Whatever is left must have a stored value for this mode. The special classes are matched
        // earlier because they have no such entry and would be refused here.
        std::lock_guard<std::mutex> guard(device->lock);
        if (!device->value(iid, mode))
            return nullptr;
    }
    return new ValueControl(device, iid, mode);
}

} // namespace telemed::detail
