/*
 * Keeps a study's row fields, media files and documents in memory and ties them to the studies
 * table and the storage folder. The query getters name the columns; bindObjectValues() and
 * fillObjectValues() move the fields out and in and have to agree with them. Patient, operators
 * and institute are loaded from their ids on first access and then cached. Files and documents are
 * held as QPointers, so an entry turns null when its object is deleted elsewhere. Removing a media
 * file acts on row and disk at once, while removing a document only notes its id for the next
 * save.
 */
#include "model/studyentity.h"

#include "model/archiveaccess.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/safename.h"
#include "model/studydocument.h"
#include "model/studyfile.h"
#include "model/user.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QDebug>
#include <QSqlQuery>

StudyEntity::StudyEntity(QObject *parent) : VDXModel(parent, -1)
{
    reset();
}

// The copy points at the same document and file objects as its source and does not become their
// parent. The cached patient, operators and institute are left out; the copy loads its own through
// the copied ids.
StudyEntity::StudyEntity(const StudyEntity &other)
    : VDXModel(other.parent(), -1), m_pluginUuid(other.m_pluginUuid), m_studyType(other.m_studyType),
      m_patientId(other.m_patientId), m_instituteId(other.m_instituteId), m_creatorId(other.m_creatorId),
      m_lastModifierId(other.m_lastModifierId), m_documents(other.m_documents), m_files(other.m_files)
{}

StudyEntity::~StudyEntity()
{
    // Has to run here, while the members still exist: the QObject base deletes remaining children
    // only after they are gone.
    reset();
}

void StudyEntity::reset()
{
    m_pluginUuid.clear();
    m_studyType.clear();
    m_patientId = m_creatorId = m_lastModifierId = m_instituteId = -1;
    // Deleting a null pointer does nothing, and each QPointer turns null by itself once its object
    // is gone, so these four need no clearing.
    delete m_patient.data();
    delete m_creator.data();
    delete m_lastModifier.data();
    delete m_institute.data();
    for (Protocol *p : std::as_const(m_protocols))
        p->deleteLater();
    // These are raw pointers, which do not turn null, so the list must not outlive the deletion
    // requested above.
    m_protocols.clear();
    // A copy lists objects its source owns; only our own children are ours to delete.
    for (const QPointer<StudyDocument> &d : std::as_const(m_documents))
        if (d && d->parent() == this)
            delete d.data();
    m_documents.clear();
    for (const QPointer<StudyFile> &f : std::as_const(m_files))
        if (f && f->parent() == this)
            delete f.data();
    m_files.clear();
}

// Fills the four caches with empty objects without reading the database. From then on fetched()
// returns these objects, whatever the ids say.
void StudyEntity::allocate()
{
    m_patient = new Patient(this);
    m_creator = new User(this);
    m_lastModifier = new User(this);
    m_institute = new Institute(this);
}

// Like the setters below, signals even when the value stays the same. The row changes only when
// bindObjectValues() is next used for a save.
void StudyEntity::setPluginUUID(QString v)
{
    m_pluginUuid = v;
    emit pluginUUIDChanged();
}
void StudyEntity::setStudyType(QString v)
{
    m_studyType = v;
    emit studyTypeChanged();
}
void StudyEntity::setPatientId(int v)
{
    m_patientId = v;
    emit patientIdChanged();
}
void StudyEntity::setCreatorId(int v)
{
    m_creatorId = v;
    emit creatorIdChanged();
}
void StudyEntity::setLastModifierId(int v)
{
    m_lastModifierId = v;
    emit lastModifierIdChanged();
}
void StudyEntity::setInstituteId(int v)
{
    m_instituteId = v;
    emit instituteIdChanged();
}
void StudyEntity::setNotes(const QString &v)
{
    m_notes = v;
    emit notesChanged();
}

// Loads a related object when it is first asked for and keeps it as a child of this study. A
// failed load leaves the cache empty, so the next call tries again.
template<typename T>
T *StudyEntity::fetched(QPointer<T> &cache, int id)
{
    // A filled cache wins over the id. With an empty cache, -1 means that there is no such
    // relation, and the null cache is returned without a query.
    if (cache || id == -1)
        return cache;
    T *object = new T(this);
    if (!object->load(id)) {
        delete object;
        return nullptr;
    }
    cache = object;
    return object;
}

