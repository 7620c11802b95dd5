/*
 * Gives list models over the document previews and the files, together with the statements that
 * read and change the previews and the document-file links. Changes go through one helper that
 * tests the write right and runs the statement, except the preview update, which has to know how
 * many rows it changed. Reads test the read right and answer with an empty value or -1 when it is
 * missing. Two pairs of methods differ in how they meet an existing row: the plain inserts expect
 * none, while the ones meant for a document's save accept it.
 */
#include "model/previewfilters.h"

#include "model/archiveaccess.h"
#include "storage/database.h"

#include <QSqlQuery>

using namespace vdx::archive;

namespace {

// True means that the statement ran, not that a row changed: a DELETE that matches nothing
// succeeds too.
bool write(const QString &sql, Bindings values, const QString &context)
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    return run(q, sql, values, context);
}

// Lists the rows of a two-column select as text, so id 12 with "scan" becomes "12-scan". The
// select must give the id first and the text second.
QVariant idAndText(const QString &sql, Bindings values, const QString &context)
{
    QStringList list;
    QSqlQuery q(storage::db());
    // The right is tested first, so without it the statement is not run. Both failures give an
    // empty list, just as a select without rows does.
    if (!mayRead() || !run(q, sql, values, context))
        return list;
    while (q.next())
        list << QString::number(idFromVariant(q.value(0))) + QLatin1Char('-') + q.value(1).toString();
    return list;
}

} // namespace

DocumentsPreviewsQueryFilter::DocumentsPreviewsQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT * FROM documents_previews"));
    clear();
}

// A missing right, a failed query and a document without a preview all give an empty text, so the
// caller cannot tell them apart.
QString DocumentsPreviewsQueryFilter::getPreview(int document_id) const
{
    if (!mayRead())
        return QString();
    QSqlQuery q(storage::db());
    if (!run(q,
             QStringLiteral("SELECT documents_previews.preview FROM documents_previews WHERE "
                            "documents_previews.document_id = :id "),
             {{":id", document_id}}, QStringLiteral("DocumentsPreviewsQueryFilter::getPreview()")))
        return QString();
    // A query stands before its first row after running, so next() is needed before value() and
    // also tells whether there is a row.
    return q.next() ? q.value(0).toString() : QString();
}

bool DocumentsPreviewsQueryFilter::addPreview(int document_id, const QString &preview)
{
    // A plain insert, for a document without a preview row. Where one may exist, storePreview is
    // the method to use.
    return write(
        QStringLiteral("INSERT INTO documents_previews (document_id, preview) VALUES (:document_id, :preview)"),
        {{":document_id", document_id}, {":preview", preview}},
        QStringLiteral("DocumentsPreviewsQueryFilter::addPreview()"));
}

bool DocumentsPreviewsQueryFilter::updatePreview(int document_id, const QString &preview)
{
    // Tested here because the statement goes through changedRows and not through write(), which
    // holds the check for the other changes.
    if (!mayWrite())
        return false;
    // A preview that replaced nothing was not stored: say so, so that the
    // document's save does not report a preview it never wrote.
    return changedRows(
               QStringLiteral("UPDATE documents_previews SET preview = :preview WHERE document_id = :document_id"),
               {{":preview", preview}, {":document_id", document_id}},
               QStringLiteral("DocumentsPreviewsQueryFilter::updatePreview()"))
           == 1;
}

// The preview table is referred to by nothing, so replacing its row deletes
// nothing else.
bool DocumentsPreviewsQueryFilter::storePreview(int document_id, const QString &preview)
{
    // On a key conflict SQLite deletes the old row and inserts the new one. A column not named in
    // this statement would therefore fall back to its default and not keep its old value.
    return write(QStringLiteral("INSERT OR REPLACE INTO documents_previews (document_id, preview) VALUES "
                                "(:document_id, :preview)"),
                 {{":document_id", document_id}, {":preview", preview}},
                 QStringLiteral("DocumentsPreviewsQueryFilter::storePreview()"));
}

bool DocumentsPreviewsQueryFilter::removePreview(int document_id)
{
    // Removing a preview that is not there also returns true.
    return write(QStringLiteral("DELETE FROM documents_previews WHERE (document_id = :document_id)"),
                 {{":document_id", document_id}}, QStringLiteral("DocumentsPreviewsQueryFilter::removePreview()"));
}

FilesQueryFilter::FilesQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT * FROM files"));
    clear();
}

QVariant FilesQueryFilter::getAssociatedFiles(int documentId) const
{
    // The inner join leaves out links whose file row does not exist.
    return idAndText(QStringLiteral("SELECT files.id, files.name_prefix FROM documents_files JOIN files ON "
                                    "(documents_files.file_id = files.id) WHERE documents_files.document_id = "
                                    ":document_id"),
                     {{":document_id", documentId}}, QStringLiteral("FilesQueryFilter::getAssociatedFiles()"));
}

QVariant FilesQueryFilter::getAssociatedDocuments(int fileId) const
{
    // The same link table read from the other side, with the document's identifier as the text.
    return idAndText(QStringLiteral("SELECT documents.id, documents.id_vdx FROM documents_files JOIN documents ON "
                                    "(documents_files.document_id = documents.id) WHERE documents_files.file_id = "
                                    ":file_id"),
                     {{":file_id", fileId}}, QStringLiteral("FilesQueryFilter::getAssociatedDocuments()"));
}

bool FilesQueryFilter::createDocumentFileAssociation(int documentId, int fileId)
{
    // A plain insert, for a link that does not exist yet; keepDocumentFileAssociation also accepts
    // one that does.
    return write(QStringLiteral("INSERT INTO documents_files ( document_id,  file_id) VALUES (:document_id, :file_id)"),
                 {{":document_id", documentId}, {":file_id", fileId}},
                 QStringLiteral("FilesQueryFilter::createDocumentFileAssociation()"));
}

bool FilesQueryFilter::keepDocumentFileAssociation(int documentId, int fileId)
{
    // IGNORE skips the insert on a duplicate key and leaves the stored row alone. REPLACE would
    // write it anew and lose the columns not named here.
    return write(QStringLiteral("INSERT OR IGNORE INTO documents_files (document_id, file_id) VALUES "
                                "(:document_id, :file_id)"),
                 {{":document_id", documentId}, {":file_id", fileId}},
                 QStringLiteral("FilesQueryFilter::keepDocumentFileAssociation()"));
}

void FilesQueryFilter::removeDocumentFileAssociation(int documentId, int fileId) const
{
    // Names the link table alone, so the document and the file rows are not addressed. The result
    // of write() is not passed on.
    write(QStringLiteral("DELETE FROM documents_files WHERE (file_id = :file_id AND document_id = :document_id)"),
          {{":file_id", fileId}, {":document_id", documentId}},
          QStringLiteral("FilesQueryFilter::removeDocumentFileAssociation()"));
}

int FilesQueryFilter::countFilesForDocument(int documentId) const
{
    // -1 marks the missing right, while 0 is a document without files.
    if (!mayRead())
        return -1;
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents_files WHERE document_id = :document_id"),
                     {{":document_id", documentId}}, QStringLiteral("FilesQueryFilter::countFilesForDocument()"));
}
