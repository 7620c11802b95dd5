// Saving, removing and loading a study with its files and documents.

#include "model/studyentity.h"

#include "model/archiveaccess.h"
#include "model/associationfilters.h"
#include "model/currentoperator.h"
#include "model/studydocument.h"
#include "model/studydocumentfactory.h"
#include "model/studyfile.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// Without a current operator the answer is no.
bool mayWrite()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canWriteArchives();
}

// -1 stands for no current operator.
int loggedOperator()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth ? auth->loggedOperatorId() : -1;
}

// The keys of the map are the placeholders with their colon. A failure is reported under the given
// context and returned as false, so calls can be chained with && and stop at the first statement
// that fails.
bool execBound(const QString &sql, const QVariantMap &values, const QString &context)
{
    QSqlQuery q(storage::db());
    q.prepare(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) {
        storage::queryFailed(context, q);
        return false;
    }
    return true;
}

} // namespace

// Ordinary saves take this path, which makes the logged operator the last modifier.
bool StudyEntity::save(bool preserveDates)
{
    return save(preserveDates, false);
}

// Works in a fixed order: the study's row, then its files, then the documents taken out of the
// list. False does not always mean that nothing was written: the row may be stored while a file or
// a document failed, and a later save tries those again.
bool StudyEntity::save(bool preserveDates, bool keepModifier)
{
    if (!mayWrite())
        return false;
    // Kept to find out below whether the base save gave the study a new id.
    const int before = id();
    // Set ahead of the base save so that the value is in place when the row is written.
    if (!keepModifier)
        m_lastModifierId = loggedOperator();
    // Files and protocol links need the id of a stored study, so nothing else is tried without the
    // row.
    if (!VDXModel::save(preserveDates))
        return false;
    bool result = true;
    // A changed id marks a first save, for example from -1 to 57. Moving the old folder,
    // renumbering the files and linking protocols happen only then.
    if (id() != before) {
        // A folder left behind by an earlier archive must not mix with this study's files.
        if (QDir(storage::getStorageDir().filePath(QString::number(id()))).exists()
            && !storage::renameExistingStudyStorageDir(id())) {
            qDebug() << "StudyEntity::save: unable to move the stale storage folder of study" << id();
            result = false;
        }
        // Must come before the files are saved: their insert stores the study id, while their
        // update statement does not contain it, so a wrong id would not be corrected by a later
        // save.
        for (StudyFile *f : fileList())
            f->setStudyId(id());
        linkPendingProtocols();
    }
    // One failing file does not stop the others; it only turns the result to false.
    for (StudyFile *f : fileList()) {
        if (!f->save(preserveDates)) {
            qDebug() << "StudyEntity::save: unable to save media file" << f->id();
            result = false;
        }
    }
    // The purge stands on the left so that it runs even when result is already false; the other
    // way round, && would skip it.
    return purgeRemovedDocuments() && result;
}

// A failed link is logged and the study keeps its row: the operator can add
// the protocol again from the study view.
void StudyEntity::linkPendingProtocols()
{
    // Each entry is a map, of which only "id" is used here.
    for (const QVariant &entry : std::as_const(m_pendingProtocols))
        execBound(
            QStringLiteral("INSERT INTO studies_protocols (protocol_id, study_id) VALUES (:protocol_id, :study_id)"),
            {{QStringLiteral(":protocol_id"), entry.toMap().value(QStringLiteral("id")).toString()},
             {QStringLiteral(":study_id"), id()}},
            QStringLiteral("StudyEntity::linkPendingProtocols"));
    // The list is emptied whether or not the links succeeded, and the signal is sent only if there
    // was something to empty.
    if (!m_pendingProtocols.isEmpty()) {
        m_pendingProtocols.clear();
        emit pendingProtocolsChanged();
    }
}

// Only documents that were explicitly taken out of the list are deleted: rows
// first, in one transaction, then their files; a failure keeps the id for the
// next save.
bool StudyEntity::purgeRemovedDocuments()
{
    // The ids that failed are collected in a new list, which then replaces the old one, so the
    // list is not altered while it is walked.
    QList<int> pending;
    for (int docId : std::as_const(m_removedDocumentIds))
        if (!purgeDocument(docId))
            pending.append(docId);
    m_removedDocumentIds = pending;
    return pending.isEmpty();
}

