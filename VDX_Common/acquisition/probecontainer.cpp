/*
 * Keeps the shared window handle and fills it from the panel item's children.
 */
#include "acquisition/probecontainer.h"

#include <QtGui/QWindow>

std::atomic<quintptr> Globals::g_hwnd{0};

ProbeContainer::ProbeContainer(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void ProbeContainer::paint(QPainter *) {}

void ProbeContainer::findWinID()
{
    for (QObject *child : children()) {
        if (child->objectName() != QLatin1String("hiddenWindow"))
            continue;
        // winId() makes Qt create the native window if it does not exist yet.
        if (auto *window = qobject_cast<QWindow *>(child))
            Globals::g_hwnd = static_cast<quintptr>(window->winId());
        return;
    }
}
