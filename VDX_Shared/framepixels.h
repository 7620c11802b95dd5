#pragma once

#include "plugin/framebgra.h"

#include <cstdint>

// Byte access to the pixels of an ImageBGRA view for the trackers. Rows are
// addressed through the view's stride, so a frame whose rows are padded is read
// correctly; every caller checks bounds before it reads.
namespace vdx::frame {

inline bool isUsable(const ImageBGRA &image)
{
    return image.data != nullptr && image.size.width > 0 && image.size.height > 0
           && image.stride >= image.size.width * 4;
}

inline bool contains(const ImageBGRA &image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.size.width && y < image.size.height;
}

inline const std::uint8_t *row(const ImageBGRA &image, int y)
{
    return reinterpret_cast<const std::uint8_t *>(image.data) + std::ptrdiff_t(y) * image.stride;
}

// The red byte, which is the grey level of a B-mode or spectral frame.
inline int red(const ImageBGRA &image, int x, int y)
{
    return row(image, y)[std::ptrdiff_t(x) * 4 + 2];
}

inline int green(const ImageBGRA &image, int x, int y)
{
    return row(image, y)[std::ptrdiff_t(x) * 4 + 1];
}

} // namespace vdx::frame
