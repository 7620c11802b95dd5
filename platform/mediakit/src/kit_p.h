#pragma once

// Private to the media kit: FFmpeg types behind the public classes.

#include "mediakit/mediakit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <string>

namespace mdk {

struct VideoFrame::Data
{
    AVFrame* frame = nullptr;
    double timestamp = 0.0;
    ~Data();
};

struct VideoFrameAccess
{
    // Takes over a reference to `frame`.
    static VideoFrame wrap(AVFrame* frame, double timestamp);
    static const AVFrame* frame(const VideoFrame& f);
};

AVPixelFormat toAVFormat(PixelFormat format);
PixelFormat fromAVFormat(int format);

std::string errorText(int error);

} // namespace mdk
