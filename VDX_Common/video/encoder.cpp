#include "video/encoder.h"

#include "storage/fileops.h"
#include "video/ffmpegtools.h"
#include "video/videopaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cmath>
#include <cstring>

using namespace vdx;

namespace {

// The x264 preset of live recordings.
constexpr const char *kLivePreset = "veryfast";
// Codec threads of a live recording.
constexpr int kLiveCodecThreads = 4;
// A live recording is a fragmented MP4: the index comes with every fragment
// instead of once at the end, so that a recording cut short by a crash or a
// power failure plays up to its last fragment. A fragment starts at every key
// frame and at the latest after this many microseconds. The header waits for
// the first fragment, whose packets give it the edit list that puts the first
// picture at time 0, as in a file written in one piece.
constexpr const char *kLiveMovFlags = "frag_keyframe+empty_moov+delay_moov+default_base_moof";
constexpr const char *kLiveFragmentMicroseconds = "200000";

int evenDown(int value)
{
    return value & ~1;
}

} // namespace

Encoder::Encoder(QObject *parent) : QObject(parent) {}

Encoder::~Encoder()
{
    // An open recording is finalised rather than left as an MP4 without its
    // index, which no player could read.
    if (m_opened)
        closeOutputFile();
}

void Encoder::setFrameRate(double fps)
{
    const AVRational q = av_d2q(1.0 / fps, static_cast<int>(fps * 1001.0 + 2.0));
    m_in_frame_duration = {q.num, q.den};
}

double Encoder::frameRate() const
{
    if (m_in_frame_duration.num == 0)
        return 0.0;
    return static_cast<double>(m_in_frame_duration.den) / m_in_frame_duration.num;
}

void Encoder::startRecording()
{
    if (m_opened) {
        qDebug() << "Video is already opened!";
        return;
    }
    resetRecorder();
}

void Encoder::stopRecording()
{
    closeOutputFile();
}

void Encoder::resetRecorder()
{
    m_opened = false;
    m_format = nullptr;
    m_stream = nullptr;
    m_codec = nullptr;
    m_scaler = nullptr;
    m_picture = nullptr;
}

void Encoder::setSourceSize(int width, int height)
{
    m_in_width = width;
    m_in_height = height;
    m_src_width = evenDown(width);
    m_src_height = evenDown(height);
}

bool Encoder::openOutputFile(const cv::Mat &frame)
{
    setSourceSize(frame.cols, frame.rows);
    return openOutputFile(m_src_width, m_src_height);
}

bool Encoder::openOutputFile(const QImage &frame)
{
    setSourceSize(frame.width(), frame.height());
    return openOutputFile(m_src_width, m_src_height);
}

bool Encoder::failOpening(const char *text, int error)
{
    if (text)
        qDebug() << text;
    if (error < 0)
        qDebug() << ffmpeg::errorText(error);
    releaseOutput();
    emit encoderError();
    return false;
}

