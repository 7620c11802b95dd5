#include "fmdreport.h"

#include "configswitch.h"
#include "documentnumbers.h"
#include "fmdanalysis.h"
#include "fmdexports.h"

#include "graphics/vdxgraphitem.h"

#include <QDebug>
#include <QImage>
#include <QLocale>
#include <QMetaType>
#include <QPainter>

#include <cmath>

// The report templates live in this static library; its resources are
// registered explicitly because nothing else references them.
static void initReportResources()
{
    Q_INIT_RESOURCE(orlin_report);
}

namespace fmdreport {

namespace {

constexpr int kGraphWidth = 1800;
constexpr int kGraphHeight = 400;
constexpr int kDot = 20;

bool saveImage(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (image.isNull() || !image.save(path, "PNG")) {
        qDebug().noquote() << "Unable to write report image " + path;
        return false;
    }
    return true;
}

bool paintGraph(VDXGraphValues &series, const QDir &folder, const QString &name, double span,
                const QList<double> &intervals, const double *min, const double *max)
{
    QImage image(kGraphWidth, kGraphHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    VDXGraphItem graph(nullptr);
    graph.setSize(QSizeF(kGraphWidth, kGraphHeight));
    graph.setClip(true);
    graph.setVisualize(VDXGraphItem::FixedVisualize);
    graph.setScaling(VDXGraphItem::ComputedScaling);
    graph.setInterval(span);
    graph.setIntervals(intervals);
    graph.setColor(Qt::black);
    graph.setValueLabelsColor(Qt::black);
    graph.setValueLabelsSize(32);
    graph.setTimeLabelsColor(Qt::black);
    graph.setTimeLabelsSize(32);
    graph.setThickness(2.0);
    graph.setIntervalEvenColor(Qt::white);
    graph.setIntervalOddColor(QColor(230, 230, 230));
    if (min)
        graph.setMin(*min);
    if (max)
        graph.setMax(*max);
    graph.setValues(&series);
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        graph.paint(&painter);
    }
    graph.setValues(nullptr);
    return saveImage(image, folder, name);
}

void drawDot(QImage &image, QPoint box)
{
    QPainter painter(&image);
    painter.setBrush(QBrush(Qt::red));
    painter.drawEllipse(QRect(box, QSize(kDot, kDot)));
}

} // namespace

void registerStreamTypes()
{
    static const bool done = [] {
        qRegisterMetaType<VDXGraphValues>();
        qRegisterMetaType<TimedList>();
        initReportResources();
        return true;
    }();
    Q_UNUSED(done);
}

bool tovennaSheet()
{
    return vdx::configSwitchOn(QStringLiteral("TOVENNA_FMD_REPORT"));
}

QString handOffTime(double seconds)
{
    if (!VDXModel::isValid(seconds) || seconds == 0)
        return QString();
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(seconds, 'g', 6);
}

void insertCommonFields(const FmdValues &v, QMap<QString, QVariant> &fields)
{
    using vdx::plainNumber;
    using fmdexports::pressureText;
    const QString d2 = QStringLiteral("-.--");
    fields.insert(QStringLiteral("diastolicPressure"), pressureText(v.diastolicPressure, QStringLiteral("---"), true));
    fields.insert(QStringLiteral("systolicPressure"), pressureText(v.systolicPressure, QStringLiteral("---"), true));
    fields.insert(QStringLiteral("baselineDiameter"), plainNumber(v.baselineDiameter, 3, d2));
    fields.insert(QStringLiteral("maximumDiameter"), plainNumber(v.maximumDiameter, 3, d2));
    fields.insert(QStringLiteral("maximumTimeDiameter"), plainNumber(v.maximumTimeDiameter, 1, QStringLiteral("--.-")));
    fields.insert(QStringLiteral("fmd"), plainNumber(VDXModel::isValid(v.fmd) ? v.fmd * 100 : v.fmd, 2, d2));
}

void insertDopplerFields(const FmdValues &v, QMap<QString, QVariant> &fields)
{
    using vdx::plainNumber;
    fields.insert(QStringLiteral("dopplerEnabled"),
                  v.dopplerEnabled ? QStringLiteral("true") : QStringLiteral("false"));
    if (!v.dopplerEnabled)
        return;
    const QString d2 = QStringLiteral("-.--");
    fields.insert(QStringLiteral("baselineShear"), plainNumber(v.baselineShear, 2, d2));
    fields.insert(QStringLiteral("maximumShear"), plainNumber(v.maximumShear, 2, d2));
    fields.insert(QStringLiteral("areaShear"), plainNumber(v.areaVasodilationShear, 1, d2));
    fields.insert(QStringLiteral("areaToMaxShear"), plainNumber(v.areaVasodilationToMaxShear, 1, d2));
    fields.insert(QStringLiteral("baselineVelocity"), plainNumber(v.baselineVelocity, 2, d2));
    fields.insert(QStringLiteral("maximumVelocity"), plainNumber(v.maximumVelocity, 2, d2));
    fields.insert(QStringLiteral("areaVelocity"), plainNumber(v.areaVasodilationVelocity, 1, d2));
    fields.insert(QStringLiteral("areaToMaxVelocity"), plainNumber(v.areaVasodilationToMaxVelocity, 1, d2));
}

bool writeGraphs(const FmdValues &v, const QDir &folder, double span, const QList<double> &intervals)
{
    const auto edited = fmdanalysis::editedMeanDiameter(v);
    if (!paintGraph(*edited, folder, QStringLiteral("graph0.png"), span, intervals, &v.minMeanDiameterChartValue,
                    &v.maxMeanDiameterChartValue))
        return false;
    if (!v.dopplerEnabled)
        return true;
    VDXGraphValues shear(v.shearPositive);
    return paintGraph(shear, folder, QStringLiteral("graph1.png"), span, intervals, nullptr, nullptr);
}

QPoint fmdDotBox(double age, double fmdPercent)
{
    return QPoint(int(std::trunc((age - 20) * 500 / 50 + 80)) - 10,
                  int(std::trunc((1 - fmdPercent / 16.5) * 330 + 5)) - 10);
}

QPoint pressureDotBox(int diastolic, int systolic)
{
    return QPoint(int(std::trunc((diastolic - 60) * 425.0 / 60 + 80)) - 10,
                  int(std::trunc((200 - systolic) * 315.0 / 90 + 15)) - 10);
}

bool writeSheetImages(const FmdValues &v, const QMap<QString, QVariant> &fields, const QDir &folder)
{
    QImage fmdGraph(QStringLiteral(":/VDX_Orlin_report/report_tovenna/img_edit/fmd_graph.png"));
    bool ageOk = false;
    const double age = fields.value(QStringLiteral("patient_age")).toDouble(&ageOk);
    const double percent = v.fmd * 100;
    if (VDXModel::isValid(v.fmd) && ageOk && age >= 20 && age < 50 && percent >= 0 && percent <= 16.5)
        drawDot(fmdGraph, fmdDotBox(age, percent));
    if (!saveImage(fmdGraph, folder, QStringLiteral("fmd_graph.png")))
        return false;

    QImage pressureGraph(QStringLiteral(":/VDX_Orlin_report/report_tovenna/img_edit/pressure_graph.png"));
    if (v.systolicPressure >= 110 && v.systolicPressure <= 200 && v.diastolicPressure >= 60
        && v.diastolicPressure <= 120)
        drawDot(pressureGraph, pressureDotBox(v.diastolicPressure, v.systolicPressure));
    return saveImage(pressureGraph, folder, QStringLiteral("pressure_graph.png"));
}

} // namespace fmdreport
