// Recovery of a damaged or missing archive from its backups. The steps are
// ordered so that a process killed at any moment leaves either the old
// archive or the restored one in place, never none: the damaged file gets a
// second name in "faulty" instead of being moved, the backup is copied and
// checked under a temporary name, and only a rename puts it in place.

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/passphrase.h"
#include "storage/recovery.h"
#include "storage/storage_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace storage {

namespace {

const char kCheckConnection[] = "test_vdxdb";
const int kNotADatabase = 26; // SQLITE_NOTADB

// Every table the suite reads and writes; an archive without one of them is
// not the user's archive, whatever its user_version says.
const char *const kSuiteTables[] = {
    "documents",
    "documents_files",
    "documents_previews",
    "documents_tags",
    "files",
    "institutes",
    "lastinstitute",
    "laststudydata",
    "lastlog",
    "lastprotocols",
    "lastimport",
    "operators",
    "patients",
    "plugins",
    "protocols",
    "studies",
    "studies_protocols",
    "tags",
    "systemtags_doctypes",
};
// Added by the upgrade to the current schema version.
const char kUpgradeTable[] = "dicom_server";

RestoreReport &restoreReport()
{
    static RestoreReport report;
    return report;
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QFileInfoList backupsNewestFirst()
{
    return getBackupDir().entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::Reversed);
}

int countNonEmpty(const QFileInfoList &files)
{
    int n = 0;
    for (const QFileInfo &f : files)
        n += f.size() > 0 ? 1 : 0;
    return n;
}

struct BackupSearch
{
    QString sound;      // the newest sound backup, or empty
    int unreadable = 0; // backups the pass phrase does not open
    int damaged = 0;    // backups it opens that fail their check
};

BackupSearch findSoundBackup()
{
    BackupSearch found;
    for (const QFileInfo &backup : backupsNewestFirst()) {
        const QString path = backup.absoluteFilePath();
        QString detail;
        const ArchiveState state = checkArchive(path, true, &detail);
        if (state == ArchiveState::Sound) {
            qDebug().noquote() << path + QStringLiteral(" is consistent, recovering");
            found.sound = path;
            return found;
        }
        qDebug().noquote() << path + QStringLiteral(" is inconsitent") << "-" << detail;
        ++(state == ArchiveState::Damaged ? found.damaged : found.unreadable);
    }
    return found;
}

QDateTime backupTime(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime stamp = QDateTime::fromString(info.fileName().left(14), QStringLiteral("yyyyMMddhhmmss"));
    return stamp.isValid() ? stamp : info.lastModified();
}

// A name in "faulty" that no earlier quarantine took, even within one second.
QString freeFaultyName()
{
    const QDir faulty = getFaultyDir();
    const QString stamp = stampNow();
    QString name = QStringLiteral("%1_vdx5.db").arg(stamp);
    for (int n = 1; faulty.exists(name) || faulty.exists(name + QStringLiteral("-journal")); ++n)
        name = QStringLiteral("%1_%2_vdx5.db").arg(stamp).arg(n);
    return faulty.filePath(name);
}

QString passphraseHint()
{
    return trText("the environment variable VDX_ARCHIVE_PASSPHRASE, or the file archive.key in %1")
        .arg(getDataDirPath());
}

QString noSoundArchiveMessage(const QString &archivePath, ArchiveState archive, const BackupSearch &found)
{
    const QString backupDir = getBackupDir().absolutePath();
    const bool phraseOpensSomething = archive == ArchiveState::Damaged || found.damaged > 0;
    if (!phraseOpensSomething && found.unreadable == 0)
        return trText("The archive %1 does not open with the pass phrase from %2, and there is no backup in %3. "
                      "Either the pass phrase is wrong or the archive is damaged. Start again with the right pass "
                      "phrase (%4). Nothing was moved or deleted.")
            .arg(archivePath, passphraseSource(), backupDir, passphraseHint());
    if (!phraseOpensSomething)
        return trText("Neither the archive %1 nor any of its %2 backups in %3 opens with the pass phrase from %4: "
                      "the pass phrase is wrong. Start again with the right one (%5). Nothing was moved or "
                      "deleted.")
            .arg(archivePath)
            .arg(found.unreadable)
            .arg(backupDir, passphraseSource(), passphraseHint());
    if (found.unreadable + found.damaged == 0)
        return trText("The archive %1 is damaged and there is no backup in %2. Nothing was moved or deleted: the "
                      "archive is still at %1.")
            .arg(archivePath, backupDir);
    return trText("The archive %1 is damaged and none of the %2 backups in %3 is sound. Nothing was moved or "
                  "deleted: the archive is still at %1, its backups are in %3.")
        .arg(archivePath)
        .arg(found.unreadable + found.damaged)
        .arg(backupDir);
}

// A journal beside the archive belongs to the file it was written for; left
// there, SQLite would play it into the restored one.
void setJournalAside(const QString &archivePath, const QString &faultyPath)
{
    const QString journal = archivePath + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal))
        return;
    QString error;
    if (isNonEmptyFile(journal) && !linkOrCopy(journal, faultyPath + QStringLiteral("-journal"), &error))
        stopStart(trText("The journal %1 of the damaged archive could not be kept in %2 (%3). Nothing else was "
                         "changed. Free space on the disk and start again.")
                      .arg(journal, getFaultyDir().absolutePath(), error));
    if (!QFile::remove(journal))
        stopStart(
            trText("The journal %1 of the damaged archive cannot be removed. Nothing else was changed.").arg(journal));
    syncDirectory(getDataDirPath());
}

