// A document's CSV and TSV result exports, its merge row and its PDF report.
// They sit with the reports rather than the model: they read the
// installation's serial number and run the report generator.

#include "model/studydocument.h"

#include "model/csvtext.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/studyentity.h"
#include "model/user.h"
#include "reports/pictureprovider.h"
#include "reports/reportgenerator.h"
#include "reports/reporttexts.h"
#include "services/settingsmanager.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Translated once, when the library is loaded, before any translator exists.
struct ExportTexts
{
    QStringList labels{
        QObject::tr("Document ID"),        QObject::tr("Document Type"),       QObject::tr("Document Date"),
        QObject::tr("Document Time"),      QObject::tr("Document Tags"),       QObject::tr("Patient ID"),
        QObject::tr("Patient First Name"), QObject::tr("Patient Middle Name"), QObject::tr("Patient Last Name"),
        QObject::tr("Patient Birth Date"), QObject::tr("Patient Sex"),         QObject::tr("Study ID"),
        QObject::tr("Study Type"),         QObject::tr("Study Date"),          QObject::tr("Study Time"),
        QObject::tr("Study Protocols")};
    QString product = QObject::tr("Vendrix");
    QString udi = QObject::tr("UDI");
    QString exportedOn = QObject::tr("Exported on");
};
const ExportTexts &texts()
{
    static const ExportTexts t;
    return t;
}
const ExportTexts &kTextsAtLoad = texts();

const char kTab = '\t';

char csvChar()
{
    return vdx::csvSeparator().toLatin1();
}

QString dateText(const QDateTime &utc, const char *format)
{
    return utc.toLocalTime().toString(QLatin1String(format));
}

QString prop(const QObject *object, const char *name)
{
    return object->property(name).toString();
}

} // namespace

QString StudyDocument::exportGetHeaderGeneral(char separator)
{
    return vdx::csvCells(kTextsAtLoad.labels, QLatin1Char(separator));
}

QString StudyDocument::exportGetResultsGeneral(char separator)
{
    StudyEntity *s = study();
    if (!s) {
        qDebug() << "Error creating study";
        return QString();
    }
    Patient *p = s->patient();
    if (!p) {
        qDebug() << "Error creating patient";
        return QString();
    }
    const QDate birth = p->getBirthDate();
    const QStringList values{getIdDate(),
                             getDocumentFriendlyType(),
                             dateText(creation_date(), "MM/dd/yyyy"),
                             dateText(creation_date(), "hh:mm:ss"),
                             getTags(),
                             prop(p, "id_vdx"),
                             p->getFirstName(),
                             p->getMiddleName(),
                             p->getLastName(),
                             birth.isValid() ? birth.toString(QStringLiteral("MM/dd/yyyy")) : QString(),
                             p->getSex(),
                             s->getIdDate(),
                             s->studyType(),
                             dateText(s->creation_date(), "MM/dd/yyyy"),
                             dateText(s->creation_date(), "hh:mm:ss"),
                             getProtocols()};
    return vdx::csvCells(values, QLatin1Char(separator));
}

namespace {

// The footer of the table files and of the reports. A table file keeps its
// fixed form, the label "UDI" also before an installation without a serial
// number; a report, read by people, leaves the label out with the missing
// number, as the login screen shows none.
QString footerText(bool udiLabelAlways)
{
    const SettingsManager *settings = settingsManager();
    const QString serial = settings ? settings->getSerialNumber() : QString();
    QString identity = kTextsAtLoad.product + QLatin1Char(' ') + SettingsManager::softwareVersion();
    if (udiLabelAlways || !serial.trimmed().isEmpty())
        identity += QStringLiteral(" - ") + kTextsAtLoad.udi + QStringLiteral(": ") + serial;
    return QStringLiteral("\n\n\n") + identity + QLatin1Char('\n') + kTextsAtLoad.exportedOn + QLatin1Char(' ')
           + QDateTime::currentDateTime().toString(QStringLiteral("dddd, MMMM d, yyyy h:mm:ss AP"));
}

} // namespace

QString StudyDocument::exportGetFooter()
{
    return footerText(true);
}

// Header, values, then for the data export three line feeds and the time
// series, then the footer.
bool StudyDocument::exportData(const QUrl &fileUrl, char separator)
{
    return writeExport(fileUrl, separator, true);
}

bool StudyDocument::exportResults(const QUrl &fileUrl, char separator)
{
    return writeExport(fileUrl, separator, false);
}

