/*
 * Declares the probe driver that puts the Interson SDK behind the general Probe interface.
 * Settings are kept as indices into value lists: a setter looks up the value, moves the index and
 * passes the change to the SDK, while a getter reads the list at that index. Two SDK objects do
 * the work, one for the hardware and one for read-out and scan conversion. The SDK's callbacks are
 * static functions that find their way back to the driver through the context structs.
 */
#pragma once

#include "acquisition/probe.h"

#include <atomic>
#include <memory>

namespace interson {
// Declared only by name, so code that includes this header does not need the SDK's own headers.
class Container;
class HWControls;
} // namespace interson

// The driver of Interson USB probes. The SDK converts each frame on its own
// thread straight into the current image; a frame that finds the image being
// rebuilt is dropped rather than waited for. Every geometry change rebuilds
// the scan converter with the scan paused. Every operation runs on the GUI
// thread; the probe's button reaches it there too.
class VDX_COMMON_EXPORT IntersonProbe : public Probe
{
    Q_OBJECT

public:
    explicit IntersonProbe(QObject *parent = nullptr);
    // Defined in the source file, where the SDK classes are complete; unique_ptr cannot delete an
    // incomplete type.
    ~IntersonProbe() override;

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
    bool isCFMEnabled() override;
    bool enableCFM(bool bEnable) override;
    bool getCfmPowerRange(int &min, int &max, int &step) override;
    int getCfmPowerValue() override;
    bool setCfmPowerValue(int val) override;
    bool getCfmGainRange(int &min, int &max, int &step) override;
    int getCfmGainValue() override;
    bool setCfmGainValue(int val) override;

    // What the SDK's callbacks get back with each frame.
    struct ImageContext
    {
        // Not owned; the driver owns the container and this struct as well.
        interson::Container *container = nullptr;
        IntersonProbe *driver = nullptr;
        // Points at the driver's image member, so it stays valid when a new QImage is assigned to
        // that member.
        QImage *image = nullptr;
        // Set to 0 when a scan starts and counted up on the SDK's thread, hence atomic. Dropped
        // frames count too.
        std::atomic<int> frames{0};
    };
    struct RfContext
    {
        interson::Container *container = nullptr;
        IntersonProbe *driver = nullptr;
    };

private:
    bool rebuildAll();
    bool startThreadScan();
    void blankImage();
    double mmPerPixel();
    static void pasteIntoImage(unsigned char *raw, void *context);
    static void rfImage(unsigned char *raw, void *context);
    static void hardButton(void *context);
    void toggleScan();

    // Null until initialize(). Declared before m_container because members are destroyed in
    // reverse order and the container keeps a raw pointer to this object.
    std::unique_ptr<interson::HWControls> m_hw;
    std::unique_ptr<interson::Container> m_container;
    // The driver's own record of the colour-flow switch, read by rebuildAll() and
    // setCfmGainValue(). enableCFM() sets it together with the container's switch.
    bool m_cfmEnabled = false;
    QList<int> m_frequencies;
    QList<int> m_focusValues;
    const QList<int> m_powerValues{20, 30, 40, 50};
    const QList<int> m_cfmPowerValues{10, 15, 20, 25, 30, 35, 40, 45, 50};
    // Index 3 is 50, the highest level in the list.
    int m_powerIdx = 3;
    // Index 8 is 50, but initialize() moves it to 3, which is 25.
    int m_cfmPowerIdx = 8;
    QList<int> m_prfValues;
    int m_prfIdx = 0;
    const QList<int> m_dynamicValues{30, 35, 40, 45, 50, 55, 60, 65};
    // Index 7 is 65. initialize() sends this value without resetting the index.
    int m_dynamicIdx = 7;
    // Empty until the probe's identifier is known, so readers use value() with a fallback rather
    // than at().
    QList<int> m_depthValues;
    int m_depthIdx = 4;
    // Runs parallel to m_scanWidths and m_scanHeights: index 3 is "800 x 512", 800 and 512. A new
    // resolution needs an entry at the same place in all three.
    const QStringList m_resolutions{QStringLiteral("512 x 512"), QStringLiteral("640 x 480"),
                                    QStringLiteral("768 x 768"), QStringLiteral("800 x 512"),
                                    QStringLiteral("1000 x 800")};
    const QList<int> m_scanWidths{512, 640, 768, 800, 1000};
    const QList<int> m_scanHeights{512, 480, 768, 512, 800};
    int m_resolutionIdx = 0;
    // Frequency and focus go to the SDK as indices, not as values from the lists.
    quint8 m_frequencyIdx = 1;
    quint8 m_focusIdx = 1;
    int m_steeringAngle = 0;
    // Reported by getGainRange() only; setGainValue() does not round to it.
    const qint8 m_gainStep = 8;
    qint8 m_gain = 0;
    // Starts at the SDK's default; setCfmGainValue() keeps later values within 0 to 10.
    qint8 m_cfmGain = 0;
    ImageContext m_imageContext;
    RfContext m_rfContext;
};
