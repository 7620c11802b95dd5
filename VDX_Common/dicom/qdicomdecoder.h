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
    explicit QDicomDecoder(QObject* parent = nullptr);
    ~QDicomDecoder() override;

    // At least 132 bytes with "DICM" at offset 128; the preamble before it
    // may hold anything.
    static bool isValidDicomFile(const QString& path);

    // Must come before open: only open builds the frame plan.
    void setOutputFrameRate(double rate);
    bool open(const QString& path);

    // Selects the next frame of the plan; true once none is left.
    bool nextFrame();
    // Renders the selected frame into `out` (a null image when it cannot be
    // rendered); returns the end flag.
    bool currentImage(QImage& out);

    double frameRate() const;
    unsigned imageWidth() const;
    unsigned imageHeight() const;
    // The number of frames nextFrame will deliver.
    int frameCount() const;
    bool isSingleImage() const;

    // Patient fields and ultrasound-region calibrations of a file, read from
    // a copy of its own; the decoder's state is left as it is.
    QVariantMap retrieveDicomInfos(const QString& path);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
