// Keyboard operation of the ROI items: a keyboard cursor drives the item's own
// mouse handlers with synthetic events, so moving, corner resizing and
// creation behave exactly as with a mouse.
#include "abstractroi.h"

#include <QKeyEvent>
#include <QPointingDevice>

#include <cmath>

namespace {
bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

// The handlers are called directly rather than queued, so m_action, m_state and the geometry are
// already updated when this returns. A move names no button but reports the left one as held; a
// release does the opposite.
void AbstractROI::sendSynthetic(QEvent::Type type)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, m_keyboardCursor, m_keyboardCursor, m_keyboardCursor, button, buttons, Qt::NoModifier,
                   QPointingDevice::primaryPointingDevice());
    if (type == QEvent::MouseButtonPress)
        mousePressEvent(&ev);
    else if (type == QEvent::MouseMove)
        mouseMoveEvent(&ev);
    else
        mouseReleaseEvent(&ev);
}

void AbstractROI::keyPressEvent(QKeyEvent *e)
{
    if (!m_keyboardControlEnabled)
        return;
    const int key = e->key();
    if (key == Qt::Key_Space) {
        handleSpaceKey();
    } else if (key == Qt::Key_Escape) {
        handleEscapeKey();
    } else if (key == Qt::Key_Tab) {
        handleTabKey(true);
    } else if (key == Qt::Key_Backtab) {
        handleTabKey(false);
    } else if (isArrow(key)) {
        m_pressedKeys.insert(key);
        if (!m_keyTimer.isActive())
            m_keyTimer.start(20);
    } else {
        QQuickPaintedItem::keyPressEvent(e);
        return;
    }
    e->accept();
}

void AbstractROI::keyReleaseEvent(QKeyEvent *e)
{
    if (!m_keyboardControlEnabled) {
        m_pressedKeys.clear();
        return;
    }
    // Auto-repeat sends releases for a key that is still down; handling them would drop it from
    // the set and end the move between two repeats.
    if (e->isAutoRepeat())
        return;
    m_pressedKeys.remove(e->key());
    if (m_pressedKeys.isEmpty())
        m_keyTimer.stop();
    // Releasing one arrow ends a move even if another is still down; the next handleArrowKey then
    // presses afresh at m_pos. A corner resize is not ended here and can be continued with further
    // arrow presses.
    if (m_state == NORMAL && m_action == Moving && isArrow(e->key()))
        sendSynthetic(QEvent::MouseButtonRelease);
    e->accept();
}

void AbstractROI::handleArrowKey()
{
    if (!m_keyboardControlEnabled) {
        m_pressedKeys.clear();
        return;
    }
    if (m_state == NORMAL && m_action == NoAction) {
        m_keyboardCursor = m_pos;
        sendSynthetic(QEvent::MouseButtonPress);
    }
    // The cursor keeps its fraction although the mouse handlers round, so small steps add up: on
    // an item 100 wide a step is 0.3, and 50 becomes 50.3, then 50.6, which rounds to 51.
    const double sx = 0.003 * width(), sy = 0.003 * height();
    double dx = 0, dy = 0;
    if (m_pressedKeys.contains(Qt::Key_Left))
        dx -= sx;
    if (m_pressedKeys.contains(Qt::Key_Right))
        dx += sx;
    if (m_pressedKeys.contains(Qt::Key_Up))
        dy -= sy;
    if (m_pressedKeys.contains(Qt::Key_Down))
        dy += sy;
    if (dx == 0 && dy == 0)
        return;
    QPointF n = m_keyboardCursor + QPointF(dx, dy);
    // The reference is the point that stays fixed while the box grows: the creation start or the
    // corner opposite the active one. Left equal to n, as for a move, it switches the size check
    // off.
    QPointF reference = n;
    if (m_state == CREATION && m_keyboardCreationDrag) {
        reference = m_startPos;
    } else if (m_state == NORMAL) {
        switch (m_action) {
        case TopLeftCorner: reference = bottomRightArea().boundingRect().center(); break;
        case TopRightCorner: reference = bottomLeftArea().boundingRect().center(); break;
        case BottomLeftCorner: reference = topRightArea().boundingRect().center(); break;
        case BottomRightCorner: reference = topLeftArea().boundingRect().center(); break;
        default: break;
        }
    }
    if (reference != n) {
        // An axis that would reach its limit keeps its old coordinate while the other goes on:
        // with reference x 100, m_maxWidth 200 and the cursor at 298, a step to 301 gives 201, so
        // x stays 298.
        if (int(std::abs(n.x() - reference.x())) >= m_maxWidth)
            n.setX(m_keyboardCursor.x());
        if (int(std::abs(n.y() - reference.y())) >= m_maxHeight)
            n.setY(m_keyboardCursor.y());
    }
    // Zero is applied last, so it wins when the item is narrower than one pixel; the negated
    // comparison also turns NaN into 0.
    n.setX(std::min(n.x(), width() - 1));
    if (!(n.x() > 0))
        n.setX(0);
    n.setY(std::min(n.y(), height() - 1));
    if (!(n.y() > 0))
        n.setY(0);
    m_keyboardCursor = n;
    // Before the creation drag starts only the crosshair moves; a mouse move sent now would make
    // _duringCreation size the box.
    if (m_state == NORMAL || (m_state == CREATION && m_keyboardCreationDrag))
        sendSynthetic(QEvent::MouseMove);
    update();
}

