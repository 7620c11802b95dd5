/*
 * Keeps a list of curves, scales two axes to them and renders the chart off screen into an image.
 * Changes to the data go through rescale() and markDirty(); the polish step then calls
 * renderIfDirty(), which lays out the chart, renders the scene and paints the legend over it.
 * Hovering runs the other way, from an item pixel through m_canvas and m_ranges to axis units and
 * the nearest sample. Those two rectangles must match the drawn chart, so rescaling discards the
 * layout and both paths call layoutTo() before using the canvas.
 */
#include "solverclient/qwtgraphitem.h"

#include <QApplication>
#include <QChart>
#include <QDebug>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QValueAxis>

#include <cfloat>
#include <cmath>
#include <tuple>

namespace {

// The axes' default span before any sample is known.
constexpr double kEmptyAxisMax = 1000.0;
constexpr int kTicks = 5;
// How far (axis units) a sample may lie from the pointer to be named.
constexpr double kHoverReach = 2.0;
// The legend's distance from the canvas corner, inner margin and line length.
constexpr qreal kLegendInset = 10.0;
constexpr qreal kLegendMargin = 6.0;
constexpr qreal kLegendLine = 24.0;

// A span of one value gets room on both sides, scaled by the value.
void widenFlat(double &lo, double &hi)
{
    if (hi > lo)
        return;
    // A flat 4 becomes 2 to 6, a flat -4 becomes -6 to -2 and a flat 0 becomes -0.5 to 0.5; abs()
    // keeps lo below hi for negative values.
    const double delta = lo == 0.0 ? 0.5 : std::abs(0.5 * lo);
    lo -= delta;
    hi += delta;
}

} // namespace

struct QwtGraphItem::Chart
{
    QGraphicsScene scene;
    QChart *chart = nullptr; // owned by the scene
    QValueAxis *xAxis = nullptr;
    QValueAxis *yAxis = nullptr;
    // Runs parallel to m_curves: series i draws curve i, so both lists must grow and empty
    // together. The chart owns the objects.
    QList<QLineSeries *> series;
};

QwtGraphItem::QwtGraphItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // On this return m_chart stays null, which is why later uses of it are guarded.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "QwtGraphItem: no QApplication, the plot is not drawn";
        return;
    }
    m_chart = std::make_unique<Chart>();
    auto *chart = new QChart;
    m_chart->chart = chart;
    m_chart->scene.addItem(chart);
    chart->setBackgroundBrush(Qt::black);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundBrush(Qt::black);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setMargins(QMargins(4, 4, 8, 4));
    // drawLegend() paints the legend instead, on top of the rendered scene.
    chart->legend()->hide();
    // The scene is rendered once per change, so an animation would be caught at its beginning.
    chart->setAnimationOptions(QChart::NoAnimation);

    // Light text and a dotted dark-grey grid on black, both axes scaled to the data.
    QPen grid(Qt::darkGray, 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    auto makeAxis = [&](Qt::Alignment side) {
        auto *axis = new QValueAxis;
        axis->setLabelsColor(Qt::white);
        axis->setLinePen(QPen(Qt::gray, 1.0));
        axis->setGridLinePen(grid);
        axis->setMinorGridLineVisible(false);
        axis->setRange(0.0, kEmptyAxisMax);
        chart->addAxis(axis, side);
        return axis;
    };
    m_chart->xAxis = makeAxis(Qt::AlignBottom);
    m_chart->xAxis->setTitleText(QStringLiteral("Time [s]"));
    m_chart->xAxis->setTitleBrush(Qt::white);
    m_chart->yAxis = makeAxis(Qt::AlignLeft);
    m_ranges = QRectF(0.0, 0.0, kEmptyAxisMax, kEmptyAxisMax);
}

// Defaulted here because unique_ptr can delete Chart only where the type is complete.
QwtGraphItem::~QwtGraphItem() = default;

QPen QwtGraphItem::nextCurvePen(int index) const
{
    static const QList<QColor> colours = {Qt::red,     Qt::green,  Qt::blue, Qt::cyan,
                                          Qt::magenta, Qt::yellow, Qt::gray, Qt::white};
    static const QList<Qt::PenStyle> styles = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    // Negative indexes count as 0. Index 9 gives colour 9 % 8 = 1 (green) and style 9 / 8 = 1
    // (dashed); index 40 is back at solid red.
    const int i = std::max(index, 0);
    const QColor colour = colours.at(i % colours.size());
    return QPen(QBrush(colour, Qt::SolidPattern), 3.0, styles.at((i / colours.size()) % styles.size()), Qt::SquareCap,
                Qt::BevelJoin);
}