// Copies the backup beside the archive, checks the copy and renames it into
// place. The archive's own place is never empty on the way.
void putBackupInPlace(const QString &backupPath, const QString &archivePath, const QString &keptAs)
{
    const QString kept =
        keptAs.isEmpty() ? QString() : trText(" The damaged archive is still in place, and kept as %1.").arg(keptAs);
    const QString copy = archivePath + QStringLiteral(".restoring-%1").arg(QCoreApplication::applicationPid());
    QString error;
    if (!copyFileDurably(backupPath, copy, &error))
        stopStart(trText("The backup %1 could not be copied beside the archive (%2); nothing was put in place "
                         "of the archive.%3 Free space on the disk and start again.")
                      .arg(backupPath, error, kept));
    notifyStartStep(ArchiveStartStep::RestoreCopied);
    QString detail;
    if (checkArchive(copy, true, &detail) != ArchiveState::Sound) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        stopStart(trText("The copy of the backup %1 does not pass its check (%2); nothing was put in place of the "
                         "archive.%3")
                      .arg(backupPath, detail, kept));
    }
    notifyStartStep(ArchiveStartStep::RestoreChecked);
    if (!replaceFile(copy, archivePath, &error)) {
        QFile::remove(copy);
        stopStart(trText("The backup %1 could not be put in place of the archive %2 (%3).%4")
                      .arg(backupPath, archivePath, error, kept));
    }
    syncDirectory(getDataDirPath());
    notifyStartStep(ArchiveStartStep::RestoreInPlace);

    RestoreReport &report = restoreReport();
    report.backupPath = backupPath;
    report.takenAt = backupTime(backupPath);
    report.faultyPath = keptAs;
    const QString taken = report.takenAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    qWarning().noquote() << QStringLiteral("Archive restored from the backup %1 taken at %2%3; changes made "
                                           "after %2 are not in the restored archive")
                                .arg(backupPath, taken,
                                     keptAs.isEmpty() ? QStringLiteral(" (the archive was missing)")
                                                      : QStringLiteral("; the damaged archive was kept as ") + keptAs);
}

} // namespace

ArchiveState checkArchive(const QString &path, bool full, QString *detail)
{
    return checkArchiveOn(QString::fromLatin1(kCheckConnection), false, path, full, detail);
}

ArchiveState checkArchiveOn(const QString &name, bool keepSound, const QString &path, bool full, QString *detail)
{
    QString why;
    if (!openKeyedConnection(name, path, false, &why)) {
        qDebug().noquote() << why;
        if (detail)
            *detail = why;
        return ArchiveState::Unreadable;
    }
    ArchiveState state = ArchiveState::Sound;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        QSet<QString> tables;
        // An archive that another Vendrix holds locked past the start's wait
        // is not damaged: nothing may be done to it.
        const auto stopWhenBusy = [&q, &path] {
            if (isBusyError(q.lastError().nativeErrorCode()))
                stopStart(archiveBusyMessage(path, kStartLockWaitMs));
        };
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            stopWhenBusy();
            // "Not a database" is all SQLite can say of a wrong pass phrase;
            // any other failure means the pass phrase opened the first page.
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            state = code == kNotADatabase ? ArchiveState::Unreadable : ArchiveState::Damaged;
            why = q.lastError().text();
        } else {
            while (q.next())
                tables.insert(q.value(0).toString());
        }
        if (state == ArchiveState::Sound && full) {
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                stopWhenBusy();
                state = ArchiveState::Damaged;
                why = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                state = ArchiveState::Damaged;
                why = q.value(0).toString();
            }
        }
        if (state == ArchiveState::Sound) {
            const int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
            QStringList missing;
            for (const char *table : kSuiteTables)
                if (!tables.contains(QLatin1String(table)))
                    missing << QLatin1String(table);
            if (version >= kSchemaVersion && !tables.contains(QLatin1String(kUpgradeTable)))
                missing << QLatin1String(kUpgradeTable);
            if (!missing.isEmpty()) {
                state = ArchiveState::Damaged;
                why = QStringLiteral("tables missing: ") + missing.join(QLatin1Char(' '));
            }
        }
    }
    if (state != ArchiveState::Sound || !keepSound)
        removeConnection(name);
    if (detail)
        *detail = why;
    return state;
}

