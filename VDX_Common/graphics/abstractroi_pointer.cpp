// Pointer behaviour of the ROI items: hit areas, hover cursors, creation by
// dragging, and moving, resizing and rotating with the left button.
#include "abstractroi.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
constexpr double kRadToDeg = 180.0 / M_PI;

// The artwork is drawn for the suite and lives in this library's own
// resources; the standard cursor only stands in should an image not load.
QCursor cursorFrom(const char *path, int turn, Qt::CursorShape fallback)
{
    QPixmap pm(QString::fromLatin1(path));
    if (pm.isNull())
        return QCursor(fallback);
    // One picture serves two directions: the V image turned by 90 degrees becomes the horizontal
    // cursor, the D image the other diagonal.
    if (turn != 0)
        pm = pm.transformed(QTransform().rotate(turn));
    return QCursor(pm);
}

// Turns a vector by deg degrees. With y pointing down, a positive angle is clockwise on screen:
// (0, -1) at 90 gives (1, 0), so up becomes right.
QPointF rotated(double x, double y, double deg)
{
    const float r = float(deg / kRadToDeg);
    return QPointF(float(x * std::cos(r) - y * std::sin(r)), float(x * std::sin(r) + y * std::cos(r)));
}

// Gives the signed distance travelled along a, which must be a unit vector: d (3, 4) against (0,
// -1) gives -4.
float dotf(const QPoint &d, const QPointF &a)
{
    return float(d.x()) * float(a.x()) + float(d.y()) * float(a.y());
}
} // namespace

QPolygonF AbstractROI::rotatedRect(const QRectF &r) const
{
    return getCurrentTransform().map(QPolygonF(r));
}

// The strip is centred on the edge and stops 2 * m short of both corners, which keeps it clear of
// the corner squares reaching m to either side. With scale 1, centre x 100 and width 200 it spans
// x 20 to 180, while the left corner square spans -10 to 10. The other three edges follow the same
// scheme.
QPolygonF AbstractROI::topArea() const
{
    const double m = 10 * m_scaleFactor;
    return rotatedRect(QRectF(m_pos.x() - m_width / 2 + 2 * m, m_pos.y() - m_height / 2 - m, m_width - 4 * m, 2 * m));
}
QPolygonF AbstractROI::bottomArea() const
{
    const double m = 10 * m_scaleFactor;
    return rotatedRect(QRectF(m_pos.x() - m_width / 2 + 2 * m, m_pos.y() + m_height / 2 - m, m_width - 4 * m, 2 * m));
}
QPolygonF AbstractROI::leftArea() const
{
    const double m = 10 * m_scaleFactor;
    return rotatedRect(QRectF(m_pos.x() - m_width / 2 - m, m_pos.y() - m_height / 2 + 2 * m, 2 * m, m_height - 4 * m));
}
QPolygonF AbstractROI::rightArea() const
{
    const double m = 10 * m_scaleFactor;
    return rotatedRect(QRectF(m_pos.x() + m_width / 2 - m, m_pos.y() - m_height / 2 + 2 * m, 2 * m, m_height - 4 * m));
}

namespace {
QRectF square(double cx, double cy, double m)
{
    return QRectF(cx - m, cy - m, 2 * m, 2 * m);
}
} // namespace

// The square is centred on the corner and stays so under rotation, so boundingRect().center() of a
// corner area yields the corner itself. The keyboard code relies on this to place its cursor and
// to find the opposite corner.
QPolygonF AbstractROI::topLeftArea() const
{
    return rotatedRect(square(m_pos.x() - m_width / 2, m_pos.y() - m_height / 2, 10 * m_scaleFactor));
}
QPolygonF AbstractROI::topRightArea() const
{
    return rotatedRect(square(m_pos.x() + m_width / 2, m_pos.y() - m_height / 2, 10 * m_scaleFactor));
}
QPolygonF AbstractROI::bottomLeftArea() const
{
    return rotatedRect(square(m_pos.x() - m_width / 2, m_pos.y() + m_height / 2, 10 * m_scaleFactor));
}
QPolygonF AbstractROI::bottomRightArea() const
{
    return rotatedRect(square(m_pos.x() + m_width / 2, m_pos.y() + m_height / 2, 10 * m_scaleFactor));
}

