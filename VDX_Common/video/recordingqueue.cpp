#include "video/recordingqueue.h"

#include <QtCore/QDebug>

#include <cerrno>
#include <utility>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The encoding thread, and the codec's threads it starts, yield to the live
// source when the processors are busy: the source's hand-over is what must
// not wait, while the queue absorbs an encoder that falls behind for a while.
constexpr int kEncoderNice = 5;

void yieldToTheLiveSource()
{
#ifdef __linux__
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, nice + kEncoderNice);
#endif
}

} // namespace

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
    Job job{takeBuffer(frame), timestamp, {}};
    frame.copyTo(job.frame);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

cv::Mat RecordingQueue::takeBuffer(const cv::Mat& like)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->size() == like.size() && it->type() == like.type()) {
                cv::Mat buffer = std::move(*it);
                m_free.erase(it);
                return buffer;
            }
        }
    }
    return cv::Mat(like.size(), like.type());
}

// Under m_mutex. Keeps as many buffers as a few frames of the newest size.
void RecordingQueue::keepBuffer(cv::Mat&& buffer)
{
    constexpr std::size_t kKept = 4;
    // A buffer the encoder still shares is left to it.
    if (buffer.empty() || !buffer.isContinuous() || !buffer.u || buffer.u->refcount != 1)
        return;
    if (!m_free.empty() && (m_free.front().size() != buffer.size() || m_free.front().type() != buffer.type()))
        m_free.clear();
    if (m_free.size() < kKept)
        m_free.push_back(std::move(buffer));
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
    yieldToTheLiveSource();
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
        job.close = nullptr;
        lock.lock();
        keepBuffer(std::move(job.frame));
        m_bytes -= bytes;
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
