#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <deque>
#include <vector>

// Depths of one focal zone, each a fraction of the B image's height
// (0 = top row, 1 = bottom row).
struct FocalZoneInfo
{
    float focusPoint = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};

// The driver of one ultrasound probe. Each probe family derives its own; the
// probe manager makes one at a time, calls initialize once and forwards the
// screens' calls. Most operations have a neutral default so that a driver
// implements only what its probe offers. Setters answer whether they changed
// the probe's setting. Range operations write minimum, maximum and step.
class VDX_COMMON_EXPORT Probe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(unsigned int videoFps READ videoFps NOTIFY videoFpsChanged)

public:
    explicit Probe(QObject *parent = nullptr);
    ~Probe() override;

    // A copy of the current frame, taken under the image lock; null before
    // the first frame.
    QImage getCurrentImage();

    // A frame as the probe delivered it: its picture (which owns its
    // pixels), when it arrived (vdx::frameclock milliseconds), and how many
    // frames the probe delivered just before it that were let go unseen.
    struct DeliveredFrame
    {
        QImage image;
        double arrivalMs = 0.0;
        int lostBefore = 0;
    };
    // The frames delivered since the last call, oldest first; each is handed
    // out once. While the GUI thread is busy the frames wait here, so that
    // each reaches the recording and the analysis, not only the newest.
    std::vector<DeliveredFrame> takeDeliveredFrames();
    // How many delivered frames may wait at most, and how many bytes of
    // pixels: about two seconds of a probe's frames. Past either the oldest
    // waiting frame is let go and counted with the next one.
    static constexpr std::size_t kMaxWaitingFrames = 64;
    static constexpr qsizetype kMaxWaitingBytes = qsizetype(128) << 20;

    virtual unsigned int videoFps();
    virtual QString getProbeName() = 0;
    virtual QString getProbeVersion() = 0;
    virtual quint16 getProbeId();
    virtual QString getProbeInfos() = 0;
    virtual QString getProbeModel() = 0;
    virtual bool initialize() = 0;
    virtual bool scan() = 0;
    virtual bool freeze() = 0;
    virtual bool isScanOn() = 0;
    virtual void connectProbe(QString ipAddress, QString port) = 0;
    virtual void toPixel(double x, double y, double &px, double &py) = 0;
    virtual void toMM(double x, double y, double &mx, double &my) = 0;
    virtual bool getPowerRange(int &min, int &max, int &step) = 0;
    virtual bool getGainRange(int &min, int &max, int &step) = 0;
    virtual bool getDepthRange(int &min, int &max, int &step) = 0;
    virtual bool getAngleRange(int &min, int &max, int &step) = 0;
    virtual QList<int> getDepthValues() = 0;
    virtual QList<int> getPowerValues() = 0;
    virtual QList<int> getGainValues() = 0;
    virtual QList<int> getDynamicValues() = 0;
    virtual QList<int> getFrequencyValues() = 0;
    virtual QList<int> getFrameAveragingValues() = 0;
    virtual QStringList getFocusValues() = 0;
    virtual QStringList getImageResolutions() = 0;
    virtual int getPowerValue() = 0;
    virtual int getGainValue() = 0;
    virtual int getDepthValue() = 0;
    virtual int getDynamicValue() = 0;
    virtual int getFrequencyValue() = 0;
    virtual int getFocusPointIndex() = 0;
    virtual int getFrameAveragingValue() = 0;
    virtual int getAngleValue() = 0;
    virtual int getImageResolutionIdx() = 0;
    virtual double getRealDepthValue() = 0;
    virtual double getRealCalibrationValue() = 0;
    virtual void setFocusMode(int mode);
    virtual int getFocusSet();
    virtual void setFocusSet(int set);
    virtual int getNumFocusSets();
    virtual int getNumFocusPoints() = 0;
    virtual int getMaxActiveFocusPoints();
    virtual int getNumActiveFocusPoints();
    virtual bool setNumActiveFocusPoints(int n);
    virtual FocalZoneInfo getFocalZoneInfo(int iZone) = 0;
    virtual int getNumTgcPoints();
    virtual int getTgcValue(int iPoint);
    virtual int getTgcPointDepth(int iPoint);
    virtual bool setTgcValue(int iPoint, int value);
    virtual bool getTgcRange(int &min, int &max, int &step);
    virtual bool setPowerValue(int val) = 0;
    virtual bool setGainValue(int val) = 0;
    virtual bool setDepthValue(int val) = 0;
    virtual bool setDynamicValue(int val) = 0;
    virtual bool setFrequencyValue(int val) = 0;
    virtual bool setFocusPointIndex(int val) = 0;
    virtual bool setFrameAveragingValue(int val) = 0;
    virtual bool setAngleValue(int val) = 0;
    virtual bool setImageResolution(int idx) = 0;
    virtual int getZeroOfYScale();
    virtual bool hasCFM() = 0;
    virtual bool isCFMEnabled();
    virtual bool enableCFM(bool bEnable);
    virtual bool getCfmPowerRange(int &min, int &max, int &step);
    virtual int getCfmPowerValue();
    virtual bool setCfmPowerValue(int val);
    virtual bool getCfmGainRange(int &min, int &max, int &step);
    virtual int getCfmGainValue();
    virtual bool setCfmGainValue(int val);
    virtual void setBPWDMode();
    virtual void setBMode();
    virtual bool isPWMode();
    virtual bool changePwLinePosition(int delta);
    virtual bool changeSamleVolumePosition(int delta);
    virtual bool changeSampleVolumeSize(int delta);
    virtual void getLineSelectorPosition(int &x, int &y, int &size);
    virtual bool presetLineSelectorPosition(int x, int y, int size);
    virtual bool setPwGain(int value);
    virtual int getPwGain();
    virtual bool getPwGainRange(int &min, int &max, int &step);
    virtual bool setPwPrf(double value);
    virtual double getPwPrf();
    virtual bool getPwPrfRange(int &min, int &max, int &step);
    virtual bool setPwDynamicValue(int value);
    virtual int getPwDynamicValue();
    virtual bool getPwDynamicRange(int &min, int &max, int &step);
    virtual bool setBaseline(int value);
    virtual int getBaseline();
    virtual bool getBaselineRange(int &min, int &max, int &step);
    virtual bool setSweepSpeed(int value);
    virtual int getSweepSpeed();
    virtual QList<int> getSweepSpeedValues();
    virtual bool setPwAngle(int value);
    virtual int getPwAngle();
    virtual QList<int> getPwAngleValues();
    virtual bool setCorrectionAngle(int value);
    virtual int getCorrectionAngle();
    virtual bool getCorrectionAngleRange(int &min, int &max, int &step);
    virtual bool setInvertState(bool value);
    virtual bool getInvertState();
    virtual bool setLinesDensity(QString value);
    virtual QString getLinesDensity();
    virtual QList<QString> getLinesDensityValues();
    virtual bool setViewArea(int value);
    virtual int getViewArea();
    virtual QList<int> getViewAreaValues();
    virtual bool setImageEnhancement(int value);
    virtual int getImageEnhancement();
    virtual QList<int> getImageEnhancementValues();
    virtual bool setImageEnhancementEnabled(bool value);
    virtual bool getImageEnhancementEnabled();
    virtual bool setSpeckleReduction(QString value);
    virtual QString getSpeckleReduction();
    virtual QList<QString> getSpeckleReductionValues();
    virtual bool setSpeckleReductionEnabled(bool value);
    virtual bool getSpeckleReductionEnabled();
    virtual bool setRejection(int value);
    virtual int getRejection();
    virtual bool getRejectionRange(int &min, int &max, int &step);
    virtual bool setWallFilter(int value);
    virtual int getWallFilter();
    virtual bool getWallFilterRange(int &min, int &max, int &step);
    virtual bool setScaleValue(int value);
    virtual int getScaleValue();
    virtual QList<int> getScaleValues();
    virtual bool setSoundVolume(int value);
    virtual int getSoundVolume();
    virtual bool getSoundVolumeRange(int &min, int &max, int &step);

signals:
    void imageChanged();
    void videoFpsChanged();
    void depthChanged();
    void calibrationChanged();
    void scanStateChanged();
    void connectionStatusChanged(bool connected);
    void connectionLost();
    void checkFirewallSettings();
    void modeChanged();

protected:
    // A driver calls this for every frame the probe delivered, once the
    // frame is complete (usually the new `m_image`, shared, not copied: a
    // driver replaces or detaches its image before writing the next frame).
    void frameDelivered(const QImage &frame, double arrivalMs);
    void frameDelivered(const QImage &frame);
    // A frame the probe delivered that the driver could not keep.
    void frameLost();

    quint16 m_probeId = 0;
    QString m_probeModel;
    // The frame as the screens show it; it always owns its pixels. Replaced
    // and copied only under m_imageLock.
    QImage m_image;
    QMutex m_imageLock;

private:
    // Only ever held for moving frames in or out, never while copying
    // pixels: a driver's callback thread takes it for every frame.
    QMutex m_waitingLock;
    std::deque<DeliveredFrame> m_waiting;
    qsizetype m_waitingBytes = 0;
    // Frames let go since the last one queued, told with the next.
    int m_lostSinceLast = 0;
};
