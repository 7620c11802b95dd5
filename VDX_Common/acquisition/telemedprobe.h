#pragma once

#include "acquisition/probe.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <atomic>
#include <functional>

namespace telemed {
struct IDispatch;
struct IUsgMain;
struct IUsgDataView;
struct IUsgProbe;
struct IUsgMixerControl;
struct IUsgScanConverter;
struct IUsgScanConverterPlugin;
struct IUsgValueControl;
struct IUsgFocus;
struct IUsgTgc;
struct IUsgGate;
struct IUsgImageGeometry;
struct IUsgLineGeometry;
} // namespace telemed

class ScanConverterCallback;

// The driver of Telemed USB probes, through the maker's SDK (COM objects
// created by class identifier). The SDK always runs in B + PW; the driver's
// mode only decides whether the shown image is the B image alone or the B
// image over the PW spectrum. Images arrive on the SDK's thread.
class VDX_COMMON_EXPORT TelemedProbe : public Probe
{
    Q_OBJECT

public:
    explicit TelemedProbe(QObject *parent = nullptr);
    ~TelemedProbe() override;

    // The mean rate of `frames` announced over `elapsedMs`, as the driver
    // measures it (integer division; 0 for no time).
    static int measuredRate(quint64 frames, qint64 elapsedMs);
    // The clock of the frame-rate measurement, milliseconds of a monotonic
    // clock; tests replace it.
    void setElapsedClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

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
    void setBPWDMode() override;
    void setBMode() override;
    bool isPWMode() override;
    QStringList getImageResolutions() override;
    int getImageResolutionIdx() override;
    bool setImageResolution(int idx) override;

    // Imaging parameters (the SDK's control objects).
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
    int getPowerValue() override;
    int getGainValue() override;
    int getDepthValue() override;
    int getDynamicValue() override;
    int getFrequencyValue() override;
    int getFocusPointIndex() override;
    int getFrameAveragingValue() override;
    int getAngleValue() override;
    double getRealDepthValue() override;
    double getRealCalibrationValue() override;
    void setFocusMode(int mode) override;
    int getFocusSet() override;
    void setFocusSet(int set) override;
    int getNumFocusSets() override;
    int getNumFocusPoints() override;
    int getMaxActiveFocusPoints() override;
    int getNumActiveFocusPoints() override;
    bool setNumActiveFocusPoints(int n) override;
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
    bool hasCFM() override;
    bool changePwLinePosition(int delta) override;
    bool changeSamleVolumePosition(int delta) override;
    bool changeSampleVolumeSize(int delta) override;
    void getLineSelectorPosition(int &x, int &y, int &size) override;
    bool presetLineSelectorPosition(int x, int y, int size) override;
    bool setPwGain(int value) override;
    int getPwGain() override;
    bool getPwGainRange(int &min, int &max, int &step) override;
    bool setPwPrf(double value) override;
    double getPwPrf() override;
    bool getPwPrfRange(int &min, int &max, int &step) override;
    bool setPwDynamicValue(int value) override;
    int getPwDynamicValue() override;
    bool getPwDynamicRange(int &min, int &max, int &step) override;
    bool setBaseline(int value) override;
    int getBaseline() override;
    bool getBaselineRange(int &min, int &max, int &step) override;
    bool setSweepSpeed(int value) override;
    int getSweepSpeed() override;
    QList<int> getSweepSpeedValues() override;
    bool setPwAngle(int value) override;
    int getPwAngle() override;
    QList<int> getPwAngleValues() override;
    bool setCorrectionAngle(int value) override;
    int getCorrectionAngle() override;
    bool getCorrectionAngleRange(int &min, int &max, int &step) override;
    bool setInvertState(bool value) override;
    bool getInvertState() override;
    bool setLinesDensity(QString value) override;
    QString getLinesDensity() override;
    QList<QString> getLinesDensityValues() override;
    bool setViewArea(int value) override;
    int getViewArea() override;
    QList<int> getViewAreaValues() override;
    bool setImageEnhancement(int value) override;
    int getImageEnhancement() override;
    QList<int> getImageEnhancementValues() override;
    bool setImageEnhancementEnabled(bool value) override;
    bool getImageEnhancementEnabled() override;
    bool setSpeckleReduction(QString value) override;
    QString getSpeckleReduction() override;
    QList<QString> getSpeckleReductionValues() override;
    bool setSpeckleReductionEnabled(bool value) override;
    bool getSpeckleReductionEnabled() override;
    bool setRejection(int value) override;
    int getRejection() override;
    bool getRejectionRange(int &min, int &max, int &step) override;
    bool setWallFilter(int value) override;
    int getWallFilter() override;
    bool getWallFilterRange(int &min, int &max, int &step) override;
    bool setScaleValue(int value) override;
    int getScaleValue() override;
    QList<int> getScaleValues() override;
    bool setSoundVolume(int value) override;
    int getSoundVolume() override;
    bool getSoundVolumeRange(int &min, int &max, int &step) override;

