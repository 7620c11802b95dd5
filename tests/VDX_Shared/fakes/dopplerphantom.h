#pragma once

#include "roiint.h"

#include <opencv2/core.hpp>

#include <cstdint>

// Pulsed-wave Doppler strips made in memory: a black display with a spectrum
// filled from a saturated baseline up (or down) to a known velocity envelope,
// a systolic peak, an end-diastolic foot and a short negative lobe per beat,
// background noise, spectral speckle and, for a scrolling display, the dark
// gap at the sweep line.
namespace phantom {

struct DopplerStrip
{
    int frameWidth = 640;
    int frameHeight = 480;
    ROI_int roi{120, 200, 400, 150};
    double pixelsPerSecond = 100; // sweep speed
    double pixelsPerCmS = 1.0;    // velocity scale
    float zeroLine = 110;         // baseline row in the ROI; x.5 draws two rows
    double psv = 80;              // systolic peak, cm/s
    double edv = 20;              // end-diastolic velocity, cm/s
    double negative = -15;        // negative lobe, cm/s
    double heartRate = 70;        // beats per minute
    double beatOffset = 0.3;      // time of the first systolic upstroke, s
    double noise = 4;             // background grey SD
    double speckle = 0.25;        // relative SD of the spectrum's brightness
    int sweepColumn = -1;         // sweep line (ROI column), -1: a still strip
    int gapWidth = 8;             // dark columns around the sweep line
    std::uint64_t seed = 1;
};

// The envelope at time t (seconds), cm/s.
double envelopeVelocity(const DopplerStrip &spec, double t);

// Time shown by ROI column c: for a still strip the columns run from time 0 at
// the left edge; with a sweep line at column s the display shows, left of s,
// the sweep drawn up to `now`, and right of it the previous one.
double columnTime(const DopplerStrip &spec, int c, double now);

// One BGRA frame of the display at time `now`.
cv::Mat renderDoppler(const DopplerStrip &spec, double now = 0);

} // namespace phantom
