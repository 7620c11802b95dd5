#include "storage/documentfiles.h"

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace storage {

namespace {

const char kKeptStamp[] = "k";

thread_local DocumentWriteBatch *t_batch = nullptr;

QMutex &observerMutex()
{
    static QMutex m;
    return m;
}

DocumentWriteObserver &observer()
{
    static DocumentWriteObserver o;
    return o;
}

void notify(DocumentWriteStep step)
{
    DocumentWriteObserver o;
    {
        QMutexLocker lock(&observerMutex());
        o = observer();
    }
    if (o)
        o(step);
}

// Sends the file's written bytes to the disk without waiting for them, so
// that they are on their way while the caller goes on.
void startWriteback(int fd)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
#endif
}

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Waits until each file's bytes are on disk, the waits side by side. The
// index of the first file in `paths` that failed, or -1; errno then tells why.
qsizetype syncFilesTogether(const QStringList &paths)
{
    int error = 0;
    const qsizetype failed = syncSideBySide(
        paths.size(), [&paths](qsizetype i) { return syncPath(paths.at(i), false); }, &error);
    if (failed >= 0)
        errno = error;
    return failed;
}

// rename(2) replaces an existing target in one step, which QFile::rename
// does not do.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString documentPath(int studyId, int documentId)
{
    return getStorageDir().filePath(QStringLiteral("%1/%2").arg(studyId).arg(documentId));
}

const QRegularExpression &tempName()
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)_(\\d+)_(\\d+|k)\\.(part|ready)$"));
    return re;
}

struct Pending
{
    QString name;
    int studyId = -1;
    int documentId = -1;
    qint64 stamp = -1; // -1: the save kept the row's stamp
    bool ready = false;
    // Held while the file is dealt with: its writer is gone, and no other
    // start takes it up meanwhile.
    std::shared_ptr<WriterLock> claim;
};

bool parse(const QString &name, Pending *p)
{
    const QRegularExpressionMatch m = tempName().match(name);
    if (!m.hasMatch())
        return false;
    bool okStudy = false, okDoc = false;
    p->name = name;
    p->studyId = m.captured(1).toInt(&okStudy);
    p->documentId = m.captured(2).toInt(&okDoc);
    p->stamp = m.captured(3) == QLatin1String(kKeptStamp) ? -1 : m.captured(3).toLongLong();
    p->ready = m.captured(4) == QLatin1String("ready");
    return okStudy && okDoc;
}

struct RowState
{
    bool exists = false;
    int studyId = -1;
    qint64 stamp = -1;
};

RowState documentRow(int documentId)
{
    RowState row;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT study_id, modification_date FROM documents WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), documentId);
    if (!q.exec()) {
        queryFailed(QStringLiteral("storage::finishDocumentWrite"), q);
        return row;
    }
    if (!q.next())
        return row;
    row.exists = true;
    row.studyId = q.value(0).toInt();
    QDateTime modified = q.value(1).toDateTime();
    modified.setTimeSpec(Qt::UTC);
    row.stamp = modified.isValid() ? modified.toMSecsSinceEpoch() : -1;
    return row;
}

// Among the ready files of one document, the one whose save committed
// (its stamp is in the row) comes first; nullptr when none may take the
// document file's place.
const Pending *choose(const QList<Pending> &readies, const RowState &row, bool targetMissing)
{
    for (const Pending &p : readies)
        if (p.stamp != -1 && p.stamp == row.stamp)
            return &p;
    // Without its file the row cannot be loaded at all; any whole content of
    // it is better than none.
    if (targetMissing && !readies.isEmpty())
        return &readies.constLast();
    return nullptr;
}

bool putInPlace(const Pending &p)
{
    const QString from = QDir(documentSavingDirPath()).filePath(p.name);
    QDir studyDir = getStudyStorageDir(p.studyId);
    if (!replaceFile(from, studyDir.filePath(QString::number(p.documentId)))) {
        qWarning().noquote() << "Unable to finish the interrupted save of document" << p.documentId << ":"
                             << qt_error_string(errno);
        return false;
    }
    syncPath(studyDir.absolutePath(), true);
    qInfo().noquote()
        << QStringLiteral("Finished the interrupted save of document %1 of study %2").arg(p.documentId).arg(p.studyId);
    return true;
}

