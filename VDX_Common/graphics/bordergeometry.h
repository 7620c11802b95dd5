#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVector2D>

#include <opencv2/core.hpp>

#include <functional>

class ElementSpline;
class ConstrainedSpline;

// Geometry steps of the border processing, kept apart from its bookkeeping.
namespace vdx::border {

struct Interval
{
    float from = 0.0f;
    float to = 0.0f;
    int plaque = -1; // index into the caller's plaque list
};

// Five points of the lumen's centre line; false when a border samples to
// fewer than two points.
bool centerLinePoints(const ElementSpline &b0, const ElementSpline &b1, QPolygonF &out);

// The wall with each plaque's outline in place of the stretch it covers.
// `which` selects the plaques (indices into `plaques`) sitting on `border`.
void compositeOutline(const ElementSpline &border, const QList<ConstrainedSpline *> &plaques, const QList<int> &which,
                      QList<QPointF> &outline, QList<Interval> &intervals);

// Walks the open sampled chain of `line` every `step` of arc length and calls
// `visit` with the point and the unit normal (-d.y, d.x). With `interpolate`
// false every visit inside a segment uses the segment's start point.
void walkLine(const ElementSpline &line, double step, bool interpolate,
              const std::function<void(const QPointF &, QVector2D)> &visit);

// 8-bit mask of the band around `line`, `up` pixels towards smaller y and
// `down` pixels towards larger y.
cv::Mat bandMask(const ElementSpline &line, double up, double down, cv::Size size);

// The border drawn higher in the image (smaller sum of sample y).
const ElementSpline &whiterBorder(const ElementSpline &b0, const ElementSpline &b1);

} // namespace vdx::border
