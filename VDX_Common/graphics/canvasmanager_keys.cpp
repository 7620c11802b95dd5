// Keyboard operation of the plaque canvas: a cross cursor stands in for the
// mouse, Tab walks elements and points, and a plaque can be chosen for
// deletion. Keys become the same pointer events the elements handle.
#include "canvasmanager.h"

#include "elementspline.h"

#include <QKeyEvent>
#include <QPointingDevice>

#include <cmath>

namespace {
bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
// The remainder of a negative number is negative in C++, hence the added n: wrap(-1, 5) gives -1 +
// 5 = 4. n must not be zero.
int wrap(int i, int n)
{
    return ((i % n) + n) % n;
}
} // namespace

void CanvasManager::enableKeyboardCreation(bool enabled)
{
    if (!enabled) {
        m_mode = IDLE;
        return;
    }
    // Enabling the mode again leaves the cursor where the user has moved it instead of centring it
    // once more.
    if (m_mode == KEYBOARD_CREATION)
        return;
    m_mode = KEYBOARD_CREATION;
    forceActiveFocus();
    m_keyboardCursor = QPoint(int(width() * 0.5), int(height() * 0.5));
}

void CanvasManager::enablePlaqueKeyboardDeletion()
{
    // The mode is set before the focus is requested, so an onFocusReceived call made during the
    // focus change returns early and does not reset the elements.
    m_mode = KEYBOARD_DELETION;
    forceActiveFocus();
    selectPlaqueByIndex(m_plaqueIndex);
}

// Builds a mouse event at the keyboard cursor and hands it straight to the selected element. Going
// through the canvas's own press handler would end the keyboard mode. Only a press depends on
// m_editable; moves and releases pass regardless.
void CanvasManager::sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (!m_selected)
        return;
    QMouseEvent ev(type, m_keyboardCursor, m_keyboardCursor, m_keyboardCursor, button, buttons, Qt::NoModifier,
                   QPointingDevice::primaryPointingDevice());
    if (type == QEvent::MouseButtonPress) {
        if (!m_editable)
            return;
        m_selected->mousePressEvent(&ev);
        update();
    } else if (type == QEvent::MouseButtonRelease) {
        m_selected->mouseReleaseEvent(&ev);
    } else {
        m_selected->mouseMoveEvent(&ev);
    }
}

void CanvasManager::sendHover()
{
    if (!m_selected)
        return;
    QHoverEvent ev(QEvent::HoverMove, m_keyboardCursor, m_keyboardCursor, m_keyboardCursor, Qt::NoModifier,
                   QPointingDevice::primaryPointingDevice());
    m_selected->hoverMoveEvent(&ev);
}

