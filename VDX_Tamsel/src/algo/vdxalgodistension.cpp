#include "vdxalgodistension.h"

#include <cfloat>
#include <cmath>

VDXAlgoDistension::VDXAlgoDistension(QObject *parent) : QObject(parent) {}

VDXAlgoDistension::~VDXAlgoDistension() = default;

void VDXAlgoDistension::reset(double fps)
{
    m_available = false;
    m_diameters.clear();
    m_times.clear();
    if (fps >= 400)
        m_window = 360;
    else if (fps > 0)
        m_window = std::uint32_t(0.9 * fps);
    else
        m_window = 0; // also for NaN
    m_halfSpan = m_window > 0 ? double(m_window / 2) / fps : 0.0;
}

void VDXAlgoDistension::addSample(float diameter, double time)
{
    m_available = false;
    if (m_diameters.empty()) {
        // The first sample fills the window; its times of 0 never form a
        // pair, so real samples must refill it first.
        m_diameters.assign(m_window, diameter);
        m_times.assign(m_window, 0.0);
        return;
    }
    for (std::size_t i = m_diameters.size() - 1; i > 0; --i) {
        m_diameters[i] = m_diameters[i - 1];
        m_times[i] = m_times[i - 1];
    }
    m_diameters[0] = diameter;
    m_times[0] = time;

    float minimum = FLT_MAX;
    std::size_t minIndex = m_diameters.size();
    for (std::size_t i = 0; i < m_diameters.size(); ++i) {
        if (m_diameters[i] < minimum) {
            minimum = m_diameters[i];
            minIndex = i;
        }
    }
    const std::size_t middle = m_window / 2;
    if (minIndex != middle)
        return;
    // The systole is looked for within half a window's time after the foot:
    // where frames were lost, the newer half's samples reach further and
    // could offer the next cycle's systole.
    const double minTime = m_times[minIndex];
    float maximum = 0;
    double maxTime = 0;
    for (std::size_t i = 0; i < middle; ++i) {
        if (m_times[i] > minTime + m_halfSpan + 1e-9)
            continue;
        if (m_diameters[i] > maximum) {
            maximum = m_diameters[i];
            maxTime = m_times[i];
        }
    }
    // A minimum still among the first sample's copies (time 0) is no foot:
    // with a first sample at a low, the copies' first one reaches the middle
    // once half a window of real samples has come in, and the pair would put
    // a foot at 0 s, where no frame lies.
    if (!(maxTime > 0) || !(minTime > 0) || !(minTime < maxTime))
        return;
    m_timeLocalMin = minTime;
    m_localMin = minimum;
    m_timeLocalMax = maxTime;
    m_localMax = maximum;
    m_available = true;
}
