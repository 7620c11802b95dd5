// Writing a study into an exchange folder.

#include "plugin/exchangefolder.h"
#include "plugin/exchangeentry.h"
#include "plugin/leftoverkinds.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/safename.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/tag.h"
#include "model/user.h"
#include "storage/database.h"
#include "storage/fileops.h"
#include "storage/pendingwrites.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace vdx::exchange {

void writeLinks(QDataStream &out, const Links &links)
{
    out << qint32(links.size());
    for (const auto &[doc, file] : links)
        out << doc << file;
}

bool readLinks(QDataStream &in, Links &links)
{
    links.clear();
    qint32 count = 0;
    in >> count;
    const QIODevice *device = in.device();
    const qint64 left = device ? device->size() - device->pos() : 0;
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * 8 > left)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        qint32 doc = 0;
        qint32 file = 0;
        in >> doc >> file;
        links.append({doc, file});
    }
    if (in.status() != QDataStream::Ok) {
        links.clear();
        return false;
    }
    return true;
}

} // namespace vdx::exchange

namespace {

using vdx::exchange::kStreamVersion;

// The records an export writes, as a plain file would be made.
constexpr QFileDevice::Permissions kExportedFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                       | QFileDevice::ReadOther | QFileDevice::WriteOther;

// Records of rows read on this thread for this export only: the cached
// objects of the study and its documents live on the caller's thread.
// Ids found by a query are loaded as they are (system tags have negative
// ids); an empty object stands for a row that does not load.
template<typename T>
std::unique_ptr<T> loadedRow(int id)
{
    auto object = std::make_unique<T>();
    if (object->load(id))
        return object;
    return std::make_unique<T>();
}

// An operator id of a document: -1 (or 0, as a missing id may read back)
// means none.
std::unique_ptr<User> documentOperator(int id)
{
    return id > 0 ? loadedRow<User>(id) : std::make_unique<User>();
}

QList<int> rowIds(const QString &sql, int id)
{
    QList<int> ids;
    QSqlQuery q(storage::db());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec())
        while (q.next())
            ids << q.value(0).toInt();
    return ids;
}

// A missing object is written as an empty record (row id -1), so that every
// reader finds the records it expects in their places.
bool writeRecord(QDataStream &out, const VDXModel *model, const VDXModel &empty)
{
    return VDXModel::exportObject(out, model ? model : &empty);
}

// What an entry is, for messages.
QString entryWhat(const vdx::exchange::EntryStat &st)
{
    using vdx::exchange::EntryStat;
    switch (st.kind) {
    case EntryStat::Missing: return QStringLiteral("nothing");
    case EntryStat::File: return QStringLiteral("a file");
    case EntryStat::Folder: return QStringLiteral("a folder");
    case EntryStat::Link: return QStringLiteral("a symbolic link");
    case EntryStat::Other: return st.why;
    case EntryStat::Unreadable: return QStringLiteral("unreadable: ") + st.why;
    }
    return QString();
}

} // namespace

StudyExporter::StudyExporter(StudyEntity *study, const QString &destination)
    : m_study(study), m_destination(destination.isEmpty() ? QString() : QFileInfo(destination).absoluteFilePath()),
      m_name(QFileInfo(m_destination).fileName())
{}

bool StudyExporter::run()
{
    QString why;
    if (m_destination.isEmpty() || !vdx::isSafeFileName(m_name)
        || !m_parent.openChosen(QFileInfo(m_destination).absolutePath(), &why)) {
        qDebug() << "Error in absolute path of destination directory";
        return false;
    }
    if (!checkDestination())
        return false;
    // Written beside the destination; an export that stops half way leaves
    // the earlier folder as it was. Beside a folder of the user's the next
    // start finds it only by its note.
    storage::PendingWrite note;
    if (!makeStaging(&note))
        return false;
    qDebug() << "Exporting study to" << m_destination;
    const bool written = writeHeader() && writeFiles() && writeDocuments() && syncFolders() && swapIn();
    if (!written) {
        dropStaging();
        return false;
    }
    qDebug() << "Study exported to" << m_destination;
    return true;
}

// Only what an export wrote is ever replaced: a folder that also holds the
// user's own files, a link, or anything else at the destination is left as
// it is. The folder found there is held from now on.
bool StudyExporter::checkDestination()
{
    const vdx::exchange::EntryStat st = m_parent.stat(m_name);
    if (st.kind == vdx::exchange::EntryStat::Missing)
        return true;
    QString detail;
    if (st.kind == vdx::exchange::EntryStat::Folder && m_earlier.open(m_parent, m_name, nullptr)) {
        const vdx::exchange::FolderEntries entries =
            vdx::exchange::sortEntries(m_earlier, vdx::exchange::Written::Whole);
        m_earlierIdentity = m_earlier.identity();
        if ((entries.exported.isEmpty() && entries.foreign.isEmpty()) || vdx::exchange::isExchangeFolder(entries))
            return true;
        if (!entries.foreign.isEmpty())
            detail = QStringLiteral(" (it holds ") + vdx::exchange::listedNames(entries.foreign) + QLatin1Char(')');
        m_earlier = vdx::exchange::EntryFolder();
    } else if (st.kind != vdx::exchange::EntryStat::Folder) {
        detail = QStringLiteral(" (it is ") + entryWhat(st) + QLatin1Char(')');
    }
    qDebug().noquote() << "Error in removing destination directory: " + m_destination
                              + " is neither empty nor a study exchange folder" + detail;
    return false;
}

