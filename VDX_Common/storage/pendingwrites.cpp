#include "storage/pendingwrites.h"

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

#include <atomic>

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

bool readNote(const QString &notePath, PendingNote *note)
{
    QFile file(notePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A note is a few hundred bytes; anything larger was not written by us.
    const QByteArray bytes = file.read(64 * 1024);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QString path = object.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)
        || !kindFromName(object.value(QStringLiteral("kind")).toString(), &note->kind))
        return false;
    note->path = QDir::cleanPath(path);
    note->notePath = notePath;
    return true;
}

// Removes what a note names without following a link: a link goes, never
// what it points at.
bool removeEntry(const QFileInfo &info)
{
    if (info.isDir() && !info.isSymLink())
        return QDir(info.absoluteFilePath()).removeRecursively();
    return QFile::remove(info.absoluteFilePath());
}

} // namespace

QString pendingWritesDirPath()
{
    return getDataDirPath() + QStringLiteral("/pending");
}

PendingWrite::PendingWrite(PendingKind kind, const QString &path)
{
    const QString dir = pendingWritesDirPath();
    if (!makeDirectory(dir)) {
        qDebug().noquote() << "Unable to note the write of " + path + ": no folder " + dir;
        return;
    }
    QJsonObject object;
    object.insert(QStringLiteral("kind"), kindName(kind));
    object.insert(QStringLiteral("path"), QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Not flushed to the disk: a note serves a killed process, whose written
    // bytes the system keeps; what a power failure loses, it loses with them.
    QFile file(QDir(dir).filePath(freshNoteName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
        qDebug().noquote() << "Unable to note the write of " + path + ": " + file.errorString();
        file.remove();
        return;
    }
    file.close();
    file.setPermissions(kOwnerOnlyFile);
    m_note = file.fileName();
}

PendingWrite::~PendingWrite()
{
    forget();
}

PendingWrite::PendingWrite(PendingWrite &&other) noexcept : m_note(std::move(other.m_note))
{
    other.m_note.clear();
}

PendingWrite &PendingWrite::operator=(PendingWrite &&other) noexcept
{
    if (this != &other) {
        forget();
        m_note = std::move(other.m_note);
        other.m_note.clear();
    }
    return *this;
}

void PendingWrite::forget()
{
    if (m_note.isEmpty())
        return;
    if (!QFile::remove(m_note))
        qDebug().noquote() << "Unable to remove the note " + m_note;
    m_note.clear();
}

QList<PendingNote> leftoverNotes(PendingKind kind)
{
    QList<PendingNote> notes;
    QDir dir(pendingWritesDirPath());
    for (const QString &name : dir.entryList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Name)) {
        PendingNote note;
        if (!readNote(dir.filePath(name), &note)) {
            qDebug().noquote() << "Unreadable note removed: " + dir.filePath(name);
            dir.remove(name);
            continue;
        }
        if (note.kind == kind)
            notes.append(note);
    }
    return notes;
}

void dropNote(const PendingNote &note)
{
    if (!note.notePath.isEmpty() && QFileInfo::exists(note.notePath) && !QFile::remove(note.notePath))
        qDebug().noquote() << "Unable to remove the note " + note.notePath;
}

int removeInterruptedWrites()
{
    int removed = 0;
    for (const PendingNote &note : leftoverNotes(PendingKind::Remove)) {
        const QFileInfo info(note.path);
        if (!info.exists() && !info.isSymLink()) {
            // Gone already, or on a drive that is not attached now.
            if (QFileInfo(info.absolutePath()).isDir())
                dropNote(note);
            continue;
        }
        if (!removeEntry(info)) {
            qDebug().noquote() << "Unable to remove the leftover of an interrupted write: " + note.path;
            continue;
        }
        qDebug().noquote() << "Removed the leftover of an interrupted write: " + note.path;
        ++removed;
        dropNote(note);
    }
    return removed;
}

} // namespace storage
