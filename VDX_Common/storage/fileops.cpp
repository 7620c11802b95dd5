#include "storage/fileops.h"

#include "storage/datadirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace storage {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isAtOrBelow(const QString &path, const QString &root)
{
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// A short write says nothing; the write of the rest names the reason (a full
// disk, mostly).
bool writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

qsizetype syncSideBySide(qsizetype count, const std::function<bool(qsizetype)> &sync, int *error)
{
    // More would only queue at the disk.
    constexpr qsizetype kMostAtOnce = 8;
    std::vector<int> failures(size_t(count), 0);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            if (!sync(i))
                failures[size_t(i)] = errno != 0 ? errno : EIO;
    };
    std::vector<std::thread> helpers;
    try {
        for (qsizetype n = std::min(count, kMostAtOnce) - 1; n > 0; --n)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer waits side by side; this thread does the rest.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
    const auto failed = std::find_if(failures.cbegin(), failures.cend(), [](int e) { return e != 0; });
    if (failed == failures.cend())
        return -1;
    *error = *failed;
    return qsizetype(failed - failures.cbegin());
}

bool makeDirectory(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QFileInfo info(clean);
    const QString parent = info.absolutePath();
    const QString root = QDir::cleanPath(QDir(getDataDirPath()).absolutePath());
    if (parent == clean || !makeDirectory(parent))
        return false;
    // A second start may make the same folder at the same moment.
    const bool made = isAtOrBelow(clean, root) ? QDir(parent).mkdir(info.fileName(), kOwnerOnlyDir)
                                               : QDir(parent).mkdir(info.fileName());
    if (!made)
        return QFileInfo(clean).isDir();
    // The first start's data root, its folders and the archive in them are
    // all lost at a power cut while the folder that holds their names has
    // not been synced since they were made: the operator set up then, and
    // every study after, with them.
    if (QString why; !syncDirectory(parent, &why))
        qDebug().noquote() << "Unable to store the name of the new folder " + clean + ": " + why;
    return true;
}

// Copying through a buffer reads every byte into this process and writes it
// out again; on a machine whose memory is busy that copy slows down by half
// from the third large file on, where the kernel's own copy keeps its pace.
CopyFailure copyFileData(QFile &source, QFile &target, QString *why)
{
#ifdef Q_OS_LINUX
    // The kernel goes on from the descriptors' own offsets: only where the
    // source has read nothing ahead and the target holds nothing back.
    if (target.flush() && ::lseek(source.handle(), 0, SEEK_CUR) == source.pos()) {
        qint64 copied = 0;
        for (;;) {
            const ssize_t n = ::copy_file_range(source.handle(), nullptr, target.handle(), nullptr, size_t(1) << 30, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
                return CopyFailure::None;
            // A kernel or a file system without the call copies through the
            // buffer below.
            if (copied > 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
                *why = systemError();
                return CopyFailure::Writing;
            }
            break;
        }
    }
#endif
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0) {
            *why = source.errorString();
            return CopyFailure::Reading;
        }
        if (n == 0)
            return CopyFailure::None;
        if (!writeAll(target, QByteArray::fromRawData(chunk.constData(), qsizetype(n)))) {
            *why = target.errorString();
            return CopyFailure::Writing;
        }
    }
}

bool copyFileDurably(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    QFile::remove(to);
    QFile target(to);
    // Unbuffered, so a full disk is reported by the write that meets it.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, kOwnerOnlyFile)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    QString why;
    bool ok = copyFileData(source, target, &why) == CopyFailure::None;
    if (!ok && error)
        *error = why;
    if (ok && !syncFile(target)) {
        if (error)
            *error = target.error() != QFileDevice::NoError ? target.errorString() : systemError();
        ok = false;
    }
    target.close();
    if (ok && target.error() != QFileDevice::NoError) {
        if (error)
            *error = target.errorString();
        ok = false;
    }
    if (!ok)
        QFile::remove(to);
    return ok;
}

bool writeFileDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile::remove(path);
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, kOwnerOnlyFile)
              && writeAll(file, bytes) && syncFile(file);
    if (!ok && error)
        *error = file.error() != QFileDevice::NoError ? file.errorString() : systemError();
    file.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}

bool linkOrCopy(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno == EEXIST) {
        if (error)
            *error = systemError();
        return false;
    }
#endif
    return copyFileDurably(from, to, error);
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = QStringLiteral("error %1").arg(GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = systemError();
    return false;
#endif
}

namespace {

enum class Synced { Folder, File };

// Syncs the folder or file `path` names; false with `error`.
bool syncPath(const QString &path, Synced what, QString *error)
{
#ifdef Q_OS_UNIX
    const int flags = O_RDONLY | O_CLOEXEC | (what == Synced::Folder ? O_DIRECTORY : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok && error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + systemError();
    if (fd >= 0)
        ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(what);
    Q_UNUSED(error);
    return true;
#endif
}

} // namespace

bool syncDirectory(const QString &path, QString *error)
{
    return syncPath(path, Synced::Folder, error);
}

bool syncFileAt(const QString &path, QString *error)
{
    return syncPath(path, Synced::File, error);
}

bool placeNewFile(const QString &from, const QString &to, bool fromSynced, QString *error)
{
    if (!fromSynced && !syncFileAt(from, error)) {
        QFile::remove(from);
        return false;
    }
    QFile file(from);
    if (!file.rename(to)) {
        if (error)
            *error = QDir::toNativeSeparators(to) + QStringLiteral(": ") + file.errorString();
        QFile::remove(from);
        return false;
    }
    // A folder the disk could not take the name into holds nothing a row may
    // name.
    if (!syncDirectory(QFileInfo(to).absolutePath(), error)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
QString entryKind(mode_t mode)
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

PlainOpen openPlainFileAt(int dirFd, const QString &name, QFile &file, QString *why)
{
    const auto fail = [why](PlainOpen result, const QString &text) {
        if (why)
            *why = text;
        return result;
    };
    const QByteArray encoded = QFile::encodeName(name);
    struct stat seen
    {};
    if (::fstatat(dirFd, encoded.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno == ENOENT ? PlainOpen::Missing : PlainOpen::Failed, systemError());
    if (!S_ISREG(seen.st_mode))
        return fail(PlainOpen::NotPlain, entryKind(seen.st_mode));
    const int fd = ::openat(dirFd, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return fail(PlainOpen::NotPlain, entryKind(S_IFLNK));
        return fail(errno == ENOENT ? PlainOpen::Missing : PlainOpen::Failed, systemError());
    }
    struct stat opened
    {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev
        || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return fail(PlainOpen::Failed, QStringLiteral("changed while it was opened"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(PlainOpen::Failed, file.errorString());
    }
    return PlainOpen::Opened;
}

QStringList entryNamesAt(int dirFd, bool withFolders)
{
    QStringList names;
    // A descriptor of its own for the listing, which closedir closes.
    const int listing = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (!withFolders && entry->d_type == DT_UNKNOWN) {
            struct stat st
            {};
            folder = ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (withFolders || !folder)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}
#endif

} // namespace storage
