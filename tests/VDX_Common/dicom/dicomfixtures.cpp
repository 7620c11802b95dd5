/*
 * Makes small DICOM files for tests: regular ones from a Spec, and odd or damaged ones by changing
 * a file that was written before. write() builds the dataset, fills and compresses the pixels and
 * then overrides single attributes; readFragments() and writeFragments() take the compressed
 * frames out and put them back, and writeForeign() combines these steps into files as other makers
 * write them. deepNesting() builds its bytes by hand, without DCMTK. Functions that write a file
 * report failure by returning false, and the file at the path may then be missing or half changed.
 */
#include "dicomfixtures.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcrleerg.h"
#include "dcmtk/dcmdata/dcrlerp.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmjpeg/djencode.h"
#include "dcmtk/dcmjpeg/djrploss.h"
#include "dcmtk/dcmjpls/djencode.h"
#include "dcmtk/dcmjpls/djrparam.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <vector>

namespace dicomtest {

namespace {

void registerEncoders()
{
    // The initialiser of a local static runs once, so repeated calls of write() register the
    // codecs a single time.
    static const bool done = [] {
        DcmRLEEncoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        return true;
    }();
    Q_UNUSED(done);
}

QRgb defaultPixel(int frame, int, int)
{
    // Red rises with the level while green falls, so a frame can be told by its colour: frame 1
    // has level 57 and gives (57, 198, 128).
    const int v = frameLevel(frame);
    return qRgb(v, 255 - v, 128);
}

// Leaves the attribute out when the text is empty; putRaw() differs in that it can write an empty
// attribute.
void putText(DcmItem *item, const DcmTagKey &key, const QString &value)
{
    if (!value.isEmpty())
        item->putAndInsertString(key, value.toLatin1().constData());
}

void putRaw(DcmItem *item, const DcmTagKey &key, const QByteArray &value)
{
    // A null value leaves the attribute out, while an empty one that is not null writes it without
    // content. The bytes go in unconverted, so they can be in whatever character set the Spec
    // names.
    if (value.isNull())
        return;
    item->putAndInsertOFStringArray(key, OFString(value.constData(), size_t(value.size())));
}

bool putRegion(DcmDataset *ds, const Region &r)
{
    DcmItem *item = nullptr;
    // Item number -2 appends a new item, so several regions end up one after the other in the
    // sequence.
    if (ds->findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2).bad() || !item)
        return false;
    item->putAndInsertUint16(DCM_RegionSpatialFormat, Uint16(r.spatialFormat));
    item->putAndInsertUint16(DCM_RegionDataType, Uint16(r.dataType));
    item->putAndInsertUint32(DCM_RegionFlags, 0);
    // Without bounds the four corners are absent from the item, not zero; the units and deltas are
    // written all the same.
    if (r.bounds) {
        item->putAndInsertUint32(DCM_RegionLocationMinX0, Uint32(r.x0));
        item->putAndInsertUint32(DCM_RegionLocationMinY0, Uint32(r.y0));
        item->putAndInsertUint32(DCM_RegionLocationMaxX1, Uint32(r.x1));
        item->putAndInsertUint32(DCM_RegionLocationMaxY1, Uint32(r.y1));
    }
    item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, Uint16(r.unitsX));
    item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, Uint16(r.unitsY));
    item->putAndInsertFloat64(DCM_PhysicalDeltaX, r.dx);
    item->putAndInsertFloat64(DCM_PhysicalDeltaY, r.dy);
    return true;
}

E_TransferSyntax syntaxOf(Codec codec)
{
    switch (codec) {
    case Codec::Rle: return EXS_RLELossless;
    case Codec::Jpeg: return EXS_JPEGProcess1;
    case Codec::JpegLs: return EXS_JPEGLSLossless;
    case Codec::Native: break;
    }
    // Native pixels are written as explicit little endian, unless write() is asked for implicit
    // VR.
    return EXS_LittleEndianExplicit;
}

} // namespace

// Sets just the scale and keeps Region's defaults for the rest, where doppler() replaces the
// format, type and units too.
Region bmode(double dx, double dy)
{
    Region r;
    r.dx = dx;
    r.dy = dy;
    return r;
}

