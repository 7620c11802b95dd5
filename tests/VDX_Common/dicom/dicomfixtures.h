#pragma once

// DICOM test files written with DCMTK: uncompressed, RLE, JPEG and JPEG-LS
// clips and pictures with the attributes the decoder reads, a few broken
// ones, and clips laid out as other toolkits write them. The header stays
// free of DCMTK.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>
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
    // Uncompressed pixel data in implicit VR, whose length fields hold any
    // length (explicit VR gives most VRs two bytes).
    bool implicitVr = false;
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

// Colour clips as other toolkits write them, and clips laid out otherwise
// than DCMTK's encoders do; written from a colour `Spec` (its pixels, size,
// frames and timing).
enum class Foreign {
    YcbcrUnmarkedAsRgb, // 4:2:0 YCbCr JPEG without JFIF or Adobe marker, labelled RGB
    YcbcrJfifAsRgb,     // 4:2:2 YCbCr JPEG with its JFIF marker, labelled RGB
    YcbcrAdobeAsRgb,    // YCbCr JPEG under an Adobe marker with transform 1, labelled RGB
    RgbAdobe,           // a JPEG of R, G, B under an Adobe marker with transform 0
    MakerRgb,           // maker TELEMED, YCbCr JPEG with its JFIF marker labelled RGB
    Ybr422,             // YBR_FULL_422, as DCMTK's encoder labels its JPEG
    YbrFull,            // 4:4:4 YCbCr JPEG labelled YBR_FULL
    SplitEmptyTable,    // each JPEG frame over two fragments, the offset table empty
    SplitFilledTable,   // the same with the offset table filled in
    SplitUnmarked,      // two fragments a frame, empty table, the second frame's SOI gone
    SplitUneven,        // frame n over n + 1 fragments, the offset table empty
    BrokenThirdFrame,   // the third frame's stream holds no picture
    Jpeg2000,           // JPEG 2000 transfer syntax over dummy code streams
};
bool writeForeign(const QString &path, Foreign kind, const Spec &spec);
// A colour clip of 64 x 32 pixels, four frames at 25 fps, whose flat halves
// are 16-pixel blocks that every sampling keeps apart: orange (255, 64, 0)
// beside grey 100, and in its last frame blue (40, 90, 200) beside grey.
Spec colourClip();

// The compressed pixel data of a file: the offset table's bytes and the
// fragments after it.
struct Fragments
{
    QByteArray offsetTable;
    QList<QByteArray> items;
};
bool readFragments(const QString &path, Fragments &out);
// Replaces the pixel data of a compressed file by `fragments`, under the
// transfer syntax `uid` (the file's own when empty).
bool writeFragments(const QString &path, const Fragments &fragments, const QByteArray &uid = {});
// Replaces a text attribute (group, element) of a written file.
bool setText(const QString &path, quint16 group, quint16 element, const QString &value);
// The encodings a written file can be written anew in (AsWritten: its own).
enum class Syntax { ExplicitLittle, ImplicitLittle, ExplicitBig, Deflated, AsWritten };
// The sequences nested: a standard one before the pixel data, a private one
// (known to DCMTK's dictionary under its creator), or one after the pixel data.
enum class Nest { Standard, Private, AfterPixels };
// Nests `levels` sequences, each in the item of the one before, into a
// written file, and writes it anew with defined lengths throughout in
// `syntax` (any but AsWritten only for uncompressed pixel data).
bool nestSequences(const QString &path, int levels, Syntax syntax, Nest nest = Nest::Standard);
// A file of nothing but `levels` sequences of undefined length nested in one
// another, written byte by byte (DCMTK's own writer recurses a level at a
// time too): explicit VR sequences, or, with `unknownVr`, an element of VR
// UN whose items hold unknown elements of undefined length in implicit VR.
QByteArray deepNesting(int levels, bool unknownVr);

// Runs a command-line tool; true when it ends with exit code 0.
bool runTool(const QString &program, const QStringList &args);

} // namespace dicomtest