void AbstractROI::handleSpaceKey()
{
    if (m_state == NORMAL) {
        if (m_action != NoAction)
            return;
        m_keyboardCursor = topLeftArea().boundingRect().center();
        sendSynthetic(QEvent::MouseButtonPress);
    } else if (m_state == CREATION) {
        if (m_keyboardCreationDrag) {
            m_keyboardCreationDrag = false;
            sendSynthetic(QEvent::MouseButtonRelease);
        } else {
            // Set before the press, because mousePressEvent reads it to choose the larger starting
            // box.
            m_keyboardCreationDrag = true;
            sendSynthetic(QEvent::MouseButtonPress);
        }
    }
}

void AbstractROI::handleEscapeKey()
{
    if (m_state == NORMAL) {
        // The release ends the action but restores nothing: the geometry reached so far stays.
        sendSynthetic(QEvent::MouseButtonRelease);
    } else if (m_state == CREATION) {
        abortCreation();
        m_keyboardCreationDrag = false;
    }
    update();
}

void AbstractROI::handleTabKey(bool forward)
{
    if (m_state != NORMAL)
        return;
    if (m_action >= TopLeftCorner && m_action <= BottomRightCorner) {
        const QPointF p1 = topLeftArea().boundingRect().center();
        const QPointF p2 = topRightArea().boundingRect().center();
        const QPointF p3 = bottomRightArea().boundingRect().center();
        const QPointF p4 = bottomLeftArea().boundingRect().center();
        // The order is clockwise from the top left. These preset values serve the bottom left
        // corner, and also a cursor that matches none of the four.
        QPointF next = p1, prev = p3;
        if (m_keyboardCursor == p1) {
            next = p2;
            prev = p4;
        } else if (m_keyboardCursor == p2) {
            next = p3;
            prev = p1;
        } else if (m_keyboardCursor == p3) {
            next = p4;
            prev = p2;
        }
        m_keyboardCursor = forward ? next : prev;
        // No release is needed between corners: the press overwrites m_action and takes a new
        // snapshot of position and size.
        sendSynthetic(QEvent::MouseButtonPress);
    } else if (m_action == NoAction) {
        emit tabNavigation(forward);
    }
}

void AbstractROI::setKeyboardControlEnabled(bool on)
{
    if (on == m_keyboardControlEnabled)
        return;
    m_keyboardControlEnabled = on;
    // Keyboard control counts as hovering, because paint draws the handles for a hovered or active
    // item.
    setHovered(on && m_state == NORMAL);
    update();
    emit keyboardControlEnabledChanged();
}

void AbstractROI::setKeyboardActivated(bool on)
{
    if (on == m_keyboardActivated)
        return;
    m_keyboardActivated = on;
    if (!on) {
        if (m_state == NORMAL) {
            sendSynthetic(QEvent::MouseButtonRelease);
        } else if (m_state == CREATION) {
            abortCreation();
            m_keyboardCreationDrag = false;
        }
    }
    update();
    emit keyboardActivatedChanged();
}
