// The frame path of the player item: every frame the kit decodes enters here
// on the kit's frame thread and goes on to the recorder and the plug-in.

#include "acquisition/mdkplayer.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/mdkplayer_p.h"
#include "acquisition/mediaprobe.h"
#include "plugin/vdxplugininterface.h"
#include "storage/configmap.h"
#include "video/mdkencoder.h"

#include "mediakit/mediakit.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <iterator>

using namespace vdx::player;

namespace {

constexpr int kRendererWaitMs = 5000;

// Fills rows y0..y1 and columns x0..x1 (both ends included) of a BGRA buffer
// of `strideInPixels`, clipped to the picture.
void fillBox(uint8_t *data, int strideInPixels, int width, int height, int x0, int x1, int y0, int y1,
             const uint8_t bgra[4])
{
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            std::copy_n(bgra, 4, data + (size_t(y) * strideInPixels + x) * 4);
}

} // namespace

void MdkPlayer::markRendererReady()
{
    m_rendererReady = true;
    wakeWaiters();
}

void MdkPlayer::waitForRenderer()
{
    if (m_rendererReady)
        return;
    // Sleeps until the render thread has made the framebuffer, the item
    // goes or playback is stopped.
    const bool ready = waitFor(kRendererWaitMs, [this] { return m_rendererReady || m_waitAborted; });
    if (!ready)
        qWarning() << "ERROR: renderer not ready in" << kRendererWaitMs << "ms";
}

int MdkPlayer::receiveFrame(mdk::VideoFrame &frame, int /*track*/)
{
    if (!frame.isValid() || frame.width() == 0 || frame.height() == 0)
        return -1;

    GrabberDevice *device = m_device.load();
    if (m_isLiveSource && device) {
        const int d = device->fpsDecimator();
        const int c = m_decimationCounter;
        if (c == d) {
            m_decimationCounter = 1;
        } else {
            m_decimationCounter = c + 1;
            if (c != 0)
                return 0;
        }
    }

    if (frameSize().isEmpty())
        initializeOnFirstFrame(frame);

    // A clip analysed by a plug-in goes at the pace of the screen that takes
    // the plug-in's results: the results of the frame before have reached it
    // before this frame's time is told. On a busy machine the clip plays
    // slower; a screen that runs behind would otherwise see the clip's end
    // while results of earlier frames still wait for it, and lose them.
    // A frame handed in on the screen's own thread has its results there
    // already, in order; waiting for that thread would wait for itself.
    const bool paced = !m_isLiveSource && m_plugin.load() && QThread::currentThread() != thread();
    if (paced)
        waitForScreen();

    if (m_isLiveSource) {
        const int n = m_liveCountdown;
        const double position = double(m_player->position());
        if (n == 0) {
            m_liveTimeBase = position;
            m_frameTime = 0.0;
        } else if (n == -1) {
            m_frameTime = position - m_liveTimeBase;
        }
        if (n > -1)
            m_liveCountdown = n - 1;
    } else {
        m_frameTime = frame.timestamp() * 1000.0;
    }

    bool converted = false;
    {
        QMutexLocker locker(&frameLock());
        converted = convertFrame(frame);
        if (converted) {
            if (vdx::configSettingValue(QStringLiteral("DEBUG_ON_VIDEO")) == QVariant(true))
                drawDebugOverlay();
            handOver();
        }
    }
    // After the hand-over: what the plug-in made of the frame reaches the
    // screen ahead of the frame's time, the last frame of a clip included.
    emit frameTimeChanged();
    if (paced)
        markScreenTurn();
    return converted ? 0 : -1;
}

void MdkPlayer::markScreenTurn()
{
    const quint64 turn = ++m_screenTurnsPosted;
    QMetaObject::invokeMethod(
        this,
        [this, turn] {
            m_screenTurnsDone = turn;
            wakeWaiters();
        },
        Qt::QueuedConnection);
}

void MdkPlayer::waitForScreen()
{
    // No time limit: the screen's thread never waits for this one while it
    // waits, except to stop the player or to go, and both let it go first.
    std::unique_lock<std::mutex> lock(m_waitLock);
    m_waitCondition.wait(
        lock, [this] { return m_screenTurnsDone.load() >= m_screenTurnsPosted.load() || m_waitAborted.load(); });
}

void MdkPlayer::initializeOnFirstFrame(const mdk::VideoFrame &frame)
{
    waitForRenderer();
    const QSize size(frame.width(), frame.height());
    setFrameSizeValue(size);
    emit frameSizeChanged(size);

    const mdk::MediaInfo info = m_player->mediaInfo();
    if (m_isLiveSource) {
        GrabberDevice *device = m_device.load();
        if (device && !info.video.empty()) {
            m_videoFps = device->frameRate() / device->fpsDecimator();
            emit videoFpsChanged();
        }
    } else {
        if (const auto fps = vdx::probeVideoFrameRate(localSourcePath(m_source))) {
            m_videoFps = *fps;
            emit videoFpsChanged();
        }
        if (!info.video.empty()) {
            m_duration = int(info.video.front().duration);
            emit durationChanged();
        }
        // A file stops on its first frame after loading.
        m_player->setState(mdk::State::Paused);
    }
    emit initialized();
}

