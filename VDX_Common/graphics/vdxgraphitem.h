/*
 * Holds the settings of one graph and converts between its time and value units and item pixels.
 * The painting and the conversions read the same members, chiefly the series, the interval, the
 * direction and the two modes, so a setting changes both together. Most setters are generated by
 * two macros that store the value and request a repaint. The series may vanish at any time, and
 * the item must then behave as one without data.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "vdxgraphvalues.h"

// Paints one numeric series as a curve over time, with interval backgrounds,
// labels and a write-head marker. Also used without a window: the reports
// call paint() with a painter on an image of the item's size.
class VDX_COMMON_EXPORT VDXGraphItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GraphItem)
    Q_PROPERTY(VDXGraphValues *values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(double fps READ fps)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double thickness READ thickness WRITE setThickness)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor)
    Q_PROPERTY(QColor valueLabelsColor READ valueLabelsColor WRITE setValueLabelsColor)
    Q_PROPERTY(int valueLabelsSize READ valueLabelsSize WRITE setValueLabelsSize)
    Q_PROPERTY(QString valueLabelsFont READ valueLabelsFont WRITE setValueLabelsFont)
    Q_PROPERTY(QColor timeLabelsColor READ timeLabelsColor WRITE setTimeLabelsColor)
    Q_PROPERTY(int timeLabelsSize READ timeLabelsSize WRITE setTimeLabelsSize)
    Q_PROPERTY(QString timeLabelsFont READ timeLabelsFont WRITE setTimeLabelsFont)
    Q_PROPERTY(QColor intervalEvenColor READ intervalEvenColor WRITE setIntervalEvenColor)
    Q_PROPERTY(QColor intervalOddColor READ intervalOddColor WRITE setIntervalOddColor)
    Q_PROPERTY(QColor intervalHoverColor READ intervalHoverColor WRITE setIntervalHoverColor)
    Q_PROPERTY(QColor intervalBoundaryColor MEMBER m_intervalBoundaryColor)
    Q_PROPERTY(double FullRange READ fullRange CONSTANT)
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(double min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(double translation READ translation WRITE setTranslation NOTIFY translationChanged)
    Q_PROPERTY(bool marker READ marker WRITE setMarker)
    Q_PROPERTY(bool valueLabels READ valueLabels WRITE setValueLabels)
    Q_PROPERTY(bool timeLabels READ timeLabels WRITE setTimeLabels)
    Q_PROPERTY(QList<qreal> intervals READ intervals WRITE setIntervals)
    Q_PROPERTY(QVariantList timedIntervals READ timedIntervals WRITE setTimedIntervals)
    Q_PROPERTY(QList<int> intervalIndices READ intervalIndices WRITE setIntervalIndices)
    Q_PROPERTY(bool intervalsLabels READ intervalsLabels WRITE setIntervalsLabels)
    Q_PROPERTY(bool drawIntervals READ drawIntervals WRITE setDrawIntervals)
    Q_PROPERTY(bool drawIntervalsBoundaries READ drawIntervalsBoundaries WRITE setDrawIntervalsBoundaries)
    Q_PROPERTY(Direction direction READ direction WRITE setDirection)
    Q_PROPERTY(Visualize visualize READ visualize WRITE setVisualize)
    Q_PROPERTY(Scaling scaling READ scaling WRITE setScaling)
    Q_PROPERTY(int hoverInterval MEMBER m_hoverInterval)

public:
    // QML can write any number to these properties; a fixed underlying type
    // makes an unknown number a valid value that the item's checks can see,
    // not undefined behaviour at every read.
    enum Direction : int { NormalDirection = 0, InvertedDirection = 1 };
    Q_ENUM(Direction)
    enum Visualize : int {
        // Shows the start of the series; samples later than the interval lie beyond the right
        // edge.
        FixedVisualize = 0,
        // Writes from left to right and starts again at the left edge, with the previous sweep
        // still visible ahead of the write position.
        WrappedVisualize = 1,
        // Wraps in the same way but shows the current sweep only.
        WrappedClearVisualize = 2,
        // Keeps the newest sample at the right edge and moves older ones to the left.
        ScrollingVisualize = 3
    };
    Q_ENUM(Visualize)
    enum Scaling : int { FixedScaling = 0, ComputedScaling = 1, ComputedOnVisibleScaling = 2 };
    // Fixed scaling uses min and max, both shifted by translation. Computed scaling takes the
    // extremes the series reports, while the visible variant searches the drawn frames, so its
    // range can change as they move.
    Q_ENUM(Scaling)

    explicit VDXGraphItem(QQuickItem *parent = nullptr);
    ~VDXGraphItem() override;

    // Changes no member, so a direct call with another painter leaves the item as it was. Without
    // a series it returns before drawing anything.
    void paint(QPainter *painter) override;

    VDXGraphValues *values() const { return m_values; }
    // Accepts null. The item disposes of the series it replaces only if it is that series' parent.
    void setValues(VDXGraphValues *series);
    // Returns -1 while no series is set.
    virtual double fps() const;

// Generates a virtual getter and setter pair. The setter repaints on each call without comparing
// values. The matching properties have no NOTIFY signal, so a QML binding that reads one is not
// evaluated again when it is set.
#define VDX_GRAPH_PROP(T, get, set, member) \
    virtual T get() const                   \
    {                                       \
        return member;                      \
    }                                       \
    virtual void set(T v)                   \
    {                                       \
        member = v;                         \
        refresh();                          \
    }
    VDX_GRAPH_PROP(QColor, color, setColor, m_color)
    VDX_GRAPH_PROP(double, thickness, setThickness, m_thickness)
    VDX_GRAPH_PROP(QColor, markerColor, setMarkerColor, m_markerColor)
    VDX_GRAPH_PROP(QColor, valueLabelsColor, setValueLabelsColor, m_valueLabelsColor)
    VDX_GRAPH_PROP(QColor, timeLabelsColor, setTimeLabelsColor, m_timeLabelsColor)
    VDX_GRAPH_PROP(QColor, intervalEvenColor, setIntervalEvenColor, m_intervalEvenColor)
    VDX_GRAPH_PROP(QColor, intervalOddColor, setIntervalOddColor, m_intervalOddColor)
    VDX_GRAPH_PROP(QColor, intervalHoverColor, setIntervalHoverColor, m_intervalHoverColor)
    VDX_GRAPH_PROP(Direction, direction, setDirection, m_direction)
    VDX_GRAPH_PROP(Visualize, visualize, setVisualize, m_visualize)
    VDX_GRAPH_PROP(Scaling, scaling, setScaling, m_scaling)
#undef VDX_GRAPH_PROP
    virtual int valueLabelsSize() const
    {
        // QFont returns -1 here while its size is given in points and not in pixels.
        return m_valueFont.pixelSize();
    }
    virtual void setValueLabelsSize(int px);
    virtual QString valueLabelsFont() const
    {
        return m_valueFont.family();
    }
    virtual void setValueLabelsFont(const QString &family);
    virtual int timeLabelsSize() const
    {
        return m_timeFont.pixelSize();
    }
    virtual void setTimeLabelsSize(int px);
    virtual QString timeLabelsFont() const
    {
        return m_timeFont.family();
    }
    virtual void setTimeLabelsFont(const QString &family);

    // The value to give interval for showing the whole series; getCurrentInterval() tests for
    // exactly this 0.
    static double fullRange()
    {
        return 0.0;
    }
    double interval() const
    {
        return m_interval;
    }
    void setInterval(double v);
    double min() const
    {
        return m_min;
    }
    void setMin(double v);
    double max() const
    {
        return m_max;
    }
    void setMax(double v);
    double translation() const
    {
        return m_translation;
    }
    void setTranslation(double v);

// The same pattern for flags and lists, but not virtual and with the argument passed by reference,
// which spares copying a list for the call.
#define VDX_GRAPH_FLAG(T, get, set, member) \
    T get() const                           \
    {                                       \
        return member;                      \
    }                                       \
    void set(const T &v)                    \
    {                                       \
        member = v;                         \
        refresh();                          \
    }
    VDX_GRAPH_FLAG(bool, marker, setMarker, m_marker)
    VDX_GRAPH_FLAG(bool, valueLabels, setValueLabels, m_valueLabels)
    VDX_GRAPH_FLAG(bool, timeLabels, setTimeLabels, m_timeLabels)
    VDX_GRAPH_FLAG(QList<qreal>, intervals, setIntervals, m_intervals)
    VDX_GRAPH_FLAG(QVariantList, timedIntervals, setTimedIntervals, m_timedIntervals)
    VDX_GRAPH_FLAG(QList<int>, intervalIndices, setIntervalIndices, m_intervalIndices)
    VDX_GRAPH_FLAG(bool, intervalsLabels, setIntervalsLabels, m_intervalsLabels)
    VDX_GRAPH_FLAG(bool, drawIntervals, setDrawIntervals, m_drawIntervals)
    VDX_GRAPH_FLAG(bool, drawIntervalsBoundaries, setDrawIntervalsBoundaries, m_drawIntervalsBoundaries)
#undef VDX_GRAPH_FLAG
    int hoverInterval() const
    {
        return m_hoverInterval;
    }

    // Adds one [start, end] pair in seconds to the timed intervals. The content is not checked
    // here; painting skips an entry that is not a pair of numbers.
    Q_INVOKABLE void addIntervals(QVariantList interval);
    // The conversions with one argument use the item's own size. Those with two serve a plot drawn
    // at another width or height.
    Q_INVOKABLE double pxToTime(double x) const
    {
        return pxToTime(x, width());
    }
    Q_INVOKABLE double pxToTime(double x, double w) const;
    Q_INVOKABLE double timeToPx(double seconds) const
    {
        return timeToPx(seconds, width());
    }
    Q_INVOKABLE double timeToPx(double seconds, double w) const;
    Q_INVOKABLE double pxToValue(double y) const
    {
        return pxToValue(y, height());
    }
    Q_INVOKABLE double pxToValue(double y, double h) const;
    Q_INVOKABLE double valueToPx(double value) const
    {
        return valueToPx(value, height());
    }
    Q_INVOKABLE double valueToPx(double value, double h) const;

signals:
    void fpsChanged();
    void minChanged();
    void maxChanged();
    void translationChanged();
    void intervalChanged();
    void valuesChanged();

private:
    // Both bounds are inclusive. For an empty series last is -1 and therefore less than first.
    void computeVisibleFrames(int &first, int &last) const;
    // Expects the bounds from computeVisibleFrames(), which must be called first.
    void computeScaling(double &lo, double &hi, int first, int last) const;
    double getCurrentInterval() const;
    // Runs the two steps above in order, for callers that need only the range. In the visible
    // scaling each call goes through the visible samples again, which adds up when many points are
    // converted.
    void currentScaling(double &lo, double &hi) const;
    // The two painters differ in depth: what goes to text ends up over the curve, what goes to
    // painter lies under it.
    void paintIntervals(QPainter *painter, QPainter *text) const;
    void paintTimedIntervals(QPainter *painter, QPainter *text) const;
    void paintCurve(QPainter *painter, int first, int last, double lo, double hi) const;
    void drawLabel(QPainter *text, double x0, double x1, const QString &label) const;
    void refresh();
    // The label layer calls currentScaling() and paintValueLabels(), which are private.
    friend class VDXGraphValueLabels;
    void paintValueLabels(QPainter *painter, double lo, double hi) const;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Becomes null by itself when the series is destroyed elsewhere, which is why its users test
    // it first.
    QPointer<VDXGraphValues> m_values;
    QColor m_color{0, 0, 223};
    double m_thickness = 1.0;
    QColor m_markerColor{192, 0, 0};
    QColor m_valueLabelsColor{192, 0, 0};
    QFont m_valueFont;
    QColor m_timeLabelsColor{255, 255, 255};
    QFont m_timeFont;
    QColor m_intervalEvenColor{64, 64, 64};
    QColor m_intervalOddColor{32, 32, 32};
    QColor m_intervalHoverColor{200, 200, 200};
    QColor m_intervalBoundaryColor{Qt::darkGreen};
    // Position in m_timedIntervals of the band to highlight; -1 matches none.
    int m_hoverInterval = -1;
    // Durations in seconds, each starting where the one before it ends: 2 and 3 cover 0 to 2 s and
    // 2 to 5 s.
    QList<qreal> m_intervals;
    // Entries are [start, end] pairs in seconds with independent positions, so they may overlap or
    // leave gaps.
    QVariantList m_timedIntervals;
    // Matched to m_timedIntervals by position. Only the parity counts: an even number selects the
    // even colour. The list may be shorter than the intervals.
    QList<int> m_intervalIndices;
    bool m_intervalsLabels = true;
    bool m_drawIntervals = true;
    bool m_drawIntervalsBoundaries = false;
    // Visible time span in seconds, where 0 stands for the whole series.
    double m_interval = 0.0;
    // These bounds take effect under FixedScaling only.
    double m_min = 0.0;
    double m_max = 1.0;
    // Added to both bounds, so the span keeps its size: 0 to 1 with a translation of 0.5 shows 0.5
    // to 1.5, and the curve moves down.
    double m_translation = 0.0;
    bool m_marker = false;
    bool m_valueLabels = true;
    bool m_timeLabels = false;
    Direction m_direction = NormalDirection;
    Visualize m_visualize = FixedVisualize;
    Scaling m_scaling = ComputedScaling;
    // The value labels in a window: a child painted over everything the
    // screens lay on the graph (cycle marks, phase guides, cursors).
    QQuickPaintedItem *m_labelLayer = nullptr;
};
