#pragma once

// The ultrasound SDK's COM objects as the driver reaches them: interfaces of
// our own whose methods stand in the order the driver counts them (after the
// three of IUnknown, and after the four of IDispatch for the dual ones),
// creation by class identifier, the DirectShow media-type records of the image
// format and the value collections. COM initialisation is a no-op here.

#include <cstdint>
#include <string>

namespace telemed {

using HRESULT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BSTR = char16_t*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr ULONG CLSCTX_INPROC_SERVER = 1;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool operator==(const GUID& o) const;
    bool operator!=(const GUID& o) const { return !(*this == o); }
};
using IID = GUID;
using CLSID = GUID;

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; a malformed text gives the
// null identifier.
GUID guidFromString(const char* text);

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct BITMAPINFOHEADER
{
    std::uint32_t biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct VIDEOINFOHEADER
{
    RECT rcSource;
    RECT rcTarget;
    std::uint32_t dwBitRate = 0;
    std::uint32_t dwBitErrorRate = 0;
    std::int64_t AvgTimePerFrame = 0;
    BITMAPINFOHEADER bmiHeader;
};

struct IUnknown;

struct AM_MEDIA_TYPE
{
    GUID majortype;
    GUID subtype;
    std::int32_t bFixedSizeSamples = 1;
    std::int32_t bTemporalCompression = 0;
    ULONG lSampleSize = 0;
    GUID formattype;
    IUnknown* pUnk = nullptr;
    ULONG cbFormat = 0;
    std::uint8_t* pbFormat = nullptr; // a VIDEOINFOHEADER, from CoTaskMemAlloc
};

enum VARTYPE : std::uint16_t { VT_EMPTY = 0, VT_I4 = 3 };

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;
};

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* p);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

BSTR SysAllocString(const char16_t* text);
void SysFreeString(BSTR text);

struct IUnknown
{
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// The four automation methods of the dual interfaces; the stand-in answers
// none of them.
struct IDispatch : IUnknown
{
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, ULONG locale, void** info) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, char16_t** names, std::uint32_t count, ULONG locale, LONG* ids) = 0;
    virtual HRESULT Invoke(LONG id, const IID& iid, ULONG locale, std::uint16_t flags, void* params,
                           VARIANT* result, void* exception, std::uint32_t* argError) = 0;

protected:
    ~IDispatch() = default;
};

struct IUsgCollection : IDispatch
{
    virtual HRESULT get_Count(LONG* count) = 0;              // 1st
    virtual HRESULT Item(LONG index, VARIANT* item) = 0;     // 2nd
};

struct IUsgProbeCollection : IDispatch
{
    virtual HRESULT get_Count(LONG* count) = 0;              // 1st
    virtual HRESULT Item(LONG index, IUnknown** probe) = 0;  // 2nd
};

struct IUsgProbe : IDispatch
{
    virtual HRESULT get_Name(BSTR* name) = 0;                // 1st
    virtual HRESULT get_Code(LONG* code) = 0;                // 2nd
    virtual HRESULT get_SerialNumber(BSTR* serial) = 0;      // 3rd
    virtual HRESULT get_Kind(LONG* kind) = 0;                // 4th
    virtual HRESULT get_Id(std::uint16_t* id) = 0;           // 5th
};

struct IUsgDataView;
struct IUsgScanMode;
struct IUsgMixerControl;

struct IUsgMain : IDispatch
{
    virtual HRESULT get_ProbesCollection(IUnknown** collection) = 0;           // 1st
    virtual HRESULT get_BeamformersCollection(IUnknown** collection) = 0;      // 2nd
    virtual HRESULT CreateDataView(IUnknown* probe, IUsgDataView** view) = 0;  // 3rd
};

struct IUsgDataView : IDispatch
{
    virtual HRESULT get_ScanMode(LONG* mode) = 0;                                     // 1st
    virtual HRESULT put_ScanMode(LONG mode) = 0;                                      // 2nd
    virtual HRESULT get_ScanState(LONG* state) = 0;                                   // 3rd
    virtual HRESULT put_ScanState(LONG state) = 0;                                    // 4th
    virtual HRESULT get_ScanModes(IUnknown** modes) = 0;                              // 5th
    virtual HRESULT GetScanModeObj(LONG mode, IUsgScanMode** object) = 0;             // 6th
    virtual HRESULT get_ControlsCollection(IUnknown** controls) = 0;                  // 7th
    virtual HRESULT GetControlObj(const IID& iid, LONG mode, LONG stream, IUnknown** control) = 0; // 8th
};

