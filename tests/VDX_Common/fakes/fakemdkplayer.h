/*
 * Runs a pretend media session without decoding anything: once a source or device is set,
 * `loadSourceMdk` sorts it into live, video or image, and a queued step then publishes status,
 * frame size, rate and duration. Seeks, steps and refreshes go through `seekTo`, which works out
 * the target frame at once but reports it from the event loop. A suite therefore has to let the
 * event loop run before it reads such a result. Frame time moves on a load or a seek, not while
 * the state is "Playing".
 */
#pragma once

// A stand-in for the native player item in QML suites that run without a
// graphics stack: it keeps the native player's contract (state changes and
// results arrive queued, `initialized` once per load after the frame size,
// rate and duration, seeks and steps land on the frame grid and report the
// frame time) over a pretend video of `mediaDurationMs` at `mediaFps`.

#include "services/settingsmanager.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <cmath>

// The media knobs and the values QML sees are separate fields: a load copies `m_mediaFps`,
// `m_mediaDuration` and `m_mediaSize` into `m_fps`, `m_duration` and `m_frameSize`, so a changed
// knob shows up there after the next load. `mediaLastFrameMs` differs in being read at each seek.
class FakeMdkPlayer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject *plugin READ plugin WRITE setPlugin)
    Q_PROPERTY(QObject *mdkEncoder MEMBER m_encoder)
    Q_PROPERTY(QObject *device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(double frameTime READ frameTime NOTIFY frameTimeChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
    Q_PROPERTY(double startFrameTime READ startFrameTime WRITE setStartFrameTime NOTIFY startFrameTimeChanged)
    Q_PROPERTY(double stopFrameTime READ stopFrameTime WRITE setStopFrameTime NOTIFY stopFrameTimeChanged)
    Q_PROPERTY(int duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double videoFps READ videoFps NOTIFY videoFpsChanged)
    Q_PROPERTY(QString mediaStatus READ mediaStatus NOTIFY mediaStatusChanged)
    Q_PROPERTY(QString playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(double brightness MEMBER m_brightness NOTIFY brightnessChanged)
    Q_PROPERTY(double contrast MEMBER m_contrast NOTIFY constrastChanged)
    Q_PROPERTY(double playbackRate MEMBER m_rate NOTIFY playbackRateChanged)
    Q_PROPERTY(QPointF zoomCenter MEMBER m_zoomCenter NOTIFY zoomCenterChanged)
    Q_PROPERTY(double zoomFactor MEMBER m_zoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(double scaleFactor MEMBER m_scaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(bool isLiveSource READ isLiveSource NOTIFY isLiveSourceChanged)
    Q_PROPERTY(bool isVideoSource READ isVideoSource NOTIFY isVideoSourceChanged)
    Q_PROPERTY(bool isImageSource READ isImageSource NOTIFY isImageSourceChanged)
    Q_PROPERTY(bool seeking READ seeking NOTIFY seekingChanged)
    // Knobs of the pretend media and a log of the calls, for the suites.
    Q_PROPERTY(int mediaDurationMs MEMBER m_mediaDuration)
    Q_PROPERTY(double mediaFps MEMBER m_mediaFps)
    Q_PROPERTY(QSize mediaFrameSize MEMBER m_mediaSize)
    Q_PROPERTY(bool mediaReadable MEMBER m_readable)
    // The duration told after `initialized`, as a file just written may.
    Q_PROPERTY(bool mediaDurationLate MEMBER m_durationLate)
    // The last frame's time when it lies short of the duration, as in a
    // recording that lost its last frames; below 0 the last frame is one
    // frame interval before the end. A seek that lands on it is followed by
    // the end status, as the native player reads ahead and finds nothing.
    Q_PROPERTY(int mediaLastFrameMs MEMBER m_lastFrameMs)
    Q_PROPERTY(QStringList calls MEMBER m_calls)

public:
    explicit FakeMdkPlayer(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    QString source() const { return m_source; }
    // Stores the address and nothing more; loading waits for `loadSourceMdk`. The signal is sent
    // even when the same string is set again.
    void setSource(const QString &s)
    {
        m_source = s;
        emit sourceChanged();
    }
    QObject *plugin() const { return m_plugin; }
    void setPlugin(QObject *p)
    {
        if (p)
            m_plugin = p;
    }
    QObject *device() const { return m_device; }
    void setDevice(QObject *d)
    {
        // A null leaves the earlier device in place, so once one is set, a load with an empty
        // source goes live.
        if (!d)
            return;
        m_device = d;
        emit deviceChanged();
    }
    double frameTime() const { return m_frameTime; }
    QSize frameSize() const { return m_frameSize; }
    double startFrameTime() const { return m_start; }
    void setStartFrameTime(double s)
    {
        // Changes of up to 5 ms are dropped: with 1.000 stored, 1.004 changes nothing and sends no
        // signal, while 1.010 is taken.
        if (std::abs(s - m_start) <= 0.005)
            return;
        m_start = s;
        emit startFrameTimeChanged();
    }
    double stopFrameTime() const { return m_stop; }
    void setStopFrameTime(double s)
    {
        if (std::abs(s - m_stop) <= 0.005)
            return;
        m_stop = s;
        emit stopFrameTimeChanged();
    }
    int duration() const { return m_duration; }
    double videoFps() const { return m_fps; }
    QString mediaStatus() const { return m_status; }
    QString playerState() const { return m_state; }
    bool seeking() const { return m_seeksOnTheWay > 0; }
    bool isLiveSource() const { return m_live; }
    bool isVideoSource() const { return m_video; }
    bool isImageSource() const { return m_image; }

    Q_INVOKABLE void loadSourceMdk()
    {
        log(QStringLiteral("load"));
        // An invalid size stands for "not known yet" until the queued part below fills it in; no
        // signal goes with it.
        m_frameSize = QSize();
        if (!m_source.isEmpty()) {
            const QUrl url(m_source);
            const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
            // Only `file:` addresses get past here. A bare path such as "/a/b.mp4" has no scheme,
            // so the load ends with no signal and the flags of the load before.
            if (path.isEmpty())
                return;
            const QString suffix = QFileInfo(path).suffix().toLower();
            m_live = false;
            m_video = hasSuffix(SettingsManager::getSupportedVideoFileExts(), suffix);
            // Video wins when a suffix is in both lists. With a suffix in neither, all three flags
            // are false and the load still reaches `initialized`.
            m_image = !m_video && hasSuffix(SettingsManager::getSupportedImageFileExts(), suffix);
        } else {
            if (!m_device)
                return;
            m_live = true;
            m_video = m_image = false;
        }
        emit isLiveSourceChanged();
        emit isVideoSourceChanged();
        emit isImageSourceChanged();
        // The knobs are read when this runs, so values set after the call but before the event
        // loop turns still count.
        later([this]() {
            setState(QStringLiteral("Playing"));
            // An unreadable medium passes through "Playing" before it ends "Stopped", and
            // `initialized` is not sent; the failure shows in the media status.
            if (!m_readable) {
                setStatus(QStringLiteral("Invalid "));
                setState(QStringLiteral("Stopped"));
                return;
            }
            setStatus(QStringLiteral("Loaded Prepared "));
            // The first frame of the new source.
            m_frameTime = 0.0;
            emit frameTimeChanged();
            m_frameSize = m_mediaSize;
            emit frameSizeChanged(m_frameSize);
            // A rate of 0 marks a still image: it switches off the grid rounding in `seekTo` and
            // makes `frameInterval` 0.
            m_fps = m_image ? 0.0 : m_mediaFps;
            emit videoFpsChanged();
            // A video waits on its first frame in "Paused"; other sources stay in "Playing".
            if (m_video) {
                if (!m_durationLate) {
                    m_duration = m_mediaDuration;
                    emit durationChanged();
                }
                setState(QStringLiteral("Paused"));
            }
            emit initialized();
            if (m_video && m_durationLate) {
                // Queued once more, so a handler of `initialized` still reads the old duration, 0
                // on a first load.
                later([this]() {
                    m_duration = m_mediaDuration;
                    emit durationChanged();
                });
            }
        });
    }
    Q_INVOKABLE void playMdk()
    {
        log(QStringLiteral("play"));
        later([this]() { setState(QStringLiteral("Playing")); });
    }
    Q_INVOKABLE void playWithRefreshMdk()
    {
        log(QStringLiteral("playWithRefresh"));
        // The seek is queued ahead of the state change, so `refreshed` comes before "Playing".
        seekTo(m_frameTime, &FakeMdkPlayer::refreshed);
        later([this]() { setState(QStringLiteral("Playing")); });
    }
    Q_INVOKABLE void pauseMdk()
    {
        log(QStringLiteral("pause"));
        later([this]() { setState(QStringLiteral("Paused")); });
    }
    Q_INVOKABLE void stopMdk()
    {
        log(QStringLiteral("stop"));
        // Set at once, unlike play and pause: `isStoppedMdk` is true as soon as this returns.
        setState(QStringLiteral("Stopped"));
    }
    Q_INVOKABLE void stopAndPlayMdk() { log(QStringLiteral("stopAndPlay")); }
    Q_INVOKABLE void refreshFrameMdk()
    {
        log(QStringLiteral("refresh"));
        seekTo(m_frameTime, &FakeMdkPlayer::refreshed);
    }
    Q_INVOKABLE void resetMdk(bool resetSettings = true)
    {
        log(QStringLiteral("reset"));
        m_frameSize = QSize(0, 0);
        if (resetSettings) {
            m_brightness = m_contrast = 0.0;
            emit brightnessChanged();
            emit constrastChanged();
        }
    }
    Q_INVOKABLE bool isPlayingMdk() const { return m_state == QLatin1String("Playing"); }
    Q_INVOKABLE bool isPausedMdk() const { return m_state == QLatin1String("Paused"); }
    Q_INVOKABLE bool isStoppedMdk() const { return m_state == QLatin1String("Stopped"); }
    // Frame 50 at 25 fps becomes 2.0 s. Without a rate the target is 0.0, which `seekTo` still
    // raises to the start time. This call is not logged.
    Q_INVOKABLE void seekFrameMdk(int frame) { seekTo(m_fps > 0 ? frame / m_fps : 0.0, &FakeMdkPlayer::seeked); }
    Q_INVOKABLE void seekTimeMdk(int millisec)
    {
        log(QStringLiteral("seek %1").arg(millisec));
        // With 25 fps, 1030 ms is 25.75 frames, so the seek lands on frame 25 and reports 1.0.
        seekTo(millisec / 1000.0, &FakeMdkPlayer::seeked);
    }
    Q_INVOKABLE void goToStartMdk()
    {
        log(QStringLiteral("goToStart"));
        seekTo(m_start, &FakeMdkPlayer::seeked);
    }
    Q_INVOKABLE void goToEndMdk()
    {
        log(QStringLiteral("goToEnd"));
        seekTo(std::max(m_stop, m_start), &FakeMdkPlayer::seeked);
    }
    Q_INVOKABLE void stepForwardMdk()
    {
        log(QStringLiteral("stepForward"));
        // Counts from the last frame time reported, so two steps called in one turn from 1.0 both
        // aim at 1.04 and each sends `steppedForward`.
        seekTo(m_frameTime + frameInterval(), &FakeMdkPlayer::steppedForward);
    }
    Q_INVOKABLE void stepBackwardMdk()
    {
        log(QStringLiteral("stepBackward"));
        // At the start time the clamp in `seekTo` holds the frame, yet `steppedBackward` is still
        // sent, so a caller waiting for it gets its answer.
        seekTo(m_frameTime - frameInterval(), &FakeMdkPlayer::steppedBackward);
    }
    Q_INVOKABLE int getBufferSizeMdk() { return 40; }
    Q_INVOKABLE QVariant getLastImageMdk(bool preview)
    {
        QImage image(preview ? QSize(100, 75) : m_mediaSize, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        return image;
    }
    Q_INVOKABLE QVariant getStoredImageMdk() { return m_stored; }
    Q_INVOKABLE bool storeImageMdk(QVariant v, int, int, bool = false, int = 0, int = 0, int = 0, int = 0)
    {
        m_stored = v;
        return true;
    }
    Q_INVOKABLE void renderVideo() {}

signals:
    void seekingChanged();
    void durationChanged();
    void videoFpsChanged();
    void sourceChanged();
    void deviceChanged();
    void initialized();
    void seeked(double seconds);
    void steppedBackward(double seconds);
    void steppedForward(double seconds);
    void refreshed(double seconds);
    void frameSizeChanged(QSize size);
    void frameTimeChanged();
    void startFrameTimeChanged();
    void stopFrameTimeChanged();
    void playerStateChanged();
    void mediaStatusChanged();
    void brightnessChanged();
    void constrastChanged();
    void playbackRateChanged();
    void zoomCenterChanged();
    void zoomFactorChanged();
    void scaleFactorChanged();
    void isLiveSourceChanged();
    void isVideoSourceChanged();
    void isImageSourceChanged();

private:
    template<typename F>
    void later(F f)
    {
        // `this` as context drops the pending call if the player is destroyed first, which is why
        // the lambdas may use its members.
        QTimer::singleShot(0, this, f);
    }
    void log(const QString &call) { m_calls.append(call); }
    static bool hasSuffix(const QString &list, const QString &suffix)
    {
        // Patterns such as "*.mp4" are compared whole and by case, so "mp" does not match. The
        // caller lowers the suffix, so the list has to be in lower case.
        return !suffix.isEmpty() && list.split(QLatin1Char(' ')).contains(QStringLiteral("*.") + suffix);
    }
    double frameInterval() const { return m_fps > 0 ? 1.0 / m_fps : 0.0; }
    // The frame at or before `seconds`, within [start, stop].
    void seekTo(double seconds, void (FakeMdkPlayer::*signal)(double))
    {
        double t = std::max(seconds, m_start);
        // A stop of 0 means no upper limit.
        if (m_stop > 0)
            t = std::min(t, m_stop);
        const double last = m_lastFrameMs >= 0 ? m_lastFrameMs / 1000.0 : -1.0;
        if (last >= 0)
            t = std::min(t, last);
        // The 1e-6 keeps a time already on the grid on its frame: 0.12 s at 25 fps may come out a
        // hair under 3, and a plain floor would slip back to frame 2.
        if (m_fps > 0)
            t = std::floor(t * m_fps + 1e-6) / m_fps;
        // Counted before the signal, so handlers read `seeking` as true. Overlapping seeks share
        // one pair of signals: three at once count up to 3, and the second signal waits for the
        // return to 0.
        if (m_seeksOnTheWay++ == 0)
            emit seekingChanged();
        later([this, t, last, signal]() {
            m_frameTime = t;
            emit frameTimeChanged();
            // Sent before the count drops, so a handler of the result still sees `seeking` as true
            // if it asks.
            emit(this->*signal)(t);
            if (--m_seeksOnTheWay == 0)
                emit seekingChanged();
            // With 9800 ms at 25 fps, a seek to 10 s is cut to frame 245, 9.8 s, and the end
            // status follows a turn later, after the result. A last frame time off the grid is not
            // reached: 9790 ms floors to 9.76 s, and no end is told.
            if (last >= 0 && t >= last - 1e-6)
                later([this]() { setStatus(QStringLiteral("Loaded Prepared End ")); });
            else
                setStatus(QStringLiteral("Loaded Prepared "));
        });
    }
    void setState(const QString &s)
    {
        // Repeats are dropped here, while `setStatus` announces each call.
        if (s == m_state)
            return;
        m_state = s;
        emit playerStateChanged();
    }
    void setStatus(const QString &s)
    {
        m_status = s;
        emit mediaStatusChanged();
    }

    QString m_source;
    QObject *m_plugin = nullptr;
    QObject *m_encoder = nullptr;
    QObject *m_device = nullptr;
    double m_frameTime = 0.0;
    QSize m_frameSize{0, 0};
    double m_start = 0.0;
    double m_stop = 0.0;
    int m_duration = 0;
    double m_fps = 0.0;
    QString m_status = QStringLiteral("NoMedia ");
    QString m_state = QStringLiteral("Stopped");
    // A count rather than a flag, because a new seek may start before an earlier one has reported.
    int m_seeksOnTheWay = 0;
    double m_brightness = 0.0;
    double m_contrast = 0.0;
    double m_rate = 1.0;
    QPointF m_zoomCenter;
    double m_zoomFactor = 1.0;
    double m_scaleFactor = 1.0;
    bool m_live = false;
    bool m_video = false;
    bool m_image = false;
    int m_mediaDuration = 10000;
    bool m_durationLate = false;
    int m_lastFrameMs = -1;
    double m_mediaFps = 25.0;
    QSize m_mediaSize{800, 600};
    bool m_readable = true;
    QStringList m_calls;
    QVariant m_stored;
};
