// The player's own thread: opens the media, paces and hands on the frames,
// and takes up the requests of the other threads in order.

#include "player_p.h"

#include <QtCore/QDebug>

#include <cmath>

namespace mdk {

namespace {

// A frame later than this behind its time restarts the clock, so playback
// after a stall goes on at its pace instead of rushing to catch up.
constexpr auto kMaxLateness = std::chrono::milliseconds(250);

// Copies the callback under the lock and calls it after releasing the lock, so a callback may
// replace callbacks without a deadlock. An empty slot gives R{}; for the frame callback that is 0,
// which lets the frame be drawn.
template<typename F, typename... Args>
auto call(std::mutex& lock, const F& slot, Args&&... args)
{
    F copy;
    {
        std::lock_guard<std::mutex> guard(lock);
        copy = slot;
    }
    using R = decltype(copy(std::forward<Args>(args)...));
    if (!copy) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return copy(std::forward<Args>(args)...);
}

} // namespace

Player::Impl::Impl()
{
    m_thread = std::thread([this] { run(); });
}

// The abort flag breaks off a blocking open or read that would hold up the join. Because of the
// join, a player must not be destroyed from one of its own callbacks.
Player::Impl::~Impl()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_abort = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Player::Impl::applyState(State state)
{
    if (m_state.exchange(int(state)) != int(state))
        call(m_callbackLock, m_stateCallback, state);
}

// Reports only changes; the result of the callback is not used. m_lock must be free here, since a
// callback may call setState or seek, which take it.
void Player::Impl::setStatus(int status)
{
    const int old = m_status.exchange(status);
    if (old != status)
        call(m_callbackLock, m_statusCallback, old, status);
}

// Condition of every wait in run. A new kind of request has to be added here, or the thread would
// sleep through it.
bool Player::Impl::commandPending() const
{
    return m_quit || m_stops != m_stopsDone || int(m_target) != m_state.load() || !m_seeks.empty();
}

void Player::Impl::stopMedia(std::unique_lock<std::mutex>& lock)
{
    // One pass answers all stops counted so far. The flag is cleared under the same lock, so a
    // stop arriving later sets it again and is not lost.
    m_stopsDone = m_stops;
    m_abort = false;
    std::deque<SeekRequest> dropped;
    dropped.swap(m_seeks);
    const bool hadMedia = m_media != nullptr;
    const bool ended = m_atEnd;
    lock.unlock();
    m_media.reset();
    m_haveNext = false;
    m_next = VideoFrame();
    m_atEnd = false;
    m_preroll = false;
    for (const SeekRequest& r : dropped)
        if (r.done)
            r.done(-1);
    if (hadMedia && m_status.load() >= 0)
        setStatus(Unloaded | (ended ? End : 0));
    applyState(State::Stopped);
    lock.lock();
}

void Player::Impl::openMedia(std::unique_lock<std::mutex>& lock)
{
    const std::string url = m_url;
    const uint64_t stops = m_stops;
    lock.unlock();
    setStatus(Loading);
    std::string error;
    Source source;
    auto media = std::make_unique<Media>(&m_abort);
    bool ok = parseSource(url, source, error) && media->open(source, error);
    lock.lock();
    if (m_quit || m_stops != stops) {
        // Stopped while opening: the stop branch reports it.
        lock.unlock();
        media.reset();
        setStatus(Unloaded);
        lock.lock();
        return;
    }
    if (!ok) {
        m_target = State::Stopped;
        m_info = MediaInfo();
        lock.unlock();
        qWarning().noquote() << "mediakit:" << QString::fromStdString(error);
        setStatus(Invalid);
        lock.lock();
        return;
    }
    m_info = media->info();
    m_media = std::move(media);
    m_haveNext = false;
    m_atEnd = false;
    // Makes run show the first frame even when the media is opened paused.
    m_preroll = true;
    m_anchored = false;
    m_position = 0;
    const State target = m_target;
    lock.unlock();
    setStatus(Loaded | Prepared | Buffered);
    applyState(target);
    lock.lock();
}

void Player::Impl::reachEnd()
{
    m_atEnd = true;
    m_haveNext = false;
    setStatus((m_status.load() & ~Seeking) | End);
    std::lock_guard<std::mutex> lock(m_lock);
    // Uses the same counter as a stop by the caller, so the next pass of run closes the media.
    // With continue_at_end at "1" the state stays and run waits for a seek or another command.
    if (stopsAtEnd()) {
        m_target = State::Stopped;
        ++m_stops;
    }
}

void Player::Impl::lookAhead(std::unique_lock<std::mutex>& lock)
{
    if (!m_media || m_atEnd || m_haveNext || m_quit || m_stops != m_stopsDone)
        return;
    // Also while paused: one frame ahead tells where the media ends.
    lock.unlock();
    const int r = m_media->next(m_next);
    if (r == 0)
        reachEnd();
    lock.lock();
    // An interrupted read (-1) gives no frame but does not count as the end either; the pending
    // stop or quit is taken up next.
    m_haveNext = r > 0;
}

bool Player::Impl::stopsAtEnd() const
{
    const auto it = m_properties.find("continue_at_end");
    return it == m_properties.end() || it->second != "1";
}

Player::Impl::Clock::time_point Player::Impl::dueTime(const VideoFrame& frame)
{
    const auto now = Clock::now();
    const double ms = frame.timestamp() * 1000.0;
    float rate = m_rate.load();
    if (!(rate > 0.f))
        rate = 1.f;
    // With the anchor at 1000 ms and a rate of 2, a frame at 1080 ms is due 40 ms after the anchor
    // time. A frame that lies before the anchor, or is later than kMaxLateness, becomes the new
    // anchor and is due now.
    if (m_anchored && ms >= m_anchorMs) {
        const auto due = m_anchorTime
                         + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::milli>((ms - m_anchorMs) / rate));
        if (due + kMaxLateness >= now)
            return due;
    }
    m_anchored = true;
    m_anchorTime = now;
    m_anchorMs = ms;
    return now;
}