bool isDBConsistent(const QFile &file)
{
    return checkArchive(file.fileName(), true) == ArchiveState::Sound;
}

void checkForDBCorruption(QFile &file)
{
    checkForDBCorruption(file, QString());
}

bool checkForDBCorruption(QFile &file, const QString &connection)
{
    const QString archivePath = file.fileName();
    QString detail;
    const ArchiveState state = connection.isEmpty() ? checkArchive(archivePath, true, &detail)
                                                    : checkArchiveOn(connection, true, archivePath, true, &detail);
    if (state == ArchiveState::Sound) {
        qDebug() << "Database file is consistent";
        return !connection.isEmpty();
    }
    qDebug().noquote() << "Database file is NOT consistent!" << detail;
    recoverDamagedArchive(archivePath, state, detail);
    file.setFileName(archivePath);
    return false;
}

void recoverDamagedArchive(const QString &archivePath, ArchiveState state, const QString &detail)
{
    Q_UNUSED(detail);
    // The backup is found before anything is touched: where none is sound,
    // the archive stays exactly where and as it is.
    const BackupSearch found = findSoundBackup();
    if (found.sound.isEmpty()) {
        if (state == ArchiveState::Damaged || found.damaged > 0)
            qCritical("DB was corrupted and no valid backup could be found");
        stopStart(noSoundArchiveMessage(archivePath, state, found));
    }
    const QString keptAs = freeFaultyName();
    QString error;
    if (!linkOrCopy(archivePath, keptAs, &error)) {
        qDebug() << "Unable to rename database file";
        stopStart(trText("The damaged archive %1 could not be kept in %2 (%3), so it was left as it is and no "
                         "backup was put in its place. Free space on the disk and start again.")
                      .arg(archivePath, getFaultyDir().absolutePath(), error));
    }
    syncDirectory(getFaultyDir().absolutePath());
    notifyStartStep(ArchiveStartStep::DamagedKept);
    setJournalAside(archivePath, keptAs);
    notifyStartStep(ArchiveStartStep::JournalMoved);
    putBackupInPlace(found.sound, archivePath, keptAs);
}

void restoreMissingArchive(const QString &archivePath)
{
    const BackupSearch found = findSoundBackup();
    if (found.sound.isEmpty()) {
        const ArchiveHistory history = archiveHistory();
        stopStart(trText("The archive %1 is missing, and none of the files in %2 (%3 backups) and %4 (%5 damaged "
                         "archives) opens as a sound archive with the pass phrase from %6. No new archive was "
                         "made, so that none of them is hidden behind an empty one. If the pass phrase is wrong, "
                         "start again with the right one (%7); to begin with an empty archive, move the folders "
                         "%2 and %4 elsewhere first.")
                      .arg(archivePath, getBackupDir().absolutePath())
                      .arg(history.backups)
                      .arg(getFaultyDir().absolutePath())
                      .arg(history.faulty)
                      .arg(passphraseSource(), passphraseHint()));
    }
    setJournalAside(archivePath, freeFaultyName());
    putBackupInPlace(found.sound, archivePath, QString());
}

ArchiveHistory archiveHistory()
{
    ArchiveHistory history;
    history.backups = countNonEmpty(backupsNewestFirst());
    history.faulty = countNonEmpty(getFaultyDir().entryInfoList({QStringLiteral("*.db")}, QDir::Files));
    return history;
}

void removeStartLeftovers()
{
    const auto sweep = [](QDir dir, const QStringList &patterns) {
        for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::Hidden)) {
            if (dir.remove(name))
                qDebug().noquote() << "Removed the leftover of an interrupted start: " + dir.filePath(name);
        }
    };
    sweep(QDir(getDataDirPath()), {QStringLiteral("vdx5.db.creating*"), QStringLiteral("vdx5.db.restoring-*"),
                                   QStringLiteral("archive.key.*.tmp"), QStringLiteral(".vdx5.probe.*")});
    sweep(getBackupDir(), {QStringLiteral("*.partial")});
}

void clearLastRestore()
{
    restoreReport() = RestoreReport();
}

RestoreReport lastRestore()
{
    return restoreReport();
}

QString RestoreReport::message() const
{
    if (!isValid())
        return QString();
    const QString when = QLocale().toString(takenAt, QLocale::ShortFormat);
    if (faultyPath.isEmpty())
        return trText("The archive was missing and has been restored from the backup of %1 (%2). Changes made "
                      "after that time are not in the archive.")
            .arg(when, backupPath);
    return trText("The archive was damaged and has been restored from the backup of %1 (%2). Changes made after "
                  "that time are not in the archive. The damaged archive was kept as %3.")
        .arg(when, backupPath, faultyPath);
}

} // namespace storage
