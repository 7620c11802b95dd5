// The whole-study carotid report: the field map of the study, its patient,
// operator and institute, the tagged documents' results against the
// reference model, the marked pictures, handed to the report generator.

#include "vdxtamsel.h"

#include "report/studyreport.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/user.h"
#include "reports/pictureprovider.h"
#include "reports/reporttexts.h"
#include "services/settingsmanager.h"
#include "storage/datadirs.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

namespace {

const QString kStudio = QStringLiteral("/VDX_Tamsel/report_studio");

void fillUser(QMap<QString, QVariant> &fields, const QString &prefix, int id)
{
    if (id == -1)
        return;
    User user(nullptr);
    if (!user.load(id))
        return;
    fields[prefix + QStringLiteral("first_name")] = user.property("first_name");
    fields[prefix + QStringLiteral("middle_name")] = user.property("middle_name");
    fields[prefix + QStringLiteral("last_name")] = user.property("last_name");
    fields[prefix + QStringLiteral("birthdate")] = user.property("birthdate");
    fields[prefix + QStringLiteral("telephone")] = user.property("telephone_number");
    fields[prefix + QStringLiteral("email")] = user.property("email");
}

void fillInstitute(QMap<QString, QVariant> &fields, int id)
{
    if (id == -1)
        return;
    Institute institute(nullptr);
    if (!institute.load(id))
        return;
    static const char *const kKeys[][2] = {{"name", "name"},
                                           {"street", "address_street"},
                                           {"number", "address_number"},
                                           {"city", "address_city"},
                                           {"zip", "address_zip"},
                                           {"region", "address_region"},
                                           {"country", "address_country"},
                                           {"telephone", "telephone_number"},
                                           {"fax", "fax_number"},
                                           {"email", "email"}};
    for (const auto &k : kKeys)
        fields[QStringLiteral("institute_") + QLatin1String(k[0])] = institute.property(k[1]);
    // "number street / zip - city region / country", each separator only
    // between parts that are there.
    using vdx::report::joinPresent;
    const auto text = [&institute](const char *name) { return institute.property(name).toString(); };
    const QString space = QStringLiteral(" ");
    fields[QStringLiteral("institute_address")] = joinPresent(
        {joinPresent({text("address_number"), text("address_street")}, space),
         joinPresent({text("address_zip"), joinPresent({text("address_city"), text("address_region")}, space)},
                     QStringLiteral(" - ")),
         text("address_country")},
        QStringLiteral(" / "));
}

void fillPatient(QMap<QString, QVariant> &fields, Patient *patient, const QString &sex, int age)
{
    fields[QStringLiteral("patient_id_vdx")] = patient->property("id_vdx");
    fields[QStringLiteral("patient_sex")] = sex == QLatin1String("M")   ? VDXTamsel::tr("M")
                                            : sex == QLatin1String("F") ? VDXTamsel::tr("F")
                                                                        : VDXTamsel::tr("-");
    QString first = patient->getFirstName();
    QString middle = patient->getMiddleName();
    QString last = patient->getLastName();
    if (first.isEmpty() && middle.isEmpty() && last.isEmpty()) {
        first = patient->property("id_vdx").toString();
    }
    fields[QStringLiteral("patient_first_name")] = first;
    fields[QStringLiteral("patient_middle_name")] = middle;
    fields[QStringLiteral("patient_last_name")] = last;
    const QDate birth = patient->getBirthDate();
    fields[QStringLiteral("patient_birthdate")] =
        birth.isNull() ? QStringLiteral("--") : birth.toString(QStringLiteral("MM/dd/yyyy"));
    static const char *const kKeys[][2] = {{"street", "address_street"},      {"number", "address_number"},
                                           {"city", "address_city"},          {"zip", "address_zip"},
                                           {"region", "address_region"},      {"country", "address_country"},
                                           {"telephone", "telephone_number"}, {"email", "email"}};
    for (const auto &k : kKeys)
        fields[QStringLiteral("patient_") + QLatin1String(k[0])] = patient->property(k[1]);
    fields[QStringLiteral("patient_age")] = birth.isNull() ? QStringLiteral("---") : QString::number(age);
}

} // namespace

