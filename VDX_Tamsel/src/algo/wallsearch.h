#pragma once

#include "roiint.h"

#include <opencv2/core/types.hpp>

#include <cfloat>
#include <vector>

// Search parameters, edge kernels and band of one artery wall.
struct WallSearchParams
{
    float gradientThreshold = 0;
    float edgeThreshold = 0;
    float secondEdgeRatio = 0;
    float toleranceScale = 1.0f;
    float maxAngleDifference = 5.0f;
    int columnStep = 1;
    bool trimOutliers = true;
    bool refitPoints = true;
    bool peakGradientCheck = true;
    bool thicknessCheck = false;
    bool minimumThicknessCheck = false;
    int fitDistanceType = 1;
    int kernelHalfSize = 0;
    int kernelSize = 0;
    std::vector<float> meanKernel;
    std::vector<float> deviationKernel;
    float trimTolerance = 0;
    float refitToleranceLI = 0;
    float refitToleranceMA = 0;
    ROI_int band;
};

// A border line y = slope * x + intercept in image pixels.
struct WallLine
{
    float intercept = 0;
    float slope = 0;
};

// What one wall search found. Only the fields its result code allows are
// meaningful; the statistics stay missing unless a still image was measured.
struct WallBorders
{
    float thickness = 0;
    std::vector<cv::Point> pointsLI;
    std::vector<cv::Point> pointsMA;
    WallLine lineLI;
    WallLine lineMA;
    float thicknessMin = FLT_MAX;
    float thicknessMax = FLT_MAX;
    float thicknessStd = FLT_MAX;
};

enum WallSearchResult {
    WallFound = 0,           // both borders, consistent
    WallPoor = 1,            // only the MA line can be trusted
    WallLost = 2,            // fewer than 10 MA points
    WallInvalidGeometry = 3, // the band cannot be searched in this frame
};
