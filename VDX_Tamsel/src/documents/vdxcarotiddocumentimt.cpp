#include "vdxcarotiddocumentimt.h"

#include "documentnumbers.h"
#include "documentsupport.h"
#include "handofffile.h"
#include "model/csvtext.h"
#include "model/storedvalue.h"

#include <QDebug>

using vdx::carotid::assign;

namespace {

// Translated once, when the plug-in library is loaded.
const QString g_friendlyType = QObject::tr("IMT");
const QStringList g_exportLabels{QObject::tr("Calibration Value [px/mm]"), QObject::tr("Mean IMT [mm]"),
                                 QObject::tr("Minimum IMT [mm]"),          QObject::tr("Maximum IMT [mm]"),
                                 QObject::tr("Std Dev IMT [mm]"),          QObject::tr("Mean Diameter [mm]")};
const QList<QString> kImageFormats{QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                   QStringLiteral("BMP"), QStringLiteral("TIF"), QStringLiteral("TIFF")};

const QString kDash2 = QStringLiteral("-.--");
const QString kDash3 = QStringLiteral("-.---");

} // namespace

const QString VDXCarotidDocumentIMT::kDocumentType = QStringLiteral("IMT");

VDXCarotidDocumentIMT::VDXCarotidDocumentIMT(QObject *parent)
    : StudyDocument(parent, -1, -1, -1, -1, QVariant(QImage()), QDateTime::currentDateTimeUtc(),
                    QDateTime::currentDateTimeUtc(), false)
{
    const double missing = VDXModel::nullValue();
    m_meanDiameter = m_meanIMT = m_maxIMT = m_minIMT = m_stdDevIMT = missing;
    m_meanPosVel = m_meanNegVel = m_maxVel = m_minVel = m_edVel = missing;
    m_diameterCalibrationValue = m_dopplerXValue = m_dopplerYValue = missing;
}

VDXCarotidDocumentIMT::~VDXCarotidDocumentIMT() = default;

const QList<QString> &VDXCarotidDocumentIMT::supportedImageFormats()
{
    return kImageFormats;
}

QString VDXCarotidDocumentIMT::getDocumentType() const
{
    return kDocumentType;
}

QString VDXCarotidDocumentIMT::getDocumentFriendlyType() const
{
    return g_friendlyType;
}

bool VDXCarotidDocumentIMT::importVersion(QDataStream &in, int version)
{
    if (version != 1)
        return false;
    in.setVersion(QDataStream::Qt_5_12);
    static const QSet<QByteArray> kAbsent{"selected",
                                          "meanPosVel",
                                          "meanNegVel",
                                          "maxVel",
                                          "minVel",
                                          "edVel",
                                          "pwVelBuffer",
                                          "pwVelStartTime",
                                          "pwVelEndTime",
                                          "dopplerEnabled",
                                          "roiDoppler",
                                          "dopplerX_CalibrationLineP0",
                                          "dopplerX_CalibrationLineP1",
                                          "dopplerX_CalibrationLogicalLength",
                                          "dopplerX_CalibrationValue",
                                          "dopplerY_CalibrationLineP0",
                                          "dopplerY_CalibrationLineP1",
                                          "dopplerY_CalibrationLogicalLength",
                                          "dopplerY_CalibrationValue",
                                          "pointsDoppler",
                                          "posPeakPointsDoppler",
                                          "negPeakPointsDoppler",
                                          "edPeakPointsDoppler",
                                          "zeroline",
                                          "updateline"};
    if (!vdx::readStoredProperties(in, this, kAbsent))
        return false;
    setDopplerEnabled(false);
    return true;
}

QString VDXCarotidDocumentIMT::exportGetHeaderDocument(char sep)
{
    return vdx::csvJoin(g_exportLabels, QLatin1Char(sep)) + QLatin1Char('\n');
}

QString VDXCarotidDocumentIMT::exportGetResultsDocument(char sep)
{
    const QStringList cells{vdx::exportNumber(m_diameterCalibrationValue, 2, kDash2),
                            vdx::exportNumber(m_meanIMT, 3, kDash3),
                            vdx::exportNumber(m_minIMT, 3, kDash3),
                            vdx::exportNumber(m_maxIMT, 3, kDash3),
                            vdx::exportNumber(m_stdDevIMT, 3, kDash3),
                            vdx::exportNumber(m_meanDiameter, 2, kDash2)};
    return vdx::csvJoin(cells, QLatin1Char(sep)) + QLatin1Char('\n');
}

