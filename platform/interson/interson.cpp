#include "interson/interson_p.h"

namespace interson {

HWControls::HWControls() = default;

HWControls::~HWControls()
{
    SetNewHardButtonCallback(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().acquisition = Mode::None;
}

void HWControls::FindAllProbes(std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    if (!probesim::present())
        return;
    for (int i = 0; i < bus().profile.probeCount; ++i)
        names.push_back(i == 0 ? bus().profile.name : bus().profile.name + " #" + std::to_string(i + 1));
}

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

int HWControls::ValidDepth(int depthMm)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return std::clamp(depthMm, 1, bus().profile.maxDepthMm);
}

std::int8_t HWControls::GetDefaultCfmGain()
{
    return 5;
}

void HWControls::SetNewHardButtonCallback(HardButtonCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(bus().buttonLock);
    bus().button = callback;
    bus().buttonContext = context;
}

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

std::string IntersonClass::Version()
{
    return "2.6.0";
}

} // namespace interson
