/*
 * Decides at start-up whether this process may run, using a JSON file that all users of the
 * machine share. The check reads the recorded owner: an entry of the current user is simply
 * replaced, while another user's entry blocks the start only if its process still runs. In the
 * other cases the file is rewritten with this process's data. The warning is passed in as a
 * function, so the check can run without a message box. Removal belongs at the end of the run,
 * after a check that let the start go on.
 */
#include "instancelock.h"

#include "processlist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {

// Passed along with the process id, so that the lookup concerns this program and not just any
// process with that number.
const char *const kProgramName = "vendrix";

} // namespace

QString lockFilePath()
{
    const QString folder = platform::sharedHiddenFolder();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        // Only a folder created here is opened to the other users; an existing one keeps its
        // permissions.
        platform::shareFolder(folder);
    }
    return folder + QStringLiteral("/vendrix.lock");
}

QString currentUserName()
{
    const QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

bool isProcessRunning(qint64 pid)
{
    return platform::isProcessRunning(pid, QLatin1String(kProgramName));
}

bool writeLockFile()
{
    const QString path = lockFilePath();
    const QFileInfo info(path);
    // The folder is shared by every user: a link planted there must not make
    // us overwrite whatever file it points to.
    if (info.isSymLink()) {
        qWarning() << "The lock file is a symbolic link; starting without a lock:" << path;
        return false;
    }
    // Must be read before opening, because opening creates the file.
    const bool existed = info.exists();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("user"), currentUserName());
    object.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    file.close();
    // An existing file may belong to another user, and only the owner may change its permissions.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return true;
}

LockOwner readLockOwner(const QByteArray &content)
{
    // Malformed JSON gives an empty object, so both fields keep their defaults.
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    LockOwner owner;
    const QJsonValue user = object.value(QStringLiteral("user"));
    if (user.isString())
        owner.user = user.toString();
    const QJsonValue pid = object.value(QStringLiteral("pid"));
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53.
    if (pid.isDouble())
        owner.pid = qint64(pid.toDouble());
    return owner;
}

void showAlreadyRunningWarning(const QString &user)
{
    const QString text =
        QCoreApplication::translate("main", "The software is already used by ") + user
        + QCoreApplication::translate("main", " on this computer.") + QLatin1Char(' ')
        + QCoreApplication::translate("main", "Please ask the other user to close the software and try again.");
    // Also on standard error: the box may be shown where nobody sees it.
    qWarning().noquote() << text;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("main", "Already Running"), text,
                    QMessageBox::Ok);
    box.exec();
}

bool isAlreadyRunning(const AlreadyRunningWarning &warn)
{
    QFile file(lockFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        writeLockFile();
        return false;
    }
    const LockOwner owner = readLockOwner(file.readAll());
    file.close();
    // The recorded process is not looked up here, since the same user may start the program again.
    if (owner.user == currentUserName()) {
        writeLockFile();
        return false;
    }
    if (isProcessRunning(owner.pid)) {
        warn(owner.user);
        return true;
    }
    writeLockFile();
    return false;
}

void removeLockFile()
{
    const QString path = lockFilePath();
    QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        QDir().rmdir(folder);
}
