/*
 * Keeps the ordered list of drawn elements, paints them and passes pointer events on to them.
 * Elements enter through addElement, which connects their state signal, and leave through the
 * remove methods, which disconnect and deselect them before deletion. A press goes first to an
 * element being created or edited, and only otherwise picks a new selection. The mode shared with
 * the keyboard handling blocks move and hover events until a press has returned it to IDLE.
 */
#include "canvasmanager.h"

#include "constrainedspline.h"
#include "elementspline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QQmlEngine>

#include <algorithm>

CanvasManager::CanvasManager(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A Qt Quick item receives neither hover events nor mouse buttons unless it asks for them.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(QQuickItem::ItemIsFocusScope);
    // The timer is only configured here; key presses start it, and it then moves the keyboard
    // cursor every 20 ms.
    m_keyTimer.setInterval(20);
    connect(&m_keyTimer, &QTimer::timeout, this, &CanvasManager::timerStep);
}

CanvasManager::~CanvasManager() = default;

// The cursor's pen follows the view's scale; a new factor is drawn at once.
void CanvasManager::setScaleFactor(double f)
{
    if (m_scaleFactor == f)
        return;
    m_scaleFactor = f;
    update();
}

void CanvasManager::setSelectedElement(GraphicalElement *e)
{
    if (m_selected == e)
        return;
    m_selected = e;
    emit selectedElementChanged();
}

void CanvasManager::setModified(bool m)
{
    if (m_modified == m)
        return;
    m_modified = m;
    emit modifiedChanged();
}

void CanvasManager::setImage(const QImage &image)
{
    m_image = image;
    emit imageChanged();
    update();
}

void CanvasManager::deselectAll()
{
    setSelectedElement(nullptr);
}
void CanvasManager::_setModified()
{
    setModified(true);
}

// Any listed element can trigger this slot, but only the state of the selected one counts. The
// signal goes out just when the editing flag flips, not on every state change.
void CanvasManager::stateChanged()
{
    const bool editing = m_selected && m_selected->state() == GraphicalElement::EDITING;
    if (editing == m_inEditing)
        return;
    m_inEditing = editing;
    emit inEditingChanged();
}

QList<GraphicalElement *> CanvasManager::plaques() const
{
    QList<GraphicalElement *> out;
    // Plaques are recognised by name prefix, so renaming an element can add it to this list or
    // drop it. The order follows m_elements, and the plaque indices used elsewhere count in this
    // list.
    for (GraphicalElement *e : m_elements)
        if (e->name().startsWith(QLatin1String("plaque")))
            out.append(e);
    return out;
}

void CanvasManager::addElement(GraphicalElement *pElement)
{
    if (!pElement)
        return;
    // An element handed in without owner (the centre line and the results
    // view come back from the border processing that way) is adopted, so
    // neither the script engine's collector nor anyone else frees it while
    // it is listed.
    if (!pElement->parent()) {
        pElement->setParent(this);
        QQmlEngine::setObjectOwnership(pElement, QQmlEngine::CppOwnership);
    }
    // A null pointer has been turned away above, but a duplicate is not: adding the same element
    // twice lists it twice.
    m_elements.push_back(pElement);
    connect(pElement, &GraphicalElement::stateChanged, this, &CanvasManager::stateChanged);
    emit numElementsChanged();
    _setModified();
}

// Cuts the element's signals to the canvas and drops the selection if it points there. The remove
// methods call it after taking the element off the list and before deleting it, so listeners to
// the selection change no longer find the element listed.
void CanvasManager::forget(GraphicalElement *e)
{
    disconnect(e, nullptr, this, nullptr);
    if (m_selected == e)
        deselectAll();
}

void CanvasManager::removeElement(GraphicalElement *pElement)
{
    const auto it = std::find(m_elements.begin(), m_elements.end(), pElement);
    // Only an element of the list is deleted: anything else may be owned
    // elsewhere or already gone.
    if (it != m_elements.end()) {
        m_elements.erase(it);
        forget(pElement);
        delete pElement;
    }
    // The canvas counts as modified even when the element was not in the list.
    _setModified();
    update();
}

void CanvasManager::removeElementByName(QString name)
{
    // Names need not be unique; only the first match in list order is removed.
    const auto it =
        std::find_if(m_elements.begin(), m_elements.end(), [&](GraphicalElement *e) { return e->name() == name; });
    if (it != m_elements.end()) {
        GraphicalElement *e = *it;
        m_elements.erase(it);
        forget(e);
        delete e;
    }
    _setModified();
    update();
}

