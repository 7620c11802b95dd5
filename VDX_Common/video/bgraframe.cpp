#include "video/bgraframe.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vdx {

namespace {

// A grey row as opaque grey pixels, qRgb(g, g, g) each. The compiler keeps
// the plain loop at one pixel a step, three times as long as the memory
// takes, and the live 8-bit image is converted for display on the GUI
// thread with every frame: sixteen pixels are spread at a time where SSE2 is.
void greyRow(const uchar *in, QRgb *out, int width)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi8(char(0xff));
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        // g g per pixel, then g 0xff: interleaved they are B, G, R, A.
        const __m128i gg0 = _mm_unpacklo_epi8(g, g);
        const __m128i gg1 = _mm_unpackhi_epi8(g, g);
        const __m128i ga0 = _mm_unpacklo_epi8(g, opaque);
        const __m128i ga1 = _mm_unpackhi_epi8(g, opaque);
        auto *o = reinterpret_cast<__m128i *>(out + x);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(gg0, ga0));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(gg0, ga0));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(gg1, ga1));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(gg1, ga1));
    }
#endif
    for (; x < width; ++x)
        out[x] = qRgb(in[x], in[x], in[x]);
}

} // namespace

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
        for (int y = 0; y < picture.height(); ++y)
            greyRow(picture.constScanLine(y), reinterpret_cast<QRgb *>(dst + y * stride), w);
        return true;
    default: return false;
    }
}

} // namespace vdx