bool Encoder::openOutputFile(int width, int height)
{
    width = evenDown(width);
    height = evenDown(height);
    if (width < 1 || height < 1 || m_outputFile.fileName().isEmpty())
        return false;

    const QByteArray name = vdx::mediaFilePath(m_outputFile.fileName()).toLocal8Bit();
    int result = avformat_alloc_output_context2(&m_format, nullptr, "mp4", name.constData());
    if (result < 0 || !m_format)
        return failOpening("Cannot allocate the output context", result);

    const AVCodec *codec = avcodec_find_encoder(m_format->oformat->video_codec);
    if (!codec)
        return failOpening("Cannot find the video encoder", 0);
    m_stream = avformat_new_stream(m_format, nullptr);
    if (!m_stream)
        return failOpening("Cannot allocate the video stream", 0);
    m_stream->id = static_cast<int>(m_format->nb_streams) - 1;
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec)
        return failOpening("Cannot allocate the codec context", 0);
    m_codec->codec_type = AVMEDIA_TYPE_VIDEO;
    m_codec->codec_id = codec->id;

    m_out_width = width;
    m_out_height = height;
    m_codec->width = width;
    m_codec->height = height;

    if (m_bitRate > 0) {
        const auto tolerance = static_cast<uint32_t>(static_cast<float>(m_bitRate) * 0.25f);
        m_codec->bit_rate = m_bitRate;
        m_codec->rc_max_rate = static_cast<uint32_t>(m_bitRate + tolerance);
        m_codec->rc_min_rate = static_cast<uint32_t>(m_bitRate - tolerance);
        m_codec->bit_rate_tolerance = static_cast<int>(tolerance);
    } else {
        m_codec->qmin = static_cast<int>(m_quantizer);
        m_codec->qmax = static_cast<int>(m_quantizer);
    }

    m_stream->time_base = {m_in_frame_duration.num, m_in_frame_duration.den};
    m_codec->time_base = m_stream->time_base;
    m_codec->framerate = av_inv_q(m_codec->time_base);
    m_codec->gop_size = static_cast<int>(frameRate() * 5.0);
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Conversions take as many codec threads as the machine has. A live
    // recording takes a few: on a busy machine they give as many frames per
    // second as all of them, and fewer threads faulting in their memory means
    // fewer interruptions of the live source's own thread.
    m_codec->thread_count = m_live ? kLiveCodecThreads : 0;
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary *options = nullptr;
    if (m_live && std::strcmp(codec->name, "libx264") == 0) {
        // The same rate control and quality targets, with a lighter search:
        // several times the default's frames per second.
        av_dict_set(&options, "preset", kLivePreset, 0);
    }
    result = avcodec_open2(m_codec, codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        qDebug().noquote() << "Cannot open video codec:" << ffmpeg::errorText(result);
        return failOpening(nullptr, 0);
    }

    m_picture = ffmpeg::allocatePicture(m_codec->pix_fmt, m_codec->width, m_codec->height);
    if (!m_picture)
        return failOpening("Cannot allocate frame data", 0);
    if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
        return failOpening("Cannot open copy codec parameters", 0);

    // Noted before the file exists: the next start offers what a killed
    // recording holds.
    if (m_live)
        m_note = storage::PendingWrite(storage::PendingKind::Recording, m_outputFile.fileName());
    result = avio_open(&m_format->pb, m_format->url, AVIO_FLAG_WRITE);
    if (result < 0) {
        qDebug().noquote() << "avio_open() failed on file " + m_outputFile.fileName();
        return failOpening(nullptr, result);
    }
    m_stream->r_frame_rate = av_inv_q(m_codec->time_base);

    AVDictionary *muxerOptions = nullptr;
    if (m_live) {
        av_dict_set(&muxerOptions, "movflags", kLiveMovFlags, 0);
        av_dict_set(&muxerOptions, "frag_duration", kLiveFragmentMicroseconds, 0);
        // Each fragment reaches the system as soon as it is complete, not when
        // the output buffer happens to fill.
        m_format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    }
    result = avformat_write_header(m_format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0) {
        failOpening("write header() failed", result);
        QFile::remove(m_outputFile.fileName());
        return false;
    }

    m_start_time = QDateTime::currentMSecsSinceEpoch();
    m_frame_count = 0;
    m_has_last_pts = false;
    m_opened = true;
    return true;
}

void Encoder::releaseOutput()
{
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    avcodec_free_context(&m_codec);
    avformat_free_context(m_format);
    if (m_scaler)
        sws_freeContext(m_scaler);
    av_frame_free(&m_picture);
    resetRecorder();
    m_note.forget();
}

void Encoder::closeOutputFile()
{
    if (!m_opened) {
        qDebug() << "Video is not opened!";
        return;
    }
    qDebug() << "Video encoding elapsed time:" << QDateTime::currentMSecsSinceEpoch() - m_start_time
             << "msec   processed:" << m_frame_count << "frames";
    ffmpeg::encode(m_codec, nullptr, m_format, m_stream);
    av_write_trailer(m_format);
    if (m_live) {
        // A live recording is its study's medium under its own name: once it
        // ends, its bytes and its name are on disk before its note goes and
        // before the screen stores the study that names it. A conversion's
        // output is put in place by its caller, which syncs it then.
        avio_closep(&m_format->pb);
        const QString path = vdx::mediaFilePath(m_outputFile.fileName());
        QString why;
        if (!storage::syncFileAt(path, &why) || !storage::syncDirectory(QFileInfo(path).absolutePath(), &why))
            qCritical().noquote() << "The recording " + QDir::toNativeSeparators(path)
                                         + " may not be whole on disk: " + why;
    }
    releaseOutput();
}

