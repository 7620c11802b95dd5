// The shut-down backup of the archive and the thinning of old backups.

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/recovery.h"
#include "storage/storage_p.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <atomic>

namespace storage {

namespace {

std::atomic_bool g_backupFailed{false};

// The newest backup that opens with the pass phrase in force: the one the
// next restore would need, whatever its age.
QString newestOpeningBackup(const QDir &backupDir, const QStringList &namesNewestFirst)
{
    for (const QString &name : namesNewestFirst)
        if (checkArchive(backupDir.filePath(name), false) == ArchiveState::Sound)
            return name;
    return QString();
}

bool takeBackup(const QString &archive, const QDir &backupDir, QString *target, QString *error)
{
    *target = backupDir.filePath(
        QStringLiteral("%1_vdx5.db").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
    // Built under a name the restore and the thinning do not look at, and
    // renamed whole; a backup of the same second gives way to the newer one.
    const QString partial = *target + QStringLiteral(".partial");
    if (!copyFileDurably(archive, partial, error))
        return false;
    QString detail;
    if (checkArchive(partial, false, &detail) != ArchiveState::Sound) {
        *error = trText("the copy does not open as an archive (%1)").arg(detail);
        QFile::remove(partial);
        return false;
    }
    if (!replaceFile(partial, *target, error)) {
        QFile::remove(partial);
        return false;
    }
    // The backup is whole in its place, but not taken while its name may be
    // lost.
    return syncDirectory(backupDir.absolutePath(), error);
}

} // namespace

QStringList backupsToDelete(const QStringList &namesNewestFirst, const QDate &today, const QString &keep)
{
    QStringList doomed;
    int kept = 0;
    for (qsizetype i = 30; i < namesNewestFirst.size(); ++i) {
        const QString &name = namesNewestFirst.at(i);
        const QDateTime stamp = QDateTime::fromString(name.left(14), QStringLiteral("yyyyMMddhhmmss"));
        const qint64 days = stamp.isValid() ? stamp.date().daysTo(today) : 0;
        const QString item =
            QStringLiteral("%1  daysOld: %2  oldBackupNumber: %3").arg(name.left(14)).arg(days).arg(kept);
        if (name == keep) {
            qDebug().noquote() << QStringLiteral("Kept Database       ") + item
                                      + QStringLiteral("  (the newest backup that opens)");
        } else if (kept >= 10 || days < (qint64(1) << kept)) {
            doomed << name;
            qDebug().noquote() << QStringLiteral("Deleted Database    ") + item;
        } else {
            qDebug().noquote() << QStringLiteral("Mainteined Database ") + item;
            ++kept;
        }
    }
    return doomed;
}

bool backupDatabase()
{
    const QString archive = getDatabaseFilePath();
    if (!QFileInfo::exists(archive))
        return true;
    QDir backupDir = getBackupDir();
    ArchiveLock lock;
    QString error;
    QString target = backupDir.filePath(QStringLiteral("*_vdx5.db"));
    bool ok = lock.acquire(120000, &error);
    if (ok) {
        removeStartLeftovers();
        ok = makeDirectory(backupDir.absolutePath()) && takeBackup(archive, backupDir, &target, &error);
    }
    if (!ok) {
        // Old backups stay as they are: the thinning makes room for a new one.
        qCritical().noquote() << QStringLiteral("Archive backup failed: %1: %2. The archive itself is unchanged at %3.")
                                     .arg(target, error, archive);
        g_backupFailed = true;
        return false;
    }
    const QStringList names = backupDir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::Reversed);
    const QString keep = names.size() > 30 ? newestOpeningBackup(backupDir, names) : QString();
    for (const QString &name : backupsToDelete(names, QDate::currentDate(), keep))
        backupDir.remove(name);
    return true;
}

bool shutdownBackupFailed()
{
    return g_backupFailed;
}

} // namespace storage
