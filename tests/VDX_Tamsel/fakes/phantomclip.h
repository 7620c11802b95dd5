#pragma once

// A phantom carotid clip written as an MP4 file through ffmpeg (libx264, crf
// 12), for the walks and end-to-end runs that play a real file.

#include "carotidphantom.h"

#include <QString>

namespace phantom {

// Writes the first `frames` frames of the clip to `path`; false when ffmpeg
// cannot be run or fails. A clip made before with the same frames and encoder
// settings is copied from the build tree's clip store instead of encoded again.
bool writeClip(const QString &path, const CarotidClip &c, int frames);

} // namespace phantom
