// The report fields and graphs, the value map and the preview of the
// stiffness-and-IMT document.

#include "vdxcarotiddocumentstiffnessandimt.h"

#include "documentnumbers.h"
#include "graphics/vdxgraphitem.h"

#include <QDebug>
#include <QImage>
#include <QPainter>

namespace {

// Each text has as many dashes after the point as the decimals it is used with, so a missing value
// has the shape of a present one: kDash2 goes with two decimals, kDash3 with three.
const QString kDash1 = QStringLiteral("-.-");
const QString kDash2 = QStringLiteral("-.--");
const QString kDash3 = QStringLiteral("-.---");

// Used for both the graph item and the image it is painted into. If the two sizes differed, the
// graph would be cut off or leave part of the picture empty.
constexpr int kGraphWidth = 1800;
constexpr int kGraphHeight = 400;

// Zero stands for a pressure that was not given: 0 becomes "---", 120 becomes "120".
QString pressureText(int mmHg)
{
    return mmHg == 0 ? QStringLiteral("---") : QString::number(mmHg);
}

} // namespace

QString VDXCarotidDocumentStiffnessAndIMT::getReportTemplateLocation()
{
    return QStringLiteral(":/VDX_Tamsel/stiffnessAndImtReport.html");
}

QString VDXCarotidDocumentStiffnessAndIMT::getReportStyleLocation()
{
    return QStringLiteral(":/VDX_Tamsel/report.css");
}

// The numbers go in raw, invalid ones included, so a reader has to test them before use, as
// validNumber does in the study report. That report looks up "imt", "distensibility" and
// "CSV_VALUES" for this document type; a renamed key would silently drop the document from its
// means.
void VDXCarotidDocumentStiffnessAndIMT::getDocValues(QMap<QString, QVariant> &values)
{
    values.insert(QStringLiteral("meanDiameter"), m_meanDiameter);
    values.insert(QStringLiteral("diastolicDiameter"), m_meanDiastolicDiameter);
    values.insert(QStringLiteral("systolicDiameter"), m_meanSystolicDiameter);
    values.insert(QStringLiteral("distension"), m_distension);
    values.insert(QStringLiteral("compliance"), m_compliance);
    values.insert(QStringLiteral("distensibility"), m_distensibility);
    values.insert(QStringLiteral("stiffness"), m_stiffness);
    values.insert(QStringLiteral("youngsModulus"), m_youngsModulus);
    values.insert(QStringLiteral("imt"), m_meanImt);
    values.insert(QStringLiteral("imtmax"), m_maxImt);
    values.insert(QStringLiteral("imtmin"), m_minImt);
    values.insert(QStringLiteral("imtstd"), m_stdImt);
    values.insert(QStringLiteral("diastolicPressure"), m_diastolicPressure);
    values.insert(QStringLiteral("systolicPressure"), m_systolicPressure);
    const QString sep = QStringLiteral(";");
    // The order is fixed: mean IMT, maximum IMT, distension, distensibility. The study report puts
    // the document's tag directly in front, giving tag;mean;max;distension;distensibility; so the
    // leading separator is what keeps the tag apart from the first number.
    values.insert(QStringLiteral("CSV_VALUES"),
                  sep + vdx::plainNumber(m_meanImt, 3, kDash3) + sep + vdx::plainNumber(m_maxImt, 3, kDash3) + sep
                      + vdx::plainNumber(m_distension, 3, kDash3) + sep
                      + vdx::plainNumber(m_distensibility, 2, QStringLiteral("--.--")) + sep);
}

