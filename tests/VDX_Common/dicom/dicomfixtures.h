#pragma once

// DICOM test files written with DCMTK: uncompressed, RLE, JPEG and JPEG-LS
// clips and pictures with the attributes the decoder reads, and a few broken
// ones. The header stays free of DCMTK.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <functional>

namespace dicomtest {

enum class Codec { Native, Rle, Jpeg, JpegLs };

struct Region
{
    int spatialFormat = 1; // 1 = 2D
    int dataType = 1;      // 1 = tissue
    int unitsX = 3;        // 3 = cm
    int unitsY = 3;
    double dx = 0.01;
    double dy = 0.01;
    bool bounds = true;
    int x0 = 10, x1 = 300, y0 = 20, y1 = 400;
};

// A B-mode region with deltas in cm per pixel.
Region bmode(double dx, double dy);
// A PW Doppler region: seconds and cm/s per pixel.
Region doppler(double dx, double dy);

struct Spec
{
    int width = 32;
    int height = 24;
    int frames = 1; // frames of pixel data written
    // NumberOfFrames: the number of frames unless `frameCountText` is given
    // (put in after compression); left out when `writeFrameCount` is false.
    bool writeFrameCount = true;
    QString frameCountText;
    bool colour = false;
    Codec codec = Codec::Native;
    QString frameTime, actualFrameDuration, cineRate, recommendedRate;
    // FrameTimeVector, its values separated by backslashes, named by the
    // FrameIncrementPointer.
    QString frameTimeVector;
    QString manufacturer;
    QString photometricAfterCompression; // replaces the stored interpretation
    // Rows and Columns as stored, when not 0: put in after compression, so
    // that the attributes can claim another picture than the pixel data.
    int rowsAfterCompression = 0;
    int columnsAfterCompression = 0;
    QByteArray charset; // SpecificCharacterSet, raw
    QByteArray patientName, patientId, birthDate, sex;
    bool writePatient = true;
    // Study attributes for the archive server tests; the study, series and
    // instance UIDs are written only with a `studyUid` (generated when empty).
    QByteArray modality = "US";
    QByteArray studyUid, seriesUid, sopUid;
    QByteArray studyDate, studyTime, studyDescription, referringPhysician;
    QList<Region> regions;
    // Pixel of frame `frame`; grey pictures take the red channel.
    std::function<QRgb(int frame, int x, int y)> pixel;
};

// The grey level of frame `k` in the default pattern: distinct for k < 200.
int frameLevel(int k);

bool write(const QString &path, const Spec &spec);

// Overwrites the start of a written file (for a non-zero preamble).
bool overwriteStart(const QString &path, const QByteArray &bytes);
// Cuts a written file down to `size` bytes.
bool truncate(const QString &path, qint64 size);
// A file of these raw bytes.
bool writeRaw(const QString &path, const QByteArray &bytes);

} // namespace dicomtest
