#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QQuickPaintedItem>

// Depth ruler beside the live probe image, following its zoom and vertical pan,
// with triangle marks at the focus points.
class VDX_COMMON_EXPORT DepthScale : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(short startY READ startY WRITE setStartY)
    Q_PROPERTY(short endY READ endY WRITE setEndY)
    Q_PROPERTY(short min READ min WRITE setMin)
    Q_PROPERTY(short max READ max WRITE setMax)
    Q_PROPERTY(signed char steps READ steps WRITE setSteps)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor)
    Q_PROPERTY(double translateY READ translateY WRITE setTranslateY)

public:
    explicit DepthScale(QQuickItem* parent = nullptr);
    ~DepthScale() override;

    void paint(QPainter* painter) override;

    short startY() const { return m_startY; }
    void setStartY(short v) { m_startY = v; }
    short endY() const { return m_endY; }
    void setEndY(short v) { m_endY = v; }
    short min() const { return m_min; }
    void setMin(short v) { m_min = v; }
    short max() const { return m_max; }
    void setMax(short v) { m_max = v; }
    signed char steps() const { return m_steps; }
    void setSteps(signed char v) { m_steps = v; }
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double v);
    double translateY() const { return m_translateY; }
    void setTranslateY(double v);

    Q_INVOKABLE void clearFocusPoints() { m_focusPoints.clear(); }
    Q_INVOKABLE void addFocusPoint(float focusPoint) { m_focusPoints.append(focusPoint); }
    Q_INVOKABLE void clearCurrentFocusPoints() { m_currentFocusPoints.clear(); }
    Q_INVOKABLE void addCurrentFocusPoint(int pos) { m_currentFocusPoints.append(pos); }

private:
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
