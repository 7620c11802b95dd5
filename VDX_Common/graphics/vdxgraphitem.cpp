#include "vdxgraphitem.h"

#include "vdxgraphvalues.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {
constexpr double kDblMax = std::numeric_limits<double>::max();

bool knownVisualize(int v)
{
    return v >= VDXGraphItem::FixedVisualize && v <= VDXGraphItem::ScrollingVisualize;
}

// A timed interval is a [start, end] pair of numbers in seconds.
bool timedPair(const QVariant &entry, double &start, double &end)
{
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
    const double l = luminance(c);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

VDXGraphItem::VDXGraphItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
    setAntialiasing(true);
    auto *series = new VDXGraphValues(this);
    m_values = series;
    connect(series, &VDXGraphValues::updated, this, [this] { update(); });
    connect(series, &VDXGraphValues::updated, this, &VDXGraphItem::valuesChanged);
}

VDXGraphItem::~VDXGraphItem() = default;

void VDXGraphItem::setValues(VDXGraphValues *series)
{
    // Setting the series already shown keeps it: disposing of it would leave
    // the item holding a deleted object.
    if (series != m_values) {
        if (VDXGraphValues *old = m_values) {
            disconnect(old, nullptr, this, nullptr);
            if (old->parent() == this) {
                old->setParent(nullptr);
                old->deleteLater();
            }
        }
        m_values = series;
        if (series) {
            connect(series, &VDXGraphValues::updated, this, [this] { update(); });
            connect(series, &VDXGraphValues::updated, this, &VDXGraphItem::valuesChanged);
        }
        update();
    }
    emit valuesChanged();
}

double VDXGraphItem::fps() const
{
    return m_values ? m_values->fps() : -1.0;
}

void VDXGraphItem::setValueLabelsSize(int px)
{
    if (px > 0)
        m_valueFont.setPixelSize(px);
    update();
}
void VDXGraphItem::setValueLabelsFont(const QString &family)
{
    m_valueFont.setFamily(family);
    update();
}
void VDXGraphItem::setTimeLabelsSize(int px)
{
    if (px > 0)
        m_timeFont.setPixelSize(px);
    update();
}
void VDXGraphItem::setTimeLabelsFont(const QString &family)
{
    m_timeFont.setFamily(family);
    update();
}

void VDXGraphItem::setInterval(double v)
{
    m_interval = v;
    update();
    emit intervalChanged();
}
void VDXGraphItem::setMin(double v)
{
    m_min = v;
    update();
    emit minChanged();
}
void VDXGraphItem::setMax(double v)
{
    m_max = v;
    update();
    emit maxChanged();
}
void VDXGraphItem::setTranslation(double v)
{
    m_translation = v;
    update();
    emit translationChanged();
}

void VDXGraphItem::addIntervals(QVariantList interval)
{
    m_timedIntervals.append(QVariant(interval));
    update();
}

double VDXGraphItem::getCurrentInterval() const
{
    if (m_interval != 0.0)
        return m_interval;
    const double len = m_values ? m_values->length() : 0.0;
    return std::max(len, 1.0 / 30.0);
}

void VDXGraphItem::computeVisibleFrames(int &first, int &last) const
{
    first = last = 0;
    if (!m_values)
        return;
    const double n = getCurrentInterval() * m_values->fps();
    const int c = int(m_values->data()->size()) - 1;
    switch (m_visualize) {
    case FixedVisualize:
        first = 0;
        last = int(std::min<double>(c, std::trunc(std::floor(n)) + 1));
        break;
    case WrappedVisualize:
        last = c;
        first = int(std::max(0.0, std::trunc(c - std::floor(n))));
        break;
    default:
        last = c;
        first = int(std::max(0.0, std::trunc(c - std::ceil(n))));
        break;
    }
}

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

void VDXGraphItem::drawLabel(QPainter *text, double x0, double x1, const QString &label) const
{
    const QFontMetrics fm(m_timeFont);
    if (x1 - x0 >= fm.horizontalAdvance(label) + 10)
        text->drawText(QRectF(x0, 0, x1 - x0, height()), Qt::AlignHCenter | Qt::AlignBottom, label);
}

void VDXGraphItem::paintIntervals(QPainter *painter, QPainter *text) const
{
    const double W = width();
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

void VDXGraphItem::paintCurve(QPainter *painter, int first, int last, double lo, double hi) const
{
    const QList<double> &d = *m_values->data();
    const double W = width(), Hh = height();
    const double n = getCurrentInterval() * m_values->fps();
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
    bool current = m_visualize != WrappedVisualize;
    for (int i = std::max(first, 0); i <= last && i < d.size(); ++i) {
        if (!VDXGraphValues::isValid(d[i])) {
            penDown = false;
            continue;
        }
        double xf = xfOf(i);
        if (!current) {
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

void VDXGraphItem::paint(QPainter *painter)
{
    if (!m_values)
        return;
    QImage layer(std::max(0, int(width())), std::max(0, int(height())), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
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
    const double h = height();
    const bool valueTexts = m_valueLabels && !std::isinf(hi - lo);
    const QPointF valueAt[2] = {QPointF(10, 0.15 * h), QPointF(10, 0.85 * h)};
    QString valueText[2];
    if (valueTexts) {
        // A label in any colour over bands of any tone, or over a band of its
        // own tone, would be lost: each lies on a backing of the tone
        // furthest from its own, laid over the bands and under the curve.
        const QFontMetricsF fm(m_valueFont, &layer);
        painter->setPen(Qt::NoPen);
        painter->setBrush(contrasting(m_valueLabelsColor));
        for (int i = 0; i < 2; ++i) {
            valueText[i] = QString::number(pxToValue(valueAt[i].y()), 'f', 2);
            const QRectF box(valueAt[i].x(), valueAt[i].y() - fm.ascent(), fm.horizontalAdvance(valueText[i]),
                             fm.ascent() + fm.descent());
            painter->drawRoundedRect(box.adjusted(-2, -1, 2, 1), 2, 2);
        }
        painter->setBrush(Qt::NoBrush);
    }
    if (m_values->data()->size() >= 2) {
        if (!knownVisualize(m_visualize)) {
            qWarning() << "Invalid value for VDXGraphItem visualize" << int(m_visualize);
        } else {
            paintCurve(painter, first, last, lo, hi);
            if (m_marker && (m_visualize == WrappedVisualize || m_visualize == WrappedClearVisualize)) {
                painter->setPen(QPen(m_markerColor, 1));
                const double x = timeToPx(last / m_values->fps());
                painter->drawLine(QPointF(x, 0), QPointF(x, height()));
            }
        }
    }
    if (m_valueLabels) {
        painter->setPen(QPen(m_valueLabelsColor, 1));
        painter->drawLine(QPointF(0, 0.15 * h), QPointF(10, 0.15 * h));
        painter->drawLine(QPointF(0, 0.85 * h), QPointF(10, 0.85 * h));
        if (valueTexts) {
            text.setPen(QPen(m_valueLabelsColor, 1));
            text.setFont(m_valueFont);
            for (int i = 0; i < 2; ++i)
                text.drawText(valueAt[i], valueText[i]);
        }
    }
    text.end();
    painter->drawImage(QRectF(0, 0, width(), height()), layer);
}
