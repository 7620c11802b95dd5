#pragma once

// FFmpeg helpers shared by the encoder's recording and conversion code. This
// header includes FFmpeg and must stay private to the library.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QtCore/QString>

namespace vdx::ffmpeg {

// FFmpeg's error text for an error code.
QString errorText(int error);

// Sends one frame (null: drains the codec) and writes every packet it gives
// back, rescaled from the codec's time base into the stream's.
bool encode(AVCodecContext *codec, AVFrame *frame, AVFormatContext *format, AVStream *stream);

// A frame with its own buffer, or null when it cannot be allocated.
AVFrame *allocatePicture(AVPixelFormat format, int width, int height);

} // namespace vdx::ffmpeg
