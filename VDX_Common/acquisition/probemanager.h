#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>

class Probe;

// The screens' way to live probes: lists the probe families that can be
// driven now, and drives one probe at a time, forwarding the screens' calls
// to its driver in forms QML can use. Driver signals sent on a maker's thread
// reach QML on the GUI thread; the frame signal reaches it from a timer, one
// for the frames delivered since the last (see m_imageRelay).
class VDX_COMMON_EXPORT ProbeManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // QML has no unsigned type, and its tools cannot place one: the screens see
    // the rate as the int it always fits in.
    Q_PROPERTY(int videoFps READ videoFps NOTIFY videoFpsChanged)
    Q_PROPERTY(bool isScanOn READ isScanOn NOTIFY scanStateChanged)

public:
    explicit ProbeManager(QObject *parent = nullptr);
    ~ProbeManager() override;

    // The probe families a list of "Manufacturer Name:" lines names, one
    // entry per matching line, after "CLARIUS" which is always listed.
    static QStringList probesFromDeviceList(const QString &text);
    // The folder of connected USB devices (each a sub-folder with a
    // "manufacturer" file); tests point it at a tree of their own.
    static void setUsbDevicesRoot(const QString &path);
    static QString usbDevicesRoot();
    // The device list the discovery reads: one "Manufacturer Name:" line per
    // connected USB device, and the simulated scanner's makers when it is on.
    static QString connectedDeviceList(const QString &usbRoot, bool simulator);

    // The driver made by the last successful initialize, or null.
    Probe *currentProbe() const { return m_probe; }

    unsigned int videoFps();

    Q_INVOKABLE void listConnectedProbes();
    Q_INVOKABLE void initialize(const QString &probeName = QString());
    Q_INVOKABLE void release();
    Q_INVOKABLE QImage getCurrentImage();
    // The frames the probe delivered since the last call, oldest first and
    // each once (Probe::takeDeliveredFrames): maps of "image", "arrivalMs"
    // and "lostBefore". Empty without a probe.
    Q_INVOKABLE QVariantList takeNewFrames();
    Q_INVOKABLE QString getProbeModel();
    Q_INVOKABLE QString getProbeName();

    Q_INVOKABLE bool isScanOn();
    Q_INVOKABLE void connectProbe(const QString &ipAddress, const QString &port);
    Q_INVOKABLE int getZeroOfYScale();
    Q_INVOKABLE int getNumFocusPoints();
    Q_INVOKABLE int getMaxActiveFocusPoints();
    Q_INVOKABLE int getNumActiveFocusPoints();
    Q_INVOKABLE int getPowerValue();
    Q_INVOKABLE int getGainValue();
    Q_INVOKABLE int getDepthValue();
    Q_INVOKABLE int getDynamicValue();
    Q_INVOKABLE int getFrequencyValue();
    Q_INVOKABLE int getFocusPointIndex();
    Q_INVOKABLE int getFrameAveragingValue();
    Q_INVOKABLE int getAngleValue();
    Q_INVOKABLE int getImageResolutionIdx();
    Q_INVOKABLE double getRealDepthValue();
    Q_INVOKABLE double getRealCalibrationValue();
    Q_INVOKABLE int getNumTgcPoints();
    Q_INVOKABLE int getTgcValue(int iPoint);
    Q_INVOKABLE int getTgcPointDepth(int iPoint);
    Q_INVOKABLE bool hasCFM();
    Q_INVOKABLE bool isCFMEnabled();
    Q_INVOKABLE bool enableCFM(bool bEnable);
    Q_INVOKABLE int getCfmPowerValue();
    Q_INVOKABLE bool setCfmPowerValue(int val);
    Q_INVOKABLE int getCfmGainValue();
    Q_INVOKABLE bool setCfmGainValue(int val);
    Q_INVOKABLE void setBPWDMode();
    Q_INVOKABLE void setBMode();
    Q_INVOKABLE bool isPWMode();
    Q_INVOKABLE bool changePwLinePosition(int delta);
    Q_INVOKABLE bool changeSamleVolumePosition(int delta);
    Q_INVOKABLE bool changeSampleVolumeSize(int delta);
    Q_INVOKABLE bool presetLineSelectorPosition(int x, int y, int size);
    Q_INVOKABLE bool setPwGain(int value);
    Q_INVOKABLE int getPwGain();
    Q_INVOKABLE bool setPwPrf(double value);
    Q_INVOKABLE double getPwPrf();
    Q_INVOKABLE bool setPwDynamicValue(int value);
    Q_INVOKABLE int getPwDynamicValue();
    Q_INVOKABLE bool setBaseline(int value);
    Q_INVOKABLE int getBaseline();
    Q_INVOKABLE bool setSweepSpeed(int value);
    Q_INVOKABLE int getSweepSpeed();
    Q_INVOKABLE bool setPwAngle(int value);
    Q_INVOKABLE int getPwAngle();
    Q_INVOKABLE bool setCorrectionAngle(int value);
    Q_INVOKABLE int getCorrectionAngle();
    Q_INVOKABLE bool setInvertState(bool value);
    Q_INVOKABLE bool getInvertState();
    Q_INVOKABLE bool setLinesDensity(const QString &value);
    Q_INVOKABLE QString getLinesDensity();
    Q_INVOKABLE bool setViewArea(int value);
    Q_INVOKABLE int getViewArea();
    Q_INVOKABLE bool setImageEnhancement(int value);
    Q_INVOKABLE int getImageEnhancement();
    Q_INVOKABLE bool setImageEnhancementEnabled(bool value);
    Q_INVOKABLE bool getImageEnhancementEnabled();
    Q_INVOKABLE bool setSpeckleReduction(const QString &value);
    Q_INVOKABLE QString getSpeckleReduction();
    Q_INVOKABLE bool setSpeckleReductionEnabled(bool value);
    Q_INVOKABLE bool getSpeckleReductionEnabled();
    Q_INVOKABLE bool setRejection(int value);
    Q_INVOKABLE int getRejection();
    Q_INVOKABLE bool setWallFilter(int value);
    Q_INVOKABLE int getWallFilter();
    Q_INVOKABLE bool setScaleValue(int value);
    Q_INVOKABLE int getScaleValue();
    Q_INVOKABLE bool setSoundVolume(int value);
    Q_INVOKABLE int getSoundVolume();

    Q_INVOKABLE bool setPowerValue(int val);
    Q_INVOKABLE bool setGainValue(int val);
    Q_INVOKABLE bool setDepthValue(int val);
    Q_INVOKABLE bool setDynamicValue(int val);
    Q_INVOKABLE bool setFrequencyValue(int val);
    Q_INVOKABLE bool setFocusPointIndex(int val);
    Q_INVOKABLE bool setFrameAveragingValue(int val);
    Q_INVOKABLE bool setAngleValue(int val);
    Q_INVOKABLE bool setImageResolution(int idx);
    Q_INVOKABLE bool setNumActiveFocusPoints(int n);
    Q_INVOKABLE bool setTgcValue(int iPoint, int value);

    Q_INVOKABLE QVariantMap getPowerRange();
    Q_INVOKABLE QVariantMap getGainRange();
    Q_INVOKABLE QVariantMap getDepthRange();
    Q_INVOKABLE QVariantMap getAngleRange();
    Q_INVOKABLE QVariantMap getTgcRange();
    Q_INVOKABLE QVariantMap getCfmPowerRange();
    Q_INVOKABLE QVariantMap getCfmGainRange();
    Q_INVOKABLE QVariantMap getPwGainRange();
    Q_INVOKABLE QVariantMap getPwPrfRange();
    Q_INVOKABLE QVariantMap getPwDynamicRange();
    Q_INVOKABLE QVariantMap getBaselineRange();
    Q_INVOKABLE QVariantMap getCorrectionAngleRange();
    Q_INVOKABLE QVariantMap getRejectionRange();
    Q_INVOKABLE QVariantMap getWallFilterRange();
    Q_INVOKABLE QVariantMap getSoundVolumeRange();

    Q_INVOKABLE QStringList getDepthValues();
    Q_INVOKABLE QStringList getPowerValues();
    Q_INVOKABLE QStringList getGainValues();
    Q_INVOKABLE QStringList getDynamicValues();
    Q_INVOKABLE QStringList getFrequencyValues();
    Q_INVOKABLE QStringList getFrameAveragingValues();
    Q_INVOKABLE QStringList getFocusValues();
    Q_INVOKABLE QStringList getImageResolutions();

    Q_INVOKABLE QVariantList getSweepSpeedValues();
    Q_INVOKABLE QVariantList getPwAngleValues();
    Q_INVOKABLE QVariantList getViewAreaValues();
    Q_INVOKABLE QVariantList getImageEnhancementValues();
    Q_INVOKABLE QVariantList getScaleValues();
    Q_INVOKABLE QVariantList getLinesDensityValues();
    Q_INVOKABLE QVariantList getSpeckleReductionValues();

    Q_INVOKABLE QVariantMap getFocalZoneInfo(int iZone);
    Q_INVOKABLE QVariantMap getLineSelectorPosition();
    Q_INVOKABLE QVariantMap toPixel(double x, double y);
    Q_INVOKABLE QVariantMap toMM(double x, double y);

public slots:
    void scan();
    void freeze();
    QString getProbeInfos() const;

signals:
    void imageChanged();
    void probeLoaded();
    void probeSettingChanged();
    void videoFpsChanged();
    void depthChanged();
    void calibrationChanged();
    void scanStateChanged();
    void connectionStatusChanged(bool connection);
    void connectionLost();
    void checkFirewallSettings();
    void modeChanged();
    void probesReady(QStringList probes);

private:
    Probe *makeDriver(const QString &family);
    void wire(Probe *probe);
    void unwire(Probe *probe);
    bool applied(bool changed);
    QVariantMap range(bool (Probe::*get)(int &, int &, int &));

    Probe *m_probe = nullptr;
    QFutureWatcher<QStringList> *m_discovery = nullptr;
    // Relays the driver's frame signal as imageChanged. A probe whose frames
    // cost the GUI thread more than its frame period keeps posting them
    // faster than they are presented, and the event loop, never idle, runs
    // no timer meanwhile: the screens' own (the ROI and calibration handed
    // to the analysis, the rate read-out) would wait until the probe stops.
    // Coming from a timer, the frames take their turn with those timers.
    QTimer m_imageRelay;
};
