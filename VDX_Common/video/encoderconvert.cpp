// Joining and transcoding of video files into one MP4 at a constant frame
// rate between 17.5 and 35 frames per second.

#include "video/encoder.h"

#include "video/ffmpegtools.h"
#include "video/videoinput.h"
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

bool isCancelled(bool *cancel)
{
    return cancel && std::atomic_ref<bool>(*cancel).load();
}

// A point on the joined time line, in seconds, held exactly: inputs of
// different rates count in different time bases, and a frame that falls on an
// output step must compare equal to it, not one rounding tick before it.
struct Instant
{
    std::int64_t num = 0;
    std::int64_t den = 1;

    static Instant of(std::int64_t ticks, AVRational base)
    {
        return reduced(static_cast<__int128>(ticks) * base.num, base.den);
    }
    static Instant reduced(__int128 n, __int128 d)
    {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 a = n < 0 ? -n : n;
        __int128 b = d;
        while (b != 0) {
            const __int128 t = a % b;
            a = b;
            b = t;
        }
        if (a > 1) {
            n /= a;
            d /= a;
        }
        // Many inputs of unrelated time bases could grow the denominator
        // without bound; past a picosecond the position is rounded up, which
        // never moves a frame before an output step it falls on.
        constexpr __int128 kFinest = __int128(1) << 40;
        if (d > kFinest) {
            const __int128 scaled = n * kFinest;
            n = scaled / d + ((scaled % d) > 0 ? 1 : 0);
            d = kFinest;
        }
        return {static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
    }
    Instant operator+(const Instant &o) const
    {
        return reduced(static_cast<__int128>(num) * o.den + static_cast<__int128>(o.num) * den,
                       static_cast<__int128>(den) * o.den);
    }
    int compare(const Instant &o) const
    {
        const __int128 l = static_cast<__int128>(num) * o.den;
        const __int128 r = static_cast<__int128>(o.num) * den;
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    double seconds() const { return static_cast<double>(num) / static_cast<double>(den); }
};

} // namespace

bool Encoder::isOutputInput(const QList<QString> &inputs) const
{
    const QFileInfo out(m_outputFile.fileName());
    for (const QString &input : inputs) {
        const QFileInfo in(input);
        if (in.absoluteFilePath() == out.absoluteFilePath()
            || (in.exists() && out.exists() && in.canonicalFilePath() == out.canonicalFilePath()))
            return true;
    }
    return false;
}

bool Encoder::convertVideo(const QList<QString> &inputs, const QString &output, bool *cancel)
{
    QList<QString> paths;
    paths.reserve(inputs.size());
    for (const QString &input : inputs)
        paths.append(localPath(input));
    m_outputFile.setFileName(localPath(output));
    return convertVideo(paths, cancel);
}

// State of one conversion run, across its inputs.
struct Encoder::ConversionRun
{
    bool *cancel = nullptr;
    double total = 0.0; // expected input frames
    int width = 0;      // picture size shared by every input
    int height = 0;
    AVRational frameDuration{0, 1}; // seconds per input frame
    AVRational step{0, 1};          // seconds per output frame
    QRect crop;
    bool cropped = false;
    QElapsedTimer elapsed;
    qint64 decoded = 0;
    qint64 written = 0;
    Instant origin; // where the current input's first frame lies on the joined time line
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    bool failed = false;

    ~ConversionRun()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool aborted() const
    {
        if (!isCancelled(cancel))
            return false;
        qDebug() << "Encoder::convertVideo -> process aborted";
        return true;
    }
};

// State of one input of a run.
struct Encoder::ConversionInput
{
    InputVideo video;
    AVRational timeBase{0, 1};
    AVRational frameDuration{0, 1}; // this input's own, seconds per frame
    int lastProgress = -1;
    bool first = true;
    std::int64_t t0 = 0;
    std::int64_t lastTs = 0;
    Instant last; // position of the last frame placed on the output grid
};

bool Encoder::convertVideo(const QList<QString> &inputs, bool *cancel)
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
    ConversionRun run;
    run.cancel = cancel;
    // Cleared once per run: a cancel raised while the run goes from one input
    // to the next must still stop it.
    if (cancel)
        std::atomic_ref<bool>(*cancel).store(false);
    if (!probeInputs(inputs, run))
        return false;

