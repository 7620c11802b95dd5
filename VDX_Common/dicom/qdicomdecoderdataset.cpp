// Reading a DICOM file and the attributes of its dataset: the part of the
// decoder that works before any pixel is decoded.

#include "dicom/qdicomdecoder.h"
#include "dicom/qdicomdecoder_p.h"

#include "dcmtk/dcmdata/dccodec.h"
#include "dcmtk/dcmdata/dcdicent.h"
#include "dcmtk/dcmdata/dcdict.h"
#include "dcmtk/dcmdata/dcfcache.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcstack.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QString megabytes(double bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// `n` bytes at `offset` of a fragment, read without loading all of it.
bool readAt(DcmPixelItem *item, Uint32 offset, Uint32 n, Uint8 *out, DcmFileCache &cache)
{
    const Uint32 length = item->getLengthField();
    return offset <= length && n <= length - offset && item->getPartialValue(out, offset, n, &cache).good();
}

// What a JPEG or JPEG-LS stream says of itself before its first scan: its
// frame header, and the markers that name its colour space.
struct JpegHeader
{
    bool jpegLs = false;
    unsigned width = 0;
    unsigned height = 0;
    unsigned components = 0;
    Uint8 ids[3] = {};
    Uint8 hSampling[3] = {};
    Uint8 vSampling[3] = {};
    bool jfif = false;
    int adobeTransform = -1; // no Adobe marker
};