bool VDXCarotidDocumentIMT::exportToUI()
{
    qDebug() << "VDXCarotidDocumentIMT::exportToUI";
    const QString header =
        QStringLiteral("CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, MeanDiameter\n");
    const QStringList values{vdx::handOffNumber(m_diameterCalibrationValue, 2),
                             vdx::handOffNumber(m_meanIMT, 3),
                             vdx::handOffNumber(m_minIMT, 3),
                             vdx::handOffNumber(m_maxIMT, 3),
                             vdx::handOffNumber(m_stdDevIMT, 3),
                             vdx::handOffNumber(m_meanDiameter, 2)};
    return vdx::writeHandOffFile(this, header, values.join(QStringLiteral(", ")) + QLatin1Char('\n'));
}

QString VDXCarotidDocumentIMT::getPreview()
{
    QString html = QStringLiteral("<b>") + tr(g_exportLabels.at(5).toUtf8().constData()) + QStringLiteral(": </b>");
    html += VDXModel::isValid(m_meanDiameter) ? QString::number(m_meanDiameter, 'f', 2) + QStringLiteral("<br>")
                                              : QStringLiteral("-.-- <br>");
    html += QStringLiteral("<b>") + tr(g_exportLabels.at(1).toUtf8().constData()) + QStringLiteral(": </b>");
    html += VDXModel::isValid(m_meanIMT) ? QString::number(m_meanIMT, 'f', 3) + QStringLiteral("<br>") : kDash3;
    return html;
}

void VDXCarotidDocumentIMT::getDocValues(QMap<QString, QVariant> &values)
{
    values.insert(QStringLiteral("meanDiameter"), m_meanDiameter);
    values.insert(QStringLiteral("meanIMT"), m_meanIMT);
    values.insert(QStringLiteral("minIMT"), m_minIMT);
    values.insert(QStringLiteral("maxIMT"), m_maxIMT);
    values.insert(QStringLiteral("stdDevIMT"), m_stdDevIMT);
    values.insert(QStringLiteral("CSV_VALUES"), QStringLiteral(";") + vdx::plainNumber(m_meanIMT, 3, kDash3)
                                                    + QStringLiteral(";") + vdx::plainNumber(m_maxIMT, 3, kDash3)
                                                    + QStringLiteral(";"));
}

QString VDXCarotidDocumentIMT::getReportTemplateLocation()
{
    return QStringLiteral(":/VDX_Tamsel/imtReport.html");
}

QString VDXCarotidDocumentIMT::getReportStyleLocation()
{
    return QStringLiteral(":/VDX_Tamsel/report.css");
}

bool VDXCarotidDocumentIMT::fillReport(QMap<QString, QVariant> &fields, const QDir &)
{
    // A document listed without its data holds 0; the missing marker is a
    // measured absence and needs no reload.
    if (m_meanDiameter <= 0.0)
        load(id());
    fields.insert(QStringLiteral("meanDiameter"), vdx::plainNumber(m_meanDiameter, 2, kDash2));
    fields.insert(QStringLiteral("meanIMT"), vdx::plainNumber(m_meanIMT, 3, kDash3));
    fields.insert(QStringLiteral("minIMT"), vdx::plainNumber(m_minIMT, 3, kDash3));
    fields.insert(QStringLiteral("maxIMT"), vdx::plainNumber(m_maxIMT, 3, kDash3));
    fields.insert(QStringLiteral("stdDevIMT"), vdx::plainNumber(m_stdDevIMT, 3, kDash3));
    return true;
}

void VDXCarotidDocumentIMT::setDiameterCalibrationLine(QPointF p1, QPointF p2)
{
    m_diameterCalibrationLine = QLineF(p1, p2);
}

bool VDXCarotidDocumentIMT::saveImage(QImage img, QString path) const
{
    return vdx::carotid::saveDocumentImage(img, path);
}

void VDXCarotidDocumentIMT::setMeanDiameter(double v)
{
    if (assign(m_meanDiameter, v))
        emit instantDiameterChanged();
}

void VDXCarotidDocumentIMT::setMeanIMT(double v)
{
    if (assign(m_meanIMT, v))
        emit imtChanged();
}

void VDXCarotidDocumentIMT::setMaxIMT(double v)
{
    assign(m_maxIMT, v);
}
void VDXCarotidDocumentIMT::setMinIMT(double v)
{
    assign(m_minIMT, v);
}
void VDXCarotidDocumentIMT::setStdDevIMT(double v)
{
    assign(m_stdDevIMT, v);
}
void VDXCarotidDocumentIMT::setMeanPosVel(double v)
{
    assign(m_meanPosVel, v);
}
void VDXCarotidDocumentIMT::setMeanNegVel(double v)
{
    assign(m_meanNegVel, v);
}
void VDXCarotidDocumentIMT::setMaxVel(double v)
{
    assign(m_maxVel, v);
}
void VDXCarotidDocumentIMT::setMinVel(double v)
{
    assign(m_minVel, v);
}
void VDXCarotidDocumentIMT::setEdVel(double v)
{
    assign(m_edVel, v);
}

