/*
 * Declares two regions that differ only in how they interpret the base's rotated rectangle. The
 * rectangle relies on the base for hit test and mask, while the ellipse replaces both.
 */
#pragma once

#include "abstractroi.h"

#include <QtQml/qqmlregistration.h>

// The rotated rectangle itself: the diameter and Doppler ROIs of the analyses.
class VDX_COMMON_EXPORT ROI_Rectangle : public AbstractROI
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ROI_Rectangle(QQuickItem *parent = nullptr);
    ~ROI_Rectangle() override;

    void paint(QPainter *painter) override;
    // Rotation changes neither area nor perimeter, so the plain side lengths are enough.
    double computeArea() override { return m_width * m_height; }
    double computePerimeter() override { return 2 * m_width + 2 * m_height; }
};

// The ellipse inscribed in the rotated rectangle.
class VDX_COMMON_EXPORT ROI_Ellipse : public AbstractROI
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ROI_Ellipse(QQuickItem *parent = nullptr);
    ~ROI_Ellipse() override;

    void paint(QPainter *painter) override;
    // Works from its arguments alone, so a placement can be checked before it is applied.
    QRectF getXformedBB(const QPointF &pos, double w, double h, double rot) const override;
    double computeArea() override;
    double computePerimeter() override;
    bool isPointInside(const QPoint &p) const override;
    void fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY) override;
};
