#include "acquisition/probeprocessor.h"

#include "acquisition/frameclock.h"

#include "plugin/vdxplugininterface.h"
#include "video/bgraframe.h"
#include "video/encoder.h"
#include "video/framememory.h"
#include "video/recordingqueue.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cmath>

namespace {

// One lock for every processor: frames of all probes are handed on in turn.
QMutex &processorLock()
{
    static QMutex lock;
    return lock;
}

// A 32-bit picture on memory of its own, aligned and on huge pages where the
// system has them (as the recording's buffers), given back when its last
// holder lets go. On the heap a fresh one faulted in page by page (900 faults
// at 720p), and on a virtual machine the copy into a kept one on ordinary
// pages took about a sixth longer.
QImage frameMemoryImage(QSize size)
{
    const auto bytesPerLine = qsizetype(size.width()) * 4;
    void *data = vdx::allocateFrameMemory(std::size_t(bytesPerLine) * std::size_t(size.height()));
    if (!data)
        return QImage();
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32,
                  vdx::freeFrameMemory, data);
}

} // namespace

ProbeProcessor::ProbeProcessor(QQuickItem *parent)
    : QQuickItem(parent), m_encoder(std::make_unique<Encoder>()), m_worker(std::make_unique<ComputationWorker>(nullptr))
{
    m_encoder->setLiveRecording(true);
    m_queue = std::make_unique<RecordingQueue>([this](const cv::Mat &frame, double timestamp) {
        QMutexLocker lock(&m_encoderLock);
        m_encoder->processCvFrame(frame, timestamp);
    });
    // The encoder reports from the queue's thread; the next hand-over acts on it.
    m_errorConnection = connect(
        m_encoder.get(), &Encoder::encoderError, this, [this] { m_encoderFailed = true; }, Qt::DirectConnection);
    m_clockStart = clockMs();
}

ProbeProcessor::~ProbeProcessor()
{
    disconnect(m_errorConnection);
    finishThread(m_encoderThread, "Encoder");
    disconnect(m_analysisConnection);
    finishThread(m_computationThread, "Computation");
    stopRecording();
    m_queue.reset();
    m_running = false;
}

// Both threads only run idle event loops, so quitting ends them at once; a
// thread is never terminated (that could leave a lock held or a file half
// written).
void ProbeProcessor::finishThread(QThread &thread, const char *name)
{
    if (!thread.isRunning())
        return;
    thread.quit();
    if (!thread.wait(3000)) {
        qDebug() << name << "thread did not finish within 3 seconds; waiting for it";
        thread.wait();
    }
}

void ProbeProcessor::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_clockStart = clockMs();
}

double ProbeProcessor::clockMs() const
{
    return m_clock ? m_clock() : vdx::frameclock::nowMs();
}

QObject *ProbeProcessor::plugin() const
{
    return m_plugin;
}

void ProbeProcessor::setPlugin(QObject *plugin)
{
    if (!plugin)
        return;
    m_plugin = qobject_cast<VDXPluginInterface *>(plugin);
    m_worker->plugin = m_plugin;
}

double ProbeProcessor::frameRate() const
{
    return m_encoder->frameRate();
}

void ProbeProcessor::setFrameRate(double fps)
{
    QMutexLocker lock(&m_encoderLock);
    if (std::abs(fps - m_encoder->frameRate()) > 1e-5)
        m_encoder->setFrameRate(fps);
}

uint ProbeProcessor::kbitRate() const
{
    return m_encoder->bitRate() / 1000;
}

void ProbeProcessor::setKbitRate(uint kbitRate)
{
    if (kbitRate == this->kbitRate())
        return;
    {
        QMutexLocker lock(&m_encoderLock);
        m_encoder->setBitRate(kbitRate * 1000);
    }
    emit kbitRateChanged(kbitRate);
}

void ProbeProcessor::setOutput(const QUrl &url)
{
    m_output = url;
    QMutexLocker lock(&m_encoderLock);
    m_encoder->outputFile().setFileName(url.toLocalFile());
}

void ProbeProcessor::setRecording(bool value)
{
    if (value == m_recording)
        return;
    m_recording = value;
    if (value)
        m_offset = m_expected + m_offset;
    else
        m_offset = m_offset - m_expected;
    emit recordingChanged(value);
}

bool ProbeProcessor::encoderConnected() const
{
    return m_encoderReady;
}

