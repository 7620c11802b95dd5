/*
 * Declares an outline tied to a border by two positions, together with the statistics measured on
 * it. Drawing by mouse and restoring through setStartBorder, setEnds and applyPlaqueData fill the
 * same fields. The area polygon is derived from these and from the outline, and goes stale until
 * buildArea runs, either on splineChanged or by a direct call.
 */
#pragma once

#include "canvasmanager.h"
#include "elementspline.h"
#include "plaquedata.h"

#include <QPointer>

#include <opencv2/core.hpp>

#include <vector>

// Plaque outline: starts on one border, runs through the lumen and returns to
// the same border; together with the border stretch between its ends it
// closes the plaque's area.
class VDX_COMMON_EXPORT ConstrainedSpline : public ElementSpline
{
    Q_OBJECT
    Q_PROPERTY(double area READ area WRITE setArea)
    Q_PROPERTY(double perimeter READ perimeter WRITE setPerimeter)
    Q_PROPERTY(double mean READ mean WRITE setMean)
    Q_PROPERTY(double stddev READ stddev WRITE setStddev)
    Q_PROPERTY(double skewness READ skewness WRITE setSkewness)
    Q_PROPERTY(double kurtosis READ kurtosis WRITE setKurtosis)
    Q_PROPERTY(double stenosi READ stenosi WRITE setStenosi)
    Q_PROPERTY(double stenosi_circ READ stenosi_circ WRITE setStenosi_circ)

public:
    explicit ConstrainedSpline(QQuickItem *parent = nullptr);
    ConstrainedSpline(GraphicalElement *constrain0, GraphicalElement *constrain1, float t0, float t1,
                      QQuickItem *parent = nullptr);
    ~ConstrainedSpline() override;

    void mousePressEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;
    void paint(QPainter *painter) override;
    int getType() const override { return 1; }
    void debugPrint() override;
    Q_INVOKABLE double computePerimeter() override;
    bool isValidPoint(QPointF p) override;

    virtual cv::Mat computeMask(QSize size);
    virtual void fillMask(cv::Mat &mask);

    PlaqueData toPlaqueData() const;
    void applyPlaqueData(const PlaqueData &record);

    Q_INVOKABLE void setCanvas(CanvasManager *pCanvas) { m_canvas = pCanvas; }
    void addConstraint(GraphicalElement *border);
    const std::vector<GraphicalElement *> &constraints() const { return m_constraints; }
    GraphicalElement *startBorder() const { return m_startBorder; }
    void setStartBorder(GraphicalElement *b) { m_startBorder = b; }
    float t0() const { return m_t0; }
    float t1() const { return m_t1; }
    // Stores the ends without rebuilding the area; buildArea has to run afterwards, directly or
    // through splineChanged.
    void setEnds(float t0, float t1)
    {
        m_t0 = t0;
        m_t1 = t1;
    }
    QPointF snapPoint() const { return m_snapPoint; }
    const QPolygonF &areaPolygon() const { return m_areaPolygon; }

// Generates the getter and setter pairs named in the Q_PROPERTY lines; name must also be a field
// of Stats.
#define VDX_STAT(name, setter)    \
    double name() const           \
    {                             \
        return m_stats.name;      \
    }                             \
    void setter(double v)         \
    {                             \
        if (!(m_stats.name == v)) \
            m_stats.name = v;     \
    }
    VDX_STAT(area, setArea)
    VDX_STAT(perimeter, setPerimeter)
    VDX_STAT(mean, setMean)
    VDX_STAT(stddev, setStddev)
    VDX_STAT(skewness, setSkewness)
    VDX_STAT(kurtosis, setKurtosis)
    VDX_STAT(stenosi, setStenosi)
    VDX_STAT(stenosi_circ, setStenosi_circ)
#undef VDX_STAT

public slots:
    void buildArea();

private:
    struct Stats
    {
        double area = 0, perimeter = 0, mean = 0, stddev = 0, skewness = 0, kurtosis = 0, stenosi = 0, stenosi_circ = 0;
    };
    QList<ConstrainedSpline *> otherPlaques() const;
    float closestOnBorder(GraphicalElement *border, const QPointF &p, QPointF &candidate) const;
    void connectBorder(GraphicalElement *border);

    Stats m_stats;
    // Positions of the two ends along m_startBorder, with t0 <= t1 once the outline has been
    // closed by mouse.
    float m_t0 = 0.0f;
    float m_t1 = 0.0f;
    // Becomes null by itself when the canvas is destroyed, which otherPlaques checks for.
    QPointer<CanvasManager> m_canvas;
    // Borders the outline may start on, held as plain pointers and not deleted here. The
    // constructor can put null entries in; closestOnBorder answers -1 for them, so hovering passes
    // over them.
    std::vector<GraphicalElement *> m_constraints;
    GraphicalElement *m_startBorder = nullptr;
    // Borders already linked to buildArea, compared by address.
    QList<GraphicalElement *> m_connectedBorders;
    // Last point found by hovering, used as the first outline point.
    QPointF m_snapPoint;
    QPolygonF m_areaPolygon;
};
