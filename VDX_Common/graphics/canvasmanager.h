#pragma once

#include "vdxcommon_global.h"

#include "graphicalelement.h"

#include <QList>
#include <QQuickPaintedItem>

// The plaque canvas: owns the drawn elements in order. The outlines ask it for
// the other plaques they snap to and must not cross.
class VDX_COMMON_EXPORT CanvasManager : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit CanvasManager(QQuickItem* parent = nullptr);
    ~CanvasManager() override;

    void paint(QPainter* painter) override;

    const QList<GraphicalElement*>& elements() const { return m_elements; }
    // Takes ownership of the element (it becomes a child of the canvas).
    Q_INVOKABLE void addElement(GraphicalElement* element);

protected:
    QList<GraphicalElement*> m_elements;
};
