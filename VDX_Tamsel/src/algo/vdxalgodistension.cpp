#include "vdxalgodistension.h"

#include <cmath>

namespace {

// Frames lost beside a diastole that still leave it one: a single frame,
// which the smoothing bridges. Where more are lost the foot may lie among
// them, and the sample beside them is only the lowest one seen.
constexpr double kNeighbourIntervals = 2.5;

} // namespace

VDXAlgoDistension::VDXAlgoDistension(QObject *parent) : QObject(parent) {}

VDXAlgoDistension::~VDXAlgoDistension() = default;

void VDXAlgoDistension::reset(double fps)
{
    m_available = false;
    m_samples.clear();
    m_nextCandidate = 0;
    m_first = true;
    if (fps >= 400)
        m_window = 360;
    else if (fps > 0)
        m_window = std::uint32_t(0.9 * fps);
    else
        m_window = 0; // also for NaN
    m_halfSpan = m_window > 0 ? double(m_window / 2) / fps : 0.0;
    // An even window has one sample fewer before its middle than after it.
    m_olderSpan = m_window > 0 ? double(m_window - 1 - m_window / 2) / fps : 0.0;
    m_slack = m_window > 0 ? 0.5 / fps : 0.0;
}

void VDXAlgoDistension::addSample(float diameter, double time)
{
    m_available = false;
    if (m_window == 0 || !std::isfinite(time))
        return;
    // A sample not later than the last one has no place in the window.
    if (!m_samples.empty() && !(time > m_samples.back().time))
        return;
    m_samples.push_back({diameter, time});
    if (m_first) {
        // The first sample has nothing before it: it is no foot.
        m_first = false;
        m_nextCandidate = 1;
    }
    // Each sample is judged once, when the newer half of its window has come
    // in; after lost frames several may be due, and the first pair found is
    // reported now, the others with the next samples.
    while (m_nextCandidate < m_samples.size() && m_samples[m_nextCandidate].time + m_halfSpan - m_slack <= time) {
        const std::size_t candidate = m_nextCandidate++;
        if (takePair(candidate)) {
            m_available = true;
            break;
        }
    }
    // Only the older half of the next candidate's window is kept.
    const double keepFrom = m_nextCandidate < m_samples.size() ? m_samples[m_nextCandidate].time - m_olderSpan - m_slack
                                                               : time - m_olderSpan - m_slack;
    while (m_samples.size() > 1 && m_nextCandidate > 1 && m_samples[1].time < keepFrom) {
        m_samples.pop_front();
        --m_nextCandidate;
    }
}

bool VDXAlgoDistension::takePair(std::size_t candidate)
{
    const Sample c = m_samples[candidate];
    const double gapLimit = kNeighbourIntervals * 2.0 * m_slack;
    if (candidate == 0 || c.time - m_samples[candidate - 1].time > gapLimit)
        return false;
    if (candidate + 1 >= m_samples.size() || m_samples[candidate + 1].time - c.time > gapLimit)
        return false;
    // The smallest of the window; of equal values the newest one.
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const Sample &s = m_samples[i];
        if (i == candidate || s.time < c.time - m_olderSpan - m_slack || s.time > c.time + m_halfSpan + m_slack)
            continue;
        if (i < candidate ? s.diameter < c.diameter : s.diameter <= c.diameter)
            return false;
    }
    // The systole is looked for within half a window's time after the foot:
    // where frames were lost, later samples reach further and could offer
    // the next cycle's systole. Of equal values the newest one.
    float maximum = 0;
    double maxTime = 0;
    for (std::size_t i = candidate + 1; i < m_samples.size(); ++i) {
        const Sample &s = m_samples[i];
        if (s.time > c.time + m_halfSpan + 1e-9)
            break;
        if (s.diameter >= maximum && s.diameter > 0) {
            maximum = s.diameter;
            maxTime = s.time;
        }
    }
    if (!(maxTime > c.time))
        return false;
    m_timeLocalMin = c.time;
    m_localMin = c.diameter;
    m_timeLocalMax = maxTime;
    m_localMax = maximum;
    return true;
}
