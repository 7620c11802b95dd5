#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/storage_p.h"

#include "storage/version.h"

#include <QDateTime>
#include <QStandardPaths>

namespace storage {

namespace {

struct Dirs
{
    QDir log, dicom, backup, storage, faulty;
};

Dirs &dirs()
{
    static Dirs d{QDir(QString()), QDir(QString()), QDir(QString()), QDir(QString()), QDir(QString())};
    return d;
}

} // namespace

QString getDataDirPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
    const QString base = locations.isEmpty() ? QString() : locations.first();
    return base + vdx::softwareVersion().left(1);
}

const QString getCustomizationsDirPath()
{
    static const QString path = QStringLiteral("customizations");
    return path;
}

bool createDataRoot(QString *error)
{
    const QString root = getDataDirPath();
    QString reason;
    if (!makeDirectory(root)) {
        reason = trText("Unable to access application data directory: ") + root;
    } else if (QString why; !canWriteIn(root, &why)) {
        reason = unwritableRootMessage(root, why);
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool initDataDir(QDir &dir, const QString &pattern)
{
    dir.setPath(pattern.arg(getDataDirPath()));
    return makeDirectory(dir.path());
}

bool createDataDirs()
{
    Dirs &d = dirs();
    return initDataDir(d.storage, QStringLiteral("%1/storage"))
        && initDataDir(d.backup, QStringLiteral("%1/backup"))
        && initDataDir(d.faulty, QStringLiteral("%1/faulty"))
        && initDataDir(d.dicom, QStringLiteral("%1/dicom"));
}

// A handle that its creating function has not set yet still points at its
// folder under the data root, never at the working folder.
static QDir handleOr(const QDir &dir, const char *folder)
{
    if (!dir.path().isEmpty() && dir.path() != QLatin1String("."))
        return dir;
    return QDir(getDataDirPath() + QLatin1Char('/') + QLatin1String(folder));
}

QDir getStorageDir() { return handleOr(dirs().storage, "storage"); }
QDir getBackupDir() { return handleOr(dirs().backup, "backup"); }
QDir getFaultyDir() { return handleOr(dirs().faulty, "faulty"); }
QDir getDicomDir() { return handleOr(dirs().dicom, "dicom"); }
QDir getLogDir() { return handleOr(dirs().log, "log"); }

QDir &logDirHandle()
{
    return dirs().log;
}

QDir getStudyStorageDir(int studyId)
{
    QDir storageDir = getStorageDir();
    QDir dir(storageDir.filePath(QString::number(studyId)));
    if (!dir.exists())
        storageDir.mkdir(QString::number(studyId), kOwnerOnlyDir);
    return dir;
}

bool renameExistingStudyStorageDir(int studyId)
{
    const QDir storageDir = getStorageDir();
    const QString name = QString::number(studyId);
    const QFileInfo info(storageDir.filePath(name));
    if (!info.exists() || !info.isDir())
        return false;
    const QString target = name + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    return QDir(storageDir).rename(name, target);
}

} // namespace storage
