/*
 * Draws and measures the rectangle and ellipse regions. Both take centre, size and rotation from
 * the base class and add no state of their own, so each result follows the base's current values.
 * Painting starts with the base's paint() and then lays the shape over it through
 * getCurrentTransform(). The ellipse also supplies its own hit test, bounding box and mask.
 */
#include "roi_rectangle.h"

#include <QPainter>
#include <QRegion>
#include <QtMath>

#include <opencv2/imgproc.hpp>

#include <cmath>

ROI_Rectangle::ROI_Rectangle(QQuickItem *parent) : AbstractROI(RectangleROI, parent) {}

ROI_Rectangle::~ROI_Rectangle() = default;

void ROI_Rectangle::paint(QPainter *painter)
{
    AbstractROI::paint(painter);
    const QBrush kept = painter->brush();
    painter->setBrush(QBrush(m_currentColor, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(m_currentColor), 2.5 * m_scaleFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    QPolygonF outline(getRoiRect());
    // drawPolyline() does not join the last point to the first, so a four-corner outline needs its
    // first corner repeated.
    if (outline.size() == 4)
        outline.append(outline.first());
    // Mapping the points instead of the painter keeps the region's transform from affecting the
    // pen width.
    painter->drawPolyline(getCurrentTransform().map(outline));
    painter->setBrush(kept);
}

ROI_Ellipse::ROI_Ellipse(QQuickItem *parent) : AbstractROI(EllipseROI, parent) {}

ROI_Ellipse::~ROI_Ellipse() = default;

double ROI_Ellipse::computeArea()
{
    return M_PI * (m_width / 2) * (m_height / 2);
}

// Ramanujan's approximation, as an ellipse has no simple exact formula. A circle of radius 5 has q
// = 0 and gives 2 * pi * 5 = 31.4; a flat ellipse with a = 5, b = 0 has q = 1 and gives 19.99,
// close to the true 20.
double ROI_Ellipse::computePerimeter()
{
    const double a = m_width / 2, b = m_height / 2;
    // Without this an ellipse of no size would divide 0 by 0.
    if (a + b == 0.0)
        return 0.0;
    const double q = (a - b) * (a - b) / ((a + b) * (a + b));
    return M_PI * (a + b) * (1 + 3 * q / (10 + std::sqrt(4 - 3 * q)));
}

bool ROI_Ellipse::isPointInside(const QPoint &p) const
{
    // The test works on whole pixels: position and size are truncated, so an ellipse narrower than
    // one pixel contains no point.
    const QRegion region(
        QRect(int(m_pos.x() - m_width / 2), int(m_pos.y() - m_height / 2), int(m_width), int(m_height)),
        QRegion::Ellipse);
    return getCurrentTransform().map(region).contains(p);
}

QRectF ROI_Ellipse::getXformedBB(const QPointF &pos, double w, double h, double rot) const
{
    // The exact box of the rotated ellipse, in floating point and independent
    // of the present size: a box scaled up from the present outline carries its
    // whole-pixel rounding along, which for a 1 x 1 ellipse moves the box by half
    // the new size and refuses ellipses that fit.
    const double a = w / 2;
    const double b = h / 2;
    const double r = qDegreesToRadians(rot);
    const double c = std::cos(r);
    const double s = std::sin(r);
    // Half extents of a rotated ellipse. For w = 10, h = 4 at 90 degrees the cosine is 0, so halfW
    // = b = 2 and halfH = a = 5: the sides swap.
    const double halfW = std::sqrt(a * a * c * c + b * b * s * s);
    const double halfH = std::sqrt(a * a * s * s + b * b * c * c);
    return QRectF(pos.x() - halfW, pos.y() - halfH, 2 * halfW, 2 * halfH);
}

void ROI_Ellipse::fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY)
{
    if (mask.empty())
        return;
    // With offset 10 and scale 2, a centre at x = 50 lands in column 80. The axes below are half
    // lengths, so a width of 20 becomes 20 pixels.
    const cv::Point centre(int((m_pos.x() - offsetX) * scaleX), int((m_pos.y() - offsetY) * scaleY));
    const cv::Size axes(int(m_width / 2 * scaleX), int(m_height / 2 * scaleY));
    cv::ellipse(mask, centre, axes, m_rotation, 0, 360, cv::Scalar(255), -1, cv::LINE_8, 0);
}

void ROI_Ellipse::paint(QPainter *painter)
{
    AbstractROI::paint(painter);
    const QBrush kept = painter->brush();
    painter->setBrush(QBrush(m_defaultColor, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(m_currentColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    // The left factor applies first: the region's transform, then whatever the painter already
    // had.
    painter->setTransform(getCurrentTransform() * painter->transform());
    painter->drawEllipse(getRoiRect());
    painter->restore();
    // The brush was changed before save(), so restore() does not bring it back.
    painter->setBrush(kept);
}
