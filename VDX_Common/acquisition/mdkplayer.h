#pragma once

#include "graphics/viewportzoom.h"
#include "vdxcommon_global.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickFramebufferObject>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class GrabberDevice;
class MdkEncoder;
class VDXPluginInterface;
namespace mdk {
class Player;
class VideoFrame;
} // namespace mdk

// The video item of the screens: plays a video file, a still image or a
// frame grabber through the media kit, draws the pictures with zoom and pan,
// and hands every frame, converted to BGRA, to the recorder (live sources)
// and to the analysis plug-in on the kit's frame thread.
class VDX_COMMON_EXPORT MdkPlayer : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("mediakit/mediakit.h")
    Q_MOC_INCLUDE("acquisition/grabberdevice.h")
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject *plugin READ plugin WRITE setPlugin)
    Q_PROPERTY(QObject *mdkEncoder READ mdkEncoder WRITE setMdkEncoder)
    Q_PROPERTY(GrabberDevice *device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(double frameTime READ frameTime NOTIFY frameTimeChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
    Q_PROPERTY(double startFrameTime READ startFrameTime WRITE setStartFrameTime NOTIFY startFrameTimeChanged)
    Q_PROPERTY(double stopFrameTime READ stopFrameTime WRITE setStopFrameTime NOTIFY stopFrameTimeChanged)
    Q_PROPERTY(int duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double videoFps READ videoFps NOTIFY videoFpsChanged)
    Q_PROPERTY(QString mediaStatus READ mediaStatus NOTIFY mediaStatusChanged)
    Q_PROPERTY(QString playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY constrastChanged)
    Q_PROPERTY(double playbackRate READ playbackRate WRITE setPlaybackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(QPointF zoomCenter READ zoomCenter WRITE setZoomCenter NOTIFY zoomCenterChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(bool isLiveSource READ isFromLiveSource NOTIFY isLiveSourceChanged)
    Q_PROPERTY(bool isVideoSource READ isFromVideoSource NOTIFY isVideoSourceChanged)
    Q_PROPERTY(bool isImageSource READ isFromImageSource NOTIFY isImageSourceChanged)
    // A seek asked for has not landed or been dropped yet: what the player
    // shows may still change without anyone asking again.
    Q_PROPERTY(bool seeking READ seeking NOTIFY seekingChanged)

public:
    explicit MdkPlayer(QQuickItem *parent = nullptr);
    ~MdkPlayer() override;

    Renderer *createRenderer() const override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QObject *plugin() const;
    void setPlugin(QObject *plugin);
    QObject *mdkEncoder() const;
    void setMdkEncoder(QObject *encoder);
    GrabberDevice *device() const { return m_device.load(); }
    void setDevice(GrabberDevice *device);
    double frameTime() const { return m_frameTime.load() / 1000.0; }
    bool seeking() const { return m_seeksOnTheWay.load() > 0; }
    QSize frameSize() const;
    double startFrameTime() const { return m_startFrameTime; }
    void setStartFrameTime(double seconds);
    double stopFrameTime() const { return m_stopFrameTime; }
    void setStopFrameTime(double seconds);
    int duration() const { return m_duration.load(); }
    double videoFps() const { return m_videoFps.load(); }
    QString mediaStatus() const;
    QString playerState() const;
    double brightness() const { return m_brightness; }
    void setBrightness(double value);
    double contrast() const { return m_contrast; }
    void setContrast(double value);
    double playbackRate() const;
    void setPlaybackRate(double rate);
    QPointF zoomCenter() const;
    void setZoomCenter(const QPointF &center);
    double zoomFactor() const;
    void setZoomFactor(double zoom);
    double scaleFactor() const;
    void setScaleFactor(double scale);
    bool isFromLiveSource() const { return m_isLiveSource; }
    bool isFromVideoSource() const { return m_isVideoSource; }
    bool isFromImageSource() const { return m_isImageSource; }

    Q_INVOKABLE void loadSourceMdk();
    Q_INVOKABLE void goToStartMdk();
    Q_INVOKABLE void goToEndMdk();
    Q_INVOKABLE void playMdk();
    Q_INVOKABLE void playWithRefreshMdk();
    Q_INVOKABLE void pauseMdk();
    Q_INVOKABLE void stopMdk();
    Q_INVOKABLE void stopAndPlayMdk();
    Q_INVOKABLE void refreshFrameMdk();
    Q_INVOKABLE void resetMdk(bool resetSettings = true);
    Q_INVOKABLE bool isPlayingMdk() const;
    Q_INVOKABLE bool isPausedMdk() const;
    Q_INVOKABLE bool isStoppedMdk() const;
    Q_INVOKABLE void seekFrameMdk(int frame);
    Q_INVOKABLE void seekTimeMdk(int millisec);
    Q_INVOKABLE void stepBackwardMdk();
    Q_INVOKABLE void stepForwardMdk();
    Q_INVOKABLE int getBufferSizeMdk();
    Q_INVOKABLE QVariant getLastImageMdk(bool bPreview);
    Q_INVOKABLE QVariant getStoredImageMdk();
    Q_INVOKABLE bool storeImageMdk(QVariant variant, int w, int h, bool bNearROI = false, int rx = 0, int ry = 0,
                                   int rw = 0, int rh = 0);
    // Asks for a repaint; the drawing itself is the renderer's, on Qt's
    // render thread.
    Q_INVOKABLE void renderVideo();

    void setPlayerProperty(const std::string &key, const std::string &value);

    // The kit's frame callback (on the kit's frame thread): -1 for a frame
    // that is rejected, 0 otherwise. On return `frame` is the BGRA frame that
    // the kit goes on with.
    int receiveFrame(mdk::VideoFrame &frame, int track);
    static QString frameFormat(const mdk::VideoFrame &frame);
    // A view of an 8-bit 4-channel frame's first plane; the other arguments
    // are kept for the callers and not used.
    static cv::Mat frameToCvMat(const mdk::VideoFrame *frame, int, int, bool, bool &ok, const QRectF &);

signals:
    void durationChanged();
    void videoFpsChanged();
    void sourceChanged();
    void deviceChanged();
    void mediaInfoChanged();
    void initialized();
    void seeked(double seconds);
    void seekingChanged();
    void steppedBackward(double seconds);
    void steppedForward(double seconds);
    void refreshed(double seconds);
    void frameSizeChanged(QSize size);
    void frameReceived(mdk::VideoFrame frame);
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
    friend class VideoRendererInternal;
    struct RenderGate;

    void registerRenderCallback();
    void markRendererReady();
    void waitForRenderer();
    bool waitFor(int milliseconds, const std::function<bool()> &ready);
    void wakeWaiters();
    void setFrameSizeValue(const QSize &size);
    void initializeOnFirstFrame(const mdk::VideoFrame &frame);
    bool convertFrame(mdk::VideoFrame &frame);
    void drawDebugOverlay();
    void handOver();
    void markScreenTurn();
    void waitForScreen();
    void seekWith(int64_t position, int flags, void (MdkPlayer::*signal)(double));
    void askSeek(int64_t position, int flags, std::function<void(int64_t)> then);

    std::atomic<bool> m_rendererReady{false};
    QString m_source;
    bool m_isLiveSource = false;
    bool m_isVideoSource = false;
    bool m_isImageSource = false;
    std::unique_ptr<mdk::Player> m_player;
    std::shared_ptr<RenderGate> m_renderGate;
    std::atomic<MdkEncoder *> m_encoder{nullptr};
    std::unique_ptr<mdk::VideoFrame> m_convertedFrame;
    cv::Mat m_currentFrame;
    QImage m_lastImage;
    std::atomic<VDXPluginInterface *> m_plugin{nullptr};
    std::atomic<quint64> m_frameSize{0};
    double m_startFrameTime = 0.0;
    double m_stopFrameTime = 0.0;
    std::atomic<double> m_frameTime{0.0};
    std::atomic<int> m_seeksOnTheWay{0};
    double m_liveTimeBase = 0.0;
    std::atomic<int> m_duration{0};
    std::atomic<double> m_videoFps{0.0};
    QImage m_storedImage;
    std::atomic<GrabberDevice *> m_device{nullptr};
    QHash<QString, QVariant> m_deviceOptions;
    float m_brightness = 0.f;
    float m_contrast = 0.f;
    ViewportZoom m_zoom;
    std::atomic<int> m_liveCountdown{0};
    int m_decimationCounter = 0;
    QTimer m_refreshTimer;

    // The zoom state as the render thread reads it.
    mutable std::mutex m_zoomLock;
    // Sleeping waits for the renderer and for the kit's state.
    std::mutex m_waitLock;
    std::condition_variable m_waitCondition;
    std::atomic<bool> m_waitAborted{false};
    // Frames handed to the plug-in, and those whose results the GUI thread
    // has taken in since.
    std::atomic<quint64> m_screenTurnsPosted{0};
    std::atomic<quint64> m_screenTurnsDone{0};
    bool m_conversionFailureLogged = false;
};
