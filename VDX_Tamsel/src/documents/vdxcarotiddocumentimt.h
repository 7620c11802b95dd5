#pragma once

#include "graphics/graphicsmetatypes.h"
#include "graphics/rectext.h"
#include "model/studydocument.h"

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One saved intima-media-thickness measurement of a B-mode frame, with the
// Doppler section measured beside it when there was one: the IMT statistics,
// the mean diameter, the velocities, the regions, the three calibration
// lines, the centre points and the contours of the saved frame.
class VDXCarotidDocumentIMT : public StudyDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(double meanDiameter READ meanDiameter WRITE setMeanDiameter NOTIFY instantDiameterChanged)
    Q_PROPERTY(double meanIMT READ meanIMT WRITE setMeanIMT NOTIFY imtChanged)
    Q_PROPERTY(double maxIMT READ maxIMT WRITE setMaxIMT)
    Q_PROPERTY(double minIMT READ minIMT WRITE setMinIMT)
    Q_PROPERTY(double stdDevIMT READ stdDevIMT WRITE setStdDevIMT)
    Q_PROPERTY(double meanPosVel READ meanPosVel WRITE setMeanPosVel)
    Q_PROPERTY(double meanNegVel READ meanNegVel WRITE setMeanNegVel)
    Q_PROPERTY(double maxVel READ maxVel WRITE setMaxVel)
    Q_PROPERTY(double minVel READ minVel WRITE setMinVel)
    Q_PROPERTY(double edVel READ edVel WRITE setEdVel)
    Q_PROPERTY(VDXGraphValues pwVelBuffer READ pwVelBuffer WRITE setPwVelBuffer RESET resetPwVelBuffer)
    Q_PROPERTY(VDXGraphValues *pwVelBuffer READ pwVelBufferPtr WRITE setPwVelBufferPtr STORED false FINAL)
    Q_PROPERTY(double pwVelStartTime READ pwVelStartTime WRITE setPwVelStartTime)
    Q_PROPERTY(double pwVelEndTime READ pwVelEndTime WRITE setPwVelEndTime)
    Q_PROPERTY(bool dopplerEnabled READ dopplerEnabled WRITE setDopplerEnabled)
    Q_PROPERTY(RectExt roiDiameter READ roiDiameter WRITE setRoiDiameter NOTIFY roiDiameterChanged)
    Q_PROPERTY(RectExt roiDoppler READ roiDoppler WRITE setRoiDoppler NOTIFY roiDopplerChanged)
    Q_PROPERTY(QLineF diameter_CalibrationLine READ diameter_CalibrationLine WRITE setDiameter_CalibrationLine)
    Q_PROPERTY(double diameter_CalibrationLogicalLength READ diameter_CalibrationLogicalLength WRITE
                   setDiameter_CalibrationLogicalLength)
    Q_PROPERTY(double diameter_CalibrationValue READ diameter_CalibrationValue WRITE setDiameter_CalibrationValue)
    Q_PROPERTY(QPointF dopplerX_CalibrationLineP0 READ dopplerX_CalibrationLineP0 WRITE setDopplerX_CalibrationLineP0)
    Q_PROPERTY(QPointF dopplerX_CalibrationLineP1 READ dopplerX_CalibrationLineP1 WRITE setDopplerX_CalibrationLineP1)
    Q_PROPERTY(double dopplerX_CalibrationLogicalLength READ dopplerX_CalibrationLogicalLength WRITE
                   setDopplerX_CalibrationLogicalLength)
    Q_PROPERTY(double dopplerX_CalibrationValue READ dopplerX_CalibrationValue WRITE setDopplerX_CalibrationValue)
    Q_PROPERTY(QPointF dopplerY_CalibrationLineP0 READ dopplerY_CalibrationLineP0 WRITE setDopplerY_CalibrationLineP0)
    Q_PROPERTY(QPointF dopplerY_CalibrationLineP1 READ dopplerY_CalibrationLineP1 WRITE setDopplerY_CalibrationLineP1)
    Q_PROPERTY(double dopplerY_CalibrationLogicalLength READ dopplerY_CalibrationLogicalLength WRITE
                   setDopplerY_CalibrationLogicalLength)
    Q_PROPERTY(double dopplerY_CalibrationValue READ dopplerY_CalibrationValue WRITE setDopplerY_CalibrationValue)
    Q_PROPERTY(QPointF centerPoint0 READ centerPoint0 WRITE setCenterPoint0)
    Q_PROPERTY(QPointF centerPoint1 READ centerPoint1 WRITE setCenterPoint1)
    Q_PROPERTY(QVariantList pointsDiameterLI READ pointsDiameterLI WRITE setPointsDiameterLI RESET resetPointsDiameterLI
                   NOTIFY pointsLIDiameterChanged)
    Q_PROPERTY(QVariantList pointsDiameterMA READ pointsDiameterMA WRITE setPointsDiameterMA RESET resetPointsDiameterMA
                   NOTIFY pointsMADiameterChanged)
    Q_PROPERTY(QVariantList pointsDoppler READ pointsDoppler WRITE setPointsDoppler RESET resetPointsDoppler NOTIFY
                   pointsDopplerChanged)
    Q_PROPERTY(QVariantList posPeakPointsDoppler READ posPeakPointsDoppler WRITE setPosPeakPointsDoppler RESET
                   resetPosPeakPointsDoppler NOTIFY posPeakPointsDopplerChanged)
    Q_PROPERTY(QVariantList negPeakPointsDoppler READ negPeakPointsDoppler WRITE setNegPeakPointsDoppler RESET
                   resetNegPeakPointsDoppler NOTIFY negPeakPointsDopplerChanged)
    Q_PROPERTY(QVariantList edPeakPointsDoppler READ edPeakPointsDoppler WRITE setEdPeakPointsDoppler RESET
                   resetEdPeakPointsDoppler NOTIFY edPeakPointsDopplerChanged)
    Q_PROPERTY(QVariantList zeroline READ zeroline WRITE setZeroline RESET resetZeroline NOTIFY zerolineChanged)
    Q_PROPERTY(
        QVariantList updateline READ updateline WRITE setUpdateline RESET resetUpdateline NOTIFY updatelineChanged)

