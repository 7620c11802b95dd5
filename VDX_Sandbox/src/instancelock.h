#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Keeps two different users of one machine from running the suite at the same
// time; the same user may start it again. The lock is a small JSON file with
// the user name and the process id in a folder every user reaches.

// The lock file's full path; creates its folder, open to every user, when it
// is missing.
QString lockFilePath();

// "USERNAME", else "USER".
QString currentUserName();

// Whether `pid` is a running instance of the suite.
bool isProcessRunning(qint64 pid);

// Writes this process's user and id; a new file is made readable and
// writable by every user so that another user can take a stale lock over.
bool writeLockFile();

// What the lock file holds; unreadable content gives an empty user and pid 0.
struct LockOwner
{
    QString user;
    qint64 pid = 0;
};
LockOwner readLockOwner(const QByteArray &content);

// Shows the warning that `user` is using the suite.
using AlreadyRunningWarning = std::function<void(const QString &user)>;
void showAlreadyRunningWarning(const QString &user);

// The start-up check: true when another user's instance runs (the warning has
// then been shown and the start must stop); otherwise the lock is ours.
bool isAlreadyRunning(const AlreadyRunningWarning &warn = showAlreadyRunningWarning);

// The quit hook: deletes the lock file, then its folder when that is empty.
void removeLockFile();