void CanvasManager::keyPressEvent(QKeyEvent *e)
{
    if (!m_editable)
        return;
    const int key = e->key();
    switch (m_mode) {
    case IDLE:
        // The first key only announces keyboard control; the mode stays IDLE.
        m_keyboardControlEnabled = true;
        emit keyboardControlEnabledChanged();
        break;
    case KEYBOARD_CREATION:
        // Space acts as the left button and Return or Enter as the right one, both at the cross
        // cursor.
        if (key == Qt::Key_Space) {
            sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        } else if (key == Qt::Key_Escape) {
            m_mode = IDLE;
            emit abortCreation();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sendMouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
        } else if (isArrow(key)) {
            m_heldKeys.insert(key);
            // Auto-repeat delivers further presses while the key is down; restarting a running
            // timer each time would push its next step back.
            if (!m_keyTimer.isActive())
                m_keyTimer.start(20);
        }
        e->accept();
        break;
    case KEYBOARD_DELETION: {
        const int n = int(plaques().size());
        // Without plaques there is nothing to choose, and wrap would divide by zero.
        if (n == 0)
            break;
        if (key == Qt::Key_Space) {
            // Mode and index are reset before the signal, so a receiver that calls back finds the
            // canvas idle. The selection still names the plaque to delete.
            m_mode = IDLE;
            m_plaqueIndex = 0;
            emit deletePlaque();
            update();
        } else if (key == Qt::Key_Escape) {
            plaques()[wrap(m_plaqueIndex, n)]->setState(GraphicalElement::NORMAL);
            deselectAll();
            m_mode = IDLE;
            m_plaqueIndex = 0;
            emit deletePlaque();
            update();
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // With three plaques, Backtab from index 0 gives wrap(-1, 3) = 2, the last one.
            m_plaqueIndex = wrap(m_plaqueIndex + (key == Qt::Key_Tab ? 1 : -1), n);
            selectPlaqueByIndex(m_plaqueIndex);
        }
        e->accept();
        break;
    }
    case KEYBOARD_SELECTION:
        if (key == Qt::Key_Space) {
            m_mode = KEYBOARD_POINT;
            m_pointIndex = 0;
            syncKeyboardPoint();
        } else if (key == Qt::Key_Tab) {
            selectByKeyboard(+1);
        } else if (key == Qt::Key_Backtab) {
            selectByKeyboard(-1);
        }
        e->accept();
        break;
    case KEYBOARD_POINT:
        if (key == Qt::Key_Escape) {
            // The mode changes first because syncKeyboardPoint reads it: outside KEYBOARD_POINT it
            // parks the cursor at the origin instead of on a point.
            m_mode = KEYBOARD_SELECTION;
            syncKeyboardPoint();
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            m_pointIndex += key == Qt::Key_Tab ? 1 : -1;
            syncKeyboardPoint();
        } else if (isArrow(key)) {
            // The press at the current point opens a drag; timerStep continues it with moves, and
            // keyReleaseEvent ends it with a release.
            sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            m_heldKeys.insert(key);
            if (!m_keyTimer.isActive())
                m_keyTimer.start(20);
        }
        e->accept();
        break;
    }
    // The selected element also gets the key itself, after the mode has acted on it and possibly
    // changed the selection.
    if (m_selected)
        m_selected->keyPressEvent(e);
    update();
}

void CanvasManager::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeat also produces releases while the key is still down; acting on them would stop
    // the movement.
    if (e->isAutoRepeat())
        return;
    const int key = e->key();
    m_heldKeys.remove(key);
    // Letting go of one of two held arrows keeps the cursor moving in the other direction.
    const bool arrowsHeld = std::any_of(m_heldKeys.begin(), m_heldKeys.end(), isArrow);
    if (!arrowsHeld) {
        m_keyTimer.stop();
        if (isArrow(key) && m_mode == KEYBOARD_POINT) {
            // The element stays selected whatever the release does to the selection, so the next
            // arrow key continues with it. The cursor is then set back onto the point's actual
            // position.
            GraphicalElement *before = m_selected;
            sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            setSelectedElement(before);
            syncKeyboardPoint();
        }
    }
    e->accept();
}

