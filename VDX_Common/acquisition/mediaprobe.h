#pragma once

#include <QtCore/QString>

#include <optional>

namespace vdx {

// The real base frame rate of a media file's best video stream, read with
// FFmpeg; nothing (with the reason in the log) when the file cannot be read.
std::optional<double> probeVideoFrameRate(const QString &localPath);

} // namespace vdx