// Returns the index that setData() expects. It holds until clearAll(), after which numbering
// starts at 0 again.
int QwtGraphItem::addCurve(const QString &title)
{
    const int index = int(m_curves.size());
    m_curves.append(Curve{title, {}});
    if (m_chart) {
        auto *series = new QLineSeries;
        series->setName(title);
        series->setPen(nextCurvePen(index));
        m_chart->chart->addSeries(series);
        // An axis can be attached only after the series has joined the chart.
        series->attachAxis(m_chart->xAxis);
        series->attachAxis(m_chart->yAxis);
        m_chart->series.append(series);
    }
    return index;
}

void QwtGraphItem::setData(int curveIndex, const QList<double> &x, const QList<double> &y)
{
    if (curveIndex < 0 || curveIndex >= m_curves.size())
        return;
    // Surplus values of the longer list are dropped: 5 x values and 3 y values make 3 samples.
    const qsizetype n = std::min(x.size(), y.size());
    QList<QPointF> samples;
    samples.reserve(n);
    QList<QPointF> drawn;
    drawn.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        samples.append(QPointF(x[k], y[k]));
        // The chart cannot draw a missing sample; the line bridges it.
        if (std::isfinite(x[k]) && std::isfinite(y[k]))
            drawn.append(samples.back());
    }
    // The non-finite samples stay in this list; rescale() skips them and hoverText() can never
    // pick them.
    m_curves[curveIndex].samples = samples;
    if (m_chart)
        m_chart->series.at(curveIndex)->replace(drawn);
    rescale();
    markDirty();
}

void QwtGraphItem::clearAll()
{
    if (m_chart) {
        for (QLineSeries *series : std::as_const(m_chart->series)) {
            // removeSeries() hands ownership back, so the series has to be deleted here.
            m_chart->chart->removeSeries(series);
            delete series;
        }
        m_chart->series.clear();
    }
    m_curves.clear();
    rescale();
    markDirty();
}

void QwtGraphItem::rescale()
{
    double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
    for (const Curve &c : std::as_const(m_curves)) {
        for (const QPointF &p : c.samples) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    // The bounds are still crossed when no finite sample was found. Testing x is enough, since x
    // and y are updated together.
    if (x0 > x1) {
        x0 = y0 = 0.0;
        x1 = y1 = kEmptyAxisMax;
    }
    widenFlat(x0, x1);
    widenFlat(y0, y1);
    if (!m_chart) {
        m_ranges = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        return;
    }
    // Nice numbers start from the tick count the axis has: the same data
    // must always give the same scale.
    for (auto [axis, lo, hi] : {std::tuple{m_chart->xAxis, x0, x1}, std::tuple{m_chart->yAxis, y0, y1}}) {
        axis->setTickCount(kTicks);
        axis->setRange(lo, hi);
        axis->applyNiceNumbers();
    }
    // Read back from the axes because nice numbers may widen the range, for example 0.3 to 9.7
    // into 0 to 10. In this rectangle top() is the smallest y and bottom() the largest.
    m_ranges = QRectF(QPointF(m_chart->xAxis->min(), m_chart->yAxis->min()),
                      QPointF(m_chart->xAxis->max(), m_chart->yAxis->max()));
    // The labels' width moves the canvas: lay out again at the next use.
    m_laidOut = QSize();
}

// Only schedules the work: several changes before the next frame, such as setData() on three
// curves, share one drawing.
void QwtGraphItem::markDirty()
{
    m_dirty = true;
    polish();
    update();
}

void QwtGraphItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the image, which does not depend on the item's position.
    if (newGeometry.size() != oldGeometry.size())
        markDirty();
}

void QwtGraphItem::updatePolish()
{
    renderIfDirty();
}

void QwtGraphItem::layoutTo(const QSize &size)
{
    if (size == m_laidOut)
        return;
    // rescale() resets this to an invalid QSize, which differs from every item size, even 0 x 0,
    // and so forces a new layout.
    m_laidOut = size;
    if (!m_chart) {
        m_canvas = QRectF(QPointF(0, 0), size);
        return;
    }
    QChart *chart = m_chart->chart;
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    m_chart->scene.setSceneRect(QRectF(QPointF(0, 0), size));
    // Runs the pending layout now; otherwise plotArea() could still describe the previous size or
    // labels.
    if (chart->layout())
        chart->layout()->activate();
    m_canvas = chart->plotArea();
}