void VDXCarotidDocumentIMT::setPwVelBuffer(const VDXGraphValues &v)
{
    if (m_pwVelBuffer != v)
        m_pwVelBuffer.copyFrom(const_cast<VDXGraphValues *>(&v));
}

void VDXCarotidDocumentIMT::setPwVelBufferPtr(VDXGraphValues *v)
{
    if (v)
        setPwVelBuffer(*v);
}

void VDXCarotidDocumentIMT::resetPwVelBuffer()
{
    m_pwVelBuffer.clear();
}
void VDXCarotidDocumentIMT::setPwVelStartTime(double v)
{
    assign(m_pwVelStartTime, v);
}
void VDXCarotidDocumentIMT::setPwVelEndTime(double v)
{
    assign(m_pwVelEndTime, v);
}
void VDXCarotidDocumentIMT::setDopplerEnabled(bool v)
{
    assign(m_dopplerEnabled, v);
}

void VDXCarotidDocumentIMT::setRoiDiameter(const RectExt &v)
{
    m_roiDiameter = v;
    emit roiDiameterChanged();
}

void VDXCarotidDocumentIMT::setRoiDoppler(const RectExt &v)
{
    m_roiDoppler = v;
    emit roiDopplerChanged();
}

void VDXCarotidDocumentIMT::setDiameter_CalibrationLine(const QLineF &v)
{
    assign(m_diameterCalibrationLine, v);
}
void VDXCarotidDocumentIMT::setDiameter_CalibrationLogicalLength(double v)
{
    assign(m_diameterCalibrationLogicalLength, v);
}
void VDXCarotidDocumentIMT::setDiameter_CalibrationValue(double v)
{
    assign(m_diameterCalibrationValue, v);
}
void VDXCarotidDocumentIMT::setDopplerX_CalibrationLineP0(const QPointF &v)
{
    assign(m_dopplerXLineP0, v);
}
void VDXCarotidDocumentIMT::setDopplerX_CalibrationLineP1(const QPointF &v)
{
    assign(m_dopplerXLineP1, v);
}
void VDXCarotidDocumentIMT::setDopplerX_CalibrationLogicalLength(double v)
{
    assign(m_dopplerXLogicalLength, v);
}
void VDXCarotidDocumentIMT::setDopplerX_CalibrationValue(double v)
{
    assign(m_dopplerXValue, v);
}
void VDXCarotidDocumentIMT::setDopplerY_CalibrationLineP0(const QPointF &v)
{
    assign(m_dopplerYLineP0, v);
}
void VDXCarotidDocumentIMT::setDopplerY_CalibrationLineP1(const QPointF &v)
{
    assign(m_dopplerYLineP1, v);
}
void VDXCarotidDocumentIMT::setDopplerY_CalibrationLogicalLength(double v)
{
    assign(m_dopplerYLogicalLength, v);
}
void VDXCarotidDocumentIMT::setDopplerY_CalibrationValue(double v)
{
    assign(m_dopplerYValue, v);
}
void VDXCarotidDocumentIMT::setCenterPoint0(const QPointF &v)
{
    assign(m_centerPoint0, v);
}
void VDXCarotidDocumentIMT::setCenterPoint1(const QPointF &v)
{
    assign(m_centerPoint1, v);
}

#define VDX_IMT_LIST_SETTER(Setter, member, signal)           \
    void VDXCarotidDocumentIMT::Setter(const QVariantList &v) \
    {                                                         \
        if (assign(member, v))                                \
            emit signal();                                    \
    }

VDX_IMT_LIST_SETTER(setPointsDiameterLI, m_pointsDiameterLI, pointsLIDiameterChanged)
VDX_IMT_LIST_SETTER(setPointsDiameterMA, m_pointsDiameterMA, pointsMADiameterChanged)
VDX_IMT_LIST_SETTER(setPointsDoppler, m_pointsDoppler, pointsDopplerChanged)
VDX_IMT_LIST_SETTER(setPosPeakPointsDoppler, m_posPeakPointsDoppler, posPeakPointsDopplerChanged)
VDX_IMT_LIST_SETTER(setNegPeakPointsDoppler, m_negPeakPointsDoppler, negPeakPointsDopplerChanged)
VDX_IMT_LIST_SETTER(setEdPeakPointsDoppler, m_edPeakPointsDoppler, edPeakPointsDopplerChanged)
VDX_IMT_LIST_SETTER(setZeroline, m_zeroline, zerolineChanged)
VDX_IMT_LIST_SETTER(setUpdateline, m_updateline, updatelineChanged)
