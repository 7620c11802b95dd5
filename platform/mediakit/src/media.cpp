/*
 * Opens one input through FFmpeg, picks its best video stream and turns packets into timed frames.
 * The demuxer and decoder are built together by open; next then alternates between taking frames
 * from the decoder and feeding it packets until the input is drained, and seekTo moves both to a
 * point from which next can decode forward. Frame times count in milliseconds from the stream's
 * start timestamp. The abort flag is only read here and ends blocking calls early.
 */
#include "media_p.h"

#include <QtCore/QDebug>

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>
#include <thread>

namespace mdk {

namespace {

// FFmpeg polls this during blocking calls on the input; a nonzero result makes the call give up
// with AVERROR_EXIT. Without a flag nothing is interrupted.
int interrupted(void* opaque)
{
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort && abort->load() ? 1 : 0;
}

double rate(AVRational r)
{
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0;
}

} // namespace

Media::Media(const std::atomic<bool>* abort) : m_abort(abort) {}

Media::~Media()
{
    close();
}

// Works on a half-opened media too, since the FFmpeg functions accept null and clear the pointers
// they free. m_stream belongs to m_format and would dangle once the input is closed, hence the
// reset.
void Media::close()
{
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    m_stream = nullptr;
    m_index = -1;
}

// Can be called again on an open media, as seekTo does. A failure leaves what was built so far in
// the members, to be freed by the next close.
bool Media::open(const Source& source, std::string& error)
{
    close();
    m_source = source;
    // Allocated here rather than by avformat_open_input, because the interrupt callback must be in
    // place before that call can block.
    m_format = avformat_alloc_context();
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_format || !m_packet || !m_frame) {
        error = "out of memory";
        return false;
    }
    m_format->interrupt_callback.callback = &interrupted;
    m_format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(m_abort);

    const AVInputFormat* input = nullptr;
    if (source.device) {
        input = av_find_input_format(source.demuxer.c_str());
        if (!input) {
            error = "capture input not available: " + source.demuxer;
            return false;
        }
    }
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : source.options)
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    int r = avformat_open_input(&m_format, source.url.c_str(), input, &options);
    av_dict_free(&options);
    if (r < 0) {
        // avformat_open_input frees the context on failure.
        m_format = nullptr;
        error = "cannot open \"" + source.url + "\": " + errorText(r);
        return false;
    }
    r = avformat_find_stream_info(m_format, nullptr);
    if (r < 0) {
        error = "no stream information in \"" + source.url + "\": " + errorText(r);
        return false;
    }
    m_index = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_index < 0) {
        error = "no video stream in \"" + source.url + "\"";
        return false;
    }
    m_stream = m_format->streams[m_index];
    // Only the video stream is read; sound is never decoded.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (int(i) != m_index)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    if (!openDecoder(error))
        return false;

    // Zero point of the frame times: with a start of 126000 and a time base of 1/90000, a frame at
    // 129600 lies at 40 ms.
    m_startPts = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
    m_lastReadPts = m_startPts;
    m_lastFrameMs = -1.0;
    m_draining = false;
    m_reportedDecodeError = false;

    double fps = rate(m_stream->avg_frame_rate);
    if (fps <= 0.0)
        fps = rate(m_stream->r_frame_rate);
    // Without a known rate 25 frames per second are assumed; the value spaces frames that carry no
    // timestamp and serves the player's seek arithmetic.
    m_frameDurationMs = fps > 0.0 ? 1000.0 / fps : 40.0;

    m_info = MediaInfo();
    m_info.format = m_format->iformat ? m_format->iformat->name : "";
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_info.duration = m_format->duration / 1000;
    if (m_format->start_time != AV_NOPTS_VALUE)
        m_info.startTime = m_format->start_time / 1000;
    VideoStreamInfo v;
    v.index = m_index;
    v.startTime = m_stream->start_time != AV_NOPTS_VALUE
                      ? int64_t(std::llround(m_stream->start_time * av_q2d(m_stream->time_base) * 1000.0))
                      : 0;
    if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0)
        v.duration = int64_t(std::llround(m_stream->duration * av_q2d(m_stream->time_base) * 1000.0));
    else
        v.duration = m_info.duration;
    v.frames = m_stream->nb_frames;
    v.frameRate = fps;
    v.width = m_stream->codecpar->width;
    v.height = m_stream->codecpar->height;
    v.codec = avcodec_get_name(m_stream->codecpar->codec_id);
    m_info.video.push_back(v);
    return true;
}

