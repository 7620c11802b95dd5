/*
 * Turns a series of samples into a painted graph. Each paint picks the visible frames for the
 * current mode, settles the value range, then lays interval bands, curve and marker on the
 * painter, while the time labels go to a transparent image drawn last. The value conversions use
 * that same range, so valueToPx() lands on the curve. Setters store their value and call
 * refresh(), which updates both the graph and the child item that paints the value labels; that
 * child works out the range again for itself.
 */
#include "vdxgraphitem.h"

#include "vdxgraphvalues.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {
// Start value for the minimum and maximum searches in computeScaling(); it survives there when no
// valid sample is found.
constexpr double kDblMax = std::numeric_limits<double>::max();

// Relies on the Visualize values being contiguous from FixedVisualize to ScrollingVisualize, so a
// mode added outside that span must be added here too.
bool knownVisualize(int v)
{
    return v >= VDXGraphItem::FixedVisualize && v <= VDXGraphItem::ScrollingVisualize;
}

// A timed interval is a [start, end] pair of numbers in seconds.
bool timedPair(const QVariant &entry, double &start, double &end)
{
    // An entry that is not exactly two numbers is refused, and the painting loops then skip it.
    // The order of the two is not checked: start may be greater than end.
    if (!entry.isValid() || entry.isNull())
        return false;
    const QVariantList pair = entry.toList();
    if (pair.size() != 2)
        return false;
    for (const QVariant &v : pair) {
        const int id = v.metaType().id();
        if (id != QMetaType::Int && id != QMetaType::Double && id != QMetaType::LongLong && id != QMetaType::UInt
            && id != QMetaType::ULongLong)
            return false;
    }
    start = pair[0].toDouble();
    end = pair[1].toDouble();
    return true;
}

// Relative luminance of an sRGB colour, as contrast between text and its
// background is measured.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Black or white, whichever stands further from `c`.
QColor contrasting(const QColor &c)
{
    // Compares the contrast ratio against black with the one against white. The default label
    // colour (192, 0, 0) has a luminance of about 0.11, giving roughly 3.2 against black and 6.5
    // against white, so white is chosen.
    const double l = luminance(c);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

// Laid over the graph item and over every item the screens put on it: the
// value a clinician reads the graph by is never under a curve, a mark or a
// guide line.
class VDXGraphValueLabels : public QQuickPaintedItem
{
public:
    explicit VDXGraphValueLabels(VDXGraphItem *graph) : QQuickPaintedItem(graph), m_graph(graph)
    {
        setAntialiasing(true);
        setZ(std::numeric_limits<float>::max());
        // The layer covers the whole graph, so it must let presses and hovering through to the
        // items beneath it.
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }
    void paint(QPainter *painter) override
    {
        // The layer is painted separately from the graph, so it derives the range itself and does
        // not depend on which of the two paints first.
        double lo = 0, hi = 0;
        m_graph->currentScaling(lo, hi);
        painter->setRenderHint(QPainter::Antialiasing);
        m_graph->paintValueLabels(painter, lo, hi);
    }

private:
    VDXGraphItem *m_graph;
};

// The initial series is a child of the item, which is how setValues() later knows that it may
// dispose of it. The label layer has to exist before the first refresh() or geometryChange(),
// since neither checks the pointer.
VDXGraphItem::VDXGraphItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
    setAntialiasing(true);
    auto *series = new VDXGraphValues(this);
    m_values = series;
    connect(series, &VDXGraphValues::updated, this, [this] { refresh(); });
    connect(series, &VDXGraphValues::updated, this, &VDXGraphItem::valuesChanged);
    m_labelLayer = new VDXGraphValueLabels(this);
}

VDXGraphItem::~VDXGraphItem() = default;

// Graph and labels are two painted items with their own contents. Updating only the graph would
// leave old numbers beside a curve drawn to a new range.
void VDXGraphItem::refresh()
{
    update();
    m_labelLayer->update();
}

void VDXGraphItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // A child item does not follow its parent's size by itself. The labels are placed by the
    // graph's height, so the layer has to match it.
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    m_labelLayer->setSize(newGeometry.size());
}

