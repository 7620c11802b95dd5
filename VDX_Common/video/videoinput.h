#pragma once

// Opened input files of the video conversion. Includes FFmpeg: private to
// the library.

#include "video/ffmpegtools.h"

#include <QtCore/QRect>
#include <QtCore/QString>

namespace vdx {

// One opened input with its decoder; logs why an opening failed.
struct InputVideo
{
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    AVStream *stream = nullptr;

    InputVideo() = default;
    InputVideo(const InputVideo &) = delete;
    InputVideo &operator=(const InputVideo &) = delete;
    ~InputVideo();

    bool open(const QString &path);
    // Frames the input is expected to yield, for the progress figures.
    double expectedFrames() const;
};

// Output step for an input frame duration: the input rate divided or
// multiplied by a whole number so that it lies between 17.5 and 35 per second.
AVRational outputStep(AVRational inputFrameDuration);

// Crops a decoded frame to rect (nothing when rect is empty).
void applyCrop(AVFrame *frame, const QRect &rect, int width, int height);

} // namespace vdx
