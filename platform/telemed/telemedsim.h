#pragma once

// The simulated scanner behind the SDK stand-in, as tests and the suite's
// installation switch reach it. Without a present scanner (probesim) the probe
// collection is empty.

#include "telemed/telemed.h"

#include <cstdint>
#include <vector>

namespace telemed::sim {

// What the next SDK object finds; reset() brings back these defaults.
struct Profile
{
    int probeCount = 1;          // probes on the bus while the scanner is present
    bool bPlusPw = true;         // whether scan mode 7 exists
    bool streaming = true;       // the scanner's thread delivers while running
    double frameRate = 30.0;
    bool formatMissing = false;  // the plug-in hands out a media type without format block
};
void setProfile(const Profile& profile);
Profile profile();
void reset();

// Leaves a control out of what the data view hands out.
void setControlMissing(const IID& iid, int mode, bool missing);

// On the SDK object alive now (false when there is none): a value control's
// current value and its list of allowed values.
bool setControlValue(const IID& iid, int mode, int value);
bool setControlValues(const IID& iid, int mode, const std::vector<int>& values);
int controlValue(const IID& iid, int mode);
// Calls made to a control's setter since the object was made.
int controlWrites(const IID& iid, int mode);
int focusStateWrites();

// Renders and delivers one frame of each registered stream on the calling
// thread at `seconds`, as the scanner's thread does while running.
bool deliverFrames(double seconds);
// Hands `buffer` to the callback of stream `mode` (1 or 4) with the given
// format, as a delivery of the scanner would.
bool deliverRaw(int mode, int width, int height, int bits, std::uint8_t* buffer, int length);

// SDK objects alive (main objects, views, controls, mixers, collections).
int liveObjects();
// Frames delivered by the scanner's thread since the SDK object was made.
long long deliveredFrames();

} // namespace telemed::sim
