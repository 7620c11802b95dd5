#include "vdxgrapharea.h"

#include "vdxgraphitem.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

VDXGraphArea::VDXGraphArea(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void VDXGraphArea::setGraph(VDXGraphItem *graph)
{
    if (graph == m_graph)
        return;
    if (m_graph)
        disconnect(m_graph, nullptr, this, nullptr);
    m_graph = graph;
    if (graph) {
        const auto repaint = [this] { update(); };
        connect(graph, &VDXGraphItem::valuesChanged, this, repaint);
        connect(graph, &VDXGraphItem::intervalChanged, this, repaint);
        connect(graph, &VDXGraphItem::minChanged, this, repaint);
        connect(graph, &VDXGraphItem::maxChanged, this, repaint);
        connect(graph, &VDXGraphItem::translationChanged, this, repaint);
        connect(graph, &QQuickItem::widthChanged, this, repaint);
        connect(graph, &QQuickItem::heightChanged, this, repaint);
    }
    emit graphChanged();
    update();
}

void VDXGraphArea::setPair(double (&member)[2], const QVariantList &interval)
{
    const double from = interval.size() > 0 ? interval[0].toDouble() : 0.0;
    const double to = interval.size() > 1 ? interval[1].toDouble() : 0.0;
    if (from == member[0] && to == member[1])
        return;
    member[0] = from;
    member[1] = to;
    emit settingsChanged();
    update();
}

VDXGraphArea::Column VDXGraphArea::columnAt(double x) const
{
    Column c;
    VDXGraphValues *series = m_graph ? m_graph->values() : nullptr;
    const double v = series ? series->valueAt(m_graph->pxToTime(x)) : VDXGraphValues::nullValue();
    const bool present = VDXGraphValues::isValid(v);
    c.y1 = present ? m_graph->valueToPx(v) - 0.5 : m_baseline - 50.0;
    c.shaded = present && c.y1 < m_baseline && x > m_area[0] && x < m_area[1];
    c.highlighted = m_showHighlight && x > m_highlight[0] && x < m_highlight[1];
    return c;
}

QVariantMap VDXGraphArea::column(double x) const
{
    const Column c = columnAt(x);
    return {{QStringLiteral("y1"), c.y1},
            {QStringLiteral("shaded"), c.shaded},
            {QStringLiteral("highlighted"), c.highlighted}};
}

void VDXGraphArea::fillColumn(int x, double top, double bottom, QRgb colour)
{
    // The rows an aliased fill from `top` to `bottom` covers (those whose
    // centres lie inside), clipped to the image.
    const int from = std::max(0, int(std::ceil(top - 0.5)));
    const int to = std::min(m_rows, int(std::ceil(bottom - 0.5)));
    for (int row = from; row < to; ++row)
        m_pixels[std::size_t(row) * m_stride + x] = colour;
}

void VDXGraphArea::paint(QPainter *painter)
{
    // The columns are written into pixels of their own, handed to the
    // painter in one draw: the raster engine gives every fill to its worker
    // threads, and the thousands of one-pixel fills of a wide graph would
    // cost more in hand-overs than in pixels. The buffer is kept between
    // paints, as a fresh one costs more in page faults than the drawing.
    if (m_graph && m_graph->values() && m_lineSpace > 0 && width() >= 1 && height() >= 1) {
        m_stride = int(std::ceil(width()));
        m_rows = int(std::ceil(height()));
        const std::size_t count = std::size_t(m_stride) * std::size_t(m_rows);
        if (m_pixels.size() < count)
            m_pixels.resize(count);
        std::fill_n(m_pixels.begin(), count, QRgb(0));
        const QRgb shade = qPremultiply(m_posColor.rgba());
        const QRgb highlight = qPremultiply(m_hiColor.rgba());
        const QRgb point = qPremultiply(m_pointColor.rgba());
        const int columns = int(std::floor(m_graph->width() / m_lineSpace));
        const double y2 = m_baseline;
        for (int i = 0; i < columns; ++i) {
            const int x = i * m_lineSpace;
            if (x >= m_stride)
                break;
            const Column c = columnAt(x);
            if (c.shaded)
                fillColumn(x, c.y1 + 1.0, y2 + 1.0, c.highlighted ? highlight : shade);
            if (m_showPoints) {
                fillColumn(x, c.y1, c.y1 + 1.0, point);
                fillColumn(x, y2, y2 + 1.0, point);
            }
        }
        const QImage image(reinterpret_cast<const uchar *>(m_pixels.data()), m_stride, m_rows, qsizetype(m_stride) * 4,
                           QImage::Format_ARGB32_Premultiplied);
        painter->drawImage(QPointF(0, 0), image);
    }
    // paint() may run on the render thread: the signal reaches QML queued.
    QMetaObject::invokeMethod(this, &VDXGraphArea::painted, Qt::QueuedConnection);
}