// The header of the stream in `item`; an empty text, or what is wrong.
QString readJpegHeader(DcmPixelItem *item, JpegHeader &header)
{
    DcmFileCache cache;
    Uint8 b[12];
    if (!readAt(item, 0, 2, b, cache) || b[0] != 0xFF || b[1] != 0xD8)
        return QStringLiteral("the first frame is no JPEG stream");
    Uint32 at = 2;
    for (int segments = 0; segments < 1024; ++segments) {
        if (!readAt(item, at, 4, b, cache) || b[0] != 0xFF)
            break;
        if (b[1] == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const Uint8 marker = b[1];
        const Uint32 length = (Uint32(b[2]) << 8) | b[3];
        const bool frameHeader =
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            || marker == 0xF7; // JPEG-LS
        if (frameHeader) {
            if (!readAt(item, at + 4, 6, b, cache))
                break;
            header.jpegLs = marker == 0xF7;
            header.height = (unsigned(b[1]) << 8) | b[2];
            header.width = (unsigned(b[3]) << 8) | b[4];
            header.components = b[5];
            if (header.components == 3 && readAt(item, at + 10, 9, b, cache)) {
                for (int c = 0; c < 3; ++c) {
                    header.ids[c] = b[3 * c];
                    header.hSampling[c] = b[3 * c + 1] >> 4;
                    header.vSampling[c] = b[3 * c + 1] & 0x0F;
                }
            }
            return QString();
        }
        if (marker == 0xE0 && length >= 7 && readAt(item, at + 4, 5, b, cache))
            header.jfif = header.jfif || std::equal(b, b + 5, "JFIF");
        if (marker == 0xEE && length >= 14 && readAt(item, at + 4, 12, b, cache) && std::equal(b, b + 5, "Adobe"))
            header.adobeTransform = b[11];
        if (marker == 0xDA || marker == 0xD9 || length < 2)
            break;
        at += 2 + length;
    }
    return QStringLiteral("the first frame's JPEG stream has no frame header");
}

// The picture a JPEG or JPEG-LS stream says it holds, from its frame header:
// the decoder writes into a buffer of the attributes' size, so a stream of
// another size would be decoded at the attributes' cost, or not at all.
QString jpegProblem(const JpegHeader &header, unsigned columns, unsigned rows, unsigned samples)
{
    if (header.width == columns && header.height == rows && header.components == samples)
        return QString();
    return QStringLiteral("the compressed first frame is %1 x %2 pixels of %3 component(s), "
                          "the attributes say %4 x %5 of %6")
        .arg(header.width)
        .arg(header.height)
        .arg(header.components)
        .arg(columns)
        .arg(rows)
        .arg(samples);
}

// Whether a JPEG stream holds Y, Cb, Cr by its own word: a JFIF marker, an
// Adobe marker with transform 1, or (without either) a first component
// sampled more finely than the other two, which only luminance ever is.
// Anything else (an Adobe marker with transform 0, components named 'R',
// 'G', 'B', three components sampled alike) is taken as it stands.
bool holdsYCbCr(const JpegHeader &h)
{
    if (h.jpegLs || h.components != 3)
        return false;
    if (h.jfif)
        return true;
    if (h.adobeTransform >= 0)
        return h.adobeTransform == 1;
    if (h.ids[0] == 'R' && h.ids[1] == 'G' && h.ids[2] == 'B')
        return false;
    const auto finer = [&h](int c) {
        return h.hSampling[0] >= h.hSampling[c] && h.vSampling[0] >= h.vSampling[c]
               && h.hSampling[0] * h.vSampling[0] > h.hSampling[c] * h.vSampling[c];
    };
    return finer(1) && finer(2);
}

// An RLE frame: a 64-byte header with the number of segments (one per byte
// of a sample) and their offsets. A run of two bytes gives at most 128
// pixels, so a segment shorter than a 64th of the frame cannot fill it.
QString rleProblem(DcmPixelItem *item, unsigned columns, unsigned rows, unsigned segmentsWanted)
{
    DcmFileCache cache;
    Uint8 h[64];
    const Uint32 length = item->getLengthField();
    if (!readAt(item, 0, 64, h, cache))
        return QStringLiteral("the first frame's RLE header is missing");
    const auto le32 = [&h](int i) {
        return Uint32(h[i]) | (Uint32(h[i + 1]) << 8) | (Uint32(h[i + 2]) << 16) | (Uint32(h[i + 3]) << 24);
    };
    const Uint32 segments = le32(0);
    if (segments != segmentsWanted)
        return QStringLiteral("the first frame has %1 RLE segment(s), the attributes need %2")
            .arg(segments)
            .arg(segmentsWanted);
    const double pixels = double(columns) * rows;
    for (Uint32 k = 0; k < segments; ++k) {
        const Uint32 begin = le32(4 + 4 * int(k));
        const Uint32 end = k + 1 < segments ? le32(8 + 4 * int(k)) : length;
        if (begin < 64 || end < begin || end > length)
            return QStringLiteral("the first frame's RLE segment %1 lies outside its data").arg(k + 1);
        if (64.0 * (end - begin) < pixels)
            return QStringLiteral("the first frame's RLE segment %1 (%2 bytes) cannot hold %3 x %4 pixels")
                .arg(k + 1)
                .arg(end - begin)
                .arg(columns)
                .arg(rows);
    }
    return QString();
}

// The most characters one value of a text VR holds (a person name: three
// component groups of 64 characters and the two "=" between them); 0 for
// the VRs whose values are not bounded.
Uint32 maxCharacters(DcmEVR vr)
{
    switch (vr) {
    case EVR_AE: return 16;
    case EVR_AS: return 4;
    case EVR_CS: return 16;
    case EVR_DA: return 8;
    case EVR_DS: return 16;
    case EVR_DT: return 26;
    case EVR_IS: return 12;
    case EVR_LO: return 64;
    case EVR_LT: return 10240;
    case EVR_PN: return 3 * 64 + 2;
    case EVR_SH: return 16;
    case EVR_ST: return 1024;
    case EVR_TM: return 16;
    case EVR_UI: return 64;
    default: return 0;
    }
}

// Texts of no bound of their own are still taken only up to this: nothing
// here reads them, but the conversion of the character set would.
constexpr Uint32 kUnboundedTextBytes = 1024 * 1024;
// The most values counted for an attribute of any number of values whose
// values are no numbers (the numbers run with the frames).
constexpr Uint32 kMaxListedValues = 256;

// The most bytes a text element of `vr` takes when every value is at its
// longest in the widest encoding a character set gives a character (four
// bytes in UTF-8 and GB18030), values and backslashes counted, so that a
// value within its VR's bound is never cut; 0: not bounded here.
Uint64 textBound(DcmElement *element)
{
    const DcmEVR vr = element->getTag().getEVR();
    const DcmVR info(vr);
    if (!info.isaString())
        return 0;
    const Uint32 characters = maxCharacters(vr);
    if (characters == 0)
        return vr == EVR_UT || vr == EVR_UC ? kUnboundedTextBytes : 0;
    if (element->getLengthField() <= 4 * characters + 1)
        return 4 * Uint64(characters) + 1; // within any bound: no need to ask how many values
    int values = 1;
    {
        const DcmDataDictionary &dictionary = dcmDataDict.rdlock();
        const DcmDictEntry *entry = dictionary.findEntry(element->getTag(), element->getTag().getPrivateCreator());
        values = entry ? entry->getVMMax() : DcmVariableVM;
        dcmDataDict.rdunlock();
    }
    if (values == DcmVariableVM) {
        if (vr == EVR_DS || vr == EVR_IS)
            return 0;
        values = int(kMaxListedValues);
    }
    return Uint64(std::max(values, 1)) * (4 * Uint64(characters) + 1);
}

// Takes every text of `dataset` that is longer than its kind allows only up
// to that bound, before anything reads it: such a value is left in the file
// by the parse, and reading it whole (or converting its character set) took
// seconds and gigabytes of memory for a name of some hundred megabytes.
void boundTexts(DcmDataset *dataset)
{
    DcmStack stack;
    DcmFileCache cache;
    while (dataset->nextObject(stack, OFTrue).good()) {
        DcmObject *object = stack.top();
        if (!object->isLeaf())
            continue;
        auto *element = static_cast<DcmElement *>(object);
        const Uint32 length = element->getLengthField();
        const Uint64 bound = textBound(element);
        if (bound == 0 || length <= bound)
            continue;
        std::vector<char> prefix(static_cast<size_t>(bound));
        DcmTag tag = element->getTag();
        const QString name =
            QStringLiteral("%1 %2").arg(QLatin1String(tag.getTagName()), QString::fromLatin1(tag.toString().c_str()));
        if (element->getPartialValue(prefix.data(), 0, Uint32(bound), &cache).bad()
            || element->putString(prefix.data(), Uint32(bound)).bad()) {
            element->putString("");
            qDebug().noquote() << QStringLiteral("%1 holds %2 bytes, more than its kind can (%3), and cannot be read: "
                                                 "it is taken as empty")
                                      .arg(name)
                                      .arg(length)
                                      .arg(bound);
            continue;
        }
        qDebug().noquote() << QStringLiteral("%1 holds %2 bytes, more than its kind can (%3): only its first %3 bytes "
                                             "are taken")
                                  .arg(name)
                                  .arg(length)
                                  .arg(bound);
    }
}

} // namespace

