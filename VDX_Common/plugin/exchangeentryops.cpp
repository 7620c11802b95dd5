// The writing steps of an exchange folder held open: an export writes its
// folder beside a destination that others may write to as well (a shared or
// network folder), and its clean-up removes only what the export wrote. Each
// step is made relative to the folder as it was opened, never through a
// path that a link put in its place meanwhile would lead elsewhere.

#include "plugin/exchangeentry.h"

#include "storage/fileops.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vdx::exchange {

namespace {

QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool refuseStep(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool isNameOfItsOwn(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

#ifdef Q_OS_UNIX
EntryIdentity identityOfStat(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

mode_t modeOfPermissions(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto &[permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}
#endif

} // namespace

bool EntryFolder::openChosen(const QString &path, QString *error)
{
    *this = EntryFolder();
    m_path = path;
#ifdef Q_OS_UNIX
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return refuseStep(error, lastSystemError());
#else
    if (!QFileInfo(path).isDir())
        return refuseStep(error, QStringLiteral("not a folder"));
    m_fd = 0;
#endif
    return true;
}

bool EntryFolder::openWithoutLinks(const QString &path, QString *error, EntryOpen *how)
{
    *this = EntryFolder();
    if (how)
        *how = EntryOpen::Refused;
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return refuseStep(error, QStringLiteral("not a clean absolute path"));
    EntryFolder current;
    if (!current.openChosen(QDir::rootPath(), error))
        return false;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        EntryFolder next;
        QString why;
        if (!next.open(current, part, &why, how))
            return refuseStep(error, QDir::toNativeSeparators(next.path()) + QStringLiteral(": ") + why);
        current = std::move(next);
    }
    *this = std::move(current);
    m_path = path;
    return true;
}

EntryIdentity EntryFolder::identity() const
{
#ifdef Q_OS_UNIX
    struct stat st
    {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0)
        return identityOfStat(st);
#endif
    return {};
}

EntryStat EntryFolder::stat(const QString &name) const
{
    EntryStat out;
    if (!isOpen() || !isNameOfItsOwn(name)) {
        out.kind = EntryStat::Unreadable;
        out.why = QStringLiteral("not a name of the folder's own");
        return out;
    }
#ifdef Q_OS_UNIX
    struct stat st
    {};
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        out.kind = errno == ENOENT ? EntryStat::Missing : EntryStat::Unreadable;
        out.why = lastSystemError();
        return out;
    }
    out.identity = identityOfStat(st);
    out.size = qint64(st.st_size);
    out.kind = S_ISREG(st.st_mode)   ? EntryStat::File
               : S_ISDIR(st.st_mode) ? EntryStat::Folder
               : S_ISLNK(st.st_mode) ? EntryStat::Link
                                     : EntryStat::Other;
    if (out.kind == EntryStat::Other || out.kind == EntryStat::Link)
        out.why = storage::entryKind(st.st_mode);
#else
    const QFileInfo info(filePath(name));
    out.size = info.size();
    out.kind = info.isSymLink() || info.isJunction() ? EntryStat::Link
               : !info.exists()                      ? EntryStat::Missing
               : info.isDir()                        ? EntryStat::Folder
               : info.isFile()                       ? EntryStat::File
                                                     : EntryStat::Other;
    if (out.kind == EntryStat::Link)
        out.why = QStringLiteral("a link");
#endif
    return out;
}

QStringList EntryFolder::allNames() const
{
    QStringList names;
    if (!isOpen())
        return names;
#ifdef Q_OS_UNIX
    names = storage::entryNamesAt(m_fd, true);
#else
    names = QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
#endif
    std::sort(names.begin(), names.end());
    return names;
}

bool EntryFolder::makeFolder(const QString &name, QString *error) const
{
    if (!isOpen() || !isNameOfItsOwn(name))
        return refuseStep(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    if (::mkdirat(m_fd, QFile::encodeName(name).constData(), S_IRWXU) != 0)
        return refuseStep(error, lastSystemError());
    return true;
#else
    return QDir(m_path).mkdir(name) || refuseStep(error, QStringLiteral("cannot be made"));
#endif
}

bool EntryFolder::createFile(const QString &name, QFile &file, QFileDevice::Permissions permissions,
                             QString *error) const
{
    if (!isOpen() || !isNameOfItsOwn(name))
        return refuseStep(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    const int fd =
        ::openat(m_fd, QFile::encodeName(name).constData(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, modeOfPermissions(permissions));
    if (fd < 0)
        return refuseStep(error, lastSystemError());
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0);
        return refuseStep(error, file.errorString());
    }
    return true;
#else
    file.setFileName(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
        return refuseStep(error, file.errorString());
    return true;
#endif
}

bool EntryFolder::removeFile(const QString &name, QString *error) const
{
    if (!isOpen() || !isNameOfItsOwn(name))
        return refuseStep(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    if (::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) != 0)
        return refuseStep(error, lastSystemError());
    return true;
#else
    return QFile::remove(filePath(name)) || refuseStep(error, QStringLiteral("cannot be removed"));
#endif
}

bool EntryFolder::removeFolder(const QString &name, QString *error) const
{
    if (!isOpen() || !isNameOfItsOwn(name))
        return refuseStep(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    if (::unlinkat(m_fd, QFile::encodeName(name).constData(), AT_REMOVEDIR) != 0)
        return refuseStep(error, lastSystemError());
    return true;
#else
    return QDir(m_path).rmdir(name) || refuseStep(error, QStringLiteral("cannot be removed"));
#endif
}

bool EntryFolder::move(const QString &from, const QString &to, EntryMove how, QString *error, bool *unsupported) const
{
    if (unsupported)
        *unsupported = false;
    if (!isOpen() || !isNameOfItsOwn(from) || !isNameOfItsOwn(to))
        return refuseStep(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_LINUX
    const unsigned flags = how == EntryMove::Exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(m_fd, QFile::encodeName(from).constData(), m_fd, QFile::encodeName(to).constData(), flags) == 0)
        return true;
    if (unsupported && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
        *unsupported = true;
    return refuseStep(error, lastSystemError());
#else
    // Without a move that refuses a taken name, the name is looked at first;
    // a folder is never moved over a link or a file, nor over a folder that
    // holds anything.
    if (how == EntryMove::Exchange) {
        if (unsupported)
            *unsupported = true;
        return refuseStep(error, QStringLiteral("not supported by the file system"));
    }
    if (stat(to).kind != EntryStat::Missing)
        return refuseStep(error, QStringLiteral("the name is taken"));
#ifdef Q_OS_UNIX
    if (::renameat(m_fd, QFile::encodeName(from).constData(), m_fd, QFile::encodeName(to).constData()) == 0)
        return true;
    return refuseStep(error, lastSystemError());
#else
    return QDir(m_path).rename(from, to) || refuseStep(error, QStringLiteral("cannot be moved"));
#endif
#endif
}

bool EntryFolder::sync(QString *error) const
{
    if (!isOpen())
        return refuseStep(error, QStringLiteral("its folder is not open"));
#ifdef Q_OS_UNIX
    if (::fsync(m_fd) != 0)
        return refuseStep(error, lastSystemError());
#else
    storage::syncDirectory(m_path);
#endif
    return true;
}

} // namespace vdx::exchange
