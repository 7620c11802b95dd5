/*
 * Opens, reads and copies single files out of a folder, refusing links and whatever is not a
 * regular file. On Unix, an EntryFolder obtains a descriptor from openFolderAt, and listing,
 * opening and copying then go through that descriptor instead of the path. Elsewhere m_fd is only
 * a mark and the entries are reached by path. Copying runs from openEntry to copyOpened, so the
 * target is created only after the source has been accepted. Failures travel by two optional
 * outputs: refuse() writes the text and tell() the kind, and either pointer may be null.
 */
#include "plugin/exchangeentry.h"

#include "storage/documentfiles.h"
#include "storage/fileops.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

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

// Reads errno, so it has to be called before another system or library call can overwrite the
// failure it describes.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The result is always false, so a caller can set the message and leave in one return statement.
bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

#ifdef Q_OS_UNIX
void tell(EntryOpen *how, EntryOpen what)
{
    if (how)
        *how = what;
}

bool openAt(int dirFd, const QString &name, QFile &file, QString *error, EntryOpen *how)
{
    QString why;
    switch (storage::openPlainFileAt(dirFd, name, file, &why)) {
    case storage::PlainOpen::Opened: tell(how, EntryOpen::Opened); return true;
    case storage::PlainOpen::Missing: tell(how, EntryOpen::Missing); break;
    case storage::PlainOpen::NotPlain:
        tell(how, EntryOpen::Refused);
        why += QStringLiteral(", not a file of the folder");
        break;
    case storage::PlainOpen::Failed: tell(how, EntryOpen::Unreadable); break;
    }
    return refuse(error, why);
}

// A folder that the last part of its name leads to directly; a link there is
// refused by the opening itself.
int openFolderAt(int dirFd, const QString &name, QString *error, EntryOpen *how)
{
    // O_NOFOLLOW guards only the last part of the name, and O_DIRECTORY turns anything but a
    // folder into a failure. With AT_FDCWD a relative name starts at the working directory.
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    tell(how, fd >= 0                              ? EntryOpen::Opened
              : errno == ENOENT                    ? EntryOpen::Missing
              : errno == ELOOP || errno == ENOTDIR ? EntryOpen::Refused
                                                   : EntryOpen::Unreadable);
    if (fd >= 0)
        return fd;
    if (errno == ELOOP || errno == ENOTDIR) {
        // A link makes the opening fail with either; what is there now tells
        // which it was, unless it changed meanwhile.
        const int failure = errno;
        struct stat seen
        {};
        // This second look only chooses the wording, since the folder is refused already. A
        // regular file gives ENOTDIR and is found as neither link nor folder, hence "not a
        // folder"; a real folder found now means the name changed in between. errno was saved
        // first because fstatat may overwrite it.
        const bool found = ::fstatat(dirFd, QFile::encodeName(name).constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
        refuse(error, failure == ELOOP || (found && S_ISLNK(seen.st_mode))
                          ? QStringLiteral("a symbolic link, not a folder of its own")
                      : found && S_ISDIR(seen.st_mode) ? QStringLiteral("changed while it was opened")
                                                       : QStringLiteral("not a folder"));
    } else {
        refuse(error, systemError());
    }
    return -1;
}
#else
void tell(EntryOpen *how, EntryOpen what)
{
    if (how)
        *how = what;
}
#endif

// Copies an opened source into a new owner-only file.
bool copyOpened(QFile &source, const QString &from, const QString &to, QString *error)
{
    QFile target(to);
    // Unbuffered, so that a full disk is told by the write that meets it.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, storage::kOwnerOnlyFile))
        return refuse(error, QDir::toNativeSeparators(to) + QStringLiteral(": ") + target.errorString());
    QString why;
    const storage::CopyFailure failed = storage::copyFileData(source, target, &why);
    bool ok = failed == storage::CopyFailure::None;
    if (!ok)
        why =
            QDir::toNativeSeparators(failed == storage::CopyFailure::Reading ? from : to) + QStringLiteral(": ") + why;
    // In a batch, the bytes are waited for with the batch's other files.
    storage::DocumentWriteBatch *batch = storage::DocumentWriteBatch::current();
    // The handle is handed over while target is still open, so this has to stay ahead of the close
    // below. Without a batch the file is synced here, and a failed sync counts as a failed copy.
    if (ok && batch)
        batch->addFile(to, target.handle());
    else if (ok && !storage::syncFile(target)) {
        why = QDir::toNativeSeparators(to) + QStringLiteral(": ")
              + (target.error() != QFileDevice::NoError ? target.errorString() : systemError());
        ok = false;
    }
    // Closed before the removal, because Windows does not normally delete a file that is still
    // open.
    target.close();
    if (!ok) {
        // NewOnly made the opening fail if the name was taken, and that case returned earlier, so
        // what is removed here is the partial file this call created.
        QFile::remove(to);
        if (error)
            *error = why;
    }
    return ok;
}

} // namespace

