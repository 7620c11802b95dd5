// Reading an exchange folder (format versions 1 to 3) into the archive.

#include "plugin/exchangefolder.h"
#include "plugin/exchangeentry.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/safename.h"
#include "model/storedvalue.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/tag.h"
#include "model/user.h"
#include "plugin/vdxplugininterface.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <memory>

namespace {

using vdx::exchange::kStreamVersion;

// Records are read one after the other from one stream; a record written for
// a missing object carries the row id -1.
bool readRecord(QDataStream &in, VDXModel *model)
{
    quint32 magic = 0;
    quint32 version = 0;
    return VDXModel::importObject(in, model, magic, version) && in.status() == QDataStream::Ok;
}

bool present(const VDXModel *model)
{
    return model && model->id() != -1;
}

void setRowId(VDXModel *model, int id)
{
    model->setProperty("id", id);
}

// Imports an operator read from a document: stored inactive when new; a
// clashing login name gets a number behind it.
int importOperator(User &user)
{
    if (!present(&user))
        return -1;
    user.setActive(false);
    if (user.import())
        return user.id();
    user.setUsername(user.username() + QString::number(QRandomGenerator::global()->bounded(100, 9000)));
    return user.import() ? user.id() : -1;
}

quint32 legacyDocumentMagic(const QString &studyType)
{
    if (studyType == QLatin1String("Carotid"))
        return 0x1502BA35;
    if (studyType == QLatin1String("FMD"))
        return 0x5DDE6BC4;
    return 0xD013A737;
}

using vdx::exchange::EntryFolder;
using vdx::exchange::EntryOpen;

// A sub-folder of the exchange folder with the names of its entries. Links,
// pipes and devices are listed too, so that each is refused by name rather
// than passed over without a word. A sub-folder that is a link is refused
// whole (`refused`); a missing one holds nothing.
struct SubFolder
{
    EntryFolder dir;
    QStringList names;
};

SubFolder openSubFolder(const EntryFolder &root, const QString &name, bool *refused)
{
    SubFolder sub;
    QString why;
    EntryOpen how = EntryOpen::Opened;
    if (!sub.dir.open(root, name, &why, &how)) {
        if (how != EntryOpen::Missing) {
            qDebug().noquote() << "Refused " + QDir::toNativeSeparators(sub.dir.path()) + ": " + why;
            *refused = true;
        }
        return sub;
    }
    sub.names = sub.dir.entryNames();
    return sub;
}

// Opens one entry of the folder; a refusal is logged with its reason.
bool openLogged(const EntryFolder &dir, const QString &name, QFile &file)
{
    QString why;
    if (dir.openEntry(name, file, &why))
        return true;
    qDebug().noquote() << "Refused " + QDir::toNativeSeparators(dir.filePath(name)) + ": " + why;
    return false;
}

// An exchange record file: one record, nothing else.
bool importRecordFile(const EntryFolder &dir, const QString &name, VDXModel *model)
{
    QFile file;
    if (!openLogged(dir, name, file))
        return false;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    return VDXModel::importObject(in, model, magic, version);
}

// The study record and, in every format version, the patient right after it.
bool readStudyAndPatient(QDataStream &in, StudyEntity *study, quint32 &version)
{
    quint32 magic = 0;
    return VDXModel::importObject(in, study, magic, version) && version >= 1 && version <= 3
           && readRecord(in, study->patient());
}

} // namespace

