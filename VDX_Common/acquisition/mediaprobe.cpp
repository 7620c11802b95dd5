/*
 * Reads a video's frame rate by opening the file with FFmpeg, picking its best video stream and
 * dividing that stream's rate; a failure is logged and gives an empty result.
 */
#include "acquisition/mediaprobe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QtCore/QDebug>

namespace vdx {

namespace {

QString ffmpegError(int error)
{
    char text[256] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

std::optional<double> probeVideoFrameRate(const QString &localPath)
{
    const QByteArray path = localPath.toLocal8Bit();
    AVFormatContext *format = nullptr;
    std::optional<double> fps;
    int r = avformat_open_input(&format, path.constData(), nullptr, nullptr);
    if (r < 0) {
        qDebug().noquote() << ffmpegError(r);
        qDebug().noquote() << "Cannot open input file" << localPath;
        // avformat_open_input frees the context itself when it fails, so there is nothing to close
        // here.
        return fps;
    }
    r = avformat_find_stream_info(format, nullptr);
    if (r < 0) {
        qDebug().noquote() << ffmpegError(r);
        qDebug() << "Unable to retrieve input stream information";
    } else {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0) {
            qDebug() << "Unable to find a valid video stream";
        } else {
            const AVRational rate = format->streams[index]->r_frame_rate;
            // A zero denominator leaves the result empty; a rate of 30000/1001 gives about 29.97.
            if (rate.den != 0)
                fps = double(rate.num) / double(rate.den);
        }
    }
    // Reached after success and after either later failure, so an opened file is closed once.
    avformat_close_input(&format);
    return fps;
}

} // namespace vdx