void VDXGraphItem::setValues(VDXGraphValues *series)
{
    // Setting the series already shown keeps it: disposing of it would leave
    // the item holding a deleted object.
    if (series != m_values) {
        if (VDXGraphValues *old = m_values) {
            // Both connections, the lambda included, have this item as their receiver, so this one
            // call drops them.
            disconnect(old, nullptr, this, nullptr);
            // Only a series parented to this item is disposed of; one owned elsewhere is merely
            // disconnected. Deletion waits for the event loop, so code still running in the old
            // series keeps a live object.
            if (old->parent() == this) {
                old->setParent(nullptr);
                old->deleteLater();
            }
        }
        m_values = series;
        if (series) {
            connect(series, &VDXGraphValues::updated, this, [this] { refresh(); });
            connect(series, &VDXGraphValues::updated, this, &VDXGraphItem::valuesChanged);
        }
        refresh();
    }
    // Emitted even when the same series is set again. A null series is accepted too, and the graph
    // then paints nothing.
    emit valuesChanged();
}

double VDXGraphItem::fps() const
{
    return m_values ? m_values->fps() : -1.0;
}

void VDXGraphItem::setValueLabelsSize(int px)
{
    // A size of zero or less keeps the previous one, as QFont accepts only positive pixel sizes.
    if (px > 0)
        m_valueFont.setPixelSize(px);
    refresh();
}
void VDXGraphItem::setValueLabelsFont(const QString &family)
{
    m_valueFont.setFamily(family);
    refresh();
}
void VDXGraphItem::setTimeLabelsSize(int px)
{
    if (px > 0)
        m_timeFont.setPixelSize(px);
    refresh();
}
void VDXGraphItem::setTimeLabelsFont(const QString &family)
{
    m_timeFont.setFamily(family);
    refresh();
}

// Like the three setters below, this does not compare with the old value: each call repaints and
// emits the signal.
void VDXGraphItem::setInterval(double v)
{
    m_interval = v;
    refresh();
    emit intervalChanged();
}
void VDXGraphItem::setMin(double v)
{
    m_min = v;
    refresh();
    emit minChanged();
}
void VDXGraphItem::setMax(double v)
{
    m_max = v;
    refresh();
    emit maxChanged();
}
void VDXGraphItem::setTranslation(double v)
{
    m_translation = v;
    refresh();
    emit translationChanged();
}

void VDXGraphItem::addIntervals(QVariantList interval)
{
    // Wrapped in a QVariant so that the pair becomes one entry; appending the list directly would
    // add its two numbers as separate entries.
    m_timedIntervals.append(QVariant(interval));
    refresh();
}

// An interval of 0 means the whole series. Its length is then held to at least 1/30 s, so that an
// empty series does not make the conversions divide by zero.
double VDXGraphItem::getCurrentInterval() const
{
    if (m_interval != 0.0)
        return m_interval;
    const double len = m_values ? m_values->length() : 0.0;
    return std::max(len, 1.0 / 30.0);
}

// Gives the inclusive frame range to draw. An empty series yields last = -1, so loops up to last
// do not run.
void VDXGraphItem::computeVisibleFrames(int &first, int &last) const
{
    first = last = 0;
    if (!m_values)
        return;
    const double n = getCurrentInterval() * m_values->fps();
    const int c = int(m_values->data()->size()) - 1;
    switch (m_visualize) {
    // Starts at the first sample and ends one frame beyond the interval, so the curve reaches the
    // right edge: 10 s at 30 fps gives n = 300 and last = 301, or the final sample if that comes
    // sooner.
    case FixedVisualize:
        first = 0;
        last = int(std::min<double>(c, std::trunc(std::floor(n)) + 1));
        break;
    // Goes back one full sweep from the newest sample. With 1000 samples and n = 300, last is 999
    // and first is 699.
    case WrappedVisualize:
        last = c;
        first = int(std::max(0.0, std::trunc(c - std::floor(n))));
        break;
    // Rounds the frame count up, so that a fractional n still has a sample at or before the left
    // edge: n = 300.5 goes back 301 frames.
    default:
        last = c;
        first = int(std::max(0.0, std::trunc(c - std::ceil(n))));
        break;
    }
}

// Finds the values at the bottom and top of the plot. The visible range is used only by
// ComputedOnVisibleScaling, which ignores invalid samples.
void VDXGraphItem::computeScaling(double &lo, double &hi, int first, int last) const
{
    lo = kDblMax;
    hi = -kDblMax;
    if (m_scaling == FixedScaling) {
        lo = m_min + m_translation;
        hi = m_max + m_translation;
    } else if (m_scaling == ComputedScaling) {
        if (m_values) {
            lo = m_values->min();
            hi = m_values->max();
        }
    } else if (m_values && m_values->data()->size() > 1 && first < last) {
        const QList<double> &d = *m_values->data();
        for (int i = std::max(first, 0); i <= last && i < d.size(); ++i)
            if (VDXGraphValues::isValid(d[i])) {
                lo = std::min(lo, d[i]);
                hi = std::max(hi, d[i]);
            }
    }
    // A flat series would leave no height to divide by: one constantly at 5 gets the range 4.5 to
    // 5.5. If no sample set the bounds, lo is still the largest double and hi overflows to
    // infinity, which paintValueLabels() tests for.
    if (hi <= lo) {
        const double old = lo;
        hi = old * 1.1;
        lo = old * 0.9;
    }
}