bool vdx::exchange::readStudyRecord(const QString &folder, StudyEntity *study, QString *error)
{
    const QString path = QDir(folder).filePath(QStringLiteral("study"));
    QFile file;
    QString why;
    EntryOpen how = EntryOpen::Opened;
    if (!vdx::exchange::openFolderEntry(folder, QStringLiteral("study"), file, &why, &how)) {
        *error =
            how == EntryOpen::Missing
                ? QObject::tr("The folder holds no study: %1 is missing.").arg(QDir::toNativeSeparators(path))
                : QObject::tr("The study record cannot be opened: %1 (%2).").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 version = 0;
    if (!readStudyAndPatient(in, study, version)) {
        *error = QObject::tr("The study record cannot be read: %1 is damaged or of an unknown version.")
                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
    error->clear();
    return true;
}

StudyImporter::StudyImporter(VDXPluginInterface *plugin, const QString &folder, int replacedStudyId)
    : m_plugin(plugin), m_folder(folder), m_replacedStudyId(replacedStudyId)
{}

StudyImporter::~StudyImporter()
{
    delete m_study;
}

int StudyImporter::run()
{
    qDebug() << "Importing study from" << m_folder.absolutePath();
    QString why;
    if (!m_root.open(m_folder.absolutePath(), &why)) {
        qDebug().noquote() << "Refused " + QDir::toNativeSeparators(m_folder.absolutePath()) + ": " + why;
        return -1;
    }
    if (!readHeader())
        return -1;
    const QString uuid = m_plugin->getPluginUUID().toString();
    if (uuid != m_study->pluginUUID()) {
        qDebug() << "Plugin uuid mismatch" << m_study->pluginUUID() << "vs" << uuid;
        return -1;
    }
    // The records, the study, its media and its documents are stored as one:
    // an import cut short (killed, power lost) leaves no part of the study in
    // the archive. Files it copied stay in the study's folder, which the next
    // study of that number moves aside. Before the commit, the media and
    // document files are on disk, then the folders that name them: each file
    // and each folder synced once for the whole study.
    storage::DocumentWriteBatch files;
    storage::TransactionGuard guard;
    if (!guard.isActive())
        return -1;
    importRelated();
    if (!m_study->save(true, true))
        return -1;
    files.addFolder(m_study->getStorageDir().absolutePath());
    files.addFolder(storage::getStorageDir().absolutePath());
    if (!(m_version == 1 ? importFilesV1() : importFilesV2()) || !copyMedia()) {
        m_study->remove();
        return -1;
    }
    const int documents = m_version == 1 ? importDocumentsV1() : importDocumentsV2();
    // 0: a document file did not open; the study and what was read so far
    // stay, the rest of the folder is missing.
    if (documents == 0)
        return commit(guard, files) ? 0 : -1;
    if (!m_study->save(true, true)) {
        qDebug() << "Unable to save study with loaded documents";
        m_study->remove();
        return -1;
    }
    m_study->associateProtocols();
    if (!commit(guard, files))
        return -1;
    qDebug() << "Study imported from" << m_folder.absolutePath();
    // The study it replaces goes only once the new one is stored.
    replaceOld();
    return m_study->id();
}

bool StudyImporter::readHeader()
{
    QFile file;
    if (!openLogged(m_root, QStringLiteral("study"), file))
        return false;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    m_study = new StudyEntity();
    m_study->allocate();
    if (!readStudyAndPatient(in, m_study, m_version))
        return false;
    const QString stored = m_study->getIdDate();
    setRowId(m_study, -1);
    m_study->setProperty("id_vdx", studyIdVdx(stored));
    if (m_version == 1) {
        User op;
        if (!readRecord(in, &op) || !readRecord(in, m_study->institute()))
            return false;
        for (User *u : {m_study->creator(), m_study->lastModifier()}) {
            for (const char *p : {"first_name", "middle_name", "last_name", "birthdate", "telephone_number", "email"})
                u->setProperty(p, op.property(p));
            u->setUsername(op.getLast_name());
            setRowId(u, op.id());
        }
        m_study->setFirstFile(m_study->legacyInfo().value(QStringLiteral("file")).toString());
        return true;
    }
    if (!readRecord(in, m_study->creator()) || !readRecord(in, m_study->lastModifier())
        || !readRecord(in, m_study->institute()))
        return false;
    if (m_version == 3) {
        qint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || count < 0 || count > file.size())
            return false;
        for (qint32 i = 0; i < count; ++i) {
            auto *protocol = new Protocol();
            if (!readRecord(in, protocol)) {
                delete protocol;
                return false;
            }
            protocol->import();
            m_study->addProtocol(protocol);
        }
    }
    if (!vdx::exchange::readLinks(in, m_links))
        m_links.clear();
    return true;
}

// The stored text id, or the next unused one; with a study to replace, its
// own id does not count as used, so the new study keeps the identifier.
QString StudyImporter::studyIdVdx(const QString &stored) const
{
    if (m_replacedStudyId != -1 && !stored.isEmpty()) {
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("SELECT id FROM studies WHERE id_vdx = :id_vdx AND id <> :id"));
        q.bindValue(QStringLiteral(":id_vdx"), stored);
        q.bindValue(QStringLiteral(":id"), m_replacedStudyId);
        if (q.exec() && !q.next())
            return stored;
    }
    return VDXModel::getAvailableID(QStringLiteral("studies"), stored);
}

