/*
 * Lets a caller steer and observe the simulated probe. Settings and counters are read and written
 * under the bus lock, while frames and button presses run on a short-lived thread that is joined
 * before the call returns. A frame goes to the newest living converter through its deliver().
 */
#include "interson/interson_p.h"

namespace interson {

namespace sim {

void setProfile(const Profile& profile)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().profile = profile;
}

Profile profile()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().profile;
}

// Does not stop an acquisition or clear the button callback; those stay until HWControls changes
// them.
void reset()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    Bus& b = bus();
    b.profile = Profile();
    b.gain = b.gainSends = b.dynamic = b.cfmGain = b.highVoltageSends = b.frequencyFocusSends = 0;
    b.highVoltage = {0, 0};
    b.hardInitHook = nullptr;
    b.delivered = 0;
}

int lastGain()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().gain;
}

int gainSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().gainSends;
}

std::pair<int, int> lastHighVoltage()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().highVoltage;
}

int highVoltageSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().highVoltageSends;
}

int lastDynamic()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().dynamic;
}

int lastCfmGain()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().cfmGain;
}

int frequencyFocusSends()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().frequencyFocusSends;
}

// Gives 0 both for an index outside 0..7 and when no converter is alive.
int tgcValue(int i)
{
    std::shared_ptr<Container::State> state;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        state = bus().container.lock();
    }
    return state && i >= 0 && i < kTgcPoints ? state->tgc[i] : 0;
}

void setDuringHardInit(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(bus().lock);
    bus().hardInitHook = std::move(hook);
}

namespace {
bool deliverOnSdkThread(bool late)
{
    std::shared_ptr<Container::State> state;
    {
        std::lock_guard<std::mutex> guard(bus().lock);
        state = bus().container.lock();
    }
    if (!state)
        return false;
    bool delivered = false;
    // The join below makes it sound to capture locals by reference and to read the result
    // afterwards.
    std::thread sdk([&] { delivered = state->deliver(secondsNow(), late); });
    sdk.join();
    return delivered;
}
} // namespace

bool deliverFrame()
{
    return deliverOnSdkThread(false);
}

bool deliverLateFrame()
{
    return deliverOnSdkThread(true);
}

// Returns after the callback has finished; without a registered one nothing happens.
void pressButton()
{
    std::thread sdk([] {
        std::lock_guard<std::mutex> guard(bus().buttonLock);
        if (bus().button)
            bus().button(bus().buttonContext);
    });
    sdk.join();
}

// Late frames count too, as they pass through the same deliver().
long long deliveredFrames()
{
    std::lock_guard<std::mutex> guard(bus().lock);
    return bus().delivered;
}

} // namespace sim

} // namespace interson
