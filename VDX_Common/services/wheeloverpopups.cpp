#include "services/wheeloverpopups.h"

#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Whether the point of the scene lies over a popup of `overlay` that no open
// modal popup above covers, with an open modal popup beneath it: the wheel the
// overlay drops though the popup under the pointer should have it. Over a
// popup alone the overlay lets the wheel through itself.
bool overPopupAboveModal(const QQuickItem *overlay, QPointF scenePos)
{
    // The overlay's layers from the top down: by z, and among equal z the
    // later child over the earlier, as they are drawn.
    QList<QQuickItem *> layers = overlay->childItems();
    std::stable_sort(layers.begin(), layers.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    bool overPopup = false;
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        const QQuickItem *layer = *it;
        // A popup's item has the popup for its parent object; the dimmers
        // and the program's own layers in the overlay are no popups.
        if (!layer->isVisible() || !layer->inherits("QQuickPopupItem"))
            continue;
        const QObject *popup = layer->parent();
        const bool modal = popup && popup->property("modal").toBool();
        if (overPopup) {
            if (modal)
                return true;
        } else if (layer->contains(layer->mapFromScene(scenePos))) {
            overPopup = true;
        } else if (modal) {
            return false;
        }
    }
    return false;
}

} // namespace

WheelOverPopups::WheelOverPopups(QObject *parent) : QObject(parent) {}

WheelOverPopups::~WheelOverPopups()
{
    unwatch();
}

void WheelOverPopups::setOverlay(QQuickItem *overlay)
{
    if (overlay == m_overlay)
        return;
    unwatch();
    m_overlay = overlay;
    // The overlay filters its window's events from its own making on, and
    // the filter installed last sees an event first: the overlay exists by
    // now, so this one comes before it.
    if (QQuickWindow *window = overlay ? overlay->window() : nullptr) {
        window->installEventFilter(this);
        m_window = window;
    }
    emit overlayChanged();
}

void WheelOverPopups::unwatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

bool WheelOverPopups::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != m_window || !m_overlay || !m_overlay->isVisible()
        || !overPopupAboveModal(m_overlay, static_cast<QWheelEvent *>(event)->position()))
        return false;
    // Handed to the window past the remaining filters, the overlay's among
    // them; through QObject, as the window keeps its entry point protected.
    static_cast<QObject *>(m_window.data())->event(event);
    return true;
}