public:
    static constexpr quint32 kClassMagic = 0x1502BA36;
    static constexpr quint32 kClassVersion = 2;
    static const QString kDocumentType;

    explicit VDXCarotidDocumentIMT(QObject *parent = nullptr);
    ~VDXCarotidDocumentIMT() override;

    quint32 getClassMagic() const override { return kClassMagic; }
    quint32 getClassVersion() const override { return kClassVersion; }
    bool importVersion(QDataStream &in, int version) override;
    Q_INVOKABLE QString getDocumentType() const override;
    Q_INVOKABLE QString getDocumentFriendlyType() const override;
    Q_INVOKABLE bool exportToUI() override;
    Q_INVOKABLE QString getPreview() override;
    void getDocValues(QMap<QString, QVariant> &values) override;
    QString exportGetHeaderDocument(char sep) override;
    QString exportGetResultsDocument(char sep) override;
    QString getReportTemplateLocation() override;
    QString getReportStyleLocation() override;
    bool fillReport(QMap<QString, QVariant> &fields, const QDir &folder) override;

    // The image formats for which the plug-in offers this document.
    static const QList<QString> &supportedImageFormats();

    Q_INVOKABLE void setDiameterCalibrationLine(QPointF p1, QPointF p2);
    Q_INVOKABLE QPointF getDiameterCalibrationLineP1() const { return m_diameterCalibrationLine.p1(); }
    Q_INVOKABLE QPointF getDiameterCalibrationLineP2() const { return m_diameterCalibrationLine.p2(); }
    Q_INVOKABLE bool saveImage(QImage img, QString path) const;
    using VDXModel::saveImage;

    double meanDiameter() const { return m_meanDiameter; }
    double meanIMT() const { return m_meanIMT; }
    double maxIMT() const { return m_maxIMT; }
    double minIMT() const { return m_minIMT; }
    double stdDevIMT() const { return m_stdDevIMT; }
    double meanPosVel() const { return m_meanPosVel; }
    double meanNegVel() const { return m_meanNegVel; }
    double maxVel() const { return m_maxVel; }
    double minVel() const { return m_minVel; }
    double edVel() const { return m_edVel; }
    VDXGraphValues &pwVelBuffer() { return m_pwVelBuffer; }
    VDXGraphValues *pwVelBufferPtr() { return &m_pwVelBuffer; }
    double pwVelStartTime() const { return m_pwVelStartTime; }
    double pwVelEndTime() const { return m_pwVelEndTime; }
    bool dopplerEnabled() const { return m_dopplerEnabled; }
    RectExt roiDiameter() const { return m_roiDiameter; }
    RectExt roiDoppler() const { return m_roiDoppler; }
    QLineF diameter_CalibrationLine() const { return m_diameterCalibrationLine; }
    double diameter_CalibrationLogicalLength() const { return m_diameterCalibrationLogicalLength; }
    double diameter_CalibrationValue() const { return m_diameterCalibrationValue; }
    QPointF dopplerX_CalibrationLineP0() const { return m_dopplerXLineP0; }
    QPointF dopplerX_CalibrationLineP1() const { return m_dopplerXLineP1; }
    double dopplerX_CalibrationLogicalLength() const { return m_dopplerXLogicalLength; }
    double dopplerX_CalibrationValue() const { return m_dopplerXValue; }
    QPointF dopplerY_CalibrationLineP0() const { return m_dopplerYLineP0; }
    QPointF dopplerY_CalibrationLineP1() const { return m_dopplerYLineP1; }
    double dopplerY_CalibrationLogicalLength() const { return m_dopplerYLogicalLength; }
    double dopplerY_CalibrationValue() const { return m_dopplerYValue; }
    QPointF centerPoint0() const { return m_centerPoint0; }
    QPointF centerPoint1() const { return m_centerPoint1; }
    QVariantList pointsDiameterLI() const { return m_pointsDiameterLI; }
    QVariantList pointsDiameterMA() const { return m_pointsDiameterMA; }
    QVariantList pointsDoppler() const { return m_pointsDoppler; }
    QVariantList posPeakPointsDoppler() const { return m_posPeakPointsDoppler; }
    QVariantList negPeakPointsDoppler() const { return m_negPeakPointsDoppler; }
    QVariantList edPeakPointsDoppler() const { return m_edPeakPointsDoppler; }
    QVariantList zeroline() const { return m_zeroline; }
    QVariantList updateline() const { return m_updateline; }

    void setMeanDiameter(double v);
    void setMeanIMT(double v);
    void setMaxIMT(double v);
    void setMinIMT(double v);
    void setStdDevIMT(double v);
    void setMeanPosVel(double v);
    void setMeanNegVel(double v);
    void setMaxVel(double v);
    void setMinVel(double v);
    void setEdVel(double v);
    void setPwVelBuffer(const VDXGraphValues &v);
    void setPwVelBufferPtr(VDXGraphValues *v);
    void resetPwVelBuffer();
    void setPwVelStartTime(double v);
    void setPwVelEndTime(double v);
    void setDopplerEnabled(bool v);
    void setRoiDiameter(const RectExt &v);
    void setRoiDoppler(const RectExt &v);
    void setDiameter_CalibrationLine(const QLineF &v);
    void setDiameter_CalibrationLogicalLength(double v);
    void setDiameter_CalibrationValue(double v);
    void setDopplerX_CalibrationLineP0(const QPointF &v);
    void setDopplerX_CalibrationLineP1(const QPointF &v);
    void setDopplerX_CalibrationLogicalLength(double v);
    void setDopplerX_CalibrationValue(double v);
    void setDopplerY_CalibrationLineP0(const QPointF &v);
    void setDopplerY_CalibrationLineP1(const QPointF &v);
    void setDopplerY_CalibrationLogicalLength(double v);
    void setDopplerY_CalibrationValue(double v);
    void setCenterPoint0(const QPointF &v);
    void setCenterPoint1(const QPointF &v);
    void setPointsDiameterLI(const QVariantList &v);
    void setPointsDiameterMA(const QVariantList &v);
    void setPointsDoppler(const QVariantList &v);
    void setPosPeakPointsDoppler(const QVariantList &v);
    void setNegPeakPointsDoppler(const QVariantList &v);
    void setEdPeakPointsDoppler(const QVariantList &v);
    void setZeroline(const QVariantList &v);
    void setUpdateline(const QVariantList &v);
    void resetPointsDiameterLI() { setPointsDiameterLI({}); }
    void resetPointsDiameterMA() { setPointsDiameterMA({}); }
    void resetPointsDoppler() { setPointsDoppler({}); }
    void resetPosPeakPointsDoppler() { setPosPeakPointsDoppler({}); }
    void resetNegPeakPointsDoppler() { setNegPeakPointsDoppler({}); }
    void resetEdPeakPointsDoppler() { setEdPeakPointsDoppler({}); }
    void resetZeroline() { setZeroline({}); }
    void resetUpdateline() { setUpdateline({}); }