// The temporary files whose writers are gone, in name order; those of saves
// in progress (this run's or another's) are passed over.
QList<Pending> pendingFiles()
{
    QList<Pending> result;
    const QString dirPath = documentSavingDirPath();
    const int dirFd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return result;
    int held = 0;
    const QStringList names = QDir(dirPath).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        Pending p;
        if (!parse(name, &p))
            continue;
        p.claim = std::make_shared<WriterLock>();
        switch (WriterLock::claim(dirFd, name, p.claim.get())) {
        case WriterLock::Claim::Claimed: result << p; break;
        case WriterLock::Claim::Held: ++held; break;
        case WriterLock::Claim::Gone: break;
        }
    }
    ::close(dirFd);
    if (held > 0)
        qDebug() << "Left" << held << "files of document saves still in progress to the runs saving them";
    return result;
}

} // namespace

QString documentSavingDirPath()
{
    return getStorageDir().filePath(QStringLiteral(".saving"));
}

DocumentFileWriter::DocumentFileWriter(int studyId, int documentId, qint64 rowStamp) : m_studyId(studyId)
{
    const QDir dir(documentSavingDirPath());
    const QString stamp = rowStamp < 0 ? QString::fromLatin1(kKeptStamp) : QString::number(rowStamp);
    const QString base = QStringLiteral("%1_%2_%3").arg(studyId).arg(documentId).arg(stamp);
    m_part = dir.filePath(base + QStringLiteral(".part"));
    m_ready = dir.filePath(base + QStringLiteral(".ready"));
    m_target = storage::documentPath(studyId, documentId);
    m_file.setFileName(m_part);
}

// Once sealed, the ready file stays until publish() or discard(): after a
// commit whose rename failed it is the only copy of the new content.
DocumentFileWriter::~DocumentFileWriter()
{
    if (!m_sealed)
        discard();
}

bool DocumentFileWriter::open()
{
    DocumentWriteBatch *batch = DocumentWriteBatch::current();
    m_batch = batch && !QFileInfo::exists(m_target) ? batch : nullptr;
    getStudyStorageDir(m_studyId);
    if (!QDir().mkpath(documentSavingDirPath())) {
        m_error = QStringLiteral("Unable to create %1").arg(documentSavingDirPath());
        return false;
    }
    QFile::setPermissions(documentSavingDirPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Emptied only once locked: a file of this name may still be another
    // writer's, or a leftover that a start is removing.
    const QByteArray name = QFile::encodeName(m_part);
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = qt_error_string(errno);
            return false;
        }
        // The same document written twice in a batch: the batch holds it.
        if (!(m_batch && m_batch->holds(m_part)) && !WriterLock::lockForWriter(fd, m_part, &m_lock)) {
            ::close(fd);
            continue;
        }
        if (::ftruncate(fd, 0) != 0 || !m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            m_error = qt_error_string(errno);
            ::close(fd);
            m_lock.release();
            return false;
        }
        return true;
    }
    m_error = QStringLiteral("%1 was taken away each time it was made").arg(m_part);
    return false;
}

bool DocumentFileWriter::seal()
{
    if (m_batch) {
        // On disk with the batch's other files, before the commit.
        if (!m_file.isOpen() || !m_file.flush()) {
            m_error = m_file.errorString();
            m_file.close();
            return false;
        }
        startWriteback(m_file.handle());
        m_file.close();
        m_sealed = true;
        return true;
    }
    if (!m_file.isOpen() || !m_file.flush() || ::fsync(m_file.handle()) != 0) {
        m_error = m_file.errorString().isEmpty() ? qt_error_string(errno) : m_file.errorString();
        m_file.close();
        return false;
    }
    m_file.close();
    if (!replaceFile(m_part, m_ready) || !syncPath(documentSavingDirPath(), true)) {
        m_error = qt_error_string(errno);
        return false;
    }
    m_sealed = true;
    notify(DocumentWriteStep::Sealed);
    return true;
}

bool DocumentFileWriter::publish()
{
    if (!m_sealed)
        return false;
    if (m_batch) {
        m_batch->take(m_part, m_target, std::move(m_lock));
        m_part.clear();
        m_ready.clear();
        return true;
    }
    notify(DocumentWriteStep::Publishing);
    if (!replaceFile(m_ready, m_target)) {
        // Only the sealed file itself, put in place by someone else, is this
        // save's content; any other file there is an earlier one.
        const int error = errno;
        if (!(error == ENOENT && m_lock.isAt(m_target))) {
            m_error = error == ENOENT
                          ? QStringLiteral("%1 was removed before it took the place of %2").arg(m_ready, m_target)
                          : qt_error_string(error);
            return false;
        }
    }
    syncPath(QFileInfo(m_target).absolutePath(), true);
    m_lock.release();
    notify(DocumentWriteStep::Published);
    return true;
}

