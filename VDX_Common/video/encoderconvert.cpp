// Joining and transcoding of video files into one MP4 at a constant frame
// rate between 17.5 and 35 frames per second.

#include "video/encoder.h"

#include "video/ffmpegtools.h"
#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTime>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace vdx;

namespace {

constexpr int kMaxSide = 1600;

// One opened input with its decoder.
struct InputVideo
{
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVStream* stream = nullptr;

    ~InputVideo()
    {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    bool open(const QString& path)
    {
        const QByteArray name = path.toLocal8Bit();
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
        const AVCodec* codec = nullptr;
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
        if (avcodec_open2(decoder, codec, nullptr) < 0) {
            qDebug() << "Unable to open the decoder of the video stream";
            return false;
        }
        return true;
    }

    static void logFailure(int error)
    {
        qDebug() << ffmpeg::errorText(error);
        const unsigned v = avformat_version();
        qDebug() << "avformat version" << AV_VERSION_MAJOR(v) << AV_VERSION_MINOR(v)
                 << AV_VERSION_MICRO(v);
    }

    // Frames the input is expected to yield, for the progress figures.
    double expectedFrames() const
    {
        if (stream->nb_frames > 0)
            return static_cast<double>(stream->nb_frames);
        qDebug() << "numFrames is not present in input video. It will be estimated.";
        double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        if (stream->duration == AV_NOPTS_VALUE || seconds < 0) {
            const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
            if (entry) {
                const QTime t = QTime::fromString(QString::fromUtf8(entry->value).left(12),
                                                  QStringLiteral("HH:mm:ss.zzz"));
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
};

bool isCancelled(bool* cancel)
{
    return cancel && std::atomic_ref<bool>(*cancel).load();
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

void applyCrop(AVFrame* frame, const QRect& rect, int width, int height)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    qDebug() << "cropping w = " << width << " h = " << height;
    qDebug() << "cropping before" << frame->crop_left << frame->crop_top << frame->crop_right
             << frame->crop_bottom;
    frame->crop_left = static_cast<size_t>(rect.x());
    frame->crop_top = static_cast<size_t>(rect.y());
    frame->crop_right = static_cast<size_t>(width - rect.x() - rect.width());
    frame->crop_bottom = static_cast<size_t>(height - rect.y() - rect.height());
    // Unaligned: the crop must start exactly where the operator put it.
    av_frame_apply_cropping(frame, AV_FRAME_CROP_UNALIGNED);
    qDebug() << "cropping after" << frame->crop_left << frame->crop_top << frame->crop_right
             << frame->crop_bottom;
}

} // namespace

bool Encoder::isOutputInput(const QList<QString>& inputs) const
{
    const QFileInfo out(m_outputFile.fileName());
    for (const QString& input : inputs) {
        const QFileInfo in(input);
        if (in.absoluteFilePath() == out.absoluteFilePath()
            || (in.exists() && out.exists() && in.canonicalFilePath() == out.canonicalFilePath()))
            return true;
    }
    return false;
}

bool Encoder::convertVideo(const QList<QString>& inputs, const QString& output, bool* cancel)
{
    QList<QString> paths;
    paths.reserve(inputs.size());
    for (const QString& input : inputs)
        paths.append(localPath(input));
    m_outputFile.setFileName(localPath(output));
    return convertVideo(paths, cancel);
}

bool Encoder::convertVideo(const QList<QString>& inputs, bool* cancel)
{
    if (inputs.isEmpty())
        return true;
    if (m_outputFile.fileName().isEmpty()) {
        qDebug() << "No output file set for the video conversion";
        return false;
    }
    if (m_opened) {
        qDebug() << "A recording is still open; stop it before converting videos";
        return false;
    }
    if (isOutputInput(inputs)) {
        qDebug().noquote() << "The output file is one of the input files:" << m_outputFile.fileName();
        return false;
    }
    // Cleared once per run: a cancel raised while the run goes from one input
    // to the next must still stop it.
    if (cancel)
        std::atomic_ref<bool>(*cancel).store(false);
    auto aborted = [cancel]() {
        if (!isCancelled(cancel))
            return false;
        qDebug() << "Encoder::convertVideo -> process aborted";
        return true;
    };

    // Pass 1: sizes, frame rate and expected frame count.
    double total = 0.0;
    int firstWidth = 0;
    int firstHeight = 0;
    AVRational step{0, 1};
    for (int i = 0; i < inputs.size(); ++i) {
        if (aborted())
            return false;
        InputVideo in;
        if (!in.open(inputs[i]))
            return false;
        if (i == 0) {
            firstWidth = in.decoder->width;
            firstHeight = in.decoder->height;
            AVRational rate = in.stream->r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0)
                rate = in.stream->avg_frame_rate;
            if (rate.num <= 0 || rate.den <= 0) {
                qDebug() << "Unable to find the frame rate of the video stream";
                return false;
            }
            step = outputStep(av_inv_q(rate));
        } else if (in.decoder->width != firstWidth || in.decoder->height != firstHeight) {
            qDebug() << "Unable to convert videos with different image size";
            emit encoderVideosDifferentSize();
            return false;
        }
        total += in.expectedFrames();
    }
    qDebug() << "numFrames == " << total;

    const QRect crop = m_crop_rect;
    const bool cropped = crop.width() > 1 && crop.height() > 1;
    if (cropped && !QRect(0, 0, firstWidth, firstHeight).contains(crop)) {
        qDebug() << "The crop area" << crop << "lies outside the picture of" << firstWidth << "x"
                 << firstHeight;
        return false;
    }

    // Pass 2: decode every input and put its frames on the output grid.
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 decoded = 0;
    qint64 written = 0;
    double offset = 0.0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto fail = [&]() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        discardOutputFile();
        return false;
    };
    if (!frame || !packet)
        return fail();

    for (const QString& path : inputs) {
        if (aborted())
            return fail();
        InputVideo in;
        if (!in.open(path))
            return fail();
        const int w = in.decoder->width;
        const int h = in.decoder->height;
        int srcW = cropped ? crop.width() : w;
        int srcH = cropped ? crop.height() : h;
        srcW -= srcW % 2;
        srcH -= srcH % 2;
        int outW = srcW;
        int outH = srcH;
        if (outW != 0 && outH != 0 && (outW > kMaxSide || outH > kMaxSide)) {
            const float aspect = static_cast<float>(srcW) / static_cast<float>(srcH);
            if (srcW > srcH) {
                outW = kMaxSide;
                outH = static_cast<int>(static_cast<float>(kMaxSide) / aspect);
            } else {
                outW = static_cast<int>(aspect * static_cast<float>(kMaxSide));
                outH = kMaxSide;
            }
            outW -= outW % 2;
            outH -= outH % 2;
        }
        qDebug() << "Video Transcoding Input File -  fps:" << av_q2d(in.stream->avg_frame_rate)
                 << "  tbr:" << av_q2d(in.stream->r_frame_rate) << "  size:" << w << "x" << h;
        qDebug() << "Cropped size before rescaling:" << srcW << "x" << srcH;
        qDebug() << "Video Transcoding Output File -  desired fps:" << av_q2d(av_inv_q(step))
                 << "  size:" << outW << "x" << outH;

        if (!m_opened) {
            m_in_width = w;
            m_in_height = h;
            m_src_width = srcW;
            m_src_height = srcH;
            // The codec counts in output frame slots.
            m_in_frame_duration = {step.num, step.den};
            if (!openOutputFile(outW, outH)) {
                const int fps = static_cast<int>(std::lround(av_q2d(av_inv_q(step))));
                qDebug() << "Error Opening video output file. Trying to set to m_in_frame_duration to: 1 /"
                         << fps;
                m_in_frame_duration = {1, std::max(fps, 1)};
                m_src_width = srcW;
                m_src_height = srcH;
                if (!openOutputFile(outW, outH)) {
                    qDebug() << "Error Opening video output file";
                    return fail();
                }
            }
        }

        const AVRational inBase = in.stream->time_base;
        const AVRational outBase = m_codec->time_base;
        const int index = in.stream->index;
        int lastProgress = -1;
        bool first = true;
        std::int64_t t0 = 0;
        std::int64_t lastTs = 0;
        std::int64_t lastH = 0;
        bool cancelledHere = false;
        bool failed = false;

        auto place = [&](AVFrame* f) {
            applyCrop(f, cropped ? crop : QRect(), w, h);
            if (total > 0) {
                const int p = std::clamp(static_cast<int>(decoded / total * 100.0), 0, 100);
                ++decoded;
                if (p != lastProgress) {
                    lastProgress = p;
                    const double rest = std::max(0.0, total - static_cast<double>(decoded));
                    emit encoderProgress(p, static_cast<int>(elapsed.elapsed() / static_cast<double>(decoded) * rest));
                }
            } else {
                ++decoded;
            }
            std::int64_t ts = f->best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE)
                ts = first ? 0 : lastTs + av_rescale_q(1, av_inv_q(in.stream->r_frame_rate), inBase);
            lastTs = ts;
            if (first) {
                first = false;
                t0 = ts;
                qDebug() << "Video Transcoding Input File -  first frame time:" << t0
                         << t0 * av_q2d(inBase);
                convertFrameFormat(f);
                m_picture->pts = (m_picture->pts == AV_NOPTS_VALUE || m_picture->pts < 0)
                                     ? 0
                                     : m_picture->pts + 1;
                // A single-frame input still moves the time line on.
                lastH = static_cast<std::int64_t>(offset / av_q2d(inBase));
                processFFMpegFrame(m_picture);
                ++written;
                return;
            }
            const auto H = static_cast<std::int64_t>(offset / av_q2d(inBase) + static_cast<double>(ts - t0));
            if (av_compare_ts(H, inBase, m_picture->pts, outBase) == -1)
                return;
            convertFrameFormat(f);
            do {
                m_picture->pts = av_add_stable(outBase, m_picture->pts, step, 1);
                processFFMpegFrame(m_picture);
                ++written;
            } while (av_compare_ts(H, inBase, m_picture->pts, outBase) == 1);
            lastH = H;
        };

        auto receive = [&]() {
            for (;;) {
                if (aborted()) {
                    cancelledHere = true;
                    return;
                }
                const int r = avcodec_receive_frame(in.decoder, frame);
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                    return;
                if (r < 0) {
                    qDebug() << "Error decoding";
                    failed = true;
                    return;
                }
                place(frame);
                av_frame_unref(frame);
            }
        };

        while (!cancelledHere && !failed) {
            if (aborted()) {
                cancelledHere = true;
                break;
            }
            const int r = av_read_frame(in.format, packet);
            if (r < 0) {
                if (r != AVERROR_EOF)
                    qDebug() << "Reading ended early:" << ffmpeg::errorText(r);
                break;
            }
            if (packet->stream_index != index) {
                av_packet_unref(packet);
                continue;
            }
            const int sent = avcodec_send_packet(in.decoder, packet);
            av_packet_unref(packet);
            if (sent < 0) {
                qDebug() << "Error decoding packet";
                qDebug() << ffmpeg::errorText(sent);
                return fail();
            }
            receive();
        }
        // The decoder holds back its last frames until it is drained.
        if (!cancelledHere && !failed && avcodec_send_packet(in.decoder, nullptr) >= 0)
            receive();
        if (cancelledHere || failed)
            return fail();
        offset = static_cast<double>(lastH) * av_q2d(inBase);
    }

    qDebug() << "Video Transcoding Processed Frames -  Input:" << decoded << "of" << total
             << "    Output:" << written;
    av_frame_free(&frame);
    av_packet_free(&packet);
    closeOutputFile();
    return true;
}