void StudyImporter::importRelated()
{
    Patient *patient = m_study->patient();
    if (present(patient))
        patient->import();
    m_study->setPatientId(present(patient) ? patient->id() : -1);
    for (User *u : {m_study->creator(), m_study->lastModifier()})
        if (present(u)) {
            u->setActive(false);
            u->import();
        }
    m_study->setCreatorId(present(m_study->creator()) ? m_study->creator()->id() : -1);
    m_study->setLastModifierId(present(m_study->lastModifier()) ? m_study->lastModifier()->id() : -1);
    Institute *institute = m_study->institute();
    if (present(institute))
        institute->import();
    m_study->setInstituteId(present(institute) ? institute->id() : -1);
}

bool StudyImporter::importFilesV1()
{
    for (StudyFile *f : m_study->fileList()) {
        f->setStudyId(m_study->id());
        f->save(true);
    }
    return true;
}

bool StudyImporter::importFilesV2()
{
    const SubFolder files = openSubFolder(m_root, QStringLiteral("files"), &m_incomplete);
    for (const QString &entry : files.names) {
        qDebug() << "Importing file from" << files.dir.filePath(entry);
        StudyFile record(nullptr, QString());
        record.setAutoSave(false);
        if (!importRecordFile(files.dir, entry, &record)) {
            m_incomplete = true;
            continue;
        }
        StudyFile *file = m_study->addStudyFile(QString());
        file->setAutoSave(false);
        const QMetaObject *meta = record.metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.isStored() && p.isWritable() && qstrcmp(p.name(), "id") != 0)
                p.write(file, p.read(&record));
        }
        file->setStudyId(m_study->id());
        file->setAutoSave(true);
        if (!file->save(true)) {
            m_study->removeStudyFile(file);
            delete file;
            m_incomplete = true;
            continue;
        }
        m_fileIds.insert(record.id(), file->id());
    }
    return true;
}

// A name from the folder that would lead outside the exchange or the storage
// folder stops the import before anything is written there.
bool StudyImporter::copyMedia()
{
    const QDir storage = m_study->getStorageDir();
    for (StudyFile *f : m_study->fileList()) {
        qDebug().noquote() << "import - file: " + f->namePrefix();
        qDebug().noquote() << "file creation date: "
                                  + f->creation_date().toLocalTime().toString(
                                      QStringLiteral("dddd, MMMM d, yyyy h:mm:ss AP"));
        const QString target = f->computePath();
        QString source = target;
        if (m_version == 1) {
            source = f->namePrefix() + QLatin1Char('.') + f->ext();
        } else if (m_version == 2) {
            const qsizetype underscore = source.lastIndexOf(QLatin1Char('_'));
            if (underscore >= 0)
                source.remove(underscore, 1);
        }
        const QString from = vdx::childPath(m_folder, source);
        const QString to = vdx::childPath(storage, target);
        QString why = QStringLiteral("the name leads out of its folder");
        if (from.isEmpty() || to.isEmpty() || !m_root.copyEntry(source, to, &why)) {
            qDebug().noquote() << "Unable to copy study file '" + source + "'in the storage: " + why;
            return false;
        }
    }
    return true;
}

int StudyImporter::importDocumentsV1()
{
    const SubFolder documents = openSubFolder(m_root, QStringLiteral("documents"), &m_incomplete);
    StudyFile *first = m_study->fileList().value(0);
    for (const QString &entry : documents.names) {
        qDebug() << "Importing document from" << documents.dir.filePath(entry);
        if (!first)
            continue;
        const quint32 magic =
            legacyDocumentMagic(m_study->legacyInfo().value(QStringLiteral("study_type_v3")).toString());
        StudyDocument *doc = m_plugin->createPluginStudyDocument(magic);
        if (!doc || !importRecordFile(documents.dir, entry, doc)) {
            qDebug() << "unable to import document";
            delete doc;
            m_incomplete = true;
            continue;
        }
        setRowId(doc, -1);
        doc->setProperty("id_vdx", VDXModel::getAvailableID(QStringLiteral("documents"), doc->getIdDate()));
        doc->setCreatorId(m_study->creatorId());
        doc->setLastModifierId(m_study->lastModifierId());
        m_study->addDocument(doc);
        doc->addFile(first);
        if (!doc->save(true)) {
            m_study->removeDocument(doc);
            delete doc;
            m_incomplete = true;
        }
    }
    return 1;
}

