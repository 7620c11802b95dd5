#pragma once

#include "model/vdxmodel.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Institute;
class Patient;
class Protocol;
class StudyDocument;
class StudyFile;
class User;
namespace vdx {
class StudyDocumentFactory;
}

// One examination of one patient made with one analysis plug-in: the
// studies row, its media files and analysis documents in memory, and its
// storage folder "<data root>/storage/<id>".
class VDX_COMMON_EXPORT StudyEntity : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("model/patient.h")
    Q_MOC_INCLUDE("model/user.h")
    Q_MOC_INCLUDE("model/institute.h")
    Q_PROPERTY(QString plugin_uuid READ pluginUUID WRITE setPluginUUID NOTIFY pluginUUIDChanged STORED true FINAL)
    Q_PROPERTY(QString study_type READ studyType WRITE setStudyType NOTIFY studyTypeChanged STORED true FINAL)
    Q_PROPERTY(int patient_id READ patientId WRITE setPatientId NOTIFY patientIdChanged STORED true FINAL)
    Q_PROPERTY(int creator_id READ creatorId WRITE setCreatorId NOTIFY creatorIdChanged STORED true FINAL)
    Q_PROPERTY(
        int last_modifier_id READ lastModifierId WRITE setLastModifierId NOTIFY lastModifierIdChanged STORED true FINAL)
    Q_PROPERTY(int institute_id READ instituteId WRITE setInstituteId NOTIFY instituteIdChanged STORED true FINAL)
    Q_PROPERTY(QVariantList files READ filesVariant NOTIFY filesChanged STORED false FINAL)
    Q_PROPERTY(QVariantList documents READ documentsVariant NOTIFY documentsChanged STORED false FINAL)
    Q_PROPERTY(Patient *patient READ patient NOTIFY patientChanged STORED false)
    Q_PROPERTY(User *creator READ creator NOTIFY creatorChanged STORED false)
    Q_PROPERTY(User *lastModifier READ lastModifier NOTIFY lastModifierChanged STORED false)
    Q_PROPERTY(Institute *institute READ institute NOTIFY instituteChanged STORED false)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(int measurements READ measurements WRITE setMeasurements)
    // Protocols ({id, name} maps) chosen before the study had a row: linked
    // when it is first stored.
    Q_PROPERTY(QVariantList pendingProtocols MEMBER m_pendingProtocols NOTIFY pendingProtocolsChanged STORED false)

