// The guard rails of the archive's start-up: one start at a time per data
// root, a writable data root, and a clear stop where the archive cannot be
// opened.

#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/log.h"
#include "storage/storage_p.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>

#include <cstdlib>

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

} // namespace

bool canWriteIn(const QString &folder, QString *reason)
{
    if (!QFileInfo(folder).isDir()) {
        *reason = trText("the folder does not exist and cannot be made");
        return false;
    }
    QFile probe(folder + QStringLiteral("/.vdx5.probe.%1").arg(QCoreApplication::applicationPid()));
    const bool ok = probe.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile)
        && probe.write("v", 1) == 1 && probe.flush();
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
    if (m_file->tryLock(timeoutMs)) {
        QFile::setPermissions(path, kOwnerOnlyFile);
        g_heldLock = this;
        return true;
    }
    if (m_file->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        m_file->getLockInfo(&pid, nullptr, nullptr);
        *error = trText("Another start of Vendrix (process %1) has been preparing the archive in %2 for more "
                        "than %3 seconds. Wait for it to finish, then start again.")
                     .arg(pid).arg(root).arg(timeoutMs / 1000);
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
    if (stopNotice())
        stopNotice()(message);
    closeLog();
    std::exit(1);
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
