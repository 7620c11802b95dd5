/*
 * Holds what a player's callers share with its thread. Callers leave requests under m_lock and
 * signal m_wake; the thread takes them up and reports its state, status and position through
 * atomics. Callbacks have a lock of their own and are called with neither lock held.
 */
#pragma once

#include "media_p.h"
#include "render_p.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace mdk {

struct SeekRequest
{
    int64_t position = 0;
    int flags = 0;
    std::function<void(int64_t)> done;
};

struct Player::Impl
{
    using Clock = std::chrono::steady_clock;

    Impl();
    ~Impl();

    // The player's thread.
    void run();
    bool commandPending() const; // under m_lock
    // The functions given the lock expect it held, release it around slow work and callbacks, and
    // return with it held again.
    void stopMedia(std::unique_lock<std::mutex>& lock);
    void openMedia(std::unique_lock<std::mutex>& lock);
    // Called without m_lock, which it takes itself.
    void reachEnd();
    bool stopsAtEnd() const; // under m_lock
    void lookAhead(std::unique_lock<std::mutex>& lock);
    void seek(const SeekRequest& request);
    void present(VideoFrame frame);
    Clock::time_point dueTime(const VideoFrame& frame);
    void applyState(State state);
    void setStatus(int status);

    // Requests and settings, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_url;
    State m_target = State::Stopped;
    // Stops asked for and stops carried out; a difference means one is pending.
    uint64_t m_stops = 0;
    uint64_t m_stopsDone = 0;
    std::deque<SeekRequest> m_seeks;
    std::map<std::string, std::string> m_properties;
    MediaInfo m_info;
    bool m_quit = false;
    int64_t m_bufferMin = -1;
    int64_t m_bufferMax = -1;
    bool m_bufferDrop = false;

    std::atomic<float> m_rate{1.0f};
    std::atomic<bool> m_mute{false};
    std::atomic<int> m_state{int(State::Stopped)};
    std::atomic<int> m_status{NoMedia};
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_buffered{0};
    std::atomic<bool> m_abort{false};

    // Callbacks, under m_callbackLock; copied out before they are called.
    std::mutex m_callbackLock;
    std::function<void(State)> m_stateCallback;
    std::function<bool(int, int)> m_statusCallback;
    std::function<void(void*)> m_renderCallback;
    std::function<int(VideoFrame&, int)> m_frameCallback;

    // The thread's own state.
    std::unique_ptr<Media> m_media;
    VideoFrame m_next;
    bool m_haveNext = false;
    bool m_atEnd = false;
    bool m_preroll = false;
    // Atomic because setPlaybackRate clears it from the caller's thread.
    std::atomic<bool> m_anchored{false};
    Clock::time_point m_anchorTime;
    double m_anchorMs = 0.0;

    FrameRenderer m_renderer;
    // Started in the constructor's body, when the members above already exist.
    std::thread m_thread;
};

} // namespace mdk
