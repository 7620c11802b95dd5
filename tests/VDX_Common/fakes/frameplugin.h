#pragma once

// An analysis plug-in that notes every frame it is handed: the number the
// test pictures carry, the time, the thread, a marker pixel; it can paint a
// box into the frame as the real plug-ins paint their overlays.

#include "testplugin.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRect>

#include <mutex>
#include <thread>
#include <vector>

struct SeenFrame
{
    int number = -1;
    double seconds = 0.0;
    int width = 0;
    int height = 0;
    int type = 0;
    cv::Vec4b marker; // B, G, R, A of the marker pixel
    std::thread::id thread;
    qint64 arrivalNs = 0;
};

class FramePlugin : public TestPlugin
{
public:
    // Pictures carry their number in ten blocks of 16 pixels along the top
    // rows: a white block is a set bit, the leftmost the lowest.
    static int frameNumber(const cv::Mat &bgra)
    {
        if (bgra.type() != CV_8UC4 || bgra.cols < 160 || bgra.rows < 12)
            return -1;
        int n = 0;
        for (int bit = 0; bit < 10; ++bit)
            if (bgra.at<cv::Vec4b>(10, bit * 16 + 8)[1] > 128)
                n |= 1 << bit;
        return n;
    }

    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override
    {
        SeenFrame f;
        f.number = frameNumber(img);
        f.seconds = timestamp;
        f.width = img.cols;
        f.height = img.rows;
        f.type = img.type();
        if (img.type() == CV_8UC4 && markerAt.x() < img.cols && markerAt.y() < img.rows)
            f.marker = img.at<cv::Vec4b>(markerAt.y(), markerAt.x());
        f.thread = std::this_thread::get_id();
        f.arrivalNs = clock.isValid() ? clock.nsecsElapsed() : 0;
        valid = valid && bValid;
        if (!paintBox.isEmpty())
            img(cv::Rect(paintBox.x(), paintBox.y(), paintBox.width(), paintBox.height()))
                .setTo(cv::Scalar(0, 0, 255, 255));
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(f);
        if (keepLastFrame)
            img.copyTo(m_lastFrame);
    }

    cv::Mat lastFrame() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastFrame.clone();
    }

    std::vector<SeenFrame> seen() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return int(m_seen.size());
    }
    SeenFrame last() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen.empty() ? SeenFrame() : m_seen.back();
    }
    std::vector<int> numbers() const
    {
        std::vector<int> n;
        for (const SeenFrame &f : seen())
            n.push_back(f.number);
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.clear();
    }

    QPoint markerAt{10, 100};
    QRect paintBox;      // painted red into every frame when not empty
    QElapsedTimer clock; // arrival times are taken from it when started
    bool valid = true;   // every validity flag handed in was true
    bool keepLastFrame = false;

private:
    mutable std::mutex m_lock;
    std::vector<SeenFrame> m_seen;
    cv::Mat m_lastFrame;
};
