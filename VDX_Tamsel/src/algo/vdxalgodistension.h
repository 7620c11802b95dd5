#pragma once

#include <QObject>

#include <cstdint>
#include <deque>

// Window over the last 0.9 s of smoothed diameters that reports a diastole
// (the smallest value of the 0.9 s around it, once the newer half of that
// span has come in) and the systole that follows it (the largest value
// within half a window's time after the diastole). The window goes by the
// samples' times, not by their count: where frames were lost, a count of
// samples spans more time than the window and its middle is not its middle.
class VDXAlgoDistension : public QObject
{
    Q_OBJECT

public:
    explicit VDXAlgoDistension(QObject *parent = nullptr);
    ~VDXAlgoDistension() override;

    void reset(double fps);
    void addSample(float diameter, double time);

    bool available() const { return m_available; }
    double timeLocalMin() const { return m_timeLocalMin; }
    double localMin() const { return m_localMin; }
    double timeLocalMax() const { return m_timeLocalMax; }
    double localMax() const { return m_localMax; }
    // Frames the window holds at its frame rate when none is lost.
    std::uint32_t window() const { return m_window; }

private:
    struct Sample
    {
        float diameter;
        double time;
    };

    bool takePair(std::size_t candidate);

    std::deque<Sample> m_samples;    // oldest first
    std::size_t m_nextCandidate = 0; // first sample not yet judged as a diastole
    bool m_first = true;             // the next sample is the first since the reset
    std::uint32_t m_window = 0;
    double m_halfSpan = 0;  // seconds of the window's newer half at its frame rate
    double m_olderSpan = 0; // seconds of the window's older half
    double m_slack = 0;     // half a frame interval: the timestamps' jitter
    bool m_available = false;
    double m_timeLocalMin = 0;
    double m_localMin = 0;
    double m_timeLocalMax = 0;
    double m_localMax = 0;
};
