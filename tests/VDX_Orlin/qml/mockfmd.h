// Scripted stand-in of the FMD plug-in object for the screens' suites,
// read by the screens as the singleton FMD of module VDX_Orlin: the plug-in's limits and phase constants, a settings map
// in place of the settings file, counters of the calls the screens make, and
// result maps emitted on request or at a chosen frame rate.
#pragma once

#include "graphics/vdxgraphvalues.h"
#include "vdxalgodiameterbar.h"

#include <QObject>
#include <QQmlEngine>
#include <QPointF>
#include <QTimer>
#include <QVariantMap>

class MockFmdDoppler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList zeroLine MEMBER zeroLine NOTIFY zeroLineChanged)
public:
    using QObject::QObject;
    QVariantList zeroLine;
signals:
    void zeroLineChanged();
};

class MockFmd : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double diameterCalibrationMin MEMBER m_c0 CONSTANT)
    Q_PROPERTY(double diameterCalibrationMax MEMBER m_c1 CONSTANT)
    Q_PROPERTY(double dopplerCalibrationXMin MEMBER m_cx0 CONSTANT)
    Q_PROPERTY(double dopplerCalibrationXMax MEMBER m_cx1 CONSTANT)
    Q_PROPERTY(double dopplerCalibrationYMin MEMBER m_cy0 CONSTANT)
    Q_PROPERTY(double dopplerCalibrationYMax MEMBER m_cy1 CONSTANT)
    Q_PROPERTY(int diameterRoiMinWidth MEMBER m_r0 CONSTANT)
    Q_PROPERTY(int diameterRoiMaxWidth MEMBER m_r1 CONSTANT)
    Q_PROPERTY(int diameterRoiMinHeight MEMBER m_r2 CONSTANT)
    Q_PROPERTY(int diameterRoiMaxHeight MEMBER m_r3 CONSTANT)
    Q_PROPERTY(int dopplerRoiMinWidth MEMBER m_d0 CONSTANT)
    Q_PROPERTY(int dopplerRoiMaxWidth MEMBER m_d1 CONSTANT)
    Q_PROPERTY(int dopplerRoiMinHeight MEMBER m_d2 CONSTANT)
    Q_PROPERTY(int dopplerRoiMaxHeight MEMBER m_d3 CONSTANT)
    Q_PROPERTY(int systolicPressureMinValue MEMBER m_p0 CONSTANT)
    Q_PROPERTY(int systolicPressureMaxValue MEMBER m_p1 CONSTANT)
    Q_PROPERTY(int diastolicPressureMinValue MEMBER m_p2 CONSTANT)
    Q_PROPERTY(int diastolicPressureMaxValue MEMBER m_p3 CONSTANT)
    Q_PROPERTY(int baselineTimeMinFMD MEMBER m_bmin CONSTANT)
    Q_PROPERTY(int baselineTimeAlertFMD MEMBER m_balert CONSTANT)
    Q_PROPERTY(int baselineTimeMaxFMD MEMBER m_bmaxF CONSTANT)
    Q_PROPERTY(int baselineTimeDefaultFMD MEMBER m_bdef CONSTANT)
    Q_PROPERTY(int ischemiaTimeMinFMD MEMBER m_zero CONSTANT)
    Q_PROPERTY(int ischemiaTimeAlertFMD MEMBER m_zero CONSTANT)
    Q_PROPERTY(int ischemiaTimeMaxFMD MEMBER m_imax CONSTANT)
    Q_PROPERTY(int ischemiaTimeDefaultFMD MEMBER m_idef CONSTANT)
    Q_PROPERTY(int vasodilationTimeMinFMD MEMBER m_vmin CONSTANT)
    Q_PROPERTY(int vasodilationTimeAlertFMD MEMBER m_valertF CONSTANT)
    Q_PROPERTY(int vasodilationTimeMaxFMD MEMBER m_vmaxF CONSTANT)
    Q_PROPERTY(int vasodilationTimeDefaultFMD MEMBER m_vdef CONSTANT)
    Q_PROPERTY(int baselineTimeMinGTN MEMBER m_bmin CONSTANT)
    Q_PROPERTY(int baselineTimeAlertGTN MEMBER m_balert CONSTANT)
    Q_PROPERTY(int baselineTimeMaxGTN MEMBER m_bmaxG CONSTANT)
    Q_PROPERTY(int baselineTimeDefaultGTN MEMBER m_bdef CONSTANT)
    Q_PROPERTY(int vasodilationTimeMinGTN MEMBER m_vmin CONSTANT)
    Q_PROPERTY(int vasodilationTimeAlertGTN MEMBER m_valertG CONSTANT)
    Q_PROPERTY(int vasodilationTimeMaxGTN MEMBER m_vmaxG CONSTANT)
    Q_PROPERTY(int vasodilationTimeDefaultGTN MEMBER m_vdef CONSTANT)

    Q_PROPERTY(QObject *currentStudy MEMBER m_study NOTIFY currentStudyChanged)
    Q_PROPERTY(QObject *currentStudyFile MEMBER m_studyFile NOTIFY currentStudyFileChanged)
    Q_PROPERTY(int currentReviewDocId MEMBER m_reviewDoc NOTIFY currentReviewDocIdChanged)
    Q_PROPERTY(bool enableDoppler MEMBER m_enableDoppler NOTIFY enableDopplerChanged)
    Q_PROPERTY(int dopplerThreshold READ dopplerThreshold WRITE setDopplerThreshold NOTIFY dopplerThresholdChanged)
    Q_PROPERTY(double dopplerZeroLine READ dopplerZeroLine WRITE dopplerSetZeroLine NOTIFY dopplerZeroLineChanged)
    Q_PROPERTY(QObject *dopplerResults READ dopplerResults CONSTANT)

    // What the screens did to the plug-in, for the suites to check.
    Q_PROPERTY(int resets MEMBER m_resets NOTIFY countersChanged)
    Q_PROPERTY(int pwRestarts MEMBER m_pwRestarts NOTIFY countersChanged)
    Q_PROPERTY(double diameterCalibration MEMBER m_calibration NOTIFY countersChanged)
    Q_PROPERTY(QObject *heldDiameterRoi MEMBER m_diameterRoi NOTIFY countersChanged)
    Q_PROPERTY(QObject *heldDopplerRoi MEMBER m_dopplerRoi NOTIFY countersChanged)
    Q_PROPERTY(QPointF dopplerCalibration MEMBER m_dopplerCalibration NOTIFY countersChanged)
    Q_PROPERTY(int settingsWrites MEMBER m_settingsWrites NOTIFY countersChanged)
    Q_PROPERTY(bool settingsWritable MEMBER m_writable)
    // The document the next createPluginStudyDocument() hands out.
    Q_PROPERTY(QObject *nextDocument MEMBER m_nextDocument)

