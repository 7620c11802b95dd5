#include "graphicalelement.h"

GraphicalElement::GraphicalElement(QQuickItem *parent) : QQuickPaintedItem(parent) {}

GraphicalElement::~GraphicalElement() = default;

// The element's pens follow the view's scale; a new factor is drawn at once,
// not with whatever moves next.
void GraphicalElement::setScaleFactor(double f)
{
    if (m_scaleFactor == f)
        return;
    m_scaleFactor = f;
    update();
}

void GraphicalElement::setState(ElementState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

QColor GraphicalElement::currentColor() const
{
    if (!m_validPosition)
        return QColor(QStringLiteral("#FF0000"));
    switch (m_state) {
    case SELECTED:
    case EDITING: return m_selectionColor;
    case CREATION: return m_modificationColor;
    case NORMAL: break;
    }
    return m_hovered ? m_hoverColor : m_color;
}
