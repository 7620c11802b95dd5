#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <opencv2/core.hpp>

// Draws the measurement overlays into a frame's own pixels. Keeps no state, so
// it may run on whichever thread owns the frame.
class VDX_COMMON_EXPORT DrawingManager : public QObject
{
    Q_OBJECT
public:
    enum Type {
        DiameterPointsLI = 0,
        DiameterTPointsLI = 1,
        DiameterPointsMA = 2,
        DiameterTPointsMA = 3,
        CenterPoints = 4,
        CenterTPoints = 5,
        DiameterPoints = 6,
        DiameterTPoints = 7,
        DopplerPoints = 8,
        DopplerPosPeakPoints = 9,
        DopplerNegPeakPoints = 10,
        DopplerEDPeakPoints = 11,
        ZeroLine = 12,
        UpdateLine = 13
    };
    Q_ENUM(Type)

    explicit DrawingManager(QObject *parent = nullptr);
    ~DrawingManager() override;

    // The frame must be an 8-bit four-channel BGRA matrix; anything else is
    // refused with a warning, since it would be misread or written past.
    void drawOverlay(const cv::Mat &frame, DrawingManager::Type type, const QList<QVariant> &points);
    Q_INVOKABLE static int typeValue(QString typeName);
};