bool CanvasManager::renameElementByName(QString oldName, QString newName)
{
    for (GraphicalElement *e : m_elements)
        if (e->name() == oldName) {
            e->setName(newName);
            _setModified();
            return true;
        }
    return false;
}

void CanvasManager::selectPlaqueByIndex(int idx)
{
    const QList<GraphicalElement *> list = plaques();
    // All plaques go back to NORMAL first, so an index outside the list ends with nothing
    // selected.
    for (GraphicalElement *p : list)
        p->setState(GraphicalElement::NORMAL);
    if (idx >= 0 && idx < list.size()) {
        setSelectedElement(list[idx]);
        list[idx]->setState(GraphicalElement::SELECTED);
    } else {
        deselectAll();
    }
    update();
}

// Lists and selects a fresh element and puts it into CREATION. It must be an ElementSpline or
// derived from it, since the result of the cast goes straight into connect. Once creation
// completes, the selection is dropped.
GraphicalElement *CanvasManager::prepareNew(GraphicalElement *e)
{
    addElement(e);
    setSelectedElement(e);
    e->setState(GraphicalElement::CREATION);
    auto *spline = qobject_cast<ElementSpline *>(e);
    connect(spline, &ElementSpline::splineChanged, this, &CanvasManager::_setModified);
    connect(spline, &GraphicalElement::creationCompleted, this, &CanvasManager::deselectAll);
    return e;
}

GraphicalElement *CanvasManager::createSpline()
{
    GraphicalElement *e = prepareNew(new ElementSpline(this));
    update();
    return e;
}

GraphicalElement *CanvasManager::addConstrainedSpline(GraphicalElement *c0, GraphicalElement *c1)
{
    auto *p = new ConstrainedSpline(this);
    // Both constraints are in place before the element is listed and enters CREATION.
    p->addConstraint(c0);
    p->addConstraint(c1);
    prepareNew(p);
    update();
    return p;
}

GraphicalElement *CanvasManager::loadConstrainedSpline(GraphicalElement *c0, GraphicalElement *c1, PlaqueData data)
{
    // The record names the wall the plaque sits on, and that wall is passed first; any name other
    // than border_0 puts c1 first.
    auto *p = data.border == QLatin1String("border_0") ? new ConstrainedSpline(c0, c1, data.t0, data.t1, this)
                                                       : new ConstrainedSpline(c1, c0, data.t0, data.t1, this);
    addElement(p);
    p->setCanvas(this);
    setSelectedElement(p);
    p->setState(GraphicalElement::CREATION);
    connect(p, &ElementSpline::splineChanged, this, &CanvasManager::_setModified);
    connect(p, &GraphicalElement::creationCompleted, this, &CanvasManager::deselectAll);
    // The polygon is set last, with the signals already connected, so a change or completion it
    // reports reaches the canvas.
    p->setPolygon(data.polygon);
    update();
    return p;
}

QVariant CanvasManager::elements() const
{
    // The variant holds a copy of the pointer list; later additions and removals do not show up in
    // it.
    return QVariant::fromValue(m_elements);
}

QVariant CanvasManager::getGraphicalElement(int index) const
{
    // An index out of range gives a variant holding a null element pointer, not an invalid
    // variant.
    if (index < 0 || index >= int(m_elements.size()))
        return QVariant::fromValue<GraphicalElement *>(nullptr);
    return QVariant::fromValue(m_elements[size_t(index)]);
}

QVariantList CanvasManager::plaquesData() const
{
    QVariantList out;
    for (GraphicalElement *e : plaques())
        if (auto *p = qobject_cast<ConstrainedSpline *>(e))
            out.append(QVariant::fromValue(p->toPlaqueData()));
    return out;
}

// Records are matched to plaques by position, and the shorter of the two lists ends the loop.
void CanvasManager::setPlaquesData(QVariantList data)
{
    const QList<GraphicalElement *> list = plaques();
    for (int i = 0; i < list.size() && i < data.size(); ++i)
        if (auto *p = qobject_cast<ConstrainedSpline *>(list[i]))
            p->applyPlaqueData(data[i].value<PlaqueData>());
}

void CanvasManager::clear()
{
    // The elements stay children of the canvas (deleted with it); the
    // selection must not point at an element that is no longer listed.
    for (GraphicalElement *e : m_elements)
        disconnect(e, nullptr, this, nullptr);
    m_elements.clear();
    deselectAll();
    update();
}

void CanvasManager::resetAll()
{
    for (GraphicalElement *e : m_elements) {
        e->setHovered(false);
        e->setState(GraphicalElement::NORMAL);
    }
}

