/*
 * Declares the object in which the host, the QML screens and the incoming frames meet. The host
 * uses the overridden identity, settings and factory methods, the screens use the properties and
 * invokable controls, and frames enter through onFrameReceived(). The diameter and Doppler steps
 * record what they have to report in an Announcements value, which announce() sends after the
 * mutex is released. Controls and frame processing share the two algorithm objects, so access to
 * them has to respect m_mutex.
 */
#pragma once

#include "plugin/vdxplugininterface.h"

#include "graphics/drawingmanager.h"
#include "vdxalgodiameterbar.h"
#include "vdxalgodoppler.h"

#include <QMutex>
#include <QPointer>
#include <QRect>

class AbstractROI;
class VDXGraphValues;

// The flow-mediated-dilation plug-in object: one per process, made by the
// library's plug-in entry, reached by the screens as "FMD". It tracks the
// brachial artery's diameter and the Doppler spectrum on every frame, paints
// their overlays, replays stored FMD and vasodilation documents in review,
// creates those documents and keeps the plug-in's settings file.
class VDXOrlin : public VDXPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "VendrixSuite.VDXPluginInterface")
    Q_INTERFACES(VDXPluginInterface)
    Q_PROPERTY(VDXAlgoDiameterBar *diameterResults READ diameterResults CONSTANT)
    Q_PROPERTY(double diameterCalibrationMin READ diameterCalibrationMin CONSTANT)
    Q_PROPERTY(double diameterCalibrationMax READ diameterCalibrationMax CONSTANT)
    Q_PROPERTY(int diameterRoiMinWidth READ diameterRoiMinWidth CONSTANT)
    Q_PROPERTY(int diameterRoiMinHeight READ diameterRoiMinHeight CONSTANT)
    Q_PROPERTY(int diameterRoiMaxWidth READ diameterRoiMaxWidth CONSTANT)
    Q_PROPERTY(int diameterRoiMaxHeight READ diameterRoiMaxHeight CONSTANT)
    Q_PROPERTY(VDXAlgoDoppler *dopplerResults READ dopplerResults CONSTANT)
    Q_PROPERTY(double dopplerCalibrationXMin READ dopplerCalibrationXMin CONSTANT)
    Q_PROPERTY(double dopplerCalibrationXMax READ dopplerCalibrationXMax CONSTANT)
    Q_PROPERTY(double dopplerCalibrationYMin READ dopplerCalibrationYMin CONSTANT)
    Q_PROPERTY(double dopplerCalibrationYMax READ dopplerCalibrationYMax CONSTANT)
    Q_PROPERTY(int dopplerRoiMinWidth READ dopplerRoiMinWidth CONSTANT)
    Q_PROPERTY(int dopplerRoiMinHeight READ dopplerRoiMinHeight CONSTANT)
    Q_PROPERTY(int dopplerRoiMaxWidth READ dopplerRoiMaxWidth CONSTANT)
    Q_PROPERTY(int dopplerRoiMaxHeight READ dopplerRoiMaxHeight CONSTANT)
    Q_PROPERTY(double dopplerZeroLine READ dopplerZeroLine WRITE dopplerSetZeroLine NOTIFY dopplerZeroLineChanged)
    Q_PROPERTY(int dopplerThreshold READ dopplerThreshold WRITE setDopplerThreshold NOTIFY dopplerThresholdChanged)
    Q_PROPERTY(bool enableDoppler READ enableDoppler WRITE setEnableDoppler NOTIFY enableDopplerChanged)
    Q_PROPERTY(int systolicPressureMinValue READ systolicPressureMinValue CONSTANT)
    Q_PROPERTY(int systolicPressureMaxValue READ systolicPressureMaxValue CONSTANT)
    Q_PROPERTY(int diastolicPressureMinValue READ diastolicPressureMinValue CONSTANT)
    Q_PROPERTY(int diastolicPressureMaxValue READ diastolicPressureMaxValue CONSTANT)
    Q_PROPERTY(int baselineTimeMinFMD READ getBaselineTimeMinFMD CONSTANT)
    Q_PROPERTY(int baselineTimeAlertFMD READ getBaselineTimeAlertFMD CONSTANT)
    Q_PROPERTY(int baselineTimeMaxFMD READ getBaselineTimeMaxFMD CONSTANT)
    Q_PROPERTY(int baselineTimeDefaultFMD READ getBaselineTimeDefaultFMD CONSTANT)
    Q_PROPERTY(int ischemiaTimeMinFMD READ getIschemiaTimeMinFMD CONSTANT)
    Q_PROPERTY(int ischemiaTimeAlertFMD READ getIschemiaTimeAlertFMD CONSTANT)
    Q_PROPERTY(int ischemiaTimeMaxFMD READ getIschemiaTimeMaxFMD CONSTANT)
    Q_PROPERTY(int ischemiaTimeDefaultFMD READ getIschemiaTimeDefaultFMD CONSTANT)
    Q_PROPERTY(int vasodilationTimeMinFMD READ getVasodilationTimeMinFMD CONSTANT)
    Q_PROPERTY(int vasodilationTimeAlertFMD READ getVasodilationTimeAlertFMD CONSTANT)
    Q_PROPERTY(int vasodilationTimeMaxFMD READ getVasodilationTimeMaxFMD CONSTANT)
    Q_PROPERTY(int vasodilationTimeDefaultFMD READ getVasodilationTimeDefaultFMD CONSTANT)
    Q_PROPERTY(int baselineTimeMinGTN READ getBaselineTimeMinGTN CONSTANT)
    Q_PROPERTY(int baselineTimeAlertGTN READ getBaselineTimeAlertGTN CONSTANT)
    Q_PROPERTY(int baselineTimeMaxGTN READ getBaselineTimeMaxGTN CONSTANT)
    Q_PROPERTY(int baselineTimeDefaultGTN READ getBaselineTimeDefaultGTN CONSTANT)
    Q_PROPERTY(int vasodilationTimeMinGTN READ getVasodilationTimeMinGTN CONSTANT)
    Q_PROPERTY(int vasodilationTimeAlertGTN READ getVasodilationTimeAlertGTN CONSTANT)
    Q_PROPERTY(int vasodilationTimeMaxGTN READ getVasodilationTimeMaxGTN CONSTANT)
    Q_PROPERTY(int vasodilationTimeDefaultGTN READ getVasodilationTimeDefaultGTN CONSTANT)