namespace vdx::dicom {

bool loadFile(const QString &path, DcmFileFormat &file, QString *why)
{
    QString reason;
    if (path.isEmpty()) {
        qDebug() << "path cannot be empty";
        reason = QStringLiteral("no file named");
    } else if (!QDicomDecoder::isValidDicomFile(path)) {
        qDebug().noquote() << QStringLiteral("'%1' could not be validated as Dicom file").arg(path);
        reason = QStringLiteral("%1: not a DICOM file (no \"DICM\" marker after a 128-byte preamble)")
                     .arg(QFileInfo(path).fileName());
    } else if (const QString nesting = nestingProblem(path); !nesting.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Error: cannot read DICOM file (%1)").arg(nesting);
        reason = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), nesting);
    } else {
        const QByteArray name = QFile::encodeName(path);
        const OFCondition status =
            file.loadFile(OFFilename(name.constData()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect);
        if (status.good()) {
            boundTexts(file.getDataset());
            return true;
        }
        const QString text = QString::fromLatin1(status.text());
        qDebug().noquote() << QStringLiteral("Error: cannot read DICOM file (%1)").arg(text);
        reason = QStringLiteral("%1: cannot be read as DICOM (%2)").arg(QFileInfo(path).fileName(), text);
    }
    if (why)
        *why = reason;
    return false;
}