Region doppler(double dx, double dy)
{
    Region r;
    r.spatialFormat = 3;
    r.dataType = 3;
    r.unitsX = 4;
    r.unitsY = 7;
    r.dx = dx;
    r.dy = dy;
    return r;
}

int frameLevel(int k)
{
    // Spreads the levels over 20 to 219, away from black and white, with neighbouring frames far
    // apart: frames 0, 1 and 2 give 20, 57 and 94, and frame 6 wraps round to 42 (222 - 200 + 20).
    return (k * 37) % 200 + 20;
}

bool write(const QString &path, const Spec &spec)
{
    // Must come before chooseRepresentation() below, which finds its encoder among the registered
    // codecs.
    registerEncoders();
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    char uid[100];
    // The class follows the number of frames asked for, not the count that may be written in its
    // place further down.
    ds->putAndInsertString(DCM_SOPClassUID,
                           spec.frames > 1 ? UID_UltrasoundMultiframeImageStorage : UID_UltrasoundImageStorage);
    if (spec.sopUid.isEmpty())
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    else
        putRaw(ds, DCM_SOPInstanceUID, spec.sopUid);
    putRaw(ds, DCM_Modality, spec.modality);
    // Without a study UID the whole study block is left out, the series UID, date, time,
    // description and physician included, even if the Spec sets them.
    if (!spec.studyUid.isEmpty()) {
        putRaw(ds, DCM_StudyInstanceUID, spec.studyUid);
        if (spec.seriesUid.isEmpty())
            ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
        else
            putRaw(ds, DCM_SeriesInstanceUID, spec.seriesUid);
        putRaw(ds, DCM_StudyDate, spec.studyDate);
        putRaw(ds, DCM_StudyTime, spec.studyTime);
        putRaw(ds, DCM_StudyDescription, spec.studyDescription);
        putRaw(ds, DCM_ReferringPhysicianName, spec.referringPhysician);
    }
    if (!spec.charset.isEmpty())
        putRaw(ds, DCM_SpecificCharacterSet, spec.charset);
    if (spec.writePatient) {
        putRaw(ds, DCM_PatientName, spec.patientName);
        putRaw(ds, DCM_PatientID, spec.patientId);
        putRaw(ds, DCM_PatientBirthDate, spec.birthDate);
        putRaw(ds, DCM_PatientSex, spec.sex);
    }
    putText(ds, DCM_Manufacturer, spec.manufacturer);
    putText(ds, DCM_FrameTime, spec.frameTime);
    putText(ds, DCM_ActualFrameDuration, spec.actualFrameDuration);
    putText(ds, DCM_CineRate, spec.cineRate);
    putText(ds, DCM_RecommendedDisplayFrameRate, spec.recommendedRate);
    if (!spec.frameTimeVector.isEmpty()) {
        putText(ds, DCM_FrameTimeVector, spec.frameTimeVector);
        // The pointer tells readers that the frames are timed by the vector, so it is written just
        // when there is one.
        ds->putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTimeVector);
    }
    for (const Region &r : spec.regions)
        if (!putRegion(ds, r))
            return false;

    const int samples = spec.colour ? 3 : 1;
    ds->putAndInsertUint16(DCM_Rows, Uint16(spec.height));
    ds->putAndInsertUint16(DCM_Columns, Uint16(spec.width));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, Uint16(samples));
    ds->putAndInsertString(DCM_PhotometricInterpretation, spec.colour ? "RGB" : "MONOCHROME2");
    // 0 means colour by pixel (R, G, B, R, G, B), the order in which the loop below fills the
    // buffer.
    if (spec.colour)
        ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // The true count while compressing (the encoders split frames by it).
    putText(ds, DCM_NumberOfFrames, QString::number(spec.frames));

    const auto pixel = spec.pixel ? spec.pixel : defaultPixel;
    // The first factor is widened to size_t so that the product is computed in that type. A colour
    // clip of 64 x 32 with 4 frames takes 64 * 32 * 3 * 4 = 24576 bytes.
    std::vector<Uint8> data(size_t(spec.width) * spec.height * samples * spec.frames);
    size_t at = 0;
    for (int f = 0; f < spec.frames; ++f)
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const QRgb p = pixel(f, x, y);
                // A grey image takes the red channel as its value; green and blue are dropped.
                data[at++] = Uint8(qRed(p));
                if (spec.colour) {
                    data[at++] = Uint8(qGreen(p));
                    data[at++] = Uint8(qBlue(p));
                }
            }
    if (ds->putAndInsertUint8Array(DCM_PixelData, data.data(), unsigned(data.size())).bad())
        return false;

    const E_TransferSyntax xfer = syntaxOf(spec.codec);
    if (spec.codec == Codec::Rle) {
        DcmRLERepresentationParameter rp;
        if (ds->chooseRepresentation(xfer, &rp).bad())
            return false;
    } else if (spec.codec == Codec::Jpeg) {
        // The number is the JPEG quality. This coding is lossy, so decoded colours come close to
        // those of the pixel function but need not equal them.
        DJ_RPLossy rp(95);
        if (ds->chooseRepresentation(xfer, &rp).bad())
            return false;
    } else if (spec.codec == Codec::JpegLs) {
        // Zero deviation and the lossless flag: the decoded pixels equal the written ones.
        DJLSRepresentationParameter rp(0, OFTrue);
        if (ds->chooseRepresentation(xfer, &rp).bad())
            return false;
    }
    // Confirms that the dataset holds the compressed form before the file is saved in that syntax.
    if (spec.codec != Codec::Native && !ds->canWriteXfer(xfer)) {
        qWarning() << "No compressed representation for" << path;
        return false;
    }
    // From here on attributes are changed after compression, so the file can contradict its own
    // pixel data on purpose. remove() hands the element over to the caller, hence the delete. With
    // writeFrameCount off, frameCountText has no effect.
    if (!spec.writeFrameCount)
        delete ds->remove(DCM_NumberOfFrames);
    else if (!spec.frameCountText.isEmpty())
        putText(ds, DCM_NumberOfFrames, spec.frameCountText);
    if (!spec.photometricAfterCompression.isEmpty())
        putText(ds, DCM_PhotometricInterpretation, spec.photometricAfterCompression);
    if (spec.rowsAfterCompression > 0)
        ds->putAndInsertUint16(DCM_Rows, Uint16(spec.rowsAfterCompression));
    if (spec.columnsAfterCompression > 0)
        ds->putAndInsertUint16(DCM_Columns, Uint16(spec.columnsAfterCompression));
    // Implicit VR goes with native pixels only; the compressed syntaxes are defined with explicit
    // VR, so the flag is ignored for them.
    const E_TransferSyntax written = spec.implicitVr && spec.codec == Codec::Native ? EXS_LittleEndianImplicit : xfer;
    const OFCondition status = file.saveFile(OFFilename(QFile::encodeName(path).constData()), written);
    if (status.bad())
        qWarning() << "Cannot write" << path << status.text();
    return status.good();
}