bool StudyDocument::writeExport(const QUrl &fileUrl, char separator, bool withData)
{
    if (!fileUrl.isLocalFile())
        return false;
    const QString general = exportGetResultsGeneral(separator);
    if (general.isEmpty())
        return false;
    QString text = exportGetHeaderGeneral(separator) + exportGetHeaderDocument(separator) + general
                   + exportGetResultsDocument(separator);
    if (withData)
        text += QStringLiteral("\n\n\n") + exportGetDataDocument(separator);
    return vdx::writeTableFile(fileUrl.toLocalFile(), text + exportGetFooter());
}

bool StudyDocument::exportMergeResults(const QUrl &fileUrl, QString mergedData, char separator)
{
    if (!fileUrl.isLocalFile())
        return false;
    const QString text =
        exportGetHeaderGeneral(separator) + exportGetHeaderDocument(separator) + mergedData + exportGetFooter();
    return vdx::writeTableFile(fileUrl.toLocalFile(), text);
}

bool StudyDocument::exportDataCsv(const QUrl &fileUrl)
{
    return exportData(fileUrl, csvChar());
}
bool StudyDocument::exportDataTsv(const QUrl &fileUrl)
{
    return exportData(fileUrl, kTab);
}
bool StudyDocument::exportResultsCsv(const QUrl &fileUrl)
{
    return exportResults(fileUrl, csvChar());
}
bool StudyDocument::exportResultsTsv(const QUrl &fileUrl)
{
    return exportResults(fileUrl, kTab);
}

bool StudyDocument::exportMergeResultsCsv(const QUrl &fileUrl, QString mergedData)
{
    return exportMergeResults(fileUrl, mergedData, csvChar());
}

bool StudyDocument::exportMergeResultsTsv(const QUrl &fileUrl, QString mergedData)
{
    return exportMergeResults(fileUrl, mergedData, kTab);
}

// A row without its general part would shift every column of the merged
// table, so such a document gives no row at all.
QString StudyDocument::exportGetMergeResultsCsv()
{
    const char sep = csvChar();
    const QString general = exportGetResultsGeneral(sep);
    return general.isEmpty() ? QString() : general + exportGetResultsDocument(sep);
}

QString StudyDocument::exportGetMergeResultsTsv()
{
    const QString general = exportGetResultsGeneral(kTab);
    return general.isEmpty() ? QString() : general + exportGetResultsDocument(kTab);
}