void ProbeProcessor::initializeEncoder()
{
    if (encoderConnected())
        return;
    m_expected = 0.0;
    m_lastHandedOn = 0.0;
    m_ahead = false;
    m_timed = false;
    m_clockStart = clockMs();
    runOnEncoder([](Encoder &encoder) { QMetaObject::invokeMethod(&encoder, "startRecording", Qt::DirectConnection); });
    m_opening = true;
    m_framesWithoutRate = 0;
    m_recordedTime = 0.0;
    if (m_lostFrames != 0) {
        m_lostFrames = 0;
        emit lostFramesChanged();
    }
    m_encoderReady = true;
}

// Runs `job` on the queue's thread after the frames queued before it and
// waits for it: the encoder is only ever touched by one thread at a time.
void ProbeProcessor::runOnEncoder(std::function<void(Encoder &)> job)
{
    m_queue->close([this, job = std::move(job)] {
        QMutexLocker lock(&m_encoderLock);
        job(*m_encoder);
    });
    m_queue->drain();
}

void ProbeProcessor::record(const QImage &picture, double timestamp)
{
    // Until the probe has reported its frame rate the frames have no place on
    // the file's time line (the frame clock stands still) and the codec could
    // not be opened: the recording waits for the rate instead of failing.
    if (!(m_encoder->frameRate() > 0.0)) {
        if (m_framesWithoutRate++ == 0)
            qDebug() << "The recording waits for the probe's frame rate";
        return;
    }
    if (m_framesWithoutRate > 0) {
        qDebug() << "The recording starts with the frame rate" << m_encoder->frameRate() << "after"
                 << m_framesWithoutRate << "frames without one";
        m_framesWithoutRate = 0;
    }
    if (m_queue->push(picture, timestamp))
        m_recordedTime = timestamp / 1000.0;
    else
        addLostFrames(1);
    if (m_opening) {
        m_opening = false;
        m_queue->drain();
    }
}

void ProbeProcessor::addLostFrames(int count)
{
    if (count <= 0)
        return;
    m_lostFrames += count;
    emit lostFramesChanged();
}

void ProbeProcessor::stopRecording()
{
    if (m_recording) {
        m_recording = false;
        m_offset = m_offset - m_expected;
        emit recordingChanged(false);
    }
    m_offset = 0.0;
    const bool connected = encoderConnected();
    m_encoderReady = false;
    m_opening = false;
    // Every frame handed over so far reaches the file before it is finalised.
    runOnEncoder([](Encoder &encoder) { QMetaObject::invokeMethod(&encoder, "stopRecording", Qt::DirectConnection); });
    if (connected)
        emit recordingFinished(m_lostFrames);
}

void ProbeProcessor::stop()
{
    stopRecording();
    m_running = false;
}

void ProbeProcessor::reset()
{
    m_frameSize = QSize(0, 0);
    m_frameBuffers.clear();
    stopRecording();
}

void ProbeProcessor::onEncoderError()
{
    stopRecording();
}

void ProbeProcessor::componentComplete()
{
    QQuickItem::componentComplete();
    if (m_encoderThread.isRunning())
        return;
    m_encoder->moveToThread(&m_encoderThread);
    m_encoderThread.start();
    m_worker->moveToThread(&m_computationThread);
    m_analysisConnection = connect(this, &ProbeProcessor::analyzeFrame, m_worker.get(),
                                   &ComputationWorker::analyzeFrame, Qt::DirectConnection);
    m_computationThread.start();
}

// A kept buffer of the frame's size that nobody else holds, or a new one;
// the caller usually still shows the previous frame, so a few are kept.
QImage *ProbeProcessor::frameBuffer(const QImage &frame)
{
    constexpr std::size_t kKept = 4;
    QImage *other = nullptr;
    for (QImage &buffer : m_frameBuffers) {
        if (!buffer.isDetached())
            continue;
        if (buffer.size() == frame.size())
            return &buffer;
        other = &buffer;
    }
    const QImage fresh = frameMemoryImage(frame.size());
    if (fresh.isNull())
        return nullptr;
    if (other) {
        *other = fresh;
        return other;
    }
    if (m_frameBuffers.size() < kKept) {
        m_frameBuffers.push_back(fresh);
        return &m_frameBuffers.back();
    }
    // Every kept buffer is still held elsewhere: this frame gets one of its own.
    return nullptr;
}

QImage ProbeProcessor::present(QImage frame)
{
    QMutexLocker locker(&processorLock());
    return handOn(frame, clockMs() - m_clockStart, false, 0);
}

