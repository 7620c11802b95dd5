#include "storage/pendingwrites.h"

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace storage {

namespace {

const QString kNoteSuffix = QStringLiteral(".note");

QString kindName(PendingKind kind)
{
    switch (kind) {
    case PendingKind::Remove: return QStringLiteral("remove");
    case PendingKind::Recording: return QStringLiteral("recording");
    case PendingKind::Medium: return QStringLiteral("medium");
    }
    return QString();
}

bool kindFromName(const QString &name, PendingKind *kind)
{
    for (PendingKind k : {PendingKind::Remove, PendingKind::Recording, PendingKind::Medium}) {
        if (kindName(k) == name) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// Unique in the data root: time, process and a counter of this process. The
// time first, so that names sort oldest first.
QString freshNoteName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("%1-%2-%3")
               .arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QLatin1Char('0'))
               .arg(QCoreApplication::applicationPid())
               .arg(counter.fetch_add(1))
           + kNoteSuffix;
}

// The data root may be reached through links (a home moved elsewhere): its
// part of a path is named as the file system names it, and so is the folder
// of anything outside it, so that a leftover of the suite's is found again by
// a path with no link on it. A link inside the data root stays as it is, for
// the start to see.
QString notedPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = QDir::cleanPath(QFileInfo(getDataDirPath()).absoluteFilePath());
    if (absolute == root || absolute.startsWith(root + QLatin1Char('/'))) {
        const QString real = canonicalDataRoot();
        return real.isEmpty() ? absolute : real + absolute.mid(root.size());
    }
    const QFileInfo info(absolute);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? absolute : QDir(folder).filePath(info.fileName());
}

bool parseNote(const QByteArray &bytes, const QString &notePath, PendingNote *note)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QString path = object.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)
        || !kindFromName(object.value(QStringLiteral("kind")).toString(), &note->kind))
        return false;
    note->path = path;
    note->notePath = notePath;
    return true;
}

QMutex &kindsMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<const LeftoverKind *> &kinds()
{
    static QList<const LeftoverKind *> list;
    return list;
}

QList<const LeftoverKind *> registeredKinds()
{
    QMutexLocker lock(&kindsMutex());
    return kinds();
}

// What no note may ever name, whatever kind's name it bears; empty for
// anything else.
QString protectedPlace(const QString &path)
{
    if (path == QLatin1String("/"))
        return QStringLiteral("the root of the file system");
    const QString archive = QFileInfo(getDatabaseFilePath()).fileName();
    for (const QString &root : {QDir::cleanPath(QFileInfo(getDataDirPath()).absoluteFilePath()), canonicalDataRoot()}) {
        if (root.isEmpty())
            continue;
        if (path == root || root.startsWith(path + QLatin1Char('/')))
            return QStringLiteral("the data root or a folder holding it");
        if (path == root + QLatin1Char('/') + archive)
            return QStringLiteral("the archive");
        const QString storage = root + QStringLiteral("/storage");
        if (path == storage)
            return QStringLiteral("the storage folder");
        if (QFileInfo(path).absolutePath() == storage)
            return QStringLiteral("a folder of the storage folder");
    }
    return QString();
}

struct Entry
{
    bool exists = false;
    bool isLink = false;
};

Entry entryAt(const QString &path)
{
    Entry e;
#ifdef Q_OS_UNIX
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        e.exists = true;
        e.isLink = S_ISLNK(st.st_mode);
    }
#else
    const QFileInfo info(path);
    e.isLink = info.isSymLink() || info.isJunction();
    e.exists = e.isLink || info.exists();
#endif
    return e;
}

#ifdef Q_OS_UNIX
QStringList noteNames(int dirFd)
{
    QStringList names = entryNamesAt(dirFd, true).filter(QRegularExpression(QStringLiteral(".\\.note$")));
    std::sort(names.begin(), names.end());
    return names;
}

