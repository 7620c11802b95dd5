#pragma once

#include "carotidphantom.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The phantom clips the carotid tracker is judged on: calibrations, tilts,
// speckle levels, wall thicknesses and diameters, each at its frame rate,
// shared by the test of its accuracy and the test that holds its figures.
namespace phantom {

struct AccuracyClip
{
    const char *name;
    double calibration;
    double tilt;
    double speckle;
    double imt;
    double diameter;
    double fps;
};

inline const std::vector<AccuracyClip> &accuracyClips()
{
    static const std::vector<AccuracyClip> clips{
        {"10 px/mm, level, clean, 0.7/6", 10, 0, 0, 0.7, 6, 25},
        {"10 px/mm, 7 deg, speckle .15, 0.5/5", 10, 7, 0.15, 0.5, 5, 25},
        {"10 px/mm, 15 deg, speckle .3, 1.0/9", 10, 15, 0.3, 1.0, 9, 30},
        {"15 px/mm, level, speckle .3, 0.75/7", 15, 0, 0.3, 0.75, 7, 30},
        {"15 px/mm, 7 deg, clean, 1.0/5", 15, 7, 0, 1.0, 5, 50},
        {"15 px/mm, 15 deg, speckle .15, 0.5/9", 15, 15, 0.15, 0.5, 9, 25},
        {"20 px/mm, level, speckle .15, 1.0/9", 20, 0, 0.15, 1.0, 9, 50},
        {"20 px/mm, 7 deg, speckle .3, 0.5/7", 20, 7, 0.3, 0.5, 7, 25},
        {"20 px/mm, 15 deg, clean, 0.75/5", 20, 15, 0, 0.75, 5, 30},
    };
    return clips;
}

// The clip of that name; null when there is none.
inline const AccuracyClip *accuracyClip(const char *name)
{
    for (const AccuracyClip &c : accuracyClips())
        if (QByteArray(c.name) == name)
            return &c;
    return nullptr;
}

// The phantom of one entry, with a speckle seed of its own.
inline CarotidClip carotidClipOf(const AccuracyClip &a)
{
    CarotidClip clip;
    clip.pixelsPerMm = a.calibration;
    clip.tilt = a.tilt;
    clip.speckle = a.speckle;
    clip.imtFar = a.imt;
    clip.imtNear = a.imt;
    clip.diastolic = a.diameter;
    clip.systolic = a.diameter * 1.08;
    clip.fps = a.fps;
    clip.seed = std::uint64_t(a.calibration * 100 + a.tilt * 10 + a.speckle * 1000);
    return clip;
}

} // namespace phantom
