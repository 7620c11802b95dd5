/*
 * Passes the public calls on to the Impl, which the caller shares with the player's thread.
 * Requests and settings are written under m_lock; setState and seek then wake the thread, which
 * carries them out, while plain values go through atomics. Rendering calls go straight to the
 * renderer and run on the caller's thread.
 */
#include "player_p.h"

namespace mdk {

Player::Player() : d(std::make_unique<Impl>()) {}

Player::~Player() = default;

void Player::setMedia(const char* url)
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    d->m_url = url ? url : "";
}

std::string Player::url() const
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    return d->m_url;
}

void Player::setBufferRange(int64_t minMs, int64_t maxMs, bool drop)
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    d->m_bufferMin = minMs;
    d->m_bufferMax = maxMs;
    d->m_bufferDrop = drop;
}

void Player::setPlaybackRate(float rate)
{
    d->m_rate = rate;
    // Makes dueTime start a new clock at the next frame it paces; with the old anchor, the time
    // already played would be rescaled by the new rate.
    d->m_anchored = false;
}

float Player::playbackRate() const
{
    return d->m_rate.load();
}

void Player::setState(State state)
{
    {
        std::lock_guard<std::mutex> lock(d->m_lock);
        d->m_target = state;
        if (state == State::Stopped) {
            // Counted, not only stored as a target: a Stopped followed at once by Playing would
            // otherwise leave no trace, and the thread would not close and reopen the media. The
            // abort flag breaks off a blocking open or read.
            ++d->m_stops;
            d->m_abort = true;
        }
    }
    d->m_wake.notify_all();
}

State Player::state() const
{
    return State(d->m_state.load());
}

int Player::mediaStatus() const
{
    return d->m_status.load();
}

bool Player::seek(int64_t position, int flags, std::function<void(int64_t)> done)
{
    {
        std::lock_guard<std::mutex> lock(d->m_lock);
        // A seek is accepted as soon as a start has been asked for, and waits in the queue while
        // the media opens. After a false return, done is not called.
        if (State(d->m_state.load()) == State::Stopped && d->m_target == State::Stopped)
            return false;
        d->m_seeks.push_back({position, flags, std::move(done)});
    }
    d->m_wake.notify_all();
    return true;
}

int64_t Player::position() const
{
    return d->m_position.load();
}

int64_t Player::buffered() const
{
    return d->m_buffered.load();
}

MediaInfo Player::mediaInfo() const
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    return d->m_info;
}

void Player::setMute(bool mute)
{
    d->m_mute = mute;
}

bool Player::isMute() const
{
    return d->m_mute.load();
}

void Player::setProperty(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    d->m_properties[key] = value;
}

std::string Player::property(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(d->m_lock);
    const auto it = d->m_properties.find(key);
    return it == d->m_properties.end() ? defaultValue : it->second;
}

void Player::setVideoEffect(VideoEffect effect, float value)
{
    d->m_renderer.setEffect(effect, value);
}

void Player::setVideoSurfaceSize(int width, int height, void* vo)
{
    d->m_renderer.setSurfaceSize(width, height, vo);
}

void Player::setVideoViewport(float x, float y, float width, float height, void* vo)
{
    d->m_renderer.setViewport(x, y, width, height, vo);
}

double Player::renderVideo(void* vo)
{
    return d->m_renderer.render(vo);
}

void Player::foreignGLContextDestroyed()
{
    releaseBuriedObjects();
}

// A call already under way works on its own copy, so the old callback may still be running when
// this returns. The same holds for the three setters below.
void Player::onStateChanged(std::function<void(State)> callback)
{
    std::lock_guard<std::mutex> lock(d->m_callbackLock);
    d->m_stateCallback = std::move(callback);
}

void Player::onMediaStatus(std::function<bool(int, int)> callback)
{
    std::lock_guard<std::mutex> lock(d->m_callbackLock);
    d->m_statusCallback = std::move(callback);
}

void Player::setRenderCallback(std::function<void(void*)> callback)
{
    std::lock_guard<std::mutex> lock(d->m_callbackLock);
    d->m_renderCallback = std::move(callback);
}

void Player::onFrame(std::function<int(VideoFrame&, int)> callback)
{
    std::lock_guard<std::mutex> lock(d->m_callbackLock);
    d->m_frameCallback = std::move(callback);
}

} // namespace mdk