bool overwriteStart(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ReadWrite keeps the content, so just the first bytes change: 4 bytes written over a file of
    // 100 leave the other 96 as they were. writeRaw() opens with WriteOnly, which empties the file
    // first.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.write(bytes) == bytes.size();
}

bool truncate(const QString &path, qint64 size)
{
    // A size beyond the end makes the file longer instead of cutting it.
    return QFile::resize(path, size);
}

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

namespace {

// The JPEG stream without its segments of `marker` (before the first scan).
QByteArray withoutSegment(const QByteArray &jpeg, quint8 marker)
{
    // The first two bytes are the start marker, which has no length field, so the walk over the
    // segments begins after them.
    QByteArray out = jpeg.left(2);
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) != 0xDA) {
        // The length is big endian and counts its own two bytes but not the marker's two. A
        // segment with 00 10 there has length 16 and takes 18 bytes in the stream.
        const qsizetype length = (qsizetype(quint8(jpeg[at + 2])) << 8) | quint8(jpeg[at + 3]);
        if (quint8(jpeg[at + 1]) != marker)
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    // From the scan marker on, or from the first byte that is not a marker, the stream is copied
    // unchanged; the coded data has no segments to step over.
    return out + jpeg.mid(at);
}

// The JPEG stream with `segment` (marker, length and data) right after its SOI.
QByteArray withSegment(const QByteArray &jpeg, const QByteArray &segment)
{
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray adobeSegment(quint8 transform)
{
    // APP14, length 14: "Adobe", version 100, two flag words, the transform.
    QByteArray s = QByteArray::fromHex("ffee000e41646f626500640000000000");
    // The transform is the last of the 16 bytes; 1 says that the components are YCbCr.
    s[15] = char(transform);
    return s;
}

// Fragment n cut into `pieces(n)` parts at even places (fragments keep even
// lengths).
QList<QByteArray> cut(const QList<QByteArray> &items, const std::function<qsizetype(qsizetype)> &pieces)
{
    QList<QByteArray> out;
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QByteArray &item = items[n];
        const qsizetype count = pieces(n);
        qsizetype from = 0;
        for (qsizetype piece = 1; piece < count; ++piece) {
            // Clearing the lowest bit rounds the cut down to an even place. An item of 10 bytes in
            // two parts is cut at 4, not 5, giving 4 and 6; in three parts it is cut at 2 and 6,
            // giving 2, 4 and 4. The last part takes what is left, and a count of 1 returns the
            // item whole.
            const qsizetype at = (item.size() * piece / count) & ~qsizetype(1);
            out << item.mid(from, at - from);
            from = at;
        }
        out << item.mid(from);
    }
    return out;
}

