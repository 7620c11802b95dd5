// Loading a source into the kit and the transport of the player item, all
// called from QML on the GUI thread.

#include "acquisition/mdkplayer.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/mdkplayer_p.h"
#include "services/settingsmanager.h"

#include "mediakit/mediakit.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <algorithm>

using namespace vdx::player;

namespace {

// stopMdk spends these two limits one after the other, so a stop that gets no answer takes about 8
// seconds (5000 + 3000 ms) before the caller goes on.
constexpr int kLoadingWaitMs = 5000;
constexpr int kStopWaitMs = 3000;

// Whether "*.<suffix>" is one of the patterns of a list such as
// "*.mp4 *.mov", compared whole and in any case.
bool listHasSuffix(const QString &patterns, const QString &suffix)
{
    if (suffix.isEmpty())
        return false;
    // For "clip.MP4" the pattern is "*.MP4", which equals the entry "*.mp4" when case is ignored;
    // comparing whole entries keeps "mp" from matching it.
    const QString pattern = QStringLiteral("*.") + suffix;
    const QStringList entries = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &entry) { return entry.compare(pattern, Qt::CaseInsensitive) == 0; });
}

} // namespace

void MdkPlayer::stopMdk()
{
    // A first frame still waiting for the renderer lets go, or the kit could
    // not stop in time.
    m_waitAborted = true;
    // The flag alone wakes nobody. A frame thread asleep in waitForScreen needs this too: the turn
    // it waits for is queued to the GUI thread, which is busy here.
    wakeWaiters();
    if (!waitFor(kLoadingWaitMs, [this] { return !(m_player->mediaStatus() & mdk::Loading); }))
        qWarning() << "ERROR: player stop while loading after" << kLoadingWaitMs << "ms";
    m_player->setState(mdk::State::Stopped);
    if (!waitFor(kStopWaitMs, [this] { return m_player->state() == mdk::State::Stopped; }))
        qWarning() << "ERROR: player did not stop in" << kStopWaitMs << "ms";
    // Cleared only after both waits; left set, waitForScreen would return at once and clips would
    // lose their pacing.
    m_waitAborted = false;
}

void MdkPlayer::loadSourceMdk()
{
    stopMdk();
    // An empty size is what makes receiveFrame run initializeOnFirstFrame for the next source. It
    // is reset after the stop, so that a late frame of the old source does not use that up.
    setFrameSizeValue(QSize(0, 0));

    if (!m_source.isEmpty()) {
        const QString path = localSourcePath(m_source);
        if (path.isEmpty()) {
            qWarning().noquote() << "MdkPlayer: source is not a local file:" << m_source;
            return;
        }
        // The same player serves files and grabbers, so the buffer range and the rate of 100 that
        // a live source sets below are taken back here.
        m_player->setBufferRange(-1, -1, false);
        m_player->setPlaybackRate(1.0f);
        m_player->setMedia(path.toUtf8().constData());
        m_isLiveSource = false;
        const QString suffix = QFileInfo(m_source).suffix();
        if (listHasSuffix(SettingsManager::getSupportedVideoFileExts(), suffix)) {
            m_isVideoSource = true;
            m_isImageSource = false;
        } else if (listHasSuffix(SettingsManager::getSupportedImageFileExts(), suffix)) {
            m_isVideoSource = false;
            m_isImageSource = true;
        } else {
            // An unrecognized suffix is still played; only the type flags stay false.
            m_isVideoSource = false;
            m_isImageSource = false;
            qWarning() << "File suffix is not recognized as video or image";
        }
    } else {
        GrabberDevice *device = m_device.load();
        if (!device) {
            qWarning() << "MdkPlayer: device is not set";
            return;
        }
        // Emptied first, so that options of a previously used device do not end up in this one's
        // URL.
        m_deviceOptions.clear();
        device->setOptionsForDevice(m_deviceOptions);
        m_player->setBufferRange(0, 10, false);
        m_player->setPlaybackRate(100.0f);
        QString url = device->getSource();
        if (!m_deviceOptions.isEmpty()) {
            QStringList pairs;
            for (auto it = m_deviceOptions.cbegin(); it != m_deviceOptions.cend(); ++it)
                pairs.append(it.key() + QLatin1Char('=') + it.value().toString());
            // Options a=1 and b=2 append "?mdkopt=avformat&a=1&b=2"; the pairs come in no fixed
            // order, as they are read from a hash.
            url += QStringLiteral("?mdkopt=avformat&") + pairs.join(QLatin1Char('&'));
        }
        m_player->setMedia(url.toUtf8().constData());
        m_isLiveSource = true;
        m_isVideoSource = false;
        m_isImageSource = false;
    }
    // An image's play has to end by itself, because refreshFrameMdk replays it only once the state
    // is no longer Playing.
    m_player->setProperty("continue_at_end", m_isImageSource ? "0" : "1");
    emit isLiveSourceChanged();
    emit isVideoSourceChanged();
    emit isImageSourceChanged();
    // Set before playing starts, as receiveFrame counts it down: the first five frames that pass
    // decimation (5 to 1) are kept from recorder and plug-in, the sixth (0) sets the time base and
    // is handed over at time 0.
    if (m_player->state() != mdk::State::Playing && m_isLiveSource)
        m_liveCountdown = 5;
    m_player->setState(mdk::State::Playing);
}

