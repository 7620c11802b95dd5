/*
 * Reads and edits the links between studies and protocols and between documents and tags, next to
 * the searchable lists of both. Public methods mostly supply SQL and bindings to the local
 * helpers, which check the operator's rights before touching the database. Reads answer an empty
 * list or -1 when refused or failed, and writes answer false. replaceDocumentTags() stands apart:
 * it compares the wanted links with the stored ones and applies the difference inside one
 * transaction. Tag ids carry meaning, with negative ones marking system tags.
 */
#include "model/associationfilters.h"

#include "model/archiveaccess.h"
#include "storage/database.h"

#include <QDebug>
#include <QSet>
#include <QSqlQuery>

using namespace vdx::archive;

namespace {

// Tells tagList() how to fill the "system" flag: from the sign of the id, or true for each row.
enum class TagRows { ByIdSign, AllSystem };

// Refusal, failure and no rows all look the same to the caller: an empty list. Ids are handed out
// as strings here, whereas tagList() gives integers.
QVariant protocolList(const QString &sql, Bindings values, const QString &context)
{
    QVariantList list;
    QSqlQuery q(storage::db());
    if (!mayRead() || !run(q, sql, values, context))
        return list;
    while (q.next())
        list << QVariantMap{{QStringLiteral("id"), q.value(0).toString()},
                            {QStringLiteral("name"), q.value(1).toString()}};
    return list;
}

QVariant tagList(const QString &sql, Bindings values, const QString &context, TagRows kind)
{
    QVariantList list;
    QSqlQuery q(storage::db());
    if (!mayRead() || !run(q, sql, values, context))
        return list;
    while (q.next()) {
        // An integer is needed for the sign test below: under ByIdSign, -4 is a system tag and 4 a
        // custom one.
        const int id = idFromVariant(q.value(0));
        list << QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), q.value(1).toString()},
                            {QStringLiteral("system"), kind == TagRows::AllSystem || id < 0}};
    }
    return list;
}

// True means that the statement ran, not that a row changed: deleting a link that does not exist
// succeeds too.
bool write(const QString &sql, Bindings values, const QString &context)
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    return run(q, sql, values, context);
}

// -1 keeps a refused or failed count apart from a real count of 0.
int readCount(const QString &sql, Bindings values, const QString &context)
{
    return mayRead() ? scalarInt(sql, values, context) : -1;
}

} // namespace

// Both %1 places receive the same text. It enters the SQL as it stands, so p has to be a complete
// SQL expression, with any wildcards in its value escaped by a backslash.
QString nameOrDescriptionClause(const QString &p)
{
    return QStringLiteral("(name LIKE %1 ESCAPE '\\' OR description LIKE %1 ESCAPE '\\')").arg(p);
}

ProtocolsQueryFilter::ProtocolsQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT * FROM protocols"));
    clear();
}

QString ProtocolsQueryFilter::getPatternClause(const QString &p)
{
    return nameOrDescriptionClause(p);
}

// The inner join leaves out links whose protocol row does not exist, whereas
// countProtocolsForStudy() counts the link rows alone.
QVariant ProtocolsQueryFilter::getAssociatedProtocols(const QString &id) const
{
    return protocolList(QStringLiteral("SELECT protocols.id, protocols.name FROM studies_protocols JOIN protocols ON "
                                       "(studies_protocols.protocol_id = protocols.id) WHERE "
                                       "studies_protocols.study_id = :id "),
                        {{":id", id}}, QStringLiteral("ProtocolsQueryFilter::getAssociatedProtocols()"));
}

// No order is requested, so callers must not rely on the sequence of the rows.
QVariant ProtocolsQueryFilter::getProtocols() const
{
    return protocolList(QStringLiteral("SELECT protocols.id, protocols.name FROM protocols"), {},
                        QStringLiteral("ProtocolsQueryFilter::getProtocols()"));
}

