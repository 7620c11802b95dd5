#pragma once

// The DCMTK side of the decoder, shared by its own source files only: no
// public header includes this, so DCMTK stays out of every other unit.

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcxfer.h"

#include <QtCore/QString>

namespace vdx::dicom {

// Checks that `path` names a DICOM file and loads it (in the file system's
// encoding) with DCMTK's default reading options; every failure is logged.
bool loadFile(const QString& path, DcmFileFormat& file);

// What the pixel data of a dataset can give, worked out from the attributes
// and the stored lengths before any pixel is decoded.
struct PixelLayout
{
    unsigned long declared = 0; // NumberOfFrames as stored, 0 when absent
    // Frames to deliver: NumberOfFrames (absent or 0 meaning one), but never
    // more than the pixel data holds.
    unsigned long frames = 0;
    // Pixel data present, of a size this decoder accepts and in a transfer
    // syntax it can decode.
    bool renderable = false;
};
PixelLayout pixelLayout(DcmDataset* dataset, E_TransferSyntax xfer);

// A string attribute as text (the first value); `present` tells whether it
// was there. Texts are UTF-8 when `utf8`, else Latin-1.
QString text(DcmItem* item, const DcmTagKey& key, bool* present = nullptr, bool utf8 = false);
// A numeric attribute given as text; 0 when absent or not a number.
double number(DcmItem* item, const DcmTagKey& key);

} // namespace vdx::dicom