void QwtGraphItem::renderIfDirty()
{
    const QSize size = boundingRect().size().toSize();
    if (!m_dirty && m_image.size() == size)
        return;
    m_dirty = false;
    ++m_renderCount;
    layoutTo(size);
    if (size.isEmpty()) {
        m_image = QImage();
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels.
    image.fill(Qt::transparent);
    if (m_chart) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF all(QPointF(0, 0), size);
        // Equal source and target rectangles render at scale 1, so m_canvas also holds in image
        // pixels, as the legend and the hover mapping need.
        m_chart->scene.render(&painter, all, all);
        drawLegend(painter);
    }
    m_image = image;
}

void QwtGraphItem::drawLegend(QPainter &painter) const
{
    if (m_curves.isEmpty())
        return;
    const QFontMetricsF fm(painter.font());
    qreal textWidth = 0;
    for (const Curve &c : m_curves)
        textWidth = std::max(textWidth, fm.horizontalAdvance(c.title));
    const qreal row = std::max(fm.height(), 8.0);
    // With titles up to 60 wide and two rows of 16, the box is 12 + 24 + 6 + 60 = 102 wide and 12
    // + 32 = 44 high.
    const QSizeF box(2 * kLegendMargin + kLegendLine + kLegendMargin + textWidth,
                     2 * kLegendMargin + row * m_curves.size());
    const QRectF frame(QPointF(m_canvas.right() - kLegendInset - box.width(), m_canvas.top() + kLegendInset), box);
    painter.setPen(QPen(Qt::gray, 1.0));
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(frame, 6.0, 6.0);
    for (int i = 0; i < m_curves.size(); ++i) {
        const qreal top = frame.top() + kLegendMargin + i * row;
        const qreal mid = top + row / 2;
        const qreal left = frame.left() + kLegendMargin;
        // The same index gave the series its pen in addCurve(), so the key matches the line.
        painter.setPen(nextCurvePen(i));
        painter.drawLine(QPointF(left, mid), QPointF(left + kLegendLine, mid));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left + kLegendLine + kLegendMargin, top, textWidth + 1, row),
                         Qt::AlignLeft | Qt::AlignVCenter, m_curves.at(i).title);
    }
}

void QwtGraphItem::paint(QPainter *painter)
{
    // The image is null before the first drawing and while the item has no area.
    if (!m_image.isNull())
        painter->drawImage(QPointF(0, 0), m_image);
}

QPointF QwtGraphItem::plotPosition(double x, double y)
{
    // A hover can arrive after a rescale but before the next frame, when m_canvas is still the old
    // one.
    layoutTo(boundingRect().size().toSize());
    const double px = std::trunc(x - m_canvas.left());
    const double py = std::trunc(y - m_canvas.top());
    // At least 1, so that an empty canvas does not divide by zero.
    const double w = std::max(m_canvas.width(), 1.0);
    const double h = std::max(m_canvas.height(), 1.0);
    // Pixel y grows downwards, so it is taken off the largest value. With ranges 0 to 10 on a 200
    // x 100 canvas, pixel (50, 25) gives (2.5, 7.5). Pixels outside the canvas are not clamped and
    // map beyond the ranges.
    return QPointF(m_ranges.left() + px * m_ranges.width() / w, m_ranges.bottom() - py * m_ranges.height() / h);
}

QString QwtGraphItem::hoverText(const QList<Curve> &curves, double X, double Y)
{
    const Curve *bestCurve = nullptr;
    QPointF best;
    double bestDistance = DBL_MAX;
    for (const Curve &c : curves) {
        for (const QPointF &p : c.samples) {
            const double d = std::hypot(p.x() - X, p.y() - Y);
            // False for a NaN or infinite distance, which passes over missing samples.
            if (d < bestDistance) {
                bestDistance = d;
                bestCurve = &c;
                best = p;
            }
        }
    }
    // From (10, 50), a sample at (11, 51) is 1.41 away and is named; one at (12, 50) is exactly
    // 2.0 away and is not.
    if (!bestCurve || !(bestDistance < kHoverReach))
        return QString();
    // One arg() call fills all three places at once, so a title containing "%2" is left as it is.
    return QStringLiteral("%1: (%2, %3)")
        .arg(bestCurve->title, QString::number(best.x(), 'f', 3), QString::number(best.y(), 'f', 3));
}

void QwtGraphItem::handleHoverAt(double x, double y)
{
    if (m_curves.isEmpty())
        return;
    const QPointF at = plotPosition(x, y);
    // Sent even when the text is empty, which tells the receiver that no sample is in reach.
    emit pointHovered(hoverText(m_curves, at.x(), at.y()));
}