bool Media::openDecoder(std::string& error)
{
    const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(m_stream->codecpar->codec_id);
        return false;
    }
    m_decoder = avcodec_alloc_context3(codec);
    if (!m_decoder || avcodec_parameters_to_context(m_decoder, m_stream->codecpar) < 0) {
        error = "cannot set up the decoder";
        return false;
    }
    m_decoder->pkt_timebase = m_stream->time_base;
    // A few threads keep large pictures in real time without taking the
    // machine; frame threading would only add delay to live sources.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, hence the lower bound of 1; 2 cores give 2 threads, 16
    // give 4.
    m_decoder->thread_count = int(std::min(4u, cores));
    m_decoder->thread_type = m_source.device ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int r = avcodec_open2(m_decoder, codec, nullptr);
    if (r < 0) {
        error = "cannot open the decoder: " + errorText(r);
        return false;
    }
    return true;
}

double Media::toMs(int64_t pts) const
{
    return double(pts - m_startPts) * av_q2d(m_stream->time_base) * 1000.0;
}

// Asks the decoder first and reads a packet only when it wants more input, since one packet may
// yield no frame or several.
int Media::next(VideoFrame& out)
{
    if (!m_decoder)
        return 0;
    for (;;) {
        int r = avcodec_receive_frame(m_decoder, m_frame);
        if (r == 0) {
            // A frame without a timestamp follows the previous one by one frame duration: after 80
            // ms at 25 frames per second it gets 120 ms. The first one gets 0.
            const int64_t pts = m_frame->best_effort_timestamp;
            double ms = pts != AV_NOPTS_VALUE ? toMs(pts)
                                              : (m_lastFrameMs < 0 ? 0.0 : m_lastFrameMs + m_frameDurationMs);
            m_lastFrameMs = ms;
            AVFrame* frame = av_frame_alloc();
            if (!frame)
                return 0;
            av_frame_move_ref(frame, m_frame);
            out = VideoFrameAccess::wrap(frame, ms / 1000.0);
            return 1;
        }
        if (r == AVERROR_EOF)
            return 0;
        if (r != AVERROR(EAGAIN)) {
            qWarning().noquote() << "mediakit: decoding stopped:" << QString::fromStdString(errorText(r));
            return 0;
        }
        if (m_draining)
            return 0;
        r = av_read_frame(m_format, m_packet);
        // Kept apart from the end of the media, so that a stop or a quit is not reported as End.
        if (r == AVERROR_EXIT || (m_abort && m_abort->load()))
            return -1;
        if (r < 0) {
            if (r != AVERROR_EOF)
                qWarning().noquote() << "mediakit: reading" << QString::fromStdString(m_source.url)
                                     << "ended:" << QString::fromStdString(errorText(r));
            // A null packet puts the decoder in draining mode: it gives out the frames it still
            // holds for reordering or threading, then AVERROR_EOF. A read error ends the media the
            // same way.
            avcodec_send_packet(m_decoder, nullptr);
            m_draining = true;
            continue;
        }
        if (m_packet->stream_index != m_index) {
            av_packet_unref(m_packet);
            continue;
        }
        // Packets arrive in decoding order, so timestamps may step back, as in 0, 120, 40, 80; the
        // maximum tells how far reading has got.
        if (m_packet->pts != AV_NOPTS_VALUE)
            m_lastReadPts = std::max(m_lastReadPts, m_packet->pts);
        r = avcodec_send_packet(m_decoder, m_packet);
        av_packet_unref(m_packet);
        if (r < 0 && r != AVERROR(EAGAIN) && !m_reportedDecodeError) {
            // A damaged packet costs its picture, not the rest of the media.
            m_reportedDecodeError = true;
            qWarning().noquote() << "mediakit: damaged data in" << QString::fromStdString(m_source.url)
                                 << ":" << QString::fromStdString(errorText(r));
        }
    }
}

// Only repositions: the input is sent to a key frame at or before the target, and the caller
// decodes on with next until it has the frame it wants.
bool Media::seekTo(double ms)
{
    if (!m_format || !seekable())
        return false;
    const double seconds = std::max(0.0, ms) / 1000.0;
    const int64_t target = m_startPts + int64_t(std::floor(seconds / av_q2d(m_stream->time_base)));
    int r = av_seek_frame(m_format, m_index, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(m_format, m_index, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        // Inputs without an index (a single picture) are read again from the start.
        std::string error;
        const Source source = m_source;
        if (!open(source, error)) {
            qWarning().noquote() << "mediakit: cannot reposition" << QString::fromStdString(m_source.url)
                                 << ":" << QString::fromStdString(error);
            return false;
        }
        return true;
    }
    // Drops what the decoder holds from the old place. It also ends draining mode; without it, a
    // seek after the end would get AVERROR_EOF at once.
    avcodec_flush_buffers(m_decoder);
    m_draining = false;
    m_lastReadPts = m_startPts;
    m_lastFrameMs = -1.0;
    return true;
}

// Compares the furthest packet read with the given position: read up to 2000 ms at position 1500
// gives 500, and a position beyond the last packet gives 0.
int64_t Media::readAheadMs(int64_t positionMs) const
{
    if (!m_stream)
        return 0;
    return std::max<int64_t>(0, int64_t(toMs(m_lastReadPts)) - positionMs);
}

} // namespace mdk