bool MdkPlayer::convertFrame(mdk::VideoFrame &frame)
{
    mdk::VideoFrame converted = frame.to(mdk::PixelFormat::BGRA, frame.width(), frame.height());
    if (!converted.isValid()) {
        // Nothing half-made goes on: the frame is neither analysed nor drawn.
        m_lastImage = QImage();
        if (!m_conversionFailureLogged) {
            m_conversionFailureLogged = true;
            qWarning().noquote() << "MdkPlayer: cannot convert a" << frameFormat(frame)
                                 << "frame to BGRA; such frames are dropped";
        }
        return false;
    }
    const int w = converted.width(), h = converted.height();
    uint8_t *pixels = converted.bufferData(0);
    const int stride = converted.bytesPerLine(0);
    // The BGRA bytes read as RGBA with red and blue swapped: true colours.
    m_lastImage = QImage(pixels, w, h, stride, QImage::Format_RGBA8888).rgbSwapped();
    frame = converted;
    *m_convertedFrame = converted;
    m_currentFrame = cv::Mat(h, w, CV_8UC4, pixels, size_t(stride));
    return true;
}

void MdkPlayer::drawDebugOverlay()
{
    cv::Mat &mat = m_currentFrame;
    const int w = mat.cols, h = mat.rows;
    const uint8_t red[4] = {0, 0, 255, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {255, 0, 0, 255},
                  white[4] = {255, 255, 255, 255};
    const int kitStride = m_convertedFrame->bytesPerLine(0) / 4;
    const int matStride = int(mat.step / 4);
    fillBox(mat.data, kitStride, w, h, 20, 49, 20, 49, green);
    fillBox(mat.data, matStride, w, h, 20, 49, 20, 49, red);
    fillBox(mat.data, matStride, w, h, 50, 79, 20, 49, green);
    fillBox(mat.data, matStride, w, h, 80, 109, 20, 49, blue);
    fillBox(mat.data, matStride, w, h, 20, 249, 80, 199, white);

    char line[128];
    const cv::Scalar colour(255, 0, 0, 255);
    const auto text = [&](const char *s, int y) {
        cv::putText(mat, s, cv::Point(20, y), cv::FONT_HERSHEY_PLAIN, 1.0, colour, 1, cv::LINE_8);
    };
    std::snprintf(line, sizeof line, "size: %d x %d", mat.cols, mat.rows);
    text(line, 100);
    std::snprintf(line, sizeof line, "time: %f", m_frameTime.load());
    text(line, 120);
    std::snprintf(line, sizeof line, "fps: %f", m_videoFps.load());
    text(line, 140);
    std::snprintf(line, sizeof line, "buffer [ms]: %lld", static_cast<long long>(m_player->buffered()));
    text(line, 160);
}

void MdkPlayer::handOver()
{
    VDXPluginInterface *plugin = m_plugin.load();
    if (!m_isLiveSource) {
        if (plugin)
            plugin->onFrameReceived(m_currentFrame, m_frameTime.load() / 1000.0, true);
        return;
    }
    if (m_liveCountdown >= 0)
        return;
    MdkEncoder *encoder = m_encoder.load();
    if (encoder)
        encoder->receiveFrame(m_currentFrame, m_videoFps.load(), m_frameTime.load());
    // The recording clock when recording, else the source's own clock.
    const double seconds = encoder ? encoder->encoderFrameTime() / 1000.0 : m_frameTime.load() / 1000.0;
    if (plugin)
        plugin->onFrameReceived(m_currentFrame, seconds, true);
}

QVariant MdkPlayer::getLastImageMdk(bool bPreview)
{
    QMutexLocker locker(&frameLock());
    MdkEncoder *encoder = m_encoder.load();
    if (m_isLiveSource && encoder && encoder->cropEnabled()) {
        const cv::Mat &mat = m_currentFrame;
        if (mat.empty())
            return QVariant::fromValue(QImage());
        const QImage image = QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGBA8888).rgbSwapped();
        if (bPreview)
            return QVariant::fromValue(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::FastTransformation));
        return QVariant::fromValue(image);
    }
    if (m_lastImage.isNull())
        return QVariant::fromValue(QImage());
    if (bPreview)
        return QVariant::fromValue(m_lastImage.scaled(100, 100, Qt::KeepAspectRatio, Qt::FastTransformation));
    return QVariant::fromValue(m_lastImage.copy());
}

QString MdkPlayer::frameFormat(const mdk::VideoFrame &frame)
{
    static const char *const names[] = {"YUV420P", "NV12",   "YUV422P",  "YUV444P", "P010LE",   "P016LE", "YUV420P10LE",
                                        "UYVY422", "RGB24",  "RGBA",     "RGBX",    "BGRA",     "BGRX",   "RGB565LE",
                                        "RGB48LE", "GBRP",   "GBRP10LE", "XYZ12LE", "YUVA420P", "BC1",    "BC3",
                                        "RGBA64",  "BGRA64", "RGBP16",   "RGBPF32", "BGRAF32"};
    const int code = int(frame.format());
    if (code == -1)
        return QStringLiteral("Unknown");
    if (code >= 0 && code < int(std::size(names)))
        return QLatin1String(names[code]);
    return QString();
}

cv::Mat MdkPlayer::frameToCvMat(const mdk::VideoFrame *frame, int, int, bool, bool &ok, const QRectF &)
{
    ok = false;
    if (!frame || !frame->isValid())
        return cv::Mat();
    ok = true;
    return cv::Mat(frame->height(), frame->width(), CV_8UC4, frame->bufferData(0), size_t(frame->bytesPerLine(0)));
}