QImage ProbeProcessor::presentFrame(QImage frame, double arrivalMs, int lostBefore)
{
    QMutexLocker locker(&processorLock());
    return handOn(frame, arrivalMs - m_clockStart, true, lostBefore);
}

// `atMs` is the frame's time on the frame clock since the encoder was
// initialised.
QImage ProbeProcessor::handOn(const QImage &frame, double atMs, bool timedOnArrival, int lostBefore)
{
    const bool first = m_frameSize == QSize(0, 0);
    if (first)
        qDebug() << ". frame resolution = [" << frame.width() << "x" << frame.height() << "]";

    const bool recordingNow = m_recording && encoderConnected();
    if (recordingNow)
        addLostFrames(lostBefore);
    const double f = m_encoder->frameRate();
    if (f > 0.0) {
        const double period = 1000.0 / f;
        if (!m_timed) {
            // The clock starts with the first frame it can time: the time
            // the probe took to tell its rate is no gap in its frames (it
            // would put a recording started meanwhile that far ahead).
            m_clockStart += atMs - (m_expected + period);
            atMs = m_expected + period;
            m_timed = true;
        }
        m_expected += period;
        const double delta = atMs - m_expected;
        if (delta > 1.6 * period) {
            const double n = std::floor(f * delta / 1000.0);
            m_expected += n * period;
            qDebug() << n << "FRAMES MISSING (deltaTime =" << delta << "ms)";
            // Their places on the recording's time line stay empty. A frame
            // timed on arrival says the probe delivered nothing for them
            // (what it delivered and was let go comes as lostBefore); one
            // timed when presented cannot tell, so they count as lost.
            if (recordingNow && !timedOnArrival)
                addLostFrames(int(n));
        } else if (delta < -1.6 * period) {
            const double n = std::floor(f * -delta / 1000.0);
            // Back only over places no frame took: a frame on a taken place
            // could not be recorded. A frame early on a clock that cannot go
            // back keeps the next place; the clock is ahead until a late
            // frame takes it in.
            const double back = std::min(n * period, m_expected - (m_lastHandedOn + period));
            if (back > 0.0)
                m_expected -= back;
            // Told once for a run of early frames, not for every one of them.
            if (back > 0.0 || !m_ahead)
                qDebug() << n << "FRAMES DROPPED (deltaTime =" << delta << "ms)";
            m_ahead = back < n * period;
        } else {
            m_ahead = false;
        }
    }

    if (frame.width() <= 0 || frame.height() <= 0)
        return QImage();

    // The plug-ins paint into the frame they are given, so it is a copy of
    // the caller's; bits() is taken before the copy is shared with the
    // caller, or it would copy the frame once more.
    QImage image;
    uchar *bits = nullptr;
    QImage *buffer = vdx::writesArgb32(frame.format()) ? frameBuffer(frame) : nullptr;
    if (buffer && vdx::writeArgb32(frame, buffer->bits(), buffer->bytesPerLine())) {
        bits = buffer->bits();
        image = *buffer;
    } else {
        image = frame.convertToFormat(QImage::Format_ARGB32);
        bits = image.bits();
    }
    if (!bits)
        return QImage();
    cv::Mat mat(image.height(), image.width(), CV_8UC4, bits, size_t(image.bytesPerLine()));
    m_lastHandedOn = m_expected;

    const bool encoding = recordingNow;
    const double encoderTime = m_expected - m_offset;
    const double analysisTime = encoding ? encoderTime / 1000.0 : -m_offset / 1000.0;

    m_frameTime = analysisTime;
    if (first) {
        qDebug() << "-------------------";
        qDebug() << "Actual data received from camera:";
        qDebug() << ". frame resolution = [" << image.width() << "x" << image.height() << "]";
        m_frameSize = image.size();
        emit frameSizeChanged(m_frameSize);
        qDebug() << "-------------------";
        qDebug() << "After resize, scaled frame size:";
        qDebug() << ". resolution = [" << m_frameSize.width() << "x" << m_frameSize.height() << "]";
        emit frameTimeChanged(analysisTime);
        emit firstFrameReceived();
    } else {
        emit frameTimeChanged(analysisTime);
    }

    if (encoding) {
        emit processFrame(mat, encoderTime);
        // The recorder holds the caller's picture, which nobody paints into,
        // instead of a copy of the one the plug-in is about to paint: the
        // conversion above stays the frame's only copy on this thread.
        record(frame, encoderTime);
        if (m_encoderFailed.exchange(false))
            onEncoderError();
    }
    if (m_analysisConnection)
        emit analyzeFrame(mat, analysisTime, true);
    return image;
}