// A ring from 20 to 50 scaled units outside the box, which begins beyond the 10 units the handles
// reach. Callers test it with OddEvenFill so that the hole in the middle does not count as part of
// it.
QPolygonF AbstractROI::rotationArea() const
{
    const QRectF r = getRoiRect();
    const double outer = 50 * m_scaleFactor, inner = 20 * m_scaleFactor;
    return rotatedRect(r.adjusted(-outer, -outer, outer, outer))
        .subtracted(rotatedRect(r.adjusted(-inner, -inner, inner, inner)));
}

bool AbstractROI::funcOnHover(QPoint p)
{
    m_lastPos = p;
    switch (m_state) {
    case NORMAL: {
        bool inside = rotatedRect(getRoiRect()).containsPoint(p, Qt::WindingFill);
        m_overRotation = rotationArea().containsPoint(p, Qt::OddEvenFill);
        auto in = [&](const QPolygonF &a) { return a.containsPoint(p, Qt::WindingFill); };
        QCursor c(Qt::ArrowCursor);
        if (in(topArea()) || in(bottomArea())) {
            c = cursorFrom(":/VDX_Common/images/cursor_resize_V.png", 0, Qt::SizeVerCursor);
            inside = true;
        } else if (in(leftArea()) || in(rightArea())) {
            c = cursorFrom(":/VDX_Common/images/cursor_resize_V.png", 90, Qt::SizeHorCursor);
            inside = true;
        } else if (in(topLeftArea()) || in(bottomRightArea())) {
            c = cursorFrom(":/VDX_Common/images/cursor_resize_D.png", 90, Qt::SizeFDiagCursor);
            inside = true;
        } else if (in(topRightArea()) || in(bottomLeftArea())) {
            c = cursorFrom(":/VDX_Common/images/cursor_resize_D.png", 0, Qt::SizeBDiagCursor);
            inside = true;
        } else if (m_rotationEnabled && m_overRotation) {
            c = cursorFrom(":/VDX_Common/images/cursor_rotate.png", 0, Qt::CrossCursor);
        } else if (isPointInside(p)) {
            c = cursorFrom(":/VDX_Common/images/cursor_move.png", 0, Qt::SizeAllCursor);
        }
        setCursor(c);
        // The handles count as inside because they reach past the box. Keyboard control keeps the
        // item hovered wherever the pointer is.
        setHovered(inside || m_overRotation || m_keyboardControlEnabled);
        update();
        return m_hovered;
    }
    case CREATION:
        setCursor(QCursor(Qt::ArrowCursor));
        update();
        return true;
    case EDITING: return true;
    case VISIBLE_ONLY: break;
    }
    return m_hovered;
}

void AbstractROI::hoverMoveEvent(QHoverEvent *e)
{
    funcOnHover(e->position().toPoint());
}

