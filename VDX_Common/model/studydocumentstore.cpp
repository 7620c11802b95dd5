// Saving and loading a document: its row, preview and file links in one
// transaction, and its document file written atomically.

#include "model/studydocument.h"

#include "model/associationfilters.h"
#include "model/currentoperator.h"
#include "model/previewfilters.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/tag.h"
#include "storage/database.h"
#include "storage/documentfiles.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QSqlQuery>
#include <QtConcurrent>

bool StudyDocument::save(bool preserveDates)
{
    return save(preserveDates, false);
}

bool StudyDocument::save(bool preserveDates, bool keepModifier)
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    if (!auth || !auth->canWriteArchives())
        return false;
    if (m_studyId == -1) {
        if (!m_study)
            return false;
        if (m_study->id() == -1 && !m_study->save(false))
            return false;
        m_studyId = m_study->id();
    }
    if (!keepModifier)
        m_lastModifierId = auth->loggedOperatorId();
    if (m_studyId == -1)
        return false;
    const int before = id();
    switch (writeRowAndFile(preserveDates)) {
    case SaveOutcome::Saved: return true;
    case SaveOutcome::CommittedWithoutFile:
        // The row is stored and its content waits whole beside it; the next
        // load or start puts it in place, so the row keeps its id.
        return false;
    case SaveOutcome::RolledBack: break;
    }
    // A rolled-back insert leaves no row: the next save inserts again.
    if (before == -1 && id() != -1)
        setId(-1);
    return false;
}

// The file is written whole to a temporary name and flushed before the row
// commits; it takes the document file's place only after the commit. Killed
// anywhere, the archive keeps either the old row with the old file or the new
// row with a whole new file that the next start puts in place.
StudyDocument::SaveOutcome StudyDocument::writeRowAndFile(bool preserveDates)
{
    storage::TransactionGuard guard;
    const QDateTime previousStamp = modification_date();
    if (!guard.isActive() || !VDXModel::save(preserveDates))
        return SaveOutcome::RolledBack;
    DocumentsPreviewsQueryFilter::storePreview(id(), getPreview());
    for (StudyFile *f : fileList())
        FilesQueryFilter::keepDocumentFileAssociation(id(), f->id());

    // Only a stamp this save changed tells its commit from an earlier one.
    const QDateTime stamp = modification_date();
    const bool marks = stamp.isValid() && stamp != previousStamp;
    storage::DocumentFileWriter file(m_studyId, id(), marks ? stamp.toMSecsSinceEpoch() : -1);
    if (!file.open()) {
        qDebug().noquote() << "Unable to save data to filesystem: " + file.errorString();
        return SaveOutcome::RolledBack;
    }
    QDataStream out(file.device());
    out << *this;
    if (out.status() != QDataStream::Ok) {
        qDebug() << "Unable to save data to filesystem";
        return SaveOutcome::RolledBack;
    }
    if (!file.seal()) {
        qDebug().noquote() << "Unable to save data to filesystem: " + file.errorString();
        return SaveOutcome::RolledBack;
    }
    if (!guard.commit()) {
        file.discard();
        return SaveOutcome::RolledBack;
    }
    if (!file.publish()) {
        qDebug().noquote() << "Unable to save data to filesystem: " + file.errorString();
        return SaveOutcome::CommittedWithoutFile;
    }
    return SaveOutcome::Saved;
}

bool StudyDocument::load(int rowId)
{
    if (!VDXModel::load(rowId))
        return false;
    // A save killed after its commit left the content beside the row.
    if (!QFile::exists(documentFilePath()))
        storage::finishDocumentWrite(m_studyId, id());
    QFile file(documentFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Unable to read document file " + file.fileName();
        return false;
    }
    QDataStream in(&file);
    in >> *this;
    // Another class, a newer version or a cut file all leave the document
    // without its data, so none of them is a successful load.
    return in.status() == QDataStream::Ok && hasValidData();
}

void StudyDocument::saveStudyDocumentAsync(bool preserveDates)
{
    auto *watcher = new QFutureWatcher<bool>();
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher]() {
        if (watcher->result())
            emit documentSaved(this);
        else {
            qDebug() << "Failed to save StudyDocument.";
            emit documentSaveFailed(this);
        }
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [this, preserveDates]() { return save(preserveDates, false); }));
}

void StudyDocument::loadStudyDocumentAsync(int rowId)
{
    auto *watcher = new QFutureWatcher<bool>();
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher]() {
        emit documentLoaded(this);
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, rowId]() { return load(rowId); }));
}

QString StudyDocument::getTags()
{
    TagsQueryFilter filter;
    QStringList names;
    for (const QVariant &v : filter.getAssociatedTags(QString::number(id())).toList())
        names << v.toMap().value(QStringLiteral("name")).toString();
    return names.join(QLatin1Char(' '));
}

QString StudyDocument::getProtocols()
{
    StudyEntity *s = study();
    if (!s)
        return QString();
    ProtocolsQueryFilter filter;
    QStringList names;
    for (const QVariant &v : filter.getAssociatedProtocols(QString::number(s->id())).toList())
        names << v.toMap().value(QStringLiteral("name")).toString();
    return names.join(QLatin1Char(' '));
}

QVariantList StudyDocument::getAssociatedTags()
{
    TagsQueryFilter filter;
    return filter.getAssociatedTags(QString::number(id())).toList();
}

QList<Tag *> StudyDocument::getDocTags()
{
    m_tags.clear();
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT tags.id FROM documents_tags JOIN tags ON (documents_tags.tag_id = tags.id) WHERE "
                             "documents_tags.document_id = :id "));
    q.bindValue(QStringLiteral(":id"), id());
    if (!q.exec())
        return m_tags;
    while (q.next()) {
        auto *tag = new Tag(this);
        if (tag->load(q.value(0).toInt()))
            m_tags.append(tag);
        else
            delete tag;
    }
    return m_tags;
}

void StudyDocument::addTag(Tag *tag)
{
    if (!tag)
        return;
    tag->setParent(this);
    m_tags.append(tag);
}

void StudyDocument::associateTags()
{
    for (Tag *tag : std::as_const(m_tags)) {
        // System tags have negative ids, -1 among them: whether the tag is
        // stored is told by its row, not by the id.
        QSqlQuery found(storage::db());
        found.prepare(QStringLiteral("SELECT id FROM tags WHERE name = :name"));
        found.bindValue(QStringLiteral(":name"), tag->property("name"));
        if (!found.exec() || !found.next())
            continue;
        const int tagId = found.value(0).toInt();
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (:tag_id, :document_id)"));
        q.bindValue(QStringLiteral(":tag_id"), tagId);
        q.bindValue(QStringLiteral(":document_id"), id());
        if (!q.exec())
            storage::queryFailed(QStringLiteral("StudyDocument::associateTagToDocument"), q);
    }
}
