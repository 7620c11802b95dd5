/*
 * Declares a canvas element that is filled from outside: diameters are appended one by one, and
 * the minimum and maximum are given as indexes into that list. The index setters store what they
 * get, and the range is checked at each use, so the indexes may be set before or after the
 * diameters. Image, grey values and stenosis figures are only kept here and handed back.
 */
#pragma once

#include "graphicalelement.h"

#include <QImage>
#include <QList>
#include <QPointF>

// Snapshot of one border computation: every measured diameter across the
// lumen, with the read-outs the plaque screen shows.
class VDX_COMMON_EXPORT ResultsView : public GraphicalElement
{
    Q_OBJECT
public:
    // One measured line: a point, a direction and distances along that direction. The suffixes 0
    // and 1 mark its two ends.
    struct Diameter
    {
        QPointF position;
        float nx = 0.0f, ny = 0.0f;
        double borderDistance0 = 0, borderDistance1 = 0;
        double innerDistance0 = 0, innerDistance1 = 0;
        double innerArc0 = 0, innerArc1 = 0;
    };

    explicit ResultsView(QQuickItem *parent = nullptr);
    ~ResultsView() override;

    Q_INVOKABLE double getDiameterMin() const;
    Q_INVOKABLE double getDiameterMax() const;
    Q_INVOKABLE double getStenosi() const { return m_stenosi; }
    Q_INVOKABLE double getStenosiCirc() const { return m_stenosiCirc; }
    Q_INVOKABLE void setStenosi(double val) { m_stenosi = val; }
    Q_INVOKABLE void setStenosiCirc(double val) { m_stenosiCirc = val; }
    Q_INVOKABLE int getBlackValue() const { return m_blackValue; }
    Q_INVOKABLE int getWhiteValue() const { return m_whiteValue; }
    Q_INVOKABLE void setBlackValue(int val) { m_blackValue = val; }
    Q_INVOKABLE void setWhiteValue(int val) { m_whiteValue = val; }
    Q_INVOKABLE QImage getImage() const { return m_image; }

    // Tells this element apart from the base class, which answers 0.
    int getType() const override { return 2; }
    QString getInfos() override;
    void paint(QPainter *painter) override;

    void addDiameter(const QPointF &position, float nx, float ny, double borderDistance0, double borderDistance1,
                     double innerDistance0, double innerDistance1, double innerArc0, double innerArc1);
    // Both getters return -1 for an index outside the list and ignore the calibration.
    double getInnerDiameter(int index) const;
    double getOuterDiameter(int index) const;

    const QList<Diameter> &diameters() const { return m_diameters; }
    int minIndex() const { return m_minIndex; }
    int maxIndex() const { return m_maxIndex; }
    void setMinIndex(int i) { m_minIndex = i; }
    void setMaxIndex(int i) { m_maxIndex = i; }
    // Divides the minimum and maximum read-outs, so it must not be zero.
    void setCalibration(double c) { m_calibration = c; }
    double calibration() const { return m_calibration; }
    void setImage(const QImage &image) { m_image = image; }
    void setInfoText(const QString &text) { m_infoText = text; }

private:
    bool validIndex(int i) const { return i >= 0 && i < m_diameters.size(); }

    QImage m_image;
    // -1 fails validIndex(), so until an index is set nothing is highlighted and the read-out is
    // 0.
    int m_minIndex = -1;
    int m_maxIndex = -1;
    QList<Diameter> m_diameters;
    QString m_infoText;
    // -1 stands until a value is set, which keeps an unset figure distinct from a real 0.
    double m_stenosi = -1.0;
    double m_stenosiCirc = -1.0;
    int m_blackValue = -1;
    int m_whiteValue = -1;
    double m_calibration = 1.0;
};
