// Start-up of the archive: consistency check, recovery from backups, schema
// upgrade and creation.

#include "storage/database.h"

#include "services/configmap.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"
#include "storage/passphrase.h"
#include "storage/sqlcipherdriver.h"
#include "storage/storage_p.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlError>

#include <cstdlib>

namespace storage {

namespace {

const char kCheckConnection[] = "test_vdxdb";
const char kCreateConnection[] = "create_vdxdb";

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

bool defaultVersionWarning(int archiveVersion)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "Archive written by a newer schema version" << archiveVersion
                   << "- no window system to ask, going on";
        return true;
    }
    auto tr = [](const char *text) { return QCoreApplication::translate("QObject", text); };
    QMessageBox box;
    box.setText(tr("<b>ARCHIVE VERSION WARNING</b>"));
    box.setInformativeText(tr("Your archive has been modified by a more recent version of Vendrix")
                           + QStringLiteral("<br><br>") + tr("Your archive version is:")
                           + QStringLiteral(" %1<br>").arg(archiveVersion)
                           + tr("Current software version is:")
                           + QStringLiteral(" %2<br><br>").arg(kSchemaVersion)
                           + tr("This can cause software malfunction and data loss")
                           + QStringLiteral("<br>"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

VersionWarningHandler &versionWarning()
{
    static VersionWarningHandler handler = defaultVersionWarning;
    return handler;
}

// Closes and removes a check connection on every path out of a check.
struct ConnectionScope
{
    QString name;
    bool active = false;
    ~ConnectionScope()
    {
        if (active)
            removeConnection(name);
    }
};

} // namespace

bool createArchiveFile(const QString &path, const QString &scriptResource)
{
    const QString partial = path + QStringLiteral(".creating");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    QString error;
    if (!openKeyedConnection(QString::fromLatin1(kCreateConnection), partial, true, &error)) {
        if (error == QLatin1String("Unable to open database"))
            qFatal("initDatabase: Unable to open database");
        qDebug().noquote() << error;
        QFile::remove(partial);
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::database(QString::fromLatin1(kCreateConnection), false);
        bool opened = false;
        ok = runScript(c, scriptResource, QStringLiteral("storage::initDatabase"), &opened);
        if (!opened)
            qFatal("SQL");
        if (ok) {
            QSqlQuery version(c);
            ok = version.exec(QStringLiteral("PRAGMA user_version")) && version.next()
                && version.value(0).toInt() == kSchemaVersion;
        }
    }
    removeConnection(QString::fromLatin1(kCreateConnection));
    if (ok) {
        QFile::remove(path);  // at most an empty file is in the way
        ok = QFile::rename(partial, path);
        if (!ok)
            qDebug() << "Unable to move the new archive into place:" << path;
    }
    if (!ok) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        qDebug() << "Archive creation failed, no archive was written";
    }
    return ok;
}

void setVersionWarningHandler(VersionWarningHandler handler)
{
    versionWarning() = handler ? std::move(handler) : VersionWarningHandler(defaultVersionWarning);
}

bool runScript(QSqlDatabase &db, const QString &resource, const QString &context, bool *opened)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "error opening resource file: " + QString::number(file.error());
        if (opened)
            *opened = false;
        return false;
    }
    if (opened)
        *opened = true;
    const QString script = QString::fromUtf8(file.readAll());
    const QStringList pieces = script.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QString statement = piece.trimmed();
        if (statement.isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.prepare(statement) || !q.exec()) {
            queryFailed(context, q);
            return false;
        }
    }
    return true;
}

bool updateDB(QSqlDatabase &db, const QString &resourcePath)
{
    bool opened = false;
    const bool ok = runScript(db, resourcePath, QStringLiteral("DB Update"), &opened);
    if (!opened)
        qFatal("DB Update");
    return ok;
}

bool isDBConsistent(const QFile &file)
{
    const QString name = QString::fromLatin1(kCheckConnection);
    QString error;
    if (!openKeyedConnection(name, file.fileName(), false, &error)) {
        qDebug().noquote() << error;
        return false;
    }
    ConnectionScope scope{name, true};
    QSqlQuery q(QSqlDatabase::database(name, false));
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
        && q.value(0).toString() == QLatin1String("ok");
}

void checkForDBCorruption(QFile &file)
{
    if (isDBConsistent(file)) {
        qDebug() << "Database file is consistent";
        return;
    }
    qDebug() << "Database file is NOT consistent!";
    const QString archivePath = file.fileName();
    const QString quarantined = getFaultyDir().filePath(QStringLiteral("%1_vdx5.db").arg(stampNow()));
    if (!file.rename(quarantined)) {
        qDebug() << "Unable to rename database file";
        qFatal("checkForDBCorruption");
    }
    const QFileInfoList backups = getBackupDir().entryInfoList({QStringLiteral("*.db")}, QDir::Files,
                                                               QDir::Name | QDir::Reversed);
    for (const QFileInfo &backup : backups) {
        const QString backupPath = backup.absoluteFilePath();
        if (isDBConsistent(QFile(backupPath))) {
            qDebug().noquote() << backupPath + QStringLiteral(" is consistent, recovering");
            if (!QFile::copy(backupPath, archivePath)) {
                // Going on would create an empty archive over a sound backup.
                qDebug().noquote() << "Unable to restore " + backupPath;
                qFatal("checkForDBCorruption");
            }
            file.setFileName(archivePath);
            return;
        }
        qDebug().noquote() << backupPath + QStringLiteral(" is inconsitent");
    }
    qFatal("DB was corrupted and no valid backup could be found");
}