void AbstractROI::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (m_state == NORMAL) {
        if (e->button() != Qt::LeftButton)
            return;
        m_currentColor = m_modificationColor;
        m_pressPos = p;
        m_grabOffset = QPointF(0, 0);
        // Resizing works from this snapshot and the whole travel since the press, so clamped or
        // refused steps leave no error behind.
        m_startPos = m_pos;
        m_startWidth = m_width;
        m_startHeight = m_height;
        auto in = [&](const QPolygonF &a) { return a.containsPoint(p, Qt::WindingFill); };
        auto offsetTo = [&](const QPolygonF &a) {
            const QPointF c = a.boundingRect().center();
            return QPointF(float(p.x() - c.x()), float(p.y() - c.y()));
        };
        const struct
        {
            QPolygonF area;
            int action;
            int axes; // 1 vertical only, 2 horizontal only, 3 both
        } handles[] = {{topArea(), TopEdge, 1},
                       {bottomArea(), BottomEdge, 1},
                       {leftArea(), LeftEdge, 2},
                       {rightArea(), RightEdge, 2},
                       {topLeftArea(), TopLeftCorner, 3},
                       {topRightArea(), TopRightCorner, 3},
                       {bottomLeftArea(), BottomLeftCorner, 3},
                       {bottomRightArea(), BottomRightCorner, 3}};
        bool hit = false;
        // The first area containing the point wins, so the order of the table decides where areas
        // overlap.
        for (const auto &h : handles) {
            if (!in(h.area))
                continue;
            emit startResize();
            m_action = h.action;
            const QPointF o = offsetTo(h.area);
            // The offset is kept for the axes the handle moves. mouseMoveEvent widens its pointer
            // bounds by it, so that the edge rather than the pointer stays in the item: grabbed 4
            // pixels below the top edge, p.y is held at 5 or more and the unrotated edge at 1 or
            // more.
            m_grabOffset = QPointF(h.axes & 2 ? o.x() : 0.0, h.axes & 1 ? o.y() : 0.0);
            hit = true;
            break;
        }
        if (!hit) {
            if (m_rotationEnabled && rotationArea().containsPoint(p, Qt::OddEvenFill)) {
                emit startRotate();
                m_action = Rotating;
                // The angle is measured from the vertical through the centre and lies between -90
                // and 90, so opposite sides of the centre give the same value. rotationStep uses
                // the same formula and needs this as its first reference.
                m_refAngle = std::atan((p.x() - m_pos.x()) / (p.y() - m_pos.y())) * kRadToDeg;
            } else if (isPointInside(p)) {
                emit startDrag();
                m_action = Moving;
                // drag subtracts this offset again, so the box does not jump its centre to the
                // pointer.
                m_grabOffset = QPointF(p) - m_pos;
                emit leftClicked();
            } else {
                m_action = NoAction;
                m_currentColor = m_defaultColor;
            }
        }
        update();
        return;
    }
    if (m_state == CREATION && e->button() == Qt::LeftButton) {
        m_currentColor = m_modificationColor;
        if (m_keyboardControlEnabled && m_keyboardCreationDrag) {
            // The keyboard cursor moves on to the far corner of the starting box, so the next
            // arrow step continues from there. The anchor below still uses p, taken before the
            // shift.
            m_width = m_height = 10;
            m_keyboardCursor += QPointF(10, 10);
        } else {
            m_width = m_height = 1;
        }
        m_startPos = p;
        m_pos = QPointF(p) + QPointF(m_width / 2, m_height / 2);
        m_rotation = 0;
        update();
    }
}

void AbstractROI::mouseMoveEvent(QMouseEvent *e)
{
    QPoint p = e->position().toPoint();
    p.setX(qBound(int(m_grabOffset.x() + 1), p.x(), int(width() + m_grabOffset.x() - 1)));
    p.setY(qBound(int(m_grabOffset.y() + 1), p.y(), int(height() + m_grabOffset.y() - 1)));
    m_lastPos = p;
    if (m_state == CREATION) {
        _duringCreation(p);
    } else if (m_state == NORMAL && m_action != NoAction && p != m_pressPos) {
        updateInEditing(true);
        const QPoint d = p - m_pressPos;
        switch (m_action) {
        case TopEdge: _resizeH(-1, d); break;
        case BottomEdge: _resizeH(+1, d); break;
        case LeftEdge: _resizeW(-1, d); break;
        case RightEdge: _resizeW(+1, d); break;
        case TopLeftCorner: _resizeWH(-1, -1, d); break;
        case TopRightCorner: _resizeWH(+1, -1, d); break;
        case BottomLeftCorner: _resizeWH(-1, +1, d); break;
        case BottomRightCorner: _resizeWH(+1, +1, d); break;
        case Moving:
            drag(p);
            // drag works from the absolute pointer position, so this merely skips a repeated event
            // at the same point. The resizes leave m_pressPos alone because they need the whole
            // travel.
            m_pressPos = p;
            break;
        case Rotating: rotationStep(p); break;
        default: break;
        }
    }
    e->setAccepted(false);
}