void Player::Impl::present(VideoFrame frame)
{
    // Taken before the callback, so a frame replaced there does not move the position. A negative
    // result or an invalid frame skips both the drawing and the render callback.
    const int64_t ms = int64_t(std::llround(frame.timestamp() * 1000.0));
    m_position = ms;
    if (m_media)
        m_buffered = m_media->readAheadMs(ms);
    const int result = call(m_callbackLock, m_frameCallback, frame, 0);
    if (result >= 0 && frame.isValid()) {
        if (frame.format() == PixelFormat::BGRA)
            m_renderer.setFrame(frame);
        else if (VideoFrame bgra = frame.to(PixelFormat::BGRA))
            m_renderer.setFrame(bgra);
        call(m_callbackLock, m_renderCallback, nullptr);
    }
}

void Player::Impl::seek(const SeekRequest& request)
{
    if (!m_media) {
        if (request.done)
            request.done(-1);
        return;
    }
    const int status = m_status.load();
    setStatus((status & ~End) | Seeking);
    const double d = m_media->frameDurationMs();
    const double current = double(m_position.load());
    const bool frames = request.flags & Frame;
    const bool relative = request.flags & FromNow;
    bool nextOnly = false;
    double threshold = 0.0;
    // Frames are picked by index: the frame nearest to a time, the target
    // frame of a frame count. The threshold lies half a frame before it.
    if (frames && relative && request.position == 1) {
        // A single step forward needs no repositioning: the frame read ahead is the one wanted.
        nextOnly = true;
    } else if (frames) {
        double index = double(request.position);
        if (relative)
            index += std::floor(current / d + 0.5);
        // At 40 ms per frame, index 10 gives 380, so the frame at 400 ms is the first to pass.
        // Index 0 gives -20, which seekTo raises to 0.
        threshold = (std::max(0.0, index) - 0.5) * d;
    } else {
        const double t = std::max(0.0, relative ? current + double(request.position)
                                                : double(request.position));
        // At 40 ms per frame, a time of 90 ms is nearest to index 2, which gives a threshold of 60
        // and picks the frame at 80 ms.
        threshold = (std::floor(t / d + 0.5) - 0.5) * d;
    }

    VideoFrame found;
    if (!m_media->seekable()) {
        // A live source has no past; the seek only reports where it is.
    } else if (nextOnly) {
        if (m_haveNext) {
            found = std::move(m_next);
            m_haveNext = false;
        } else if (!m_atEnd && m_media->next(found) <= 0) {
            found = VideoFrame();
        }
    } else if (m_media->seekTo(threshold)) {
        m_haveNext = false;
        m_atEnd = false;
        VideoFrame frame;
        while (m_media->next(frame) > 0) {
            // Remembered on each pass, so a target past the end shows the last frame decoded.
            found = frame;
            if (frame.timestamp() * 1000.0 >= threshold)
                break;
        }
    }
    if (found.isValid())
        present(std::move(found));
    m_anchored = false;
    setStatus(m_status.load() & ~Seeking);
    if (request.done)
        request.done(m_position.load());
}

void Player::Impl::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_quit)
            break;
        const State state = State(m_state.load());
        // Stops go before everything but quitting: a Stopped followed by Playing closes the media
        // here, and the next pass opens it again below.
        if (m_stops != m_stopsDone
            || (m_target == State::Stopped && (state != State::Stopped || m_media))) {
            stopMedia(lock);
            continue;
        }
        if (m_target != State::Stopped && state == State::Stopped) {
            openMedia(lock);
            continue;
        }
        if (int(m_target) != m_state.load()) {
            const State target = m_target;
            // Time spent paused must not count as playing time.
            m_anchored = false;
            lock.unlock();
            applyState(target);
            lock.lock();
            continue;
        }
        if (!m_seeks.empty()) {
            SeekRequest request = std::move(m_seeks.front());
            m_seeks.pop_front();
            // A later seek to a place of its own makes this one moot.
            bool superseded = false;
            // With 1000, +500 and 2000 ms queued, the first two get -1 and only the last is
            // carried out. A relative seek supersedes nothing, as it builds on the position before
            // it.
            for (const SeekRequest& later : m_seeks)
                superseded = superseded || !(later.flags & FromNow);
            lock.unlock();
            if (superseded) {
                if (request.done)
                    request.done(-1);
            } else {
                seek(request);
            }
            lock.lock();
            continue;
        }
        if (!m_media || m_atEnd) {
            m_wake.wait(lock, [this] { return commandPending(); });
            continue;
        }
        if (!m_haveNext) {
            lookAhead(lock);
            continue;
        }
        const bool playing = state == State::Playing;
        if (!playing && !m_preroll) {
            m_wake.wait(lock, [this] { return commandPending(); });
            continue;
        }
        if (playing && !m_preroll) {
            const auto due = dueTime(m_next);
            // A command before the due time ends the wait with true; the frame stays in m_next and
            // is looked at again on a later pass.
            if (m_wake.wait_until(lock, due, [this] { return commandPending(); }))
                continue;
        } else {
            m_anchored = false;
        }
        VideoFrame frame = std::move(m_next);
        m_haveNext = false;
        m_preroll = false;
        lock.unlock();
        present(std::move(frame));
        lock.lock();
        // Before any request is taken up: the frame just shown may have been
        // the last, and a media that stops at its end stops right there.
        lookAhead(lock);
    }
    lock.unlock();
    // Closes the input on the thread that used it, before the destructor's join returns.
    m_media.reset();
}

} // namespace mdk
