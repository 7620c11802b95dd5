#pragma once

// The simulated probe behind the Interson SDK stand-in, as tests reach it.
// Without a present scanner (probesim) no probe is found.

#include "interson/interson.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace interson::sim {

// What the next HWControls finds; reset() brings back these defaults.
struct Profile
{
    int probeCount = 1;
    std::uint16_t probeId = 512;
    std::string name = "GP-3.5 MHz";
    double frameRate = 30.0;
    bool streaming = true;            // the SDK's thread delivers while reading out
    bool rfData = false;              // the converter reports RF data
    int maxDepthMm = 200;             // deepest depth the probe accepts (ValidDepth)
    int hardInitResult = 1;
    bool highVoltageRefused = false;
    bool enableHighVoltageRefused = false;
    bool dynamicRefused = false;
    bool frequencyFocusRefused = false;
    bool startRefused = false;
    bool noGeometry = false;          // the converter reports 0 mm per pixel
};
void setProfile(const Profile& profile);
Profile profile();
void reset();

// What the probe was last sent, and how often.
int lastGain();
int gainSends();
std::pair<int, int> lastHighVoltage();
int highVoltageSends();
int lastDynamic();
int lastCfmGain();
int frequencyFocusSends();
// The SDK's value of TGC point i on the newest scan converter.
int tgcValue(int i);
// Runs `hook` inside the next scan-converter set-ups (on the caller's
// thread); empty: none.
void setDuringHardInit(std::function<void()> hook);
// Delivers one frame through the registered image callback on an SDK thread
// and waits until it returned; false when no read-out is running.
bool deliverFrame();
// Delivers one frame through the last image callback registered, even after
// it was cleared, as a read-out may still do just after it was stopped;
// false when none was ever registered.
bool deliverLateFrame();
// Presses the probe's hardware button (the callback runs on an SDK thread).
void pressButton();
// Frames handed to image callbacks since reset().
long long deliveredFrames();

} // namespace interson::sim