// The position in the event is not used, so a synthetic release from the keyboard code ends an
// action without moving anything. Moving is the one action whose end is signalled here.
void AbstractROI::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_state == CREATION) {
        _exitCreation();
        m_currentColor = m_defaultColor;
    } else if (m_state == NORMAL || m_state == EDITING) {
        if (m_action == Moving)
            emit endDrag();
        m_action = NoAction;
        updateInEditing(false);
        m_currentColor = m_defaultColor;
        update();
    }
}

void AbstractROI::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_state != VISIBLE_ONLY && isPointInside(e->position().toPoint()))
        emit doubleClicked();
}

// The sign picks the moving edge, and the centre shifts by half the growth so that the opposite
// edge stays put. With height 100, centre y 100, sign -1 and d (0, -20), q is 20, the height 120
// and the centre 90; the bottom edge remains at 150.
void AbstractROI::_resizeH(float sign, const QPoint &d)
{
    const QPointF a = rotated(0, sign, m_rotation);
    float q = dotf(d, a);
    double nh = m_startHeight + q;
    if (nh < m_minHeight) {
        nh = m_minHeight;
        // q must follow the clamped height, or the centre would keep moving after the height has
        // stopped.
        q = float(m_minHeight - m_startHeight);
    }
    if (nh > m_maxHeight) {
        nh = m_maxHeight;
        q = float(m_maxHeight - m_startHeight);
    }
    const QPointF c = m_startPos + a * (q / 2);
    // A refused position keeps the last accepted geometry, yet roiChanged and _setModified still
    // follow.
    if (_isValidPosition(c, m_width, nh, m_rotation)) {
        m_height = nh;
        m_pos = c;
    }
    update();
    emit roiChanged();
    _setModified();
}

// Same method as _resizeH along the width axis, with the travel cut toward zero: 7.8 gives 7 and
// -7.8 gives -7.
void AbstractROI::_resizeW(float sign, const QPoint &d)
{
    const QPointF a = rotated(sign, 0, m_rotation);
    // Widths change in whole pixels.
    float q = std::trunc(dotf(d, a));
    double nw = m_startWidth + q;
    if (nw < m_minWidth) {
        nw = m_minWidth;
        q = std::trunc(float(m_minWidth - m_startWidth));
    }
    if (nw > m_maxWidth) {
        nw = m_maxWidth;
        q = std::trunc(float(m_maxWidth - m_startWidth));
    }
    const QPointF c = m_startPos + a * (q / 2);
    if (_isValidPosition(c, nw, m_height, m_rotation)) {
        m_width = nw;
        m_pos = c;
    }
    update();
    emit roiChanged();
    _setModified();
}

// Both axes are measured and clamped separately, and their half shifts add up to keep the opposite
// corner fixed. An 80 by 60 box centred at (100, 100), dragged at the bottom right by (20, 10),
// becomes 100 by 70 at (110, 105); its top left stays at (60, 70).
void AbstractROI::_resizeWH(float sx, float sy, const QPoint &d)
{
    const QPointF aw = rotated(sx, 0, m_rotation), ah = rotated(0, sy, m_rotation);
    float qw = dotf(d, aw), qh = dotf(d, ah);
    double nw = m_startWidth + qw, nh = m_startHeight + qh;
    if (nw < m_minWidth) {
        nw = m_minWidth;
        qw = float(m_minWidth - m_startWidth);
    }
    if (nh < m_minHeight) {
        nh = m_minHeight;
        qh = float(m_minHeight - m_startHeight);
    }
    if (nw > m_maxWidth) {
        nw = m_maxWidth;
        qw = float(m_maxWidth - m_startWidth);
    }
    if (nh > m_maxHeight) {
        nh = m_maxHeight;
        qh = float(m_maxHeight - m_startHeight);
    }
    const QPointF c = m_startPos + aw * (qw / 2) + ah * (qh / 2);
    // Both sizes are taken or refused together, so one blocked axis also holds the other.
    if (_isValidPosition(c, nw, nh, m_rotation)) {
        m_width = nw;
        m_height = nh;
        m_pos = c;
    }
    update();
    emit roiChanged();
    _setModified();
}

