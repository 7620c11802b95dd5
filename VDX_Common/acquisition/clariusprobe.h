/*
 * Declares a probe driver whose state is fed from two sides. Commands such as scan() change
 * m_scanOn at once, while the private slots, fired by ClariusCast's signals and the two timers,
 * correct it and fill in depth, rate, calibration and mode. The getters return cached members or
 * fixed answers without asking the scanner, apart from the version and info texts, which query the
 * library on each call.
 */
#pragma once

#include "acquisition/probe.h"

#include <QtCore/QTimer>

class ClariusCast;

// The driver of Clarius wireless scanners, through the Cast library. The
// library's callbacks reach it on the GUI thread through ClariusCast. In B +
// PW the shown image is the B image with the spectrum strip under it.
class VDX_COMMON_EXPORT ClariusProbe : public Probe
{
    Q_OBJECT

public:
    // No picture for this long during a scan stops the scan.
    static constexpr int kImageTimeoutMs = 5000;
    // Has to exceed the gap between two packets, or the mode would flip during a running PW scan.
    static constexpr int kSpectrumTimeoutMs = 1000;
    // Counted from a scan() that is still waiting for the connection's first picture.
    static constexpr int kFirewallCheckMs = 2000;

    explicit ClariusProbe(QObject *parent = nullptr);
    ~ClariusProbe() override;

    // The strip as shown: rotated down by the baseline.
    QImage spectrumImage() const { return m_spectrumImage; }

    unsigned int videoFps() override;
    QString getProbeName() override;
    QString getProbeVersion() override;
    QString getProbeInfos() override;
    QString getProbeModel() override;
    bool initialize() override;
    bool scan() override;
    bool freeze() override;
    bool isScanOn() override;
    void connectProbe(QString ipAddress, QString port) override;
    void toPixel(double x, double y, double &px, double &py) override;
    void toMM(double x, double y, double &mx, double &my) override;
    bool getPowerRange(int &min, int &max, int &step) override;
    bool getGainRange(int &min, int &max, int &step) override;
    bool getDepthRange(int &min, int &max, int &step) override;
    bool getAngleRange(int &min, int &max, int &step) override;
    QList<int> getDepthValues() override;
    QList<int> getPowerValues() override;
    QList<int> getGainValues() override;
    QList<int> getDynamicValues() override;
    QList<int> getFrequencyValues() override;
    QList<int> getFrameAveragingValues() override;
    QStringList getFocusValues() override;
    QStringList getImageResolutions() override;
    int getPowerValue() override;
    int getGainValue() override;
    int getDepthValue() override;
    int getDynamicValue() override;
    int getFrequencyValue() override;
    int getFocusPointIndex() override;
    int getFrameAveragingValue() override;
    int getAngleValue() override;
    int getImageResolutionIdx() override;
    double getRealDepthValue() override;
    double getRealCalibrationValue() override;
    int getNumFocusPoints() override;
    FocalZoneInfo getFocalZoneInfo(int iZone) override;
    int getNumTgcPoints() override;
    int getTgcValue(int iPoint) override;
    int getTgcPointDepth(int iPoint) override;
    bool setTgcValue(int iPoint, int value) override;
    bool getTgcRange(int &min, int &max, int &step) override;
    bool setPowerValue(int val) override;
    bool setGainValue(int val) override;
    bool setDepthValue(int val) override;
    bool setDynamicValue(int val) override;
    bool setFrequencyValue(int val) override;
    bool setFocusPointIndex(int val) override;
    bool setFrameAveragingValue(int val) override;
    bool setAngleValue(int val) override;
    bool setImageResolution(int idx) override;
    int getZeroOfYScale() override;
    bool hasCFM() override;
    void setBPWDMode() override;
    void setBMode() override;
    bool isPWMode() override;
    bool setBaseline(int value) override;
    int getBaseline() override;

private slots:
    void onLoadedImage(QImage image);
    void onSpectrumImage(QImage image, bool pw);
    void onFrozenStateChanged(bool frozen);
    void onFpsChanged(int fps);
    void onDepthChanged(double depth);
    void onCalibrationChanged(double calibration);
    void onConnectionStatusChanged(bool connected);
    void onImageTimeout();
    void onSpectrumTimeout();

private:
    // True only if the library returned 0; updating m_scanOn is left to the caller.
    bool toggleFreeze();
    void announceMode();

    // Own copy of the library's probe data, which keeps the Cast header out of this one.
    struct Info
    {
        int version = 0;
        int elements = 0;
        int pitch = 0;
        int radius = 0;
    };
    bool readInfo(Info &info);

    // Not owned: ClariusCast::replace deletes it.
    ClariusCast *m_cast = nullptr;
    bool m_scanOn = false;
    // True from a successful connection until its first picture.
    bool m_awaitingFirstImage = false;
    // The rate last announced by videoFpsChanged, compared with the current one at each picture.
    int m_lastFps = 0;
    int m_fps = 0;
    // In millimetres, worked out by ClariusCast from the picture's height, scale and origin.
    double m_depth = 0.0;
    // In pixels per millimetre.
    double m_calibration = 0.0;
    QTimer m_imageWatchdog;
    QTimer m_spectrumWatchdog;
    // Offered depths in millimetres; keep them multiples of ten, as setDepthValue divides by ten
    // and drops the rest.
    QList<int> m_depthValues{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    bool m_pwMode = false;
    QImage m_spectrumImage;
    // Target of the strip's rotation, created at the first rotated packet and then reused.
    QImage m_scratch;
    // Percent of the strip height by which the strip is turned down; 50 puts its first row near
    // the middle.
    double m_baseline = 50.0;
};
