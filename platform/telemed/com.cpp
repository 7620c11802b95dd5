/*
 * Implements the small part of the COM runtime that the telemed code needs in plain C++: GUID
 * parsing and comparison, task memory, strings, variants and the table of class and interface ids.
 * Memory and strings come from the C heap, so each block goes back through its matching free
 * function. The ids are parsed from text by guidFromString while the program's static objects are
 * set up, and GUID::operator== compares them by value.
 */
#include "telemed/telemed.h"

#include <cstdlib>
#include <cstring>

namespace telemed {

bool GUID::operator==(const GUID& o) const
{
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3
        && std::memcmp(data4, o.data4, sizeof data4) == 0;
}

GUID guidFromString(const char* text)
{
    GUID g;
    // Two braces, 32 hex digits and four dashes make 38 characters. Checking the length first
    // keeps every fixed offset below inside the text.
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}')
        return GUID();
    // Reads `digits` hex digits from offset `from`, in either case, most significant first: "FC5F"
    // goes 15, 252, 4037, 64607. On a bad digit `out` holds a partial value, so callers must give
    // up on false.
    auto hex = [&](int from, int digits, std::uint64_t& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[from + i];
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                return false;
            out = out * 16 + std::uint64_t(v);
        }
        return true;
    };
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return GUID();
    std::uint64_t v = 0;
    if (!hex(1, 8, v))
        return GUID();
    // Each field is exactly as wide as its digits, here 8 digits for 32 bits, so the casts lose
    // nothing.
    g.data1 = std::uint32_t(v);
    if (!hex(10, 4, v))
        return GUID();
    g.data2 = std::uint16_t(v);
    if (!hex(15, 4, v))
        return GUID();
    g.data3 = std::uint16_t(v);
    // Offsets of the last eight bytes, in text order; the step from 22 to 25 jumps the dash at 24.
    // In IUnknownId, offset 20 gives 0xC0 and offset 35 gives 0x46.
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(at[i], 2, v))
            return GUID();
        g.data4[i] = std::uint8_t(v);
    }
    return g;
}

void VariantInit(VARIANT* v)
{
    if (v)
        *v = VARIANT();
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_POINTER;
    *v = VARIANT();
    return S_OK;
}

void* CoTaskMemAlloc(std::size_t bytes)
{
    // The block is zeroed. A request for 0 bytes still gets one byte, so null means only that
    // memory ran out.
    return std::calloc(1, bytes ? bytes : 1);
}

void CoTaskMemFree(void* p)
{
    std::free(p);
}

// No count is kept and CoUninitialize does nothing, so the two need not be balanced here.
HRESULT CoInitialize(void*)
{
    return S_OK;
}

void CoUninitialize() {}

// Returns a null-terminated heap copy that the caller releases with SysFreeString. No length is
// stored with it, so the text ends at its first null character. Null comes back both for null
// input and when memory runs out.
BSTR SysAllocString(const char16_t* text)
{
    if (!text)
        return nullptr;
    std::size_t n = 0;
    while (text[n])
        ++n;
    auto* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    if (!out)
        return nullptr;
    // The extra unit is the terminator: for u"AB", n is 2 and three units are copied.
    std::memcpy(out, text, (n + 1) * sizeof(char16_t));
    return out;
}

void SysFreeString(BSTR text)
{
    std::free(text);
}

namespace ids {
// A mistyped literal still compiles and yields a default GUID, so the id would silently stop
// matching. Static initialisers in other source files must not rely on these constants, since the
// order between files is not fixed.
const CLSID MainClass = guidFromString("{4185D3A0-FC5F-42D8-8840-ED8E1D103C1F}");
const IID Main = guidFromString("{AAE0C833-BFE6-4594-984E-8B9FD48CA487}");
const IID ProbeCollection = guidFromString("{EAA864EC-F0B8-49EF-BF78-09B8379D0D62}");
const IID Probe = guidFromString("{264096B1-8393-4060-907B-917C395FF97C}");
const IID IUnknownId = guidFromString("{00000000-0000-0000-C000-000000000046}");
const IID Callback = guidFromString("{AD8F939C-689E-4EFA-B090-DC944274C7AC}");
const IID ScanConverter = guidFromString("{DD280DD5-674A-4837-9F03-9FDE77596599}");
const IID ScanConverterPlugin = guidFromString("{5B5DE697-183C-4B76-9DFB-4DB058C73E75}");
const IID Depth = guidFromString("{812D829E-9D55-406A-B89D-31A410839F87}");
const IID ViewArea = guidFromString("{0F5EAEE8-9C4E-4714-8F85-17D31CD25FC6}");
const IID SteeringAngle = guidFromString("{A0D966E1-6C45-44E3-9887-142DE307689A}");
const IID LineDensity = guidFromString("{118427F8-BAAC-4F29-B85C-DCFCD63573FE}");
const IID Focus = guidFromString("{53502AB7-C0FB-4B31-A4EB-23C092D6D13A}");
const IID Gain = guidFromString("{A18F0D3F-DD69-4BDE-8F26-4F54D67B57D0}");
const IID DynamicRange = guidFromString("{B3194B41-4E87-4787-8E79-25633A7596D9}");
const IID Power = guidFromString("{F23DC92E-60CB-4EAE-8CD1-BD729E8D785C}");
const IID Frequency = guidFromString("{53FCF15D-3C94-4AB3-9B8E-0CD67D733A24}");
const IID ImageEnhancement = guidFromString("{90C02711-657D-436C-B865-DA76E7B5EA76}");
const IID SpeckleReduction = guidFromString("{5B07F59F-E2B9-4045-9C23-BBAA62886078}");
const IID Rejection = guidFromString("{3FE7E792-42A5-45D1-B054-7BF47C67DBFB}");
const IID Tgc = guidFromString("{5AA2CBAF-30F9-4F20-A7F8-BB77A7C86D71}");
const IID ImageGeometry = guidFromString("{27C0A0A4-475B-423C-BF8B-82FC56AD7573}");
const IID LineGeometry = guidFromString("{EF1D6EDE-1AB3-429B-8348-6BEA1A43500E}");
const IID FrameAveraging = guidFromString("{3FD666AF-C2B5-4A5D-AFCA-30EDE03427E2}");
const IID Gate = guidFromString("{F81C0C94-B620-46EA-B6C3-5D10E4D7F06C}");
const IID Prf = guidFromString("{D37B8F18-417C-406B-8E5D-BAEC11623428}");
const IID SweepSpeed = guidFromString("{481482A0-B0E1-460E-92B9-3159ED9E2748}");
const IID Baseline = guidFromString("{F78B3D8F-F0D9-4129-A0C1-B9977577BEA2}");
const IID LineSelector = guidFromString("{3BFE461D-4240-40AC-B5FF-292A6C253A4C}");
const IID CorrectionAngle = guidFromString("{2BFE46DC-DD1A-42C8-8BDB-D034D5FA04DB}");
const IID Invert = guidFromString("{859BCBDB-015C-4439-9702-F0CB0FDF8059}");
const IID WallFilter = guidFromString("{6A62BE4A-23C3-4262-B1C6-C20933615E90}");
const IID Scale = guidFromString("{507BA161-F30F-4B86-9DB2-107B89841A0B}");
const IID SoundVolume = guidFromString("{17EBD173-3BBD-427C-9844-F274099B0562}");
const IID PwAngle = guidFromString("{3373936B-1232-4E94-9BA9-4565D736635D}");
} // namespace ids

} // namespace telemed
