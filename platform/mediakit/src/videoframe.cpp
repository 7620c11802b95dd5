/*
 * Holds pictures as FFmpeg frames behind a shared pointer and converts them to other formats and
 * sizes with swscale. Copies of a VideoFrame share one Data, so a timestamp set or pixels written
 * through one copy show in the others, and the AVFrame is freed with the last of them; to()
 * instead makes a picture of its own. A table translates between the kit's pixel formats and
 * FFmpeg's. A failed construction or conversion leaves an invalid frame, whose accessors answer
 * with zero, null or Unknown.
 */
#include "kit_p.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <utility>

namespace mdk {

namespace {

// Each format stands in one row only, so the table can be searched from either side.
struct FormatPair
{
    PixelFormat kit;
    AVPixelFormat av;
};

// The kit's formats that FFmpeg has; BC1, BC3, RGBP16 and BGRAF32 have none.
constexpr FormatPair kFormats[] = {
    {PixelFormat::YUV420P, AV_PIX_FMT_YUV420P},
    {PixelFormat::NV12, AV_PIX_FMT_NV12},
    {PixelFormat::YUV422P, AV_PIX_FMT_YUV422P},
    {PixelFormat::YUV444P, AV_PIX_FMT_YUV444P},
    {PixelFormat::P010LE, AV_PIX_FMT_P010LE},
    {PixelFormat::P016LE, AV_PIX_FMT_P016LE},
    {PixelFormat::YUV420P10LE, AV_PIX_FMT_YUV420P10LE},
    {PixelFormat::UYVY422, AV_PIX_FMT_UYVY422},
    {PixelFormat::RGB24, AV_PIX_FMT_RGB24},
    {PixelFormat::RGBA, AV_PIX_FMT_RGBA},
    {PixelFormat::RGBX, AV_PIX_FMT_RGB0},
    {PixelFormat::BGRA, AV_PIX_FMT_BGRA},
    {PixelFormat::BGRX, AV_PIX_FMT_BGR0},
    {PixelFormat::RGB565LE, AV_PIX_FMT_RGB565LE},
    {PixelFormat::RGB48LE, AV_PIX_FMT_RGB48LE},
    {PixelFormat::GBRP, AV_PIX_FMT_GBRP},
    {PixelFormat::GBRP10LE, AV_PIX_FMT_GBRP10LE},
    {PixelFormat::XYZ12LE, AV_PIX_FMT_XYZ12LE},
    {PixelFormat::YUVA420P, AV_PIX_FMT_YUVA420P},
    {PixelFormat::RGBA64, AV_PIX_FMT_RGBA64LE},
    {PixelFormat::BGRA64, AV_PIX_FMT_BGRA64LE},
    {PixelFormat::RGBPF32, AV_PIX_FMT_GBRPF32LE},
};

// One scaler per converting thread: the frame thread converts every frame at
// the same size and format, so the cached context is reused.
struct ThreadScaler
{
    // Null until the first conversion; swscale accepts that both when asked for a cached context
    // and when freeing.
    SwsContext* context = nullptr;
    ~ThreadScaler() { sws_freeContext(context); }
};

// Picks the YUV matrix for the conversion in to(). Untagged pictures go by height: 1280 x 720
// counts as BT.709, 720 x 576 as BT.601.
int swsColorspace(const AVFrame* f)
{
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_UNSPECIFIED:
        return f->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    default:
        return SWS_CS_ITU601;
    }
}

// FFmpeg marks full range either in the colour range field or through the older YUVJ formats, so
// both are checked. A picture with neither mark counts as limited range.
bool isFullRange(const AVFrame* f)
{
    if (f->color_range == AVCOL_RANGE_JPEG)
        return true;
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
        return true;
    default:
        return false;
    }
}

} // namespace

AVPixelFormat toAVFormat(PixelFormat format)
{
    for (const FormatPair& p : kFormats)
        if (p.kit == format)
            return p.av;
    return AV_PIX_FMT_NONE;
}

// The range is lost in the result, but to() reads the AVFrame itself and still sees it. For the
// same reason, a frame whose format is Unknown here can still be a source for to().
PixelFormat fromAVFormat(int format)
{
    // Full-range 4:2:0 JPEG pictures are YUV420P with another range.
    if (format == AV_PIX_FMT_YUVJ420P)
        return PixelFormat::YUV420P;
    if (format == AV_PIX_FMT_YUVJ422P)
        return PixelFormat::YUV422P;
    if (format == AV_PIX_FMT_YUVJ444P)
        return PixelFormat::YUV444P;
    for (const FormatPair& p : kFormats)
        if (p.av == format)
            return p.kit;
    return PixelFormat::Unknown;
}

