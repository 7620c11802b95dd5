#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QMetaObject>
#include <QtCore/QSize>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

#include <opencv2/core.hpp>

#include <QtCore/QMutex>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ComputationWorker;
class Encoder;
class RecordingQueue;
class VDXPluginInterface;

// The item every live probe image passes on its way to the screen, the MP4
// recorder and the analysis plug-in. present() keeps frame-interval
// statistics against the nominal frame rate and a recording clock that pauses
// with the recording; it analyses on the calling (GUI) thread and hands frames
// to be recorded to a queue that encodes them on a thread of its own, so the
// live path never waits for the codec. A live frame is timed by when the
// probe delivered it (presentFrame), so that frames that waited for a busy
// GUI thread keep their places on the time line; no two frames ever share a
// place.
class VDX_COMMON_EXPORT ProbeProcessor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName)
    Q_PROPERTY(QObject *plugin READ plugin WRITE setPlugin)
    Q_PROPERTY(double frameTime READ frameTime NOTIFY frameTimeChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
    Q_PROPERTY(double frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    // An int to QML, which has no unsigned type (a few thousand kbit/s at most).
    Q_PROPERTY(int kbitRate READ kbitRate WRITE setKbitRate NOTIFY kbitRateChanged)
    Q_PROPERTY(QUrl output READ output WRITE setOutput)
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(int lostFrames READ lostFrames NOTIFY lostFramesChanged)

public:
    explicit ProbeProcessor(QQuickItem *parent = nullptr);
    ~ProbeProcessor() override;

    // The frame clock, in milliseconds of a monotonic clock (by default
    // vdx::frameclock, which the drivers stamp their frames with); tests
    // replace it.
    using Clock = std::function<double()>;
    void setClock(Clock clock);

    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name) { m_deviceName = name; }
    QObject *plugin() const;
    void setPlugin(QObject *plugin);
    // Seconds of the newest frame, as last told by frameTimeChanged.
    double frameTime() const { return m_frameTime; }
    // Seconds of the last frame the current or the last recording's file
    // took, until the next recording starts: a stop reads it to know which
    // frames of the plug-in's results belong to the recording.
    Q_INVOKABLE double recordedTime() const { return m_recordedTime; }
    QSize frameSize() const { return m_frameSize; }
    double frameRate() const;
    void setFrameRate(double fps);
    uint kbitRate() const;
    void setKbitRate(uint kbitRate);
    QUrl output() const { return m_output; }
    void setOutput(const QUrl &url);
    bool recording() const { return m_recording; }
    void setRecording(bool value);
    // Frames of the current or the last recording that its file does not
    // have: the probe delivered them, but they were let go before they
    // could be handed on (told with the next frame, or, for frames timed
    // when presented, the frame clock's missing frames) or the recorder had
    // no room for them.
    int lostFrames() const { return m_lostFrames; }

    // A frame timed when it is presented.
    Q_INVOKABLE QImage present(QImage frame);
    // A frame the probe delivered at `arrivalMs` (on the frame clock), with
    // the `lostBefore` frames delivered just before it that were let go.
    // Slots the probe delivered nothing for stay empty and count as lost
    // for no one.
    Q_INVOKABLE QImage presentFrame(QImage frame, double arrivalMs, int lostBefore);
    Q_INVOKABLE bool isRunning() const { return m_running; }
    Q_INVOKABLE void stop();
    Q_INVOKABLE void initializeEncoder();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void reset();

    void componentComplete() override;

signals:
    void firstFrameReceived();
    void processFrame(cv::Mat frame, double timestamp);
    void analyzeFrame(cv::Mat frame, double timestamp, bool bValid);
    void frameTimeChanged(double time);
    void frameRateChanged(double frameRate);
    void frameSizeChanged(QSize size);
    void recordingChanged(bool value);
    void kbitRateChanged(uint kbitRate);
    void lostFramesChanged();
    // A recording's file is closed; `lostFrames` of the probe's frames are
    // not in it.
    void recordingFinished(int lostFrames);

public slots:
    void onEncoderError();

private:
    double clockMs() const;
    QImage handOn(const QImage &frame, double atMs, bool timedOnArrival, int lostBefore);
    bool encoderConnected() const;
    static void finishThread(QThread &thread, const char *name);
    void record(const QImage &picture, double timestamp);
    void runOnEncoder(std::function<void(Encoder &)> job);
    void addLostFrames(int count);
    QImage *frameBuffer(const QImage &frame);

    double m_frameTime = 0.0;
    double m_recordedTime = 0.0;
    // The 32-bit copies handed back by present(), kept for the next frames:
    // a fresh copy per frame costs the caller's thread the page faults of a
    // new block (tens of milliseconds per frame on a virtual machine). A
    // buffer is reused only once nobody else holds it.
    std::vector<QImage> m_frameBuffers;
    QSize m_frameSize{0, 0};
    QUrl m_output;
    QString m_deviceName;
    VDXPluginInterface *m_plugin = nullptr;
    bool m_running = false;
    bool m_recording = false;
    QThread m_encoderThread;
    std::unique_ptr<Encoder> m_encoder;
    // Held by the queue's thread over each frame's encoding and by whatever
    // changes the encoder's settings.
    QMutex m_encoderLock;
    // The first frame of a recording opens the file: its hand-over waits for
    // that, so that a file that cannot be made stops the recording at once.
    bool m_opening = false;
    std::atomic<bool> m_encoderFailed{false};
    // Frames of this recording handed over before the frame rate was known.
    int m_framesWithoutRate = 0;
    int m_lostFrames = 0;
    // After the encoder: it drains into the encoder while that still exists.
    std::unique_ptr<RecordingQueue> m_queue;
    // The encoder is initialised: from initializeEncoder() to stopRecording().
    bool m_encoderReady = false;
    QMetaObject::Connection m_errorConnection;
    QThread m_computationThread;
    std::unique_ptr<ComputationWorker> m_worker;
    QMetaObject::Connection m_analysisConnection;
    Clock m_clock;
    double m_clockStart = 0.0;
    double m_expected = 0.0; // t: nominal time of the latest frame, ms
    // t of the latest frame handed on: the clock never goes back to it, or
    // that frame's place would be given twice.
    double m_lastHandedOn = 0.0;
    // The clock runs ahead of early frames it could not go back for.
    bool m_ahead = false;
    // Whether a frame was timed since the clock started.
    bool m_timed = false;
    double m_offset = 0.0; // o: t - o is the time inside the recording
};