bool openEntry(const QString &path, QFile &file, QString *error)
{
#ifdef Q_OS_UNIX
    return openAt(AT_FDCWD, path, file, error, nullptr);
#else
    const QFileInfo info(path);
    // Tested before exists(), which follows links: a link whose target is gone would otherwise be
    // reported as missing.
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

// Starts at the file's current position. After a refusal or a read error `bytes` is empty, so no
// partial content reaches the caller.
bool readEntry(QFile &file, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    bytes.clear();
    const qint64 size = file.size() - file.pos();
    if (size > maxBytes)
        return refuse(error, QStringLiteral("%1 bytes, more than the %2 such a file can hold").arg(size).arg(maxBytes));
    bytes.reserve(qsizetype(std::max<qint64>(size, 0)));
    // Read in steps, so a file that grows meanwhile is caught at the bound.
    while (true) {
        // Asks for at most one byte beyond the bound, which is enough to notice an excess. With
        // maxBytes 10, a file that has grown to 20 yields 11 bytes and is refused; one of exactly
        // 10 yields 10, then a step of 1 reads nothing and the call succeeds.
        const qint64 step = std::min(kChunkBytes, maxBytes + 1 - qint64(bytes.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(step));
        const qint64 n = file.read(bytes.data() + at, step);
        if (n < 0) {
            bytes.clear();
            return refuse(error, file.errorString());
        }
        // Cuts the buffer back to what arrived, so a short read leaves no filler between two
        // steps.
        bytes.resize(at + qsizetype(n));
        if (qint64(bytes.size()) > maxBytes) {
            bytes.clear();
            return refuse(error, QStringLiteral("more than the %1 bytes such a file can hold").arg(maxBytes));
        }
        // Only an empty read ends the loop; a short read or the size taken at the start does not.
        if (n == 0)
            return true;
    }
}

// isDir() follows a link to its target, so links and Windows junctions have to be excluded
// separately.
bool isPlainFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}

EntryFolder::~EntryFolder()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

// The source is left with -1, so one object alone closes the descriptor.
EntryFolder::EntryFolder(EntryFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{}

// The former descriptor moves into `other` and is closed when that is destroyed. Assigning a
// temporary EntryFolder therefore closes the current folder at the end of that statement.
EntryFolder &EntryFolder::operator=(EntryFolder &&other) noexcept
{
    if (this != &other) {
        std::swap(m_fd, other.m_fd);
        std::swap(m_path, other.m_path);
    }
    return *this;
}

bool EntryFolder::isOpen() const
{
    return m_fd >= 0;
}

QString EntryFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

// A folder already held is given up first, so a failed opening leaves the object closed, not on
// its former folder.
bool EntryFolder::open(const QString &path, QString *error, EntryOpen *how)
{
    *this = EntryFolder();
    m_path = path;
#ifdef Q_OS_UNIX
    m_fd = openFolderAt(AT_FDCWD, path, error, how);
#else
    // The link test keeps a link with no target from counting as missing; it is reported as
    // refused.
    const bool missing = !QFileInfo(path).isSymLink() && !QFileInfo::exists(path);
    m_fd = isPlainFolder(path) ? 0 : -1;
    tell(how, m_fd == 0 ? EntryOpen::Opened : missing ? EntryOpen::Missing : EntryOpen::Refused);
    if (m_fd < 0)
        refuse(error, QStringLiteral("not a folder of its own"));
#endif
    return isOpen();
}

bool EntryFolder::open(const EntryFolder &parent, const QString &name, QString *error, EntryOpen *how)
{
    *this = EntryFolder();
    m_path = parent.filePath(name);
    // Preset for the two early returns below; the opening itself replaces it. `parent` must be
    // another object, since this one has just been emptied.
    tell(how, EntryOpen::Unreadable);
    if (!parent.isOpen())
        return refuse(error, QStringLiteral("its folder is not open"));
    // A slash would let the lookup pass through a further folder: in "a/b" a link at "a" would be
    // followed, as only "b" is guarded. The name ".." would leave the parent.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    m_fd = openFolderAt(parent.m_fd, name, error, how);
#else
    return open(m_path, error, how);
#endif
    return isOpen();
}

QStringList EntryFolder::entryNames() const
{
    QStringList names;
#ifdef Q_OS_UNIX
    if (m_fd < 0)
        return names;
    for (const QString &name : storage::entryNamesAt(m_fd, false))
        if (!name.startsWith(QLatin1Char('.')))
            names << name;
#else
    // QDir::System adds broken links and special files, which QDir::Files alone leaves out.
    names = QDir(m_path).entryList(QDir::Files | QDir::System);
#endif
    // As QDir sorts by name ignoring case; names equal but for case keep an
    // order of their own.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // The exact comparison breaks ties, as std::sort keeps no order among equals: "A.txt" and
        // "a.txt" fold alike, and "A.txt" then comes first on every run.
        const int folded = a.toLower().compare(b.toLower());
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

bool EntryFolder::openEntry(const QString &name, QFile &file, QString *error, EntryOpen *how) const
{
    tell(how, EntryOpen::Unreadable);
    if (!isOpen())
        return refuse(error, QStringLiteral("its folder is not open"));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(error, QStringLiteral("not a name of the folder's own"));
#ifdef Q_OS_UNIX
    return openAt(m_fd, name, file, error, how);
#else
    const QFileInfo info(filePath(name));
    // Qualified because the member function of the same name hides the free one.
    const bool opened = vdx::exchange::openEntry(filePath(name), file, error);
    tell(how, opened                                ? EntryOpen::Opened
              : !info.isSymLink() && !info.exists() ? EntryOpen::Missing
                                                    : EntryOpen::Refused);
    return opened;
#endif
}

bool EntryFolder::copyEntry(const QString &name, const QString &to, QString *error) const
{
    QFile source;
    if (!openEntry(name, source, error))
        return false;
    return copyOpened(source, filePath(name), to, error);
}

bool openFolderEntry(const QString &folder, const QString &name, QFile &file, QString *error, EntryOpen *how)
{
    EntryFolder dir;
    QString why;
    // `how` serves both steps, so Missing can mean the folder or the entry; the folder's path in
    // front of the message marks the first case.
    if (!dir.open(folder, &why, how))
        return refuse(error, QDir::toNativeSeparators(folder) + QStringLiteral(": ") + why);
    // The opened file keeps its own descriptor when the folder's is closed.
    return dir.openEntry(name, file, error, how);
}

} // namespace vdx::exchange