    run.crop = m_crop_rect;
    run.cropped = run.crop.width() > 1 && run.crop.height() > 1;
    if (run.cropped && !QRect(0, 0, run.width, run.height).contains(run.crop)) {
        qDebug() << "The crop area" << run.crop << "lies outside the picture of" << run.width << "x" << run.height;
        return false;
    }
    run.frame = av_frame_alloc();
    run.packet = av_packet_alloc();
    if (!run.frame || !run.packet)
        return false;
    run.elapsed.start();
    for (const QString &path : inputs) {
        if (!transcodeInput(path, run)) {
            // Never leave a half-written MP4 under the output name.
            discardOutputFile();
            return false;
        }
    }
    qDebug() << "Video Transcoding Processed Frames -  Input:" << run.decoded << "of" << run.total
             << "    Output:" << run.written;
    closeOutputFile();
    return true;
}

bool Encoder::probeInputs(const QList<QString> &inputs, ConversionRun &run)
{
    for (int i = 0; i < inputs.size(); ++i) {
        if (run.aborted())
            return false;
        InputVideo in;
        if (!in.open(inputs[i]))
            return false;
        if (i == 0) {
            run.width = in.decoder->width;
            run.height = in.decoder->height;
            AVRational rate = in.stream->r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0)
                rate = in.stream->avg_frame_rate;
            if (rate.num <= 0 || rate.den <= 0) {
                qDebug() << "Unable to find the frame rate of the video stream";
                return false;
            }
            run.frameDuration = av_inv_q(rate);
            run.step = outputStep(run.frameDuration);
        } else if (in.decoder->width != run.width || in.decoder->height != run.height) {
            qDebug() << "Unable to convert videos with different image size";
            emit encoderVideosDifferentSize();
            return false;
        }
        run.total += in.expectedFrames();
    }
    qDebug() << "numFrames == " << run.total;
    return true;
}

bool Encoder::openConversionOutput(const InputVideo &in, ConversionRun &run)
{
    const int w = in.decoder->width;
    const int h = in.decoder->height;
    // Even sizes: the 4:2:0 picture of the codec cannot hold odd ones.
    const int srcW = (run.cropped ? run.crop.width() : w) & ~1;
    const int srcH = (run.cropped ? run.crop.height() : h) & ~1;
    int outW = srcW;
    int outH = srcH;
    if (outW != 0 && outH != 0 && (outW > kMaxSide || outH > kMaxSide)) {
        const float aspect = static_cast<float>(srcW) / static_cast<float>(srcH);
        if (srcW > srcH) {
            outW = kMaxSide;
            outH = static_cast<int>(static_cast<float>(kMaxSide) / aspect) & ~1;
        } else {
            outW = static_cast<int>(aspect * static_cast<float>(kMaxSide)) & ~1;
            outH = kMaxSide;
        }
    }
    qDebug() << "Video Transcoding Input File -  fps:" << av_q2d(in.stream->avg_frame_rate)
             << "  tbr:" << av_q2d(in.stream->r_frame_rate) << "  size:" << w << "x" << h;
    qDebug() << "Cropped size before rescaling:" << srcW << "x" << srcH;
    qDebug() << "Video Transcoding Output File -  desired fps:" << av_q2d(av_inv_q(run.step)) << "  size:" << outW
             << "x" << outH;
    if (m_opened)
        return true;

    // The codec counts in output frame slots.
    m_in_frame_duration = {run.step.num, run.step.den};
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_in_width = w;
        m_in_height = h;
        m_src_width = srcW;
        m_src_height = srcH;
        if (openOutputFile(outW, outH))
            return true;
        if (attempt == 0) {
            const int fps = std::max(1, static_cast<int>(std::lround(av_q2d(av_inv_q(run.step)))));
            qDebug() << "Error Opening video output file. Trying to set to m_in_frame_duration to: 1 /" << fps;
            m_in_frame_duration = {1, fps};
        }
    }
    qDebug() << "Error Opening video output file";
    return false;
}