bool ProtocolsQueryFilter::associateProtocolToStudy(const QString &protocolId, const QString &studyId) const
{
    return write(
        QStringLiteral("INSERT INTO studies_protocols (protocol_id, study_id) VALUES (:protocol_id, :study_id)"),
        {{":protocol_id", protocolId}, {":study_id", studyId}},
        QStringLiteral("ProtocolsQueryFilter::associateProtocolToStudy()"));
}

void ProtocolsQueryFilter::removeStudyProtocolAssociation(const QString &studyId, const QString &protocolId) const
{
    write(QStringLiteral("DELETE FROM studies_protocols WHERE (protocol_id = :protocol_id AND study_id = :study_id)"),
          {{":protocol_id", protocolId}, {":study_id", studyId}},
          QStringLiteral("ProtocolsQueryFilter::removeStudyProtocolAssociation()"));
}

int ProtocolsQueryFilter::countProtocolsForStudy(const QString &studyId) const
{
    return readCount(QStringLiteral("SELECT COUNT(*) FROM studies_protocols WHERE study_id = :study_id"),
                     {{":study_id", studyId}}, QStringLiteral("ProtocolsQueryFilter::countProtocolsForStudy()"));
}

TagsQueryFilter::TagsQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT * FROM tags"));
    clear();
}

QString TagsQueryFilter::getPatternClause(const QString &p)
{
    return nameOrDescriptionClause(p);
}

QVariant TagsQueryFilter::getAssociatedTags(const QString &document_id) const
{
    return tagList(QStringLiteral("SELECT tags.id, tags.name FROM documents_tags JOIN tags ON (documents_tags.tag_id = "
                                  "tags.id) WHERE documents_tags.document_id = :id "),
                   {{":id", document_id}}, QStringLiteral("TagsQueryFilter::getAssociatedTags()"), TagRows::ByIdSign);
}

// Drops system and custom links alike; replaceDocumentTags() can spare the custom ones.
void TagsQueryFilter::removeAssociatedTags(const QString &documentId) const
{
    write(QStringLiteral("DELETE FROM documents_tags WHERE (document_id = :document_id)"),
          {{":document_id", documentId}}, QStringLiteral("TagsQueryFilter::removeAssociatedTags()"));
}

void TagsQueryFilter::removeDocumentTagAssociation(const QString &documentId, const QString &tagId) const
{
    write(QStringLiteral("DELETE FROM documents_tags WHERE (tag_id = :tag_id AND document_id = :document_id)"),
          {{":tag_id", tagId}, {":document_id", documentId}},
          QStringLiteral("TagsQueryFilter::removeDocumentTagAssociation()"));
}

bool TagsQueryFilter::associateTagToDocument(const QString &tagId, const QString &documentId) const
{
    return write(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (:tag_id, :document_id)"),
                 {{":tag_id", tagId}, {":document_id", documentId}},
                 QStringLiteral("TagsQueryFilter::associateTagToDocument()"));
}

int TagsQueryFilter::countTagsForDocument(const QString &documentId) const
{
    return readCount(QStringLiteral("SELECT COUNT(*) FROM documents_tags WHERE document_id = :document_id"),
                     {{":document_id", documentId}}, QStringLiteral("TagsQueryFilter::countTagsForDocument()"));
}

// The tags tied to a document type are reported as system tags whatever the sign of their id.
QVariant TagsQueryFilter::getDocumentTypeTags(const QString &documentType) const
{
    return tagList(QStringLiteral("SELECT tags.id, tags.name FROM systemtags_doctypes JOIN tags ON "
                                  "(systemtags_doctypes.systag_id = tags.id) WHERE systemtags_doctypes.doctype = "
                                  ":doc_type "),
                   {{":doc_type", documentType}}, QStringLiteral("TagsQueryFilter::getDocumentTypeTags()"),
                   TagRows::AllSystem);
}

