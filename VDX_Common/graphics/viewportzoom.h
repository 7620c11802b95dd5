#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

// Zoom and pan of an image view: the image pixel shown at the view's centre,
// the magnification, and the view pixels per image pixel at magnification 1.
// Shared by the still-image item and the video player item.
class VDX_COMMON_EXPORT ViewportZoom
{
public:
    ViewportZoom() = default;

    QPointF center() const { return QPointF(m_centerX, m_centerY); }
    void setCenter(const QPointF &c)
    {
        m_centerX = c.x();
        m_centerY = c.y();
    }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    void reset() { *this = ViewportZoom(); }

    // The part of the image to draw (image pixels) and the empty margins
    // around it (item pixels): the caller draws the rectangle into the item
    // area shrunk by the margins. An item or image without area shows nothing.
    QRectF sourceRect(double itemWidth, double itemHeight, double imageWidth, double imageHeight, double &marginLeft,
                      double &marginRight, double &marginTop, double &marginBottom) const;

    // Where a video frame goes in an item's render target, in units of the
    // target from its bottom-left corner (x, y, width, height); the frame
    // keeps its aspect ratio inside. False for a frame without area.
    bool videoViewport(double itemWidth, double itemHeight, double frameWidth, double frameHeight,
                       float viewport[4]) const;

private:
    double m_centerX = 0.0;
    double m_centerY = 0.0;
    double m_zoom = 1.0;
    double m_scale = 1.0;
};
