#include "storage/datadirs.h"
#include "storage/documentfiles.h"
#include "storage/fileops.h"
#include "storage/storage_p.h"

#include "storage/version.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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
    return initDataDir(d.storage, QStringLiteral("%1/storage")) && initDataDir(d.backup, QStringLiteral("%1/backup"))
           && initDataDir(d.faulty, QStringLiteral("%1/faulty")) && initDataDir(d.dicom, QStringLiteral("%1/dicom"));
}

// A handle that its creating function has not set yet still points at its
// folder under the data root, never at the working folder.
static QDir handleOr(const QDir &dir, const char *folder)
{
    if (!dir.path().isEmpty() && dir.path() != QLatin1String("."))
        return dir;
    return QDir(getDataDirPath() + QLatin1Char('/') + QLatin1String(folder));
}

QDir getStorageDir()
{
    return handleOr(dirs().storage, "storage");
}
QDir getBackupDir()
{
    return handleOr(dirs().backup, "backup");
}
QDir getFaultyDir()
{
    return handleOr(dirs().faulty, "faulty");
}
QDir getDicomDir()
{
    return handleOr(dirs().dicom, "dicom");
}
QDir getLogDir()
{
    return handleOr(dirs().log, "log");
}

QDir &logDirHandle()
{
    return dirs().log;
}

namespace {

// A name made or changed in the storage folder is on disk before a row can
// name what lies under it: synced at once, or, inside a batch of writes
// (an import), with the batch's folders before its commit.
bool syncStorageFolder(const QDir &storageDir, QString *why)
{
    if (DocumentWriteBatch *batch = DocumentWriteBatch::current()) {
        batch->addFolder(storageDir.absolutePath());
        return true;
    }
    return syncDirectory(storageDir.absolutePath(), why);
}

} // namespace

QDir getStudyStorageDir(int studyId)
{
    QDir storageDir = getStorageDir();
    const QString name = QString::number(studyId);
    QDir dir(storageDir.filePath(name));
    if (dir.exists() || !storageDir.mkdir(name, kOwnerOnlyDir))
        return dir;
    // A folder whose name the disk may lose takes nothing in: the caller's
    // writes into it fail.
    if (QString why; !syncStorageFolder(storageDir, &why)) {
        qWarning().noquote() << "Unable to store the new study folder " + QDir::toNativeSeparators(dir.absolutePath())
                                    + ": " + why;
        storageDir.rmdir(name);
    }
    return dir;
}

bool renameExistingStudyStorageDir(int studyId)
{
    QDir storageDir = getStorageDir();
    const QString name = QString::number(studyId);
    const QFileInfo info(storageDir.filePath(name));
    if (!info.exists() || !info.isDir())
        return false;
    const QString target =
        name + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    if (!storageDir.rename(name, target))
        return false;
    // Else a power cut could bring the old folder back under the new
    // study's number, to be mixed with its files.
    if (QString why; !syncStorageFolder(storageDir, &why)) {
        qWarning().noquote() << "Unable to store the study folder moved aside as "
                                    + QDir::toNativeSeparators(storageDir.filePath(target)) + ": " + why;
        return false;
    }
    return true;
}

int removeMovedAsideStudyStorageDirs()
{
    static const QRegularExpression movedAside(QStringLiteral("^[0-9]+_[0-9]{14}$"));
    QDir storageDir = getStorageDir();
    const QStringList names = storageDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList aside;
    for (const QString &name : names)
        if (movedAside.match(name).hasMatch() && !QFileInfo(storageDir.filePath(name)).isSymLink())
            aside << name;
    if (aside.isEmpty())
        return 0;
    // Such folders are mostly what a killed import or removal left; but after
    // a restore they hold the media of the studies of the damaged archive,
    // which stay for as long as that archive is kept.
    if (archiveHistory().faulty > 0) {
        qDebug() << "Study storage folders moved aside are kept beside the damaged archives in"
                 << getFaultyDir().absolutePath() << ":" << aside;
        return 0;
    }
    int removed = 0;
    for (const QString &name : std::as_const(aside)) {
        if (QDir(storageDir.filePath(name)).removeRecursively()) {
            qDebug().noquote() << "Removed the study storage folder moved aside: " + storageDir.filePath(name);
            ++removed;
        } else {
            qDebug().noquote() << "Unable to remove the study storage folder moved aside: " + storageDir.filePath(name);
        }
    }
    return removed;
}

