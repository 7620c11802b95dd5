#pragma once

// What the SDK stand-in's parts share: the simulated probe on the bus and
// the scan converter's state. Private to platform/interson.

#include "interson/interson.h"
#include "interson/intersonsim.h"

#include "probesim/probesim.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace interson {

namespace detail {

inline constexpr int kLines = 512;     // lines per frame of the read-out
inline constexpr int kSamples = 1024;  // samples along each line
inline constexpr int kTgcPoints = 8;

enum class Mode { None, B, Cfm, Rf };

struct Bus
{
    std::mutex lock;
    sim::Profile profile;
    int gain = 0;
    int gainSends = 0;
    std::pair<int, int> highVoltage{0, 0};
    int highVoltageSends = 0;
    int dynamic = 0;
    int cfmGain = 0;
    int frequencyFocusSends = 0;
    Mode acquisition = Mode::None;
    std::function<void()> hardInitHook;
    long long delivered = 0;
    std::weak_ptr<Container::State> container;
    probesim::Heart heart;

    std::mutex buttonLock;  // held while the button callback runs
    HardButtonCallback button = nullptr;
    void* buttonContext = nullptr;
};

inline Bus& bus()
{
    static Bus b;
    return b;
}

inline double secondsNow()
{
    using clock = std::chrono::steady_clock;
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}


} // namespace detail

using namespace detail;

struct Container::State
{
    std::mutex callbackLock;  // held while a frame callback runs
    NewImageCallback image = nullptr;
    NewImageCallback cfm = nullptr;
    NewImageCallback rf = nullptr;
    void* imageContext = nullptr;
    void* cfmContext = nullptr;
    void* rfContext = nullptr;
    Mode readOut = Mode::None;
    // The last frame callback registered, for a frame that comes late.
    NewImageCallback late = nullptr;
    void* lateContext = nullptr;

    std::mutex geometryLock;
    int depthMm = 40;
    int width = 512;
    int height = 512;
    int angle = 0;
    bool doubler = false;
    bool compound = false;
    bool cfmOn = false;
    int frameAvg = 0;
    std::int8_t tgc[kTgcPoints] = {};
    std::vector<int> rowSample;    // per output row: the sample
    std::vector<int> columnLine;   // per output column: the left line
    std::vector<int> columnWeight; // and the right line's weight, of 256
    double velocityCmS = 0.0;
    double lumenTopMm = 0.0;
    double lumenBottomMm = 0.0;

    std::vector<std::uint8_t> raw = std::vector<std::uint8_t>(static_cast<std::size_t>(kLines) * kSamples);
    probesim::Ticker ticker;

    ~State() { ticker.stop(); }

    void layout()
    {
        rowSample.resize(height);
        for (int y = 0; y < height; ++y)
            rowSample[y] = static_cast<int>(static_cast<long long>(y) * kSamples / height);
        columnLine.resize(width);
        columnWeight.resize(width);
        for (int x = 0; x < width; ++x) {
            const int pos = width > 1 ? x * (kLines - 1) * 256 / (width - 1) : 0;
            columnLine[x] = std::min(pos / 256, kLines - 2);
            columnWeight[x] = pos - columnLine[x] * 256;
        }
    }

    // One read-out frame through the callback of the running read-out (or,
    // `late`, through the last one registered, stopped or not).
    bool deliver(double seconds, bool lateFrame = false)
    {
        Bus& b = bus();
        probesim::BScene scene;
        Mode acquisition;
        {
            std::lock_guard<std::mutex> guard(b.lock);
            acquisition = b.acquisition;
            scene.gain = std::clamp(50 + b.gain * 50 / 127, 0, 100);
            scene.dynamicRange = b.dynamic > 0 ? b.dynamic : 60;
        }
        std::lock_guard<std::mutex> guard(callbackLock);
        NewImageCallback callback = nullptr;
        void* context = nullptr;
        if (readOut == Mode::B && acquisition == Mode::B) {
            callback = image;
            context = imageContext;
        } else if (readOut == Mode::Cfm && acquisition == Mode::Cfm) {
            callback = cfm;
            context = cfmContext;
        } else if (readOut == Mode::Rf && acquisition == Mode::Rf) {
            callback = rf;
            context = rfContext;
        }
        if (lateFrame) {
            callback = late;
            context = lateContext;
        }
        if (!callback)
            return false;
        {
            std::lock_guard<std::mutex> g(geometryLock);
            scene.depthMm = depthMm;
        }
        // The raw frame: samples down, lines across.
        probesim::renderB(raw.data(), kLines, kSamples, kLines, seconds, b.heart, scene);
        {
            std::lock_guard<std::mutex> g(geometryLock);
            const probesim::ArteryState artery = b.heart.at(seconds);
            velocityCmS = artery.velocityCmS;
            lumenTopMm = scene.centreDepthMm - artery.diameterMm / 2.0;
            lumenBottomMm = scene.centreDepthMm + artery.diameterMm / 2.0;
        }
        callback(raw.data(), context);
        std::lock_guard<std::mutex> g(b.lock);
        ++b.delivered;
        return true;
    }
};

} // namespace interson