// A new folder of a fresh name, noted before it is made, so that no kill
// leaves it unnoted; opened at once and held from then on.
bool StudyExporter::makeStaging(storage::PendingWrite *note)
{
    QString why;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = vdx::exchange::stagingName(m_name);
        if (m_parent.stat(name).kind != vdx::exchange::EntryStat::Missing)
            continue;
        *note = storage::PendingWrite(storage::PendingKind::Remove, m_parent.filePath(name));
        if (!m_parent.makeFolder(name, &why)) {
            note->forget();
            if (m_parent.stat(name).kind != vdx::exchange::EntryStat::Missing)
                continue;
            break;
        }
        m_stagingName = name;
        // Someone who may write the destination's folder could have put
        // something else under the new name already: only an empty folder of
        // its own is written into.
        if (!m_staging.open(m_parent, name, &why) || !m_staging.allNames().isEmpty()) {
            m_staging = vdx::exchange::EntryFolder();
            qDebug().noquote() << "Error in absolute path of destination directory: " + m_parent.filePath(name)
                                      + " changed as it was made";
            return false;
        }
        m_stagingIdentity = m_staging.identity();
        return true;
    }
    qDebug().noquote() << "Error in absolute path of destination directory: " + why;
    return false;
}

bool StudyExporter::send(std::unique_ptr<QFile> file, const QString &path)
{
    QString failed;
    QString why;
    if (m_written.add(std::move(file), path, &failed, &why))
        return true;
    qDebug().noquote() << "Unable to store the exported study: " + failed + ": " + why;
    return false;
}

bool StudyExporter::onDisk(const vdx::exchange::EntryFolder &folder)
{
    QString why;
    if (folder.sync(&why))
        return true;
    qDebug().noquote() << "Unable to store the exported study: " + folder.path() + ": " + why;
    return false;
}

bool StudyExporter::makeSubFolder(const QString &name, vdx::exchange::EntryFolder &folder)
{
    return m_staging.makeFolder(name, nullptr) && folder.open(m_staging, name, nullptr);
}

bool StudyExporter::writeHeader()
{
    auto file = std::make_unique<QFile>();
    QString why;
    if (!m_staging.createFile(QStringLiteral("study"), *file, kExportedFileMode, &why)) {
        qDebug().noquote() << "Error in accessing to study: " + why;
        return false;
    }
    QDataStream out(file.get());
    out.setVersion(kStreamVersion);
    VDXModel::exportObject(out, m_study);
    writeRecord(out, m_study->patient(), Patient());
    writeRecord(out, m_study->creator(), User());
    writeRecord(out, m_study->lastModifier(), User());
    writeRecord(out, m_study->institute(), Institute());
    const QList<int> protocols = rowIds(
        QStringLiteral("SELECT protocols.id FROM studies_protocols JOIN protocols ON (studies_protocols.protocol_id "
                       "= protocols.id) WHERE studies_protocols.study_id = :id "),
        m_study->id());
    out << qint32(protocols.size());
    for (int id : protocols)
        VDXModel::exportObject(out, loadedRow<Protocol>(id).get());
    vdx::exchange::Links links;
    QList<StudyDocument *> docs = m_study->documentList();
    std::stable_sort(docs.begin(), docs.end(), [](StudyDocument *a, StudyDocument *b) { return a->id() < b->id(); });
    for (StudyDocument *doc : std::as_const(docs))
        for (StudyFile *f : doc->fileList())
            links.append({doc->id(), f->id()});
    vdx::exchange::writeLinks(out, links);
    if (out.status() != QDataStream::Ok || !file->flush()) {
        qDebug().noquote() << "Error in accessing to study: " + file->errorString();
        return false;
    }
    return send(std::move(file), m_staging.filePath(QStringLiteral("study")));
}

