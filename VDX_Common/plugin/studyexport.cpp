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
#include "storage/pendingwrites.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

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

namespace {

bool isPlainFile(const QFileInfo &info)
{
    return info.isFile() && !info.isSymLink();
}

bool isRowId(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// True for a study header as an export writes it: a regular file that starts
// with the study record's class word. A file of the user's that only happens
// to be named "study" is not one.
bool isStudyHeader(const QString &path)
{
    QFile file;
    if (!openEntry(path, file, nullptr))
        return false;
    QDataStream in(&file);
    quint32 magic = 0;
    in >> magic;
    return in.status() == QDataStream::Ok && magic == StudyEntity().getClassMagic();
}

// The names under which the folder's file records have their media files
// beside them, in the forms the readers look for (with and without the last
// underscore). An entry that is no file record goes to `unreadable`.
QSet<QString> recordedMedia(const QDir &records, const QStringList &entries, QStringList &unreadable)
{
    QSet<QString> names;
    for (const QString &entry : entries) {
        QFile file;
        if (!openEntry(records.filePath(entry), file, nullptr)) {
            unreadable << entry;
            continue;
        }
        QDataStream in(&file);
        in.setVersion(kStreamVersion);
        StudyFile record(nullptr, QString());
        record.setAutoSave(false);
        quint32 magic = 0;
        quint32 version = 0;
        if (!VDXModel::importObject(in, &record, magic, version)) {
            unreadable << entry;
            continue;
        }
        const QString idVdx = record.property("id_vdx").toString();
        if (idVdx.isEmpty())
            continue;
        QString name = record.namePrefix() + QLatin1Char('_') + idVdx + QLatin1Char('.') + record.ext();
        names.insert(name);
        name.remove(name.lastIndexOf(QLatin1Char('_')), 1);
        names.insert(name);
    }
    return names;
}

} // namespace

FolderEntries sortEntries(const QDir &dir)
{
    FolderEntries out;
    QStringList folders;
    QStringList records;
    QList<QFileInfo> others;
    for (const QFileInfo &info : dir.entryInfoList(kEverything, QDir::Name)) {
        const QString name = info.fileName();
        if (name == QLatin1String("study") && isPlainFile(info) && isStudyHeader(info.filePath())) {
            out.exported << name;
        } else if ((name == QLatin1String("files") || name == QLatin1String("documents")) && info.isDir()
                   && !info.isSymLink()) {
            const qsizetype foreignBefore = out.foreign.size();
            for (const QFileInfo &inner : QDir(info.filePath()).entryInfoList(kEverything, QDir::Name)) {
                const QString path = name + QLatin1Char('/') + inner.fileName();
                if (!isPlainFile(inner) || !isRowId(inner.fileName())) {
                    out.foreign << path;
                    continue;
                }
                out.exported << path;
                if (name == QLatin1String("files"))
                    records << inner.fileName();
            }
            (out.foreign.size() == foreignBefore ? folders : out.foreign) << name;
        } else {
            others << info;
        }
    }
    QStringList unreadable;
    const QSet<QString> media = recordedMedia(QDir(dir.filePath(QStringLiteral("files"))), records, unreadable);
    for (const QString &entry : std::as_const(unreadable)) {
        const QString path = QStringLiteral("files/") + entry;
        out.exported.removeOne(path);
        out.foreign << path;
        if (folders.removeOne(QStringLiteral("files")))
            out.foreign << QStringLiteral("files");
    }
    for (const QFileInfo &info : std::as_const(others))
        (isPlainFile(info) && media.contains(info.fileName()) ? out.exported : out.foreign) << info.fileName();
    // Files go before the folders that hold them.
    out.exported << folders;
    return out;
}

bool isExchangeFolder(const QDir &dir)
{
    const FolderEntries entries = sortEntries(dir);
    return entries.foreign.isEmpty() && entries.exported.contains(QStringLiteral("study"));
}

QString listedNames(const QStringList &names)
{
    return names.mid(0, 3).join(QStringLiteral(", ")) + (names.size() > 3 ? QStringLiteral(", ...") : QString());
}

bool removeExported(const QString &path)
{
    QDir dir(path);
    bool whole = true;
    for (const QString &entry : sortEntries(dir).exported) {
        const QFileInfo info(dir.filePath(entry));
        const bool gone = info.isDir() ? dir.rmdir(entry) : dir.remove(entry);
        whole = whole && gone;
    }
    return QDir().rmdir(path) && whole;
}

namespace {

const QString kStagingMark = QStringLiteral(".partial-");

// An export's folder that a killed run left beside its destination. It goes
// only while it holds nothing but what an export writes, at whichever point
// the export stopped: the folder's own test of what it may replace, but
// without asking for a study header, which the export may not have written
// yet.
class StagingFolders : public storage::LeftoverKind
{
public:
    bool hasItsName(const QString &fileName) const override { return isStagingName(fileName); }
    bool isInItsPlace(const QString &path, QString *why) const override
    {
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return true;
        *why = QStringLiteral("not beside a folder");
        return false;
    }
    Removal removeWhole(const QString &path, QString *why) const override
    {
        if (!isPlainFolder(path)) {
            *why = QStringLiteral("not a folder, where an export writes one");
            return Removal::Refused;
        }
        const QStringList foreign = sortEntries(QDir(path)).foreign;
        if (!foreign.isEmpty()) {
            *why = QStringLiteral("a folder holding what an export does not write (") + listedNames(foreign)
                   + QLatin1Char(')');
            return Removal::Refused;
        }
        if (removeExported(path))
            return Removal::Removed;
        *why = QStringLiteral("something came into it meanwhile");
        return Removal::Failed;
    }
};

} // namespace

QString stagingTemplate(const QString &destination)
{
    return destination + kStagingMark + QStringLiteral("XXXXXX");
}

bool isStagingName(const QString &fileName)
{
    // Six letters or digits in place of the template's Xs.
    static const QRegularExpression name(QStringLiteral("^.+") + QRegularExpression::escape(kStagingMark)
                                         + QStringLiteral("[A-Za-z0-9]{6}$"));
    return name.match(fileName).hasMatch();
}

const storage::LeftoverKind &stagingFolders()
{
    static const StagingFolders kind;
    return kind;
}

} // namespace vdx::exchange