// A note that is no note of ours goes without being read.
void dropEntry(int dirFd, const QString &name, const QString &path, const QString &why)
{
    if (::unlinkat(dirFd, QFile::encodeName(name).constData(), 0) == 0)
        qDebug().noquote() << "Dropped the note " + path + ": " + why;
    else
        qDebug().noquote() << "Unable to drop the note " + path + " (" + why
                                  + "): " + QString::fromLocal8Bit(std::strerror(errno));
}

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// EINTR is no answer: a signal handled meanwhile only interrupted the wait.
int lockRetrying(int fd, int operation)
{
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

bool writeWhole(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The notes' folder, open, with its own entry in the data root on disk: that
// goes to the disk with the first note of each run, whoever made the folder
// (an earlier run may have been cut off before the disk had it). -1 with
// `why` when it cannot be had.
int notesFolderOnDisk(const QString &dir, QString *why)
{
    static QMutex mutex;
    static QStringList synced;
    const auto failed = [why](const QString &what) {
        *why = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    };
    QMutexLocker lock(&mutex);
    if (!synced.contains(dir)) {
        if (!syncDirectory(QFileInfo(dir).absolutePath()))
            return failed(QStringLiteral("the entry of %1 is not on disk").arg(dir));
        synced << dir;
    }
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dirFd >= 0 ? dirFd : failed(dir);
}

enum class NoteMade { Made, TakenAway, Failed };

// One new note in the folder open as `dirFd`: locked, then its bytes and its
// name on disk before it counts as made.
NoteMade makeNote(int dirFd, const QString &dir, const QByteArray &bytes, QString *note, WriterLock *lock, QString *why)
{
    const QString name = freshNoteName();
    const QByteArray entry = QFile::encodeName(name);
    const int fd = ::openat(dirFd, entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return NoteMade::Failed;
    }
    const QString path = QDir(dir).filePath(name);
    if (!WriterLock::lockForWriter(fd, path, lock)) {
        ::close(fd);
        return NoteMade::TakenAway;
    }
    bool onDisk = writeWhole(fd, bytes) && ::fsync(fd) == 0;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (onDisk && ::fsync(dirFd) != 0) {
        *why = dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        onDisk = false;
    }
    if (!onDisk) {
        ::unlinkat(dirFd, entry.constData(), 0);
        lock->release();
        return NoteMade::Failed;
    }
    why->clear();
    *note = path;
    return NoteMade::Made;
}
#endif

} // namespace

WriterLock::~WriterLock()
{
    release();
}

WriterLock::WriterLock(WriterLock &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

WriterLock &WriterLock::operator=(WriterLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void WriterLock::release()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

bool WriterLock::isAt(const QString &path) const
{
#ifdef Q_OS_UNIX
    struct stat held
    {};
    struct stat there
    {};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &there) == 0
           && sameEntry(held, there);
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool WriterLock::lockForWriter(int fd, const QString &path, WriterLock *lock)
{
    lock->release();
#ifdef Q_OS_UNIX
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        qDebug().noquote() << "Unable to hold a lock on " + path + " while it is written ("
                                  + QString::fromLocal8Bit(std::strerror(errno))
                                  + "): a start beside this run may take it for a leftover";
        return true;
    }
    lock->m_fd = own;
    // A start holds a note only as long as it takes to look at it: this wait
    // is short. A writer of the same name holds it until its write is done.
    if (lockRetrying(own, LOCK_EX) != 0) {
        qDebug().noquote() << "Unable to lock " + path
                                  + " while it is written: " + QString::fromLocal8Bit(std::strerror(errno));
        lock->release();
        return true;
    }
    if (lock->isAt(path))
        return true;
    lock->release();
    return false;
#else
    Q_UNUSED(fd);
    Q_UNUSED(path);
    return true;
#endif
}

bool WriterLock::lockForWriter(const QString &path, WriterLock *lock)
{
    lock->release();
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = lockForWriter(fd, path, lock);
    ::close(fd);
    return locked;
#else
    Q_UNUSED(path);
    return true;
#endif
}

WriterLock::Claim WriterLock::claimOpen(int fd, int dirFd, const QString &name, WriterLock *lock)
{
    lock->release();
#ifdef Q_OS_UNIX
    if (lockRetrying(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Claim::Held : Claim::Claimed;
    // Locked, but perhaps only once its writer was done and had moved or
    // removed it: what the name names now is what counts.
    struct stat held
    {};
    struct stat there
    {};
    if (::fstat(fd, &held) != 0
        || ::fstatat(dirFd, QFile::encodeName(name).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0
        || !sameEntry(held, there)) {
        ::flock(fd, LOCK_UN);
        return Claim::Gone;
    }
    // Without a descriptor of its own (none left) the claim lasts only as
    // long as the caller's.
    lock->m_fd = std::max(-1, ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    return Claim::Claimed;
#else
    Q_UNUSED(fd);
    Q_UNUSED(dirFd);
    Q_UNUSED(name);
    return Claim::Claimed;
#endif
}

WriterLock::Claim WriterLock::claim(int dirFd, const QString &name, WriterLock *lock)
{
    lock->release();
#ifdef Q_OS_UNIX
    // Neither followed nor waited for: a link or a pipe in its place is
    // nothing a writer of the suite's locks.
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Claim::Gone : Claim::Claimed;
    const Claim result = claimOpen(fd, dirFd, name, lock);
    ::close(fd);
    return result;
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(name);
    return Claim::Claimed;
#endif
}

WriterLock::Claim WriterLock::claim(const QString &path, WriterLock *lock)
{
    lock->release();
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return errno == ENOENT ? Claim::Gone : Claim::Claimed;
    const Claim result = claim(dirFd, info.fileName(), lock);
    ::close(dirFd);
    return result;
#else
    Q_UNUSED(path);
    return Claim::Claimed;
#endif
}

QString pendingWritesDirPath()
{
    return ownWorkFolder(QStringLiteral("pending"));
}

PendingWrite::PendingWrite(PendingKind kind, const QString &path)
{
    const QString dir = pendingWritesDirPath();
    if (dir.isEmpty() || !makeDirectory(dir)) {
        qDebug().noquote() << "Unable to note the write of " + path + ": no folder "
                                  + (dir.isEmpty() ? QStringLiteral("of the data root's own for the notes") : dir);
        return;
    }
    QJsonObject object;
    object.insert(QStringLiteral("kind"), kindName(kind));
    object.insert(QStringLiteral("path"), notedPath(path));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
#ifdef Q_OS_UNIX
    QString why;
    const int dirFd = notesFolderOnDisk(dir, &why);
    // A start may come upon a new, still empty note before it is locked and
    // take it for one cut short: the note is then made again.
    constexpr int kAttempts = 8;
    NoteMade made = NoteMade::TakenAway;
    for (int attempt = 0; dirFd >= 0 && attempt < kAttempts && made == NoteMade::TakenAway; ++attempt)
        made = makeNote(dirFd, dir, bytes, &m_note, &m_lock, &why);
    if (dirFd >= 0)
        ::close(dirFd);
    if (made != NoteMade::Made)
        qDebug().noquote() << "Unable to note the write of " + path + ": "
                                  + (why.isEmpty() ? QStringLiteral("every new note was taken away at once") : why);
#else
    QFile file(QDir(dir).filePath(freshNoteName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
        qDebug().noquote() << "Unable to note the write of " + path + ": " + file.errorString();
        file.remove();
        return;
    }
    file.close();
    file.setPermissions(kOwnerOnlyFile);
    m_note = file.fileName();
#endif
}

PendingWrite::~PendingWrite()
{
    forget();
}

PendingWrite::PendingWrite(PendingWrite &&other) noexcept
    : m_note(std::move(other.m_note)), m_lock(std::move(other.m_lock))
{
    other.m_note.clear();
}

PendingWrite &PendingWrite::operator=(PendingWrite &&other) noexcept
{
    if (this != &other) {
        forget();
        m_note = std::move(other.m_note);
        m_lock = std::move(other.m_lock);
        other.m_note.clear();
    }
    return *this;
}

// The note goes before its lock, so that a start waiting for the lock finds
// no note any more. Its removal need not be on disk: a note that a power
// failure brings back names what is recognised again before anything is done
// with it (a whole medium that has its row, a folder that is gone), and with
// nobody holding it, the next start takes it for a note of a killed run.
void PendingWrite::forget()
{
    if (m_note.isEmpty())
        return;
    if (!QFile::remove(m_note))
        qDebug().noquote() << "Unable to remove the note " + m_note;
    m_lock.release();
    m_note.clear();
}

QList<PendingNote> leftoverNotes(PendingKind kind)
{
    QList<PendingNote> notes;
    const QString dirPath = pendingWritesDirPath();
    if (dirPath.isEmpty())
        return notes;
#ifdef Q_OS_UNIX
    const int dirFd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return notes;
    int held = 0;
    for (const QString &name : noteNames(dirFd)) {
        const QString path = QDir(dirPath).filePath(name);
        QFile file;
        QString why;
        switch (openPlainFileAt(dirFd, name, file, &why)) {
        case PlainOpen::Opened: break;
        case PlainOpen::Missing: continue;
        case PlainOpen::NotPlain:
            // A folder of that name is nobody's note, and stays.
            if (why != entryKind(S_IFDIR))
                dropEntry(dirFd, name, path, why + QStringLiteral(", not a note the suite writes"));
            continue;
        case PlainOpen::Failed: qDebug().noquote() << "Unable to read the note " + path + ": " + why; continue;
        }
        auto claim = std::make_shared<WriterLock>();
        switch (WriterLock::claimOpen(file.handle(), dirFd, name, claim.get())) {
        case WriterLock::Claim::Claimed: break;
        case WriterLock::Claim::Held: ++held; continue;
        case WriterLock::Claim::Gone: continue;
        }
        const QByteArray bytes = file.size() > kMaxNoteBytes ? QByteArray() : file.read(kMaxNoteBytes + 1);
        if (file.size() > kMaxNoteBytes || bytes.size() > kMaxNoteBytes) {
            dropEntry(
                dirFd, name, path,
                QStringLiteral("%1 bytes, more than a note holds").arg(std::max<qint64>(file.size(), bytes.size())));
            continue;
        }
        PendingNote note;
        if (!parseNote(bytes, path, &note)) {
            qDebug().noquote() << "Unreadable note removed: " + path;
            ::unlinkat(dirFd, QFile::encodeName(name).constData(), 0);
            continue;
        }
        note.claim = std::move(claim);
        if (note.kind == kind)
            notes.append(note);
    }
    ::close(dirFd);
    if (held > 0)
        qDebug() << "Left" << held << "notes of writes still in progress to the runs writing them";
#else
    QDir dir(dirPath);
    for (const QString &name : dir.entryList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        PendingNote note;
        if (QFileInfo(file.fileName()).isSymLink() || file.size() > kMaxNoteBytes || !file.open(QIODevice::ReadOnly)
            || !parseNote(file.read(kMaxNoteBytes), file.fileName(), &note)) {
            qDebug().noquote() << "Unreadable note removed: " + file.fileName();
            file.close();
            dir.remove(name);
            continue;
        }
        if (note.kind == kind)
            notes.append(note);
    }
#endif
    return notes;
}

void dropNote(const PendingNote &note)
{
    if (!note.notePath.isEmpty() && QFileInfo::exists(note.notePath) && !QFile::remove(note.notePath))
        qDebug().noquote() << "Unable to remove the note " + note.notePath;
}

void refuseNote(const PendingNote &note, const QString &why)
{
    qDebug().noquote() << "Refused the note " + note.notePath + ": " + note.path + " is left as it is, " + why;
    dropNote(note);
}

void addLeftoverKind(const LeftoverKind *kind)
{
    QMutexLocker lock(&kindsMutex());
    if (kind && !kinds().contains(kind))
        kinds().append(kind);
}

void withdrawLeftoverKind(const LeftoverKind *kind)
{
    QMutexLocker lock(&kindsMutex());
    kinds().removeAll(kind);
}

int removeInterruptedWrites()
{
    const QList<const LeftoverKind *> known = registeredKinds();
    const QList<PendingNote> notes = leftoverNotes(PendingKind::Remove);
    if (known.isEmpty()) {
        if (!notes.isEmpty())
            qDebug() << "No kind of leftover is known to this run:" << notes.size()
                     << "notes of removals are kept for a later start";
        return 0;
    }
    int removed = 0;
    for (const PendingNote &note : notes) {
        const QString &path = note.path;
        if (QDir::cleanPath(path) != path) {
            refuseNote(note, QStringLiteral("not a clean absolute path"));
            continue;
        }
        if (const QString place = protectedPlace(path); !place.isEmpty()) {
            refuseNote(note, place);
            continue;
        }
        const QFileInfo info(path);
        const auto kind = std::find_if(known.cbegin(), known.cend(),
                                       [&info](const LeftoverKind *k) { return k->hasItsName(info.fileName()); });
        if (kind == known.cend()) {
            refuseNote(note, QStringLiteral("not a name the suite writes"));
            continue;
        }
        const Entry entry = entryAt(path);
        if (!entry.exists) {
            // Gone already, or on a drive that is not attached now.
            if (QFileInfo(info.absolutePath()).isDir())
                dropNote(note);
            continue;
        }
        if (const QString link = firstLinkOn(info.absolutePath()); !link.isEmpty()) {
            refuseNote(note, QStringLiteral("reached through the symbolic link ") + link);
            continue;
        }
        QString why;
        if (!(*kind)->isInItsPlace(path, &why)) {
            refuseNote(note, why);
            continue;
        }
        if (entry.isLink) {
            // The link goes, never what it points at.
            if (!QFile::remove(path)) {
                qDebug().noquote() << "Unable to remove the leftover of an interrupted write: " + path;
                continue;
            }
            why = QStringLiteral(" (a symbolic link; what it points at stays)");
        } else {
            switch ((*kind)->removeWhole(path, &why)) {
            case LeftoverKind::Removal::Removed: why.clear(); break;
            case LeftoverKind::Removal::Refused: refuseNote(note, why); continue;
            case LeftoverKind::Removal::Failed:
                qDebug().noquote() << "Unable to remove the leftover of an interrupted write: " + path + ": " + why;
                continue;
            }
        }
        qDebug().noquote() << "Removed the leftover of an interrupted write: " + path + why;
        ++removed;
        dropNote(note);
    }
    return removed;
}

} // namespace storage