// Deletes the rows of one document and then its stream file. True means that the rows are gone.
bool StudyEntity::purgeDocument(int docId)
{
    storage::TransactionGuard guard;
    // Both ids are bound in each statement, so the id of a document that belongs to another study
    // matches no row.
    const QVariantMap values{{QStringLiteral(":study_id"), id()}, {QStringLiteral(":document_id"), docId}};
    // The rows in the three dependent tables go first because their subselect looks the document
    // up in documents; with that row already deleted they would match nothing. The commit is last
    // in the chain and is reached only if all four deletes succeeded.
    const bool rows =
        guard.isActive()
        && execBound(QStringLiteral("DELETE from documents_tags WHERE document_id = :document_id AND "
                                    "document_id IN (SELECT id FROM documents WHERE study_id = :study_id)"),
                     values, QStringLiteral("StudyEntity::deleteAssociationWithTag"))
        && execBound(QStringLiteral("DELETE from documents_files WHERE document_id = :document_id AND "
                                    "document_id IN (SELECT id FROM documents WHERE study_id = :study_id)"),
                     values, QStringLiteral("StudyEntity::save"))
        && execBound(QStringLiteral("DELETE from documents_previews WHERE document_id = :document_id AND "
                                    "document_id IN (SELECT id FROM documents WHERE study_id = :study_id)"),
                     values, QStringLiteral("StudyEntity::save"))
        && execBound(QStringLiteral("DELETE from documents WHERE study_id = :study_id AND id = :document_id"), values,
                     QStringLiteral("StudyEntity::save"))
        && guard.commit();
    // The file is left alone while its row may still exist.
    if (!rows)
        return false;
    // The rows are gone, so the document is: a stream file left behind
    // is only logged (nothing reads a file without its row).
    QFile file(getStorageDir().filePath(QString::number(docId)));
    if (file.exists() && !file.remove())
        qDebug().noquote() << "Unable to remove " + file.fileName() + ": " + file.errorString();
    return true;
}

// Puts an already stored document in the place of another one of this study and deletes the former
// one's rows. Both ids must be valid and different, and the new document must carry this study's
// id. The study becomes the parent of the new document.
bool StudyEntity::replaceStoredDocument(int formerId, StudyDocument *document)
{
    if (!mayWrite() || id() < 0 || formerId < 0 || !document || document->id() < 0 || document->id() == formerId
        || document->studyId() != id())
        return false;
    bool changed = false;
    // Walks backwards so that removeAt() does not shift entries still to be visited. The former
    // object only leaves the list here; it is not deleted.
    for (qsizetype i = m_documents.size() - 1; i >= 0; --i) {
        StudyDocument *d = m_documents.at(i);
        if (d && d != document && d->id() == formerId) {
            m_documents.removeAt(i);
            changed = true;
        }
    }
    // A document that is already listed is not added twice.
    if (!m_documents.contains(QPointer<StudyDocument>(document))) {
        document->setParent(this);
        document->setStudy(this);
        m_documents.append(document);
        changed = true;
    }
    // Listeners hear of the new list before the former rows are deleted.
    if (changed)
        emit documentsChanged();
    // Any earlier request for this id is dropped first, so that after a failed purge the id is in
    // the list exactly once and the next save tries again.
    m_removedDocumentIds.removeAll(formerId);
    if (purgeDocument(formerId))
        return true;
    m_removedDocumentIds.append(formerId);
    return false;
}

