#include "handofffile.h"

#include "model/patient.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "storage/datadirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace vdx {

namespace {

const QString kSeparator = QStringLiteral(", ");

const QStringList &commonNames()
{
    static const QStringList names = {
        QStringLiteral("DocumentID"),       QStringLiteral("DocumentType"),      QStringLiteral("DocumentDate"),
        QStringLiteral("DocumentTime"),     QStringLiteral("PatientID"),         QStringLiteral("PatientFirstName"),
        QStringLiteral("PatientMiddleName"), QStringLiteral("PatientLastName"),  QStringLiteral("PatientBirthDate"),
        QStringLiteral("PatientSex"),       QStringLiteral("StudyID"),           QStringLiteral("StudyType"),
        QStringLiteral("StudyDate"),        QStringLiteral("StudyTime")};
    return names;
}

// The header or value line: every field followed by ", " but the last.
QString line(const QStringList &common, const QStringList &own)
{
    return (common + own).join(kSeparator) + QLatin1Char('\n');
}

} // namespace

QString handOffNumber(double value, int decimals)
{
    if (!VDXModel::isValid(value))
        return QString();
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

bool writeHandOffFile(StudyDocument *doc, const char *caller, const QStringList &names,
                      const QStringList &values)
{
    qDebug() << caller;
    if (!doc)
        return false;
    StudyEntity *study = doc->study();
    Patient *patient = study ? study->patient() : nullptr;
    if (!patient) {
        // Another program would take empty patient columns for a real record.
        qDebug() << caller << "the document has no study or patient; no hand-off file written";
        return false;
    }

    const QString root = storage::getDataDirPath();
    QString path = QDir(root).filePath(QStringLiteral("output_value.txt"));
    QDir dir(root);
    if (dir.exists()) {
        if (!dir.cd(QStringLiteral("UI_SHARE"))) {
            if (!dir.mkdir(QStringLiteral("UI_SHARE")) || !dir.cd(QStringLiteral("UI_SHARE")))
                return false;
        }
        path = dir.filePath(QStringLiteral("output_value.txt"));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;

    const QDateTime created = doc->creation_date().toLocalTime();
    const QDateTime studyCreated = study->creation_date().toLocalTime();
    const QStringList common = {doc->getIdDate(),
                                doc->getDocumentType(),
                                created.toString(QStringLiteral("yyyy/MM/dd")),
                                created.toString(QStringLiteral("hh:mm:ss")),
                                patient->getIdDate(),
                                patient->getFirstName(),
                                patient->getMiddleName(),
                                patient->getLastName(),
                                patient->getBirthDate().toString(QStringLiteral("yyyy/MM/dd")),
                                patient->getSex(),
                                study->getIdDate(),
                                study->studyType(),
                                studyCreated.toString(QStringLiteral("yyyy/MM/dd")),
                                studyCreated.toString(QStringLiteral("hh:mm:ss"))};
    QTextStream out(&file);
    out << line(commonNames(), names) << line(common, values);
    out.flush();
    file.close();
    return true;
}

} // namespace vdx
