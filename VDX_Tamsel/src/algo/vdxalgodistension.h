#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

// Window over the last 0.9 s of smoothed diameters that reports a diastole
// (the window's smallest value, once it sits in the window's middle) and the
// systole that follows it (the largest value of the newer half within half a
// window's time of the diastole).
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
    std::uint32_t window() const { return m_window; }

private:
    std::vector<float> m_diameters; // index 0 is the newest
    std::vector<double> m_times;
    std::uint32_t m_window = 0;
    double m_halfSpan = 0; // seconds of the window's newer half at its frame rate
    bool m_available = false;
    double m_timeLocalMin = 0;
    double m_localMin = 0;
    double m_timeLocalMax = 0;
    double m_localMax = 0;
};
