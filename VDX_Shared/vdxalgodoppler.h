#pragma once

#include "roiint.h"

#include "plugin/framebgra.h"

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

// Traces the envelope of a pulsed-wave Doppler spectrum inside a region of the
// frame: per column the outermost spectrum pixel above or below the zero line,
// the systolic, negative and end-diastolic peaks of the trace, rolling means of
// the positive and negative velocity, the sweep line of a scrolling display
// and the half-screen velocity buffers the screens append to their trace.
//
// Not thread-safe: the owning plug-in serialises every call.
class VDXAlgoDoppler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pwdContour READ pwdContour CONSTANT)
    Q_PROPERTY(QVariantList pwdBuffer READ pwdBuffer CONSTANT)
    Q_PROPERTY(QVariantList pwdExtraBuffer READ pwdExtraBuffer CONSTANT)
    Q_PROPERTY(QVariantList peakPos READ peakPos CONSTANT)
    Q_PROPERTY(QVariantList peakNeg READ peakNeg CONSTANT)
    Q_PROPERTY(QVariantList peakED READ peakED CONSTANT)
    Q_PROPERTY(float meanVelPos READ meanVelPos CONSTANT)
    Q_PROPERTY(float meanVelNeg READ meanVelNeg CONSTANT)
    Q_PROPERTY(float maxVel READ maxVel CONSTANT)
    Q_PROPERTY(float minVel READ minVel CONSTANT)
    Q_PROPERTY(float edVel READ edVel CONSTANT)
    Q_PROPERTY(QVariantList zeroLine READ zeroLine CONSTANT)
    Q_PROPERTY(QVariantList updateLine READ updateLine CONSTANT)

public:
    static constexpr int kHistoryLength = 25;

    explicit VDXAlgoDoppler(QObject *parent = nullptr);
    ~VDXAlgoDoppler() override;

    void reset();
    void clearResults();
    void clearPeakBuffers();
    void restartPwVelocityBuffer();
    void clearRoi();
    void setRoi(const ROI_int &roi);
    const ROI_int &roi() const { return m_roi; }
    // x: pixels per second along the sweep, y: pixels per cm/s.
    void setCalibration(const QPointF &calibration);
    int setThreshold(int threshold);
    int threshold() const { return m_threshold; }

    void estimateThreshold(const ImageBGRA &image);
    void computeDoppler(const ImageBGRA &image);
    QVariantMap resultsMap();

    void setZeroLine(float row);
    void resetZeroLine();
    void moveZeroLineUp();
    void moveZeroLineDown();
    bool isZeroLineSet() const { return m_zeroLine >= 0; }
    float zeroLinePosition() const { return m_zeroLine; }

    QVariantList pwdContour() const { return m_pwdContour; }
    QVariantList pwdBuffer() const { return m_pwdBuffer; }
    QVariantList pwdExtraBuffer() const { return m_pwdExtraBuffer; }
    QVariantList peakPos() const { return m_peakPos; }
    QVariantList peakNeg() const { return m_peakNeg; }
    QVariantList peakED() const { return m_peakED; }
    float meanVelPos() const { return m_meanVelPos; }
    float meanVelNeg() const { return m_meanVelNeg; }
    float maxVel() const { return m_maxVel; }
    float minVel() const { return m_minVel; }
    float edVel() const { return m_edVel; }
    QVariantList zeroLine() const { return m_zeroLineEnds; }
    QVariantList updateLine() const { return m_updateLineEnds; }

private:
    struct TraceSums
    {
        int positive = 0;
        int negative = 0;
    };

    bool calibrationUsable() const;
    TraceSums traceEnvelope(const ImageBGRA &image);
    void findPeaks(bool measurable);
    float endDiastolicSearch(int peakColumn, int from, int to, bool &found);
    void locateSweepLine(const ImageBGRA &image);
    void fillHalfScreenBuffers();
    void deliver(QVariantList &buffer, int from, int to) const;
    void deliverHalf(int from, int to, const char *skipped, const char *delivered);
    void updateRollingMeans(const TraceSums &sums, bool measurable);

    // Published results.
    QVariantList m_pwdContour;
    QVariantList m_pwdBuffer;
    QVariantList m_pwdExtraBuffer;
    QVariantList m_peakPos;
    QVariantList m_peakNeg;
    QVariantList m_peakED;
    float m_meanVelPos;
    float m_meanVelNeg;
    float m_maxVel;
    float m_minVel;
    float m_edVel;
    QVariantList m_zeroLineEnds;
    QVariantList m_updateLineEnds;

    double m_timeCalibration = 0;
    double m_velocityCalibration = 0;
    ROI_int m_roi;
    std::vector<float> m_profile;
    int m_threshold = 0;
    bool m_automaticThreshold = true;
    float m_zeroLine = -1;
    float m_updatePosition = -1;
    float m_previousUpdatePosition = -1;
    float m_firstUpdatePosition = -1;
    bool m_rightHalfPending = true;
    bool m_leftHalfPending = true;
    std::vector<float> m_positiveHistory;
    std::vector<float> m_negativeHistory;
};
