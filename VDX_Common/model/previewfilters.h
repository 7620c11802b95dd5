#pragma once

#include "model/vdxquerymodel.h"

// The stored preview of each analysis document.
class VDX_COMMON_EXPORT DocumentsPreviewsQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit DocumentsPreviewsQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QString getPreview(int document_id) const;
    Q_INVOKABLE static bool addPreview(int document_id, const QString &preview);
    // True only when a stored preview was replaced.
    Q_INVOKABLE static bool updatePreview(int document_id, const QString &preview);
    Q_INVOKABLE static bool removePreview(int document_id);
    // The document's save: the preview row is written whether or not one is
    // there already, so that an ordinary second save logs no failure.
    static bool storePreview(int document_id, const QString &preview);
};

// The links between documents and the media files of their study.
class VDX_COMMON_EXPORT FilesQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit FilesQueryFilter(QObject *parent = nullptr);
    // "<file id>-<file name prefix>" per linked file.
    Q_INVOKABLE QVariant getAssociatedFiles(int documentId) const;
    // "<document id>-<document identifier>" per linked document.
    Q_INVOKABLE QVariant getAssociatedDocuments(int fileId) const;
    Q_INVOKABLE static bool createDocumentFileAssociation(int documentId, int fileId);
    Q_INVOKABLE void removeDocumentFileAssociation(int documentId, int fileId) const;
    Q_INVOKABLE int countFilesForDocument(int documentId) const;
    // The document's save: an existing link stays as it is (its usage too)
    // and is no failure.
    static bool keepDocumentFileAssociation(int documentId, int fileId);
};