void VDXGraphItem::currentScaling(double &lo, double &hi) const
{
    int first = 0, last = 0;
    computeVisibleFrames(first, last);
    computeScaling(lo, hi, first, last);
}

// Maps seconds to a column in a plot w pixels wide. With an interval of 10 s and w = 200, 2.5 s is
// at 50 in fixed mode; when wrapped, 12 s is at 240 modulo 200, which is 40. Scrolling measures
// back from the series' end at the right edge: with a length of 30 s, 25 s is at 100.
double VDXGraphItem::timeToPx(double seconds, double w) const
{
    const double I = getCurrentInterval();
    const double t = m_direction == InvertedDirection ? I - seconds : seconds;
    switch (m_visualize) {
    case FixedVisualize: return t / I * w;
    case WrappedVisualize:
    case WrappedClearVisualize: return std::fmod(t / I * w, w);
    case ScrollingVisualize: return (1.0 - ((m_values ? m_values->actual_length() : 0.0) - t) / I) * w;
    }
    return -1.0;
}

double VDXGraphItem::pxToTime(double x, double w) const
{
    const double I = getCurrentInterval();
    const double L = m_values ? m_values->actual_length() : 0.0;
    const double xx = m_direction == InvertedDirection ? width() - x : x;
    switch (m_visualize) {
    case FixedVisualize: return xx / w * I;
    case WrappedVisualize:
    case WrappedClearVisualize: {
        // A column right of the write position still shows the previous sweep, so it belongs one
        // interval earlier. With L = 12 and I = 10 the write position is at 0.2: a column at 0.1
        // is 11 s, but one at 0.5 is 5 s.
        const double f = xx / w;
        const double r = std::fmod(L, I) / I;
        double base = std::trunc(L / I) * I;
        if (f > r)
            base -= I;
        return f * I + base;
    }
    case ScrollingVisualize: {
        double c = w - x;
        if (m_direction == InvertedDirection)
            c = width() - c;
        return L - c / w * I;
    }
    }
    return -1.0;
}

// Leaves 15% of the height free above and below the range: hi is at 0.15 h and lo at 0.85 h. For a
// range of 0 to 10 and h = 200, the value 5 is at row 100. paintCurve() repeats this formula and
// pxToValue() inverts it, so the three must change together.
double VDXGraphItem::valueToPx(double value, double h) const
{
    double lo = 0, hi = 0;
    currentScaling(lo, hi);
    return ((1.0 - (value - lo) / (hi - lo)) * 0.7 + 0.15) * h;
}

double VDXGraphItem::pxToValue(double y, double h) const
{
    double lo = 0, hi = 0;
    currentScaling(lo, hi);
    const double a = (y / h - 0.15) / 0.7;
    return (1.0 - a) * hi + a * lo;
}

// Centres the label at the bottom of its band, and drops it if the band is not at least 10 pixels
// wider than the text.
void VDXGraphItem::drawLabel(QPainter *text, double x0, double x1, const QString &label) const
{
    const QFontMetrics fm(m_timeFont);
    if (x1 - x0 >= fm.horizontalAdvance(label) + 10)
        text->drawText(QRectF(x0, 0, x1 - x0, height()), Qt::AlignHCenter | Qt::AlignBottom, label);
}