struct IUsgScanMode : IDispatch
{
    virtual HRESULT GetMixerControl(LONG mode, LONG stream, IUsgMixerControl** mixer) = 0; // 1st
};

struct IUsgMixerControl : IDispatch
{
    virtual HRESULT SetOutputMode(LONG mode) = 0;                   // 1st
    virtual HRESULT GetOutputMode(LONG* mode) = 0;                  // 2nd
    virtual HRESULT Capture(IUnknown** image) = 0;                  // 3rd
    virtual HRESULT GetOutputRect(RECT* rect) = 0;                  // 4th
    virtual HRESULT SetOutputRect(const RECT* rect) = 0;            // 5th
};

// Depth, gain, power and the other single-valued parameters, also the PW line
// selector: a current value, a list of allowed values, an enabled state.
struct IUsgValueControl : IDispatch
{
    virtual HRESULT get_Current(LONG* value) = 0;          // 1st
    virtual HRESULT put_Current(LONG value) = 0;           // 2nd
    virtual HRESULT get_Values(IUsgCollection** list) = 0; // 3rd
    virtual HRESULT get_Enabled(LONG* enabled) = 0;        // 4th
    virtual HRESULT put_Enabled(LONG enabled) = 0;         // 5th
};

struct FOCAL_ZONE
{
    float focalPoint = 0; // millimetres
    float start = 0;
    float end = 0;
};

struct IUsgFocus : IDispatch
{
    virtual HRESULT get_FocusMode(LONG* mode) = 0;                                    // 1st
    virtual HRESULT put_FocusMode(LONG mode) = 0;                                     // 2nd
    virtual HRESULT get_FocusModes(IUsgCollection** modes) = 0;                       // 3rd
    virtual HRESULT GetFocusSet(LONG mode, LONG* set) = 0;                            // 4th
    virtual HRESULT SetFocusSet(LONG mode, LONG set) = 0;                             // 5th
    virtual HRESULT GetFocusSetCount(LONG mode, LONG* count) = 0;                     // 6th
    virtual HRESULT GetFocalZonesCount(LONG mode, LONG set, LONG* count) = 0;         // 7th
    virtual HRESULT GetFocalZone(LONG mode, LONG set, LONG zone, FOCAL_ZONE* z) = 0;  // 8th
    virtual HRESULT GetFocusPoint(LONG mode, LONG set, LONG* point) = 0;              // 9th
    virtual HRESULT SetFocusPoint(LONG mode, LONG set, LONG point) = 0;               // 10th
    virtual HRESULT SetFocusState(LONG mode, LONG set, LONG count, const LONG* state) = 0; // 11th
};

struct IUsgTgc : IDispatch
{
    virtual HRESULT get_Enabled(LONG* on) = 0;                      // 1st
    virtual HRESULT put_Enabled(LONG on) = 0;                       // 2nd
    virtual HRESULT get_DepthUnit(LONG* unit) = 0;                  // 3rd
    virtual HRESULT PositionToDepth(LONG position, LONG* depth) = 0;// 4th
    virtual HRESULT DepthToPosition(LONG depth, LONG* position) = 0;// 5th
    virtual HRESULT GetValue(LONG point, LONG* value) = 0;          // 6th
    virtual HRESULT SetValue(LONG point, LONG value) = 0;           // 7th
    virtual HRESULT get_Count(LONG* count) = 0;                     // 8th
    virtual HRESULT put_Count(LONG count) = 0;                      // 9th
    virtual HRESULT GetPosition(LONG point, LONG* position) = 0;    // 10th
    virtual HRESULT get_Values(IUsgCollection** list) = 0;          // 11th
};

struct GATE_RANGE
{
    LONG kind = 0;
    LONG minimum = 0;
    LONG maximum = 0;
};

// The PW sample volume, as start and end depths along the Doppler line (mm).
struct IUsgGate : IDispatch
{
    virtual HRESULT SetGate(LONG start, LONG end) = 0;          // 1st
    virtual HRESULT GetGate(LONG* start, LONG* end) = 0;        // 2nd
    virtual HRESULT GetGateRange(GATE_RANGE* range) = 0;        // 3rd
};