public:
    static const QUuid kUuid;

    VDXOrlin();
    ~VDXOrlin() override;

    QUuid getPluginUUID() const override { return kUuid; }
    // The same text stands in the "plugin" entry of the default settings, and setPluginSettings()
    // compares against this method. Changing only one of them would make the defaults impossible
    // to save.
    QString getPluginCode() const override { return QStringLiteral("Orlin_5"); }
    QString getPluginName() const override;
    // Written into each study by createStudy(). It is a fixed string, unlike the translated
    // getPluginName(), so a study's type does not depend on the language it was made in.
    QString getPluginType() const override { return QStringLiteral("Orlin"); }
    // In Qt's #AARRGGBB order, with alpha first: FF is opaque, then red 0, green 78 and blue 130.
    QString getPluginColor() const override { return QStringLiteral("#FF004E82"); }
    QString getPluginVersionNumber() const override { return QStringLiteral("5.0"); }
    QImage getPluginDashboardIcon() const override;
    // Without a dot, like the extensions that getPluginDocumentTypes() matches.
    QString getPluginStudyExtension() const override { return QStringLiteral("fmd"); }
    QString getPluginAnalysisQMLFile() const override { return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Analysis.qml"); }
    // C++ takes default arguments of a virtual method from the static type of the call, so a call
    // through the interface uses the interface's default, not this one. An empty type matches
    // neither document and gives an empty path.
    QString getPluginReviewQMLFile(const QString &documentType = QString()) const override;
    QString getPluginSettingsQMLFile() const override { return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Settings.qml"); }
    // The document types a source file offers, by its extension.
    QList<QString> getPluginDocumentTypes(const QString &fileExt) const override;
    // Position matters: entry i belongs to entry i of getPluginDocumentFriendlyTypes().
    QList<QString> getPluginDocumentTypes() const override;
    QList<QString> getPluginDocumentFriendlyTypes() const override;
    bool pluginSupportsImages() const override { return false; }
    // "Orlin_5.cfg" in the data root: read with the defaults filled in,
    // written whole (only a map of this plug-in), deleted.
    QVariantMap getPluginSettings() const override;
    bool setPluginSettings(const QVariantMap &settings) override;
    void resetPluginSettings() override;

    // Makes the object the singleton `FMD` of module VDX_Orlin for the screens
    // of `context`'s engine (qml/orlinsingleton.h) and the document types known to QML.
    void registerProperties(QQmlContext *context) override;

    // Both overloads return a new object without a parent. Called from C++, the caller has to
    // delete it or give it a parent; returned to QML, a parentless QObject passes to the
    // JavaScript engine, which may collect it once no script refers to it.
    Q_INVOKABLE StudyDocument *createPluginStudyDocument(quint32 classMagic) const override;
    Q_INVOKABLE StudyDocument *createPluginStudyDocument(const QString &type) const override;
    // The last two arguments go to the base method unchanged, and the default cropRect is a null
    // QRect.
    Q_INVOKABLE bool createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy, bool isImageFile,
                                 bool transcode = false, const QRect &cropRect = QRect(0, 0, 0, 0)) override;
    void resetProcessing() override;

    Q_INVOKABLE QString documentTypeFMD() const;
    Q_INVOKABLE QString documentTypeGTN() const;
    Q_INVOKABLE void diameterReinit();
    Q_INVOKABLE void diameterSetRoi(AbstractROI *pROI);
    Q_INVOKABLE void diameterAutoSetROI(AbstractROI *pROI);
    Q_INVOKABLE void diameterSetCalibration(float calib);
    Q_INVOKABLE void diameterSetMeanBuffer(QVariantList buffer);
    Q_INVOKABLE int diameterGetMeanBufferLength();
    // Takes a pointer, the form the documents offer for their series beside the value form, so a
    // screen can pass a property without copying the series.
    Q_INVOKABLE double currentMeanDiameter(VDXGraphValues *istantDiameter, double time);
    Q_INVOKABLE void dopplerReinit();
    Q_INVOKABLE void dopplerPwVelocityBufferRestart();
    Q_INVOKABLE void dopplerSetRoi(AbstractROI *pROI);
    Q_INVOKABLE void dopplerSetCalibration(QPointF calib_xy);
    Q_INVOKABLE void dopplerMoveDownZeroLine();
    Q_INVOKABLE void dopplerMoveUpZeroLine();
    // Also the WRITE method of the double property dopplerZeroLine. The value is narrowed to float
    // on the way in, so 0.1 arrives as about 0.1000000015; do not compare a value read back for
    // exact equality.
    Q_INVOKABLE void dopplerSetZeroLine(float zeroline);

    // This method and the three after it are neither slots nor Q_INVOKABLE, so they can be called
    // from C++ but not from QML.
    void diameterAlgoClear() { diameterReinit(); }
    void dopplerAlgoClear();
    void dopplerBufferClear();
    void diameterSetAlgoROI(const AbstractROI *pROI);

    // Hands out the address of a member, valid as long as the plug-in object lives and not to be
    // deleted by the receiver. The property can be CONSTANT because the pointer stays the same
    // while the results behind it change.
    VDXAlgoDiameterBar *diameterResults() { return &m_diameter; }
    VDXAlgoDoppler *dopplerResults() { return &m_doppler; }
    double dopplerZeroLine();
    int dopplerThreshold();
    void setDopplerThreshold(int threshold);
    bool enableDoppler() const { return m_enableDoppler; }
    void setEnableDoppler(bool on);

    // The limits from here on are CONSTANT properties, which QML may read once and keep. Making
    // one of them vary at run time would need a NOTIFY signal, or bindings would go on showing the
    // first value.
    double diameterCalibrationMin() const { return 3.0; }
    double diameterCalibrationMax() const { return 100.0; }
    // isValidRoi() repeats these four diameter limits as literals, so a change here has to be made
    // there too.
    int diameterRoiMinWidth() const { return 40; }
    int diameterRoiMinHeight() const { return 30; }
    int diameterRoiMaxWidth() const { return 400; }
    int diameterRoiMaxHeight() const { return 400; }
    double dopplerCalibrationXMin() const { return 30.0; }
    double dopplerCalibrationXMax() const { return 500.0; }
    double dopplerCalibrationYMin() const { return 0.1; }
    double dopplerCalibrationYMax() const { return 5.0; }
    // Wider limits than for the diameter. isValidRoi() knows only the diameter ones: a Doppler
    // region 600 wide lies in range here and would be refused there.
    int dopplerRoiMinWidth() const { return 40; }
    int dopplerRoiMinHeight() const { return 30; }
    int dopplerRoiMaxWidth() const { return 1100; }
    int dopplerRoiMaxHeight() const { return 500; }
    // The systolic and diastolic ranges overlap from 70 to 120, so checking each value against its
    // own range does not prove their order: systolic 80 and diastolic 110 both pass.
    int systolicPressureMinValue() const { return 70; }
    int systolicPressureMaxValue() const { return 200; }
    int diastolicPressureMinValue() const { return 50; }
    int diastolicPressureMaxValue() const { return 120; }
    int getBaselineTimeMinFMD() const { return 5; }
    int getBaselineTimeAlertFMD() const { return 20; }
    int getBaselineTimeMaxFMD() const { return 180; }
    int getBaselineTimeDefaultFMD() const { return 60; }
    // With a minimum of 0, an ischemia time of zero is within range; baseline and vasodilation
    // start at 5.
    int getIschemiaTimeMinFMD() const { return 0; }
    int getIschemiaTimeAlertFMD() const { return 0; }
    int getIschemiaTimeMaxFMD() const { return 420; }
    int getIschemiaTimeDefaultFMD() const { return 300; }
    int getVasodilationTimeMinFMD() const { return 5; }
    int getVasodilationTimeAlertFMD() const { return 120; }
    int getVasodilationTimeMaxFMD() const { return 1200; }
    int getVasodilationTimeDefaultFMD() const { return 240; }
    // The vasodilation examination has its own limits, with no ischemia among them. A time allowed
    // here can be too long for FMD: a baseline of 240 fits the 300 here but not the 180 there.
    int getBaselineTimeMinGTN() const { return 5; }
    int getBaselineTimeAlertGTN() const { return 20; }
    int getBaselineTimeMaxGTN() const { return 300; }
    int getBaselineTimeDefaultGTN() const { return 60; }
    int getVasodilationTimeMinGTN() const { return 5; }
    int getVasodilationTimeAlertGTN() const { return 1; }
    int getVasodilationTimeMaxGTN() const { return 1500; }
    int getVasodilationTimeDefaultGTN() const { return 240; }

    static QRect rectFromRoi(const ROI_int &roi);
    static void rectFromRoi(const ROI_int &roi, QRect &rect);
    static ROI_int roiFromRect(const QRect &rect);
    static void roiFromRect(const QRect &rect, ROI_int &roi);
    static bool isValidRoi(const ROI_int &roi, const ImageBGRA &image);

signals:
    void diameterReady(QVariantMap diameterResults);
    void dopplerReady(QVariantMap dopplerResults);
    void enableDopplerChanged();
    void dopplerThresholdChanged();
    void dopplerZeroLineChanged();
    // Emitted by setPluginSettings() after the file has been written; a refused map or a failed
    // write emits nothing.
    void settingsChanged();

public slots:
    // The image is only lent for the call. Copying a cv::Mat copies its header and shares the
    // pixels, so a step that needs them unchanged later has to clone the image.
    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override;

protected:
    // What one frame's steps have to announce; sent once the mutex is free,
    // so a receiver called directly may use the controls.
    struct Announcements
    {
        // Each flag tells whether its signal is due, and the map beside it counts only while the
        // flag is true. An empty map can thus still be a result.
        bool diameter = false;
        QVariantMap diameterMap;
        bool doppler = false;
        QVariantMap dopplerMap;
        bool thresholdChanged = false;
        bool zeroLineChanged = false;
    };
    // Fills out instead of emitting, so that no receiver runs in the middle of a frame's work.
    void diameterProcess(Announcements &out);
    void dopplerProcess(Announcements &out);
    void drawDiameter();
    void drawDoppler();
    // The const covers only the Mat header: OpenCV drawing calls through it still change the
    // pixels, so the caller's image carries the overlay afterwards.
    void drawDiameterReviewDocument(const cv::Mat &target, double timestamp);
    void drawDopplerReviewDocument(const cv::Mat &target, double timestamp);
    DrawingManager::Type wallPointsType() const;

protected:
    // Under the mutex the tracking reads the last frame with.
    void releaseLastFrame() override;

private:
    // Returns the common base, so code that needs the values has to find out whether it holds an
    // FMD or a vasodilation document.
    StudyDocument *reviewDocument() const;
    // Call it with m_mutex free. A directly connected receiver runs inside the emit on the same
    // thread, and if it calls a method that locks m_mutex, it would wait for itself forever.
    void announce(const Announcements &out);
    // The one source of the path for reading, writing and deleting, so the three cannot drift
    // apart.
    static QString settingsFilePath();

    // Mutable, so const methods can lock it as well. QMutex is not recursive: code that holds it
    // must not call a method that locks it again.
    mutable QMutex m_mutex;
    // A borrowed pointer that does not keep the Mat alive, so it must not be followed after that
    // Mat is gone; null means there is no target.
    const cv::Mat *m_overlayTarget = nullptr;
    // QPointer turns null by itself when the item is deleted elsewhere, so test it before each
    // use.
    QPointer<AbstractROI> m_diameterRoiItem;
    bool m_autoRoiPending = false;
    VDXAlgoDiameterBar m_diameter;
    DrawingManager m_drawing;
    // Doppler starts switched off and has to be enabled through setEnableDoppler().
    bool m_enableDoppler = false;
    VDXAlgoDoppler m_doppler;
};
