// The FFmpeg functions the library and its media kit call, each defined here
// under FFmpeg's own name with FFmpeg's own signature (the compiler holds
// every definition to the declaration in FFmpeg's headers). The first call of
// a function opens its library and looks the function up; every later call
// goes straight to it. The definitions are hidden: FFmpeg's libraries, opened
// on their own, keep calling one another directly, and nothing outside this
// library sees them.

#include "video/ffmpegondemand.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <QtCore/QtGlobal>

#include <dlfcn.h>

#include <mutex>

namespace {

enum class Lib { Avutil, Swscale, Avcodec, Avformat, Avdevice };

struct Library
{
    Library(const char *name) : file(name) {}

    const char *const file;
    std::once_flag once;
    void *handle = nullptr;
    QString error;
};

// By the major versions of the headers built against: the ABI they describe.
Library &library(Lib which)
{
    static Library libraries[] = {
        {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)},
        {"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)},
        {"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)},
        {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)},
        {"libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR)},
    };
    return libraries[int(which)];
}

Library &opened(Lib which)
{
    Library &lib = library(which);
    std::call_once(lib.once, [&lib] {
        lib.handle = dlopen(lib.file, RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle)
            lib.error = QString::fromLocal8Bit(dlerror());
    });
    return lib;
}

// No FFmpeg function has a result that could stand for "not there": without
// its library the program cannot go on, as it could not start before.
void *resolve(Lib which, const char *name)
{
    const Library &lib = opened(which);
    if (!lib.handle)
        qFatal("FFmpeg's library %s cannot be opened: %s", lib.file, qPrintable(lib.error));
    void *function = dlsym(lib.handle, name);
    if (!function)
        qFatal("FFmpeg's library %s has no function %s", lib.file, name);
    return function;
}

} // namespace

namespace vdx::ffmpeg {

bool loadLibraries(QString *error)
{
    bool all = true;
    for (Lib which : {Lib::Avutil, Lib::Swscale, Lib::Avcodec, Lib::Avformat, Lib::Avdevice}) {
        const Library &lib = opened(which);
        if (!lib.handle) {
            if (error && all)
                *error = lib.error;
            all = false;
        }
    }
    return all;
}

} // namespace vdx::ffmpeg

// A function the library starts to call needs its line below: until it has
// one, the library's link stops at the undefined name.
#define VDX_ON_DEMAND(lib, ret, name, params, args)                                           \
    extern "C" __attribute__((visibility("hidden"))) ret name params                          \
    {                                                                                         \
        static const auto real = reinterpret_cast<decltype(&name)>(resolve(Lib::lib, #name)); \
        return real args;                                                                     \
    }

// libavutil
VDX_ON_DEMAND(Avutil, int64_t, av_add_stable, (AVRational ts_tb, int64_t ts, AVRational inc_tb, int64_t inc),
              (ts_tb, ts, inc_tb, inc))
VDX_ON_DEMAND(Avutil, AVRational, av_d2q, (double d, int max), (d, max))
VDX_ON_DEMAND(Avutil, AVRational, av_div_q, (AVRational b, AVRational c), (b, c))
VDX_ON_DEMAND(Avutil, AVRational, av_mul_q, (AVRational b, AVRational c), (b, c))
VDX_ON_DEMAND(Avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
VDX_ON_DEMAND(Avutil, void, av_dict_free, (AVDictionary * *m), (m))
VDX_ON_DEMAND(Avutil, AVDictionaryEntry *, av_dict_get,
              (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev, int flags), (m, key, prev, flags))
VDX_ON_DEMAND(Avutil, int, av_dict_set, (AVDictionary * *pm, const char *key, const char *value, int flags),
              (pm, key, value, flags))
VDX_ON_DEMAND(Avutil, AVFrame *, av_frame_alloc, (void), ())
VDX_ON_DEMAND(Avutil, int, av_frame_apply_cropping, (AVFrame * frame, int flags), (frame, flags))
VDX_ON_DEMAND(Avutil, void, av_frame_free, (AVFrame * *frame), (frame))
VDX_ON_DEMAND(Avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
VDX_ON_DEMAND(Avutil, int, av_frame_make_writable, (AVFrame * frame), (frame))
VDX_ON_DEMAND(Avutil, void, av_frame_move_ref, (AVFrame * dst, AVFrame *src), (dst, src))
VDX_ON_DEMAND(Avutil, void, av_frame_unref, (AVFrame * frame), (frame))
VDX_ON_DEMAND(Avutil, enum AVPixelFormat, av_get_pix_fmt, (const char *name), (name))
VDX_ON_DEMAND(Avutil, int, av_pix_fmt_count_planes, (enum AVPixelFormat pix_fmt), (pix_fmt))
VDX_ON_DEMAND(Avutil, const AVPixFmtDescriptor *, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt))
VDX_ON_DEMAND(Avutil, void, av_image_copy,
              (uint8_t * dst_data[4], int dst_linesizes[4], const uint8_t *src_data[4], const int src_linesizes[4],
               enum AVPixelFormat pix_fmt, int width, int height),
              (dst_data, dst_linesizes, src_data, src_linesizes, pix_fmt, width, height))
VDX_ON_DEMAND(Avutil, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

// libswscale
VDX_ON_DEMAND(Swscale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
VDX_ON_DEMAND(Swscale, struct SwsContext *, sws_getCachedContext,
              (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
               enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter,
               const double *param),
              (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
VDX_ON_DEMAND(Swscale, const int *, sws_getCoefficients, (int colorspace), (colorspace))
VDX_ON_DEMAND(Swscale, int, sws_scale,
              (struct SwsContext * c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY,
               int srcSliceH, uint8_t *const dst[], const int dstStride[]),
              (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
VDX_ON_DEMAND(Swscale, int, sws_setColorspaceDetails,
              (struct SwsContext * c, const int inv_table[4], int srcRange, const int table[4], int dstRange,
               int brightness, int contrast, int saturation),
              (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))

// libavcodec
VDX_ON_DEMAND(Avcodec, AVPacket *, av_packet_alloc, (void), ())
VDX_ON_DEMAND(Avcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
VDX_ON_DEMAND(Avcodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
              (pkt, tb_src, tb_dst))
VDX_ON_DEMAND(Avcodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
VDX_ON_DEMAND(Avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
VDX_ON_DEMAND(Avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
VDX_ON_DEMAND(Avcodec, const AVCodec *, avcodec_find_decoder_by_name, (const char *name), (name))
VDX_ON_DEMAND(Avcodec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
VDX_ON_DEMAND(Avcodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
VDX_ON_DEMAND(Avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
VDX_ON_DEMAND(Avcodec, const char *, avcodec_get_name, (enum AVCodecID id), (id))
VDX_ON_DEMAND(Avcodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),
              (avctx, codec, options))
VDX_ON_DEMAND(Avcodec, int, avcodec_parameters_from_context, (AVCodecParameters * par, const AVCodecContext *codec),
              (par, codec))
VDX_ON_DEMAND(Avcodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters *par),
              (codec, par))
VDX_ON_DEMAND(Avcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame *frame), (avctx, frame))
VDX_ON_DEMAND(Avcodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket *avpkt), (avctx, avpkt))
VDX_ON_DEMAND(Avcodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame *frame), (avctx, frame))
VDX_ON_DEMAND(Avcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket *avpkt), (avctx, avpkt))

// libavformat
VDX_ON_DEMAND(Avformat, int, av_find_best_stream,
              (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
               const AVCodec **decoder_ret, int flags),
              (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
VDX_ON_DEMAND(Avformat, const AVInputFormat *, av_find_input_format, (const char *short_name), (short_name))
VDX_ON_DEMAND(Avformat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket *pkt), (s, pkt))
VDX_ON_DEMAND(Avformat, int, av_read_frame, (AVFormatContext * s, AVPacket *pkt), (s, pkt))
VDX_ON_DEMAND(Avformat, int, av_seek_frame, (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
              (s, stream_index, timestamp, flags))
VDX_ON_DEMAND(Avformat, int, av_write_trailer, (AVFormatContext * s), (s))
VDX_ON_DEMAND(Avformat, AVFormatContext *, avformat_alloc_context, (void), ())
VDX_ON_DEMAND(Avformat, int, avformat_alloc_output_context2,
              (AVFormatContext * *ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename),
              (ctx, oformat, format_name, filename))
VDX_ON_DEMAND(Avformat, void, avformat_close_input, (AVFormatContext * *s), (s))
VDX_ON_DEMAND(Avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary **options), (ic, options))
VDX_ON_DEMAND(Avformat, void, avformat_free_context, (AVFormatContext * s), (s))
VDX_ON_DEMAND(Avformat, AVStream *, avformat_new_stream, (AVFormatContext * s, const AVCodec *c), (s, c))
VDX_ON_DEMAND(Avformat, int, avformat_open_input,
              (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt, AVDictionary **options),
              (ps, url, fmt, options))
VDX_ON_DEMAND(Avformat, int, avformat_seek_file,
              (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),
              (s, stream_index, min_ts, ts, max_ts, flags))
VDX_ON_DEMAND(Avformat, unsigned, avformat_version, (void), ())
VDX_ON_DEMAND(Avformat, int, avformat_write_header, (AVFormatContext * s, AVDictionary **options), (s, options))
VDX_ON_DEMAND(Avformat, int, avio_closep, (AVIOContext * *s), (s))
VDX_ON_DEMAND(Avformat, int, avio_open, (AVIOContext * *s, const char *url, int flags), (s, url, flags))

// libavdevice
VDX_ON_DEMAND(Avdevice, void, avdevice_free_list_devices, (AVDeviceInfoList * *device_list), (device_list))
VDX_ON_DEMAND(Avdevice, int, avdevice_list_input_sources,
              (const AVInputFormat *device, const char *device_name, AVDictionary *device_options,
               AVDeviceInfoList **device_list),
              (device, device_name, device_options, device_list))
VDX_ON_DEMAND(Avdevice, void, avdevice_register_all, (void), ())