int StudyImporter::importDocumentsV2()
{
    const SubFolder documents = openSubFolder(m_root, QStringLiteral("documents"), &m_incomplete);
    for (const QString &entry : documents.names) {
        qDebug() << "Importing document from" << documents.dir.filePath(entry);
        bool opened = true;
        if (!importDocument(documents.dir, entry, &opened)) {
            m_incomplete = true;
            if (!opened)
                return 0;
        }
    }
    return 1;
}

bool StudyImporter::importDocument(const EntryFolder &dir, const QString &name, bool *opened)
{
    const QString path = dir.filePath(name);
    QFile file;
    QString why;
    EntryOpen how = EntryOpen::Opened;
    if (!dir.openEntry(name, file, &why, &how)) {
        // What is there but is no file is refused; the other documents follow.
        if (how == EntryOpen::Refused) {
            qDebug().noquote() << "Refused " + QDir::toNativeSeparators(path) + ": " + why;
            qDebug() << "unable to import document";
            return false;
        }
        qDebug() << "Unable to load document type";
        *opened = false;
        return false;
    }
    // The class word first: a file of no known document is not read further.
    QDataStream head(&file);
    quint32 magic = 0;
    head >> magic;
    std::unique_ptr<StudyDocument> doc(head.status() == QDataStream::Ok ? m_plugin->createPluginStudyDocument(magic)
                                                                        : nullptr);
    QByteArray raw;
    if (!doc || !file.seek(0) || !vdx::exchange::readEntry(file, vdx::exchange::kMaxDocumentBytes, raw, &why)) {
        if (doc)
            qDebug().noquote() << "Refused " + QDir::toNativeSeparators(path) + ": " + why;
        qDebug() << "unable to import document";
        return false;
    }
    file.close();
    vdx::unwrapScriptValues(raw);
    const QByteArray &bytes = raw;
    QDataStream in(bytes);
    in.setVersion(m_version == 2 ? QDataStream::Qt_5_12 : kStreamVersion);
    if (!readRecord(in, doc.get())) {
        qDebug() << "unable to import document";
        return false;
    }
    const int oldId = doc->id();
    setRowId(doc.get(), -1);
    for (const auto &[docId, fileId] : std::as_const(m_links))
        if (docId == oldId)
            if (StudyFile *f = m_study->getFileFromId(m_fileIds.value(fileId, -1)))
                doc->addFile(f);
    if (m_version == 3) {
        User creator;
        User modifier;
        readRecord(in, &creator);
        readRecord(in, &modifier);
        doc->setCreatorId(importOperator(creator));
        doc->setLastModifierId(importOperator(modifier));
    }
    qint32 count = 0;
    in >> count;
    if (in.status() == QDataStream::Ok && count > 0 && count <= bytes.size()) {
        for (qint32 i = 0; i < count; ++i) {
            auto *tag = new Tag();
            if (!readRecord(in, tag)) {
                delete tag;
                break;
            }
            tag->import();
            doc->addTag(tag);
        }
    }
    StudyDocument *stored = doc.release();
    m_study->addDocument(stored);
    if (!stored->save(true, true)) {
        m_study->removeDocument(stored);
        delete stored;
        return false;
    }
    stored->associateTags();
    return true;
}

bool StudyImporter::commit(storage::TransactionGuard &guard, storage::DocumentWriteBatch &files)
{
    QString why;
    if (!files.sync(&why)) {
        qDebug().noquote() << "Unable to store the imported study: " + why;
        return false;
    }
    if (!guard.commit()) {
        qDebug() << "Unable to store the imported study";
        return false;
    }
    return true;
}

// The replaced study goes only once the new one holds everything the folder
// carried; otherwise both stay and nothing is lost.
void StudyImporter::replaceOld()
{
    if (m_replacedStudyId == -1)
        return;
    if (m_incomplete) {
        qDebug() << "The import left parts of the folder out; the earlier study" << m_replacedStudyId << "stays";
        return;
    }
    StudyEntity old;
    if (!old.load(m_replacedStudyId) || !old.remove())
        qDebug() << "fail2";
}
