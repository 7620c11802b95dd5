// Patient fields and ultrasound-region calibrations of a DICOM file: the
// DICOM info map the study screens and analysis screens read.

#include "dicom/qdicomdecoder.h"

#include "dicom/qdicomdecoder_p.h"
#include "services/settingsmanager.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>

#include <cmath>

namespace {

constexpr double kZero = 0.00001;

bool generalSetting(const char *key)
{
    const SettingsManager *settings = settingsManager();
    return settings && settings->getGeneralSettingValue(QLatin1String(key)).toBool();
}

// Texts are read as UTF-8 when the file names its character set (DCMTK
// converts every value), as Latin-1 when it names none.
bool textsAsUtf8(DcmDataset *dataset)
{
    OFString charset;
    if (dataset->findAndGetOFStringArray(DCM_SpecificCharacterSet, charset).bad() || charset.empty())
        return false;
    if (charset == "ISO_IR 192")
        return true;
    const OFCondition status = dataset->convertToUTF8();
    if (status.bad()) {
        qDebug().noquote() << QStringLiteral(
                                  "Cannot convert the texts from the character set '%1' (%2); read as Latin-1")
                                  .arg(QString::fromLatin1(charset.c_str()), QString::fromLatin1(status.text()));
        return false;
    }
    return true;
}

// Family, given, middle, prefix, suffix: the components of the first
// (alphabetic) group of a person name, missing ones empty.
void putName(QVariantMap &map, const QString &name)
{
    const QString alphabetic = name.section(QLatin1Char('='), 0, 0);
    QStringList parts = alphabetic.split(QLatin1Char('^'));
    // A malformed name with more components keeps the rest in the suffix.
    while (parts.size() > 5)
        parts[4] += QLatin1Char('^') + parts.takeAt(5);
    static const char *const keys[] = {"PatientLastName", "PatientFirstName", "PatientMiddleName", "PatientPrefix",
                                       "PatientSuffix"};
    for (int i = 0; i < 5; ++i)
        map.insert(QLatin1String(keys[i]), i < parts.size() ? parts[i].trimmed() : QString());
}

int code(DcmItem *item, const DcmTagKey &key)
{
    Uint16 value = 0;
    return item->findAndGetUint16(key, value).good() ? value : 0;
}

double delta(DcmItem *item, const DcmTagKey &key)
{
    Float64 value = 0;
    return item->findAndGetFloat64(key, value).good() ? value : 0.0;
}

// The four bounds under `prefix` ("bmode", "doppler") when all are present.
void putBounds(QVariantMap &map, DcmItem *item, const QString &prefix)
{
    const DcmTagKey keys[] = {DCM_RegionLocationMinX0, DCM_RegionLocationMaxX1, DCM_RegionLocationMinY0,
                              DCM_RegionLocationMaxY1};
    const char *const names[] = {"_x0", "_x1", "_y0", "_y1"};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = vdx::dicom::text(item, keys[i]).trimmed().toInt(&ok);
        if (!ok)
            return;
    }
    for (int i = 0; i < 4; ++i)
        map.insert(prefix + QLatin1String(names[i]), values[i]);
}

bool differs(double a, double b)
{
    return !(std::fabs(a - b) <= kZero);
}

QVariant inverse(double value, double factor = 1.0)
{
    return std::fabs(value) > kZero ? QVariant(1.0 / (factor * value)) : QVariant(QString());
}

// One kind of calibrated region (B-mode or Doppler): the first such region
// gives the values, later ones can only flag a change.
struct Calibration
{
    QString has;
    QString changed;
    QString prefix;
    const char *changeWarning;
    bool seen = false;
    double dx = 0;
    double dy = 0;

    // True for the first region of the kind, whose values the caller puts in.
    bool accept(QVariantMap &map, DcmItem *item, double x, double y)
    {
        if (!seen) {
            seen = true;
            dx = x;
            dy = y;
            map.insert(has, true);
            putBounds(map, item, prefix);
            return true;
        }
        if (!map.value(changed).toBool() && (differs(x, dx) || differs(y, dy))) {
            map.insert(changed, true);
            qWarning() << changeWarning;
        }
        return false;
    }
};

