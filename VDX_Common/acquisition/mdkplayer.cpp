/*
 * Wraps an mdk media player in a Qt Quick item and exposes its source, effects, zoom, state and
 * snapshots. The kit works on threads of its own, so its reports are queued to the item's thread,
 * while waiting threads are woken directly through a condition variable. Drawing happens on Qt's
 * render thread, which reaches the player only through a shared gate that the destructor closes
 * before the player goes. Zoom has a lock of its own, and the frame size is packed into one number
 * so that its two halves are read together.
 */
#include "acquisition/mdkplayer.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/mdkplayer_p.h"
#include "plugin/vdxplugininterface.h"
#include "video/mdkencoder.h"

#include "mediakit/mediakit.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QUrl>

#include <cmath>

namespace vdx::player {

// One mutex for the whole process, shared by all players. A function-local static is created on
// first use, and C++ makes that creation thread-safe.
QMutex &frameLock()
{
    static QMutex lock;
    return lock;
}

// Width goes in the upper 32 bits and height in the lower. The cast to quint32 comes first,
// because a negative height widened directly would fill the upper half with ones and spoil the
// width.
quint64 packSize(int width, int height)
{
    return (quint64(quint32(width)) << 32) | quint32(height);
}

QSize unpackSize(quint64 packed)
{
    // Going through qint32 brings negative sizes back with their sign.
    return QSize(int(qint32(packed >> 32)), int(qint32(packed & 0xffffffffu)));
}

QString localSourcePath(const QString &source)
{
    const QUrl url(source);
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.scheme().isEmpty() ? source : QString();
}

} // namespace vdx::player

using namespace vdx::player;

MdkPlayer::MdkPlayer(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_player(std::make_unique<mdk::Player>()),
      m_renderGate(std::make_shared<RenderGate>()), m_convertedFrame(std::make_unique<mdk::VideoFrame>())
{
    // The gate is held by shared_ptr, so it can outlive the item and still tell a late render pass
    // that the player is gone.
    m_renderGate->player = m_player.get();
    m_zoom.reset();
    setMirrorVertically(true);
    // The kit reports on its own thread; the change is told on the item's.
    // A signal emitted from another thread reaches the screens' bindings
    // through a helper object of the QML engine, which is never freed when
    // the item is gone before it arrives: stopping the kit as the item is
    // destroyed reports a last state and status, and every closed player
    // would leave two behind. A queued call dies with the item instead.
    m_player->onStateChanged([this](mdk::State) {
        QMetaObject::invokeMethod(this, &MdkPlayer::playerStateChanged, Qt::QueuedConnection);
        // Called directly on the kit's thread: a queued wake-up could not run while the item's own
        // thread is the one waiting.
        wakeWaiters();
    });
    m_player->onMediaStatus([this](int, int) {
        QMetaObject::invokeMethod(this, &MdkPlayer::mediaStatusChanged, Qt::QueuedConnection);
        wakeWaiters();
        return true;
    });
    m_player->setMute(true);
    registerRenderCallback();
    // Starting the timer again before it fires only postpones it, so several starts in a row end
    // in one refresh.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MdkPlayer::refreshFrameMdk);
}

MdkPlayer::~MdkPlayer()
{
    // A first frame waiting for the renderer gives up at once.
    m_waitAborted = true;
    // The flag is set before the wake-up, so a waiter that checks its condition again already sees
    // it.
    wakeWaiters();
    // A render pass under way on Qt's render thread finishes first; later
    // ones find no player.
    {
        std::lock_guard<std::mutex> lock(m_renderGate->lock);
        m_renderGate->player = nullptr;
    }
    // Stops playback: no kit callback runs after this line.
    m_player.reset();
}

// The kit may ask for a redraw from any thread. AutoConnection calls update() at once on the
// item's thread and queues it from others, as Qt Quick requires.
void MdkPlayer::registerRenderCallback()
{
    m_player->setRenderCallback([this](void *) { QMetaObject::invokeMethod(this, "update", Qt::AutoConnection); });
}

// The empty locked block has a purpose. A waiter holds this lock from checking its condition until
// it sleeps, so taking it once ensures the notification cannot fall between the two and be lost.
void MdkPlayer::wakeWaiters()
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
    }
    m_waitCondition.notify_all();
}

