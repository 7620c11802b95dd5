// Reading a DICOM file and the attributes of its dataset: the part of the
// decoder that works before any pixel is decoded.

#include "dicom/qdicomdecoder.h"
#include "dicom/qdicomdecoder_p.h"

#include "dcmtk/dcmdata/dccodec.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The largest decoded frame accepted, so that a few bytes of compressed data
// claiming a huge picture cannot make the renderer allocate gigabytes.
constexpr double kMaxFrameBytes = 256.0 * 1024 * 1024;

} // namespace

namespace vdx::dicom {

bool loadFile(const QString& path, DcmFileFormat& file)
{
    if (path.isEmpty()) {
        qDebug() << "path cannot be empty";
        return false;
    }
    if (!QDicomDecoder::isValidDicomFile(path)) {
        qDebug().noquote() << QStringLiteral("'%1' could not be validated as Dicom file").arg(path);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    const OFCondition status = file.loadFile(OFFilename(name.constData()), EXS_Unknown, EGL_noChange,
                                             DCM_MaxReadLength, ERM_autoDetect);
    if (status.bad()) {
        qDebug().noquote() << QStringLiteral("Error: cannot read DICOM file (%1)").arg(QString::fromLatin1(status.text()));
        return false;
    }
    return true;
}

QString text(DcmItem* item, const DcmTagKey& key, bool* present, bool utf8)
{
    OFString value;
    const bool found = item && item->findAndGetOFString(key, value).good();
    if (present)
        *present = found;
    if (!found)
        return QString();
    return utf8 ? QString::fromUtf8(value.c_str(), static_cast<qsizetype>(value.length()))
                : QString::fromLatin1(value.c_str(), static_cast<qsizetype>(value.length()));
}

double number(DcmItem* item, const DcmTagKey& key)
{
    bool ok = false;
    const double value = text(item, key).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

PixelLayout pixelLayout(DcmDataset* dataset, E_TransferSyntax xfer)
{
    PixelLayout layout;
    if (!dataset)
        return layout;
    const double declared = number(dataset, DCM_NumberOfFrames);
    layout.declared = declared >= 1 ? static_cast<unsigned long>(std::min(declared, double(UINT_MAX))) : 0;
    const unsigned long wanted = std::max(layout.declared, 1ul);

    DcmElement* element = nullptr;
    if (dataset->findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return layout;
    auto* pixels = static_cast<DcmPixelData*>(element);

    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samples = 1;
    Uint16 bitsAllocated = 8;
    dataset->findAndGetUint16(DCM_Rows, rows);
    dataset->findAndGetUint16(DCM_Columns, columns);
    dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
    dataset->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    const double frameBytes = double(rows) * columns * std::max<Uint16>(samples, 1)
                              * std::max(1.0, std::ceil(bitsAllocated / 8.0));
    if (rows == 0 || columns == 0 || frameBytes > kMaxFrameBytes) {
        qDebug() << "The picture size" << columns << "x" << rows << "is not accepted";
        return layout;
    }

    const DcmXfer syntax(xfer);
    if (syntax.isEncapsulated()) {
        if (!DcmCodecList::canChangeCoding(xfer, EXS_LittleEndianExplicit)) {
            qDebug().noquote() << "No decoder for the transfer syntax" << syntax.getXferName();
            return layout;
        }
        DcmPixelSequence* sequence = nullptr;
        if (pixels->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() || !sequence)
            return layout;
        // Every frame takes at least one fragment; the first item is the offset table.
        const unsigned long fragments = sequence->card() > 0 ? sequence->card() - 1 : 0;
        layout.frames = std::min(wanted, fragments);
    } else {
        Uint32 frameSize = 0;
        if (pixels->getUncompressedFrameSize(dataset, frameSize).bad() || frameSize == 0)
            return layout;
        layout.frames = std::min<unsigned long>(wanted, pixels->getLengthField() / frameSize);
    }
    layout.renderable = layout.frames > 0;
    if (layout.frames < wanted)
        qDebug() << "The pixel data holds" << layout.frames << "of" << wanted << "frames";
    return layout;
}

} // namespace vdx::dicom
