#pragma once

#include "vdxalgodistension.h"
#include "wallsearch.h"

#include "plugin/framebgra.h"
#include "roiint.h"

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class AbstractROI;
class TimedList;
class VDXGraphValues;

// B-mode tracker of the carotid plug-in. In a region placed across the vessel
// it finds the near (upper) and far (lower) wall in every frame: their
// lumen-intima (LI) and media-adventitia (MA) borders, the far-wall IMT, the
// wall inclination, the MA-to-MA diameter (smoothed over time while tracking)
// and the diastole/systole pairs of the smoothed diameter.
//
// Geometry is in pixels of the analysed frame, lengths in millimetres through
// the calibration in pixels per millimetre. No lock: the owner serialises
// every call.
class VDXAlgoImt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList contourLI READ contourLI CONSTANT)
    Q_PROPERTY(QVariantList contourMA READ contourMA CONSTANT)
    Q_PROPERTY(QPointF fwCentral READ fwCentral CONSTANT)
    Q_PROPERTY(QPointF nwCentral READ nwCentral CONSTANT)
    Q_PROPERTY(float diameter READ diameter CONSTANT)
    Q_PROPERTY(float unfilteredDiameter READ unfilteredDiameter CONSTANT)
    Q_PROPERTY(float imt READ imt CONSTANT)
    Q_PROPERTY(float imtMax READ imtMax CONSTANT)
    Q_PROPERTY(float imtMin READ imtMin CONSTANT)
    Q_PROPERTY(float imtStd READ imtStd CONSTANT)
    Q_PROPERTY(double angle READ angle CONSTANT)
    Q_PROPERTY(bool distensibilityAvailable READ distensibilityAvailable CONSTANT)
    Q_PROPERTY(double timeLocalMin READ timeLocalMin CONSTANT)
    Q_PROPERTY(double localMin READ localMin CONSTANT)
    Q_PROPERTY(double timeLocalMax READ timeLocalMax CONSTANT)
    Q_PROPERTY(double localMax READ localMax CONSTANT)

public:
    explicit VDXAlgoImt(QObject *parent = nullptr);
    ~VDXAlgoImt() override;

    void initialize();
    bool setRoi(AbstractROI *roi);
    bool setCalibration(float pixelsPerMm);
    void setFps(double fps);
    bool setImtThreshold(int threshold);
    void restart();
    void clearResults();
    bool processFrame(const ImageBGRA &image, double time);
    void autoCenterRoi(const ImageBGRA &image, QPointF &centre, double &angle);
    QVariantMap resultsMap() const;
    WallSearchResult measureImt(const ImageBGRA &image, WallBorders &borders);
    WallSearchResult measureDiameter(const ImageBGRA &image, WallBorders &borders);
    void postProcessDiameter(VDXGraphValues *raw, VDXGraphValues *smoothed, TimedList *pulses);

    static std::vector<double> buildSmoothingFilters(double fps);
    static void setupEdgeKernels(WallSearchParams &params, float calibration);
    static void buildGaussianKernel(std::vector<float> &weights, unsigned size, float sigma);
    static float localAbsoluteMoment(const ImageBGRA &image, int x, int y, const std::vector<float> &meanWeights,
                                     const std::vector<float> &deviationWeights, int size);

    void setStaticAnalysis(bool still) { m_staticAnalysis = still; }
    bool staticAnalysis() const { return m_staticAnalysis; }

    // Read-only views of the tracker's state.
    const ROI_int &roi() const { return m_roi; }
    double rotation() const { return m_rotation; }
    float calibration() const { return m_calibration; }
    double fps() const { return m_fps; }
    int imtThreshold() const { return m_imtThreshold; }
    const std::vector<double> &filterCoefficients() const { return m_filterCoefficients; }
    const std::vector<float> &diameterHistory() const { return m_diameterHistory; }
    const WallSearchParams &nearWall() const { return m_nearWall; }
    const WallSearchParams &farWall() const { return m_farWall; }

    QVariantList contourLI() const { return m_contourLI; }
    QVariantList contourMA() const { return m_contourMA; }
    QPointF fwCentral() const { return m_fwCentral; }
    QPointF nwCentral() const { return m_nwCentral; }
    float diameter() const { return m_diameter; }
    float unfilteredDiameter() const { return m_unfilteredDiameter; }
    float imt() const { return m_imt; }
    float imtMax() const { return m_imtMax; }
    float imtMin() const { return m_imtMin; }
    float imtStd() const { return m_imtStd; }
    double angle() const { return m_angle; }
    bool distensibilityAvailable() const { return m_distensibilityAvailable; }
    double timeLocalMin() const { return m_distension.timeLocalMin(); }
    double localMin() const { return m_distension.localMin(); }
    double timeLocalMax() const { return m_distension.timeLocalMax(); }
    double localMax() const { return m_distension.localMax(); }

private:
    bool canProcess() const;
    WallSearchResult measureWalls(const ImageBGRA &image, WallBorders &far);
    void publish(WallSearchResult farResult, const WallBorders &far, double time);
    bool farWallCentre(const WallLine &ma, QPointF &centre) const;
    bool nearWallCentre(const WallLine &farMA, const WallLine &nearMA, QPointF &centre) const;
    void smoothDiameter(double time);
    WallSearchResult searchWall(const ImageBGRA &image, const WallSearchParams &params, bool isFarWall,
                                WallBorders &borders) const;
    void farWallStatistics(WallBorders &borders) const;

    // Published values.
    QVariantList m_contourLI;
    QVariantList m_contourMA;
    QPointF m_fwCentral;
    QPointF m_nwCentral;
    float m_diameter;
    float m_unfilteredDiameter;
    float m_imt;
    float m_imtMax;
    float m_imtMin;
    float m_imtStd;
    double m_angle;
    bool m_distensibilityAvailable = false;

    ROI_int m_roi;
    double m_rotation = 0;
    float m_calibration = 0;
    double m_fps = 0;
    double m_lastFrameTime = -1;
    std::vector<double> m_filterCoefficients;
    float m_currentDiameter = 0;
    bool m_currentDiameterValid = false;
    // A diameter was measured since the last restart, so a failed frame has a
    // value to hold; before that a failed frame publishes nothing.
    bool m_diameterHeld = false;
    float m_currentImt = 0;
    bool m_currentImtValid = false;
    std::vector<float> m_diameterHistory;
    WallSearchParams m_nearWall;
    WallSearchParams m_farWall;
    int m_imtThreshold = 0;
    bool m_staticAnalysis = false;
    VDXAlgoDistension m_distension;
};