bool StudyExporter::writeFiles()
{
    QString why;
    if (!makeSubFolder(QStringLiteral("files"), m_files)) {
        qDebug() << "Error in absolute path of files folder";
        return false;
    }
    const QDir storage = m_study->getStorageDir();
    for (StudyFile *f : m_study->fileList()) {
        const QString name = f->computePath();
        qDebug().noquote() << "export - file: " + f->namePrefix();
        qDebug().noquote() << "export - file creation date: "
                                  + f->creation_date().toLocalTime().toString(
                                      QStringLiteral("dddd, MMMM d, yyyy h:mm:ss AP"));
        // The record first: a folder cut short names every medium it holds.
        const QString recordName = QString::number(f->id());
        const QString recordPath = m_files.filePath(recordName);
        qDebug() << "Exporting file to" << recordPath;
        auto record = std::make_unique<QFile>();
        if (!m_files.createFile(recordName, *record, kExportedFileMode, &why)) {
            qDebug().noquote() << "unable to export file " + name;
            return false;
        }
        QDataStream out(record.get());
        out.setVersion(kStreamVersion);
        if (!VDXModel::exportObject(out, f) || !record->flush()) {
            qDebug().noquote() << "unable to export file " + name;
            return false;
        }
        if (!send(std::move(record), recordPath))
            return false;
        const QString from = vdx::childPath(storage, name);
        QFile source(from);
        auto target = std::make_unique<QFile>();
        if (from.isEmpty() || !vdx::isSafeFileName(name) || !source.open(QIODevice::ReadOnly)
            || !m_staging.createFile(name, *target, source.permissions(), &why)
            || storage::copyFileData(source, *target, &why) != storage::CopyFailure::None) {
            qDebug().noquote() << "Error in copying file: '" + name + "'";
            return false;
        }
        if (!send(std::move(target), m_staging.filePath(name)))
            return false;
    }
    return true;
}

bool StudyExporter::writeDocuments()
{
    QString why;
    if (!makeSubFolder(QStringLiteral("documents"), m_documents)) {
        qDebug() << "Error in absolute path of documents folder";
        return false;
    }
    for (StudyDocument *doc : m_study->documentList()) {
        // A document whose data does not load would travel without it.
        if (!doc->load(-1)) {
            qDebug() << "unable to export one document";
            return false;
        }
        const QString name = QString::number(doc->id());
        const QString path = m_documents.filePath(name);
        qDebug() << "Exporting document to" << path;
        auto file = std::make_unique<QFile>();
        if (!m_documents.createFile(name, *file, kExportedFileMode, &why)) {
            qDebug().noquote() << "exportObject: Error opening output file: " + why;
            return false;
        }
        QDataStream out(file.get());
        out.setVersion(kStreamVersion);
        const bool written = VDXModel::exportObject(out, doc);
        VDXModel::exportObject(out, documentOperator(doc->creatorId()).get());
        VDXModel::exportObject(out, documentOperator(doc->lastModifierId()).get());
        const QList<int> tags = rowIds(QStringLiteral("SELECT tags.id FROM documents_tags JOIN tags ON "
                                                      "(documents_tags.tag_id = tags.id) WHERE "
                                                      "documents_tags.document_id = :id "),
                                       doc->id());
        out << qint32(tags.size());
        for (int id : tags)
            VDXModel::exportObject(out, loadedRow<Tag>(id).get());
        if (!written || out.status() != QDataStream::Ok || !file->flush()) {
            qDebug() << "unable to export one document";
            return false;
        }
        if (!send(std::move(file), path))
            return false;
    }
    return true;
}

// The bytes of every file, the names in the two sub-folders, then the
// sub-folders and the media in the export's folder: all of the folder is on
// disk before it takes the destination's place.
bool StudyExporter::syncFolders()
{
    QString failed;
    QString why;
    if (!m_written.wait(&failed, &why)) {
        qDebug().noquote() << "Unable to store the exported study: " + failed + ": " + why;
        return false;
    }
    return onDisk(m_files) && onDisk(m_documents) && onDisk(m_staging);
}

bool StudyExporter::refuseDestination(const QString &what)
{
    qDebug().noquote() << "Error in removing destination directory: " + m_destination + " changed during the export ("
                              + what + "); it is left as it is";
    return false;
}