    // Name tables of line density and speckle reduction: code to text, and a
    // text back to its code (-1 for a text not in the table).
    static QString lineDensityName(int code);
    static int lineDensityCode(const QString &text);
    static QString speckleReductionName(int code);
    static int speckleReductionCode(const QString &text);

private:
    // Frame handlers, called by the image callbacks on the SDK's thread with
    // the callback's lock and the image lock held.
    void handleBFrame(const QImage &frame);
    void handlePwFrame(QImage strip);

    // The control objects, in the order initialize obtains them.
    enum Control {
        Depth,
        ViewArea,
        SteeringAngle,
        LineDensity,
        Focus,
        BGain,
        BDynamicRange,
        Power,
        Frequency,
        ImageEnhancement,
        SpeckleReduction,
        Rejection,
        Tgc,
        BGeometry,
        BLineGeometry,
        FrameAveraging,
        PwGate,
        PwGain,
        Prf,
        SweepSpeed,
        Baseline,
        LineSelector,
        CorrectionAngle,
        Invert,
        WallFilter,
        Scale,
        SoundVolume,
        PwDynamicRange,
        PwAngle,
        ControlCount
    };

    void frameRateStep();
    void restartFrameRate();
    void restartElapsed();
    void applyMixerSizes();
    void obtainControls();
    void setUpFocus();
    void registerCallback(ScanConverterCallback *&callback, int mode);
    void drawDopplerOverlay(QImage &canvas, int offset);
    bool moveGate(int startDelta, int endDelta);

    template<class I>
    I *control(Control c) const
    {
        return static_cast<I *>(m_controls[c]);
    }
    telemed::IUsgValueControl *value(Control c) const;
    int currentOf(Control c, int missing) const;
    QList<int> valuesOf(Control c) const;
    bool rangeOf(Control c, int &min, int &max, int &step, bool shortListFails) const;
    bool setValueOf(Control c, int value);
    static QList<int> valueList(telemed::IUsgValueControl *control);

    telemed::IUsgMain *m_main = nullptr;
    telemed::IUsgDataView *m_dataView = nullptr;
    telemed::IUsgProbe *m_sdkProbe = nullptr;
    telemed::IUsgMixerControl *m_bMixer = nullptr;
    telemed::IUsgMixerControl *m_pwMixer = nullptr;
    telemed::IUsgScanConverter *m_scanConverter = nullptr;
    telemed::IUsgScanConverterPlugin *m_scanConverterPlugin = nullptr;
    ScanConverterCallback *m_bCallback = nullptr;
    ScanConverterCallback *m_pwCallback = nullptr;
    telemed::IDispatch *m_controls[ControlCount] = {};

    int m_focusSet = 0;
    int m_focusMode = 1;
    QList<int> m_focusState;
    int m_focusPointIndex = 0;
    int m_activeFocusPoints = 1;
    int m_tgcPointCount = 0;

    QTimer *m_frameTimer = nullptr;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    qint64 m_clockStart = 0;
    int m_frameRate = 0;
    std::atomic<quint64> m_frameCounter{0};

    // Written on the GUI thread, read by the frame path on the SDK's thread.
    std::atomic<int> m_bWidth{512};
    std::atomic<int> m_bHeight{512};
    std::atomic<int> m_pwWidth{1024};
    std::atomic<int> m_pwHeight{512};
    QImage m_pwStrip;
    std::atomic<bool> m_pwMode{false};
    std::atomic<bool> m_geometryPending{false};
    const QStringList m_imageResolutions{QStringLiteral("512x512"), QStringLiteral("1024x1024"),
                                         QStringLiteral("800x600"), QStringLiteral("1024x768")};

    friend class ScanConverterCallback;
};