// The offset table of fragments where every second one begins a frame.
QByteArray pairTable(const QList<QByteArray> &items)
{
    QByteArray table;
    quint32 at = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Offsets are written as 32-bit little endian numbers, one for each first half of a frame.
        if (i % 2 == 0)
            for (int b = 0; b < 4; ++b)
                table += char((at >> (8 * b)) & 0xff);
        // Each fragment is preceded by 8 bytes of item tag and length. With fragments of 4, 6 and
        // 10 bytes the second frame starts at 12 + 14 = 26.
        at += 8 + quint32(items[i].size());
    }
    return table;
}

// Reads the fragments, lets edit change them in memory and saves to the same path. A file that
// cannot be read is left as it was; a uid relabels the result with another transfer syntax.
bool editFragments(const QString &path, const std::function<void(Fragments &)> &edit, const QByteArray &uid = {})
{
    Fragments f;
    if (!readFragments(path, f))
        return false;
    edit(f);
    return writeFragments(path, f, uid);
}

} // namespace

bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Up to ten seconds to start, but no limit on the run itself, so a tool that hangs holds up
    // the test.
    if (!p.waitForStarted(10000)) {
        qWarning() << "Cannot start" << program;
        return false;
    }
    p.waitForFinished(-1);
    // A crash and a non-zero exit code both count as failure, with the tool's error output in the
    // log.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(u' ') << "failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

bool readFragments(const QString &path, Fragments &out)
{
    DcmFileFormat file;
    if (file.loadFile(OFFilename(QFile::encodeName(path).constData())).bad())
        return false;
    DcmDataset *ds = file.getDataset();
    DcmElement *element = nullptr;
    DcmPixelSequence *sequence = nullptr;
    // Fails for a file with native pixels, which has no fragments to hand out.
    if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element
        || static_cast<DcmPixelData *>(element)
               ->getEncapsulatedRepresentation(ds->getOriginalXfer(), nullptr, sequence)
               .bad()
        || !sequence)
        return false;
    out = Fragments();
    for (unsigned long i = 0; i < sequence->card(); ++i) {
        DcmPixelItem *item = nullptr;
        Uint8 *data = nullptr;
        if (sequence->getItem(item, i).bad() || !item)
            return false;
        const Uint32 length = item->getLength();
        // An empty item is valid, an empty offset table above all, and has no data to fetch; a
        // null pointer is an error only when the length is above 0.
        if (length > 0 && (item->getUint8Array(data).bad() || !data))
            return false;
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(length));
        // The first item of the sequence is the offset table by DICOM's rule, even when it is
        // empty; the frames' data starts with the second.
        if (i == 0)
            out.offsetTable = bytes;
        else
            out.items << bytes;
    }
    return true;
}