// Rotation is built up step by step from the change in pointer angle. From straight above the
// centre, a move to 10 right and 100 up gives an angle of about -5.7 degrees, so the rotation
// rises by 5.7.
void AbstractROI::rotationStep(const QPoint &p)
{
    const double angle = std::atan((p.x() - m_pos.x()) / (p.y() - m_pos.y())) * kRadToDeg;
    double t = m_refAngle - angle + m_rotation;
    m_refAngle = angle;
    // The arctangent jumps between 90 and -90 when the pointer passes level with the centre. Going
    // from 89 to -89 with no rotation gives t = 178, which this brings back to the real step of
    // -2.
    if (t > 90)
        t -= 180;
    if (t < -90)
        t += 180;
    t = qBound(-45.0, t, 45.0);
    if (_isValidPosition(m_pos, m_width, m_height, t)) {
        m_rotation = t;
        update();
        emit roiChanged();
        _setModified();
    }
}

void AbstractROI::drag(const QPoint &pos)
{
    const QPointF n = QPointF(pos) - m_grabOffset;
    const bool sized =
        m_width >= m_minWidth && m_width <= m_maxWidth && m_height >= m_minHeight && m_height <= m_maxHeight;
    // A box outside the size limits is not moved directly even if the position is valid; it goes
    // through the clamping below and so can still be dragged.
    if (sized && _isValidPosition(n, m_width, m_height, m_rotation)) {
        m_pos = n;
    } else {
        // Slide along the border: the box keeps whole-pixel distance from it.
        const QRectF b = getXformedBB(m_pos, m_width, m_height, m_rotation);
        const QPointF shift(float(n.x() - m_pos.x()), float(n.y() - m_pos.y()));
        const QRectF moved = b.translated(shift);
        // The two axes are clamped separately, so a blocked one does not stop the other. In an
        // item 640 wide, a box 100 wide whose left side would land at 560 is held at 539. The
        // upper bound is applied last and wins if the box does not fit.
        int x = std::max(0, int(moved.left()));
        x = std::min(x, int(width() - 1 - moved.width()));
        int y = std::max(0, int(moved.top()));
        y = std::min(y, int(height() - 1 - moved.height()));
        m_pos += QPointF(x - b.left(), y - b.top());
    }
    emit roiChanged();
    _setModified();
    update();
}

void AbstractROI::_clear()
{
    m_pos = QPointF(0, 0);
    m_width = m_height = 1;
}

void AbstractROI::_startCreation()
{
    setVisible(false);
    _clear();
    m_initialized = true;
    setVisible(true);
    emit roiChanged();
    _setModified();
    update();
}

// The signed distances keep the drag direction, so the start point stays a corner even after
// clamping. From (300, 100) to (50, 160) with a limit of 200, dx becomes -200, the width 200 and
// the centre x 200, so the box spans 100 to 300. The raw point is stored for _exitCreation to work
// from.
void AbstractROI::_duringCreation(const QPoint &p)
{
    m_creationPoint = p;
    double dx = p.x() - m_startPos.x(), dy = p.y() - m_startPos.y();
    if (std::abs(dx) > m_maxWidth)
        dx = (dx < 0 ? -1 : 1) * m_maxWidth;
    if (std::abs(dy) > m_maxHeight)
        dy = (dy < 0 ? -1 : 1) * m_maxHeight;
    m_width = std::abs(dx);
    m_height = std::abs(dy);
    m_pos = m_startPos + QPointF(dx / 2, dy / 2);
    emit roiChanged();
    _setModified();
    update();
}

