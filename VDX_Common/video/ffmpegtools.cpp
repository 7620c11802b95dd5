#include "video/ffmpegtools.h"

#include <QtCore/QDebug>

namespace vdx::ffmpeg {

QString errorText(int error)
{
    char buffer[64] = {};
    av_strerror(error, buffer, sizeof(buffer));
    return QString::fromLocal8Bit(buffer);
}

bool encode(AVCodecContext *codec, AVFrame *frame, AVFormatContext *format, AVStream *stream)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        qDebug() << "error sending a frame for encoding";
        qDebug() << errorText(result);
        return false;
    }
    AVPacket *packet = av_packet_alloc();
    if (!packet) {
        qDebug() << "error during encoding";
        return false;
    }
    bool ok = true;
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            break;
        if (result < 0) {
            qDebug() << "error during encoding";
            ok = false;
            break;
        }
        // The codec counts in its own time base (one tick per frame slot);
        // the muxer may have chosen a finer one when it wrote the header.
        // Without a duration the last frame would fall outside the file's
        // edit list and be lost on playback.
        if (packet->duration <= 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result != 0) {
            qDebug() << "error writing output";
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

AVFrame *allocatePicture(AVPixelFormat format, int width, int height)
{
    AVFrame *picture = av_frame_alloc();
    if (!picture)
        return nullptr;
    picture->format = format;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture, 32) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    return picture;
}

} // namespace vdx::ffmpeg
