/*
 * Produces what the report templates need: text fields, graph pictures and, for the special sheet,
 * chart pictures with a dot for the patient. writeGraphs passes the edited diameter and, with
 * Doppler on, the positive shear to paintGraph, which draws the curve in a fixed layout and then
 * the scale, phases and time axis around it. The field functions turn values into display texts
 * with placeholders for missing ones. Picture functions return false at the first picture that
 * cannot be saved. registerStreamTypes also registers the library's resources, so call it before
 * loading anything from them.
 */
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
    // The macro declares a function and must not be expanded inside a namespace, which is why this
    // wrapper sits outside fmdreport.
    Q_INIT_RESOURCE(orlin_report);
}

namespace fmdreport {

namespace {

constexpr int kGraphWidth = 1800;
constexpr int kGraphHeight = 400;
// Width and height of the dot. fmdDotBox and pressureDotBox subtract 10, half of it, to centre the
// dot, so the three must change together.
constexpr int kDot = 20;

bool saveImage(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    // A null image, as results from a resource that was not found, counts as a failure just like a
    // failed write.
    if (image.isNull() || !image.save(path, "PNG")) {
        qDebug().noquote() << "Unable to write report image " + path;
        return false;
    }
    return true;
}

// The picture's parts, in pixels of the 1800 x 400 picture.
constexpr int kScaleWidth = 150;
// Gives room to the half of a tick number that extends beyond the right end of the plot.
constexpr int kRightMargin = 30;
constexpr int kPhasesHeight = 50;
constexpr int kAxisHeight = 70;
constexpr int kLabelPx = 30;

QFont labelFont()
{
    QFont font;
    // A pixel size, unlike a point size, does not depend on the image's resolution, so the labels
    // fit the fixed margins.
    font.setPixelSize(kLabelPx);
    return font;
}

// The phase durations over their phases, each between two end marks, and
// apart from the time axis, whose numbers are times and not durations.
void paintPhases(QPainter &p, const VDXGraphItem &graph, const GraphLayout &l, const QList<double> &intervals)
{
    const QFontMetrics fm(p.font());
    const int lineY = l.phases.bottom() - 8;
    double t = 0;
    for (double d : intervals) {
        // A phase of zero length gets no marks and moves nothing.
        if (d <= 0)
            continue;
        // Clamped to the plot, so a phase running past the shown span is marked only up to the
        // edge.
        const double a = std::max(0.0, graph.timeToPx(t)), b = std::min(graph.width(), graph.timeToPx(t + d));
        // Advanced before the next test can skip the phase; otherwise the phases after it would be
        // drawn too early.
        t += d;
        if (b - a <= 0)
            continue;
        // The label is rounded to whole seconds, 59.6 to 60s, while the marks keep the exact
        // position.
        const QString text = QStringLiteral("%1s").arg(double(std::round(d)));
        const int x0 = l.plot.left() + int(std::lround(a)), x1 = l.plot.left() + int(std::lround(b));
        // Drawn 3 pixels inside each end, so the end marks of adjoining phases stand 6 pixels
        // apart instead of merging.
        p.drawLine(x0 + 3, lineY, x1 - 3, lineY);
        p.drawLine(x0 + 3, lineY - 6, x0 + 3, lineY + 6);
        p.drawLine(x1 - 3, lineY - 6, x1 - 3, lineY + 6);
        // A phase too narrow for its text keeps its line and loses only the label.
        if (x1 - x0 < fm.horizontalAdvance(text) + 10)
            continue;
        const QRect box(x0, l.phases.top(), x1 - x0, lineY - 4 - l.phases.top());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
}

void paintTimeAxis(QPainter &p, const VDXGraphItem &graph, const GraphLayout &l, double span)
{
    // QRect::bottom() is the last row inside the rectangle, so the axis lies one pixel below the
    // plot.
    const int y = l.plot.bottom() + 1;
    p.drawLine(l.plot.left(), y, l.plot.right(), y);
    const QFontMetrics fm(p.font());
    for (int t : timeTicks(span)) {
        const int x = l.plot.left() + int(std::lround(graph.timeToPx(t)));
        p.drawLine(x, y, x, y + 12);
        const QString text = QString::number(t);
        // The box is the text width plus 2 pixels on each side, centred under the tick; the
        // numbers at both ends therefore reach past the plot.
        const int w = fm.horizontalAdvance(text);
        p.drawText(QRect(x - w / 2 - 2, y + 14, w + 4, fm.height()), Qt::AlignCenter, text);
    }
}

// The values of the plot's two scale lines, at the heights the graphs of
// the screens mark them, in the margin: the curve never runs over them.
void paintValueScale(QPainter &p, const VDXGraphItem &graph, const GraphLayout &l)
{
    const QFontMetrics fm(p.font());
    for (double share : {0.15, 0.85}) {
        // With a plot 280 pixels high the two lines lie 42 and 238 pixels below its top, at 92 and
        // 288 in the picture.
        const double h = graph.height();
        const int y = l.plot.top() + int(std::lround(share * h));
        p.drawLine(l.plot.left() - 12, y, l.plot.left(), y);
        // Read back from the graph item, so the numbers follow the scale the curve was drawn with.
        const QString text = QString::number(graph.pxToValue(share * h), 'f', 2);
        p.drawText(QRect(0, y - fm.height() / 2, l.plot.left() - 18, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    }
}

// Draws one series and saves it. A null min or max leaves that limit of the scale unset on the
// graph item.
bool paintGraph(VDXGraphValues &series, const QDir &folder, const QString &name, double span,
                const QList<double> &intervals, const double *min, const double *max)
{
    const GraphLayout l = graphLayout();
    QImage image(kGraphWidth, kGraphHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    VDXGraphItem graph(nullptr);
    graph.setSize(l.plot.size());
    graph.setClip(true);
    graph.setVisualize(VDXGraphItem::FixedVisualize);
    graph.setScaling(VDXGraphItem::ComputedScaling);
    graph.setInterval(span);
    graph.setIntervals(intervals);
    graph.setIntervalsLabels(false);
    // The item's own value and interval labels are off because the scale and the durations are
    // painted in the margins below.
    graph.setValueLabels(false);
    graph.setColor(Qt::black);
    graph.setThickness(2.0);
    graph.setIntervalEvenColor(Qt::white);
    graph.setIntervalOddColor(QColor(230, 230, 230));
    if (min)
        graph.setMin(*min);
    if (max)
        graph.setMax(*max);
    graph.setValues(&series);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shift and the clip apply to the curve only; restore() removes both, and the margins
        // are painted in picture coordinates.
        painter.save();
        painter.translate(l.plot.topLeft());
        // A value past the scale's range stays in the plot, off the
        // durations and the axis.
        painter.setClipRect(QRect(QPoint(0, 0), l.plot.size()));
        graph.paint(&painter);
        painter.restore();
        painter.setPen(QPen(Qt::black, 2));
        painter.setFont(labelFont());
        painter.drawLine(l.plot.left() - 1, l.plot.top(), l.plot.left() - 1, l.plot.bottom() + 1);
        paintValueScale(painter, graph, l);
        paintPhases(painter, graph, l, intervals);
        paintTimeAxis(painter, graph, l, span);
    }
    // The item only borrowed the caller's series, so it is detached before the item goes out of
    // scope.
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

GraphLayout graphLayout()
{
    GraphLayout l;
    // Works out as left 150, top 50, width 1620 and height 280, which makes row 329 the plot's
    // last and row 330 the start of the axis strip.
    l.plot = QRect(kScaleWidth, kPhasesHeight, kGraphWidth - kScaleWidth - kRightMargin,
                   kGraphHeight - kPhasesHeight - kAxisHeight);
    l.phases = QRect(kScaleWidth, 0, l.plot.width(), kPhasesHeight);
    l.axis = QRect(0, l.plot.bottom() + 1, kGraphWidth, kAxisHeight);
    return l;
}

QList<int> timeTicks(double span)
{
    QList<int> ticks;
    // Also catches NaN and infinity, for which the loop below would have no usable end.
    if (!std::isfinite(span) || span <= 0)
        return ticks;
    // At most about twelve numbers along the axis: each has room for five digits.
    constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 900, 1800, 3600};
    // Stays in use when even hourly steps give more than 12 intervals, that is beyond 43200 s.
    int step = kSteps[std::size(kSteps) - 1];
    for (int s : kSteps)
        if (span / s <= 12) {
            // The steps ascend, so the first that fits is the finest. For 300 s, 20 gives 15
            // intervals and is too fine; 30 gives 10, hence ticks from 0 to 300.
            step = s;
            break;
        }
    // The tiny margin keeps the last tick when rounding left the span just under a whole number.
    for (int t = 0; t <= span + 1e-9; t += step)
        ticks << t;
    return ticks;
}

void registerStreamTypes()
{
    // A function-level static is initialised once, even with several threads, so repeated calls do
    // nothing more.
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
    // Zero gives an empty text, the same as a missing time.
    if (!VDXModel::isValid(seconds) || seconds == 0)
        return QString();
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Six significant digits in a fixed US format, whatever the default locale is: 123.4567
    // becomes 123.457.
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
    // The stored fraction is shown as a percentage, 0.0842 as 8.42. A missing value is passed on
    // unscaled so that it is still recognised as missing.
    fields.insert(QStringLiteral("fmd"), plainNumber(VDXModel::isValid(v.fmd) ? v.fmd * 100 : v.fmd, 2, d2));
}

void insertDopplerFields(const FmdValues &v, QMap<QString, QVariant> &fields)
{
    using vdx::plainNumber;
    fields.insert(QStringLiteral("dopplerEnabled"),
                  v.dopplerEnabled ? QStringLiteral("true") : QStringLiteral("false"));
    // Without Doppler the map gets the flag only, none of the shear and velocity keys.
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
    // The diameter graph takes its scale limits from the values; the shear graph passes none.
    if (!paintGraph(*edited, folder, QStringLiteral("graph0.png"), span, intervals, &v.minMeanDiameterChartValue,
                    &v.maxMeanDiameterChartValue))
        return false;
    if (!v.dopplerEnabled)
        return true;
    // paintGraph needs a series it may modify and v is const, hence the copy.
    VDXGraphValues shear(v.shearPositive);
    return paintGraph(shear, folder, QStringLiteral("graph1.png"), span, intervals, nullptr, nullptr);
}

QPoint fmdDotBox(double age, double fmdPercent)
{
    // Age 20 lies at x 80 with 10 pixels a year; 16.5 % lies at y 5 and 0 % at 335. Age 35 with
    // 8.25 % is the point (230, 170), so the box starts at (220, 160).
    return QPoint(int(std::trunc((age - 20) * 500 / 50 + 80)) - 10,
                  int(std::trunc((1 - fmdPercent / 16.5) * 330 + 5)) - 10);
}

QPoint pressureDotBox(int diastolic, int systolic)
{
    // Diastolic 60 to 120 spans x 80 to 505, systolic 200 down to 110 spans y 15 to 330. For 80
    // and 120 the centre is (221, 295) and the box starts at (211, 285). The decimal constants
    // avoid integer division.
    return QPoint(int(std::trunc((diastolic - 60) * 425.0 / 60 + 80)) - 10,
                  int(std::trunc((200 - systolic) * 315.0 / 90 + 15)) - 10);
}

bool writeSheetImages(const FmdValues &v, const QMap<QString, QVariant> &fields, const QDir &folder)
{
    QImage fmdGraph(QStringLiteral(":/VDX_Orlin_report/report_tovenna/img_edit/fmd_graph.png"));
    bool ageOk = false;
    const double age = fields.value(QStringLiteral("patient_age")).toDouble(&ageOk);
    const double percent = v.fmd * 100;
    // The limits are the range covered by fmdDotBox, with age 50 itself excluded. Outside them, or
    // without a numeric age, the picture is saved without a dot.
    if (VDXModel::isValid(v.fmd) && ageOk && age >= 20 && age < 50 && percent >= 0 && percent <= 16.5)
        drawDot(fmdGraph, fmdDotBox(age, percent));
    if (!saveImage(fmdGraph, folder, QStringLiteral("fmd_graph.png")))
        return false;

    QImage pressureGraph(QStringLiteral(":/VDX_Orlin_report/report_tovenna/img_edit/pressure_graph.png"));
    // Both pressures must lie on the chart, limits included; otherwise the chart is saved unmarked
    // and the call still succeeds.
    if (v.systolicPressure >= 110 && v.systolicPressure <= 200 && v.diastolicPressure >= 60
        && v.diastolicPressure <= 120)
        drawDot(pressureGraph, pressureDotBox(v.diastolicPressure, v.systolicPressure));
    return saveImage(pressureGraph, folder, QStringLiteral("pressure_graph.png"));
}

} // namespace fmdreport