std::string errorText(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // A code FFmpeg does not know gets a generic text, so the result needs no check.
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

VideoFrame::Data::~Data()
{
    av_frame_free(&frame);
}

// Takes ownership of `frame`: the caller must not free it afterwards.
VideoFrame VideoFrameAccess::wrap(AVFrame* frame, double timestamp)
{
    auto data = std::make_shared<VideoFrame::Data>();
    data->frame = frame;
    data->timestamp = timestamp;
    return VideoFrame(std::move(data));
}

// The pointer is only lent; it stays valid while some VideoFrame still shares the data.
const AVFrame* VideoFrameAccess::frame(const VideoFrame& f)
{
    return f.d ? f.d->frame : nullptr;
}

VideoFrame::VideoFrame() = default;
VideoFrame::~VideoFrame() = default;
VideoFrame::VideoFrame(const VideoFrame&) = default;
VideoFrame& VideoFrame::operator=(const VideoFrame&) = default;
// The source of a move is left without data and so reports itself invalid.
VideoFrame::VideoFrame(VideoFrame&&) noexcept = default;
VideoFrame& VideoFrame::operator=(VideoFrame&&) noexcept = default;
VideoFrame::VideoFrame(std::shared_ptr<Data> data) : d(std::move(data)) {}

// Copies the planes, so the caller keeps its buffers and may reuse them after the call.
VideoFrame::VideoFrame(int width, int height, PixelFormat format, const uint8_t* const* planes,
                       const int* strides)
{
    const AVPixelFormat av = toAVFormat(format);
    if (av == AV_PIX_FMT_NONE || width <= 0 || height <= 0 || !planes || !strides)
        return;
    AVFrame* f = av_frame_alloc();
    if (!f)
        return;
    f->format = av;
    f->width = width;
    f->height = height;
    // Format and size must be set first, as the allocation is computed from them. FFmpeg chooses
    // the row alignment, so the new strides can differ from the caller's.
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return;
    }
    av_image_copy(f->data, f->linesize, const_cast<const uint8_t**>(planes), strides, av, width,
                  height);
    auto data = std::make_shared<Data>();
    data->frame = f;
    d = std::move(data);
}

bool VideoFrame::isValid() const
{
    return d && d->frame && d->frame->width > 0 && d->frame->height > 0;
}

// A plane's size: the chroma planes of a YUV format are subsampled.
int planeSize(const AVFrame* f, int plane, bool horizontal)
{
    const int whole = horizontal ? f->width : f->height;
    if (plane <= 0)
        return whole;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    if (!desc || plane >= av_pix_fmt_count_planes(AVPixelFormat(f->format)))
        return 0;
    // Planes 1 and 2 hold chroma unless the format is RGB; plane 3, alpha, has full size.
    const bool chroma = (plane == 1 || plane == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
    // Rounds up so that an odd edge keeps its chroma: a 4:2:0 picture 1921 wide has chroma planes
    // 961 wide. For NV12 this counts U/V pairs, not bytes.
    return chroma ? AV_CEIL_RSHIFT(whole, horizontal ? desc->log2_chroma_w : desc->log2_chroma_h) : whole;
}

int VideoFrame::width(int plane) const
{
    return isValid() ? planeSize(d->frame, plane, true) : 0;
}

int VideoFrame::height(int plane) const
{
    return isValid() ? planeSize(d->frame, plane, false) : 0;
}

PixelFormat VideoFrame::format() const
{
    return isValid() ? fromAVFormat(d->frame->format) : PixelFormat::Unknown;
}

int VideoFrame::planeCount() const
{
    return isValid() ? av_pix_fmt_count_planes(AVPixelFormat(d->frame->format)) : 0;
}

uint8_t* VideoFrame::bufferData(int plane) const
{
    // The limit is the size of FFmpeg's array, not the format's plane count; a plane the picture
    // does not use yields a null pointer.
    if (!isValid() || plane < 0 || plane >= AV_NUM_DATA_POINTERS)
        return nullptr;
    return d->frame->data[plane];
}

// Includes any padding, so rows must be stepped by this value and not by width times pixel size.
int VideoFrame::bytesPerLine(int plane) const
{
    if (!isValid() || plane < 0 || plane >= AV_NUM_DATA_POINTERS)
        return 0;
    return d->frame->linesize[plane];
}

double VideoFrame::timestamp() const
{
    return d ? d->timestamp : 0.0;
}

void VideoFrame::setTimestamp(double seconds)
{
    if (d)
        d->timestamp = seconds;
}

// A width or height of zero or less keeps the source's own, each by itself: 640 and 0 on a 1920 x
// 1080 frame give 640 x 1080, not a proportional height.
VideoFrame VideoFrame::to(PixelFormat format, int width, int height) const
{
    const AVPixelFormat dst = toAVFormat(format);
    if (!isValid() || dst == AV_PIX_FMT_NONE)
        return {};
    const AVFrame* src = d->frame;
    const int w = width > 0 ? width : src->width;
    const int h = height > 0 ? height : src->height;

    // The context is reused while sizes and formats stay the same and replaced when they change.
    // Keeping one per thread lets conversions run in parallel without a lock.
    static thread_local ThreadScaler scaler;
    scaler.context = sws_getCachedContext(scaler.context, src->width, src->height,
                                          AVPixelFormat(src->format), w, h, dst,
                                          SWS_BILINEAR, nullptr, nullptr,
                                          nullptr);
    if (!scaler.context)
        return {};
    // Set on every call, because matrix and range are not among the values the cache compares; two
    // sources of equal size and format may differ in them. Output is asked for in full range, and
    // 1 << 16 is 1.0 in fixed point, leaving contrast and saturation unchanged.
    const int* table = sws_getCoefficients(swsColorspace(src));
    sws_setColorspaceDetails(scaler.context, table, isFullRange(src) ? 1 : 0, table, 1, 0,
                             1 << 16, 1 << 16);

    AVFrame* out = av_frame_alloc();
    if (!out)
        return {};
    out->format = dst;
    out->width = w;
    out->height = h;
    // sws_scale() returns the number of rows written, so anything but the full height counts as
    // failure.
    if (av_frame_get_buffer(out, 0) < 0
        || sws_scale(scaler.context, src->data, src->linesize, 0, src->height, out->data,
                     out->linesize)
               != h) {
        av_frame_free(&out);
        return {};
    }
    out->pts = src->pts;
    return VideoFrameAccess::wrap(out, d->timestamp);
}

} // namespace mdk