void DocumentFileWriter::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_part.isEmpty())
        QFile::remove(m_part);
    if (!m_ready.isEmpty())
        QFile::remove(m_ready);
    m_lock.release();
    m_sealed = false;
}

DocumentWriteBatch::DocumentWriteBatch() : m_outer(t_batch)
{
    t_batch = this;
}

DocumentWriteBatch::~DocumentWriteBatch()
{
    for (const Entry &f : std::as_const(m_files))
        if (!f.target.isEmpty())
            QFile::remove(f.written);
    m_locks.clear();
    t_batch = m_outer;
}

DocumentWriteBatch *DocumentWriteBatch::current()
{
    return t_batch;
}

void DocumentWriteBatch::addFile(const QString &path, int fd)
{
    startWriteback(fd);
    m_files << Entry{path, QString()};
}

void DocumentWriteBatch::addFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!m_folders.contains(folder))
        m_folders << folder;
}

// A document written twice in the batch keeps its last content.
void DocumentWriteBatch::take(const QString &part, const QString &target, WriterLock &&lock)
{
    if (lock.isHeld()) {
        m_locks.push_back(std::move(lock));
        m_lockedParts << part;
    }
    for (Entry &f : m_files) {
        if (f.target == target) {
            if (f.written != part)
                QFile::remove(f.written);
            f.written = part;
            return;
        }
    }
    m_files << Entry{part, target};
}

bool DocumentWriteBatch::sync(QString *error)
{
    const auto fail = [error](const QString &path) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), qt_error_string(errno));
        return false;
    };
    // Each file went to the disk as it was written; here each is waited for.
    QStringList written;
    written.reserve(m_files.size());
    for (const Entry &f : std::as_const(m_files))
        written << f.written;
    if (const qsizetype failed = syncFilesTogether(written); failed >= 0)
        return fail(written.at(failed));
    // Only whole files take their places, and only then are the folders
    // synced, those of the documents before the ones that hold them.
    QStringList folders;
    while (!m_files.isEmpty()) {
        const Entry f = m_files.constFirst();
        if (!f.target.isEmpty() && !replaceFile(f.written, f.target))
            return fail(f.target);
        m_files.removeFirst();
        const QString folder = QDir::cleanPath(QFileInfo(f.target.isEmpty() ? f.written : f.target).absolutePath());
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(m_folders))
        if (!folders.contains(folder))
            folders << folder;
    for (const QString &folder : std::as_const(folders))
        if (!syncPath(folder, true))
            return fail(folder);
    m_locks.clear();
    m_lockedParts.clear();
    return true;
}

int finishInterruptedDocumentWrites()
{
    const QList<Pending> files = pendingFiles();
    if (files.isEmpty())
        return 0;
    QDir dir(documentSavingDirPath());
    QHash<int, QList<Pending>> readiesByDocument;
    for (const Pending &p : files) {
        if (p.ready)
            readiesByDocument[p.documentId] << p;
        else
            dir.remove(p.name); // never whole, never committed
    }
    int finished = 0;
    for (auto it = readiesByDocument.cbegin(); it != readiesByDocument.cend(); ++it) {
        const RowState row = documentRow(it.key());
        QList<Pending> own;
        for (const Pending &p : it.value())
            if (row.exists && p.studyId == row.studyId)
                own << p;
        const Pending *chosen = choose(own, row, !QFile::exists(documentPath(row.studyId, it.key())));
        if (chosen && putInPlace(*chosen))
            ++finished;
        for (const Pending &p : it.value())
            if (!chosen || p.name != chosen->name)
                dir.remove(p.name);
    }
    return finished;
}

bool finishDocumentWrite(int studyId, int documentId)
{
    const QString target = documentPath(studyId, documentId);
    if (QFile::exists(target))
        return true;
    QList<Pending> own;
    for (const Pending &p : pendingFiles())
        if (p.ready && p.studyId == studyId && p.documentId == documentId)
            own << p;
    if (own.isEmpty())
        return false;
    const RowState row = documentRow(documentId);
    if (!row.exists || row.studyId != studyId)
        return false;
    const Pending *chosen = choose(own, row, true);
    return chosen && putInPlace(*chosen);
}

void setDocumentWriteObserver(DocumentWriteObserver o)
{
    QMutexLocker lock(&observerMutex());
    observer() = std::move(o);
}

} // namespace storage