public:
    explicit MockFmd(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &MockFmd::tick);
    }

    QObject *dopplerResults() { return &m_dopplerResults; }
    int dopplerThreshold() const { return m_threshold; }
    void setDopplerThreshold(int v)
    {
        v = qBound(1, v, 100);
        if (v == m_threshold)
            return;
        m_threshold = v;
        emit dopplerThresholdChanged();
    }
    double dopplerZeroLine() const { return m_zeroLine; }

    Q_INVOKABLE QString getPluginUUID() const { return QStringLiteral("{6a0f3c52-5b8e-4d55-9d0e-0f6d1a2b3c4d}"); }
    Q_INVOKABLE QString getPluginAnalysisQMLFile() const
    {
        return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Analysis.qml");
    }
    Q_INVOKABLE QString getPluginSettingsQMLFile() const
    {
        return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Settings.qml");
    }
    Q_INVOKABLE QObject *createPluginStudyDocument(const QString &) const { return m_nextDocument; }
    Q_INVOKABLE QString documentTypeFMD() const { return QStringLiteral("FMD"); }
    Q_INVOKABLE QString documentTypeGTN() const { return QStringLiteral("Vasodilation"); }
    Q_INVOKABLE bool pluginSupportsImages() const { return false; }

    Q_INVOKABLE QVariantMap getPluginSettings() const
    {
        QVariantMap out = m_stored;
        const QVariantMap defaults{{QStringLiteral("version"), QStringLiteral("5.0")},
                                   {QStringLiteral("plugin"), QStringLiteral("Orlin_5")},
                                   {QStringLiteral("bmodeRoiWidth"), 10},
                                   {QStringLiteral("bmodeRoiHeight"), 8}};
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            if (!out.contains(it.key()))
                out.insert(it.key(), it.value());
        out.insert(QStringLiteral("version"), QStringLiteral("5.0"));
        return out;
    }
    Q_INVOKABLE bool setPluginSettings(const QVariantMap &map)
    {
        if (!m_writable || map.value(QStringLiteral("plugin")).toString() != QLatin1String("Orlin_5"))
            return false;
        m_stored = map;
        ++m_settingsWrites;
        emit countersChanged();
        emit settingsChanged();
        return true;
    }
    Q_INVOKABLE void resetPluginSettings() { m_stored.clear(); }
    // Back to a fresh plug-in: nothing stored, writable, no counts.
    Q_INVOKABLE void resetMock()
    {
        m_timer.stop();
        m_stored.clear();
        m_writable = true;
        m_settingsWrites = 0;
        m_study = nullptr;
        m_studyFile = nullptr;
        emit currentStudyChanged();
        emit currentStudyFileChanged();
        emit countersChanged();
    }
    // Stores a settings map as a file would hold it, without the checks.
    Q_INVOKABLE void storeSettings(const QVariantMap &map) { m_stored = map; }

    Q_INVOKABLE void resetProcessing()
    {
        ++m_resets;
        m_enableDoppler = false;
        emit enableDopplerChanged();
        emit countersChanged();
    }
    Q_INVOKABLE void diameterReinit() {}
    Q_INVOKABLE void diameterSetRoi(QObject *roi)
    {
        m_diameterRoi = roi;
        emit countersChanged();
    }
    Q_INVOKABLE void diameterAutoSetROI(QObject *roi)
    {
        m_diameterRoi = roi;
        emit countersChanged();
    }
    Q_INVOKABLE void diameterSetCalibration(double v)
    {
        m_calibration = v;
        emit countersChanged();
    }
    Q_INVOKABLE void diameterSetMeanBuffer(const QVariantList &) {}
    Q_INVOKABLE double currentMeanDiameter(VDXGraphValues *series, double time)
    {
        return VDXAlgoDiameterBar::currentMeanDiameter(series, time);
    }
    Q_INVOKABLE void dopplerReinit() {}
    Q_INVOKABLE void dopplerPwVelocityBufferRestart()
    {
        ++m_pwRestarts;
        emit countersChanged();
    }
    Q_INVOKABLE void dopplerSetRoi(QObject *roi)
    {
        m_dopplerRoi = roi;
        emit countersChanged();
    }
    Q_INVOKABLE void dopplerSetCalibration(QPointF xy)
    {
        m_dopplerCalibration = xy;
        emit countersChanged();
    }
    Q_INVOKABLE void dopplerSetZeroLine(double row)
    {
        m_zeroLine = row;
        emit dopplerZeroLineChanged();
    }
    Q_INVOKABLE void dopplerMoveUpZeroLine()
    {
        if (m_zeroLine >= 0.5)
            m_zeroLine -= 0.5;
        emit dopplerZeroLineChanged();
    }
    Q_INVOKABLE void dopplerMoveDownZeroLine()
    {
        if (m_zeroLine >= 0)
            m_zeroLine += 0.5;
        emit dopplerZeroLineChanged();
    }

    // One diameter map as the plug-in emits it.
    Q_INVOKABLE void emitDiameter(double t, double diameter, double mean)
    {
        emit diameterReady(QVariantMap{{QStringLiteral("timestamp"), t},
                                       {QStringLiteral("currDiameter"), diameter},
                                       {QStringLiteral("meanDiameter"), mean},
                                       {QStringLiteral("contour1"), QVariantList{QPointF(10, 20), QPointF(30, 21)}},
                                       {QStringLiteral("contour2"), QVariantList{QPointF(10, 60), QPointF(30, 61)}},
                                       {QStringLiteral("fwCentral"), QPointF(20, 60)},
                                       {QStringLiteral("nwCentral"), QPointF(20, 20)}});
    }
    // One Doppler map; `buffer` holds the new pulsed-wave samples.
    Q_INVOKABLE void emitDoppler(double t, double velPos, double velNeg, const QVariantList &buffer)
    {
        emit dopplerReady(QVariantMap{{QStringLiteral("timestamp"), t},
                                      {QStringLiteral("meanVelPos"), velPos},
                                      {QStringLiteral("meanVelNeg"), velNeg},
                                      {QStringLiteral("maxVel"), velPos * 2},
                                      {QStringLiteral("minVel"), velNeg * 2},
                                      {QStringLiteral("edVel"), velPos / 2},
                                      {QStringLiteral("pwdContour"), QVariantList{QPointF(1, 2)}},
                                      {QStringLiteral("pwdBuffer"), buffer},
                                      {QStringLiteral("pwdExtraBuffer"), QVariantList{0.5}},
                                      {QStringLiteral("peakPos"), QVariantList{}},
                                      {QStringLiteral("peakNeg"), QVariantList{}},
                                      {QStringLiteral("peakED"), QVariantList{}},
                                      {QStringLiteral("zeroLine"), QVariantList{QPointF(0, 5), QPointF(9, 5)}},
                                      {QStringLiteral("updateLine"), QVariantList{}}});
    }

    // Emits `frames` diameter maps (and Doppler maps when Doppler is on) at
    // `fps`, timestamps from `start` on, with a diameter that rises from
    // `diameter` by 0.1 mm over the run.
    Q_INVOKABLE void play(double fps, int frames, double start, double diameter)
    {
        m_fps = fps;
        m_left = frames;
        m_frame = 0;
        m_start = start;
        m_diameter = diameter;
        m_frames = frames;
        m_timer.start(int(1000.0 / fps));
    }
    Q_INVOKABLE void stop() { m_timer.stop(); }
    Q_INVOKABLE bool playing() const { return m_timer.isActive(); }

