#include "video/videoinput.h"

#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QTime>

#include <algorithm>
#include <cmath>

namespace vdx {

namespace {

void logFailure(int error)
{
    qDebug() << ffmpeg::errorText(error);
    const unsigned v = avformat_version();
    qDebug() << "avformat version" << AV_VERSION_MAJOR(v) << AV_VERSION_MINOR(v) << AV_VERSION_MICRO(v);
}

} // namespace

InputVideo::~InputVideo()
{
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

bool InputVideo::open(const QString &path)
{
    const QByteArray name = mediaFilePath(path).toLocal8Bit();
    int result = avformat_open_input(&format, name.constData(), nullptr, nullptr);
    if (result < 0) {
        qDebug().noquote() << "Cannot open input file" << path;
        logFailure(result);
        return false;
    }
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        qDebug() << "Unable to retrieve input stream information";
        logFailure(result);
        return false;
    }
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        qDebug() << "Unable to find a valid video stream";
        return false;
    }
    stream = format->streams[index];
    decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0) {
        qDebug() << "Unable to find a valid decoder for the video stream";
        return false;
    }
    // Decoding threads as the machine has; the end of the input drains them.
    decoder->thread_count = 0;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        qDebug() << "Unable to open the decoder of the video stream";
        return false;
    }
    return true;
}

double InputVideo::expectedFrames() const
{
    if (stream->nb_frames > 0)
        return static_cast<double>(stream->nb_frames);
    qDebug() << "numFrames is not present in input video. It will be estimated.";
    double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (stream->duration == AV_NOPTS_VALUE || seconds < 0) {
        const AVDictionaryEntry *entry = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
        if (entry) {
            const QTime t = QTime::fromString(QString::fromUtf8(entry->value).left(12), QStringLiteral("HH:mm:ss.zzz"));
            seconds = t.isValid() ? t.msecsSinceStartOfDay() / 1000.0 : 0.0;
        } else {
            seconds = static_cast<double>(format->duration) / 1000000.0;
        }
    }
    double rate = 1.0;
    if (stream->avg_frame_rate.num != 0 && stream->avg_frame_rate.den != 0)
        rate = av_q2d(stream->avg_frame_rate);
    else if (stream->r_frame_rate.num != 0 && stream->r_frame_rate.den != 0)
        rate = av_q2d(stream->r_frame_rate);
    return std::max(0.0, std::trunc(rate * seconds));
}

bool holdsAPicture(const QString &path)
{
    InputVideo input;
    if (!input.open(path))
        return false;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool found = false;
    bool draining = false;
    while (packet && frame && !found) {
        if (!draining) {
            const int read = av_read_frame(input.format, packet);
            if (read < 0) {
                // The end of a file cut short: what the decoder holds still counts.
                draining = true;
                avcodec_send_packet(input.decoder, nullptr);
            } else {
                const bool ours = packet->stream_index == input.stream->index;
                const int sent = ours ? avcodec_send_packet(input.decoder, packet) : 0;
                av_packet_unref(packet);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    continue;
            }
        }
        const int received = avcodec_receive_frame(input.decoder, frame);
        if (received == 0)
            found = true;
        else if (draining || received != AVERROR(EAGAIN))
            break;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return found;
}

// Output step for an input frame duration: the input rate divided or
// multiplied by a whole number so that it lies between 17.5 and 35 per second.
AVRational outputStep(AVRational d)
{
    const AVRational fastest{1, 35};
    const AVRational slowest{2, 35};
    if (av_cmp_q(d, fastest) < 0) {
        const int n = static_cast<int>(std::ceil(av_q2d(av_div_q(fastest, d))));
        return av_mul_q(d, AVRational{n, 1});
    }
    if (av_cmp_q(d, slowest) > 0) {
        const int k = static_cast<int>(std::ceil(av_q2d(av_div_q(d, slowest))));
        return av_div_q(d, AVRational{k, 1});
    }
    return d;
}

void applyCrop(AVFrame *frame, const QRect &rect, int width, int height)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    qDebug() << "cropping w = " << width << " h = " << height;
    qDebug() << "cropping before" << frame->crop_left << frame->crop_top << frame->crop_right << frame->crop_bottom;
    frame->crop_left = static_cast<size_t>(rect.x());
    frame->crop_top = static_cast<size_t>(rect.y());
    frame->crop_right = static_cast<size_t>(width - rect.x() - rect.width());
    frame->crop_bottom = static_cast<size_t>(height - rect.y() - rect.height());
    // Unaligned: the crop must start exactly where the operator put it.
    av_frame_apply_cropping(frame, AV_FRAME_CROP_UNALIGNED);
    qDebug() << "cropping after" << frame->crop_left << frame->crop_top << frame->crop_right << frame->crop_bottom;
}

} // namespace vdx
