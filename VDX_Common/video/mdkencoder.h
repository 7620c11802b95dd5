#pragma once

#include "vdxcommon_global.h"
#include "video/encoder.h"
#include "video/recordingqueue.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

#include <opencv2/core.hpp>

#include <atomic>

// Recorder of a live source shown by the player. Pauses are cut out: the MP4's
// time line is the time spent recording. Frames arrive on the media kit's
// thread and are encoded on the recording queue's own thread, so the source
// never waits for the codec; the controls run on the GUI thread.
class VDX_COMMON_EXPORT MdkEncoder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(double encoderFrameTime READ encoderFrameTime NOTIFY encoderFrameTimeChanged)
    Q_PROPERTY(uint kbitRate READ kbitRate WRITE setKbitRate NOTIFY kbitRateChanged)
    Q_PROPERTY(uint encoderQuantizer READ encoderQuantizer WRITE setEncoderQuantizer)
    Q_PROPERTY(QUrl outputFile READ outputFile WRITE setOutputFile NOTIFY outputFileChanged)
    Q_PROPERTY(bool encoding READ encoding NOTIFY encodingChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QSize desiredVideoResolution READ desiredVideoResolution WRITE setDesiredVideoResolution)
    Q_PROPERTY(QRectF cropArea READ cropArea WRITE setCropArea)
public:
    explicit MdkEncoder(QObject *parent = nullptr);
    ~MdkEncoder() override;

    double frameRate() const;
    void setFrameRate(double fps);
    double encoderFrameTime() const { return m_encoderFrameTime.load(); }
    uint kbitRate() const;
    void setKbitRate(uint kbitRate);
    uint encoderQuantizer() const;
    void setEncoderQuantizer(uint quantizer);
    QUrl outputFile() const { return m_outputFile; }
    void setOutputFile(const QUrl &url);
    bool encoding() const { return m_encoding.load(); }
    bool recording() const { return m_recording.load(); }
    QSize desiredVideoResolution() const { return m_desiredVideoResolution; }
    void setDesiredVideoResolution(const QSize &size) { m_desiredVideoResolution = size; }
    QRectF cropArea() const { return m_cropArea; }
    void setCropArea(const QRectF &area) { m_cropArea = area; }

    // Called by the player item for every live frame it passes on: frame is
    // 8-bit BGRA, frameTime the frame's source time in milliseconds.
    void receiveFrame(cv::Mat &frame, double sourceFps, double frameTime);

    Q_INVOKABLE void initializeEncoder();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void pauseRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE bool cropEnabled() const;
    // How many times a recording was started or resumed so far.
    Q_INVOKABLE int starts() const { return m_starts.load(); }

signals:
    void encodingChanged();
    void recordingChanged();
    void frameRateChanged();
    void encoderFrameTimeChanged();
    void outputFileChanged();
    void processFrame(cv::Mat frame, double timestamp);
    // The first frame of a start or resumption (the `start`-th, see starts())
    // is handed over, on the frame thread before it goes on: what the
    // plug-in answers of frames handed over before it reaches a receiver on
    // another thread before this notice.
    void firstFrameRecorded(int start);
    void kbitRateChanged(uint kbitRate);
    // A stopped recording's file is complete on disk: only now may it be
    // opened again (the closing runs queued after stopRecording()).
    void fileClosed();

public slots:
    void onEncoderError();
    void onPlayerStarted();

private:
    void closeFile();
    void encodeFrame(const cv::Mat &frame, double timestamp);

    QUrl m_outputFile;
    std::atomic<double> m_frameRate{0.0};
    QSize m_desiredVideoResolution{400, 300};
    QRectF m_cropArea{0, 0, 0, 0};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_encoding{false};
    double m_lastFrameTime = 0.0;
    std::atomic<double> m_encoderFrameTime{0.0};
    bool m_resumeMark = false;
    std::atomic<int> m_starts{0};
    // A stopped recording whose file is not yet finalised: frames of the next
    // recording wait for it, so they never land in the old file.
    bool m_closePending = false;
    Encoder m_encoder;
    QMetaObject::Connection m_frameConnection;
    // Held over a frame's hand-over and over the recording state it reads.
    // Recursive, as a directly connected observer of the
    // frame signals may call back into this object on the frame thread.
    mutable QRecursiveMutex m_lock;
    // Held by the queue's thread over each frame's encoding and by the
    // controls that change the encoder's settings.
    mutable QMutex m_encoderLock;
    // Last: it drains into the encoder while the rest still exists.
    RecordingQueue m_queue{[this](const cv::Mat &frame, double timestamp) { encodeFrame(frame, timestamp); }};
};
