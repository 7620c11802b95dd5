#pragma once

#include "roiint.h"
#include "vdxalgodiameterinit.h"

#include "plugin/framebgra.h"

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <vector>

class VDXGraphValues;

// Follows the near and the far wall of an artery seen lengthwise in B-mode,
// frame after frame, inside the tracking region: the instant and the mean
// lumen diameter in millimetres, both wall contours (20 points each) and the
// two ends of the diameter segment. The first frame after reinit() finds the
// walls with the wall-pair initialisation; every later frame starts from the
// walls predicted by the previous ones and refines them with local contrast
// centroids and line fits.
//
// Not thread-safe: the owning plug-in serialises process() and
// setMeanBuffer() with its frame mutex.
class VDXAlgoDiameterBar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList contour1 READ contour1 CONSTANT)
    Q_PROPERTY(QVariantList contour2 READ contour2 CONSTANT)
    Q_PROPERTY(float meanDiameter READ meanDiameter CONSTANT)
    Q_PROPERTY(float currDiameter READ currDiameter CONSTANT)
    Q_PROPERTY(QPointF fwCentral READ fwCentral CONSTANT)
    Q_PROPERTY(QPointF nwCentral READ nwCentral CONSTANT)

public:
    static constexpr int kPoints = 20;
    static constexpr int kBufferLength = 100;

    // x1, y1, x2, y2 of a wall's start line.
    using Line = std::array<double, 4>;

    explicit VDXAlgoDiameterBar(QObject *parent = nullptr);
    ~VDXAlgoDiameterBar() override;

    void process(const ImageBGRA &image);
    void setCalibration(float pixelsPerMm);
    float calibration() const { return m_calibration; }
    void reinit();
    bool initPending() const { return m_initPending; }
    void setRoi(const ROI_int &roi) { m_roi = roi; }
    const ROI_int &roi() const { return m_roi; }
    void clearRoi() { m_roi = ROI_int(); }
    // Moves the region vertically so that its centre lies midway between the
    // diameter's two ends.
    void recenterRoi();
    // Replaces the diameter buffer by these diameters (mm); any length.
    void setMeanBuffer(const QVariantList &valuesMm);
    int meanBufferLength() const { return int(m_diameterBuffer.size()); }
    // The running mean of a diameter series at a time: the valid samples of
    // the 100 frames up to it; missing when there is none.
    static double currentMeanDiameter(VDXGraphValues *series, double time);
    void clearResults();
    QVariantMap resultsMap() const;

    QVariantList contour1() const { return m_contour1; }
    QVariantList contour2() const { return m_contour2; }
    float meanDiameter() const { return m_meanDiameter; }
    float currDiameter() const { return m_currDiameter; }
    QPointF fwCentral() const { return m_fwCentral; }
    QPointF nwCentral() const { return m_nwCentral; }

    int bigWindow() const { return m_bigWindow; }
    int smallWindow() const { return m_smallWindow; }
    const std::vector<float> &bigMeanKernel() const { return m_bigMeanKernel; }
    const Line &nearLine() const { return m_nearLine; }
    const Line &farLine() const { return m_farLine; }

    // The centroid of local contrast around an integer point, as an offset
    // from it; the window must lie inside the image.
    static cv::Point2f localAbsoluteMoment(const ImageBGRA &image, const cv::Point &p, int side,
                                           const std::vector<float> &meanKernel,
                                           const std::vector<float> &weightKernel);
    // An n x n disc Gaussian of the given sigma, normalised to sum 1.
    static std::vector<float> discKernel(int n, float sigma);

private:
    struct WallFit
    {
        double slope = 0;
        double intercept = 0;
        double y1 = 0;
        double y2 = 0;
        std::vector<cv::Point2f> points;
    };
    void initialise(const ImageBGRA &image);
    WallFit refine(const ImageBGRA &image, const Line &line) const;

    float m_calibration = 1.0f;
    ROI_int m_roi;
    bool m_initPending = true;
    std::vector<float> m_diameterBuffer;
    std::vector<float> m_farStartBuffer;
    std::vector<float> m_farEndBuffer;
    int m_bigWindow = 23;
    int m_smallWindow = 13;
    std::vector<float> m_bigMeanKernel;
    std::vector<float> m_bigWeightKernel;
    std::vector<float> m_smallMeanKernel;
    std::vector<float> m_smallWeightKernel;
    Line m_nearLine{0, 0, 0, 0};
    Line m_farLine{0, 0, 0, 0};
    QVariantList m_contour1;
    QVariantList m_contour2;
    QPointF m_nwCentral;
    QPointF m_fwCentral;
    float m_meanDiameter;
    float m_currDiameter;
    VDXAlgoDiameterInit m_init;
};