// Returns true as soon as the condition holds and false if it still fails at the timeout. The
// condition runs with m_waitLock held, so it must not call wakeWaiters() or take that lock itself.
bool MdkPlayer::waitFor(int milliseconds, const std::function<bool()> &ready)
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    return m_waitCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

// Installs the render and frame callbacks again. With resetSettings it also clears the frame size
// and sets brightness and contrast to 0, in the player as well as in the members that mirror it.
void MdkPlayer::resetMdk(bool resetSettings)
{
    if (resetSettings) {
        setFrameSizeValue(QSize(0, 0));
        m_player->setVideoEffect(mdk::VideoEffect::Brightness, 0.f);
        m_brightness = 0.f;
        m_player->setVideoEffect(mdk::VideoEffect::Contrast, 0.f);
        m_contrast = 0.f;
    }
    registerRenderCallback();
    // Decoded frames go to receiveFrame() from here on; the constructor does not set this
    // callback.
    m_player->onFrame([this](mdk::VideoFrame &frame, int track) { return receiveFrame(frame, track); });
}

// ---------------------------------------------------------------- properties

void MdkPlayer::setSource(const QString &source)
{
    m_source = source;
    emit sourceChanged();
}

QObject *MdkPlayer::plugin() const
{
    return m_plugin.load();
}

void MdkPlayer::setPlugin(QObject *plugin)
{
    // Null leaves the present plugin in place. An object of another type is stored as null,
    // because qobject_cast fails on it.
    if (!plugin)
        return;
    m_plugin = qobject_cast<VDXPluginInterface *>(plugin);
}

QObject *MdkPlayer::mdkEncoder() const
{
    return m_encoder.load();
}

void MdkPlayer::setMdkEncoder(QObject *encoder)
{
    if (!encoder)
        return;
    // As with the plugin, an object that is not an MdkEncoder is stored as null.
    m_encoder = qobject_cast<MdkEncoder *>(encoder);
}

void MdkPlayer::setDevice(GrabberDevice *device)
{
    if (!device)
        return;
    m_device = device;
    emit deviceChanged();
}

QSize MdkPlayer::frameSize() const
{
    // A single load gives both numbers, so a width never comes with the height of another frame
    // size.
    return unpackSize(m_frameSize.load());
}

void MdkPlayer::setFrameSizeValue(const QSize &size)
{
    m_frameSize = packSize(size.width(), size.height());
}

void MdkPlayer::setStartFrameTime(double seconds)
{
    // Changes of up to 5 ms count as none: going from 1.000 to 1.004 is ignored, while 1.010 is
    // stored and signalled.
    if (std::abs(seconds - m_startFrameTime) <= 0.005)
        return;
    m_startFrameTime = seconds;
    emit startFrameTimeChanged();
}

void MdkPlayer::setStopFrameTime(double seconds)
{
    if (std::abs(seconds - m_stopFrameTime) <= 0.005)
        return;
    m_stopFrameTime = seconds;
    emit stopFrameTimeChanged();
}

void MdkPlayer::setBrightness(double value)
{
    m_player->setVideoEffect(mdk::VideoEffect::Brightness, float(value));
    m_brightness = float(value);
    // Asks for a redraw, so the effect also shows when no new frame is coming.
    update();
}

void MdkPlayer::setContrast(double value)
{
    m_player->setVideoEffect(mdk::VideoEffect::Contrast, float(value));
    m_contrast = float(value);
    update();
}

double MdkPlayer::playbackRate() const
{
    return m_player->playbackRate();
}

void MdkPlayer::setPlaybackRate(double rate)
{
    // Compared as float, the player's own precision. A double 1.1 never equals the float 1.1, so
    // without the cast the same rate would count as a change each time.
    if (float(rate) == m_player->playbackRate())
        return;
    m_player->setPlaybackRate(float(rate));
    emit playbackRateChanged();
}

QPointF MdkPlayer::zoomCenter() const
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    return m_zoom.center();
}

// The lock covers only the change itself and is released before update(), as in the other zoom
// setters.
void MdkPlayer::setZoomCenter(const QPointF &center)
{
    {
        std::lock_guard<std::mutex> lock(m_zoomLock);
        m_zoom.setCenter(center);
    }
    update();
}

