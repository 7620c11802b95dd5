#pragma once

#include "carotidphantom.h"
#include "vdxalgoimt.h"

#include "graphics/roi_rectangle.h"

#include <QList>

#include <opencv2/core.hpp>

#include <cmath>
#include <memory>

// Drives the carotid tracker over a phantom clip the way the plug-in does and
// collects what it published beside the truth.
namespace phantom {

inline ImageBGRA viewOf(const cv::Mat &m)
{
    return ImageBGRA(reinterpret_cast<int *>(m.data), cv::Size(m.cols, m.rows), int(m.step[0]));
}

// An ROI item placed in frame pixels; its allowed area is far larger than a
// frame, so a region may also reach past the frame's edges.
struct RoiItem
{
    std::unique_ptr<ROI_Rectangle> item = std::make_unique<ROI_Rectangle>();

    RoiItem() { item->setSize(QSizeF(4000, 4000)); }

    AbstractROI *place(const QPointF &centre, double width, double height, double rotation)
    {
        item->setData(centre, QPointF(width, height), rotation);
        return item.get();
    }
};

// The tracker set up as the plug-in does: construction, filter for -1,
// threshold 50, initialize, then calibration, frame rate, ROI and restart.
inline void setUpTracker(VDXAlgoImt &imt, double calibration, double fps, AbstractROI *roi)
{
    imt.clearResults();
    imt.setFps(-1);
    imt.setImtThreshold(50);
    imt.initialize();
    imt.setCalibration(float(calibration));
    imt.setRoi(roi);
    imt.setFps(fps);
    imt.restart();
}

// An ROI centred on the vessel axis, turned with it, high enough for both
// walls in systole and their adventitia.
// The clip is then drawn only around that region.
inline AbstractROI *vesselRoi(RoiItem &item, CarotidClip &clip, double width = 200)
{
    const double height = std::min((clip.systolic + 2 * (clip.adventitia + 0.8)) * clip.pixelsPerMm, 500.0);
    const int reach = int(std::hypot(width, height) / 2) + 40;
    clip.focus = cv::Rect(int(clip.axis.x()) - reach, int(clip.axis.y()) - reach, 2 * reach, 2 * reach);
    return item.place(clip.axis, width, height, clip.tilt);
}

struct FrameResult
{
    double time;
    double truthDiameter;
    float diameter;
    float unfiltered;
    float imt;
    bool pair;
    double localMin;
    double localMax;
};

inline QList<FrameResult> trackClip(VDXAlgoImt &imt, const CarotidClip &clip, double seconds)
{
    QList<FrameResult> out;
    const int frames = int(seconds * clip.fps);
    for (int i = 0; i < frames; ++i) {
        const double t = i / clip.fps;
        const cv::Mat frame = renderCarotid(clip, t);
        imt.processFrame(viewOf(frame), t);
        out << FrameResult{t,         diameterAt(clip, t),           imt.diameter(), imt.unfilteredDiameter(),
                           imt.imt(), imt.distensibilityAvailable(), imt.localMin(), imt.localMax()};
    }
    return out;
}

} // namespace phantom