// Lays the durations end to end from time 0; one of zero or less is skipped and takes no time.
// Bands go on the painter, beneath the curve, and labels on the text layer above it.
void VDXGraphItem::paintIntervals(QPainter *painter, QPainter *text) const
{
    const double W = width();
    // An inverted direction makes the later time the smaller column, so the ends are ordered
    // before they are clipped to the item.
    auto rectOf = [&](double t, double d, double &x0, double &x1) {
        const double a = timeToPx(t), b = timeToPx(t + d);
        x0 = std::max(std::min(a, b), 0.0);
        x1 = std::min(std::max(a, b), W);
        return x1 - x0 > 0;
    };
    double t = 0;
    int filled = 0;
    for (qreal d : m_intervals) {
        if (d <= 0)
            continue;
        double x0, x1;
        if (rectOf(t, d, x0, x1)) {
            painter->fillRect(QRectF(x0, 0, x1 - x0, height()),
                              filled % 2 == 0 ? m_intervalEvenColor : m_intervalOddColor);
            // Counts painted bands only, so the colours alternate from the first visible one and
            // not from the first in the list.
            ++filled;
        }
        t += d;
    }
    if (m_intervalsLabels) {
        text->setPen(QPen(m_timeLabelsColor, 1));
        text->setFont(m_timeFont);
        t = 0;
        for (qreal d : m_intervals) {
            if (d <= 0)
                continue;
            double x0, x1;
            if (rectOf(t, d, x0, x1))
                drawLabel(text, x0, x1, QStringLiteral("%1s").arg(double(std::round(d))));
            t += d;
        }
    }
    if (m_drawIntervalsBoundaries) {
        painter->setPen(QPen(m_intervalBoundaryColor, 1));
        t = 0;
        for (qreal d : m_intervals) {
            if (d <= 0)
                continue;
            for (double x : {timeToPx(t), timeToPx(t + d)})
                if (x >= 0 && x <= W)
                    painter->drawLine(QPointF(x, 0), QPointF(x, height()));
            t += d;
        }
    }
}