bool checkAndUpgradeDB(QFile &file)
{
    const QString name = QString::fromLatin1(kCheckConnection);
    QString error;
    if (!openKeyedConnection(name, file.fileName(), false, &error)) {
        qDebug().noquote() << error;
        return false;
    }
    ConnectionScope scope{name, true};
    QSqlDatabase c = QSqlDatabase::database(name, false);
    if (!c.transaction())
        qFatal("SQL transaction");
    int version = 0;
    {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            c.rollback();
            return false;
        }
        version = q.value(0).toInt();
    }
    if (version >= kSchemaVersion + 1 && vdx::configSettingValue(QStringLiteral("CHECK_DATABASE_VERSION")) == QVariant(true)) {
        if (!versionWarning()(version))
            std::exit(0);
    }
    if (version > 500) {
        c.rollback();
        return true;
    }
    if (!updateDB(c, QStringLiteral(":/sql/update500.sql"))) {
        c.rollback();
        return false;
    }
    QSqlQuery mark(c);
    if (!mark.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))) {
        c.rollback();
        return false;
    }
    qDebug() << "Database updated to version" << kSchemaVersion;
    return c.commit();
}

bool initDatabase()
{
    registerSqlCipherDriver();
    const QString path = getDatabaseFilePath();
    QFile file(path);
    const bool existing = file.exists() && file.size() > 0;

    QString error;
    const QString passphrase = resolvePassphrase(!existing, &error);
    if (passphrase.isEmpty()) {
        qCritical().noquote() << error;
        qFatal("initDatabase: no archive pass phrase");
    }
    setArchivePassphrase(passphrase);

    if (existing) {
        checkForDBCorruption(file);
        if (!checkAndUpgradeDB(file))
            qFatal("Updating DB Failed");
    }
    const bool isNew = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    if (isNew && !createArchiveFile(path, QStringLiteral(":/sql/create.sql")))
        return false;

    const QString name = QStringLiteral("vdxdb");
    if (!openKeyedConnection(name, path, false, &error)) {
        if (error == QLatin1String("Unable to open database"))
            qFatal("initDatabase: Unable to open database");
        qDebug().noquote() << error;
        return false;
    }
    markArchiveOpen(path, passphrase);
    ensureListIndexes();
    finishInterruptedDocumentWrites();
    return true;
}

void ensureListIndexes()
{
    // An index changes no stored row, so archives of the same schema version
    // with or without it are the same archive to every reader.
    static const struct { const char *table; const char *sql; } indexes[] = {
        {"documents", "CREATE INDEX IF NOT EXISTS documents_study_id_index ON documents (study_id)"},
        {"files", "CREATE INDEX IF NOT EXISTS files_study_id_index ON files (study_id)"},
    };
    const QStringList tables = db().tables();
    for (const auto &index : indexes) {
        if (!tables.contains(QLatin1String(index.table)))
            continue;
        QSqlQuery q(db());
        if (!q.exec(QString::fromLatin1(index.sql)))
            queryFailed(QStringLiteral("storage::initDatabase"), q);
    }
}

// ---------------------------------------------------------------- backups

QStringList backupsToDelete(const QStringList &namesNewestFirst, const QDate &today)
{
    QStringList doomed;
    int kept = 0;
    for (qsizetype i = 30; i < namesNewestFirst.size(); ++i) {
        const QString &name = namesNewestFirst.at(i);
        const QDateTime stamp = QDateTime::fromString(name.left(14), QStringLiteral("yyyyMMddhhmmss"));
        const qint64 days = stamp.isValid() ? stamp.date().daysTo(today) : 0;
        const QString item = QStringLiteral("%1  daysOld: %2  oldBackupNumber: %3")
                                 .arg(name.left(14)).arg(days).arg(kept);
        if (kept >= 10 || days < (qint64(1) << kept)) {
            doomed << name;
            qDebug().noquote() << QStringLiteral("Deleted Database    ") + item;
        } else {
            qDebug().noquote() << QStringLiteral("Mainteined Database ") + item;
            ++kept;
        }
    }
    return doomed;
}

void backupDatabase()
{
    const QString archive = getDatabaseFilePath();
    QDir backupDir = getBackupDir();
    if (QFileInfo::exists(archive)) {
        const QString target = backupDir.filePath(QStringLiteral("%1_vdx5.db").arg(stampNow()));
        if (!QFile::copy(archive, target))
            qWarning().noquote() << "Archive backup failed: " + target;
    }
    const QStringList names = backupDir.entryList({QStringLiteral("*.db")}, QDir::Files,
                                                  QDir::Name | QDir::Reversed);
    for (const QString &name : backupsToDelete(names, QDate::currentDate()))
        backupDir.remove(name);
}

} // namespace storage
