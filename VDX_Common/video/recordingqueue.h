#pragma once

#include "vdxcommon_global.h"

#include <QtGui/QImage>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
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
    using FrameJob = std::function<void(const cv::Mat &frame, double timestamp)>;
    using CloseJob = std::function<void()>;

    explicit RecordingQueue(FrameJob encode, std::size_t maxBytes = kDefaultMaxBytes);
    ~RecordingQueue(); // drains what is queued, then stops its thread

    RecordingQueue(const RecordingQueue &) = delete;
    RecordingQueue &operator=(const RecordingQueue &) = delete;

    // Copies the frame into the queue; false when it was dropped.
    bool push(const cv::Mat &frame, double timestamp);
    // Holds the picture instead of copying it, for a source that leaves the
    // pixels of a picture it handed over as they are (a QImage detaches
    // before it is written to while shared). The encoder reads an ARGB32
    // picture's own pixels; any other is converted on the queue's thread as
    // convertToFormat(QImage::Format_ARGB32) would. It takes the budget of
    // the 32-bit frame the encoder reads, as a copied frame does.
    bool push(const QImage &picture, double timestamp);
    // Runs `job` on the queue's thread once the frames queued so far are done.
    void close(CloseJob job);
    // Blocks until everything queued so far has been processed.
    void drain();
    // Makes `count` buffers for frames like `like` ready on a thread of its
    // own, beside the encoding; the hand-overs that follow then copy into
    // memory that is already there. Does not wait; push() calls it whenever
    // the kept buffers run low, a recording's first frame included. Called
    // by the source's thread only.
    void reserve(const cv::Mat &like, int count);

    // Frames dropped since the last close job ran.
    int dropped() const;

    // Buffers made ready when a recording's first frame is known: a quarter
    // second of encoder stalls at 30 fps without fresh memory.
    static constexpr int kReadyFrames = 8;

    // About one second of 1080p BGRA at 30 fps before a frame is dropped.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(256) << 20;

private:
    struct MemoryDeleter
    {
        void operator()(void *data) const;
    };
    // One frame's memory, owned by the queue; the encoder only ever sees it
    // through a header for the length of one call.
    struct Buffer
    {
        std::unique_ptr<void, MemoryDeleter> data;
        cv::Size size;
        int type = 0;

        std::size_t bytes() const;
        cv::Mat mat() const;
        bool fits(cv::Size like, int likeType) const;
    };
    struct Job
    {
        Buffer frame;
        QImage picture;        // held, in place of `frame`
        std::size_t bytes = 0; // of the budget
        double timestamp = 0.0;
        CloseJob close;
    };

    void run();
    bool admit(std::size_t bytes);
    void enqueue(Job &&job);
    cv::Mat encoderFrame(const Job &job, QImage &converted);
    Buffer takeBuffer(const cv::Mat &like, bool *runningLow);
    static Buffer newBuffer(cv::Size size, int type);
    bool hasRoomFor(std::size_t bytes) const;
    void keepBuffer(Buffer &&buffer);
    void makeReady(cv::Size size, int type, std::size_t count, unsigned generation);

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
    // Buffers of encoded frames, kept for the next frames of the same size
    // for as long as the queued and the kept stay within the budget: a fresh
    // buffer costs the source's thread its page faults, and one given back
    // costs every thread of the process its unmapping.
    std::vector<Buffer> m_free;
    std::size_t m_freeBytes = 0;
    // Counts the close jobs: buffers made ready for a file already closed
    // are not kept.
    unsigned m_generation = 0;
    // Where the queue's thread converts held pictures that are not ARGB32.
    cv::Mat m_converted;
    std::atomic<bool> m_reserving{false};
    std::thread m_reserver; // touched by the source's thread only
    std::thread m_thread;
};
