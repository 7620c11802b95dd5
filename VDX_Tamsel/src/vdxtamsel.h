#pragma once

#include "vdxalgodoppler.h"
#include "vdxalgoimt.h"

#include "graphics/drawingmanager.h"
#include "plugin/vdxplugininterface.h"
#include "roiint.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QPointF>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class AbstractROI;
class StudyDocument;
class VDXCarotidDocumentStiffnessAndIMT;
class TimedList;
class VDXGraphValues;

// The carotid analysis plug-in object: one per process, made by the library's
// plug-in entry, reached by the screens as "CAR". It owns the wall and Doppler
// trackers and paints their marks into every frame it is handed.
//
// Threads: frames arrive on the media kit's thread (files, capture devices)
// or on the GUI thread (probes); the analysis controls come from the GUI
// thread. Both take the frame mutex, so a control never runs beside a
// tracking step; the results signals and every control's own signals are
// emitted once the mutex is released, so a directly connected receiver may
// call a control.
class VDXTamsel : public VDXPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "VendrixSuite.VDXPluginInterface")
    Q_INTERFACES(VDXPluginInterface)
    Q_MOC_INCLUDE("graphics/abstractroi.h")
    Q_MOC_INCLUDE("graphics/timedlist.h")
    Q_MOC_INCLUDE("graphics/vdxgraphvalues.h")
    Q_MOC_INCLUDE("model/studydocument.h")

    Q_PROPERTY(VDXAlgoImt *carotidResults READ carotidResults CONSTANT)
    Q_PROPERTY(int imtThreshold READ imtThreshold WRITE imtSetAlgoThreshold NOTIFY imtAlgoThresholdChanged)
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
    Q_PROPERTY(int dopplerThreshold READ dopplerThreshold WRITE dopplerSetThreshold NOTIFY dopplerThresholdChanged)
    Q_PROPERTY(bool enableDoppler READ enableDoppler WRITE setEnableDoppler NOTIFY enableDopplerChanged)
    Q_PROPERTY(int systolicPressureMinValue READ systolicPressureMinValue CONSTANT)
    Q_PROPERTY(int systolicPressureMaxValue READ systolicPressureMaxValue CONSTANT)
    Q_PROPERTY(int diastolicPressureMinValue READ diastolicPressureMinValue CONSTANT)
    Q_PROPERTY(int diastolicPressureMaxValue READ diastolicPressureMaxValue CONSTANT)
    Q_PROPERTY(bool isReviewMode READ isReviewMode WRITE setIsReviewMode NOTIFY isReviewModeChanged)
    Q_PROPERTY(StudyDocument *reviewDoc READ reviewDoc CONSTANT)
    Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY fpsChanged)