// Not const, because the first call may query the database and create a child object. The three
// getters below work the same way.
Patient *StudyEntity::patient()
{
    return fetched(m_patient, m_patientId);
}
User *StudyEntity::creator()
{
    return fetched(m_creator, m_creatorId);
}
User *StudyEntity::lastModifier()
{
    return fetched(m_lastModifier, m_lastModifierId);
}
Institute *StudyEntity::institute()
{
    return fetched(m_institute, m_instituteId);
}

// Unlike fileList(), keeps a null entry for a deleted file, so positions match those in m_files.
QVariantList StudyEntity::filesVariant() const
{
    QVariantList out;
    for (const QPointer<StudyFile> &f : m_files)
        out << QVariant::fromValue(f.data());
    return out;
}

QVariantList StudyEntity::documentsVariant() const
{
    QVariantList out;
    for (const QPointer<StudyDocument> &d : m_documents)
        out << QVariant::fromValue(d.data());
    return out;
}

// Skips entries whose file object is gone, so the result can be shorter than m_files.
QList<StudyFile *> StudyEntity::fileList() const
{
    QList<StudyFile *> out;
    for (const QPointer<StudyFile> &f : m_files)
        if (f)
            out << f.data();
    return out;
}

QList<StudyDocument *> StudyEntity::documentList() const
{
    QList<StudyDocument *> out;
    for (const QPointer<StudyDocument> &d : m_documents)
        if (d)
            out << d.data();
    return out;
}

// Makes a file for this study without listing it; addStudyFile() does that. The file gets the
// study id as it is now, which is -1 while the study has no row.
StudyFile *StudyEntity::createStudyFile(QString filename)
{
    auto *file = new StudyFile(this, filename);
    file->setStudy(this);
    file->setStudyId(id());
    return file;
}

StudyFile *StudyEntity::addStudyFile(QString filename)
{
    StudyFile *file = createStudyFile(filename);
    m_files.append(file);
    emit filesChanged();
    return file;
}

// Leaves the new file as the only one listed. Only the former file objects are deleted here; the
// work on rows and media that removeStudyFile() does is not part of this.
StudyFile *StudyEntity::setFirstFile(QString filename)
{
    for (const QPointer<StudyFile> &f : std::as_const(m_files))
        delete f.data();
    m_files.clear();
    return addStudyFile(filename);
}

void StudyEntity::deleteFileRow(int fileId)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("DELETE from files WHERE id = :file_id"));
    q.bindValue(QStringLiteral(":file_id"), fileId);
    if (!q.exec())
        storage::queryFailed(QStringLiteral("StudyEntity::removeStudyFile"), q);
}

// Deletes the file's row, then its medium if no other row names it, then the list entry. The
// object itself is not deleted. The result is false without write permission, when the medium
// cannot be removed, or for a file that is not listed.
bool StudyEntity::removeStudyFile(StudyFile *file)
{
    qDebug() << "StudyEntity::removeStudyFile()";
    if (!file || !vdx::archive::mayWrite(QStringLiteral("StudyEntity::removeStudyFile")))
        return false;
    bool result = true;
    const QString name = file->computePath();
    const QString path = filePath(name);
    deleteFileRow(file->id());
    // An archive from before a row named a medium only once may hold two
    // rows for one: the medium stays as long as another row names it.
    if (const int others = StudyFile::rowsNamingMedium(id(), name, file->id()); others != 0) {
        // Above 0 another row names the medium, below 0 the count is unknown. Both keep it, as
        // only a certain 0 allows the deletion.
        qDebug().noquote() << "Kept " + path + ": "
                                  + (others > 0
                                         ? QStringLiteral("another media file of the study names it")
                                         : QStringLiteral("the archive cannot tell whether another row names it"));
    } else if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path)) {
        qDebug().noquote() << "Unable to remove " + path + " from filesystem";
        // Only a medium that exists and resists removal counts as a failure; an empty path or an
        // absent medium does not. The file still leaves the list below.
        result = false;
    }
    const qsizetype at = m_files.indexOf(QPointer<StudyFile>(file));
    if (at < 0)
        return false;
    m_files.removeAt(at);
    emit filesChanged();
    return result;
}

