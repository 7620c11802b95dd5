#pragma once

#include "vdxcommon_global.h"

#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <opencv2/core.hpp>

#include <vector>

// Masks and region figures of a region of interest. Each ROI kind fills the
// mask its own way; these are the common steps they share.
namespace vdx::roi {

// Maps ROI coordinates into the pixels of an image covering `rect`.
struct MaskMapping
{
    int offsetX = 0;
    int offsetY = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
};

VDX_COMMON_EXPORT MaskMapping maskMapping(const QSize &size, const QRect &rect);
VDX_COMMON_EXPORT cv::Mat emptyMask(const QSize &size);
// Fills the outline (ROI coordinates) into the mask as 255.
VDX_COMMON_EXPORT void fillOutline(cv::Mat &mask, const QPolygonF &outline, const MaskMapping &m);

// Grey-level figures of the first channel under the mask. An empty mask
// holds no pixel to describe: the answer is the missing-value marker.
VDX_COMMON_EXPORT double meanValue(const QImage &image, const cv::Mat &mask);
VDX_COMMON_EXPORT double medianValue(const QImage &image, const cv::Mat &mask);
VDX_COMMON_EXPORT double stdDeviation(const QImage &image, const cv::Mat &mask);

// Distance of every edge pixel of the mask from the edge pixels' centroid,
// divided by the largest such distance.
VDX_COMMON_EXPORT void normalisedRadialLengths(const cv::Mat &mask, std::vector<float> &out);
// Coefficient of variation of the radial lengths (their spread over their
// mean); 0 without edge pixels or with a mean too small to divide by.
VDX_COMMON_EXPORT double radialFigure(const std::vector<float> &lengths);
VDX_COMMON_EXPORT double circularity(double area, double perimeter);

} // namespace vdx::roi