bool writeFragments(const QString &path, const Fragments &fragments, const QByteArray &uid)
{
    DcmFileFormat file;
    const QByteArray name = QFile::encodeName(path);
    if (file.loadFile(OFFilename(name.constData())).bad())
        return false;
    DcmDataset *ds = file.getDataset();
    // Without a uid the file keeps its syntax. With one, the fragments are stored under the new
    // name as they are; nothing is decoded or encoded again.
    const E_TransferSyntax xfer = uid.isEmpty() ? ds->getOriginalXfer() : DcmXfer(uid.constData()).getXfer();
    auto *sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    const auto item = [](const QByteArray &bytes) {
        auto *i = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        if (!bytes.isEmpty())
            i->putUint8Array(reinterpret_cast<const Uint8 *>(bytes.constData()), Uint32(bytes.size()));
        return i;
    };
    // The table has to be inserted first, empty or not, since readers take the first item for it.
    sequence->insert(item(fragments.offsetTable));
    for (const QByteArray &bytes : fragments.items)
        sequence->insert(item(bytes));
    auto *pixels = new DcmPixelData(DCM_PixelData);
    pixels->putOriginalRepresentation(xfer, nullptr, sequence);
    // OFTrue replaces the pixel data that was loaded. Once inserted, the new element belongs to
    // the dataset.
    if (ds->insert(pixels, OFTrue).bad())
        return false;
    const OFCondition status = file.saveFile(OFFilename(name.constData()), xfer);
    if (status.bad())
        qWarning() << "Cannot write" << path << status.text();
    return status.good();
}

bool setText(const QString &path, quint16 group, quint16 element, const QString &value)
{
    DcmFileFormat file;
    const QByteArray name = QFile::encodeName(path);
    if (file.loadFile(OFFilename(name.constData())).bad())
        return false;
    DcmDataset *ds = file.getDataset();
    // Saving in the syntax the file came in keeps compressed pixels as they are. The value is
    // converted to Latin-1, so other characters are lost.
    const E_TransferSyntax xfer = ds->getOriginalXfer();
    return ds->putAndInsertString(DcmTagKey(group, element), value.toLatin1().constData()).good()
           && file.saveFile(OFFilename(name.constData()), xfer).good();
}

bool nestSequences(const QString &path, int levels, Syntax syntax, Nest nest)
{
    DcmFileFormat file;
    const QByteArray name = QFile::encodeName(path);
    if (file.loadFile(OFFilename(name.constData())).bad())
        return false;
    const char *creator = "DCMTK_ANONYMIZER";
    // The choice sets where the nesting lies: the signatures sequence sorts after the pixel data,
    // the image references before it, and the private one needs its creator's name to be looked
    // up.
    const DcmTag sequence = nest == Nest::Private       ? DcmTag(0x0009, 0x1000, creator)
                            : nest == Nest::AfterPixels ? DcmTag(DCM_DigitalSignaturesSequence)
                                                        : DcmTag(DCM_ReferencedImageSequence);
    DcmItem *item = file.getDataset();
    for (int level = 0; level < levels; ++level) {
        // A private block is reserved for one item only, so the creator is repeated at each level
        // before the sequence that belongs to it.
        if (nest == Nest::Private)
            item->putAndInsertString(DcmTag(0x0009, 0x0010, EVR_LO), creator);
        DcmItem *inner = nullptr;
        if (item->findOrCreateSequenceItem(sequence, inner, -2).bad() || !inner)
            return false;
        inner->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3");
        // The next round works inside the item just made, so three levels give a sequence in a
        // sequence in a sequence, each with one item.
        item = inner;
    }
    // Indexed by the value of syntax, so the order has to follow that enumeration; the last entry
    // keeps the file's own syntax.
    const E_TransferSyntax xfers[] = {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit,
                                      EXS_DeflatedLittleEndianExplicit, file.getDataset()->getOriginalXfer()};
    // Explicit lengths make each sequence state its size instead of ending with a delimiter, the
    // opposite of what deepNesting() writes.
    const OFCondition status = file.saveFile(OFFilename(name.constData()), xfers[int(syntax)], EET_ExplicitLength);
    if (status.bad())
        qWarning() << "Cannot write" << path << status.text();
    return status.good();
}

