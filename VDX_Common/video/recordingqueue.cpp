#include "video/recordingqueue.h"

#include "video/bgraframe.h"
#include "video/framememory.h"

#include <QtCore/QDebug>

#include <cerrno>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The encoding thread, and the codec's threads it starts, yield to the live
// source when the processors are busy: the source's hand-over is what must
// not wait, while the queue absorbs an encoder that falls behind for a while.
// As batch threads they also never take the processor from the source when
// its hand-over wakes them: otherwise every hand-over was cut off at its
// wake-up of the queue and waited for the codec's threads.
constexpr int kEncoderNice = 5;

// Kept buffers below which more are made ahead of the hand-overs.
constexpr std::size_t kLowWater = 3;

void yieldToTheLiveSource()
{
#ifdef __linux__
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, nice + kEncoderNice);
    sched_param batch{};
    batch.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
}

} // namespace

RecordingQueue::RecordingQueue(FrameJob encode, std::size_t maxBytes)
    : m_encode(std::move(encode)), m_maxBytes(maxBytes), m_thread([this]() { run(); })
{}

RecordingQueue::~RecordingQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_reserver.joinable())
        m_reserver.join();
    m_thread.join();
}

void RecordingQueue::MemoryDeleter::operator()(void *data) const
{
    vdx::freeFrameMemory(data);
}

std::size_t RecordingQueue::Buffer::bytes() const
{
    return data ? size.area() * CV_ELEM_SIZE(type) : 0;
}

cv::Mat RecordingQueue::Buffer::mat() const
{
    return data ? cv::Mat(size, type, data.get()) : cv::Mat();
}

bool RecordingQueue::Buffer::fits(cv::Size like, int likeType) const
{
    return data && size == like && type == likeType;
}

// Takes `bytes` of the budget for a frame; false, counted and told once,
// when the encoder is that far behind. A frame larger than the whole budget
// still goes through when nothing waits.
bool RecordingQueue::admit(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bytes > 0 && m_bytes + bytes > m_maxBytes) {
        if (m_dropped++ == 0)
            qWarning() << "The recorder is behind the live source; frames are being dropped";
        return false;
    }
    m_bytes += bytes;
    return true;
}

void RecordingQueue::enqueue(Job &&job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool RecordingQueue::push(const cv::Mat &frame, double timestamp)
{
    if (frame.empty()) {
        // Nothing to copy; the encoder reports what it makes of it.
        enqueue(Job{Buffer(), QImage(), 0, timestamp, {}});
        return true;
    }
    const std::size_t bytes = frame.total() * frame.elemSize();
    if (!admit(bytes))
        return false;
    // The source reuses its buffer, so the queue keeps its own copy; the copy
    // is made outside the lock so that the encoding thread never waits on it.
    bool runningLow = false;
    Job job{takeBuffer(frame, &runningLow), QImage(), bytes, timestamp, {}};
    // The encoder is behind: more buffers are made beside it before the
    // hand-overs would have to make them.
    if (runningLow)
        reserve(frame, kReadyFrames);
    if (!job.frame.data) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes -= bytes;
        if (m_dropped++ == 0)
            qWarning() << "No memory for a recorded frame; frames are being dropped";
        return false;
    }
    cv::Mat copy = job.frame.mat();
    frame.copyTo(copy);
    enqueue(std::move(job));
    return true;
}

bool RecordingQueue::push(const QImage &picture, double timestamp)
{
    if (picture.isNull()) {
        enqueue(Job{Buffer(), QImage(), 0, timestamp, {}});
        return true;
    }
    const std::size_t bytes = std::size_t(picture.width()) * std::size_t(picture.height()) * 4;
    if (!admit(bytes))
        return false;
    enqueue(Job{Buffer(), picture, bytes, timestamp, {}});
    return true;
}

// On the queue's thread: the 32-bit frame the encoder reads for `job`;
// `converted` keeps a converted picture's pixels for as long as it is read.
cv::Mat RecordingQueue::encoderFrame(const Job &job, QImage &converted)
{
    const QImage &picture = job.picture;
    if (picture.isNull())
        return job.frame.mat();
    const int w = picture.width();
    const int h = picture.height();
    if (picture.format() == QImage::Format_ARGB32)
        return cv::Mat(h, w, CV_8UC4, const_cast<uchar *>(picture.constBits()), std::size_t(picture.bytesPerLine()));
    if (vdx::writesArgb32(picture.format())) {
        m_converted.create(h, w, CV_8UC4);
        vdx::writeArgb32(picture, m_converted.data, qsizetype(m_converted.step[0]));
        return m_converted;
    }
    converted = picture.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull())
        return cv::Mat();
    return cv::Mat(h, w, CV_8UC4, const_cast<uchar *>(converted.constBits()), std::size_t(converted.bytesPerLine()));
}

