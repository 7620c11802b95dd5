#pragma once

#include "vdxcommon_global.h"

#include <QImage>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Line curves over time with a hover read-out, for the solver's result popup.
// The chart is drawn with Qt Charts into an image on the GUI thread whenever
// the data or the size change (from the polish step before a frame); paint()
// only puts that image on the item, so the render thread never touches the
// chart. Drawing needs a QApplication (the chart is a graphics widget); under
// a plain QGuiApplication the item keeps its curves and answers hovers
// against an unscaled canvas but draws nothing.
class VDX_COMMON_EXPORT QwtGraphItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    struct Curve
    {
        QString title;
        QList<QPointF> samples;
    };

    explicit QwtGraphItem(QQuickItem *parent = nullptr);
    ~QwtGraphItem() override;

    void paint(QPainter *painter) override;

    // The pen of the curve created at list position `index`: eight colours,
    // then the next of five line styles, 3 wide.
    QPen nextCurvePen(int index) const;

    Q_INVOKABLE void handleHoverAt(double x, double y);
    Q_INVOKABLE int addCurve(const QString &title);
    Q_INVOKABLE void setData(int curveIndex, const QList<double> &x, const QList<double> &y);
    Q_INVOKABLE void clearAll();

    // The read-out for the plot position (X, Y): the sample nearest in axis
    // units, the earlier curve and the lower index winning ties; empty when
    // none lies closer than 2.0.
    static QString hoverText(const QList<Curve> &curves, double X, double Y);

    QList<Curve> curves() const { return m_curves; }
    // The plot position under item pixel (x, y), after bringing the layout in
    // line with the item's size, exactly as the hover read-out maps it.
    QPointF plotPosition(double x, double y);
    // The plotting canvas inside the item, as last laid out.
    QRectF canvasRect() const { return m_canvas; }
    // The axis ranges (left, bottom) as last scaled.
    QRectF axisRanges() const { return m_ranges; }
    // The image paint() draws and how many times it was drawn anew.
    QImage image() const { return m_image; }
    int renderCount() const { return m_renderCount; }
    // Draws the chart now when data or size changed since the last drawing.
    void renderIfDirty();

signals:
    void pointHovered(const QString &tooltipText);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    struct Chart;
    void markDirty();
    void rescale();
    void layoutTo(const QSize &size);
    void drawLegend(QPainter &painter) const;

    std::unique_ptr<Chart> m_chart;
    QList<Curve> m_curves;
    QImage m_image;
    QSize m_laidOut;
    QRectF m_canvas;
    QRectF m_ranges;
    bool m_dirty = true;
    int m_renderCount = 0;
};