void MdkPlayer::playMdk()
{
    // Resuming a paused live source restarts its clock at 0 after a new countdown; a call while
    // already playing leaves the clock alone.
    if (m_player->state() != mdk::State::Playing && m_isLiveSource)
        m_liveCountdown = 5;
    m_player->setState(mdk::State::Playing);
}

void MdkPlayer::pauseMdk()
{
    m_player->setState(mdk::State::Paused);
}

void MdkPlayer::stopAndPlayMdk()
{
    stopMdk();
    playMdk();
}

void MdkPlayer::playWithRefreshMdk()
{
    if (m_player->state() == mdk::State::Playing || m_isLiveSource) {
        playMdk();
        return;
    }
    mdk::Player *player = m_player.get();
    // Seeking to the current position has the shown frame delivered again before playback goes on.
    // A dropped or refused seek starts nothing.
    askSeek(int64_t(m_frameTime.load()), mdk::FromStart, [player](int64_t position) {
        if (position >= 0)
            player->setState(mdk::State::Playing);
    });
}

bool MdkPlayer::isPlayingMdk() const
{
    return m_player->state() == mdk::State::Playing;
}

bool MdkPlayer::isPausedMdk() const
{
    return m_player->state() == mdk::State::Paused;
}

bool MdkPlayer::isStoppedMdk() const
{
    return m_player->state() == mdk::State::Stopped;
}

// Every seek reports the frame time then current; a seek the kit dropped for
// a later one reports nothing.
void MdkPlayer::seekWith(int64_t position, int flags, void (MdkPlayer::*signal)(double))
{
    askSeek(position, flags, [this, signal](int64_t done) {
        if (done >= 0)
            emit(this->*signal)(m_frameTime.load() / 1000.0);
    });
}

// The kit answers every seek it takes once, landed or dropped; one it
// refuses (a stopped player) is never on its way.
void MdkPlayer::askSeek(int64_t position, int flags, std::function<void(int64_t)> then)
{
    // Counted before the kit is asked, since the answer may come before seek returns. Only the
    // steps 0 to 1 and 1 to 0 signal, so overlapping seeks show as one.
    if (m_seeksOnTheWay.fetch_add(1) == 0)
        emit seekingChanged();
    const auto ended = [this] {
        if (m_seeksOnTheWay.fetch_sub(1) == 1)
            emit seekingChanged();
    };
    // The caller's part runs first, so seeking is still true while it reports. A refused seek
    // skips it and only takes the count back.
    if (!m_player->seek(position, flags, [then = std::move(then), ended](int64_t done) {
            then(done);
            ended();
        }))
        ended();
}

void MdkPlayer::seekTimeMdk(int millisec)
{
    // With a start time of 2.0 s, a request for 500 ms goes to 2000; there is no upper limit here.
    seekWith(int64_t(std::max(double(millisec), m_startFrameTime * 1000.0)), mdk::FromStart, &MdkPlayer::seeked);
}

void MdkPlayer::seekFrameMdk(int frame)
{
    seekWith(frame, mdk::FromStart | mdk::Frame, &MdkPlayer::seeked);
}

void MdkPlayer::goToStartMdk()
{
    seekWith(int64_t(m_startFrameTime * 1000.0), mdk::FromStart, &MdkPlayer::seeked);
}

void MdkPlayer::goToEndMdk()
{
    // A stop time before the start gives the start: 0.0 and 2.0 s lead to 2000 ms.
    const double end = std::max(double(int(m_stopFrameTime * 1000.0)), m_startFrameTime * 1000.0);
    seekWith(int64_t(end), mdk::FromStart, &MdkPlayer::seeked);
}

void MdkPlayer::stepForwardMdk()
{
    seekWith(1, mdk::FromNow | mdk::Frame, &MdkPlayer::steppedForward);
}

void MdkPlayer::stepBackwardMdk()
{
    seekWith(-1, mdk::FromNow | mdk::Frame, &MdkPlayer::steppedBackward);
}

void MdkPlayer::refreshFrameMdk()
{
    if (m_isImageSource) {
        // A still image is delivered again by playing it once more, once its
        // previous play has ended.
        if (m_player->state() == mdk::State::Playing) {
            m_refreshTimer.start(10);
            return;
        }
        m_player->setState(mdk::State::Playing);
        // Stopped once the replay is asked for, so that a further tick does not start another.
        m_refreshTimer.stop();
        return;
    }
    seekWith(int64_t(m_frameTime.load()), mdk::FromStart, &MdkPlayer::refreshed);
}
