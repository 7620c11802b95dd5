#pragma once

#include "vdxcommon_global.h"

#include <opencv2/core.hpp>

// A view on 32-bit BGRA pixels (one int per pixel: B, G, R, A) that does not
// own them. `stride` is the distance between rows in bytes, so rows that are
// longer than the picture are never read as pixels.
struct VDX_COMMON_EXPORT ImageBGRA
{
    ImageBGRA() = default;
    ImageBGRA(int *data, const cv::Size &size) : data(data), size(size), stride(size.width * 4) {}
    ImageBGRA(int *data, const cv::Size &size, int stride) : data(data), size(size), stride(stride) {}
    ImageBGRA(const ImageBGRA &) = default;
    ImageBGRA(ImageBGRA &&) = default;
    ImageBGRA &operator=(const ImageBGRA &) = default;
    ImageBGRA &operator=(ImageBGRA &&) = default;

    void reset()
    {
        data = nullptr;
        size = cv::Size(0, 0);
        stride = 0;
    }

    int *data = nullptr;
    cv::Size size = cv::Size(0, 0);
    int stride = 0;
};

// One frame as the analysis code sees it.
struct VDX_COMMON_EXPORT VideoFrameBGRA
{
    VideoFrameBGRA() = default;
    VideoFrameBGRA(const VideoFrameBGRA &) = default;
    VideoFrameBGRA(VideoFrameBGRA &&) = default;
    VideoFrameBGRA &operator=(const VideoFrameBGRA &) = default;
    VideoFrameBGRA &operator=(VideoFrameBGRA &&) = default;

    double timestamp() const { return m_timestamp; }
    bool isValid() const { return m_valid; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }
    void setValid(bool valid) { m_valid = valid; }

    ImageBGRA image;

private:
    double m_timestamp = 0;
    bool m_valid = false;
};