signals:
    void instantDiameterChanged();
    void imtChanged();
    void roiDiameterChanged();
    void roiDopplerChanged();
    void pointsLIDiameterChanged();
    void pointsMADiameterChanged();
    void pointsDopplerChanged();
    void posPeakPointsDopplerChanged();
    void negPeakPointsDopplerChanged();
    void edPeakPointsDopplerChanged();
    void zerolineChanged();
    void updatelineChanged();

private:
    double m_meanDiameter;
    double m_meanIMT;
    double m_maxIMT;
    double m_minIMT;
    double m_stdDevIMT;
    double m_meanPosVel;
    double m_meanNegVel;
    double m_maxVel;
    double m_minVel;
    double m_edVel;
    VDXGraphValues m_pwVelBuffer;
    double m_pwVelStartTime = 0.0;
    double m_pwVelEndTime = 0.0;
    bool m_dopplerEnabled = false;
    RectExt m_roiDiameter;
    RectExt m_roiDoppler;
    QLineF m_diameterCalibrationLine;
    double m_diameterCalibrationLogicalLength = 0.0;
    double m_diameterCalibrationValue;
    QPointF m_dopplerXLineP0;
    QPointF m_dopplerXLineP1;
    double m_dopplerXLogicalLength = 0.0;
    double m_dopplerXValue;
    QPointF m_dopplerYLineP0;
    QPointF m_dopplerYLineP1;
    double m_dopplerYLogicalLength = 0.0;
    double m_dopplerYValue;
    QPointF m_centerPoint0{-10.0, -10.0};
    QPointF m_centerPoint1{-10.0, -10.0};
    QVariantList m_pointsDiameterLI;
    QVariantList m_pointsDiameterMA;
    QVariantList m_pointsDoppler;
    QVariantList m_posPeakPointsDoppler;
    QVariantList m_negPeakPointsDoppler;
    QVariantList m_edPeakPointsDoppler;
    QVariantList m_zeroline;
    QVariantList m_updateline;
};