void RecordingQueue::reserve(const cv::Mat &like, int count)
{
    if (like.empty() || count <= 0)
        return;
    // One at a time; a finished one is joined at once.
    if (m_reserving.exchange(true))
        return;
    if (m_reserver.joinable())
        m_reserver.join();
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }
    m_reserver = std::thread([this, size = like.size(), type = like.type(), count, generation]() {
        yieldToTheLiveSource();
        makeReady(size, type, std::size_t(count), generation);
        m_reserving = false;
    });
}

RecordingQueue::Buffer RecordingQueue::newBuffer(cv::Size size, int type)
{
    Buffer buffer;
    buffer.size = size;
    buffer.type = type;
    buffer.data.reset(vdx::allocateFrameMemory(std::size_t(size.area()) * CV_ELEM_SIZE(type)));
    return buffer;
}

// `runningLow`: few kept buffers are left and the budget has room for more.
RecordingQueue::Buffer RecordingQueue::takeBuffer(const cv::Mat &like, bool *runningLow)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Buffer buffer;
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->fits(like.size(), like.type())) {
                buffer = std::move(*it);
                m_free.erase(it);
                m_freeBytes -= buffer.bytes();
                break;
            }
        }
        *runningLow = m_free.size() < kLowWater && hasRoomFor(like.total() * like.elemSize());
        if (buffer.data)
            return buffer;
    }
    return newBuffer(like.size(), like.type());
}

// Under m_mutex: whether one more buffer keeps the queued and the kept
// frames within the budget.
bool RecordingQueue::hasRoomFor(std::size_t bytes) const
{
    return m_bytes + m_freeBytes + bytes <= m_maxBytes;
}

// Under m_mutex.
void RecordingQueue::keepBuffer(Buffer &&buffer)
{
    if (!buffer.data)
        return;
    if (!m_free.empty() && (m_free.front().size != buffer.size || m_free.front().type != buffer.type)) {
        m_free.clear();
        m_freeBytes = 0;
    }
    if (!hasRoomFor(buffer.bytes()))
        return;
    m_freeBytes += buffer.bytes();
    m_free.push_back(std::move(buffer));
}

// One buffer at a time, so that a hand-over meanwhile already finds the
// first ones.
void RecordingQueue::makeReady(cv::Size size, int type, std::size_t count, unsigned generation)
{
    const std::size_t bytes = std::size_t(size.area()) * CV_ELEM_SIZE(type);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::size_t ready = 0;
            for (const Buffer &b : m_free)
                ready += b.fits(size, type) ? 1 : 0;
            // A buffer the budget would not keep is not made.
            if (ready >= count || m_stop || m_generation != generation || !hasRoomFor(bytes))
                return;
        }
        Buffer buffer = newBuffer(size, type);
        if (!buffer.data)
            return;
        vdx::prefaultFrameMemory(buffer.data.get(), buffer.bytes());
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_generation != generation)
            return;
        const std::size_t before = m_freeBytes;
        keepBuffer(std::move(buffer));
        if (m_freeBytes == before)
            return; // the budget is taken
    }
}

void RecordingQueue::close(CloseJob job)
{
    enqueue(Job{Buffer(), QImage(), 0, 0.0, std::move(job)});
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
        const bool frame = !job.close;
        const std::size_t bytes = job.bytes;
        int dropped = 0;
        if (job.close) {
            dropped = m_dropped;
            m_dropped = 0;
            // A file is done: the memory kept for its frames goes back.
            m_free.clear();
            m_freeBytes = 0;
            m_converted.release();
            ++m_generation;
        }
        lock.unlock();
        if (job.close) {
            if (dropped > 0)
                qWarning() << "The recording lost" << dropped << "frames the encoder could not keep up with";
            job.close();
        } else {
            QImage converted;
            m_encode(encoderFrame(job, converted), job.timestamp);
        }
        job.close = nullptr;
        // Let go once encoded: a source that writes its next frame into the
        // same picture copies it first while it is still held.
        job.picture = QImage();
        lock.lock();
        m_bytes -= bytes;
        if (frame)
            keepBuffer(std::move(job.frame));
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
