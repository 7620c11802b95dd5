/*
 * Writes one document's identity, patient, study and own values as a line of names and a line of
 * values. writeHandOffFile() gets the path from handOffFilePath(), passes free text through
 * handOffText() so that it cannot break the columns, and replaces the earlier file only once
 * everything has been written. Names and values are joined by position alone.
 */
#include "handofffile.h"

#include "model/patient.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "storage/datadirs.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace vdx {

namespace {

const QString kFolder = QStringLiteral("UI_SHARE");
const QString kFile = QStringLiteral("output_value.txt");
const QString kSeparator = QStringLiteral(", ");

// The order must match `values` in writeHandOffFile(); a name added, dropped or moved here needs
// the same change there, or the columns shift.
const QStringList kCommonNames{
    QStringLiteral("DocumentID"),        QStringLiteral("DocumentType"),    QStringLiteral("DocumentDate"),
    QStringLiteral("DocumentTime"),      QStringLiteral("PatientID"),       QStringLiteral("PatientFirstName"),
    QStringLiteral("PatientMiddleName"), QStringLiteral("PatientLastName"), QStringLiteral("PatientBirthDate"),
    QStringLiteral("PatientSex"),        QStringLiteral("StudyID"),         QStringLiteral("StudyType"),
    QStringLiteral("StudyDate"),         QStringLiteral("StudyTime")};

// An invalid date gives an empty field, which still takes its column.
QString localText(const QDateTime &utc, const char *format)
{
    return utc.isValid() ? utc.toLocalTime().toString(QLatin1String(format)) : QString();
}

// Each field followed by the separator.
QString fieldsText(const QStringList &fields)
{
    QString text;
    for (const QString &f : fields)
        text += f + kSeparator;
    return text;
}

} // namespace

QString handOffText(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    // Tested after the control characters are replaced, since that can make a separator: "a,\nb"
    // has become "a, b" and needs the quotes.
    if (!clean.contains(kSeparator) && !clean.contains(QLatin1Char('"')))
        return clean;
    // Quotes are doubled before the outer pair is added, so the outer pair stays single: Rossi,
    // "Al" becomes "Rossi, ""Al""".
    clean.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + clean + QLatin1Char('"');
}

QString handOffFilePath()
{
    const QString root = storage::getDataDirPath();
    QDir dir(root);
    if (!dir.exists())
        return QDir(root).filePath(kFile);
    // A failed cd() leaves `dir` at the root, so mkdir() makes the folder there and the second
    // cd() enters it.
    if (!dir.cd(kFolder) && (!dir.mkdir(kFolder) || !dir.cd(kFolder)))
        return QString();
    return dir.filePath(kFile);
}

bool writeHandOffFile(StudyDocument *document, const QString &ownHeader, const QString &ownValues)
{
    if (!document)
        return false;
    StudyEntity *study = document->study();
    if (!study) {
        qDebug() << "The hand-off file needs the document's study";
        return false;
    }
    const QString path = handOffFilePath();
    if (path.isEmpty()) {
        qDebug().noquote() << "Unable to make the hand-off folder " + kFolder;
        return false;
    }
    Patient *patient = study->patient();
    const QDateTime docDate = document->creation_date();
    const QDateTime studyDate = study->creation_date();
    const QStringList values{handOffText(document->getIdDate()),
                             handOffText(document->getDocumentType()),
                             localText(docDate, "yyyy/MM/dd"),
                             localText(docDate, "hh:mm:ss"),
                             patient ? handOffText(patient->getIdDate()) : QString(),
                             patient ? handOffText(patient->getFirstName()) : QString(),
                             patient ? handOffText(patient->getMiddleName()) : QString(),
                             patient ? handOffText(patient->getLastName()) : QString(),
                             patient ? patient->getBirthDate().toString(QStringLiteral("yyyy/MM/dd")) : QString(),
                             patient ? handOffText(patient->getSex()) : QString(),
                             handOffText(study->getIdDate()),
                             handOffText(study->studyType()),
                             localText(studyDate, "yyyy/MM/dd"),
                             localText(studyDate, "hh:mm:ss")};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug().noquote() << "Unable to open the hand-off file " + path + ": " + file.errorString();
        return false;
    }
    // Set on the temporary file before any patient data goes into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&file);
    // The common part ends with a separator, so the document's own columns continue the same line;
    // ownHeader brings the line break between the two lines.
    out << fieldsText(kCommonNames) << ownHeader << fieldsText(values) << ownValues;
    // The stream buffers its text; without the flush a write error could still be pending when the
    // status is read.
    out.flush();
    // A stream error skips commit(), so the earlier file stays in place.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qDebug().noquote() << "Unable to write the hand-off file " + path + ": " + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace vdx