// The new folder takes the destination's place in one step where the file
// system can exchange two names, else the earlier folder is moved aside
// first. Either way only what was checked at the start is replaced: a link
// or another folder put there meanwhile is refused and left as it is. The
// earlier export goes only once the new one is in its place on disk.
bool StudyExporter::swapIn()
{
    using vdx::exchange::EntryMove;
    using vdx::exchange::EntryStat;
    QString why;
    const EntryStat now = m_parent.stat(m_name);
    QString aside;
    if (!m_earlier.isOpen()) {
        if (now.kind != EntryStat::Missing)
            return refuseDestination(QStringLiteral("now ") + entryWhat(now)
                                     + QStringLiteral(", where there was none"));
        if (!m_parent.move(m_stagingName, m_name, EntryMove::NoReplace, &why)) {
            const EntryStat taken = m_parent.stat(m_name);
            if (taken.kind != EntryStat::Missing)
                return refuseDestination(QStringLiteral("now ") + entryWhat(taken)
                                         + QStringLiteral(", where there was none"));
            qDebug().noquote() << "Error in absolute path of destination directory: " + why;
            return false;
        }
    } else {
        if (now.kind != EntryStat::Folder || now.identity != m_earlierIdentity)
            return refuseDestination(
                QStringLiteral("now ")
                + (now.kind == EntryStat::Folder ? QStringLiteral("another folder") : entryWhat(now))
                + QStringLiteral(", where the earlier export was"));
        bool unsupported = false;
        if (m_parent.move(m_stagingName, m_name, EntryMove::Exchange, &why, &unsupported)) {
            // The earlier export now bears the staging folder's name, which
            // the note names for the next start should this run end here.
            aside = m_stagingName;
            if (m_parent.stat(m_name).identity != m_stagingIdentity
                || m_parent.stat(aside).identity != m_earlierIdentity) {
                m_parent.move(m_stagingName, m_name, EntryMove::Exchange, nullptr);
                return refuseDestination(QStringLiteral("another folder took its place as it was replaced"));
            }
        } else if (unsupported) {
            if (!moveAside(&aside))
                return false;
        } else {
            qDebug().noquote() << "Error in removing destination directory: " + why;
            return false;
        }
    }
    if (!onDisk(m_parent)) {
        undoSwap(aside);
        return false;
    }
    if (!aside.isEmpty())
        removeEarlier(aside);
    return true;
}

// Where the file system cannot exchange two names: the earlier export is
// moved aside under a fresh staging name, checked to be the folder that was
// checked at the start, and the new one moved in; a step that fails puts
// back what the one before it moved.
bool StudyExporter::moveAside(QString *aside)
{
    using vdx::exchange::EntryMove;
    using vdx::exchange::EntryStat;
    QString why;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = vdx::exchange::stagingName(m_name);
        if (m_parent.stat(name).kind != EntryStat::Missing)
            continue;
        if (!m_parent.move(m_name, name, EntryMove::NoReplace, &why)) {
            if (m_parent.stat(name).kind != EntryStat::Missing)
                continue;
            qDebug().noquote() << "Error in removing destination directory: " + why;
            return false;
        }
        if (m_parent.stat(name).identity != m_earlierIdentity) {
            m_parent.move(name, m_name, EntryMove::NoReplace, nullptr);
            return refuseDestination(QStringLiteral("another folder took its place as it was moved aside"));
        }
        if (!m_parent.move(m_stagingName, m_name, EntryMove::NoReplace, &why)) {
            m_parent.move(name, m_name, EntryMove::NoReplace, nullptr);
            qDebug().noquote() << "Error in absolute path of destination directory: " + why;
            return false;
        }
        *aside = name;
        return true;
    }
    qDebug().noquote() << "Error in removing destination directory: " + why;
    return false;
}

// The new folder back under the staging name (where the caller removes it)
// and the earlier one back in the destination's place.
void StudyExporter::undoSwap(const QString &aside)
{
    using vdx::exchange::EntryMove;
    if (aside == m_stagingName) {
        m_parent.move(m_stagingName, m_name, EntryMove::Exchange, nullptr);
        return;
    }
    if (m_parent.stat(m_name).identity == m_stagingIdentity)
        m_parent.move(m_name, m_stagingName, EntryMove::NoReplace, nullptr);
    if (!aside.isEmpty())
        m_parent.move(aside, m_name, EntryMove::NoReplace, nullptr);
}

// The earlier export, now beside the new one, goes: what the suite wrote of
// it, and the folder once that leaves it empty. Its name is noted until it
// has gone.
void StudyExporter::removeEarlier(const QString &aside)
{
    storage::PendingWrite note;
    if (aside != m_stagingName)
        note = storage::PendingWrite(storage::PendingKind::Remove, m_parent.filePath(aside));
    QString why;
    if (vdx::exchange::removeExported(m_parent, aside, m_earlier, vdx::exchange::Written::Whole, false, &why)
        != vdx::exchange::Removal::Removed)
        qDebug().noquote() << "Unable to remove the earlier export " + m_parent.filePath(aside)
                                  + " whole: what the suite did not write stays there; " + why;
}

// What a failed export wrote goes, through the folder it wrote into.
void StudyExporter::dropStaging()
{
    if (!m_staging.isOpen())
        return;
    m_files = vdx::exchange::EntryFolder();
    m_documents = vdx::exchange::EntryFolder();
    QString why;
    if (vdx::exchange::removeExported(m_parent, m_stagingName, m_staging, vdx::exchange::Written::CutShort, false, &why)
        != vdx::exchange::Removal::Removed)
        qDebug().noquote() << "Unable to remove the unfinished export " + m_parent.filePath(m_stagingName)
                                  + " whole: " + why;
}
