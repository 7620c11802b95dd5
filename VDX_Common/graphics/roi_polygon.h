/*
 * Declares a polygon region and the overlay that edits its vertex list. The region hands out its
 * points in two forms, the stored list and the outline in item coordinates. The overlay picks a
 * candidate on the outline while the mouse hovers, and a press then changes the region through
 * insertVertex() or removeVertex(). Hover therefore has to come before the press, which acts on
 * whatever candidate the last hover left.
 */
#pragma once

#include "abstractroi.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Polygon region placed vertex by vertex. Outside creation the vertices are
// stored normalised to a unit box, so the base's rectangle (centre, size,
// rotation) carries them and moves, resizes and rotates them as a whole.
class VDX_COMMON_EXPORT ROI_Polygon : public AbstractROI
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPolygonF polygon READ polygon WRITE setPolygon)
    Q_PROPERTY(bool useSpline READ useSpline WRITE setUseSpline)
    Q_PROPERTY(bool closed READ closed WRITE setClosed)

public:
    explicit ROI_Polygon(QQuickItem *parent = nullptr);
    ~ROI_Polygon() override;

    void paint(QPainter *painter) override;
    RectExt getRectExt() const override;
    void setRectExt(QVariant rect) override;
    double computeArea() override;
    double computePerimeter() override;
    bool operator!=(const AbstractROI &other) const override;
    void copyFrom(const AbstractROI *other) override;
    bool isPointInside(const QPoint &p) const override;
    void fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY) override;

    QPolygonF polygon() const { return m_polygon; }
    // Stores the points as given, without normalising or repainting, so outside creation the
    // caller has to pass unit-box vertices.
    void setPolygon(const QPolygonF &p) { m_polygon = p; }
    bool useSpline() const { return m_useSpline; }
    void setUseSpline(bool on);
    bool closed() const { return m_closed; }
    void setClosed(bool on);

    // The outline in item coordinates, and the mapping of normalised vertices into them.
    QPolygonF outline() const { return getXformedPolygonRepresentation(); }
    // The editor inverts this to turn a point on the outline into a stored vertex; it checks first
    // that an inverse exists.
    QTransform normalToItem() const;
    void insertVertex(int index, const QPointF &normalised);
    // The editor calls this only while more than two vertices exist and the remaining ones would
    // not cross.
    void removeVertex(int index);
    // Can be -1, so test it before using it as an index.
    int hoveredVertex() const { return m_hoveredVertex; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;
    void _clear() override;
    void _startCreation() override;
    void _duringCreation(const QPoint &p) override;
    void _exitCreation() override {}
    void _startEditing() override;
    void _exitEditing() override;
    QPolygonF getCenteredPolygonRepresentation() const override;

private:
    void normalise();
    bool vertexCrosses(int i) const;
    QPolygonF scaledRotatedPoints(const QPolygonF &normalised) const;

    bool m_useSpline = false;
    bool m_closed = true;
    int m_hoveredVertex = -1;
    int m_draggedVertex = -1;
    QPolygonF m_polygon;
};

// Short-lived overlay that adds one vertex on the outline of a polygon, or
// removes one, and then deletes itself.
class VDX_COMMON_EXPORT Roi_PolygonEditor : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ROI_Polygon *targetRoi READ targetRoi WRITE setTargetRoi)
    Q_PROPERTY(ActionType action READ action WRITE setAction)

public:
    enum ActionType { ADD_POINT = 0, REMOVE_POINT = 1 };
    Q_ENUM(ActionType)

    explicit Roi_PolygonEditor(QQuickItem *parent = nullptr);
    ~Roi_PolygonEditor() override;

    ROI_Polygon *targetRoi() const { return m_target; }
    void setTargetRoi(ROI_Polygon *roi) { m_target = roi; }
    ActionType action() const { return m_action; }
    void setAction(ActionType a) { m_action = a; }
    // When adding, the new vertex goes in at this index plus one; when removing, this is the
    // vertex itself. -1 means there is no candidate.
    int candidateIndex() const { return m_candidateIndex; }
    bool removalAllowed() const { return m_removalAllowed; }

    void updateVisualization();
    void paint(QPainter *painter) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    // A drag changes nothing: the candidate is set by hover and cleared on release.
    void mouseMoveEvent(QMouseEvent *e) override {}
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;

private:
    void _exitEditing();

    ActionType m_action = ADD_POINT;
    // Not owned. The pointer turns null when the region is destroyed, so it is tested before each
    // use.
    QPointer<ROI_Polygon> m_target;
    bool m_removalAllowed = true;
    int m_candidateIndex = -1;
    // In the coordinates of the target's outline, not normalised; it counts only while
    // m_candidateIndex is not negative.
    QPointF m_candidatePoint;
};