bool CanvasManager::anyInState(GraphicalElement::ElementState a, GraphicalElement::ElementState b) const
{
    return std::any_of(m_elements.begin(), m_elements.end(),
                       [&](GraphicalElement *e) { return e->state() == a || e->state() == b; });
}

void CanvasManager::mousePressEvent(QMouseEvent *e)
{
    // A mouse press takes over from the keyboard: the mode is closed and the selection cleared
    // before the press is handled like any other.
    if (m_mode != IDLE) {
        leaveKeyboardMode();
        m_keyboardControlEnabled = false;
        emit keyboardControlEnabledChanged();
    }
    if (m_editable) {
        // The first element in CREATION or EDITING takes the press alone; the return keeps the
        // click from changing states or selection.
        for (GraphicalElement *el : m_elements)
            if (el->state() == GraphicalElement::CREATION || el->state() == GraphicalElement::EDITING) {
                el->mousePressEvent(e);
                update();
                return;
            }
    }
    for (GraphicalElement *el : m_elements)
        el->setState(GraphicalElement::NORMAL);
    const QPoint p = e->position().toPoint();
    GraphicalElement *picked = nullptr;
    // The first hit in list order wins, although later elements are painted on top.
    for (GraphicalElement *el : m_elements)
        if (el->containsPoint(p)) {
            picked = el;
            break;
        }
    // Only when no element reports a hit does the inside of a plaque count, so an outline within a
    // plaque's area can still be picked.
    if (!picked)
        for (GraphicalElement *el : m_elements) {
            auto *plaque = qobject_cast<ConstrainedSpline *>(el);
            if (plaque && el->getType() == 1 && plaque->areaPolygon().containsPoint(e->position(), Qt::WindingFill)) {
                picked = el;
                break;
            }
        }
    if (picked)
        picked->setState(GraphicalElement::SELECTED);
    setSelectedElement(picked);
    // An ignored press is offered to the items below, and this item does not get the moves that
    // follow. It is accepted again once a hovered element has handled it.
    e->ignore();
    if (m_editable)
        for (GraphicalElement *el : m_elements)
            if (el->isHovered()) {
                el->mousePressEvent(e);
                e->accept();
                break;
            }
    update();
}

void CanvasManager::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_editable || m_mode != IDLE)
        return;
    for (GraphicalElement *el : m_elements)
        el->mouseMoveEvent(e);
    e->ignore();
    update();
}

void CanvasManager::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_editable)
        return;
    // Unlike moves, a release goes only to the selected element.
    if (m_selected) {
        m_selected->mouseReleaseEvent(e);
        update();
    }
    e->ignore();
}

void CanvasManager::hoverMoveEvent(QHoverEvent *e)
{
    if (!m_editable || m_mode != IDLE)
        return;
    for (GraphicalElement *el : m_elements)
        el->hoverMoveEvent(e);
    // Passing CREATION twice asks for that single state. While an element is being created, no
    // other is marked as hovered.
    if (anyInState(GraphicalElement::CREATION, GraphicalElement::CREATION)) {
        update();
        return;
    }
    // Clearing every flag before the search leaves at most the first hit marked.
    for (GraphicalElement *el : m_elements)
        el->setHovered(false);
    const QPoint p = e->position().toPoint();
    for (GraphicalElement *el : m_elements)
        if (el->containsPoint(p)) {
            el->setHovered(true);
            break;
        }
    update();
}

void CanvasManager::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_mode == KEYBOARD_CREATION) {
        // Pen and arms grow with the scale factor: at 2 the pen is 4 wide and each arm 14 long.
        painter->setPen(QPen(Qt::yellow, 2 * m_scaleFactor));
        const int c = int(7 * m_scaleFactor);
        const QPoint k = m_keyboardCursor;
        painter->drawLine(k.x() - c, k.y(), k.x() + c, k.y());
        painter->drawLine(k.x(), k.y() - c, k.x(), k.y() + c);
    }
    const bool busy = anyInState(GraphicalElement::CREATION, GraphicalElement::EDITING);
    for (GraphicalElement *el : m_elements) {
        // The results are left out while any element is being created or edited.
        if (busy && el->name() == QLatin1String("results"))
            continue;
        el->paint(painter);
    }
    if (!m_image.isNull()) {
        // The image is drawn over the elements at 40 percent opacity, so they remain visible
        // through it.
        painter->setOpacity(0.4);
        painter->drawImage(QPointF(0, 0), m_image);
        painter->setOpacity(1.0);
    }
}
