/*
 * Keeps a document's row values, file links and related objects in memory and supplies the SQL
 * that stores them. bindObjectValues meets the insert and update texts by placeholder name, while
 * fillObjectValues meets the select text by column position. Study, users and files sit in
 * QPointers, so one deleted elsewhere reads as null. The study and the users are loaded on first
 * request as children of the document, and an id of -1 means there is none. Edits announce
 * themselves by signals, whereas setRowIdentity and appendFileSilently emit none.
 */
#include "model/studydocument.h"

#include "model/archiveaccess.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/user.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QDebug>
#include <QSqlQuery>

// A picture that is not a QImage is replaced by a null QImage, so the variant starts with the type
// setPicture accepts.
StudyDocument::StudyDocument(QObject *parent, int id, int studyId, int creatorId, int lastModifierId, QVariant picture,
                             QDateTime creationDate, QDateTime modificationDate, bool selected)
    : VDXModel(parent, id), m_studyId(studyId), m_creatorId(creatorId), m_lastModifierId(lastModifierId),
      m_picture(picture.metaType() == QMetaType::fromType<QImage>() ? picture : QVariant(QImage())),
      m_selected(selected)
{
    const QSignalBlocker block(this);
    set_creation_date(creationDate);
    set_modification_date(modificationDate);
}

StudyDocument::~StudyDocument() = default;

QString StudyDocument::computeIdDate() const
{
    return QStringLiteral("D") + getIdDateNumericPart();
}

const QString StudyDocument::getInsertQuery() const
{
    return QStringLiteral("INSERT INTO documents (study_id, document_type, id_vdx, creator_id, last_modifier_id, "
                          "creation_date, modification_date, notes) VALUES (:study_id, :document_type, :id_vdx, "
                          ":creator_id, :last_modifier_id, :creation_date, :modification_date, :notes)");
}

// id_vdx is left out on purpose of the SET list: an update never changes the identifier written by
// the insert.
const QString StudyDocument::getUpdateQuery() const
{
    return QStringLiteral("UPDATE documents SET study_id = :study_id,document_type = :document_type,creator_id = "
                          ":creator_id,last_modifier_id = :last_modifier_id,creation_date = :creation_date,"
                          "modification_date = :modification_date,notes = :notes WHERE id = :id");
}

const QString StudyDocument::getSelectQuery() const
{
    return QStringLiteral("SELECT id_vdx, creation_date,modification_date,study_id,document_type,creator_id,"
                          "last_modifier_id,notes FROM documents WHERE id = :id ORDER BY modification_date");
}

const QString StudyDocument::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM documents WHERE id = :id");
}

void StudyDocument::bindObjectValues(QSqlQuery &q) const
{
    // Binds a typed SQL NULL for -1, so operator 7 is stored as 7 and a missing one as NULL. The
    // dates, :id and :id_vdx are not bound in this method.
    const auto idOrNull = [](int v) { return v == -1 ? QVariant(QMetaType::fromType<int>()) : QVariant(v); };
    q.bindValue(QStringLiteral(":study_id"), m_studyId);
    q.bindValue(QStringLiteral(":document_type"), getDocumentType());
    q.bindValue(QStringLiteral(":creator_id"), idOrNull(m_creatorId));
    q.bindValue(QStringLiteral(":last_modifier_id"), idOrNull(m_lastModifierId));
    q.bindValue(QStringLiteral(":notes"), m_notes);
}

// A missing operator is NULL in the archive and -1 here, never 0.
void StudyDocument::fillObjectValues(QSqlQuery &q)
{
    // The positions follow getSelectQuery: study_id is 3, creator_id 5, last_modifier_id 6 and
    // notes 7. A column added or moved there shifts these numbers.
    m_studyId = vdx::archive::idFromVariant(q.value(3));
    m_creatorId = vdx::archive::idFromVariant(q.value(5));
    m_lastModifierId = vdx::archive::idFromVariant(q.value(6));
    m_notes = q.value(7).toString();
    emit creatorIdChanged();
    emit lastModifierIdChanged();
    emit notesChanged();
}

void StudyDocument::setRowIdentity(int rowId, int studyId, const QString &idVdx, const QDateTime &created,
                                   const QDateTime &modified)
{
    // Holds back the change signals of all the setters below, so no listener sees a half-filled
    // identity.
    const QSignalBlocker block(this);
    setId(rowId);
    m_studyId = studyId;
    setIdVdx(idVdx);
    set_creation_date(created);
    set_modification_date(modified);
}

QString StudyDocument::documentFilePath() const
{
    // Both ids are needed for the path: row 12 of study 3 is the file "12" in the storage
    // directory of study 3.
    if (m_studyId == -1 || id() == -1)
        return QString();
    return storage::getStudyStorageDir(m_studyId).filePath(QString::number(id()));
}