// Makes the document's links equal to tagIds while leaving untouched what it does not manage. With
// stored links -1, 3, 5 and wanted 3, 7, 7, a call with includeCustom deletes -1 and 5 and inserts
// 7. Without it, only -1 is deleted: 3 and 5 stay, and 7 is ignored.
bool TagsQueryFilter::replaceDocumentTags(const QString &documentId, const QVariantList &tagIds,
                                          bool includeCustom) const
{
    if (!mayWrite())
        return false;
    // Applied to wanted and stored ids alike; filtering only one side would delete or add custom
    // links in a call meant for system tags.
    const auto managed = [includeCustom](int id) { return includeCustom || id < 0; };
    QList<int> wanted;
    for (const QVariant &v : tagIds) {
        bool ok = false;
        const int id = v.toInt(&ok);
        // 0 is what findTagByName() answers for an unknown name. One such entry refuses the whole
        // call before anything is written, so a bad list cannot wipe existing links.
        if (!ok || id == 0) {
            qWarning() << "TagsQueryFilter::replaceDocumentTags(): no tag id:" << v << "- links of document"
                       << documentId << "left as they were";
            return false;
        }
        // Repeated ids are dropped, or the insert loop would add the same link twice.
        if (managed(id) && !wanted.contains(id))
            wanted << id;
    }

    // Opened only after the list has been checked; the stored links are then read and changed
    // under the same guard.
    storage::TransactionGuard guard;
    if (!guard.isActive()) {
        qWarning() << "TagsQueryFilter::replaceDocumentTags(): no transaction for document" << documentId;
        return false;
    }
    QSet<int> existing;
    {
        // The inner block ends this query before the writes start.
        QSqlQuery q(storage::db());
        if (!run(q, QStringLiteral("SELECT tag_id FROM documents_tags WHERE document_id = :id"), {{":id", documentId}},
                 QStringLiteral("TagsQueryFilter::replaceDocumentTags()")))
            return false;
        while (q.next())
            existing.insert(idFromVariant(q.value(0)));
    }
    // Links that are both stored and wanted are skipped here and in the insert loop, so their rows
    // are not rewritten.
    for (int id : std::as_const(existing)) {
        if (!managed(id) || wanted.contains(id))
            continue;
        QSqlQuery q(storage::db());
        if (!run(q, QStringLiteral("DELETE FROM documents_tags WHERE document_id = :document_id AND tag_id = :tag_id"),
                 {{":document_id", documentId}, {":tag_id", id}},
                 QStringLiteral("TagsQueryFilter::replaceDocumentTags()")))
            return false;
    }
    for (int id : std::as_const(wanted)) {
        if (existing.contains(id))
            continue;
        QSqlQuery q(storage::db());
        if (!run(q, QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (:tag_id, :document_id)"),
                 {{":tag_id", id}, {":document_id", documentId}},
                 QStringLiteral("TagsQueryFilter::replaceDocumentTags()")))
            return false;
    }
    // Success is reported only once the commit has gone through; the early returns above leave
    // without committing.
    return guard.commit();
}

// Finds a tag by exact name or regardless of case. The exact comparison also catches names that
// SQL lower() and Qt's toLower() fold differently. Among several matches the lowest id wins, so
// system tag -4 comes before custom tag 9, even if the latter is the exact match.
QVariantMap TagsQueryFilter::findTagByName(const QString &name) const
{
    // Id 0 with an empty name stands for no match, and also for a refused or failed read.
    QVariantMap found{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QString()}};
    QSqlQuery q(storage::db());
    if (!mayRead()
        || !run(q,
                QStringLiteral("SELECT id, name FROM tags WHERE name = :exact OR lower(name) = :lowered "
                               "ORDER BY id LIMIT 1"),
                {{":exact", name}, {":lowered", name.toLower()}}, QStringLiteral("TagsQueryFilter::findTagByName()")))
        return found;
    if (q.next()) {
        found[QStringLiteral("id")] = idFromVariant(q.value(0));
        found[QStringLiteral("name")] = q.value(1).toString();
    }
    return found;
}
