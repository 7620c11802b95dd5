/*
 * Declares a curve element whose points are the source data and whose control points are derived
 * from them. Subclasses steer the interaction through two virtual hooks, one judging positions and
 * one accepting a finished edit. The plain setters store a value without repainting or announcing
 * it, so callers who change the shape through them must trigger the refresh themselves.
 */
#pragma once

#include "graphicalelement.h"

#include <QPolygonF>
#include <QVector2D>

#include <vector>

// Editable smooth curve: created point by point (left clicks add, a right
// click finishes), later edited by dragging its points.
class VDX_COMMON_EXPORT ElementSpline : public GraphicalElement
{
    Q_OBJECT
public:
    explicit ElementSpline(QQuickItem *parent = nullptr);
    ~ElementSpline() override;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;
    void paint(QPainter *painter) override;
    void debugPrint() override;
    bool containsPoint(QPoint p) override;

    // Returning false suppresses editingDone; the point still stays where it was dragged and the
    // edit still ends.
    virtual bool confirmEdit(QMouseEvent *e) { return true; }
    virtual bool isValidPoint(QPointF p) { return true; }

    double computeLength() const;
    bool intersectsLine(const QPointF &origin, const QVector2D &direction, double &t, double tolerance) const;

    // Does not emit splineChanged, so several points can be added before one call to computeCPs.
    Q_INVOKABLE void addPoint(QPointF p) { m_points.append(p); }
    Q_INVOKABLE QPolygonF polygon() const { return m_points; }
    Q_INVOKABLE void setPolygon(QPolygonF poly);

    const std::vector<QPointF> &controlPoints() const { return m_cps; }
    bool useSpline() const { return m_useSpline; }
    void setUseSpline(bool on) { m_useSpline = on; }
    bool isClosed() const { return m_closed; }
    void setClosed(bool on) { m_closed = on; }
    int candidatePoint() const { return m_candidatePoint; }
    int editedPoint() const { return m_editedPoint; }

public slots:
    void computeCPs();
    void setCandidatePoint(int p) { m_candidatePoint = p; }

signals:
    void splineChanged();
    void editingDone();

protected:
    QPolygonF m_points;
    std::vector<QPointF> m_cps;
    // Index into m_points, with -1 for none; the same holds for m_editedPoint.
    int m_candidatePoint = -1;
    int m_editedPoint = -1;
    bool m_useSpline = true;
    bool m_closed = false;
    QPoint m_lastMousePos;
};
