/*
 * Holds one plaque analysis and turns it into text for several consumers: CSV header and result
 * rows, a two-line hand-off file, an HTML preview, a value map and the fields of a report
 * template. The input arrives through the setters or through importVersion, and the output methods
 * read the same members directly. Plaque records are stored as variants and unpacked by plaqueList
 * each time an output needs them. Measurements that are missing stay in the members as the marker
 * from VDXModel::nullValue and become dashes or other placeholder text only on output. Column
 * order is shared knowledge between the label lists and the methods that write the values.
 */
#include "vdxcarotiddocumentplaque.h"

#include "documentnumbers.h"
#include "documentsupport.h"
#include "handofffile.h"
#include "model/csvtext.h"
#include "model/storedvalue.h"

#include <QDebug>

using vdx::carotid::assign;

namespace {

const QString g_friendlyType = QObject::tr("Plaque");
// The order is a contract: exportGetResultsDocument writes its first eight cells in this sequence,
// and getPreview picks labels by index, 1 to 4 for the two diameters and the two stenoses.
// Inserting or moving an entry means changing both.
const QStringList g_fixedLabels{QObject::tr("Calibration Value [px/mm]"),
                                QObject::tr("Minimum Diameter [mm]"),
                                QObject::tr("Maximum Diameter [mm]"),
                                QObject::tr("Linear Stenosis [%]"),
                                QObject::tr("Area Stenosis [%]"),
                                QObject::tr("Number of Plaques"),
                                QObject::tr("Black value"),
                                QObject::tr("White value")};
// Repeated once per plaque by exportGetHeaderDocument, so the six entries must stay in the order
// in which exportGetResultsDocument appends the fields of a PlaqueData.
const QStringList g_plaqueLabels{QObject::tr("Area Plaque [mm2]"),  QObject::tr("Perimeter Plaque [mm]"),
                                 QObject::tr("Mean Plaque []"),     QObject::tr("Std Dev Plaque []"),
                                 QObject::tr("Skewness Plaque []"), QObject::tr("Kurtosis Plaque []")};
const QList<QString> kImageFormats{QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                   QStringLiteral("BMP"), QStringLiteral("TIF"), QStringLiteral("TIFF")};

// Placeholders for missing values, chosen by the caller to suit the column: kDash1 and kDash2
// imitate one and two decimals, kDash3 stands in for an integer level.
const QString kDash1 = QStringLiteral("-.-");
const QString kDash2 = QStringLiteral("-.--");
const QString kDash3 = QStringLiteral("---");

// -1 is the initial value of both grey levels in the class and means not set, so it prints as
// dashes; 0 is a real level and prints as "0".
QString levelText(int level)
{
    return level == -1 ? kDash3 : QString::number(level);
}

// Grey-level statistics are handed off in general notation; 0 means none was
// computed, and the missing marker never becomes a number.
QString handOffStatistic(double value)
{
    if (value == 0.0 || !VDXModel::isValid(value))
        return QString();
    // The fixed locale keeps the decimal point whatever the user's settings. Group separators have
    // to go because exportToUI joins its cells with commas: 1234.5678 must come out as 1234.57,
    // since 1,234.57 would read as two cells.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

} // namespace

const QString VDXCarotidDocumentPlaque::kDocumentType = QStringLiteral("Plaque");

VDXCarotidDocumentPlaque::VDXCarotidDocumentPlaque(QObject *parent)
    : StudyDocument(parent, -1, -1, -1, -1, QVariant(QImage()), QDateTime::currentDateTimeUtc(),
                    QDateTime::currentDateTimeUtc(), false)
{
    // These five members have no initialiser in the class, so without this line a new document
    // would hold indeterminate numbers. The marker also lets the exporters tell a value that was
    // never measured from a measured 0.
    m_calibrationValue = m_minDiam = m_maxDiam = m_stenosi = m_stenosiCirc = VDXModel::nullValue();
}

VDXCarotidDocumentPlaque::~VDXCarotidDocumentPlaque() = default;

const QList<QString> &VDXCarotidDocumentPlaque::supportedImageFormats()
{
    return kImageFormats;
}

QString VDXCarotidDocumentPlaque::getDocumentType() const
{
    return kDocumentType;
}

QString VDXCarotidDocumentPlaque::getDocumentFriendlyType() const
{
    return g_friendlyType;
}

// Reads the older stored layout, version 1, while the class itself now reports version 2; any
// other number is refused before the stream is touched. The stream version is pinned before
// reading because Qt's encoding of its own types depends on it.
bool VDXCarotidDocumentPlaque::importVersion(QDataStream &in, int version)
{
    if (version != 1)
        return false;
    in.setVersion(QDataStream::Qt_5_12);
    return vdx::readStoredProperties(in, this, {"selected"});
}

// Keeps one entry per stored variant. A variant that cannot be converted yields a
// default-constructed PlaqueData rather than being dropped, so the length matches
// m_plaques.size(), which the headers and counts rely on.
QList<PlaqueData> VDXCarotidDocumentPlaque::plaqueList() const
{
    QList<PlaqueData> list;
    list.reserve(m_plaques.size());
    for (const QVariant &v : m_plaques)
        list << v.value<PlaqueData>();
    return list;
}

// The width depends on this document: eight fixed columns plus six per plaque, so two plaques give
// 20. Plaque columns are numbered from 1, as in "Area Plaque [mm2] - #1". A header therefore fits
// only result rows with the same number of plaques.
QString VDXCarotidDocumentPlaque::exportGetHeaderDocument(char sep)
{
    QStringList cells = g_fixedLabels;
    for (qsizetype k = 1; k <= m_plaques.size(); ++k)
        for (const QString &label : g_plaqueLabels)
            cells << label + QStringLiteral(" - #") + QString::number(k);
    return vdx::csvCells(cells, QLatin1Char(sep)) + QLatin1Char('\n');
}

QString VDXCarotidDocumentPlaque::exportGetResultsDocument(char sep)
{
    // Same sequence as g_fixedLabels. The count comes from m_plaques and the loop below from
    // plaqueList, which have equal length, so the row has exactly as many cells as the header.
    QStringList cells{vdx::exportNumber(m_calibrationValue, 2, kDash2),
                      vdx::exportNumber(m_minDiam, 2, kDash2),
                      vdx::exportNumber(m_maxDiam, 2, kDash2),
                      vdx::exportNumber(m_stenosi, 1, kDash1),
                      vdx::exportNumber(m_stenosiCirc, 1, kDash1),
                      QString::number(m_plaques.size()),
                      levelText(m_blackValue),
                      levelText(m_whiteValue)};
    for (const PlaqueData &p : plaqueList())
        cells << vdx::exportNumber(p.area, 1, kDash1) << vdx::exportNumber(p.perimeter, 1, kDash1)
              << vdx::exportNumber(p.mean, 1, kDash1) << vdx::exportNumber(p.stddev, 1, kDash1)
              << vdx::exportNumber(p.skewness, 2, kDash2) << vdx::exportNumber(p.kurtosis, 2, kDash2);
    return vdx::csvCells(cells, QLatin1Char(sep)) + QLatin1Char('\n');
}

// Builds one line of names and one of values in parallel and passes both to writeHandOffFile,
// whose result is returned. Names here are fixed identifiers, independent of the translated labels
// of the CSV export. With two plaques each line carries 6 + 12 entries.
bool VDXCarotidDocumentPlaque::exportToUI()
{
    qDebug() << "VDXCarotidDocumentPlaque::exportToUI";
    const QList<PlaqueData> plaques = plaqueList();
    QString header = QStringLiteral(
        "CalibrationValue, MinimumDiameter, MaximumDiameter, Linear Stenosis, Area Stenosis, NumberOfPlaques, ");
    // Must follow the names in header one by one. The plaque count is left blank when there are
    // none, instead of being written as 0.
    QStringList values{
        vdx::handOffNumber(m_calibrationValue, 2), vdx::handOffNumber(m_minDiam, 2),
        vdx::handOffNumber(m_maxDiam, 2),          vdx::handOffNumber(m_stenosi, 1),
        vdx::handOffNumber(m_stenosiCirc, 1),      plaques.isEmpty() ? QString() : QString::number(plaques.size())};
    // The separator is added here, as it already is at the end of header, so that the joined
    // plaque cells can be appended directly to both lines.
    QString valueText = values.join(QStringLiteral(", ")) + QStringLiteral(", ");
    QStringList plaqueCells;
    QStringList plaqueNames;
    for (const PlaqueData &p : plaques) {
        plaqueNames << QStringLiteral(
            "AreaPlaque, PerimeterPlaque, MeanPlaque, StdDevPlaque, Skewness Plaque, KurtosisPlaque");
        // Mean and standard deviation go through handOffStatistic, with up to six significant
        // digits and a blank for 0; the other four use a fixed number of decimals. Each plaque
        // becomes a single string, so the outer join only separates plaques.
        plaqueCells << QStringList{vdx::handOffNumber(p.area, 1),     vdx::handOffNumber(p.perimeter, 1),
                                   handOffStatistic(p.mean),          handOffStatistic(p.stddev),
                                   vdx::handOffNumber(p.skewness, 2), vdx::handOffNumber(p.kurtosis, 2)}
                           .join(QStringLiteral(", "));
    }
    header += plaqueNames.join(QStringLiteral(", ")) + QLatin1Char('\n');
    valueText += plaqueCells.join(QStringLiteral(", ")) + QLatin1Char('\n');
    return vdx::writeHandOffFile(this, header, valueText);
}

QString VDXCarotidDocumentPlaque::getPreview()
{
    // Formats one labelled line; label is an index into g_fixedLabels. The text passed as missing
    // has to bring its own line break, because the break is appended only to valid numbers.
    const auto row = [this](int label, double value, int decimals, const QString &missing) {
        return QStringLiteral("<b>") + tr(g_fixedLabels.at(label).toUtf8().constData()) + QStringLiteral(": </b>")
               + (VDXModel::isValid(value) ? QString::number(value, 'f', decimals) + QStringLiteral("<br>") : missing);
    };
    return row(1, m_minDiam, 2, QStringLiteral("-.-- <br>")) + row(2, m_maxDiam, 2, QStringLiteral("-.-- <br>"))
           + row(3, m_stenosi, 1, QStringLiteral("-.-- <br>")) + row(4, m_stenosiCirc, 1, QStringLiteral("-.- <br>"));
}

// The three measurements are inserted as raw numbers, so a receiver may meet the missing marker in
// them. Only CSV_VALUES holds formatted text with placeholders.
void VDXCarotidDocumentPlaque::getDocValues(QMap<QString, QVariant> &values)
{
    values.insert(QStringLiteral("minDiameter"), m_minDiam);
    values.insert(QStringLiteral("maxDiameter"), m_maxDiam);
    values.insert(QStringLiteral("linearStenosis"), m_stenosi);
    values.insert(QStringLiteral("plaquesNumber"), qint64(m_plaques.size()));
    // The string starts and ends with a semicolon. Its fields are linear stenosis and plaque
    // count, then area and perimeter per plaque: four fields for one plaque, six for two.
    QString csv = QStringLiteral(";") + vdx::plainNumber(m_stenosi, 1, QStringLiteral("--.-")) + QStringLiteral(";")
                  + QString::number(m_plaques.size());
    for (const PlaqueData &p : plaqueList())
        csv += QStringLiteral(";") + vdx::plainNumber(p.area, 1, kDash1) + QStringLiteral(";")
               + vdx::plainNumber(p.perimeter, 1, kDash1);
    values.insert(QStringLiteral("CSV_VALUES"), csv + QStringLiteral(";"));
}

QString VDXCarotidDocumentPlaque::getReportTemplateLocation()
{
    return QStringLiteral(":/VDX_Tamsel/plaqueReport.html");
}

QString VDXCarotidDocumentPlaque::getReportStyleLocation()
{
    return QStringLiteral(":/VDX_Tamsel/report.css");
}

bool VDXCarotidDocumentPlaque::fillReport(QMap<QString, QVariant> &fields, const QDir &)
{
    // A maximum diameter of 0 or less is taken to mean that the measurements are not in memory
    // yet, so the document is loaded by its id before any field is filled. With a positive
    // diameter the values now held in the object are used as they are.
    if (m_maxDiam <= 0.0)
        load(id());
    fields.insert(QStringLiteral("minDiameter"), vdx::plainNumber(m_minDiam, 2, kDash2));
    fields.insert(QStringLiteral("maxDiameter"), vdx::plainNumber(m_maxDiam, 2, kDash2));
    fields.insert(QStringLiteral("linearStenosis"), vdx::plainNumber(m_stenosi, 1, kDash2));
    fields.insert(QStringLiteral("areaStenosis"), vdx::plainNumber(m_stenosiCirc, 1, kDash2));
    fields.insert(QStringLiteral("plaquesNumber"), QString::number(m_plaques.size()));
    fields.insert(QStringLiteral("blackValue"), levelText(m_blackValue));
    fields.insert(QStringLiteral("whiteValue"), levelText(m_whiteValue));
    int k = 0;
    for (const PlaqueData &p : plaqueList()) {
        // Keys count from 1, giving plaque1Area, plaque1Perimeter, then plaque2Area and so on.
        // They are inserted only for plaques that exist, and the report template refers to fields
        // by these names.
        const QString key = QStringLiteral("plaque") + QString::number(++k);
        fields.insert(key + QStringLiteral("Area"), vdx::plainNumber(p.area, 1, kDash1));
        fields.insert(key + QStringLiteral("Perimeter"), vdx::plainNumber(p.perimeter, 1, kDash1));
        fields.insert(key + QStringLiteral("Mean"), vdx::plainNumber(p.mean, 1, kDash1));
        fields.insert(key + QStringLiteral("StdDev"), vdx::plainNumber(p.stddev, 1, kDash1));
        fields.insert(key + QStringLiteral("Skewness"), vdx::plainNumber(p.skewness, 2, kDash2));
        fields.insert(key + QStringLiteral("Kurtosis"), vdx::plainNumber(p.kurtosis, 2, kDash2));
    }
    return true;
}

void VDXCarotidDocumentPlaque::setCalibrationLine(QPointF p1, QPointF p2)
{
    setCalibrationLine(QLineF(p1, p2));
}

bool VDXCarotidDocumentPlaque::saveImage(QImage img, QString path) const
{
    return vdx::carotid::saveDocumentImage(img, path);
}

// This setter and the others below hand the member and the new value to the shared assign helper;
// the two-point overload above ends up here as well.
void VDXCarotidDocumentPlaque::setCalibrationLine(const QLineF &v)
{
    assign(m_calibrationLine, v);
}
void VDXCarotidDocumentPlaque::setCalibrationLogicalLength(double v)
{
    assign(m_calibrationLogicalLength, v);
}
void VDXCarotidDocumentPlaque::setCalibrationValue(double v)
{
    assign(m_calibrationValue, v);
}
void VDXCarotidDocumentPlaque::setMinDiam(double v)
{
    assign(m_minDiam, v);
}
void VDXCarotidDocumentPlaque::setMaxDiam(double v)
{
    assign(m_maxDiam, v);
}
void VDXCarotidDocumentPlaque::setStenosi(double v)
{
    assign(m_stenosi, v);
}
void VDXCarotidDocumentPlaque::setStenosiCirc(double v)
{
    assign(m_stenosiCirc, v);
}
void VDXCarotidDocumentPlaque::setBorder0(const QPolygonF &v)
{
    assign(m_border0, v);
}
void VDXCarotidDocumentPlaque::setBorder1(const QPolygonF &v)
{
    assign(m_border1, v);
}
void VDXCarotidDocumentPlaque::setCenterLine(const QPolygonF &v)
{
    assign(m_centerLine, v);
}
// The list is stored directly, without assign, and replaces all earlier records. Elements are not
// checked here; plaqueList converts them when they are read.
void VDXCarotidDocumentPlaque::setPlaques(const QVariantList &v)
{
    m_plaques = v;
}
void VDXCarotidDocumentPlaque::setBlackValue(int v)
{
    assign(m_blackValue, v);
}
void VDXCarotidDocumentPlaque::setWhiteValue(int v)
{
    assign(m_whiteValue, v);
}
