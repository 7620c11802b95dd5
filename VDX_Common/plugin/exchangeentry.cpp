#include "plugin/exchangeentry.h"

#include "storage/fileops.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vdx::exchange {

namespace {

constexpr qint64 kChunkBytes = qint64(1) << 20;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

#ifdef Q_OS_UNIX
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}
#endif

bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool openEntry(const QString &path, QFile &file, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat seen
    {};
    if (::lstat(name.constData(), &seen) != 0)
        return refuse(error, systemError());
    // Nothing but a regular file is opened at all: opening a device can
    // already do something.
    if (!S_ISREG(seen.st_mode))
        return refuse(error, kindOf(seen.st_mode) + QStringLiteral(", not a file of the folder"));
    // A link or a pipe put in its place since is refused by the opening
    // itself, and anything else by its identity.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(error,
                      errno == ELOOP ? QStringLiteral("a symbolic link, not a file of the folder") : systemError());
    struct stat opened
    {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev
        || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return refuse(error, QStringLiteral("changed while it was opened"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(error, file.errorString());
    }
    return true;
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return refuse(error, QStringLiteral("a link, not a file of the folder"));
    if (!info.exists())
        return refuse(error, QStringLiteral("missing"));
    if (!info.isFile())
        return refuse(error, QStringLiteral("not a regular file"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, file.errorString());
    return true;
#endif
}

bool readEntry(QFile &file, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    bytes.clear();
    const qint64 size = file.size() - file.pos();
    if (size > maxBytes)
        return refuse(error, QStringLiteral("%1 bytes, more than the %2 such a file can hold").arg(size).arg(maxBytes));
    bytes.reserve(qsizetype(std::max<qint64>(size, 0)));
    // Read in steps, so a file that grows meanwhile is caught at the bound.
    while (true) {
        const qint64 step = std::min(kChunkBytes, maxBytes + 1 - qint64(bytes.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(step));
        const qint64 n = file.read(bytes.data() + at, step);
        if (n < 0) {
            bytes.clear();
            return refuse(error, file.errorString());
        }
        bytes.resize(at + qsizetype(n));
        if (qint64(bytes.size()) > maxBytes) {
            bytes.clear();
            return refuse(error, QStringLiteral("more than the %1 bytes such a file can hold").arg(maxBytes));
        }
        if (n == 0)
            return true;
    }
}

bool copyEntry(const QString &from, const QString &to, QString *error)
{
    QFile source;
    if (!openEntry(from, source, error))
        return false;
    QFile target(to);
    // Unbuffered, so that a full disk is told by the write that meets it.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, storage::kOwnerOnlyFile))
        return refuse(error, QDir::toNativeSeparators(to) + QStringLiteral(": ") + target.errorString());
    bool ok = true;
    QString why;
    QByteArray chunk(qsizetype(kChunkBytes), Qt::Uninitialized);
    while (ok) {
        const qint64 n = source.read(chunk.data(), kChunkBytes);
        if (n < 0) {
            why = QDir::toNativeSeparators(from) + QStringLiteral(": ") + source.errorString();
            ok = false;
        } else if (n == 0) {
            break;
        }
        for (qint64 done = 0; ok && done < n;) {
            const qint64 w = target.write(chunk.constData() + done, n - done);
            if (w <= 0) {
                why = QDir::toNativeSeparators(to) + QStringLiteral(": ") + target.errorString();
                ok = false;
            }
            done += w;
        }
    }
    if (ok && !storage::syncFile(target)) {
        why = QDir::toNativeSeparators(to) + QStringLiteral(": ")
              + (target.error() != QFileDevice::NoError ? target.errorString() : systemError());
        ok = false;
    }
    target.close();
    if (!ok) {
        QFile::remove(to);
        if (error)
            *error = why;
    }
    return ok;
}

bool isPlainFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}

} // namespace vdx::exchange
