// The plug-in base's study exchange: export and import jobs and the check
// whether a folder's study is already stored.

#include "plugin/vdxplugininterface.h"

#include "model/archiveaccess.h"
#include "model/patient.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "plugin/exchangeentry.h"
#include "plugin/exchangefolder.h"

#include <QDebug>

#include <memory>

namespace {

// The folder's study record, read into a study of its own; null when the
// record cannot be read.
std::unique_ptr<StudyEntity> folderStudy(const QUrl &path)
{
    auto study = std::make_unique<StudyEntity>();
    study->allocate();
    const QString header = QDir(path.toLocalFile()).filePath(QStringLiteral("study"));
    QFile file;
    QString why;
    if (!vdx::exchange::openFolderEntry(path.toLocalFile(), QStringLiteral("study"), file, &why)) {
        qDebug().noquote() << "No study record read from " + QDir::toNativeSeparators(header) + ": " + why;
        return nullptr;
    }
    QDataStream in(&file);
    in.setVersion(vdx::exchange::kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    if (!VDXModel::importObject(in, study.get(), magic, version))
        return nullptr;
    return study;
}

// The study's identifier and its patient, as the import question names them.
QVariantMap studySummary(StudyEntity *study)
{
    QVariantMap out{{QStringLiteral("study_id_vdx"), study->getIdDate()}};
    Patient *patient = study->patient();
    if (!patient)
        return out;
    QStringList names;
    for (const char *field : {"first_name", "middle_name", "last_name"}) {
        const QString part = patient->property(field).toString().trimmed();
        if (!part.isEmpty())
            names << part;
    }
    out.insert(QStringLiteral("patient_name"), names.join(QLatin1Char(' ')));
    out.insert(QStringLiteral("patient_id_vdx"), patient->property("id_vdx").toString());
    out.insert(QStringLiteral("birthdate"), patient->property("birthdate"));
    return out;
}

} // namespace

QVariantMap VDXPluginInterface::readImportStudyInfo(QUrl path)
{
    QVariantMap out;
    if (!path.isLocalFile()) {
        out.insert(QStringLiteral("error"), tr("The study folder is not a local folder: %1").arg(path.toString()));
        return out;
    }
    StudyEntity incoming;
    incoming.allocate();
    QString error;
    if (!vdx::exchange::readStudyRecord(path.toLocalFile(), &incoming, &error)) {
        out.insert(QStringLiteral("error"), error);
        return out;
    }
    out.insert(QStringLiteral("error"), QString());
    out.insert(QStringLiteral("imported"), studySummary(&incoming));
    QVariantMap stored;
    const int storedId = StudyEntity::getCollidingStudies(&incoming).value(0, -1);
    StudyEntity present;
    if (storedId != -1 && present.load(storedId))
        stored = studySummary(&present);
    out.insert(QStringLiteral("stored"), stored);
    return out;
}

bool VDXPluginInterface::exportStudy(QUrl destDir, StudyEntity *study)
{
    if (!study)
        return false;
    // Loaded here, on the study's own thread, before the job reads them.
    study->patient();
    study->creator();
    study->lastModifier();
    study->institute();
    startJob<bool>(
        m_boolWatcher, [this, destDir, study]() { return processExportStudy(destDir, study); },
        [this](bool result) { emit studyExportComplete(result); });
    return true;
}

bool VDXPluginInterface::processExportStudy(QUrl destDir, StudyEntity *study)
{
    return StudyExporter(study, destDir.isLocalFile() ? destDir.toLocalFile() : QString()).run();
}

bool VDXPluginInterface::checkImportStudyUnique(QUrl path)
{
    const std::unique_ptr<StudyEntity> study = folderStudy(path);
    return study && StudyEntity::getCollidingStudies(study.get()).isEmpty();
}

// With `overwrite`, the stored study that collides with the folder's study is
// replaced, but only after the new one is completely stored: a failed import
// keeps it.
bool VDXPluginInterface::importStudy(QUrl path, bool overwrite)
{
    if (!vdx::archive::mayWrite(QStringLiteral("Study import")))
        return false;
    int replaced = -1;
    if (overwrite) {
        const std::unique_ptr<StudyEntity> study = folderStudy(path);
        if (!study) {
            qDebug() << "fail1";
            return false;
        }
        replaced = StudyEntity::getCollidingStudies(study.get()).value(0, -1);
    }
    startJob<int>(
        m_intWatcher, [this, path, replaced]() { return processImportStudy(path, replaced); },
        [this](int result) { emit studyImportComplete(result); });
    return true;
}

int VDXPluginInterface::processImportStudy(QUrl path, int replacedStudyId)
{
    if (!path.isLocalFile())
        return -1;
    return StudyImporter(this, path.toLocalFile(), replacedStudyId).run();
}
