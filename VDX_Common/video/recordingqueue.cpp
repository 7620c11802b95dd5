#include "video/recordingqueue.h"

#include <QtCore/QDebug>

#include <utility>

RecordingQueue::RecordingQueue(FrameJob encode, std::size_t maxBytes)
    : m_encode(std::move(encode))
    , m_maxBytes(maxBytes)
    , m_thread([this]() { run(); })
{
}

RecordingQueue::~RecordingQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool RecordingQueue::push(const cv::Mat& frame, double timestamp)
{
    const std::size_t bytes = frame.total() * frame.elemSize();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A frame larger than the whole budget still goes through when nothing waits.
        if (m_bytes > 0 && m_bytes + bytes > m_maxBytes) {
            if (m_dropped++ == 0)
                qWarning() << "The recorder is behind the live source; frames are being dropped";
            return false;
        }
        m_bytes += bytes;
    }
    // The source reuses its buffer, so the queue keeps its own copy; the copy
    // is made outside the lock so that the encoding thread never waits on it.
    Job job{frame.clone(), timestamp, {}};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void RecordingQueue::close(CloseJob job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{cv::Mat(), 0.0, std::move(job)});
    }
    m_wake.notify_one();
}

void RecordingQueue::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this]() { return m_jobs.empty() && !m_busy; });
}

int RecordingQueue::dropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

void RecordingQueue::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this]() { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            // Stopping with nothing left: every queued frame was encoded.
            m_idle.notify_all();
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        const std::size_t bytes = job.frame.total() * job.frame.elemSize();
        int dropped = 0;
        if (job.close) {
            dropped = m_dropped;
            m_dropped = 0;
        }
        lock.unlock();
        if (job.close) {
            if (dropped > 0)
                qWarning() << "The recording lost" << dropped << "frames the encoder could not keep up with";
            job.close();
        } else {
            m_encode(job.frame, job.timestamp);
        }
        job = Job();
        lock.lock();
        m_bytes -= bytes;
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
