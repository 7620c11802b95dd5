/*
 * Paints a vertical ruler with numbered ticks and triangular markers for focus points, following
 * the zoom and vertical shift. The setters for those two schedule a repaint, and paint works out
 * the positions afresh from the fields. Integer values are range checked before they are narrowed
 * into small fields.
 */
#include "depthscale.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

// v arrives as int so that an out of range value is seen before narrowing: 40000 for a short is
// reported and the old value stays.
template<typename T>
void storeChecked(T &member, int v, const char *name)
{
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        qWarning().noquote() << QStringLiteral("DepthScale: %1 %2 is outside %3 to %4; kept %5")
                                    .arg(QLatin1String(name))
                                    .arg(v)
                                    .arg(int(std::numeric_limits<T>::min()))
                                    .arg(int(std::numeric_limits<T>::max()))
                                    .arg(int(member));
        return;
    }
    member = T(v);
}

} // namespace

DepthScale::DepthScale(QQuickItem *parent) : QQuickPaintedItem(parent) {}

DepthScale::~DepthScale() = default;

void DepthScale::store(short &member, int v, const char *name)
{
    storeChecked(member, v, name);
}

void DepthScale::store(signed char &member, int v, const char *name)
{
    storeChecked(member, v, name);
}

void DepthScale::setZoomFactor(double v)
{
    m_zoomFactor = v;
    update();
}

void DepthScale::setTranslateY(double v)
{
    m_translateY = v;
    update();
}

void DepthScale::paint(QPainter *painter)
{
    const int w = int(width());
    const int h = int(height());
    const double z = m_zoomFactor;
    // Puts the position m_translateY * h at mid-height for any zoom: with h 400, zoom 2 and shift
    // 0.5, o is 200 and position 200 lands at 400 - 200 = 200.
    const float o = float(h * m_translateY * z - h * 0.5);
    const float y0 = float(m_startY * z - o);
    painter->setPen(QPen(QBrush(QColor(QStringLiteral("#aaaaaa"))), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // A ruler needs at least one interval; without one only the first tick
    // is drawn instead of dividing by zero.
    const int steps = m_steps;
    if (steps >= 0) {
        const int valueStep = steps > 0 ? (m_max - m_min) / steps : 0;
        const float pixelStep = steps > 0 ? float((m_endY - m_startY) / double(steps) * z) : 0.0f;
        int value = m_min;
        float y = y0;
        // Draws steps + 1 ticks, one at each end of the intervals. y stays a float and is cut to
        // whole pixels just for drawing, so the cuts do not add up.
        for (int i = 0; i <= steps; ++i) {
            painter->drawLine(QPoint(20, int(y)), QPoint(w, int(y)));
            painter->drawText(QPoint(0, int(y - 1)), QString::number(value));
            value += valueStep;
            y += pixelStep;
        }
    }
    for (int i = 0; i < m_focusPoints.size(); ++i) {
        const bool active = m_currentFocusPoints.contains(i);
        // Focus points are fractions of the height measured from the first tick: 0.25 at h 400 and
        // zoom 2 lies 200 pixels below it.
        const int y = int(m_focusPoints[i] * z * h + y0);
        const int s = active ? 6 : 5;
        QPainterPath path;
        path.moveTo(20, y + s);
        path.lineTo(20, y - s);
        path.lineTo(20 + s, y);
        path.lineTo(20, y + s);
        const QBrush brush(active ? Qt::darkGreen : Qt::lightGray);
        painter->setPen(QPen(brush, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        if (active)
            painter->fillPath(path, brush);
        painter->drawPath(path);
    }
}
