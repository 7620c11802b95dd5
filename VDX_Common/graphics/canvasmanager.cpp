#include "canvasmanager.h"

#include <QPainter>

CanvasManager::CanvasManager(QQuickItem* parent) : QQuickPaintedItem(parent) {}

CanvasManager::~CanvasManager() = default;

void CanvasManager::paint(QPainter* painter)
{
    for (GraphicalElement* e : std::as_const(m_elements))
        e->paint(painter);
}

void CanvasManager::addElement(GraphicalElement* element)
{
    if (!element || m_elements.contains(element))
        return;
    element->setParent(this);
    m_elements.append(element);
    update();
}