void CanvasManager::timerStep()
{
    // Each step is 0.2 percent of the canvas size: 2 pixels at a width of 1000, while a width of
    // 200 gives 0.4, raised to 1 below. Opposite arrows cancel out.
    double dx = 0, dy = 0;
    if (m_heldKeys.contains(Qt::Key_Left))
        dx -= 0.002 * width();
    if (m_heldKeys.contains(Qt::Key_Right))
        dx += 0.002 * width();
    if (m_heldKeys.contains(Qt::Key_Up))
        dy -= 0.002 * height();
    if (m_heldKeys.contains(Qt::Key_Down))
        dy += 0.002 * height();
    if (dx == 0 && dy == 0)
        return;
    // On a small canvas the step would round to no movement at all; a held
    // arrow always moves the cursor by at least one pixel.
    auto step = [](double d) {
        const int r = int(std::round(d));
        return r != 0 || d == 0 ? r : (d < 0 ? -1 : 1);
    };
    // The lower bound is applied last, so a canvas of width 0 gives 0 and not -1.
    m_keyboardCursor.setX(std::max(0, std::min(int(width()) - 1, m_keyboardCursor.x() + step(dx))));
    m_keyboardCursor.setY(std::max(0, std::min(int(height()) - 1, m_keyboardCursor.y() + step(dy))));
    if (m_editable) {
        if (m_selected && m_mode == KEYBOARD_CREATION) {
            sendHover();
            // The flag is tested again because handling the hover may have led to code that
            // switched editing off.
            if (!m_editable) {
                update();
                return;
            }
        }
        // A drag move has no button that caused it, but reports the left button as held.
        if (m_selected && m_mode == KEYBOARD_POINT)
            sendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    update();
}

void CanvasManager::selectByKeyboard(int step)
{
    std::vector<GraphicalElement *> candidates;
    for (GraphicalElement *e : m_elements)
        if (e->getType() != 2 && e->state() != GraphicalElement::CREATION)
            candidates.push_back(e);
    if (candidates.empty()) {
        deselectAll();
        return;
    }
    // The starting place is read from the hover flags rather than from a stored index, so Tab
    // continues from an element the mouse has marked.
    int hovered = -1;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (hovered < 0 && candidates[i]->isHovered())
            hovered = int(i);
    for (GraphicalElement *e : candidates) {
        e->setHovered(false);
        e->setState(GraphicalElement::NORMAL);
    }
    // With nothing hovered, either direction starts at the first candidate. Of three candidates,
    // stepping on from index 2 gives 3 and stepping back from 0 gives -1; both leave the list.
    const int index = hovered == -1 ? 0 : hovered + step;
    if (index >= 0 && index < int(candidates.size())) {
        GraphicalElement *e = candidates[size_t(index)];
        e->setHovered(true);
        e->setState(GraphicalElement::SELECTED);
        setSelectedElement(e);
        m_mode = KEYBOARD_SELECTION;
        update();
    } else {
        // All candidates have been reset by now, while mode and selection stay as they were;
        // losing the focus clears them through leaveKeyboardMode.
        update();
        emit tabNavigation(index > -1);
    }
}

// Makes the wrapped point the spline's candidate and brings the cursor to it. An element that is
// not a spline, or has no points, leaves everything as it is.
void CanvasManager::syncKeyboardPoint()
{
    auto *spline = qobject_cast<ElementSpline *>(m_selected.data());
    if (!spline)
        return;
    const QPolygonF pts = spline->polygon();
    const int n = int(pts.size());
    if (n == 0)
        return;
    const int index = wrap(m_pointIndex, n);
    spline->setCandidatePoint(index);
    m_keyboardCursor = m_mode == KEYBOARD_POINT ? pts[index].toPoint() : QPoint(0, 0);
    // The element learns of the new cursor position only through this hover event.
    sendHover();
    update();
}

void CanvasManager::leaveKeyboardMode()
{
    // The cursor moves before the hover is sent, and the selection is dropped only afterwards,
    // since sendHover needs the selected element.
    m_keyboardCursor = QPoint(0, 0);
    if (m_mode == KEYBOARD_POINT)
        sendHover();
    // Resetting would take an unfinished element out of CREATION; left alone, it can be continued
    // with the mouse.
    if (m_mode != KEYBOARD_CREATION)
        resetAll();
    m_mode = IDLE;
    deselectAll();
    update();
}

void CanvasManager::onFocusReceived(bool focus)
{
    // Creation and deletion keep their selection when the focus changes, and so does an element
    // still being created with the mouse.
    if (m_mode == KEYBOARD_CREATION || m_mode == KEYBOARD_DELETION || !m_editable)
        return;
    if (m_selected && m_selected->state() == GraphicalElement::CREATION)
        return;
    if (!focus) {
        leaveKeyboardMode();
        return;
    }
    // With all hover flags cleared, selectByKeyboard begins at the first candidate.
    resetAll();
    deselectAll();
    selectByKeyboard(+1);
}