// Deletes the rows in one transaction first, and only after the commit the loaded document objects
// and the storage folder, which no rollback could bring back.
bool StudyEntity::remove()
{
    if (!mayWrite() || id() < 0)
        return false;
    // Copied because the base remove clears id(), while the folder name and the restore after a
    // failed commit still need it.
    const int studyId = id();
    const QVariantMap values{{QStringLiteral(":study_id"), studyId}};
    // The tables for tags, file links and previews are reached through documents, so their rows
    // must go before the documents themselves.
    const QString sub = QStringLiteral("(SELECT id FROM documents WHERE study_id = :study_id)");
    {
        // Every row of the study goes in one transaction, also rows of
        // documents and files that were never loaded into this object.
        storage::TransactionGuard guard;
        if (!guard.isActive())
            return false;
        const bool rows = execBound(QStringLiteral("DELETE from documents_tags WHERE document_id IN ") + sub, values,
                                    QStringLiteral("StudyEntity::deleteAssociationWithTag"))
                          && execBound(QStringLiteral("DELETE from documents_files WHERE document_id IN ") + sub,
                                       values, QStringLiteral("StudyEntity::remove"))
                          && execBound(QStringLiteral("DELETE from documents_previews WHERE document_id IN ") + sub,
                                       values, QStringLiteral("StudyEntity::remove"))
                          && execBound(QStringLiteral("DELETE from documents WHERE study_id = :study_id"), values,
                                       QStringLiteral("StudyEntity::remove"))
                          && execBound(QStringLiteral("DELETE from files WHERE study_id = :study_id"), values,
                                       QStringLiteral("StudyEntity::removeStudyFile"))
                          && execBound(QStringLiteral("DELETE from studies_protocols WHERE study_id = :study_id"),
                                       values, QStringLiteral("StudyEntity::deleteAssociationWithProtocol"));
        // The study's own row goes last, after the rows that refer to it.
        if (!rows || !VDXModel::remove())
            return false;
        if (!guard.commit()) {
            // The base remove already cleared the id of a row that stays.
            setId(studyId);
            return false;
        }
    }
    // An entry whose object is already gone is null, and deleting null does nothing.
    for (const QPointer<StudyDocument> &d : std::as_const(m_documents))
        delete d.data();
    m_documents.clear();
    m_removedDocumentIds.clear();
    bool result = true;
    // From here the study is gone from the database. A folder that can't be removed gives false,
    // but the rows do not come back.
    QDir folder(storage::getStorageDir().filePath(QString::number(studyId)));
    if (folder.exists() && !folder.removeRecursively()) {
        qDebug() << "Unable to remove all storage files for the study!";
        result = false;
    }
    emit documentsChanged();
    emit filesChanged();
    return result;
}

// Loads the study's row, then documents, files and the links between them. The links come last
// because they join objects from both lists. Each step runs only if the one before it returned
// true.
bool StudyEntity::loadWithFactory(QObject *object, int studyId)
{
    // Checked before anything is loaded, so without a plug-in the study keeps its present content.
    const vdx::StudyDocumentFactory *plugin = vdx::studyDocumentFactory(object);
    if (!plugin) {
        qDebug() << "StudyEntity::loadWithFactory: no plug-in given";
        return false;
    }
    if (!VDXModel::load(studyId))
        return false;
    // The removals noted so far belong to the former content; kept, they would be carried out by
    // the next save.
    m_removedDocumentIds.clear();
    return loadDocuments(plugin) && loadFiles() && loadDocumentFileLinks();
}

bool StudyEntity::loadDocuments(const vdx::StudyDocumentFactory *plugin)
{
    // The query runs before the old list is cleared, so a failed query leaves the documents as
    // they were.
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT id, id_vdx, creation_date, modification_date, document_type FROM documents WHERE "
                             "study_id = :study_id"));
    q.bindValue(QStringLiteral(":study_id"), id());
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("StudyEntity::loadWithFactory - retrieving documents"), q);
        return false;
    }
    // Only documents still parented to this study are deleted; others are just dropped from the
    // list.
    for (const QPointer<StudyDocument> &d : std::as_const(m_documents))
        if (d && d->parent() == this)
            delete d.data();
    m_documents.clear();
    bool result = true;
    while (q.next()) {
        StudyDocument *doc = plugin->createPluginStudyDocument(q.value(4).toString());
        if (!doc) {
            // Left out rather than guessed: the row stays for a plug-in that knows it.
            qDebug().noquote() << "StudyEntity::loadWithFactory: unknown document type " + q.value(4).toString();
            result = false;
            // The remaining rows are still loaded, although the result is now false.
            continue;
        }
        doc->setParent(this);
        QDateTime created = q.value(2).toDateTime();
        QDateTime modified = q.value(3).toDateTime();
        // Only marks the stored clock reading as UTC and does not convert it: 12:00 stays 12:00.
        created.setTimeSpec(Qt::UTC);
        modified.setTimeSpec(Qt::UTC);
        doc->setRowIdentity(q.value(0).toInt(), id(), q.value(1).toString(), created, modified);
        doc->setStudy(this);
        m_documents.append(doc);
    }
    emit documentsChanged();
    return result;
}

