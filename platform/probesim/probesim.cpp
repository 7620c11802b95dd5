/*
 * Provides the simulated scanner's presence flag, the model of the pulsing artery and the thread
 * that paces ticks. Heart::at computes everything from the time alone, so moments may be asked for
 * in any order. Ticker::start first stops the previous worker; stop and the worker then meet in
 * m_stop, guarded by m_lock, and m_wake cuts the wait short.
 */
#include "probesim/probesim.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace probesim {

namespace {

std::atomic<bool>& presentFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Distension over one beat, 0 at end-diastole and 1 at its systolic peak,
// with the dicrotic notch on the way down.
double distension(double phase)
{
    if (phase < 0.05)
        return 0.0;
    if (phase < 0.2)
        return smoothstep(0.05, 0.2, phase);
    // The fall starts at 1, where the rise ended. By phase 1 the linear term outweighs it (0.026 -
    // 0.08), so the clamp lets the next beat start from 0.
    const double fall = std::exp(-(phase - 0.2) / 0.22);
    const double notch = 0.08 * std::exp(-std::pow((phase - 0.42) / 0.04, 2.0));
    return std::max(0.0, fall + notch - (phase - 0.2) * 0.1);
}

} // namespace

void setPresent(bool present)
{
    presentFlag().store(present);
}

bool present()
{
    return presentFlag().load();
}

ArteryState Heart::at(double seconds) const
{
    ArteryState s;
    const double beats = seconds * rateBpm / 60.0;
    s.phase = beats - std::floor(beats);
    // With the default heart this swings from 6.1 mm at rest to 6.7 mm at the peak.
    s.diameterMm = meanDiameterMm - distensionMm / 2.0 + distensionMm * distension(s.phase);
    const double diastole = diastolicCmS * (1.0 - 0.3 * s.phase);
    const double systole = (systolicCmS - diastolicCmS) * std::exp(-std::pow((s.phase - 0.12) / 0.045, 2.0));
    const double second = 0.2 * (systolicCmS - diastolicCmS) * std::exp(-std::pow((s.phase - 0.32) / 0.04, 2.0));
    s.velocityCmS = diastole + systole + second;
    return s;
}

Ticker::~Ticker()
{
    stop();
}

void Ticker::start(double fps, std::function<void(double)> tick)
{
    stop();
    if (fps <= 0.0 || !tick)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = false;
    }
    m_thread = std::thread([this, fps, tick = std::move(tick)] {
        using clock = std::chrono::steady_clock;
        const auto begin = clock::now();
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        auto due = begin + period;
        std::unique_lock<std::mutex> guard(m_lock);
        while (!m_stop) {
            if (m_wake.wait_until(guard, due, [this] { return m_stop; }))
                break;
            // The tick runs unlocked, so that stop can set m_stop during a long one.
            guard.unlock();
            const auto now = clock::now();
            tick(std::chrono::duration<double>(now - begin).count());
            due += period;
            // At 10 fps, a tick due at 100 ms that wakes at 350 ms makes the next due at 450 ms,
            // not 200 ms.
            if (due < now)
                due = now + period;
            guard.lock();
        }
    });
}

void Ticker::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // A tick may call stop itself: a thread cannot join itself, so the loop ends once that tick
    // returns.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace probesim
