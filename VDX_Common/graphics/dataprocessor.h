#pragma once

#include "vdxcommon_global.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class GraphicalElement;
class ElementSpline;

// Turns the two drawn walls, the centre line and the plaque outlines into
// diameters along the lumen and per-plaque statistics.
class VDX_COMMON_EXPORT DataProcessor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DataProcessor(QObject *parent = nullptr);
    ~DataProcessor() override;

    // A new five-point centre line without parent (the caller owns it), or
    // null when a border has fewer than two samples.
    Q_INVOKABLE GraphicalElement *computeCenterLine(GraphicalElement *pBordo0, GraphicalElement *pBordo1);
    // A new results view without parent (the caller owns it), or null when a
    // border is missing.
    Q_INVOKABLE GraphicalElement *startComputation(QImage qimage, double calibrationValue, bool bNormalized);
    Q_INVOKABLE void fillGraphicalElements(GraphicalElement *object);
    Q_INVOKABLE void clearGraphicalElements();

private:
    QMutex m_lock;
    QList<GraphicalElement *> m_elements;
};
