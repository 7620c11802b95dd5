#pragma once

#include "vdxcommon_global.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "vdxgraphitem.h"

// Paints the shading of the QML `GraphArea`: one pixel column every
// `lineSpace` between the graph's curve and a horizontal baseline. Painted in
// C++ because a script loop over every column of a wide graph takes several
// frames. It repaints when the graph's series, interval, range or
// translation change, and when any of its own settings do.
class VDX_COMMON_EXPORT VDXGraphArea : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GraphAreaPainter)
    Q_PROPERTY(VDXGraphItem *graph READ graph WRITE setGraph NOTIFY graphChanged)
    Q_PROPERTY(QVariantList areaInterval READ areaInterval WRITE setAreaInterval NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList highlightInterval READ highlightInterval WRITE setHighlightInterval NOTIFY settingsChanged)
    Q_PROPERTY(double graphBaseline READ graphBaseline WRITE setGraphBaseline NOTIFY settingsChanged)
    Q_PROPERTY(int lineSpace READ lineSpace WRITE setLineSpace NOTIFY settingsChanged)
    Q_PROPERTY(bool showHighlight READ showHighlight WRITE setShowHighlight NOTIFY settingsChanged)
    Q_PROPERTY(QColor posColor READ posColor WRITE setPosColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor hiColor READ hiColor WRITE setHiColor NOTIFY settingsChanged)
    Q_PROPERTY(bool showPoints READ showPoints WRITE setShowPoints NOTIFY settingsChanged)
    Q_PROPERTY(QColor pointColor READ pointColor WRITE setPointColor NOTIFY settingsChanged)
public:
    explicit VDXGraphArea(QQuickItem *parent = nullptr);

    struct Column
    {
        double y1 = 0.0; // the curve's row, or baseline - 50 for a missing sample
        bool shaded = false;
        bool highlighted = false;
    };
    Column columnAt(double x) const;
    // The column at pixel x as { y1, shaded, highlighted }.
    Q_INVOKABLE QVariantMap column(double x) const;

    void paint(QPainter *painter) override;

    VDXGraphItem *graph() const { return m_graph; }
    void setGraph(VDXGraphItem *graph);
    QVariantList areaInterval() const { return {m_area[0], m_area[1]}; }
    void setAreaInterval(const QVariantList &interval) { setPair(m_area, interval); }
    QVariantList highlightInterval() const { return {m_highlight[0], m_highlight[1]}; }
    void setHighlightInterval(const QVariantList &interval) { setPair(m_highlight, interval); }
    double graphBaseline() const { return m_baseline; }
    void setGraphBaseline(double y) { setSetting(m_baseline, y); }
    int lineSpace() const { return m_lineSpace; }
    void setLineSpace(int space) { setSetting(m_lineSpace, space); }
    bool showHighlight() const { return m_showHighlight; }
    void setShowHighlight(bool on) { setSetting(m_showHighlight, on); }
    QColor posColor() const { return m_posColor; }
    void setPosColor(const QColor &c) { setSetting(m_posColor, c); }
    QColor hiColor() const { return m_hiColor; }
    void setHiColor(const QColor &c) { setSetting(m_hiColor, c); }
    bool showPoints() const { return m_showPoints; }
    void setShowPoints(bool on) { setSetting(m_showPoints, on); }
    QColor pointColor() const { return m_pointColor; }
    void setPointColor(const QColor &c) { setSetting(m_pointColor, c); }

signals:
    void graphChanged();
    void settingsChanged();
    // After each paint, on the item's own thread.
    void painted();

private:
    template<typename T>
    void setSetting(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit settingsChanged();
        update();
    }
    void setPair(double (&member)[2], const QVariantList &interval);
    void fillColumn(int x, double top, double bottom, QRgb colour);

    QPointer<VDXGraphItem> m_graph;
    double m_area[2] = {0.0, 0.0};
    double m_highlight[2] = {0.0, 0.0};
    double m_baseline = 20.0;
    int m_lineSpace = 1;
    bool m_showHighlight = false;
    QColor m_posColor{0, 128, 0, 102};
    QColor m_hiColor{0, 128, 0, 204};
    bool m_showPoints = false;
    QColor m_pointColor{Qt::white};
    // Premultiplied pixels of the last paint, m_stride wide and m_rows high.
    std::vector<QRgb> m_pixels;
    int m_stride = 0;
    int m_rows = 0;
};