struct POINT_F
{
    float x = 0;
    float y = 0;
};

// Pixels of the B image and physical places: metres in, micrometres out.
struct IUsgImageGeometry : IDispatch
{
    virtual HRESULT GetOrigin(LONG kind, LONG stream, POINT_F* origin) = 0;                  // 1st
    virtual HRESULT SetOrigin(LONG kind, LONG stream, POINT_F origin) = 0;                   // 2nd
    virtual HRESULT GetResolution(LONG stream, POINT_F* pixelsPerMetre) = 0;                 // 3rd
    virtual HRESULT SetResolution(LONG stream, POINT_F pixelsPerMetre) = 0;                  // 4th
    virtual HRESULT get_Width(LONG* width) = 0;                                              // 5th
    virtual HRESULT get_Height(LONG* height) = 0;                                            // 6th
    virtual HRESULT get_Flip(LONG* flip) = 0;                                                // 7th
    virtual HRESULT put_Flip(LONG flip) = 0;                                                 // 8th
    virtual HRESULT PixelsToPhysical(float x, float y, float* px, float* py, LONG stream) = 0; // 9th
    virtual HRESULT PhysicalToPixels(float x, float y, float* px, float* py, LONG stream) = 0; // 10th
};

// Points along a scan line, in metres: the second point at distance 0 is the
// line's far end.
struct IUsgLineGeometry : IDispatch
{
    virtual HRESULT get_LineCount(LONG* count) = 0;                                              // 1st
    virtual HRESULT GetLinePoints(LONG line, float d1, float d2, POINT_F* p1, POINT_F* p2) = 0;  // 2nd
};

struct IUsgfwScanConverterPluginCB;

struct IUsgScanConverter : IDispatch
{
    virtual HRESULT get_ScanConverterPlugin(IUnknown** plugin) = 0; // 1st
};

// Not dual: its methods come straight after IUnknown's.
struct IUsgScanConverterPlugin : IUnknown
{
    virtual HRESULT SetCallback(IUsgfwScanConverterPluginCB* callback, LONG flags) = 0; // 1st
    virtual HRESULT GetOutputFormat(LONG kind, AM_MEDIA_TYPE* type) = 0;              // 2nd
};

// Implemented by the application; the 2nd method receives the images.
struct IUsgfwScanConverterPluginCB : IUnknown
{
    virtual HRESULT OnStart(LONG flags) = 0;                                                  // 1
    virtual HRESULT OnImage(void* sample, std::int64_t time, std::uint8_t* buffer, LONG length) = 0; // 2
    virtual HRESULT OnStop() = 0;                                                             // 3
    virtual HRESULT OnParametersChanged(LONG what) = 0;                                       // 4
    virtual HRESULT OnProbeChanged() = 0;                                                     // 5
    virtual HRESULT OnStateChanged(LONG state) = 0;                                           // 6
    virtual HRESULT OnError(LONG code) = 0;                                                   // 7
};

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, ULONG context, const IID& iid, void** out);

// Identifiers of the objects.
namespace ids {
extern const CLSID MainClass;
extern const IID Main;
extern const IID ProbeCollection;
extern const IID Probe;
extern const IID IUnknownId;
extern const IID Callback;
extern const IID ScanConverter;
extern const IID ScanConverterPlugin;
extern const IID Depth;
extern const IID ViewArea;
extern const IID SteeringAngle;
extern const IID LineDensity;
extern const IID Focus;
extern const IID Gain;
extern const IID DynamicRange;
extern const IID Power;
extern const IID Frequency;
extern const IID ImageEnhancement;
extern const IID SpeckleReduction;
extern const IID Rejection;
extern const IID Tgc;
extern const IID ImageGeometry;
extern const IID LineGeometry;
extern const IID FrameAveraging;
extern const IID Gate;
extern const IID Prf;
extern const IID SweepSpeed;
extern const IID Baseline;
extern const IID LineSelector;
extern const IID CorrectionAngle;
extern const IID Invert;
extern const IID WallFilter;
extern const IID Scale;
extern const IID SoundVolume;
extern const IID PwAngle;
} // namespace ids

} // namespace telemed