bool Encoder::transcodeInput(const QString &path, ConversionRun &run)
{
    if (run.aborted())
        return false;
    ConversionInput input;
    InputVideo &in = input.video;
    if (!in.open(path) || !openConversionOutput(in, run))
        return false;
    input.timeBase = in.stream->time_base;
    AVRational rate = in.stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = in.stream->avg_frame_rate;
    input.frameDuration = (rate.num > 0 && rate.den > 0) ? av_inv_q(rate) : run.frameDuration;
    const int index = in.stream->index;

    for (;;) {
        if (run.aborted())
            return false;
        const int r = av_read_frame(in.format, run.packet);
        if (r < 0) {
            if (r != AVERROR_EOF)
                qDebug() << "Reading ended early:" << ffmpeg::errorText(r);
            break;
        }
        if (run.packet->stream_index != index) {
            av_packet_unref(run.packet);
            continue;
        }
        const int sent = avcodec_send_packet(in.decoder, run.packet);
        av_packet_unref(run.packet);
        if (sent < 0) {
            qDebug() << "Error decoding packet";
            qDebug() << ffmpeg::errorText(sent);
            return false;
        }
        if (!receiveFrames(input, run))
            return false;
    }
    // The decoder holds back its last frames until it is drained.
    if (avcodec_send_packet(in.decoder, nullptr) >= 0 && !receiveFrames(input, run))
        return false;
    // The next input goes on one of this input's own frames after its last
    // placed frame, as if both were one recording; never before the last
    // written output step, so its first frame is placed like any other and
    // the frames after it are not measured against a slot already taken.
    if (run.written == 0)
        return true; // nothing placed yet: the next input starts the time line
    const Instant next = input.last + Instant::of(1, input.frameDuration);
    const Instant written = Instant::of(m_picture->pts, m_codec->time_base);
    run.origin = next.compare(written) < 0 ? written : next;
    return true;
}

bool Encoder::receiveFrames(ConversionInput &input, ConversionRun &run)
{
    for (;;) {
        if (run.aborted())
            return false;
        const int r = avcodec_receive_frame(input.video.decoder, run.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            qDebug() << "Error decoding";
            return false;
        }
        placeFrame(input, run);
        av_frame_unref(run.frame);
    }
}

void Encoder::placeFrame(ConversionInput &input, ConversionRun &run)
{
    AVFrame *f = run.frame;
    applyCrop(f, run.cropped ? run.crop : QRect(), run.width, run.height);

    // Progress over all inputs; an input without any frame count gives none.
    const qint64 before = run.decoded++;
    if (run.total > 0) {
        const int p = std::clamp(static_cast<int>(before / run.total * 100.0), 0, 100);
        if (p != input.lastProgress) {
            input.lastProgress = p;
            const double rest = std::max(0.0, run.total - static_cast<double>(run.decoded));
            emit encoderProgress(p, static_cast<int>(run.elapsed.elapsed() / static_cast<double>(run.decoded) * rest));
        }
    }

    const AVRational inBase = input.timeBase;
    const AVRational outBase = m_codec->time_base;
    std::int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = input.first ? 0 : input.lastTs + av_rescale_q(1, input.frameDuration, inBase);
    input.lastTs = ts;
    const bool firstOfRun = run.written == 0;
    if (input.first) {
        input.first = false;
        input.t0 = ts;
        qDebug() << "Video Transcoding Input File -  first frame time:" << ts << ts * av_q2d(inBase);
    }
    // Where this frame lies on the joined time line.
    const Instant H = run.origin + Instant::of(ts - input.t0, inBase);
    if (firstOfRun) {
        convertFrameFormat(f);
        m_picture->pts = 0;
        processFFMpegFrame(m_picture);
        ++run.written;
        input.last = H;
        return;
    }
    if (H.compare(Instant::of(m_picture->pts, outBase)) < 0)
        return; // before the output position: dropped
    // A frame goes to the output step after the last written one, and again
    // to every further step it is still ahead of.
    convertFrameFormat(f);
    do {
        m_picture->pts = av_add_stable(outBase, m_picture->pts, run.step, 1);
        processFFMpegFrame(m_picture);
        ++run.written;
    } while (H.compare(Instant::of(m_picture->pts, outBase)) > 0);
    input.last = H;
}