void Encoder::discardOutputFile()
{
    if (!m_opened)
        return;
    releaseOutput();
    if (QFile::remove(m_outputFile.fileName()))
        qDebug().noquote() << "Unfinished output removed:" << m_outputFile.fileName();
}

bool Encoder::encodeBgra(const uchar *data, int stride, std::int64_t pts)
{
    m_scaler = sws_getCachedContext(m_scaler, m_src_width, m_src_height, AV_PIX_FMT_BGRA, m_out_width, m_out_height,
                                    m_codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        qDebug() << "Cannot initialize the conversion context";
        return false;
    }
    if (av_frame_make_writable(m_picture) < 0) {
        qDebug() << "Cannot make the output picture writable";
        return false;
    }
    const uint8_t *planes[1] = {data};
    const int strides[1] = {stride};
    if (sws_scale(m_scaler, planes, strides, 0, m_src_height, m_picture->data, m_picture->linesize) == 0) {
        qDebug() << "sws_scale() failed";
        return false;
    }
    m_picture->pts = pts;
    m_picture->format = m_codec->pix_fmt;
    ++m_frame_count;
    m_last_pts = pts;
    m_has_last_pts = true;
    ffmpeg::encode(m_codec, m_picture, m_format, m_stream);
    return true;
}

void Encoder::processCvFrame(const cv::Mat &frame, double timestamp)
{
    if (frame.empty() || frame.type() != CV_8UC4) {
        qDebug() << "Frame is not an 8-bit BGRA image; frame dropped";
        return;
    }
    if (!m_opened) {
        if (!openOutputFile(frame))
            return;
    } else if (frame.cols != m_in_width || frame.rows != m_in_height) {
        qDebug() << "Frame of" << frame.cols << "x" << frame.rows << "differs from the recording's" << m_in_width << "x"
                 << m_in_height << "; frame dropped";
        return;
    }
    // The codec's time base is one frame slot, so the slot index is the stamp.
    // The slots are those of the rate the file was opened with: a rate set
    // since (a probe that re-measures its rate) must not stretch the time line.
    const auto pts = static_cast<std::int64_t>(std::llround(timestamp / 1000.0 * av_q2d(m_codec->framerate)));
    if (m_has_last_pts && pts <= m_last_pts) {
        // The muxer refuses a second frame on an occupied slot.
        qDebug() << "Frame at" << timestamp << "ms falls on the slot of the previous frame; frame dropped";
        return;
    }
    encodeBgra(frame.data, static_cast<int>(frame.step[0]), pts);
}

bool Encoder::checkDicomFrameSize(QImage &frame)
{
    return frame.width() == m_in_width && frame.height() == m_in_height;
}

void Encoder::processDicomFrame(QImage &frame)
{
    // Grey, indexed and 24-bit images are brought to 32 bits (B, G, R, A in memory).
    const bool packed32 = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32;
    const QImage image = packed32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        qDebug() << "Cannot convert the DICOM frame; frame dropped";
        return;
    }
    if (!m_opened) {
        if (!openOutputFile(image))
            return;
    } else if (!checkDicomFrameSize(frame)) {
        qDebug() << "DICOM frame size differs from the recording's; frame dropped";
        return;
    }
    encodeBgra(image.constBits(), static_cast<int>(image.bytesPerLine()), m_frame_count);
}

void Encoder::processFFMpegFrame(AVFrame *frame)
{
    ++m_frame_count;
    ffmpeg::encode(m_codec, frame, m_format, m_stream);
}

bool Encoder::convertFrameFormat(AVFrame *frame)
{
    m_scaler =
        sws_getCachedContext(m_scaler, m_src_width, m_src_height, static_cast<AVPixelFormat>(frame->format),
                             m_out_width, m_out_height, m_codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        qDebug() << "Cannot initialize the conversion context";
        return false;
    }
    if (av_frame_make_writable(m_picture) < 0) {
        qDebug() << "Cannot make the output picture writable";
        return false;
    }
    if (sws_scale(m_scaler, frame->data, frame->linesize, 0, m_src_height, m_picture->data, m_picture->linesize) == 0) {
        qDebug() << "sws_scale() failed";
        return false;
    }
    m_picture->format = m_codec->pix_fmt;
    return true;
}