QString text(DcmItem *item, const DcmTagKey &key, bool *present, bool utf8)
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

double number(DcmItem *item, const DcmTagKey &key)
{
    bool ok = false;
    const double value = text(item, key).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

PixelLayout pixelLayout(DcmDataset *dataset, E_TransferSyntax xfer)
{
    PixelLayout layout;
    if (!dataset)
        return layout;
    const double declared = number(dataset, DCM_NumberOfFrames);
    layout.declared = declared >= 1 ? static_cast<unsigned long>(std::min(declared, double(UINT_MAX))) : 0;
    layout.frames = std::max(layout.declared, 1ul);
    // Nothing to render: no frames, as before any pixel was looked at.
    const auto note = [&layout](const QString &text) {
        qDebug().noquote() << text;
        layout.note = text;
        layout.frames = 0;
        return layout;
    };
    const auto refuse = [&layout](const QString &text) {
        qDebug().noquote() << text;
        layout.refusal = text;
        return layout;
    };

    DcmElement *element = nullptr;
    if (dataset->findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return note(QStringLiteral("the file holds no pixel data"));
    auto *pixels = static_cast<DcmPixelData *>(element);

    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samples = 1;
    Uint16 bitsAllocated = 8;
    dataset->findAndGetUint16(DCM_Rows, rows);
    dataset->findAndGetUint16(DCM_Columns, columns);
    dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
    dataset->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    samples = std::max<Uint16>(samples, 1);
    const unsigned bytesPerSample = std::max(1u, (unsigned(bitsAllocated) + 7) / 8);
    if (rows == 0 || columns == 0)
        return note(QStringLiteral("the picture size %1 x %2 gives no picture").arg(columns).arg(rows));
    const double frameBytes = double(rows) * columns * samples * bytesPerSample;
    if (frameBytes > kMaxFrameBytes)
        return refuse(QStringLiteral("a frame of %1 x %2 pixels (%3) is larger than a conversion takes (%4)")
                          .arg(columns)
                          .arg(rows)
                          .arg(megabytes(frameBytes), megabytes(kMaxFrameBytes)));

    const DcmXfer syntax(xfer);
    if (!syntax.isEncapsulated()) {
        Uint32 frameSize = 0;
        if (pixels->getUncompressedFrameSize(dataset, frameSize).bad() || frameSize == 0)
            return note(QStringLiteral("the size of a frame cannot be worked out from the attributes"));
        const double needed = double(frameSize) * double(layout.frames);
        const double held = double(pixels->getLengthField());
        if (held == 0)
            return note(QStringLiteral("the pixel data is empty"));
        if (held < needed)
            return refuse(QStringLiteral("%1 frame(s) of %2 x %3 pixels need %4 bytes of pixel data, the file holds %5")
                              .arg(layout.frames)
                              .arg(columns)
                              .arg(rows)
                              .arg(qulonglong(needed))
                              .arg(qulonglong(held)));
        layout.renderable = true;
        return layout;
    }

    if (!DcmCodecList::canChangeCoding(xfer, EXS_LittleEndianExplicit))
        return note(
            QStringLiteral("no decoder for the transfer syntax %1").arg(QString::fromLatin1(syntax.getXferName())));
    DcmPixelSequence *sequence = nullptr;
    if (pixels->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() || !sequence)
        return note(QStringLiteral("the compressed pixel data cannot be reached"));
    // Every frame takes at least one fragment; the first item is the offset table.
    const unsigned long fragments = sequence->card() > 0 ? sequence->card() - 1 : 0;
    if (fragments < layout.frames)
        return refuse(QStringLiteral("%1 frame(s) declared, but the compressed pixel data holds %2 fragment(s)")
                          .arg(layout.frames)
                          .arg(fragments));
    DcmPixelItem *first = nullptr;
    if (sequence->getItem(first, 1).bad() || !first)
        return refuse(QStringLiteral("the first frame of the compressed pixel data cannot be reached"));
    if (xfer == EXS_RLELossless) {
        const QString problem = rleProblem(first, columns, rows, unsigned(samples) * bytesPerSample);
        if (!problem.isEmpty())
            return refuse(problem);
    } else {
        JpegHeader header;
        QString problem = readJpegHeader(first, header);
        if (problem.isEmpty())
            problem = jpegProblem(header, columns, rows, samples);
        if (!problem.isEmpty())
            return refuse(problem);
        layout.ycbcrStream = holdsYCbCr(header);
    }
    layout.renderable = true;
    return layout;
}

namespace {

// Up to this much compressed pixel data, the frames of a clip split over
// several fragments are joined in memory; beyond it DCMTK's own search of
// the fragments, slower but leaving the data in the file, finds them.
constexpr Uint64 kJoinLimit = Uint64(256) * 1024 * 1024;

// An entry of an offset table: four bytes, little endian.
void appendOffset(std::vector<Uint8> &table, Uint64 offset)
{
    for (int b = 0; b < 4; ++b)
        table.push_back(Uint8(offset >> (8 * b)));
}

// Each frame's fragments joined into one, in a sequence that replaces the
// file's: DCMTK looks for a frame's first fragment, and for each fragment it
// reads, from the head of the list every time, which a clip of thousands of
// fragments pays for squared on every frame; with a fragment a frame it goes
// straight to it. The frames' streams are the same bytes.
bool joinFrames(DcmPixelData *pixels, E_TransferSyntax xfer, const std::vector<DcmPixelItem *> &items,
                const std::vector<unsigned long> &firsts)
{
    auto sequence = std::make_unique<DcmPixelSequence>(DCM_PixelSequenceTag);
    auto *table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    if (sequence->insert(table).bad()) {
        delete table;
        return false;
    }
    std::vector<Uint8> offsets;
    offsets.reserve(4 * firsts.size());
    Uint64 at = 0;
    DcmFileCache cache;
    for (size_t k = 0; k < firsts.size(); ++k) {
        const unsigned long last = k + 1 < firsts.size() ? firsts[k + 1] : items.size();
        Uint64 length = 0;
        for (unsigned long i = firsts[k]; i < last; ++i)
            length += items[i]->getLengthField();
        auto *joined = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        if (sequence->insert(joined).bad()) {
            delete joined;
            return false;
        }
        Uint8 *bytes = nullptr;
        if (joined->createUint8Array(Uint32(length), bytes).bad() || !bytes)
            return false;
        for (unsigned long i = firsts[k]; i < last; ++i) {
            const Uint32 n = items[i]->getLengthField();
            if (!readAt(items[i], 0, n, bytes, cache))
                return false;
            bytes += n;
        }
        appendOffset(offsets, at);
        at += 8 + length;
    }
    if (table->putUint8Array(offsets.data(), Uint32(offsets.size())).bad())
        return false;
    pixels->putOriginalRepresentation(xfer, nullptr, sequence.release());
    return true;
}

} // namespace

QString locateFrames(DcmDataset *dataset, E_TransferSyntax xfer, unsigned long frames)
{
    DcmElement *element = nullptr;
    DcmPixelSequence *sequence = nullptr;
    if (frames < 2 || !dataset || dataset->findAndGetElement(DCM_PixelData, element).bad() || !element
        || element->ident() != EVR_PixelData
        || static_cast<DcmPixelData *>(element)->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad()
        || !sequence)
        return QString();
    auto *pixels = static_cast<DcmPixelData *>(element);
    const unsigned long fragments = sequence->card() > 0 ? sequence->card() - 1 : 0;
    if (fragments <= frames)
        return QString(); // a fragment a frame: each frame is where its number says

    // Where each fragment's item starts, counted from the first fragment's
    // as the offset table counts.
    std::vector<DcmPixelItem *> items(fragments + 1, nullptr);
    std::vector<Uint64> starts;
    starts.reserve(fragments);
    Uint64 end = 0;
    // Walked in order: reaching an item by its number counts from the first
    // one each time, which a clip of thousands of fragments pays for squared.
    DcmObject *previous = nullptr;
    for (unsigned long i = 0; i <= fragments; ++i) {
        previous = sequence->nextInContainer(previous);
        items[i] = previous && previous->ident() == EVR_pixelItem ? static_cast<DcmPixelItem *>(previous) : nullptr;
        if (!items[i])
            return QStringLiteral("the frames cannot be located: fragment %1 of the compressed pixel data "
                                  "cannot be reached")
                .arg(i);
        if (i > 0) {
            starts.push_back(end);
            end += 8 + Uint64(items[i]->getLengthField());
        }
    }
    // The item each frame begins with, from a table that points at
    // fragment starts in the frames' order.
    std::vector<unsigned long> firsts;
    firsts.reserve(frames);
    DcmPixelItem *table = items[0];
    const Uint32 tableLength = table->getLengthField();
    bool tableUsable = false;
    if (tableLength == 4 * Uint64(frames)) {
        Uint8 *raw = nullptr;
        tableUsable = table->getUint8Array(raw).good() && raw;
        for (unsigned long k = 0; tableUsable && k < frames; ++k) {
            const Uint8 *e = raw + 4 * k;
            const Uint64 offset = Uint64(e[0]) | (Uint64(e[1]) << 8) | (Uint64(e[2]) << 16) | (Uint64(e[3]) << 24);
            const auto found = std::lower_bound(starts.begin(), starts.end(), offset);
            tableUsable = found != starts.end() && *found == offset;
            firsts.push_back(1 + static_cast<unsigned long>(found - starts.begin()));
        }
        const bool inOrder = firsts.front() == 1
                             && std::adjacent_find(firsts.begin(), firsts.end(), [](unsigned long a, unsigned long b) {
                                    return b <= a;
                                }) == firsts.end();
        if (tableUsable && !inOrder)
            return QString(); // DCMTK follows such a table as it stands
        if (!tableUsable)
            firsts.clear();
    }

    if (!tableUsable) {
        // No offset table, or one that points elsewhere: each frame's stream
        // begins a fragment of its own, with its SOI marker.
        DcmFileCache cache;
        for (unsigned long i = 1; i <= fragments && firsts.size() <= frames; ++i) {
            Uint8 soi[2];
            if (readAt(items[i], 0, 2, soi, cache) && soi[0] == 0xFF && soi[1] == 0xD8)
                firsts.push_back(i);
        }
        const QString tableState = tableLength == 0
                                       ? QStringLiteral("the offset table is empty")
                                       : QStringLiteral("the offset table does not point at its fragments");
        if (firsts.size() != frames || firsts.front() != 1 || end > Uint64(UINT32_MAX))
            return QStringLiteral("the frames cannot be located: %1 frame(s) span %2 fragment(s), %3, "
                                  "and %4 fragment(s) begin a JPEG stream")
                .arg(frames)
                .arg(fragments)
                .arg(tableState)
                .arg(firsts.size());
        qDebug().noquote() << QStringLiteral("%1: each of the %2 frames is taken from where its JPEG stream begins")
                                  .arg(tableState)
                                  .arg(frames);
    }
    if (end <= kJoinLimit && joinFrames(pixels, xfer, items, firsts))
        return QString();
    if (tableUsable)
        return QString();
    std::vector<Uint8> bytes;
    bytes.reserve(4 * size_t(frames));
    for (const unsigned long first : firsts)
        appendOffset(bytes, starts[first - 1]);
    if (table->putUint8Array(bytes.data(), Uint32(bytes.size())).bad())
        return QStringLiteral("the frames cannot be located: the offset table cannot be filled in");
    return QString();
}

} // namespace vdx::dicom
