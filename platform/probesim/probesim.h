#pragma once

// The simulated ultrasound scanner shared by the probe stand-ins. It images a
// longitudinal section of a common carotid artery whose diameter pulses with
// the heart rate (intima-media layers, speckle, depth and gain), and keeps a
// PW Doppler spectrum that scrolls with systolic peaks and a sweep gap. The
// scanner is present only while the installation switches it on.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace probesim {

// Whether a simulated scanner is plugged in. Off by default.
void setPresent(bool present);
bool present();

// The artery at a moment: the heart's phase in [0, 1), the lumen diameter in
// millimetres and the peak flow velocity in cm/s.
struct ArteryState
{
    double phase = 0.0;
    double diameterMm = 0.0;
    double velocityCmS = 0.0;
};

struct Heart
{
    double rateBpm = 72.0;
    double meanDiameterMm = 6.4;
    double distensionMm = 0.6;
    double systolicCmS = 95.0;
    double diastolicCmS = 22.0;

    ArteryState at(double seconds) const;
};

// What the B image shows.
struct BScene
{
    double depthMm = 40.0;   // depth of the bottom row
    int gain = 100;          // 0 .. 100
    int dynamicRange = 60;   // dB; lower is harsher contrast
    double centreDepthMm = 16.0;
};

// Renders one 8-bit grey B frame of `width` x `height` pixels into `dst`,
// rows `stride` bytes apart, at time `seconds`.
void renderB(std::uint8_t* dst, int width, int height, int stride, double seconds,
             const Heart& heart, const BScene& scene);

struct PwScene
{
    int gain = 100;              // 0 .. 100
    int baseline = 0;            // steps of a tenth of the height above 80 %
    int prfHz = 2200;            // sets the velocity scale
    int sweepSpeed = 50;         // columns per second = width / 4 at 50
    bool invert = false;
};

// The scrolling spectrum: 32-bit pixels (blue, green, red, alpha) whose
// columns are written as time passes, with a black gap ahead of the cursor.
class PwSweep
{
public:
    void resize(int width, int height);
    void advance(double seconds, const Heart& heart, const PwScene& scene);
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::uint32_t* pixels() const { return m_pixels.data(); }
    std::size_t bytes() const { return m_pixels.size() * 4; }

private:
    void renderColumn(int x, double seconds, const Heart& heart, const PwScene& scene);

    int m_width = 0;
    int m_height = 0;
    double m_cursor = 0.0;
    double m_lastSeconds = -1.0;
    std::vector<std::uint32_t> m_pixels;
};

// A thread that calls `tick(seconds since start)` at a fixed rate until
// stopped. Late ticks are not repeated: the next one is due one period later.
class Ticker
{
public:
    ~Ticker();
    void start(double fps, std::function<void(double)> tick);
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

} // namespace probesim