double MdkPlayer::zoomFactor() const
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    return m_zoom.zoom();
}

void MdkPlayer::setZoomFactor(double zoom)
{
    {
        std::lock_guard<std::mutex> lock(m_zoomLock);
        m_zoom.setZoom(zoom);
    }
    update();
}

double MdkPlayer::scaleFactor() const
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    return m_zoom.scale();
}

// Scale and zoom factor are both kept by m_zoom, so they share its lock.
void MdkPlayer::setScaleFactor(double scale)
{
    {
        std::lock_guard<std::mutex> lock(m_zoomLock);
        m_zoom.setScale(scale);
    }
    update();
}

QString MdkPlayer::playerState() const
{
    return vdx::player::stateText(int(m_player->state()));
}

QString MdkPlayer::mediaStatus() const
{
    return vdx::player::statusText(m_player->mediaStatus());
}

// The status is a set of bits, so several words can appear: loaded and buffered together give
// "Loaded Buffered ". Words follow the table's order and each ends in a space, so look for a word
// in the text rather than compare the whole.
QString vdx::player::statusText(int status)
{
    // No bit is set in this case, so the table below could not name it.
    if (status == 0)
        return QStringLiteral("NoMedia ");
    static const struct
    {
        int bit;
        const char *word;
    } words[] = {{mdk::Unloaded, "Unloaded "}, {mdk::Loading, "Loading "}, {mdk::Loaded, "Loaded "},
                 {mdk::Prepared, "Prepared "}, {mdk::Stalled, "Stalled "}, {mdk::Buffering, "Buffering "},
                 {mdk::Buffered, "Buffered "}, {mdk::End, "End "},         {mdk::Seeking, "Seeking "}};
    QString text;
    for (const auto &w : words)
        if (status & w.bit)
            text += QLatin1String(w.word);
    // A negative status has its top bit set; "Invalid " is added after the words of any other bits
    // that are set.
    if (status < 0)
        text += QLatin1String("Invalid ");
    return text;
}

QString vdx::player::stateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("Stopped");
    case 1: return QStringLiteral("Playing");
    case 2: return QStringLiteral("Paused");
    default: return QStringLiteral("INVALID STATE CODE");
    }
}

// ---------------------------------------------------------------- snapshots

QVariant MdkPlayer::getStoredImageMdk()
{
    // QImage shares its pixels until one side writes, so handing it out is cheap.
    return QVariant::fromValue(m_storedImage);
}

// Cuts a w by h piece from the middle of the image: 1280 by 720 out of 1920 by 1080 starts at 320,
// 180. If the piece is larger than the image, QImage::copy() fills the part outside with
// transparent or black pixels.
bool MdkPlayer::storeImageMdk(QVariant variant, int w, int h, bool bNearROI, int rx, int ry, int rw, int rh)
{
    const QImage image = variant.value<QImage>();
    const int left = int((image.width() - w) * 0.5);
    const int top = int((image.height() - h) * 0.5);
    m_storedImage = image.copy(left, top, w, h);
    if (bNearROI) {
        // The region grown by a fifth around its centre, inside the crop.
        const double cx = rx + rw * 0.5, cy = ry + rh * 0.5;
        // With rx 100 and rw 100 the centre is 150 and the half width 60, so columns 90 to 210 are
        // kept. The region is measured from the corner of the crop, not of the full image, as the
        // limits 0 and w show.
        const double halfW = rw * 1.2 * 0.5, halfH = rh * 1.2 * 0.5;
        const int l = std::max(0, int(cx - halfW));
        const int t = std::max(0, int(cy - halfH));
        const int r = std::min(w, int(cx + halfW));
        const int b = std::min(h, int(cy + halfH));
        m_storedImage = m_storedImage.copy(l, t, r - l, b - t);
    }
    return true;
}

void MdkPlayer::setPlayerProperty(const std::string &key, const std::string &value)
{
    m_player->setProperty(key, value);
}

int MdkPlayer::getBufferSizeMdk()
{
    // In mdk this is the buffered playing time in milliseconds, not a number of bytes.
    return int(m_player->buffered());
}