namespace {

using vdx::exchange::kStreamVersion;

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

} // namespace

StudyExporter::StudyExporter(StudyEntity *study, const QString &destination)
    : m_study(study), m_destination(destination)
{}

bool StudyExporter::run()
{
    const QFileInfo dest(m_destination);
    if (m_destination.isEmpty() || !QDir(dest.absolutePath()).exists()) {
        qDebug() << "Error in absolute path of destination directory";
        return false;
    }
    if (dest.exists() || dest.isSymLink()) {
        // Only what an export wrote is ever replaced: a folder that also holds
        // the user's own files is left as it is.
        const QDir old(dest.absoluteFilePath());
        const bool replaceable = dest.isDir() && !dest.isSymLink()
                                 && (old.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                                     || vdx::exchange::isExchangeFolder(old));
        if (!replaceable) {
            QString detail;
            if (dest.isDir() && !dest.isSymLink()) {
                const QStringList foreign = vdx::exchange::sortEntries(old).foreign;
                if (!foreign.isEmpty())
                    detail = QStringLiteral(" (it holds ") + vdx::exchange::listedNames(foreign) + QLatin1Char(')');
            }
            qDebug().noquote() << "Error in removing destination directory: " + dest.absoluteFilePath()
                                      + " is neither empty nor a study exchange folder" + detail;
            return false;
        }
    }
    // Written beside the destination; an export that stops half way leaves
    // the earlier folder as it was.
    QTemporaryDir staging(vdx::exchange::stagingTemplate(dest.absoluteFilePath()));
    if (!staging.isValid()) {
        qDebug() << "Error in absolute path of destination directory";
        return false;
    }
    // Beside a folder of the user's the next start finds it only by its note.
    const storage::PendingWrite note(storage::PendingKind::Remove, staging.path());
    qDebug() << "Exporting study to" << dest.absoluteFilePath();
    const QDir dir(staging.path());
    if (!writeHeader(dir.filePath(QStringLiteral("study"))) || !writeFiles(dir) || !writeDocuments(dir))
        return false;
    if (!swapIn(staging.path()))
        return false;
    staging.setAutoRemove(false);
    qDebug() << "Study exported to" << dest.absoluteFilePath();
    return true;
}

bool StudyExporter::writeHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Error in accessing to study";
        return false;
    }
    QDataStream out(&file);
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
    if (out.status() != QDataStream::Ok || !file.flush()) {
        qDebug().noquote() << "Error in accessing to study: " + file.errorString();
        return false;
    }
    return true;
}

bool StudyExporter::writeFiles(const QDir &staging)
{
    if (!staging.mkdir(QStringLiteral("files"))) {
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
        const QString from = vdx::childPath(storage, name);
        const QString to = vdx::childPath(staging, name);
        if (from.isEmpty() || to.isEmpty() || !QFile::copy(from, to)) {
            qDebug().noquote() << "Error in copying file: '" + name + "'";
            return false;
        }
        const QString record = staging.filePath(QStringLiteral("files/") + QString::number(f->id()));
        qDebug() << "Exporting file to" << record;
        if (!VDXModel::exportObject(record, f)) {
            qDebug().noquote() << "unable to export file " + name;
            return false;
        }
    }
    return true;
}

bool StudyExporter::writeDocuments(const QDir &staging)
{
    if (!staging.mkdir(QStringLiteral("documents"))) {
        qDebug() << "Error in absolute path of documents folder";
        return false;
    }
    for (StudyDocument *doc : m_study->documentList()) {
        // A document whose data does not load would travel without it.
        if (!doc->load(-1)) {
            qDebug() << "unable to export one document";
            return false;
        }
        const QString path = staging.filePath(QStringLiteral("documents/") + QString::number(doc->id()));
        qDebug() << "Exporting document to" << path;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug().noquote() << "exportObject: Error opening output file: " + file.errorString();
            return false;
        }
        QDataStream out(&file);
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
        if (!written || out.status() != QDataStream::Ok || !file.flush()) {
            qDebug() << "unable to export one document";
            return false;
        }
    }
    return true;
}

bool StudyExporter::swapIn(const QString &staging)
{
    const QString dest = QFileInfo(m_destination).absoluteFilePath();
    QString aside;
    if (QFileInfo::exists(dest)) {
        QTemporaryDir reserve(dest + QStringLiteral(".old-XXXXXX"));
        if (!reserve.isValid() || !QDir().rmdir(reserve.path())) {
            qDebug() << "Error in removing destination directory";
            return false;
        }
        reserve.setAutoRemove(false);
        aside = reserve.path();
        if (!QDir().rename(dest, aside)) {
            qDebug() << "Error in removing destination directory";
            return false;
        }
    }
    if (!QDir().rename(staging, dest)) {
        qDebug() << "Error in absolute path of destination directory";
        if (!aside.isEmpty())
            QDir().rename(aside, dest);
        return false;
    }
    if (!aside.isEmpty() && !vdx::exchange::removeExported(aside))
        qDebug().noquote() << "Unable to remove the earlier export " + aside
                                  + " whole: what the suite did not write stays there";
    return true;
}