// Replaces the list of files with one object for each row of the study. As with the documents, a
// failed query leaves the old list in place.
bool StudyEntity::loadFiles()
{
    QSqlQuery q(storage::db());
    // Columns 0 to 3 identify the row. From column 4 on, the order must be the one fillFromRow()
    // reads.
    q.prepare(QStringLiteral(
        "SELECT id, id_vdx, creation_date, modification_date, name_prefix, ext, cal_line_start_point, "
        "cal_line_end_point, cal_line_length, cal_line_value, doppler_enabled, doppler_x_start_point, "
        "doppler_x_end_point, doppler_x_length, doppler_x_value, doppler_y_start_point, doppler_y_end_point, "
        "doppler_y_length, doppler_y_value, doppler_roi_pos,  doppler_roi_size,  doppler_sensitivity,  "
        "doppler_zero_line FROM files WHERE study_id = :study_id"));
    q.bindValue(QStringLiteral(":study_id"), id());
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("StudyEntity::loadWithFactory - retrieving files"), q);
        return false;
    }
    for (const QPointer<StudyFile> &f : std::as_const(m_files))
        delete f.data();
    m_files.clear();
    while (q.next()) {
        auto *file = new StudyFile(this, QString());
        QDateTime created = q.value(2).toDateTime();
        QDateTime modified = q.value(3).toDateTime();
        created.setTimeSpec(Qt::UTC);
        modified.setTimeSpec(Qt::UTC);
        file->setRowIdentity(q.value(0).toInt(), q.value(1).toString(), created, modified);
        file->fillFromRow(q, 4);
        {
            // setStudyId() emits a signal, which is held back because loading is not an edit.
            // Listeners get a single filesChanged() once the list is complete.
            const QSignalBlocker block(file);
            file->setStudyId(id());
        }
        file->setStudy(this);
        m_files.append(file);
    }
    emit filesChanged();
    return true;
}

// Needs both lists loaded, since it looks up each linked file by id among the files of this study.
bool StudyEntity::loadDocumentFileLinks()
{
    for (StudyDocument *doc : documentList()) {
        // Cleared first so that a repeated call does not list a file twice.
        doc->clearFilesSilently();
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("SELECT file_id FROM documents_files WHERE document_id = :document_id"));
        q.bindValue(QStringLiteral(":document_id"), doc->id());
        if (!q.exec()) {
            storage::queryFailed(
                QStringLiteral("StudyEntity::loadWithFactory - retrieving document/files associations"), q);
            return false;
        }
        // A link to a file that this study does not hold is passed over.
        while (q.next())
            if (StudyFile *file = getFileFromId(q.value(0).toInt()))
                doc->appendFileSilently(file);
    }
    return true;
}

// Makes a second document of the same type from the stored row of docId, with the same files and
// tags. False can also mean that the copy was stored but a tag could not be added.
bool StudyEntity::duplicateDoc(QObject *object, int docId)
{
    if (!vdx::archive::mayWrite(QStringLiteral("StudyEntity::duplicateDoc")))
        return false;
    const vdx::StudyDocumentFactory *plugin = vdx::studyDocumentFactory(object);
    StudyDocument *source = getDocumentFromId(docId);
    if (!plugin || !source)
        return false;
    StudyDocument *copy = plugin->createPluginStudyDocument(source->getDocumentType());
    if (!copy)
        return false;
    // Loaded before it joins the list, so that a failure never marks the
    // source's row for deletion.
    if (!copy->load(docId)) {
        delete copy;
        return false;
    }
    // After the load the copy carries the source's identity. Id -1 makes it a document without a
    // row, and it gets an id_vdx of its own; the dates stay those of the source.
    copy->setRowIdentity(-1, id(), VDXModel::getAvailableID(QStringLiteral("documents"), source->getIdDate()),
                         copy->creation_date(), copy->modification_date());
    addDocument(copy);
    // The copy refers to the same file objects; no media are duplicated.
    for (StudyFile *f : source->fileList())
        copy->appendFileSilently(f);
    // If either save fails, the copy is taken off the list before it is deleted.
    if (!save(false) || !copy->save(false)) {
        removeDocument(copy);
        delete copy;
        return false;
    }
    // Tags are linked by document id, which the copy has only after it was saved.
    TagsQueryFilter tags;
    const QVariantList links = tags.getAssociatedTags(QString::number(source->id())).toList();
    bool result = true;
    // The call stands left of && so that each tag is tried even after one has failed.
    for (const QVariant &link : links)
        result = tags.associateTagToDocument(link.toMap().value(QStringLiteral("id")).toString(),
                                             QString::number(copy->id()))
                 && result;
    return result;
}