public:
    explicit StudyEntity(QObject *parent = nullptr);
    StudyEntity(const StudyEntity &other);
    ~StudyEntity() override;

    // The interface identifier every plug-in object answers.
    static constexpr const char *kPluginIid = "VendrixSuite.VDXPlugin";

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    virtual bool save(bool preserveDates, bool keepModifier);
    Q_INVOKABLE bool remove() override;
    quint32 getClassMagic() const override { return 0x692A1C72; }
    quint32 getClassVersion() const override { return 3; }
    bool importVersion(QDataStream &in, int version) override;

    Q_INVOKABLE void reset();
    void allocate();

    QString pluginUUID() const { return m_pluginUuid; }
    QString studyType() const { return m_studyType; }
    int patientId() const { return m_patientId; }
    int creatorId() const { return m_creatorId; }
    int lastModifierId() const { return m_lastModifierId; }
    int instituteId() const { return m_instituteId; }
    QString notes() const { return m_notes; }
    int measurements() const { return m_measurements; }
    QMap<QString, QVariant> legacyInfo() const { return m_legacyInfo; }
    void setPluginUUID(QString v);
    void setStudyType(QString v);
    void setPatientId(int v);
    void setCreatorId(int v);
    void setLastModifierId(int v);
    void setInstituteId(int v);
    void setNotes(const QString &v);
    void setMeasurements(int v) { m_measurements = v; }

    Patient *patient();
    User *creator();
    User *lastModifier();
    Institute *institute();

    // Media files.
    Q_INVOKABLE StudyFile *addStudyFile(QString filename);
    Q_INVOKABLE StudyFile *createStudyFile(QString filename);
    Q_INVOKABLE StudyFile *setFirstFile(QString filename);
    Q_INVOKABLE bool removeStudyFile(StudyFile *file);
    Q_INVOKABLE StudyFile *getFileFromId(int id) const;
    // Empty when `filename` is not a plain name inside the storage folder.
    Q_INVOKABLE QString filePath(QString filename);
    Q_INVOKABLE QString filePath(int fileId);
    Q_INVOKABLE QUrl fileUrl(QString fname);
    Q_INVOKABLE QUrl getStudyDirPath();
    const QDir getStorageDir() const;
    QList<StudyFile *> fileList() const;

    // Documents.
    Q_INVOKABLE void addDocument(StudyDocument *document);
    Q_INVOKABLE bool removeDocument(StudyDocument *document);
    Q_INVOKABLE StudyDocument *getDocumentFromId(int doc_id) const;
    Q_INVOKABLE bool duplicateDoc(QObject *object, int docId);
    // A document stored again under a new id (a re-analysis) takes the place
    // of its former row: called once the new row is in, it makes `document`
    // the list's one object for it (another object loaded from the former
    // row leaves the list) and deletes the former row with its links and
    // stream file. A failed delete is retried by the next save.
    Q_INVOKABLE bool replaceStoredDocument(int formerId, StudyDocument *document);
    QList<StudyDocument *> documentList() const;
    // Stores a filled analysis document with this study (options as
    // vdx::DocumentSaveRequest::fromOptions reads them); any failure undoes
    // what was done. Answers {stored, error}: with stored, error tells what
    // waits for the next save.
    Q_INVOKABLE QVariantMap storeDocument(StudyDocument *document, const QVariantMap &options);
    // The same with the document's own save in the background. Answers
    // {started, error}; once started, the document's documentSaved or
    // documentSaveFailed follows, after the undo or the former row's removal.
    Q_INVOKABLE QVariantMap storeDocumentAsync(StudyDocument *document, const QVariantMap &options);

    // Protocols.
    void addProtocol(Protocol *protocol);
    QList<Protocol *> getProtocols();
    void associateProtocols();

    Q_INVOKABLE bool loadWithFactory(QObject *object, int id);
    static QList<int> getCollidingStudies(StudyEntity *study);

    static QString exportLogGetHeader();
    Q_INVOKABLE QString exportLogGetData();
    Q_INVOKABLE int patientAgeAtStudyTime();

signals:
    void pluginUUIDChanged();
    void studyTypeChanged();
    void patientIdChanged();
    void creatorIdChanged();
    void lastModifierIdChanged();
    void instituteIdChanged();
    void notesChanged();
    void filesChanged();
    void documentsChanged();
    void patientChanged();
    void creatorChanged();
    void lastModifierChanged();
    void instituteChanged();
    void pendingProtocolsChanged();

protected:
    QString computeIdDate() const override;
    const QString getTable() const override { return QStringLiteral("studies"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    QVariantList filesVariant() const;
    QVariantList documentsVariant() const;
    bool purgeRemovedDocuments();
    bool purgeDocument(int documentId);
    void linkPendingProtocols();
    bool loadDocuments(const vdx::StudyDocumentFactory *plugin);
    bool loadFiles();
    bool loadDocumentFileLinks();
    static void deleteFileRow(int fileId);
    template<typename T>
    T *fetched(QPointer<T> &cache, int id);

    QMap<QString, QVariant> m_legacyInfo;
    QString m_pluginUuid;
    QString m_studyType;
    int m_patientId = -1;
    QPointer<Patient> m_patient;
    int m_instituteId = -1;
    QPointer<Institute> m_institute;
    int m_creatorId = -1;
    int m_lastModifierId = -1;
    QPointer<User> m_creator;
    QPointer<User> m_lastModifier;
    QString m_notes;
    int m_measurements = 0;
    QList<QPointer<StudyDocument>> m_documents;
    QList<Protocol *> m_protocols;
    QList<QPointer<StudyFile>> m_files;
    // Rows of documents taken out of the list, deleted by the next save.
    QList<int> m_removedDocumentIds;
    QVariantList m_pendingProtocols;
};