void StudyDocument::fillReportGeneral(QMap<QString, QVariant> &f)
{
    StudyEntity *s = study();
    Patient *p = s ? s->patient() : nullptr;
    if (!p)
        return;
    const char *stamp = "MM/dd/yyyy h:mm AP";
    f.insert(QStringLiteral("document_ID"), getIdDate());
    f.insert(QStringLiteral("study_ID"), s->getIdDate());
    f.insert(QStringLiteral("study_creation_date"), dateText(s->creation_date(), stamp));
    f.insert(QStringLiteral("study_modification_date"), dateText(s->modification_date(), stamp));
    f.insert(QStringLiteral("study_type"), s->studyType());
    f.insert(QStringLiteral("document_type"), getDocumentFriendlyType());
    f.insert(QStringLiteral("document_creation_date"), dateText(creation_date(), stamp));
    f.insert(QStringLiteral("document_modification_date"), dateText(modification_date(), stamp));
    f.insert(QStringLiteral("patient_id_vdx"), prop(p, "id_vdx"));
    const QString sex = p->getSex();
    f.insert(QStringLiteral("patient_sex"), sex == QLatin1String("M")   ? tr("M")
                                            : sex == QLatin1String("F") ? tr("F")
                                                                        : tr("-"));
    const bool noName = p->getFirstName().isEmpty() && p->getMiddleName().isEmpty() && p->getLastName().isEmpty();
    f.insert(QStringLiteral("patient_first_name"), noName ? QStringLiteral("---") : p->getFirstName());
    f.insert(QStringLiteral("patient_middle_name"), noName ? QString() : p->getMiddleName());
    f.insert(QStringLiteral("patient_last_name"), noName ? QString() : p->getLastName());
    const QDate birth = p->getBirthDate();
    f.insert(QStringLiteral("patient_birthdate"),
             birth.isValid() ? birth.toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("--"));
    const char *const patientKeys[][2] = {
        {"patient_street", "address_street"},      {"patient_number", "address_number"},
        {"patient_city", "address_city"},          {"patient_zip", "address_zip"},
        {"patient_region", "address_region"},      {"patient_country", "address_country"},
        {"patient_telephone", "telephone_number"}, {"patient_email", "email"}};
    for (const auto &k : patientKeys)
        f.insert(QLatin1String(k[0]), p->property(k[1]));
    f.insert(QStringLiteral("patient_age"),
             birth.isValid() ? QString::number(s->patientAgeAtStudyTime()) : QStringLiteral("---"));

    // Objects of their own: the document's cached operators are not used.
    const char *const operatorKeys[] = {"first_name", "middle_name",      "last_name",
                                        "birthdate",  "telephone_number", "email"};
    const char *const operatorNames[] = {"first_name", "middle_name", "last_name", "birthdate", "telephone", "email"};
    const auto addOperator = [&](int operatorId, const QString &prefix) {
        if (operatorId == -1)
            return;
        User op;
        if (!op.load(operatorId))
            return;
        for (int i = 0; i < 6; ++i)
            f.insert(prefix + QLatin1String(operatorNames[i]), op.property(operatorKeys[i]));
    };
    addOperator(creatorId(), QStringLiteral("creator_"));
    addOperator(lastModifierId(), QStringLiteral("last_modifier_"));
    if (s->instituteId() != -1) {
        Institute inst;
        if (inst.load(s->instituteId())) {
            const char *const instituteKeys[][2] = {{"institute_name", "name"},
                                                    {"institute_street", "address_street"},
                                                    {"institute_number", "address_number"},
                                                    {"institute_city", "address_city"},
                                                    {"institute_zip", "address_zip"},
                                                    {"institute_region", "address_region"},
                                                    {"institute_country", "address_country"},
                                                    {"institute_telephone", "telephone_number"},
                                                    {"institute_fax", "fax_number"},
                                                    {"institute_email", "email"}};
            for (const auto &k : instituteKeys)
                f.insert(QLatin1String(k[0]), inst.property(k[1]));
            // The address as one line, its commas only between parts that
            // are there: "street number, zip city country".
            const auto text = [&inst](const char *name) { return inst.property(name).toString(); };
            f.insert(
                QStringLiteral("institute_address"),
                vdx::report::joinPresent(
                    {vdx::report::joinPresent({text("address_street"), text("address_number")}, QStringLiteral(" ")),
                     vdx::report::joinPresent({text("address_zip"), text("address_city"), text("address_country")},
                                              QStringLiteral(" "))},
                    QStringLiteral(", ")));
            const QString telephone = text("telephone_number").trimmed();
            f.insert(QStringLiteral("institute_contact"),
                     vdx::report::joinPresent(
                         {telephone.isEmpty() ? QString() : QStringLiteral("Tel. ") + telephone, text("email")},
                         QStringLiteral("  ")));
        }
    }
    f.insert(QStringLiteral("document_tags"), getTags());
    f.insert(QStringLiteral("study_protocols"), getProtocols());
    f.insert(QStringLiteral("report_footer"), footerText(false));
}

bool StudyDocument::exportReport(const QUrl &fileUrl)
{
    const auto fail = [this](const char *message, QDir *folder) {
        qDebug() << message;
        // The folder holds patient data: nothing of a failed report stays.
        if (folder)
            folder->removeRecursively();
        emit exportReportComplete(false);
        return false;
    };
    if (!fileUrl.isLocalFile())
        return fail("Error: URL doesn't point to a local file path", nullptr);
    const QString pdfPath = QFileInfo(fileUrl.toLocalFile()).absoluteFilePath();
    StudyEntity *s = study();
    if (!s)
        return fail("Error creating study", nullptr);
    if (!s->patient())
        return fail("Error creating patient", nullptr);
    QMap<QString, QVariant> fields;
    fillReportGeneral(fields);
    QDir folder = ReportGenerator::createTempDir();
    const QImage logo = PictureProvider::pictureProvider()->requestImage(
        QStringLiteral("institutes/") + QString::number(s->instituteId()), nullptr, QSize(512, 512));
    if (!ReportGenerator::isReportFolder(folder) || !logo.save(folder.filePath(QStringLiteral("institute_logo.png"))))
        return fail("Error saving institute image", ReportGenerator::isReportFolder(folder) ? &folder : nullptr);
    if (!fillReport(fields, folder))
        return fail("Error filling in report", &folder);
    ReportRun *run = ReportGenerator::instance()->generate(
        pdfPath, getReportTemplateLocation(), getReportStyleLocation(), getReportImgLocation(), folder, fields);
    connect(run, &ReportRun::completed, this, &StudyDocument::manageReportComplete);
    return true;
}

void StudyDocument::manageReportComplete(bool result)
{
    // Only the run this document started reports here.
    if (qobject_cast<ReportRun *>(sender()))
        emit exportReportComplete(result);
}
