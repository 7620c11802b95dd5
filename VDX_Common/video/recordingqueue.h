#pragma once

#include "vdxcommon_global.h"

#include <opencv2/core.hpp>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Hands live frames from the source's thread to a thread of their own that
// encodes them, so codec stalls never reach the live path. The queue is
// bounded by bytes: when the encoder falls that far behind, a frame is dropped
// (counted and logged) rather than the source held up. A close job runs after
// every frame queued before it, so a file is finalised whole.
class VDX_COMMON_EXPORT RecordingQueue
{
public:
    using FrameJob = std::function<void(const cv::Mat& frame, double timestamp)>;
    using CloseJob = std::function<void()>;

    explicit RecordingQueue(FrameJob encode, std::size_t maxBytes = kDefaultMaxBytes);
    ~RecordingQueue();  // drains what is queued, then stops its thread

    RecordingQueue(const RecordingQueue&) = delete;
    RecordingQueue& operator=(const RecordingQueue&) = delete;

    // Copies the frame into the queue; false when it was dropped.
    bool push(const cv::Mat& frame, double timestamp);
    // Runs `job` on the queue's thread once the frames queued so far are done.
    void close(CloseJob job);
    // Blocks until everything queued so far has been processed.
    void drain();

    // Frames dropped since the last close job ran.
    int dropped() const;

    // About one second of 1080p BGRA at 30 fps before a frame is dropped.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(256) << 20;

private:
    struct Job
    {
        cv::Mat frame;
        double timestamp = 0.0;
        CloseJob close;
    };

    void run();
    cv::Mat takeBuffer(const cv::Mat& like);
    void keepBuffer(cv::Mat&& buffer);

    FrameJob m_encode;
    const std::size_t m_maxBytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::size_t m_bytes = 0;
    bool m_busy = false;
    bool m_stop = false;
    int m_dropped = 0;
    // Buffers of encoded frames, kept for the next frames of the same size:
    // a fresh buffer per frame costs the source's thread its page faults and
    // every thread of the process the unmapping of the old one.
    std::vector<cv::Mat> m_free;
    std::thread m_thread;
};
