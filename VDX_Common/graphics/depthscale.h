#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Depth ruler beside the live probe image, following its zoom and vertical pan,
// with triangle marks at the focus points.
class VDX_COMMON_EXPORT DepthScale : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // QML literals are ints: the properties take ints and check each value
    // into the narrower type it is kept in.
    Q_PROPERTY(int startY READ startY WRITE setStartY)
    Q_PROPERTY(int endY READ endY WRITE setEndY)
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int steps READ steps WRITE setSteps)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor)
    Q_PROPERTY(double translateY READ translateY WRITE setTranslateY)

public:
    explicit DepthScale(QQuickItem *parent = nullptr);
    ~DepthScale() override;

    void paint(QPainter *painter) override;

    // A value outside the kept type is refused with a warning; the old one stays.
    int startY() const { return m_startY; }
    void setStartY(int v) { store(m_startY, v, "startY"); }
    int endY() const { return m_endY; }
    void setEndY(int v) { store(m_endY, v, "endY"); }
    int min() const { return m_min; }
    void setMin(int v) { store(m_min, v, "min"); }
    int max() const { return m_max; }
    void setMax(int v) { store(m_max, v, "max"); }
    int steps() const { return m_steps; }
    void setSteps(int v) { store(m_steps, v, "steps"); }
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double v);
    double translateY() const { return m_translateY; }
    void setTranslateY(double v);

    Q_INVOKABLE void clearFocusPoints() { m_focusPoints.clear(); }
    Q_INVOKABLE void addFocusPoint(float focusPoint) { m_focusPoints.append(focusPoint); }
    Q_INVOKABLE void clearCurrentFocusPoints() { m_currentFocusPoints.clear(); }
    Q_INVOKABLE void addCurrentFocusPoint(int pos) { m_currentFocusPoints.append(pos); }

private:
    static void store(short &member, int v, const char *name);
    static void store(signed char &member, int v, const char *name);

    short m_startY = 0;
    short m_endY = 0;
    short m_min = 0;
    short m_max = 100;
    signed char m_steps = 10;
    double m_zoomFactor = 1.0;
    double m_translateY = 0.5;
    QList<float> m_focusPoints;
    QList<int> m_currentFocusPoints;
};
