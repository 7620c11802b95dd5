/*
 * Stores measured diameters and turns two of them, picked by index, into the minimum and maximum
 * read-outs and into highlighted lines. Each diameter is a point, a direction and signed distances
 * along it, so lengths are differences of distances and end points are found by walking from the
 * point. The read-outs divide by the calibration; the per-index getters return uncalibrated
 * lengths.
 */
#include "resultsview.h"

#include <QPainter>

#include <cmath>

ResultsView::ResultsView(QQuickItem *parent) : GraphicalElement(parent)
{
    m_color = QColor(QStringLiteral("#FFFFFF"));
}

ResultsView::~ResultsView() = default;

void ResultsView::addDiameter(const QPointF &position, float nx, float ny, double bd0, double bd1, double id0,
                              double id1, double ia0, double ia1)
{
    // The values fill the struct by position, so this order must stay that of the fields in
    // Diameter.
    m_diameters.append({position, nx, ny, bd0, bd1, id0, id1, ia0, ia1});
}

double ResultsView::getInnerDiameter(int index) const
{
    if (!validIndex(index))
        return -1.0;
    const Diameter &d = m_diameters[index];
    // The distances are signed: -12 and 8 lie on opposite sides of the point and give 20.
    return std::abs(d.innerDistance0 - d.innerDistance1);
}

double ResultsView::getOuterDiameter(int index) const
{
    if (!validIndex(index))
        return -1.0;
    const Diameter &d = m_diameters[index];
    return std::abs(d.borderDistance0) + std::abs(d.borderDistance1);
}

double ResultsView::getDiameterMin() const
{
    // With an inner diameter of 20 and a calibration of 10 the result is 2. Without a valid
    // minimum index it is 0, while getInnerDiameter() itself would answer -1.
    return validIndex(m_minIndex) ? getInnerDiameter(m_minIndex) / m_calibration : 0.0;
}

double ResultsView::getDiameterMax() const
{
    if (!validIndex(m_maxIndex))
        return 0.0;
    const Diameter &d = m_diameters[m_maxIndex];
    return std::abs(d.borderDistance0 - d.borderDistance1) / m_calibration;
}

QString ResultsView::getInfos()
{
    QString text;
    if (validIndex(m_minIndex) && validIndex(m_maxIndex))
        text = QStringLiteral("min = ") + QString::number(getDiameterMin(), 'g', 6) + QStringLiteral("\nmax = ")
               + QString::number(getDiameterMax(), 'g', 6);
    return text + QStringLiteral("\n") + m_infoText;
}

void ResultsView::paint(QPainter *painter)
{
    const QPen base(currentColor(), 0.5 * m_scaleFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen minPen(QColor(QStringLiteral("#FF00FF")), m_scaleFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen maxPen(QColor(QStringLiteral("#00FFFF")), m_scaleFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // End point at signed distance s: from (50, 50) with direction (0, 1), the distances -12 and 8
    // give (50, 38) and (50, 58).
    auto at = [](const Diameter &d, double s) { return d.position + QPointF(float(s) * d.nx, float(s) * d.ny); };
    for (int j = 0; j < m_diameters.size(); ++j) {
        const Diameter &d = m_diameters[j];
        // Tested first, so a diameter that is both minimum and maximum is drawn as the minimum.
        if (j == m_minIndex) {
            painter->setPen(minPen);
            painter->drawLine(at(d, d.innerDistance0), at(d, d.innerDistance1));
        } else if (j == m_maxIndex) {
            painter->setPen(maxPen);
            // Spans the outer border, the same distances getDiameterMax() measures; the other
            // lines span the inner one.
            painter->drawLine(at(d, d.borderDistance0), at(d, d.borderDistance1));
        } else {
            painter->setPen(base);
            painter->drawLine(at(d, d.innerDistance0), at(d, d.innerDistance1));
        }
    }
}