StudyFile *StudyEntity::getFileFromId(int fileId) const
{
    for (const QPointer<StudyFile> &f : m_files)
        if (f && f->id() == fileId)
            return f;
    return nullptr;
}

const QDir StudyEntity::getStorageDir() const
{
    return storage::getStudyStorageDir(id());
}

QString StudyEntity::filePath(QString filename)
{
    return vdx::childPath(getStorageDir(), filename);
}

// Looks the id up among the files in memory, so a row that has not been loaded gives an empty
// path.
QString StudyEntity::filePath(int fileId)
{
    StudyFile *file = getFileFromId(fileId);
    return file ? filePath(file->computePath()) : QString();
}

// Empty until the study has a row and at least one live file. The name is not compared with the
// listed files or the disk.
QUrl StudyEntity::fileUrl(QString fname)
{
    if (id() == -1 || fileList().isEmpty())
        return QUrl();
    const QString path = filePath(fname);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QUrl StudyEntity::getStudyDirPath()
{
    if (id() == -1 || fileList().isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(getStorageDir().absolutePath());
}

void StudyEntity::addDocument(StudyDocument *document)
{
    if (!document)
        return;
    // Hands over ownership: reset() deletes only documents whose parent is this study.
    document->setParent(this);
    document->setStudy(this);
    // A document taken out and put back before the next save (a refused
    // save puts it back) stays stored.
    m_removedDocumentIds.removeAll(document->id());
    m_documents.append(document);
    emit documentsChanged();
}

// The document object is not deleted and keeps its parent, so it can be handed to addDocument()
// again.
bool StudyEntity::removeDocument(StudyDocument *document)
{
    if (!document)
        return false;
    const qsizetype at = m_documents.indexOf(QPointer<StudyDocument>(document));
    if (at < 0)
        return false;
    // Its rows, tag links and stream file go with the next successful save,
    // so a refused save loses nothing.
    m_documents.removeAt(at);
    // A document with id -1 has no row to delete. Removing document 12 notes 12 once; adding it
    // again before the save takes 12 off the list.
    if (document->id() != -1 && !m_removedDocumentIds.contains(document->id()))
        m_removedDocumentIds.append(document->id());
    emit documentsChanged();
    return true;
}

// The first match wins. Documents without a row share the id -1, so -1 cannot tell them apart.
StudyDocument *StudyEntity::getDocumentFromId(int docId) const
{
    for (const QPointer<StudyDocument> &d : m_documents)
        if (d && d->id() == docId)
            return d;
    return nullptr;
}

void StudyEntity::addProtocol(Protocol *protocol)
{
    if (!protocol)
        return;
    protocol->setParent(this);
    m_protocols.append(protocol);
}

// Rebuilds the list from the link table. Protocols added with addProtocol() but not yet linked
// drop out of it, so associateProtocols() has to come first. A failed query gives an empty list.
QList<Protocol *> StudyEntity::getProtocols()
{
    m_protocols.clear();
    QSqlQuery q(storage::db());
    q.prepare(
        QStringLiteral("SELECT protocols.id FROM studies_protocols JOIN protocols ON (studies_protocols.protocol_id "
                       "= protocols.id) WHERE studies_protocols.study_id = :id "));
    q.bindValue(QStringLiteral(":id"), id());
    if (!q.exec())
        return m_protocols;
    while (q.next()) {
        const int pid = q.value(0).toInt();
        if (pid == -1)
            continue;
        auto *p = new Protocol(this);
        if (p->load(pid))
            m_protocols.append(p);
        else
            delete p;
    }
    return m_protocols;
}

// Needs the study's row id, so the study must be stored before. Existing links are not looked up:
// a second call sends the same inserts again. A failed insert is reported and the loop goes on.
void StudyEntity::associateProtocols()
{
    for (Protocol *p : std::as_const(m_protocols)) {
        QSqlQuery q(storage::db());
        q.prepare(
            QStringLiteral("INSERT INTO studies_protocols (protocol_id, study_id) VALUES (:protocol_id, :study_id)"));
        // The id comes from a search for the protocol, not from the id the object carries.
        q.bindValue(QStringLiteral(":protocol_id"), Protocol::search(p));
        q.bindValue(QStringLiteral(":study_id"), id());
        if (!q.exec())
            storage::queryFailed(QStringLiteral("StudyEntity::associateProtocolToStudy"), q);
    }
}

QString StudyEntity::computeIdDate() const
{
    return QStringLiteral("S") + getIdDateNumericPart();
}

// The id_vdx and date placeholders are not filled by bindObjectValues() and must be bound by its
// caller.
const QString StudyEntity::getInsertQuery() const
{
    return QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, creator_id, "
                          "last_modifier_id, creation_date, modification_date, notes) VALUES (:id_vdx, :plugin_uuid, "
                          ":study_type, :patient_id, :institute_id, :creator_id, :last_modifier_id, :creation_date, "
                          ":modification_date, :notes)");
}

// Leaves id_vdx out, so an update keeps the value given at the insert.
const QString StudyEntity::getUpdateQuery() const
{
    return QStringLiteral("UPDATE studies SET plugin_uuid = :plugin_uuid, study_type = :study_type, patient_id = "
                          ":patient_id, institute_id = :institute_id, creator_id = :creator_id, last_modifier_id = "
                          ":last_modifier_id, creation_date = :creation_date, modification_date = :modification_date, "
                          "notes = :notes WHERE id = :id");
}

// The column order is a contract with fillObjectValues(), which reads by position: plugin_uuid is
// the fourth column, so index 3. A column added in the middle shifts all later indexes.
const QString StudyEntity::getSelectQuery() const
{
    return QStringLiteral("SELECT id_vdx, creation_date, modification_date, plugin_uuid, study_type, patient_id, "
                          "institute_id, creator_id, last_modifier_id, notes FROM studies WHERE id = :id");
}

const QString StudyEntity::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM studies WHERE id = :id");
}

