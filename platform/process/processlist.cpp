/*
 * Looks a process up under /proc to tell whether it still runs a given program, and names and
 * opens up the folder that all users share.
 */
#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

bool isProcessRunning(qint64 pid, const QString &programName)
{
    if (pid <= 0)
        return false;
    const QString procDir = QStringLiteral("/proc/%1").arg(pid);
    if (!QFileInfo(procDir).isDir())
        return false;
    QFile comm(procDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return true;
    // The kernel keeps at most 15 characters of the name.
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    // A longer program name is cut the same way before comparing, or it would never match.
    return name == programName.left(15);
}

QString sharedHiddenFolder()
{
    const QString overridden = qEnvironmentVariable("VDX_LOCK_DIR");
    // A variable that is set but empty counts as unset.
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QStringLiteral("/var/tmp/.vendrix");
}

void shareFolder(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX);
}

} // namespace platform
