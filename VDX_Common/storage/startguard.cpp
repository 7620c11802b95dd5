// The guard rails of the archive's start-up: one start at a time per data
// root, a writable data root, and a clear stop where the archive cannot be
// opened.

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/log.h"
#include "storage/storage_p.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace storage {

namespace {

ArchiveLock *g_heldLock = nullptr;

ArchiveStartObserver &startObserver()
{
    static ArchiveStartObserver observer;
    return observer;
}

void showStopMessage(const QString &message)
{
    // Without windows (a console run, the offscreen platform of the tests)
    // the log and standard error carry the message.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, trText("Vendrix cannot open its archive"), message, QMessageBox::Ok);
    box.exec();
}

StartStopNotice &stopNotice()
{
    static StartStopNotice notice = showStopMessage;
    return notice;
}

StartStopCleanup &stopCleanup()
{
    static StartStopCleanup cleanup;
    return cleanup;
}

// How long an empty lock file must have lain unlocked before it counts as
// abandoned: its maker locks it within microseconds of making it.
const int kAbandonedLockAgeMs = 2000;

// QLockFile makes its file, locks it (flock) and only then writes its
// process id into it. A start killed in between leaves an empty file that
// QLockFile can never tell from a live holder's (there is no process id to
// ask about, and the stale time is off), so every later start would wait for
// it and stop. The kernel drops the flock with its holder: an empty file that
// no one has locked for a while belongs to no one and is removed.
bool removeAbandonedLockFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat seen
    {};
    if (::fstat(fd, &seen) == 0 && seen.st_size == 0) {
        const qint64 madeMs = qint64(seen.st_mtim.tv_sec) * 1000 + seen.st_mtim.tv_nsec / 1000000;
        // Held, this flock also keeps every other start from removing the
        // file, so the name still leads to the file that was looked at.
        if (QDateTime::currentMSecsSinceEpoch() - madeMs >= kAbandonedLockAgeMs
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now
            {};
            removed = ::stat(name.constData(), &now) == 0 && now.st_ino == seen.st_ino && now.st_dev == seen.st_dev
                      && ::unlink(name.constData()) == 0;
        }
    }
    ::close(fd);
    if (removed)
        qWarning().noquote() << QStringLiteral("Removed the empty lock file %1 of a start that was ended while "
                                               "taking it")
                                    .arg(path);
    return removed;
#else
    // Elsewhere the holder keeps its file open, which keeps it from being removed.
    QLockFile probe(path);
    const QFileInfo info(path);
    return info.exists() && info.size() == 0
           && info.lastModified().msecsTo(QDateTime::currentDateTime()) >= kAbandonedLockAgeMs
           && probe.removeStaleLockFile();
#endif
}

} // namespace

bool canWriteIn(const QString &folder, QString *reason)
{
    if (!QFileInfo(folder).isDir()) {
        *reason = trText("the folder does not exist and cannot be made");
        return false;
    }
    QFile probe(folder + QStringLiteral("/.vdx5.probe.%1").arg(QCoreApplication::applicationPid()));
    const bool ok = probe.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile) && probe.write("v", 1) == 1
                    && probe.flush();
    if (!ok)
        *reason = probe.errorString();
    probe.close();
    probe.remove();
    return ok;
}

QString unwritableRootMessage(const QString &root, const QString &reason)
{
    return trText("The data folder %1 cannot be written (%2). Vendrix keeps its archive there and cannot "
                  "start without it: make the folder writable, or free space on its disk.")
        .arg(root, reason);
}

QString archiveBusyMessage(const QString &path, int waitMs)
{
    return trText("Another Vendrix is writing the archive %1 and has not finished within %2 seconds (an import, "
                  "for instance, writes it for as long as it runs). Nothing was changed. Wait for it to finish, "
                  "then start again.")
        .arg(path)
        .arg(waitMs / 1000);
}

bool isBusyError(const QString &nativeErrorCode)
{
    // SQLITE_BUSY and SQLITE_LOCKED, whatever their extended codes.
    const int primary = nativeErrorCode.toInt() & 0xff;
    return primary == 5 || primary == 6;
}

QString trText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

bool isNonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

ArchiveLock::ArchiveLock() = default;

ArchiveLock::~ArchiveLock()
{
    release();
}

bool ArchiveLock::acquire(int timeoutMs, QString *error)
{
    const QString root = getDataDirPath();
    QString reason;
    if (!canWriteIn(root, &reason)) {
        *error = unwritableRootMessage(root, reason);
        return false;
    }
    const QString path = root + QStringLiteral("/vdx5.lock");
    m_file = std::make_unique<QLockFile>(path);
    // Only a holder that no longer runs gives the lock up; a slow check of a
    // large archive is waited for.
    m_file->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_file->tryLock(int(std::min<qint64>(deadline.remainingTime(), 1000)))) {
            QFile::setPermissions(path, kOwnerOnlyFile);
            g_heldLock = this;
            return true;
        }
        if (m_file->error() != QLockFile::LockFailedError || deadline.hasExpired())
            break;
        removeAbandonedLockFile(path);
    }
    if (m_file->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        m_file->getLockInfo(&pid, nullptr, nullptr);
        *error = trText("Another start of Vendrix (process %1) has been preparing the archive in %2 for more "
                        "than %3 seconds. Wait for it to finish, then start again.")
                     .arg(pid)
                     .arg(root)
                     .arg(timeoutMs / 1000);
    } else {
        *error = unwritableRootMessage(root, trText("the lock file %1 cannot be made").arg(path));
    }
    m_file.reset();
    return false;
}

void ArchiveLock::release()
{
    if (g_heldLock == this)
        g_heldLock = nullptr;
    if (m_file) {
        m_file->unlock();
        m_file.reset();
    }
}

void stopStart(const QString &message)
{
    qCritical().noquote() << message;
    // Another start may go on while the operator reads the message.
    if (g_heldLock)
        g_heldLock->release();
    onStartingThread([&message] {
        if (stopNotice())
            stopNotice()(message);
        // The log goes last: the clean-up may still write to it.
        if (stopCleanup())
            stopCleanup()();
        closeLog();
        std::exit(1);
    });
    std::exit(1);
}

void endStart(int status)
{
    if (stopCleanup())
        stopCleanup()();
    std::exit(status);
}

void setStartStopCleanup(StartStopCleanup cleanup)
{
    stopCleanup() = std::move(cleanup);
}

void setStartStopNotice(StartStopNotice notice)
{
    stopNotice() = notice ? std::move(notice) : StartStopNotice(showStopMessage);
}

void notifyStartStep(ArchiveStartStep step)
{
    if (startObserver())
        startObserver()(step);
}

void setArchiveStartObserver(ArchiveStartObserver observer)
{
    startObserver() = std::move(observer);
}

} // namespace storage
