#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <memory>

// Reads one DICOM file and hands out its frames one after another as 32-bit
// ARGB images, at the file's own frame rate (adapted to 17.5 .. 35 frames per
// second) or at a requested one. Only one frame is decompressed and held at a
// time, so long clips cost the memory of one frame.
//
// One thread at a time per decoder; different decoders may run on different
// threads at once. Calling order: construct, optionally setOutputFrameRate,
// open, then nextFrame followed by currentImage until nextFrame returns true.
class VDX_COMMON_EXPORT QDicomDecoder : public QObject
{
    Q_OBJECT
public:
    explicit QDicomDecoder(QObject *parent = nullptr);
    ~QDicomDecoder() override;

    // At least 132 bytes with "DICM" at offset 128; the preamble before it
    // may hold anything.
    static bool isValidDicomFile(const QString &path);
    // A DICOM file that reads to its end and whose pixel data holds the
    // frames it declares; `why` tells what is wrong when not. Reads the
    // attributes only, never a frame.
    static bool isWholeDicomFile(const QString &path, QString *why = nullptr);

    // A frame rate as a fraction of whole numbers, `num` frames in `den`
    // seconds: frame plans are worked out on it exactly, so that a clip
    // played at its own rate delivers every source frame once.
    struct FrameRate
    {
        qint64 num = 0;
        qint64 den = 1;
        bool isValid() const { return num > 0 && den > 0; }
        double value() const { return isValid() ? double(num) / double(den) : 0.0; }
    };
    // The faster of two rates (the first when they are equal).
    static FrameRate faster(FrameRate a, FrameRate b);

    // Must come before open: only open builds the frame plan. A rate given
    // as a double equal to a clip's own `frameRate()` is taken as exactly
    // that rate.
    void setOutputFrameRate(double rate);
    void setOutputFrameRate(FrameRate rate);
    bool open(const QString &path);
    // Why the last open refused the file, or why the file gives no picture;
    // it names the file. Empty when there is nothing to tell.
    QString errorString() const;

    // Selects the next frame of the plan; true once none is left.
    bool nextFrame();
    // Renders the selected frame into `out` (a null image when it cannot be
    // rendered); returns the end flag.
    bool currentImage(QImage &out);

    double frameRate() const;
    // The delivered rate, exactly.
    FrameRate exactFrameRate() const;
    unsigned imageWidth() const;
    unsigned imageHeight() const;
    // The number of frames nextFrame will deliver.
    int frameCount() const;
    bool isSingleImage() const;

    // Patient fields and ultrasound-region calibrations of a file, read from
    // a copy of its own; the decoder's state is left as it is.
    QVariantMap retrieveDicomInfos(const QString &path);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
