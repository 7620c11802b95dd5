#include "video/bgraframe.h"

#include <cstring>

namespace vdx {

bool writesArgb32(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 || format == QImage::Format_Grayscale8;
}

bool writeArgb32(const QImage &picture, uchar *dst, qsizetype stride)
{
    const int w = picture.width();
    switch (picture.format()) {
    case QImage::Format_ARGB32:
        // Rows that follow each other in both go in one piece. Row by row,
        // the C library moves a row of a few kilobytes by `rep movsb`, which
        // on an EPYC takes three times as long when the rows it writes lie
        // 1 to 31 bytes further into their pages than those it reads (2 ms
        // instead of 0.5 for a 720p frame, 5 instead of 1 at 1080p); a whole
        // frame, larger than the processor's own cache, goes by vector
        // moves, as fast at any offset.
        if (stride == qsizetype(w) * 4 && picture.bytesPerLine() == stride) {
            std::memcpy(dst, picture.constBits(), std::size_t(picture.sizeInBytes()));
            return true;
        }
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(dst + y * stride, picture.constScanLine(y), std::size_t(w) * 4);
        return true;
    case QImage::Format_RGB32:
        for (int y = 0; y < picture.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(dst + y * stride);
            for (int x = 0; x < w; ++x)
                out[x] = in[x] | 0xff000000u;
        }
        return true;
    case QImage::Format_Grayscale8:
        for (int y = 0; y < picture.height(); ++y) {
            const uchar *in = picture.constScanLine(y);
            auto *out = reinterpret_cast<QRgb *>(dst + y * stride);
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(in[x], in[x], in[x]);
        }
        return true;
    default: return false;
    }
}

} // namespace vdx