// Virtual defaults of a document class.
bool StudyDocument::exportToUI()
{
    return true;
}
QString StudyDocument::getPreview()
{
    return tr("<b>Warning!:</b><br>No preview data available for this document type");
}
void StudyDocument::getDocValues(QMap<QString, QVariant> &) {}
QString StudyDocument::exportGetHeaderDocument(char)
{
    // A class without columns of its own answers just the line end, which exportGetHeaderGeneral
    // leaves out.
    return QStringLiteral("\n");
}
QString StudyDocument::exportGetResultsDocument(char)
{
    return QStringLiteral("\n");
}
QString StudyDocument::exportGetDataDocument(char)
{
    return QStringLiteral("\n");
}
QString StudyDocument::getReportTemplateLocation()
{
    return QString();
}
QString StudyDocument::getReportStyleLocation()
{
    return QString();
}
QString StudyDocument::getReportImgLocation()
{
    return QString();
}
bool StudyDocument::fillReport(QMap<QString, QVariant> &, const QDir &)
{
    return true;
}

void StudyDocument::setCreatorId(int v)
{
    // Like the three setters below, this one emits even when the value stays the same.
    m_creatorId = v;
    emit creatorIdChanged();
}
void StudyDocument::setLastModifierId(int v)
{
    m_lastModifierId = v;
    emit lastModifierIdChanged();
}
void StudyDocument::setNotes(const QString &v)
{
    m_notes = v;
    emit notesChanged();
}
void StudyDocument::setSelected(bool v)
{
    m_selected = v;
    emit selectedChanged();
}

void StudyDocument::setPicture(QVariant v)
{
    if (v.metaType() != QMetaType::fromType<QImage>())
        return;
    // An invalid variant, as resetPicture leaves it, counts as a null image too. Null over null is
    // then no change and stays silent, while a non-null image is stored and signalled even if it
    // equals the present one.
    const bool presentNull =
        m_picture.metaType() != QMetaType::fromType<QImage>() || m_picture.value<QImage>().isNull();
    if (v.value<QImage>().isNull() && presentNull)
        return;
    m_picture = v;
    emit pictureChanged();
}

void StudyDocument::resetPicture()
{
    m_picture = QVariant();
}

StudyEntity *StudyDocument::study()
{
    // A failed load is not remembered, so the next call tries again. The same happens once a
    // loaded study has been deleted.
    if (!m_study && m_studyId != -1) {
        auto *s = new StudyEntity(this);
        if (s->load(m_studyId))
            m_study = s;
        else
            delete s;
    }
    return m_study;
}

User *StudyDocument::fetchedUser(QPointer<User> &cache, int userId)
{
    if (cache)
        return cache;
    if (userId == -1)
        return nullptr;
    // The document owns the user it loads; a failed load leaves the cache empty.
    auto *u = new User(this);
    if (!u->load(userId)) {
        delete u;
        return nullptr;
    }
    cache = u;
    return u;
}

User *StudyDocument::creator()
{
    return fetchedUser(m_creator, m_creatorId);
}
User *StudyDocument::lastModifier()
{
    return fetchedUser(m_lastModifier, m_lastModifierId);
}

QVariantList StudyDocument::files() const
{
    // Deleted files stay in as null entries, so the positions match getFile(). With three links
    // and the second deleted, this list has three entries and fileList() two.
    QVariantList out;
    for (const QPointer<StudyFile> &f : m_files)
        out << QVariant::fromValue(f.data());
    return out;
}

QList<StudyFile *> StudyDocument::fileList() const
{
    QList<StudyFile *> out;
    for (const QPointer<StudyFile> &f : m_files)
        if (f)
            out << f.data();
    return out;
}

StudyFile *StudyDocument::getFile(int iFile) const
{
    return iFile >= 0 && iFile < m_files.size() ? m_files.at(iFile).data() : nullptr;
}

void StudyDocument::addFile(StudyFile *file)
{
    m_files.append(file);
    emit filesChanged();
}

bool StudyDocument::removeFile(StudyFile *file)
{
    const qsizetype at = m_files.indexOf(QPointer<StudyFile>(file));
    // A null argument would match the link of an already deleted file, hence the test on the
    // pointer besides the index.
    if (!file || at < 0)
        return false;
    m_files.removeAt(at);
    emit filesChanged();
    return true;
}

QString StudyDocument::filePath(QString filename)
{
    // Reads m_study directly and does not load it: the path stays empty until study() or
    // setStudy() has provided one.
    return m_study ? m_study->filePath(filename) : QString();
}

QUrl StudyDocument::fileUrl(QString fname)
{
    if (id() == -1 || m_files.isEmpty())
        return QUrl();
    const QString path = filePath(fname);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QUrl StudyDocument::fileUrl()
{
    // The first link may belong to a deleted file, so it is tested before computePath() is called
    // on it.
    if (id() == -1 || m_files.isEmpty() || !m_files.first())
        return QUrl();
    const QString name = m_files.first()->computePath();
    return name.isEmpty() ? QUrl() : fileUrl(name);
}

void StudyDocument::setStudy(StudyEntity *study)
{
    // The document takes no ownership of a study handed in here.
    m_study = study;
}

void StudyDocument::appendFileSilently(StudyFile *file)
{
    m_files.append(file);
}
