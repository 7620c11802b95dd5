/*
 * Builds the object tree a client walks through, from CoCreateInstance to Main, then to probes and
 * data views, and from a view to scan modes, mixers and controls. Main creates the one Device and
 * passes its shared pointer down, so objects reached from the same Main act on the same state, and
 * that state lives until the last of them is released. Getters that return an object create a new
 * one per call, which the caller has to release.
 */
#include "telemed/sdk_p.h"

namespace telemed {

namespace detail {

// Defined in sdk_device.cpp, so the two signatures have to be changed together.
bool controlMissing(const IID& iid, int mode);

namespace {

// Describes one fixed probe and holds no state, which is why ProbeCollection can create a fresh
// one for each request. The name and serial strings belong to the caller, who frees them with
// SysFreeString.
class Probe : public DualObject<IUsgProbe>
{
public:
    Probe() : DualObject<IUsgProbe>(ids::Probe) {}
    HRESULT get_Name(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = SysAllocString(u"SIM L12-5 40 mm");
        return S_OK;
    }
    HRESULT get_Code(LONG* code) override
    {
        if (code)
            *code = 0x0A12;
        return S_OK;
    }
    HRESULT get_SerialNumber(BSTR* serial) override
    {
        if (!serial)
            return E_POINTER;
        *serial = SysAllocString(u"0000");
        return S_OK;
    }
    HRESULT get_Kind(LONG* kind) override
    {
        if (kind)
            *kind = 1;
        return S_OK;
    }
    HRESULT get_Id(std::uint16_t* id) override
    {
        if (!id)
            return E_POINTER;
        *id = 0x0A12;
        return S_OK;
    }
};

class ProbeCollection : public DualObject<IUsgProbeCollection>
{
public:
    explicit ProbeCollection(int count) : DualObject<IUsgProbeCollection>(ids::ProbeCollection), m_count(count) {}
    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = m_count;
        return S_OK;
    }
    // The result is cleared before the range check, so a failed call leaves null rather than a
    // stale pointer. With a count of 1, only index 0 succeeds.
    HRESULT Item(LONG index, IUnknown** probe) override
    {
        if (!probe)
            return E_POINTER;
        *probe = nullptr;
        if (index < 0 || index >= m_count)
            return E_INVALIDARG;
        *probe = new Probe();
        return S_OK;
    }

private:
    int m_count;
};

// Controls the output of one image stream: stream 0 works on bRect and stream 1 on pwRect. The
// settings live in the Device, so a second Mixer for the same stream sees them too.
class Mixer : public DualObject<IUsgMixerControl>
{
public:
    Mixer(std::shared_ptr<Device> device, int stream)
        : DualObject<IUsgMixerControl>(guidFromString("{2D4A5B61-0C37-4E0B-9E51-6C7D8E9FA010}")),
          m_device(std::move(device)), m_stream(stream)
    {
    }
    HRESULT SetOutputMode(LONG mode) override
    {
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->mixerMode[m_stream] = mode;
        return S_OK;
    }
    HRESULT GetOutputMode(LONG* mode) override
    {
        if (!mode)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *mode = m_device->mixerMode[m_stream];
        return S_OK;
    }
    HRESULT Capture(IUnknown** image) override
    {
        if (image)
            *image = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetOutputRect(RECT* rect) override
    {
        if (!rect)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *rect = m_stream == 0 ? m_device->bRect : m_device->pwRect;
        return S_OK;
    }
    // Position is free, but width and height must each be from 1 to 4096. Resizing bRect also
    // changes the scale and origin that ImageGeometry reports, and the next frame is rendered at
    // the new size.
    HRESULT SetOutputRect(const RECT* rect) override
    {
        if (!rect || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0
            || rect->right - rect->left > 4096 || rect->bottom - rect->top > 4096)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        (m_stream == 0 ? m_device->bRect : m_device->pwRect) = *rect;
        return S_OK;
    }

private:
    std::shared_ptr<Device> m_device;
    int m_stream;
};

class ScanMode : public DualObject<IUsgScanMode>
{
public:
    ScanMode(std::shared_ptr<Device> device, int mode)
        : DualObject<IUsgScanMode>(guidFromString("{2D4A5B61-0C37-4E0B-9E51-6C7D8E9FA011}")),
          m_device(std::move(device)), m_mode(mode)
    {
    }
    HRESULT GetMixerControl(LONG mode, LONG stream, IUsgMixerControl** mixer) override
    {
        if (!mixer)
            return E_POINTER;
        *mixer = nullptr;
        // The mixer is chosen by mode, so stream has to be 0 even when asking for the second
        // image.
        if (stream != 0)
            return E_INVALIDARG;
        // B + PW has a mixer per stream; the single modes only their own.
        const bool known = (m_mode == 7 && (mode == 1 || mode == 4)) || mode == m_mode;
        // A mode 7 object asked for mode 4 gives the mixer for pwRect, while a mode 1 object
        // refuses the same request.
        if (!known)
            return E_INVALIDARG;
        *mixer = new Mixer(m_device, mode == 4 ? 1 : 0);
        return S_OK;
    }

private:
    std::shared_ptr<Device> m_device;
    int m_mode;
};

// Gives access to the scan settings and is the entry point to controls and mixers. Views of the
// same device share mode and state, so a change made through one shows in the others.
class DataView : public DualObject<IUsgDataView>
{
public:
    explicit DataView(std::shared_ptr<Device> device)
        : DualObject<IUsgDataView>(guidFromString("{2D4A5B61-0C37-4E0B-9E51-6C7D8E9FA012}")),
          m_device(std::move(device))
    {
    }
    HRESULT get_ScanMode(LONG* mode) override
    {
        if (!mode)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *mode = m_device->scanMode;
        return S_OK;
    }
    HRESULT put_ScanMode(LONG mode) override
    {
        // Mode 7 is accepted only if the profile copied by the Device has bPlusPw set; modes 1 and
        // 4 need no such flag.
        if (mode != 1 && mode != 4 && !(mode == 7 && m_device->profile.bPlusPw))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->scanMode = mode;
        return S_OK;
    }
    HRESULT get_ScanState(LONG* state) override
    {
        if (!state)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_device->lock);
        *state = m_device->scanState;
        return S_OK;
    }
    // Accepts 0, 2 and 3, but Device::deliver produces images only in state 3.
    HRESULT put_ScanState(LONG state) override
    {
        if (state != 0 && state != 2 && state != 3)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(m_device->lock);
        m_device->scanState = state;
        return S_OK;
    }
    HRESULT get_ScanModes(IUnknown** modes) override
    {
        if (modes)
            *modes = nullptr;
        return E_NOTIMPL;
    }
    // Only creates the object; the active mode changes through put_ScanMode alone.
    HRESULT GetScanModeObj(LONG mode, IUsgScanMode** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (mode != 1 && mode != 4 && !(mode == 7 && m_device->profile.bPlusPw))
            return E_INVALIDARG;
        *object = new ScanMode(m_device, mode);
        return S_OK;
    }
    HRESULT get_ControlsCollection(IUnknown** controls) override
    {
        if (controls)
            *controls = nullptr;
        return E_NOTIMPL;
    }
    // The error tells two cases apart. E_INVALIDARG covers a bad mode or stream and a control
    // marked missing by sim::setControlMissing, while E_NOINTERFACE means that the control does
    // not exist in this mode, such as Gate in mode 1. Controls of a combined scan are requested
    // with mode 1 or 4, as 7 is refused.
    HRESULT GetControlObj(const IID& iid, LONG mode, LONG stream, IUnknown** control) override
    {
        if (!control)
            return E_POINTER;
        *control = nullptr;
        if (stream != 0 || (mode != 1 && mode != 4) || controlMissing(iid, mode))
            return E_INVALIDARG;
        *control = makeControl(m_device, iid, mode);
        return *control ? S_OK : E_NOINTERFACE;
    }

private:
    std::shared_ptr<Device> m_device;
};

// Creating this object also creates the Device, which starts streaming at once if the profile asks
// for it.
class Main : public DualObject<IUsgMain>
{
public:
    Main() : DualObject<IUsgMain>(ids::Main), m_device(std::make_shared<Device>()) {}
    // The presence test runs on each call, but a collection keeps the count it was created with,
    // so the client has to ask again to notice a change.
    HRESULT get_ProbesCollection(IUnknown** collection) override
    {
        if (!collection)
            return E_POINTER;
        *collection = new ProbeCollection(probesim::present() ? m_device->profile.probeCount : 0);
        return S_OK;
    }
    HRESULT get_BeamformersCollection(IUnknown** collection) override
    {
        if (collection)
            *collection = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateDataView(IUnknown* probe, IUsgDataView** view) override
    {
        if (!view)
            return E_POINTER;
        *view = nullptr;
        // The probe only has to be non-null; it is not examined further, and the view does not
        // depend on which one was passed.
        if (!probe)
            return E_INVALIDARG;
        *view = makeDataView(m_device);
        return S_OK;
    }

private:
    std::shared_ptr<Device> m_device;
};

} // namespace

IUsgDataView* makeDataView(const std::shared_ptr<Device>& device)
{
    return new DataView(device);
}

} // namespace detail

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, ULONG context, const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != ids::MainClass)
        return REGDB_E_CLASSNOTREG;
    // An outer object would mean aggregation, which is refused here.
    if (outer)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* main = new detail::Main();
    const HRESULT hr = main->QueryInterface(iid, out);
    // Gives up the creation reference. After a successful QueryInterface the caller's reference
    // keeps the object alive; after a failed one this destroys the object, and its device with it.
    main->Release();
    return hr;
}

} // namespace telemed