bool VDXTamsel::exportStudyReport(StudyEntity *study, const QUrl &fileUrl)
{
    auto fail = [this](const char *message) {
        qDebug() << message;
        emit exportStudyReportComplete(false);
        return false;
    };
    if (!fileUrl.isLocalFile())
        return fail("Error: URL doesn't point to a local file path");
    const QString pdfPath = QFileInfo(fileUrl.toLocalFile()).absoluteFilePath();

    const QString custom = storage::getCustomizationsDirPath();
    const QString base =
        QFile::exists(custom + kStudio + QStringLiteral("/Tamsel_Report.html")) ? custom : QStringLiteral(":");
    const QString studio = base + kStudio;
    const QString templatePath = studio + QStringLiteral("/Tamsel_Report.html");
    const QString scriptPath = studio + QStringLiteral("/Tamsel_Report.txt");
    const QString stylePath = studio + QStringLiteral("/Tamsel_Report.css");
    const QString imgPath = studio + QStringLiteral("/img");
    const QString imgEditPath = studio + QStringLiteral("/img_edit");

    if (!study || study->studyType() != getPluginType())
        return fail("Error: Report available for Carotid studies only");
    Patient *patient = study->patient();
    if (!patient)
        return fail("Error creating patient");

    QDir folder = getTempReportDir();
    QMap<QString, QVariant> fields;
    fields[QStringLiteral("study_ID")] = study->getIdDate();
    fields[QStringLiteral("study_creation_date")] =
        study->creation_date().toLocalTime().toString(QStringLiteral("MM/dd/yyyy"));
    fields[QStringLiteral("study_modification_date")] =
        study->modification_date().toLocalTime().toString(QStringLiteral("h:mm AP"));
    fields[QStringLiteral("study_type")] = study->studyType();
    fields[QStringLiteral("study_notes")] = study->notes();

    const QString sex = patient->getSex();
    const int age = patient->getBirthDate().isNull() ? 0 : study->patientAgeAtStudyTime();
    fillPatient(fields, patient, sex, age);
    fillUser(fields, QStringLiteral("creator_"), study->creatorId());
    fillUser(fields, QStringLiteral("last_modifier_"), study->lastModifierId());
    fillInstitute(fields, study->instituteId());

    QSize size;
    const QImage logo = PictureProvider::pictureProvider()->requestImage(
        QStringLiteral("institutes/") + QString::number(study->instituteId()), &size, QSize(512, 512));
    if (!folder.exists() || !logo.save(folder.filePath(QStringLiteral("institute_logo.png")), "PNG")) {
        // The folder is new and holds nothing of the patient yet.
        if (folder.exists())
            folder.removeRecursively();
        return fail("Error saving institute image");
    }

    QList<studyreport::Document> documents;
    for (StudyDocument *doc : study->documentList()) {
        if (!doc)
            continue;
        const QString tag = studyreport::firstSystemTag(doc->getAssociatedTags());
        if (tag.isEmpty())
            continue;
        doc->load(doc->id());
        studyreport::Document d;
        d.type = doc->getDocumentType();
        d.tag = tag;
        doc->getDocValues(d.values);
        d.picture = doc->picture().value<QImage>();
        documents << d;
    }
    if (documents.isEmpty())
        qDebug() << "no TAGS in documents";

    const studyreport::Summary summary = studyreport::summarise(documents, sex, age, folder, imgPath);
    studyreport::fillResultFields(summary, fields);
    studyreport::drawImages(summary, sex, age, fields.value(QStringLiteral("patient_age")).toString(), imgEditPath,
                            folder);

    fields[QStringLiteral("report_footer")] =
        QStringLiteral("\n\n\n") + QObject::tr("Vendrix") + QLatin1Char(' ') + SettingsManager::softwareVersion()
        + QLatin1Char('\n') + QObject::tr("Exported on") + QLatin1Char(' ')
        + QDateTime::currentDateTime().toString(QStringLiteral("dddd, MMMM d, yyyy h:mm:ss AP"));

    if (!QFile::copy(scriptPath, folder.filePath(QStringLiteral("Tamsel_Report.js"))))
        qDebug() << "unable to copy js file";
    else
        QFile::setPermissions(folder.filePath(QStringLiteral("Tamsel_Report.js")),
                              QFile::ReadOwner | QFile::WriteOwner);

    generateReport(pdfPath, templatePath, stylePath, imgPath, folder, fields);
    return true;
}