// Returns a complete file as bytes: preamble, a meta header naming explicit little endian, then
// the nested sequences. Opening and closing parts are written by two loops, so the depth costs no
// recursion here.
QByteArray deepNesting(int levels, bool unknownVr)
{
    const auto le16 = [](quint16 v) {
        const char b[] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(b, 2);
    };
    const auto le32 = [](quint32 v) {
        const char b[] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(b, 4);
    };
    const QByteArray uid = QByteArrayLiteral("1.2.840.10008.1.2.1\0"); // padded to an even length
    // The UID has 19 characters and a zero byte, 20 in all. With 8 bytes for tag, VR and length
    // the element takes 28, which is the group length written below.
    QByteArray syntax = le16(0x0002) + le16(0x0010) + "UI" + le16(quint16(uid.size())) + uid;
    QByteArray bytes = QByteArray(128, '\0') + "DICM" + le16(0x0002) + le16(0x0000) + "UL" + le16(4)
                       + le32(quint32(syntax.size())) + syntax;
    // The length 0xFFFFFFFF means undefined, so items and sequences run until their delimiters,
    // which the second loop adds.
    const QByteArray item = le16(0xFFFE) + le16(0xE000) + le32(0xFFFFFFFF);
    const QByteArray itemEnd = le16(0xFFFE) + le16(0xE00D) + le32(0);
    const QByteArray sequenceEnd = le16(0xFFFE) + le16(0xE0DD) + le32(0);
    // A level takes at most 36 bytes (12 + 8 to open, 8 + 8 to close), so 40 is enough to avoid
    // growing the buffer.
    bytes.reserve(bytes.size() + levels * 40);
    for (int level = 0; level < levels; ++level) {
        if (!unknownVr)
            bytes += le16(0x0008) + le16(0x1140) + "SQ" + le16(0) + le32(0xFFFFFFFF);
        else if (level == 0)
            bytes += le16(0x0009) + le16(0x1010) + "UN" + le16(0) + le32(0xFFFFFFFF);
        else
            bytes += le16(0x0009) + le16(0x1010) + le32(0xFFFFFFFF);
        bytes += item;
    }
    for (int level = 0; level < levels; ++level)
        bytes += itemEnd + sequenceEnd;
    return bytes;
}

Spec colourClip()
{
    Spec spec;
    spec.width = 64;
    spec.height = 32;
    spec.frames = 4;
    spec.colour = true;
    spec.frameTime = QStringLiteral("40");
    // The right half, from x = 32, is the same grey in each frame. The left half is (255, 64, 0)
    // in frames 0 to 2 and (40, 90, 200) in frame 3, so a test can tell the last frame from the
    // others.
    spec.pixel = [](int frame, int x, int) {
        if (x >= 32)
            return qRgb(100, 100, 100);
        return frame == 3 ? qRgb(40, 90, 200) : qRgb(255, 64, 0);
    };
    return spec;
}