public:
    static const QUuid kUuid;

    VDXTamsel();
    ~VDXTamsel() override;

    QUuid getPluginUUID() const override { return kUuid; }
    QString getPluginCode() const override { return QStringLiteral("Tamsel_5"); }
    QString getPluginName() const override;
    QString getPluginType() const override { return QStringLiteral("Tamsel"); }
    QString getPluginColor() const override { return QStringLiteral("#FFB10000"); }
    QString getPluginVersionNumber() const override { return QStringLiteral("5.0"); }
    QImage getPluginDashboardIcon() const override;
    QString getPluginStudyExtension() const override { return QStringLiteral("car"); }
    QString getPluginAnalysisQMLFile() const override { return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Analysis.qml"); }
    QString getPluginReviewQMLFile(const QString &documentType = QString()) const override;
    QString getPluginSettingsQMLFile() const override { return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Settings.qml"); }
    // The document types a source file offers, by its extension.
    QList<QString> getPluginDocumentTypes(const QString &fileExt) const override;
    QList<QString> getPluginDocumentTypes() const override;
    QList<QString> getPluginDocumentFriendlyTypes() const override;
    bool pluginSupportsImages() const override { return true; }
    QVariantMap getPluginSettings() const override;
    bool setPluginSettings(const QVariantMap &settings) override;
    void resetPluginSettings() override;

    // Makes the object the singleton `CAR` of module VDX_Tamsel for the screens
    // of `context`'s engine (qml/tamselsingleton.h) and the document types known to QML.
    void registerProperties(QQmlContext *context) override;

    StudyDocument *createPluginStudyDocument(const QString &type) const override;
    StudyDocument *createPluginStudyDocument(quint32 classMagic) const override;
    bool createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy, bool isImageFile,
                     bool transcode = false, const QRect &cropRect = QRect(0, 0, 0, 0)) override;
    void resetProcessing() override;
    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override;
    // The last frame handed to the plug-in as it came, before the tracking
    // marks were drawn into it: the picture a document stores. A copy; null
    // before the first frame.
    Q_INVOKABLE QImage receivedFrame() const;
    bool exportStudyReport(StudyEntity *study, const QUrl &fileUrl) override;
    bool exportStudyReportAvailable() override { return true; }

    // The settings file: "Tamsel_5.cfg" directly in the data root.
    static QString settingsFilePath();
    static QVariantMap defaultSettings();

    Q_INVOKABLE void restartDiameter();
    Q_INVOKABLE void reinitDiameter();
    Q_INVOKABLE void autoSetDiameterROI(AbstractROI *pROI);
    Q_INVOKABLE void setDiameterRoi();
    Q_INVOKABLE void setDiameterRoi(AbstractROI *pROI);
    Q_INVOKABLE void setDiameterCalibration(float calib);
    Q_INVOKABLE void setDiameterCalibration();
    Q_INVOKABLE QString documentTypeCarotidStiffnessAndIMT() const { return QStringLiteral("StiffnessAndIMT"); }
    Q_INVOKABLE QString documentTypeCarotidIMT() const { return QStringLiteral("IMT"); }
    Q_INVOKABLE QString documentTypeCarotidPlaque() const { return QStringLiteral("Plaque"); }
    Q_INVOKABLE void setStaticAnalysis(bool staticAnalysis);
    Q_INVOKABLE void postProcDiameter(VDXGraphValues *unfiltDiameter, VDXGraphValues *diameter, TimedList *puls);
    Q_INVOKABLE void dopplerReinit();
    Q_INVOKABLE void dopplerPwVelocityBufferRestart();
    Q_INVOKABLE void dopplerSetRoi(AbstractROI *pROI);
    Q_INVOKABLE void dopplerSetCalibration(QPointF calib_xy);
    Q_INVOKABLE void dopplerMoveDownZeroLine();
    Q_INVOKABLE void dopplerMoveUpZeroLine();
    Q_INVOKABLE void dopplerSetZeroLine(float zeroline);

    // Zero line reset and rolling means restart; rolling means restart.
    void dopplerAlgoClear();
    void dopplerBufferClear();

    VDXAlgoImt *carotidResults() { return &m_imt; }
    VDXAlgoDoppler *dopplerResults() { return &m_doppler; }
    int imtThreshold() const;
    void imtSetAlgoThreshold(int threshold);
    double fps() const;
    void setFps(double fps);
    double dopplerZeroLine() const;
    int dopplerThreshold() const;
    void dopplerSetThreshold(int threshold);
    bool enableDoppler() const;
    void setEnableDoppler(bool enable);
    bool isReviewMode() const;
    void setIsReviewMode(bool review);
    StudyDocument *reviewDoc() const;

    static double diameterCalibrationMin() { return 1.0; }
    static double diameterCalibrationMax() { return 100.0; }
    static int diameterRoiMinWidth() { return 40; }
    static int diameterRoiMinHeight() { return 30; }
    static int diameterRoiMaxWidth() { return 400; }
    static int diameterRoiMaxHeight() { return 400; }
    static double dopplerCalibrationXMin() { return 30.0; }
    static double dopplerCalibrationXMax() { return 500.0; }
    static double dopplerCalibrationYMin() { return 0.1; }
    static double dopplerCalibrationYMax() { return 5.0; }
    static int dopplerRoiMinWidth() { return 40; }
    static int dopplerRoiMinHeight() { return 30; }
    static int dopplerRoiMaxWidth() { return 1100; }
    static int dopplerRoiMaxHeight() { return 500; }
    static int systolicPressureMinValue() { return 70; }
    static int systolicPressureMaxValue() { return 200; }
    static int diastolicPressureMinValue() { return 50; }
    static int diastolicPressureMaxValue() { return 120; }

    // Region conversions for the screens and the trackers.
    static bool isValidRoi(const ROI_int &roi, const ImageBGRA &image);
    static ImageBGRA qImageToImageBGRA(const QImage &image);
    static QRect rectFromRoi(const ROI_int &roi);
    static void rectFromRoi(const ROI_int &roi, QRect &rect);
    static ROI_int roiFromRect(const QRect &rect);
    static void roiFromRect(const QRect &rect, ROI_int &roi);

signals:
    void diameterReady(QVariantMap carotidResults);
    void dopplerReady(QVariantMap dopplerResults);
    void enableDopplerChanged();
    void dopplerThresholdChanged();
    void dopplerZeroLineChanged();
    void fpsChanged();
    void imtAlgoThresholdChanged();
    void settingsChanged();
    void isReviewModeChanged();


protected:
    // Under the frame mutex the tracking reads the last frame with.
    void releaseLastFrame() override;

private:
    // Signals a locked section decided on, emitted after it unlocks.
    using Emits = QList<std::function<void()>>;

    void imtProcess();
    void dopplerProcess();
    // Callers hold the frame mutex.
    void applyDiameterRoi();
    void reinitDiameterLocked();
    void drawDiameter();
    void drawDoppler();
    void drawDiameterReviewDocument();
    void drawDopplerReviewDocument();
    bool takesReviewBranch() const;
    StudyDocument *documentUnderReview() const;
    bool wallOverlayAllowed() const;
    void drawWalls(const QVariantList &li, const QVariantList &ma, const QVariantList &centres);
    static void emitAll(const Emits &emits);

    VDXAlgoImt m_imt;
    mutable QMutex m_frameMutex;
    cv::Mat *m_overlayTarget = nullptr;
    QPointer<AbstractROI> m_diameterRoi;
    DrawingManager m_drawingManager;
    bool m_autoCenterRequest = false;
    float m_diameterCalibration = 0;
    bool m_reviewMode = false;
    // The working document of a review; never released (the screens may
    // hold it until the process ends).
    VDXCarotidDocumentStiffnessAndIMT *m_reviewDoc = nullptr;
    bool m_dopplerEnabled = false;
    VDXAlgoDoppler m_doppler;
};
