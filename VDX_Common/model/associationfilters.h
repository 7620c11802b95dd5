#pragma once

#include "model/vdxquerymodel.h"

// The searchable protocol and tag lists, and the operations on the study to
// protocol and document to tag links.

class VDX_COMMON_EXPORT ProtocolsQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit ProtocolsQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QVariant getAssociatedProtocols(const QString &id) const;
    Q_INVOKABLE QVariant getProtocols() const;
    Q_INVOKABLE bool associateProtocolToStudy(const QString &protocolId, const QString &studyId) const;
    Q_INVOKABLE void removeStudyProtocolAssociation(const QString &studyId, const QString &protocolId) const;
    Q_INVOKABLE int countProtocolsForStudy(const QString &studyId) const;

protected:
    QString getPatternClause(const QString &placeholder) override;
};

class VDX_COMMON_EXPORT TagsQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit TagsQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QVariant getAssociatedTags(const QString &document_id) const;
    Q_INVOKABLE void removeAssociatedTags(const QString &documentId) const;
    Q_INVOKABLE void removeDocumentTagAssociation(const QString &documentId, const QString &tagId) const;
    Q_INVOKABLE bool associateTagToDocument(const QString &tagId, const QString &documentId) const;
    Q_INVOKABLE int countTagsForDocument(const QString &documentId) const;
    Q_INVOKABLE QVariant getDocumentTypeTags(const QString &documentType) const;
    // Makes the document's links those of `tagIds`, writing only the
    // difference in one transaction. With `includeCustom` false the links to
    // custom tags (positive ids) are left as they are and only the system
    // tags follow `tagIds`. False, with the old links kept, when the operator
    // may not write archives or a statement fails.
    Q_INVOKABLE bool replaceDocumentTags(const QString &documentId, const QVariantList &tagIds,
                                         bool includeCustom) const;
    // The tag of the archive named `name`, letter case ignored: a map with
    // `id` and `name`, `id` 0 when there is none or the read fails (no tag
    // has id 0: system tags count down from -1, custom tags up from 1).
    Q_INVOKABLE QVariantMap findTagByName(const QString &name) const;

protected:
    QString getPatternClause(const QString &placeholder) override;
};

// The shared search clause of both lists.
QString nameOrDescriptionClause(const QString &placeholder);