bool writeForeign(const QString &path, Foreign kind, const Spec &base)
{
    Spec spec = base;
    spec.colour = true;
    spec.codec = Codec::Jpeg;
    const auto labelRgb = [&path]() { return setText(path, 0x0028, 0x0004, QStringLiteral("RGB")); };
    // DCMTK's command-line encoder, for what its library's registered codec
    // does not write (4:2:0 sampling, R, G, B coded as they are).
    const auto encodeWithTool = [&](const QStringList &options) {
        const QString native = path + QStringLiteral(".native");
        spec.codec = Codec::Native;
        // The native copy is removed whether or not the tool succeeded, and the tool is not
        // started when the copy could not be written.
        const bool ok = write(native, spec) && runTool(QStringLiteral("dcmcjpeg"), options + QStringList{native, path});
        QFile::remove(native);
        return ok;
    };
    switch (kind) {
    case Foreign::YcbcrUnmarkedAsRgb:
        // The order matters: the tool writes its own colour label, so RGB is entered last. Without
        // the APP0 segment the stream itself no longer hints at its colour coding.
        return encodeWithTool({QStringLiteral("+eb"), QStringLiteral("+np")})
               && editFragments(path,
                                [](Fragments &f) {
                                    for (QByteArray &item : f.items)
                                        item = withoutSegment(item, 0xE0);
                                })
               && labelRgb();
    // The stream stays as the encoder made it; the changed label alone contradicts it.
    case Foreign::YcbcrJfifAsRgb: spec.photometricAfterCompression = QStringLiteral("RGB"); return write(path, spec);
    case Foreign::YcbcrAdobeAsRgb:
        spec.photometricAfterCompression = QStringLiteral("RGB");
        // The APP0 segment is replaced by an Adobe one, so the stream states YCbCr in another way
        // while the attribute says RGB.
        return write(path, spec) && editFragments(path, [](Fragments &f) {
                   for (QByteArray &item : f.items)
                       item = withSegment(withoutSegment(item, 0xE0), adobeSegment(1));
               });
    case Foreign::RgbAdobe: return encodeWithTool({QStringLiteral("+eb"), QStringLiteral("+cr")});
    case Foreign::MakerRgb:
        spec.manufacturer = QStringLiteral("TELEMED");
        spec.photometricAfterCompression = QStringLiteral("RGB");
        return write(path, spec);
    case Foreign::Ybr422: return write(path, spec);
    case Foreign::YbrFull: return encodeWithTool({QStringLiteral("+eb"), QStringLiteral("+s4")});
    case Foreign::BrokenThirdFrame:
        // The third frame becomes a start marker followed at once by the end marker, with no
        // picture between. A clip of fewer than three frames stays unbroken.
        return write(path, spec) && editFragments(path, [](Fragments &f) {
                   if (f.items.size() > 2)
                       f.items[2] = QByteArray::fromHex("ffd8ffd9");
               });
    case Foreign::SplitEmptyTable:
    case Foreign::SplitFilledTable:
    case Foreign::SplitUnmarked:
        // Two fragments per frame, so 4 frames give 8. The three kinds differ in what tells a
        // reader where a frame begins: a filled table, just the start markers, or, for the second
        // frame of the last kind, neither.
        return write(path, spec) && editFragments(path, [kind](Fragments &f) {
                   f.items = cut(f.items, [](qsizetype) { return 2; });
                   f.offsetTable = kind == Foreign::SplitFilledTable ? pairTable(f.items) : QByteArray();
                   // Item 2 is the first half of the second frame. Its start marker is cut off and
                   // two zero bytes are added at the end, which keeps the length unchanged.
                   if (kind == Foreign::SplitUnmarked && f.items.size() > 2)
                       f.items[2] = f.items[2].mid(2) + QByteArray(2, '\0');
               });
    case Foreign::SplitUneven:
        return write(path, spec) && editFragments(path, [](Fragments &f) {
                   // Frame n gets n + 1 fragments, so 4 frames give 1 + 2 + 3 + 4 = 10, and
                   // dividing the fragments evenly among the frames would go wrong.
                   f.items = cut(f.items, [](qsizetype n) { return n + 1; });
                   f.offsetTable.clear();
               });
    case Foreign::Jpeg2000:
        // The decoder refuses the syntax before it reads a code stream:
        // each frame is a code stream's first markers (SOC, SIZ) only.
        return write(path, spec)
               && editFragments(
                   path,
                   [](Fragments &f) {
                       f.offsetTable.clear();
                       for (QByteArray &item : f.items)
                           item = QByteArray::fromHex("ff4fff51000000000000");
                   },
                   QByteArrayLiteral("1.2.840.10008.1.2.4.90"));
    }
    return false;
}

} // namespace dicomtest