namespace {
QVariant idOrNull(int id)
{
    // A variant with a type but no value is bound as SQL NULL. So -1 becomes NULL, while 7 and
    // also 0 are stored as they are.
    return id == -1 ? QVariant(QMetaType::fromType<QString>()) : QVariant(id);
}
} // namespace

// Serves both the insert and the update, so each placeholder named here has to appear in both
// queries.
void StudyEntity::bindObjectValues(QSqlQuery &q) const
{
    q.bindValue(QStringLiteral(":plugin_uuid"), m_pluginUuid);
    q.bindValue(QStringLiteral(":study_type"), m_studyType);
    q.bindValue(QStringLiteral(":patient_id"), idOrNull(m_patientId));
    q.bindValue(QStringLiteral(":institute_id"), idOrNull(m_instituteId));
    q.bindValue(QStringLiteral(":creator_id"), idOrNull(m_creatorId));
    q.bindValue(QStringLiteral(":last_modifier_id"), idOrNull(m_lastModifierId));
    q.bindValue(QStringLiteral(":notes"), m_notes);
}

// A missing patient, institute or operator is stored as NULL and read back as
// -1, so that the next save writes NULL again.
void StudyEntity::fillObjectValues(QSqlQuery &q)
{
    // Columns 0 to 2, id_vdx and the two dates, are not read here.
    m_pluginUuid = q.value(3).toString();
    m_studyType = q.value(4).toString();
    m_patientId = vdx::archive::idFromVariant(q.value(5));
    m_instituteId = vdx::archive::idFromVariant(q.value(6));
    m_creatorId = vdx::archive::idFromVariant(q.value(7));
    m_lastModifierId = vdx::archive::idFromVariant(q.value(8));
    m_notes = q.value(9).toString();
    // The signals wait until all fields are set, so a slot that reads several properties sees one
    // whole row and not a mix of old and new.
    emit pluginUUIDChanged();
    emit studyTypeChanged();
    emit filesChanged();
    emit patientIdChanged();
    emit creatorIdChanged();
    emit lastModifierIdChanged();
    emit instituteIdChanged();
    emit documentsChanged();
    emit notesChanged();
}