// Loads the document if needed, writes the text fields, then draws the two graphs. The load has to
// come first because both the fields and the graphs read the members it fills. On false the fields
// are already in the map, and graph1.png is not attempted once graph0.png has failed.
bool VDXCarotidDocumentStiffnessAndIMT::fillReport(QMap<QString, QVariant> &fields, const QDir &folder)
{
    // A document listed without its data has no series yet.
    if (m_instantDiameter.length() == 0 && id() > 0)
        load(id());
    fields.insert(QStringLiteral("meanDiameter"), vdx::plainNumber(m_meanDiameter, 2, kDash2));
    fields.insert(QStringLiteral("diastolicDiameter"), vdx::plainNumber(m_meanDiastolicDiameter, 2, kDash2));
    fields.insert(QStringLiteral("systolicDiameter"), vdx::plainNumber(m_meanSystolicDiameter, 2, kDash2));
    fields.insert(QStringLiteral("diastolicPressure"), pressureText(m_diastolicPressure));
    fields.insert(QStringLiteral("systolicPressure"), pressureText(m_systolicPressure));
    fields.insert(QStringLiteral("distension"), vdx::plainNumber(m_distension, 3, kDash3));
    fields.insert(QStringLiteral("compliance"), vdx::plainNumber(m_compliance, 3, kDash3));
    fields.insert(QStringLiteral("distensibility"), vdx::plainNumber(m_distensibility, 2, kDash2));
    fields.insert(QStringLiteral("stiffness"), vdx::plainNumber(m_stiffness, 3, kDash3));
    fields.insert(QStringLiteral("youngsModulus"), vdx::plainNumber(m_youngsModulus, 1, kDash1));
    fields.insert(QStringLiteral("imt"), vdx::plainNumber(m_meanImt, 3, kDash3));
    fields.insert(QStringLiteral("imtmax"), vdx::plainNumber(m_maxImt, 3, kDash3));
    fields.insert(QStringLiteral("imtmin"), vdx::plainNumber(m_minImt, 3, kDash3));
    fields.insert(QStringLiteral("imtstd"), vdx::plainNumber(m_stdImt, 3, kDash3));

    // Named variables are needed here: drawGraph takes a non-const reference, which a temporary
    // cannot bind to.
    VDXGraphValues diameter = diameterWithoutExcludedCycles();
    VDXGraphValues imt = imtWithoutExclusions();
    // A report without its graphs would pass for a complete one.
    return drawGraph(diameter, true, folder.filePath(QStringLiteral("graph0.png")))
           && drawGraph(imt, false, folder.filePath(QStringLiteral("graph1.png")));
}

// Paints one series off screen and writes it as a PNG. The item is given the address of the
// series, so the series must outlive it; here the item is local and goes first. False means the
// file could not be written.
bool VDXCarotidDocumentStiffnessAndIMT::drawGraph(VDXGraphValues &series, bool timeLabels, const QString &path) const
{
    VDXGraphItem item(nullptr);
    item.setClip(true);
    item.setSize(QSizeF(kGraphWidth, kGraphHeight));
    item.setVisualize(VDXGraphItem::ScrollingVisualize);
    item.setScaling(VDXGraphItem::ComputedOnVisibleScaling);
    // Both report graphs get the same interval, whatever the length of their series, so their time
    // scales can be compared.
    item.setInterval(m_maxDuration);
    item.setColor(Qt::black);
    item.setThickness(2.0);
    item.setValueLabelsColor(Qt::black);
    item.setValueLabelsSize(32);
    item.setIntervalsLabels(false);
    item.setTimeLabels(timeLabels);
    item.setValues(&series);

    QImage image(kGraphWidth, kGraphHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before painting. The transparent
    // fill lets the page show behind the curve.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved, so that painting is finished by
        // then.
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        item.paint(&painter);
    }
    if (!image.save(path, "PNG")) {
        qDebug().noquote() << QStringLiteral("Unable to write the report graph ") + path;
        return false;
    }
    return true;
}

// Builds four HTML lines from the stored members without loading anything. An invalid value gives
// dashes in place of its number.
QString VDXCarotidDocumentStiffnessAndIMT::getPreview()
{
    const auto label = [this](const char *text) { return QStringLiteral("<b>") + tr(text) + QStringLiteral(": </b>"); };
    QString html = label("IMT [mm]")
                   + (VDXModel::isValid(m_meanImt) ? QString::number(m_meanImt, 'f', 3) + QStringLiteral("<br>")
                                                   : QStringLiteral("-.--- <br>"));
    html += label("Mean Diameter [mm]")
            + (VDXModel::isValid(m_meanDiameter) ? QString::number(m_meanDiameter, 'f', 2) + QStringLiteral("<br>")
                                                 : QStringLiteral("-.-- <br>"));
    html += label("Distension [mm]")
            + (VDXModel::isValid(m_distension) ? QString::number(m_distension, 'f', 3) + QStringLiteral("<br>")
                                               : QStringLiteral("-.--- <br>"));
    // The escapes are the two UTF-8 bytes of the middle dot. The second one ends at the s only
    // because s is no hex digit; a digit or a letter from a to f there would be read as part of
    // it. Unlike the lines above, a stiffness of zero also shows dashes, and no line break
    // follows.
    html += label("Stiffness [m\xc2\xb7s -1]")
            + (VDXModel::isValid(m_stiffness) && m_stiffness != 0.0 ? QString::number(m_stiffness, 'f', 3) : kDash3);
    return html;
}
