#pragma once

#include "clipmeasure.h"

#include <opencv2/core.hpp>

#include <functional>

namespace {

// A frame painted from a grey function, stored in a wider matrix so that its
// rows are padded.
struct Picture
{
    cv::Mat storage;
    cv::Mat mat;

    Picture(int width, int height, const std::function<int(int, int)> &grey)
        : storage(height, width + 24, CV_8UC4, cv::Scalar(0, 0, 0, 255)), mat(storage(cv::Rect(8, 0, width, height)))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int g = grey(x, y);
                mat.at<cv::Vec4b>(y, x) = cv::Vec4b(g, g, g, 255);
            }
    }
    ImageBGRA image() const { return phantom::viewOf(mat); }
};

// Layers of a level vessel painted by rows: near adventitia 185..209, near IM
// 210..216 (MA at 210, or at nearMA), lumen, far IM 263..269 (LI at 263), far adventitia
// 270..289 (MA at 270). Edge rows hold the mean of their two neighbours, so
// every border is a single response peak.
int levelVessel(int y, int farLI = 263, int farMA = 270, int nearMA = 210)
{
    auto layer = [&](double v) {
        if (v < nearMA - 25)
            return 80;
        if (v < nearMA)
            return 225;
        if (v < nearMA + 7)
            return 105;
        if (v < farLI)
            return 12;
        if (v < farMA)
            return 105;
        if (v < 290)
            return 225;
        return 80;
    };
    return (layer(y - 0.25) + layer(y + 0.25)) / 2;
}

inline Picture vesselPicture(int nearMA)
{
    return Picture(640, 480, [nearMA](int, int y) { return levelVessel(y, 263, 270, nearMA); });
}

} // namespace
