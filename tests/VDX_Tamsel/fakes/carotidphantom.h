#pragma once

#include <QPointF>

#include <opencv2/core.hpp>

#include <cstdint>

// Longitudinal B-mode views of a carotid artery made in memory: a dark lumen
// between two walls, each an intima-media layer of known thickness on a bright
// adventitia, in grey tissue; the vessel tilted, its MA-to-MA diameter pulsing
// between a diastolic and a systolic value, with multiplicative speckle.
//
// Geometry: pixel (x, y) has its centre at (x, y). The vessel axis passes
// through `axis` with inclination `tilt` (degrees, positive descending to the
// right); u is the signed distance from the axis along its downward normal.
// The far (lower) MA border lies at u = D/2, its LI border at D/2 - imtFar;
// the near MA border at u = -D/2, its LI border at -D/2 + imtNear.
namespace phantom {

struct CarotidClip
{
    int width = 640;
    int height = 480;
    double fps = 25;
    double pixelsPerMm = 10;
    double tilt = 0;
    QPointF axis{320.3, 240.6};
    double diastolic = 6.0; // mm, MA to MA
    double systolic = 6.5;
    double heartRate = 60;      // beats per minute
    double firstDiastole = 0.2; // s
    double imtFar = 0.7;        // mm
    double imtNear = 0.7;
    double adventitia = 0.9; // mm
    double speckle = 0.0;    // relative SD of the multiplicative speckle
    double lumenGrey = 12;
    double intimaGrey = 105;
    double adventitiaGrey = 225;
    double tissueGrey = 80;
    std::uint64_t seed = 1;
    // Only this part of the frame is drawn (all of it when empty); the rest
    // is plain tissue. Keeps long clip tables quick.
    cv::Rect focus;
};

// Diameter at time t, mm: diastolic at each diastole, a smooth rise to the
// systolic value a fifth of a beat later, a slow fall back.
double diameterAt(const CarotidClip &clip, double t);

// The far wall's MA line in image pixels (y = slope * x + intercept), and its
// LI line, at time t.
struct Line
{
    double slope;
    double intercept;
};
Line farMA(const CarotidClip &clip, double t);
Line farLI(const CarotidClip &clip, double t);
Line nearMA(const CarotidClip &clip, double t);

// One BGRA frame at time t.
cv::Mat renderCarotid(const CarotidClip &clip, double t);

} // namespace phantom
