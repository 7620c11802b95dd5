#include "roi_rectangle.h"

#include <QPainter>
#include <QRegion>

#include <opencv2/imgproc.hpp>

#include <cmath>

ROI_Rectangle::ROI_Rectangle(QQuickItem* parent) : AbstractROI(RectangleROI, parent) {}

ROI_Rectangle::~ROI_Rectangle() = default;

void ROI_Rectangle::paint(QPainter* painter)
{
    AbstractROI::paint(painter);
    const QBrush kept = painter->brush();
    painter->setBrush(QBrush(m_currentColor, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(m_currentColor), 2.5 * m_scaleFactor, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    QPolygonF outline(getRoiRect());
    if (outline.size() == 4)
        outline.append(outline.first());
    painter->drawPolyline(getCurrentTransform().map(outline));
    painter->setBrush(kept);
}

ROI_Ellipse::ROI_Ellipse(QQuickItem* parent) : AbstractROI(EllipseROI, parent) {}

ROI_Ellipse::~ROI_Ellipse() = default;

double ROI_Ellipse::computeArea() { return M_PI * (m_width / 2) * (m_height / 2); }

double ROI_Ellipse::computePerimeter()
{
    const double a = m_width / 2, b = m_height / 2;
    if (a + b == 0.0)
        return 0.0;
    const double q = (a - b) * (a - b) / ((a + b) * (a + b));
    return M_PI * (a + b) * (1 + 3 * q / (10 + std::sqrt(4 - 3 * q)));
}

bool ROI_Ellipse::isPointInside(const QPoint& p) const
{
    const QRegion region(QRect(int(m_pos.x() - m_width / 2), int(m_pos.y() - m_height / 2),
                               int(m_width), int(m_height)),
                         QRegion::Ellipse);
    return getCurrentTransform().map(region).contains(p);
}

QRectF ROI_Ellipse::getXformedBB(const QPointF& pos, double w, double h, double rot) const
{
    const QRegion region(QRect(int(-m_width / 2), int(-m_height / 2), int(m_width), int(m_height)),
                         QRegion::Ellipse);
    QTransform t;
    t.translate(pos.x(), pos.y());
    t.rotate(rot);
    t.scale(w / m_width, h / m_height);
    return t.map(region).boundingRect();
}

void ROI_Ellipse::fillMask(cv::Mat& mask, int offsetX, int offsetY, float scaleX, float scaleY)
{
    if (mask.empty())
        return;
    const cv::Point centre(int((m_pos.x() - offsetX) * scaleX), int((m_pos.y() - offsetY) * scaleY));
    const cv::Size axes(int(m_width / 2 * scaleX), int(m_height / 2 * scaleY));
    cv::ellipse(mask, centre, axes, m_rotation, 0, 360, cv::Scalar(255), -1, cv::LINE_8, 0);
}

void ROI_Ellipse::paint(QPainter* painter)
{
    AbstractROI::paint(painter);
    const QBrush kept = painter->brush();
    painter->setBrush(QBrush(m_defaultColor, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(m_currentColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    painter->setTransform(getCurrentTransform() * painter->transform());
    painter->drawEllipse(getRoiRect());
    painter->restore();
    painter->setBrush(kept);
}
