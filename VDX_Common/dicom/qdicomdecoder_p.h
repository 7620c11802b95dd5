#pragma once

// The DCMTK side of the decoder, shared by its own source files only: no
// public header includes this, so DCMTK stays out of every other unit.

#include "dicom/qdicomdecoder.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcxfer.h"

#include <QtCore/QString>

namespace vdx::dicom {

// Checks that `path` names a DICOM file whose sequences nest no deeper than
// kMaxNesting and loads it (in the file system's encoding) with DCMTK's
// default reading options; every failure is logged and, with `why`, told in
// words.
bool loadFile(const QString &path, DcmFileFormat &file, QString *why = nullptr);

// The deepest nesting of sequences taken. Ultrasound files nest three or four
// levels and the deepest structured reports about a dozen; DCMTK's parser
// takes about 1.5 KB of stack a level, so 64 levels stay below 100 KB, a
// tenth of the smallest thread stack the suite runs on (1 MB on Windows).
inline constexpr int kMaxNesting = 64;

// Why the element stream of a DICOM file must not reach DCMTK's parser (its
// sequences nest deeper than kMaxNesting, or it cannot be followed where what
// is left could), found without DCMTK's parser and without reading any value
// it can skip; empty when there is nothing against it.
VDX_COMMON_EXPORT QString nestingProblem(const QString &path);

// The largest decoded frame a conversion takes: one frame is what a
// conversion holds at a time (several times over, in DCMTK's and the
// encoder's buffers), so this bounds its memory and the time between two
// looks at the operator's cancel.
inline constexpr double kMaxFrameBytes = 64.0 * 1024 * 1024;

// What the pixel data of a dataset can give, worked out from the attributes
// and the stored lengths (and, for compressed data, the first frame's own
// header) before any pixel is decoded.
struct PixelLayout
{
    unsigned long declared = 0; // NumberOfFrames as stored, 0 when absent
    // Frames to deliver: NumberOfFrames, absent or 0 meaning one.
    unsigned long frames = 0;
    // Pixel data present, of a size this decoder accepts and in a transfer
    // syntax it can decode.
    bool renderable = false;
    // Why the file is refused: its declared frames cannot be in its pixel
    // data, or a frame is larger than a conversion takes. Empty when not.
    QString refusal;
    // Why no picture can be made although the file is not refused (no pixel
    // data, a transfer syntax without decoder).
    QString note;
    // The first frame's JPEG stream says its three components are Y, Cb, Cr
    // (whatever the attributes call them).
    bool ycbcrStream = false;
};
PixelLayout pixelLayout(DcmDataset *dataset, E_TransferSyntax xfer);

// Makes every frame of a clip whose frames span several fragments findable:
// DCMTK finds such a frame only through the offset table, which may be left
// empty, and then hands out the first frame and nothing after it. The frames
// are located by the table where it points at fragment starts in order, and
// otherwise by the fragments that begin a JPEG stream; each frame's fragments
// are then joined into one (in memory, up to a bound), or the table is filled
// in. Reads two bytes a fragment to locate them, and nothing when each frame
// has a fragment of its own. Empty, or why the frames cannot be located.
QString locateFrames(DcmDataset *dataset, E_TransferSyntax xfer, unsigned long frames);

// A string attribute as text (the first value); `present` tells whether it
// was there. Texts are UTF-8 when `utf8`, else Latin-1.
QString text(DcmItem *item, const DcmTagKey &key, bool *present = nullptr, bool utf8 = false);
// A numeric attribute given as text; 0 when absent or not a number.
double number(DcmItem *item, const DcmTagKey &key);

// Exact arithmetic on frame rates (qdicomdecoderrate.cpp). An invalid rate
// (0 / 1) stands for "none".
using FrameRate = QDicomDecoder::FrameRate;
// The exact value of a decimal text such as "33.3667" or "3.33667E1".
FrameRate decimalValue(const QString &text);
// The fraction closest to a double within the bounds of the arithmetic.
FrameRate fromDouble(double value);
FrameRate sum(FrameRate a, FrameRate b);                  // a + b
FrameRate quotient(FrameRate a, FrameRate b);             // a / b
FrameRate scaled(FrameRate r, qint64 times, qint64 over); // r * times / over
int compare(FrameRate a, FrameRate b);                    // -1, 0, 1
qint64 ceilOf(FrameRate r);
qint64 floorOfProduct(qint64 i, FrameRate a, FrameRate b); // floor(i * a / b)
qint64 roundOfProduct(qint64 i, FrameRate a, FrameRate b); // i * a / b, half away from zero

// A frame rate above this is not taken (a time of 0.1 ms per frame already
// gives it); it would make the frame plan meaningless.
inline constexpr double kMaxFrameRate = 10000.0;

// The rate of a clip timed by its FrameTimeVector, as the frame increment
// pointer says it is: 1000 over the mean of the entries after the first.
// Logs that the clip is resampled to that mean when the frame times differ
// by more than a hundredth of it. Invalid when there is no such vector.
FrameRate frameTimeVectorRate(DcmDataset *dataset, unsigned long frames);

} // namespace vdx::dicom