QString getReportWorkDirPath()
{
    const QString path = ownWorkFolder(QStringLiteral("report_temp"));
    return !path.isEmpty() && makeDirectory(path) ? path : QString();
}

QString canonicalDataRoot()
{
    return QFileInfo(getDataDirPath()).canonicalFilePath();
}

namespace {

// What is at `path` itself, a link not followed: "" for a folder, "missing",
// or what it is instead.
QString whatIsAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("missing") : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return QString();
    return S_ISREG(st.st_mode) ? QStringLiteral("a file") : entryKind(st.st_mode);
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return QStringLiteral("a link");
    if (!info.exists())
        return QStringLiteral("missing");
    return info.isDir() ? QString() : QStringLiteral("a file");
#endif
}

// Each refused folder once a run: the start asks for them often.
bool firstRefusal(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> told;
    QMutexLocker lock(&mutex);
    if (told.contains(path))
        return false;
    told.insert(path);
    return true;
}

} // namespace

QString ownWorkFolder(const QString &name)
{
    const QString root = getDataDirPath();
    QStringList refused;
    for (int n = 0; n <= 9; ++n) {
        const QString path =
            root + QLatin1Char('/') + name + (n == 0 ? QString() : QLatin1Char('.') + QString::number(n));
        const QString what = whatIsAt(path);
        // Made by whoever writes there first.
        if (what.isEmpty() || what == QLatin1String("missing")) {
            for (const QString &line : std::as_const(refused))
                if (firstRefusal(line))
                    qDebug().noquote() << line + QStringLiteral(", ") + path + QStringLiteral(" is used in its place");
            return path;
        }
        refused << path + QStringLiteral(" is ") + what
                       + QStringLiteral(", not a folder of the data root's own: left as it is");
    }
    for (const QString &line : std::as_const(refused))
        if (firstRefusal(line))
            qDebug().noquote() << line + QStringLiteral(", and no folder serves in its place");
    return QString();
}

int studyOfStorageFolder(const QString &folder, QString *why)
{
    if (why)
        why->clear();
    const QString clean = QDir::cleanPath(folder);
    if (clean != folder || !QDir::isAbsolutePath(folder))
        return -1;
    const QFileInfo info(clean);
    const QString storage = info.absolutePath();
    // The storage folder as its handle names it, or as a note does.
    const QString named = QDir::cleanPath(getStorageDir().absolutePath());
    const QString real = canonicalDataRoot();
    if (storage != named && (real.isEmpty() || storage != real + QStringLiteral("/storage")))
        return -1;
    bool ok = false;
    const int id = info.fileName().toInt(&ok);
    if (!ok || id < 0 || QString::number(id) != info.fileName())
        return -1;
    for (const QString &path : {storage, clean}) {
        const QString what = whatIsAt(path);
        if (!what.isEmpty()) {
            if (why && what != QLatin1String("missing"))
                *why = path + QStringLiteral(" is ") + what + QStringLiteral(", not a folder of the data root's own");
            return -1;
        }
    }
    return id;
}

QString firstLinkOn(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    for (qsizetype at = clean.indexOf(QLatin1Char('/'), 1);; at = clean.indexOf(QLatin1Char('/'), at + 1)) {
        const QString part = at < 0 ? clean : clean.left(at);
#ifdef Q_OS_UNIX
        struct stat st
        {};
        if (::lstat(QFile::encodeName(part).constData(), &st) != 0)
            return QString(); // nothing further down to be reached
        if (S_ISLNK(st.st_mode))
            return part;
#else
        if (QFileInfo(part).isSymLink() || QFileInfo(part).isJunction())
            return part;
#endif
        if (at < 0)
            return QString();
    }
}

} // namespace storage
