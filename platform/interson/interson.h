#pragma once

// The Interson USB probe SDK as the driver uses it: the probe hardware
// (HWControls), the scan converter with its read-out (Container) and the SDK
// version (IntersonClass). Our own stand-in over the simulated scanner; frame
// and button callbacks come on the SDK's own threads.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace interson {

// A raw frame of the read-out and the context registered with it.
using NewImageCallback = void (*)(unsigned char* raw, void* context);
// The probe's hardware button was pressed.
using HardButtonCallback = void (*)(void* context);

class HWControls
{
public:
    HWControls();
    ~HWControls();
    HWControls(const HWControls&) = delete;
    HWControls& operator=(const HWControls&) = delete;

    void FindAllProbes(std::vector<std::string>& names);
    void FindMyProbe(int index);
    std::uint16_t GetProbeID();
    void GetFrequency(std::vector<int>& frequencies);
    void GetFocus(std::vector<int>& focusDepthsMm);
    std::vector<int> GetPRF();
    bool EnableDoubler();
    bool EnableCompound();
    bool SendHighVoltage(std::uint8_t power, std::uint8_t cfmPower);
    bool EnableHighVoltage();
    bool SendDynamic(std::uint8_t value);
    bool SendGain(std::int8_t value);
    int GetLinesPerArray();
    int ValidDepth(int depthMm);
    std::int8_t GetDefaultCfmGain();
    void SetNewHardButtonCallback(HardButtonCallback callback, void* context);
    bool SetFrequencyAndFocus(std::uint8_t frequencyIdx, std::uint8_t focusIdx, int angle);
    void UpdateCfmPrf(int depthMm, int prf, int lines);
    void UpdateCfmGain(std::int8_t value);
    bool StartBmode();
    bool StartCFMmode();
    bool StartRFmode();
    bool StopAcquisition();
    int GetProbeFrameRate();
    std::string GetProbeSerialNumber();
    std::string ReadFPGAVersion();

private:
    int m_selected = -1;
};

class Container
{
public:
    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    void SetHWControls(HWControls* hw);
    // 1 when the converter is set up for the depth (mm), size and angle.
    int HardInitScanConverter(int depthMm, int width, int height, int angle, int reserved);
    void SetDoubler(bool on);
    void SetCompound(bool on);
    void SetFrameAvg(int n);
    void enableCFM(bool on);
    void SetNewImageCallback(NewImageCallback callback, void* context);
    void SetNewCFMImageCallback(NewImageCallback callback, void* context);
    void SetNewRFImageCallback(NewImageCallback callback, void* context);
    void StartReadScan();
    void StartCFMReadScan();
    void StartRFReadScan();
    void StopReadScan();
    // Converts a raw frame into `pixels`: 32-bit ARGB, width x height of the
    // converter's set-up, rows width * 4 bytes apart.
    void GetImage(unsigned char* raw, unsigned char* pixels);
    bool GetScanOn();
    bool isCFMEnabled();
    bool GetRFData();
    int GetFrameAvg();
    double GetMmPerPixel();
    int GetZeroOfYScale();
    double GetTrueDepth();
    int getNumTgcPoints();
    int getTgcValue(int i);
    void setTgcValue(int i, std::int8_t value);
    int getTgcPointPosition(int i);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

class IntersonClass
{
public:
    std::string Version();
};

} // namespace interson
