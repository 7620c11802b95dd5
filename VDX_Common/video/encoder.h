#pragma once

#include "vdxcommon_global.h"

#include "storage/pendingwrites.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <opencv2/core.hpp>

#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;
namespace vdx {
struct InputVideo;
}

// Writes one MP4 file with one video stream. Frames come from live BGRA
// matrices, from decoded DICOM images or from the conversion of video files.
// The first frame opens the output and fixes its picture size; stopRecording
// finalises it. No lock of its own: one thread at a time per encoder.
class VDX_COMMON_EXPORT Encoder : public QObject
{
    Q_OBJECT
public:
    explicit Encoder(QObject *parent = nullptr);
    ~Encoder() override;

    // Crop area used by the conversion only; frames are kept whole unless it
    // is at least 2 x 2 pixels.
    QRect m_crop_rect;
    QRect cropRect() const { return m_crop_rect; }
    void setCropRect(const QRect &rect) { m_crop_rect = rect; }

    void setBitRate(uint bitsPerSecond) { m_bitRate = bitsPerSecond; }
    uint bitRate() const { return m_bitRate; }
    void setQuantizer(uint quantizer) { m_quantizer = quantizer; }
    uint quantizer() const { return m_quantizer; }
    void setFrameRate(double fps);
    double frameRate() const;
    // A live recording (probe or grabber) trades a little compression for
    // speed, so that its encoding keeps up with the source; conversions and
    // DICOM imports keep the codec's defaults. Read when a file is opened.
    void setLiveRecording(bool live) { m_live = live; }
    bool liveRecording() const { return m_live; }
    QFile &outputFile() { return m_outputFile; }

    bool convertVideo(const QList<QString> &inputs, const QString &output, bool *cancel);
    bool convertVideo(const QList<QString> &inputs, bool *cancel);

signals:
    void encoderError();
    void encoderProgress(int progress, int estimation);
    void encoderVideosDifferentSize();

public slots:
    void processCvFrame(const cv::Mat &frame, double timestamp);
    bool checkDicomFrameSize(QImage &frame);
    void processDicomFrame(QImage &frame);
    void startRecording();
    void stopRecording();

private:
    struct Rational
    {
        int num = 0;
        int den = 0;
    };

    bool openOutputFile(const cv::Mat &frame);
    bool openOutputFile(const QImage &frame);
    bool openOutputFile(int width, int height);
    void closeOutputFile();
    void discardOutputFile();
    void releaseOutput();
    void resetRecorder();
    bool failOpening(const char *text, int error);
    void setSourceSize(int width, int height);
    bool encodeBgra(const uchar *data, int stride, std::int64_t pts);
    bool convertFrameFormat(AVFrame *frame);
    void processFFMpegFrame(AVFrame *frame);
    bool isOutputInput(const QList<QString> &inputs) const;

    // The conversion's passes (their state types live with the conversion).
    struct ConversionRun;
    struct ConversionInput;
    bool probeInputs(const QList<QString> &inputs, ConversionRun &run);
    bool openConversionOutput(const vdx::InputVideo &in, ConversionRun &run);
    bool transcodeInput(const QString &path, ConversionRun &run);
    bool receiveFrames(ConversionInput &input, ConversionRun &run);
    void placeFrame(ConversionInput &input, ConversionRun &run);

    Rational m_in_frame_duration;
    bool m_opened = false;
    qint64 m_start_time = 0;
    qint64 m_frame_count = 0;
    QFile m_outputFile;
    uint m_bitRate = 0;
    uint m_quantizer = 2;
    bool m_live = false;
    // Size of the frames as handed in, and the part of them the scaler reads
    // (even, since the 4:2:0 picture of the codec needs even sizes).
    int m_in_width = 0;
    int m_in_height = 0;
    int m_src_width = 0;
    int m_src_height = 0;
    int m_out_width = 0;
    int m_out_height = 0;
    std::int64_t m_last_pts = 0;
    bool m_has_last_pts = false;

    AVFormatContext *m_format = nullptr;
    AVStream *m_stream = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwsContext *m_scaler = nullptr;
    AVFrame *m_picture = nullptr;
    // A live recording's note while its file is open.
    storage::PendingWrite m_note;
};
