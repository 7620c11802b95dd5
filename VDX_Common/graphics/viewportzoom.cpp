/*
 * Turns the centre, magnification and scale into drawing geometry, once as a source rectangle with
 * margins for images and once as a relative viewport for video. Both methods first widen the
 * picture to the item's aspect ratio, then apply the zoom around the centre, and neither changes
 * the stored state.
 */
#include "graphics/viewportzoom.h"

QRectF ViewportZoom::sourceRect(double itemWidth, double itemHeight, double imageWidth, double imageHeight,
                                double &marginLeft, double &marginRight, double &marginTop, double &marginBottom) const
{
    marginLeft = marginRight = marginTop = marginBottom = 0.0;
    // Written as a negated test so that a NaN size or zoom is refused as well.
    if (!(itemWidth > 0 && itemHeight > 0 && imageWidth > 0 && imageHeight > 0 && m_zoom > 0))
        return QRectF();
    const double rx = imageWidth / itemWidth;
    const double ry = imageHeight / itemHeight;
    // The visible part has the item's aspect ratio and holds the whole image
    // at magnification 1.
    double width = imageWidth, height = imageHeight;
    // A 200 x 100 image in a 100 x 100 item has rx = 2 and ry = 1, so the visible part becomes 200
    // x 200.
    if (rx >= ry)
        height = imageHeight * rx / ry;
    else
        width = imageWidth * ry / rx;
    width /= m_zoom;
    height /= m_zoom;

    double left = m_centerX - width / 2, top = m_centerY - height / 2;
    double right = left + width, bottom = top + height;
    // What sticks out of the image becomes margin. In that example, centred at (100, 50), top is
    // -50, and a scale of 0.5 makes it a 25 pixel margin.
    if (left < 0) {
        marginLeft = -left;
        left = 0;
    }
    if (top < 0) {
        marginTop = -top;
        top = 0;
    }
    if (right > imageWidth) {
        marginRight = right - imageWidth;
        right = imageWidth;
    }
    if (bottom > imageHeight) {
        marginBottom = bottom - imageHeight;
        bottom = imageHeight;
    }
    const double toItem = m_zoom * m_scale;
    marginLeft *= toItem;
    marginRight *= toItem;
    marginTop *= toItem;
    marginBottom *= toItem;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool ViewportZoom::videoViewport(double itemWidth, double itemHeight, double frameWidth, double frameHeight,
                                 float viewport[4]) const
{
    const int iw = int(itemWidth), ih = int(itemHeight);
    const float fw = float(frameWidth), fh = float(frameHeight);
    if (!(fw > 0.f && fh > 0.f))
        return false;
    // The frame widened or heightened to the item's aspect ratio.
    float vw = fw, vh = fh;
    // An item without area keeps the frame's own proportions and avoids a division by zero.
    if (iw != 0 && ih != 0) {
        const float itemAspect = float(iw) / float(ih);
        if (float(iw) / fw > float(ih) / fh)
            vw = fh * itemAspect;
        else
            vh = fw / itemAspect;
    }
    const double z = m_zoom;
    const double x = (vw * 0.5 - ((vw - fw) * 0.5 + m_centerX) * z) / vw;
    // Image y runs down while the target's y runs up, hence the subtraction from vh. A centred
    // frame gives (0, 0) at zoom 1 and (-0.5, -0.5) at zoom 2.
    const double y = (vh * 0.5 - (vh - ((vh - fh) * 0.5 + m_centerY)) * z) / vh;
    viewport[0] = float(x);
    viewport[1] = float(y);
    viewport[2] = float(z);
    viewport[3] = float(z);
    return true;
}
