#pragma once

// A brachial artery seen lengthwise in B-mode, made on the fly: a dark lumen
// between two bright walls in speckled tissue, optionally tilted and
// pulsating. Frames are BGRA with the grey level in every colour byte.

#include <opencv2/core.hpp>

#include <vector>

namespace orlintest {

struct BrachialPhantom
{
    int width = 640;
    int height = 480;
    double pxPerMm = 10;
    double centreY = 240; // lumen centre at the middle column, pixels
    double tiltDeg = 0;   // slope of the vessel
    double wallMm = 0.8;  // thickness of each bright wall
    int lumenGrey = 12;
    int wallGrey = 210;
    int tissueGrey = 70;
    int speckle = 25; // +- range of the tissue speckle
    unsigned seed = 7;

    // One frame with the given lumen diameter (mm).
    cv::Mat frame(double diameterMm) const;
    // Writes the frame into `out` (allocated on first use), reusing the
    // tissue texture.
    void render(double diameterMm, cv::Mat &out) const;

private:
    mutable std::vector<unsigned char> m_tissue;
};

// The protocol of an FMD examination: baseline, ischemia, then dilation to a
// peak and a slow recovery; the true lumen diameter at a time (s).
struct FmdProtocol
{
    double baseline = 30, ischemia = 10, vasodilation = 150;
    double baseMm = 4.00;
    double peakGain = 0.07; // +7 %
    double peakAt = 60;     // s after the start of vasodilation
    double pulseMm = 0;     // cardiac pulsation amplitude
    double diameterAt(double t) const;
    double end() const { return baseline + ischemia + vasodilation; }
};

} // namespace orlintest
