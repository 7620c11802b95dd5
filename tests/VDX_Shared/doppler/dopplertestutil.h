#pragma once

#include "plugin/framebgra.h"
#include "storage/configmap.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <opencv2/core.hpp>

namespace doppler_test {

// A black BGRA frame whose pixels the tests paint one by one. The matrix is a
// view into a wider one, so its rows are padded: the tracker must step by the
// stride, not by the width.
struct Canvas
{
    cv::Mat storage;
    cv::Mat mat;

    Canvas(int width, int height)
        : storage(height, width + 13, CV_8UC4, cv::Scalar(0, 0, 0, 255)), mat(storage(cv::Rect(0, 0, width, height)))
    {}

    void set(int x, int y, int grey)
    {
        if (x < 0 || y < 0 || x >= mat.cols || y >= mat.rows)
            qFatal("painting outside the canvas at %d, %d", x, y);
        mat.at<cv::Vec4b>(y, x) = cv::Vec4b(grey, grey, grey, 255);
    }

    ImageBGRA image() const
    {
        return ImageBGRA(reinterpret_cast<int *>(mat.data), cv::Size(mat.cols, mat.rows), int(mat.step[0]));
    }
};

inline ImageBGRA viewOf(const cv::Mat &m)
{
    return ImageBGRA(reinterpret_cast<int *>(m.data), cv::Size(m.cols, m.rows), int(m.step[0]));
}

// Replaces the configuration switches for the rest of the test run.
inline void setSwitches(const QVariantMap &switches)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(QJsonObject::fromVariantMap(switches)).toJson());
    f.close();
    vdx::loadConfigFile(path);
}

} // namespace doppler_test
