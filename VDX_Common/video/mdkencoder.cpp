#include "video/mdkencoder.h"

#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <cmath>
#include <limits>

MdkEncoder::MdkEncoder(QObject *parent) : QObject(parent)
{
    m_encoder.setLiveRecording(true);
    // Queued: the encoder reports from inside a frame's hand-over.
    connect(&m_encoder, &Encoder::encoderError, this, &MdkEncoder::onEncoderError, Qt::QueuedConnection);
}

MdkEncoder::~MdkEncoder()
{
    {
        QMutexLocker locker(&m_lock);
        if (m_frameConnection)
            disconnect(m_frameConnection);
    }
    // Every queued frame reaches the file; the encoder finalises an open file
    // when it is destroyed.
    m_queue.drain();
}

double MdkEncoder::frameRate() const
{
    return m_encoder.frameRate();
}

void MdkEncoder::setFrameRate(double fps)
{
    {
        QMutexLocker locker(&m_encoderLock);
        if (std::abs(fps - m_encoder.frameRate()) > 0.00001)
            m_encoder.setFrameRate(fps);
        m_frameRate = fps;
    }
    emit frameRateChanged();
}

uint MdkEncoder::kbitRate() const
{
    return m_encoder.bitRate() / 1000;
}

void MdkEncoder::setKbitRate(uint kbitRate)
{
    const uint bits = kbitRate * 1000u;
    if (bits == m_encoder.bitRate())
        return;
    {
        QMutexLocker locker(&m_encoderLock);
        m_encoder.setBitRate(bits);
    }
    emit kbitRateChanged(kbitRate);
}

uint MdkEncoder::encoderQuantizer() const
{
    return m_encoder.quantizer();
}

void MdkEncoder::setEncoderQuantizer(uint quantizer)
{
    QMutexLocker locker(&m_encoderLock);
    m_encoder.setQuantizer(quantizer);
}

void MdkEncoder::setOutputFile(const QUrl &url)
{
    m_outputFile = url;
    emit outputFileChanged();
    QMutexLocker locker(&m_encoderLock);
    m_encoder.outputFile().setFileName(url.isLocalFile() ? url.toLocalFile() : vdx::localPath(url.toString()));
}

bool MdkEncoder::cropEnabled() const
{
    return m_cropArea.width() > 0 && m_cropArea.height() > 0;
}

void MdkEncoder::initializeEncoder()
{
    QMutexLocker locker(&m_lock);
    if (m_frameConnection)
        return;
    m_frameConnection = connect(
        this, &MdkEncoder::processFrame, this,
        [this](const cv::Mat &frame, double timestamp) { m_queue.push(frame, timestamp); }, Qt::DirectConnection);
}

// The GUI-side controls change the shared state under the lock but emit only
// after releasing it: a handler may reach the player, whose frame lock the
// frame thread holds while it waits for this one.
void MdkEncoder::startRecording()
{
    bool started = false;
    bool resumed = false;
    {
        QMutexLocker locker(&m_lock);
        if (!m_recording) {
            m_recording = true;
            m_encoding = true;
            m_encoderFrameTime = 0.0;
            m_resumeMark = true;
            ++m_starts;
            started = true;
        } else if (!m_encoding) {
            m_encoding = true;
            const double fps = m_frameRate.load();
            m_encoderFrameTime = m_encoderFrameTime.load() + (fps > 0.0 ? 1000.0 / fps : 100.0);
            m_resumeMark = true;
            ++m_starts;
            resumed = true;
        }
    }
    if (started)
        emit recordingChanged();
    if (started || resumed) {
        emit encodingChanged();
        emit encoderFrameTimeChanged();
    }
}

// Under the lock, as a frame's hand-over: once paused, the recorder's frame
// time is that of the last frame recorded, which a pause reads to know which
// of the plug-in's results belong to the recording.
void MdkEncoder::pauseRecording()
{
    bool paused = false;
    {
        QMutexLocker locker(&m_lock);
        paused = m_recording && m_encoding.exchange(false);
    }
    if (paused)
        emit encodingChanged();
}

void MdkEncoder::stopRecording()
{
    bool stopped = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_recording) {
            m_recording = false;
            m_encoding = false;
            stopped = true;
        }
        if (m_frameConnection) {
            disconnect(m_frameConnection);
            m_frameConnection = {};
            m_closePending = true;
            // Finalised on the queue's thread after the frames handed over
            // before the stop, so the file holds every one of them.
            m_queue.close([this]() { closeFile(); });
        }
    }
    if (stopped) {
        emit recordingChanged();
        emit encodingChanged();
    }
}

void MdkEncoder::closeFile()
{
    {
        QMutexLocker locker(&m_encoderLock);
        m_encoder.stopRecording();
    }
    {
        QMutexLocker locker(&m_lock);
        m_closePending = false;
    }
    // Emitted on the queue's thread with no lock held: a directly connected
    // observer may reopen the file or call back into the recorder.
    emit fileClosed();
}

void MdkEncoder::encodeFrame(const cv::Mat &frame, double timestamp)
{
    QMutexLocker locker(&m_encoderLock);
    m_encoder.processCvFrame(frame, timestamp);
}

void MdkEncoder::onEncoderError()
{
    stopRecording();
}

void MdkEncoder::onPlayerStarted() {}

void MdkEncoder::receiveFrame(cv::Mat &frame, double sourceFps, double frameTime)
{
    QMutexLocker locker(&m_lock);
    if (!m_encoding || !m_frameConnection || m_closePending)
        return;
    const bool first = m_resumeMark;
    if (first) {
        m_resumeMark = false;
    } else {
        const double gap = frameTime - m_lastFrameTime;
        m_encoderFrameTime = m_encoderFrameTime.load() + gap;
        const double fps = m_frameRate.load();
        const double threshold = fps > 0.0 ? 1500.0 / fps : std::numeric_limits<double>::infinity();
        if (gap > threshold) {
            const int skipped = static_cast<int>(std::lround(static_cast<float>(gap / (1000.0 / sourceFps))));
            qDebug() << "Encoder skipped" << skipped << "frames";
        }
        emit encoderFrameTimeChanged();
    }
    m_lastFrameTime = frameTime;
    if (first)
        emit firstFrameRecorded(m_starts.load());
    emit processFrame(frame, m_encoderFrameTime.load());
}