void readRegion(QVariantMap &map, DcmItem *item, Calibration &bmode, Calibration &doppler)
{
    const int spatialFormat = code(item, DCM_RegionSpatialFormat);
    const int dataType = code(item, DCM_RegionDataType);
    const int unitsX = code(item, DCM_PhysicalUnitsXDirection);
    const int unitsY = code(item, DCM_PhysicalUnitsYDirection);
    if (spatialFormat == 1 && dataType == 1 && unitsX == 3 && unitsY == 3
        && generalSetting("use_dicom_bmode_calibration")) {
        const double dx = delta(item, DCM_PhysicalDeltaX);
        const double dy = delta(item, DCM_PhysicalDeltaY);
        if (bmode.accept(map, item, dx, dy)) {
            // Pixels per millimetre from centimetres per pixel.
            map.insert(QStringLiteral("bmode_calib"), inverse(dy, 10.0));
            if (!(dx == dy)) {
                qWarning() << "Dicom calibration values Physical Delta X and Physical Delta Y have different values";
                // The operator is told too: lengths across the picture are
                // measured with the vertical calibration.
                map.insert(QStringLiteral("bmodeDeltasDiffer"), true);
            }
        }
    }
    if (spatialFormat == 3 && dataType == 3 && unitsX == 4 && unitsY == 7
        && generalSetting("use_dicom_doppler_calibration")) {
        const double dx = delta(item, DCM_PhysicalDeltaX);
        const double dy = delta(item, DCM_PhysicalDeltaY);
        if (doppler.accept(map, item, dx, dy)) {
            // Pixels per second and pixels per cm/s, whatever the axis direction.
            map.insert(QStringLiteral("doppler_calibx"), inverse(std::fabs(dx)));
            map.insert(QStringLiteral("doppler_caliby"), inverse(std::fabs(dy)));
        }
    }
}

} // namespace

QVariantMap QDicomDecoder::retrieveDicomInfos(const QString &path)
{
    QVariantMap map{{QStringLiteral("PatientID"), QString()},
                    {QStringLiteral("bmodeCalibrationChanged"), false},
                    {QStringLiteral("hasBModeCalibration"), false},
                    {QStringLiteral("bmodeDeltasDiffer"), false},
                    {QStringLiteral("dopplerCalibrationChanged"), false},
                    {QStringLiteral("hasDopplerCalibration"), false}};
    DcmFileFormat file;
    if (!vdx::dicom::loadFile(path, file))
        return map;
    DcmDataset *dataset = file.getDataset();

    // The same rule as the decoder's, so that the screens and study creation
    // agree on whether a file is a picture or a clip.
    const vdx::dicom::PixelLayout layout = vdx::dicom::pixelLayout(dataset, dataset->getOriginalXfer());
    map.insert(QStringLiteral("single_image"), !layout.renderable || layout.frames <= 1);

    const bool utf8 = textsAsUtf8(dataset);
    bool present = false;
    const QString id = vdx::dicom::text(dataset, DCM_PatientID, &present, utf8);
    if (present)
        map.insert(QStringLiteral("PatientID"), id);
    else
        qDebug() << "Error: failed to access patient id!";

    const QString name = vdx::dicom::text(dataset, DCM_PatientName, &present, utf8);
    if (present)
        putName(map, name);
    else
        qDebug() << "Error: failed to access patient name!";

    const QString birth = vdx::dicom::text(dataset, DCM_PatientBirthDate, &present, utf8);
    if (present) {
        const QDate date = QDate::fromString(birth.trimmed(), QStringLiteral("yyyyMMdd"));
        map.insert(QStringLiteral("PatientBirthDate"),
                   date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    }
    const QString sex = vdx::dicom::text(dataset, DCM_PatientSex, &present, utf8);
    if (present)
        map.insert(QStringLiteral("PatientSex"), sex);

    Calibration bmode{QStringLiteral("hasBModeCalibration"), QStringLiteral("bmodeCalibrationChanged"),
                      QStringLiteral("bmode"), "B-mode calibration changed across regions"};
    Calibration doppler{QStringLiteral("hasDopplerCalibration"), QStringLiteral("dopplerCalibrationChanged"),
                        QStringLiteral("doppler"), "Doppler calibration changed across regions"};
    DcmItem *item = nullptr;
    for (int i = 0; dataset->findAndGetSequenceItem(DCM_SequenceOfUltrasoundRegions, item, i).good() && item; ++i)
        readRegion(map, item, bmode, doppler);
    return map;
}