signals:
    void diameterReady(const QVariantMap &diameterResults);
    void dopplerReady(const QVariantMap &dopplerResults);
    void settingsChanged();
    void currentStudyChanged();
    void currentStudyFileChanged();
    void currentReviewDocIdChanged();
    void enableDopplerChanged();
    void dopplerThresholdChanged();
    void dopplerZeroLineChanged();
    void countersChanged();

private:
    void tick()
    {
        if (m_left <= 0) {
            m_timer.stop();
            return;
        }
        const double t = m_start + m_frame / m_fps;
        const double d = m_diameter + 0.1 * m_frame / qMax(1, m_frames);
        emitDiameter(t, d, d);
        if (m_enableDoppler)
            emitDoppler(t, 20.0, -5.0, QVariantList{1.0, 2.0});
        ++m_frame;
        --m_left;
    }

    double m_c0 = 3.0, m_c1 = 100.0, m_cx0 = 30.0, m_cx1 = 500.0, m_cy0 = 0.1, m_cy1 = 5.0;
    int m_r0 = 40, m_r1 = 400, m_r2 = 30, m_r3 = 400;
    int m_d0 = 40, m_d1 = 1100, m_d2 = 30, m_d3 = 500;
    int m_p0 = 70, m_p1 = 200, m_p2 = 50, m_p3 = 120;
    int m_bmin = 5, m_balert = 20, m_bmaxF = 180, m_bmaxG = 300, m_bdef = 60;
    int m_zero = 0, m_imax = 420, m_idef = 300;
    int m_vmin = 5, m_valertF = 120, m_valertG = 1, m_vmaxF = 1200, m_vmaxG = 1500, m_vdef = 240;

    QObject *m_study = nullptr;
    QObject *m_nextDocument = nullptr;
    QObject *m_studyFile = nullptr;
    int m_reviewDoc = -1;
    bool m_enableDoppler = false;
    int m_threshold = 50;
    double m_zeroLine = -1;
    MockFmdDoppler m_dopplerResults;

    int m_resets = 0;
    int m_pwRestarts = 0;
    double m_calibration = 0;
    QObject *m_diameterRoi = nullptr;
    QObject *m_dopplerRoi = nullptr;
    QPointF m_dopplerCalibration;
    int m_settingsWrites = 0;
    bool m_writable = true;
    QVariantMap m_stored;

    QTimer m_timer;
    double m_fps = 30;
    int m_left = 0;
    int m_frame = 0;
    int m_frames = 0;
    double m_start = 0;
    double m_diameter = 4.0;
};

// Makes the stand-in the singleton FMD of module VDX_Orlin, one per engine,
// made by it and gone with it. The plug-in's objects, which register the
// plug-in object under that name, are not in the processes that call this;
// once per process, before a screen loads.
inline void registerMockFmd()
{
    qmlRegisterSingletonType<MockFmd>("VDX_Orlin", 1, 0, "FMD", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
        auto *fmd = new MockFmd(engine);
        QQmlEngine::setObjectOwnership(fmd, QQmlEngine::CppOwnership);
        return fmd;
    });
}