void VDXGraphItem::paintTimedIntervals(QPainter *painter, QPainter *text) const
{
    const double W = width();
    for (int i = 0; i < m_timedIntervals.size(); ++i) {
        double s, e;
        if (!timedPair(m_timedIntervals[i], s, e))
            continue;
        double x0 = timeToPx(s), x1 = timeToPx(e);
        if (x0 > x1)
            std::swap(x0, x1);
        if (x0 > W || x1 < 0)
            continue;
        // The hovered band wins over its parity. A band without an entry in m_intervalIndices gets
        // the odd colour.
        QColor c = m_intervalOddColor;
        if (i == m_hoverInterval)
            c = m_intervalHoverColor;
        else if (i < m_intervalIndices.size() && m_intervalIndices[i] % 2 == 0)
            c = m_intervalEvenColor;
        painter->fillRect(QRectF(std::max(x0, 0.0), 0, std::min(x1, W) - std::max(x0, 0.0), height()), c);
    }
    if (m_intervalsLabels) {
        text->setPen(QPen(m_timeLabelsColor, 1));
        text->setFont(m_timeFont);
        for (const QVariant &entry : m_timedIntervals) {
            double s, e;
            if (!timedPair(entry, s, e))
                continue;
            const double x0 = timeToPx(s), x1 = timeToPx(e);
            if (x1 - x0 <= 0)
                continue;
            const double a = std::max(x0, 0.0), b = std::min(x1, W);
            if (b - a > 0)
                drawLabel(text, a, b, QStringLiteral("%1s").arg(double(std::trunc(e - s))));
        }
    }
    if (m_drawIntervalsBoundaries) {
        painter->setPen(QPen(m_intervalBoundaryColor, 1));
        for (const QVariant &entry : m_timedIntervals) {
            double s, e;
            if (!timedPair(entry, s, e))
                continue;
            for (double x : {timeToPx(float(s)), timeToPx(float(e))})
                if (x >= 0 && x <= W)
                    painter->drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }
}

// Needs a series to be set; paint() calls it only with two or more samples and a known mode.
void VDXGraphItem::paintCurve(QPainter *painter, int first, int last, double lo, double hi) const
{
    const QList<double> &d = *m_values->data();
    const double W = width(), Hh = height();
    const double n = getCurrentInterval() * m_values->fps();
    // Number of sweeps written so far. In the wrapped modes its fraction places the newest sample:
    // last = 450 with n = 300 is 1.5 sweeps, so that sample sits at 0.5 and frame 300 at 0.
    const double sweep = last / n;
    auto xfOf = [&](int i) -> double {
        switch (m_visualize) {
        case FixedVisualize: return (i - first) / n;
        case ScrollingVisualize: return 1.0 - (last - i) / n;
        default: return sweep - (std::ceil(sweep) - 1.0) - (last - i) / n;
        }
    };
    QPainterPath path;
    bool penDown = false;
    auto add = [&](double xf, double v) {
        double x = xf * W;
        if (m_direction == InvertedDirection)
            x = W - x;
        const QPointF p(x, Hh * ((1.0 - (v - lo) / (hi - lo)) * 0.7 + 0.15));
        if (penDown)
            path.lineTo(p);
        else
            path.moveTo(p);
        penDown = true;
    };
    // Only WrappedVisualize starts in the old sweep. In WrappedClearVisualize the old samples get
    // negative fractions and fall outside the item, so just the current sweep shows.
    bool current = m_visualize != WrappedVisualize;
    for (int i = std::max(first, 0); i <= last && i < d.size(); ++i) {
        if (!VDXGraphValues::isValid(d[i])) {
            // Lifts the pen, so an invalid sample leaves a gap in the curve instead of a line
            // across it.
            penDown = false;
            continue;
        }
        double xf = xfOf(i);
        if (!current) {
            // If the first frame is already at or right of the left edge, the series has not
            // wrapped yet and there is no old sweep to draw.
            if (i == std::max(first, 0) && xf >= 0) {
                current = true;
            } else if (xf < 0) {
                add(xf + 1.0, d[i]);
                continue;
            } else {
                // The old sweep runs on past the right edge; the new one then
                // enters from the left as a fresh sub-path.
                add(xf + 1.0, d[i]);
                current = true;
                // With the loop's increment this resumes one sample back. If the sweep changes at
                // frame 300, frame 299 is visited again just left of the edge, and the line from
                // it to frame 300 enters the plot without a gap.
                i = std::max(0, i - 2);
                continue;
            }
        }
        if (m_visualize == WrappedVisualize && xf < 0)
            penDown = false;
        add(xf, d[i]);
    }
    QPen pen(QBrush(m_color), m_thickness, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

// Marks the rows at 15% and 85% of the height, which hold the top and the bottom of the range.
void VDXGraphItem::paintValueLabels(QPainter *painter, double lo, double hi) const
{
    if (!m_valueLabels || !m_values)
        return;
    const double h = height();
    const QPointF at[2] = {QPointF(10, 0.15 * h), QPointF(10, 0.85 * h)};
    painter->setPen(QPen(m_valueLabelsColor, 1));
    for (const QPointF &p : at)
        painter->drawLine(QPointF(0, p.y()), p);
    // Without a finite range the two ticks stay but get no numbers.
    if (std::isinf(hi - lo))
        return;
    // A label in any colour over bands of any tone, or over a band of its
    // own tone, would be lost: each lies on a backing of the tone furthest
    // from its own.
    const QFontMetricsF fm(m_valueFont, painter->device());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(m_valueFont);
    for (const QPointF &p : at) {
        const double a = (p.y() / h - 0.15) / 0.7;
        const QString label = QString::number((1.0 - a) * hi + a * lo, 'f', 2);
        const QRectF box(p.x(), p.y() - fm.ascent(), fm.horizontalAdvance(label), fm.ascent() + fm.descent());
        painter->setPen(Qt::NoPen);
        painter->setBrush(contrasting(m_valueLabelsColor));
        painter->drawRoundedRect(box.adjusted(-2, -1, 2, 1), 2, 2);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_valueLabelsColor, 1));
        painter->drawText(p, label);
    }
    painter->restore();
}

void VDXGraphItem::paint(QPainter *painter)
{
    if (!m_values)
        return;
    QImage layer(std::max(0, int(width())), std::max(0, int(height())), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // Collects the text apart from the rest, so that it ends up over the bands, the curve and the
    // marker when the layer is drawn at the end.
    QPainter text(&layer);
    int first = 0, last = 0;
    computeVisibleFrames(first, last);
    double lo = 0, hi = 0;
    computeScaling(lo, hi, first, last);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_drawIntervals) {
        paintIntervals(painter, &text);
        paintTimedIntervals(painter, &text);
    }
    if (m_values->data()->size() >= 2) {
        // An unknown mode has no column formula, so curve and marker are left out; the steps
        // around them still run.
        if (!knownVisualize(m_visualize)) {
            qWarning() << "Invalid value for VDXGraphItem visualize" << int(m_visualize);
        } else {
            paintCurve(painter, first, last, lo, hi);
            if (m_marker && (m_visualize == WrappedVisualize || m_visualize == WrappedClearVisualize)) {
                painter->setPen(QPen(m_markerColor, 1));
                // The time of the newest sample, which timeToPx() wraps to the current write
                // position.
                const double x = timeToPx(last / m_values->fps());
                painter->drawLine(QPointF(x, 0), QPointF(x, height()));
            }
        }
    }
    // Without a window (the reports' pictures) nothing lies over the item:
    // the labels go on its text layer, over the curve.
    if (!window())
        paintValueLabels(&text, lo, hi);
    text.end();
    painter->drawImage(QRectF(0, 0, width(), height()), layer);
}