void AbstractROI::_exitCreation()
{
    bool nullRoi = false;
    // A box no larger than 1 by 1 counts as a click without a drag: it gets the minimum size
    // around the current centre, and roiCreated reports true. A drag along one axis takes the
    // other branch.
    if (m_width <= 1 && m_height <= 1) {
        m_width = m_minWidth;
        m_height = m_minHeight;
        nullRoi = true;
    } else {
        double dx = m_creationPoint.x() - m_startPos.x(), dy = m_creationPoint.y() - m_startPos.y();
        // A short drag grows away from the start point in its own direction: dx -5 with a minimum
        // of 20 becomes -20. A distance of zero counts as positive.
        if (std::abs(dx) < m_minWidth)
            dx = (dx < 0 ? -1 : 1) * m_minWidth;
        if (std::abs(dy) < m_minHeight)
            dy = (dy < 0 ? -1 : 1) * m_minHeight;
        // The drag was cut to the largest size while it ran; the finished ROI
        // keeps that cut rather than growing past the limits on release.
        if (std::abs(dx) > m_maxWidth)
            dx = (dx < 0 ? -1 : 1) * m_maxWidth;
        if (std::abs(dy) > m_maxHeight)
            dy = (dy < 0 ? -1 : 1) * m_maxHeight;
        m_width = std::abs(dx);
        m_height = std::abs(dy);
        m_pos = m_startPos + QPointF(dx / 2, dy / 2);
    }
    // The state changes before the signals, so their receivers do not run in the middle of
    // creation.
    changeState(NORMAL);
    emit roiChanged();
    emit roiCreated(nullRoi);
    _setModified();
    update();
    setFocus(false);
}

void AbstractROI::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    auto pen = [](const QColor &c, double w) {
        return QPen(QBrush(c), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    };
    const double s = m_scaleFactor;
    // The crosshair shows where the keyboard would start the box, so it disappears once the
    // creation drag begins.
    if (m_keyboardControlEnabled && !m_keyboardCreationDrag && m_state == CREATION) {
        painter->setPen(pen(Qt::yellow, 2 * s));
        const int e = int(7 * s);
        const QPointF k = m_keyboardCursor;
        painter->drawLine(QPointF(k.x() - e, k.y()), QPointF(k.x() + e, k.y()));
        painter->drawLine(QPointF(k.x(), k.y() - e), QPointF(k.x(), k.y() + e));
    }
    if (m_state != NORMAL)
        return;
    if (m_rotationEnabled && m_overRotation) {
        painter->setPen(pen(QColor(QStringLiteral("#ff00ff")), 2.5 * s));
        const QPolygonF corners[] = {topRightArea(), topLeftArea(), bottomLeftArea(), bottomRightArea()};
        const double starts[] = {0, 90, 180, 270};
        // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock, so 1440
        // is a quarter circle. The corners are listed to match the start angles, beginning at the
        // top right, and the clockwise rotation is subtracted.
        for (int i = 0; i < 4; ++i)
            painter->drawArc(corners[i].boundingRect(), int((starts[i] - m_rotation) * 16), 1440);
    } else if ((m_hovered || m_action != NoAction) && (m_keyboardControlEnabled || !m_keyboardActivated)) {
        // This order must match the enumerators from TopLeftCorner on, because the loop finds the
        // active corner by adding its index. An item activated for the keyboard but without
        // keyboard control shows no handles.
        const QPolygonF corners[] = {topLeftArea(), topRightArea(), bottomLeftArea(), bottomRightArea()};
        for (int i = 0; i < 4; ++i) {
            const bool active = m_action == TopLeftCorner + i;
            painter->setPen(pen(QColor(active ? QStringLiteral("#ffff00") : QStringLiteral("#ff00ff")), 2.5 * s));
            painter->drawPolygon(corners[i], Qt::OddEvenFill);
        }
    }
}
