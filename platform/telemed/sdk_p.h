#pragma once

// Inside the SDK stand-in: one Device per main object holds the scanner's
// state and thread; the COM objects handed out keep it alive.

#include "probesim/probesim.h"
#include "telemed/telemed.h"
#include "telemed/telemedsim.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace telemed::detail {

std::atomic<int>& liveCount();

// Reference counting, the IDispatch stubs and QueryInterface for one IID
// (plus IUnknown and, for the dual interfaces, nothing else).
template <class I>
class ComObject : public I
{
public:
    explicit ComObject(const IID& iid) : m_iid(iid) { ++liveCount(); }
    virtual ~ComObject() { --liveCount(); }

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == m_iid || iid == ids::IUnknownId) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    IID m_iid;

private:
    std::atomic<ULONG> m_refs{1};
};

template <class I>
class DualObject : public ComObject<I>
{
public:
    using ComObject<I>::ComObject;
    HRESULT GetTypeInfoCount(std::uint32_t* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, ULONG, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, char16_t**, std::uint32_t, ULONG, LONG*) override { return E_NOTIMPL; }
    HRESULT Invoke(LONG, const IID&, ULONG, std::uint16_t, void*, VARIANT*, void*, std::uint32_t*) override
    {
        return E_NOTIMPL;
    }
};

struct ValueState
{
    int current = 0;
    std::vector<int> values;
    bool enabled = true;
    int writes = 0;
};

class ScanConverterPlugin;

class Device
{
public:
    Device();
    ~Device();

    std::mutex lock; // guards everything below
    sim::Profile profile;
    int scanMode = 0;
    int scanState = 0;
    RECT bRect{0, 0, 640, 480};
    RECT pwRect{0, 0, 640, 240};
    int mixerMode[2] = {-1, -1};
    std::map<std::pair<int, int>, ValueState> values; // (control index, scan mode)
    int focusMode = 1;
    int focusSet = 0;
    std::vector<LONG> focusState;
    int focusStateWrites = 0;
    std::vector<int> tgc;
    int gateStart = 14;
    int gateEnd = 18;
    ScanConverterPlugin* plugins[2] = {nullptr, nullptr}; // B, PW; owned references
    std::atomic<long long> delivered{0};

    ValueState* value(const IID& iid, int mode);
    int current(const IID& iid, int mode, int fallback);
    double depthMm();
    double pixelsPerMetre();       // of the B image: square pixels
    POINT_F origin();              // pixel of the transducer's centre
    double lineX(int line);        // lateral place of a scan line, metres
    static std::vector<FOCAL_ZONE> zones(int set);

    ScanConverterPlugin* plugin(int mode);
    void deliver(double seconds);
    bool deliverRaw(int mode, int width, int height, int bits, std::uint8_t* buffer, int length);

    static Device* alive();

private:
    probesim::Heart m_heart;
    probesim::PwSweep m_sweep;
    std::vector<std::uint8_t> m_bBuffer;
    std::vector<std::uint32_t> m_pwBuffer;
    std::mutex m_renderLock; // one rendering at a time
    probesim::Ticker m_ticker;
};

class ScanConverterPlugin : public ComObject<IUsgScanConverterPlugin>
{
public:
    explicit ScanConverterPlugin(Device* device);
    ~ScanConverterPlugin() override;
    HRESULT SetCallback(IUsgfwScanConverterPluginCB* callback, LONG flags) override;
    HRESULT GetOutputFormat(LONG kind, AM_MEDIA_TYPE* type) override;

    // Sets the format of the frame about to be delivered and hands it over.
    void deliver(int width, int height, int bits, std::uint8_t* buffer, int length);
    void detach();

private:
    std::mutex m_lock;
    Device* m_device;
    IUsgfwScanConverterPluginCB* m_callback = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
};

// The objects the main object and the data view hand out.
IUnknown* makeControl(const std::shared_ptr<Device>& device, const IID& iid, int mode);
IUsgDataView* makeDataView(const std::shared_ptr<Device>& device);
IUsgCollection* makeValueCollection(const std::vector<int>& values);

// Index of a control's IID in the table of controls, -1 when unknown.
int controlIndex(const IID& iid);

} // namespace telemed::detail
