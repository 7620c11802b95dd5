#include "dicomfixtures.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcrleerg.h"
#include "dcmtk/dcmdata/dcrlerp.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmjpeg/djencode.h"
#include "dcmtk/dcmjpeg/djrploss.h"
#include "dcmtk/dcmjpls/djencode.h"
#include "dcmtk/dcmjpls/djrparam.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <vector>

namespace dicomtest {

namespace {

void registerEncoders()
{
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
    const int v = frameLevel(frame);
    return qRgb(v, 255 - v, 128);
}

void putText(DcmItem *item, const DcmTagKey &key, const QString &value)
{
    if (!value.isEmpty())
        item->putAndInsertString(key, value.toLatin1().constData());
}

void putRaw(DcmItem *item, const DcmTagKey &key, const QByteArray &value)
{
    if (value.isNull())
        return;
    item->putAndInsertOFStringArray(key, OFString(value.constData(), size_t(value.size())));
}

bool putRegion(DcmDataset *ds, const Region &r)
{
    DcmItem *item = nullptr;
    if (ds->findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2).bad() || !item)
        return false;
    item->putAndInsertUint16(DCM_RegionSpatialFormat, Uint16(r.spatialFormat));
    item->putAndInsertUint16(DCM_RegionDataType, Uint16(r.dataType));
    item->putAndInsertUint32(DCM_RegionFlags, 0);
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
    return EXS_LittleEndianExplicit;
}

} // namespace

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
    return (k * 37) % 200 + 20;
}

bool write(const QString &path, const Spec &spec)
{
    registerEncoders();
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID,
                           spec.frames > 1 ? UID_UltrasoundMultiframeImageStorage : UID_UltrasoundImageStorage);
    if (spec.sopUid.isEmpty())
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    else
        putRaw(ds, DCM_SOPInstanceUID, spec.sopUid);
    putRaw(ds, DCM_Modality, spec.modality);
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
    if (spec.colour)
        ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // The true count while compressing (the encoders split frames by it).
    putText(ds, DCM_NumberOfFrames, QString::number(spec.frames));

    const auto pixel = spec.pixel ? spec.pixel : defaultPixel;
    std::vector<Uint8> data(size_t(spec.width) * spec.height * samples * spec.frames);
    size_t at = 0;
    for (int f = 0; f < spec.frames; ++f)
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const QRgb p = pixel(f, x, y);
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
        DJ_RPLossy rp(95);
        if (ds->chooseRepresentation(xfer, &rp).bad())
            return false;
    } else if (spec.codec == Codec::JpegLs) {
        DJLSRepresentationParameter rp(0, OFTrue);
        if (ds->chooseRepresentation(xfer, &rp).bad())
            return false;
    }
    if (spec.codec != Codec::Native && !ds->canWriteXfer(xfer)) {
        qWarning() << "No compressed representation for" << path;
        return false;
    }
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
    const OFCondition status = file.saveFile(OFFilename(QFile::encodeName(path).constData()), xfer);
    if (status.bad())
        qWarning() << "Cannot write" << path << status.text();
    return status.good();
}

bool overwriteStart(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.write(bytes) == bytes.size();
}

bool truncate(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace dicomtest
