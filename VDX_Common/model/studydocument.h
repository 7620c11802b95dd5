#pragma once

#include "model/vdxmodel.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>

class StudyEntity;
class StudyFile;
class Tag;
class User;

#define StudyDocument_iid "VendrixSuite.StudyDocument"

// Base of every analysis document: the documents row with its preview, file
// links and tags, and the document file "<storage>/<study id>/<row id>" that
// holds the measurement data as an entity stream.
class VDX_COMMON_EXPORT StudyDocument : public VDXModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("model/studyentity.h")
    Q_MOC_INCLUDE("model/user.h")
    Q_MOC_INCLUDE("model/studyfile.h")
    Q_PROPERTY(int study_id READ studyId CONSTANT FINAL)
    Q_PROPERTY(int creator_id READ creatorId WRITE setCreatorId NOTIFY creatorIdChanged FINAL)
    Q_PROPERTY(int last_modifier_id READ lastModifierId WRITE setLastModifierId NOTIFY lastModifierIdChanged FINAL)
    Q_PROPERTY(StudyEntity *study READ study CONSTANT STORED false FINAL)
    Q_PROPERTY(QVariant picture READ picture WRITE setPicture RESET resetPicture NOTIFY pictureChanged)
    Q_PROPERTY(QVariantList files READ files NOTIFY filesChanged STORED false FINAL)
    Q_PROPERTY(User *creator READ creator NOTIFY creatorChanged STORED false)
    Q_PROPERTY(User *lastModifier READ lastModifier NOTIFY lastModifierChanged STORED false)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit StudyDocument(QObject *parent = nullptr, int id = -1, int studyId = -1, int creatorId = -1,
                           int lastModifierId = -1, QVariant picture = QVariant(QImage()),
                           QDateTime creationDate = QDateTime::currentDateTimeUtc(),
                           QDateTime modificationDate = QDateTime::currentDateTimeUtc(), bool selected = false);
    ~StudyDocument() override;

    Q_INVOKABLE bool load(int id) override;
    Q_INVOKABLE bool save(bool preserveDates = false) override;
    virtual bool save(bool preserveDates, bool keepModifier);
    Q_INVOKABLE void loadStudyDocumentAsync(int id);
    Q_INVOKABLE void saveStudyDocumentAsync(bool preserveDates = false);

    Q_INVOKABLE virtual QString getDocumentType() const = 0;
    Q_INVOKABLE virtual QString getDocumentFriendlyType() const = 0;
    Q_INVOKABLE virtual bool exportToUI();
    Q_INVOKABLE virtual QString getPreview();
    virtual void getDocValues(QMap<QString, QVariant> &values);

    // Result exports: CSV (';' in a decimal-comma locale, else ',') and TSV
    // tables whose cells go through vdx::csvField. A document without study
    // or patient writes no data or results file and answers false.
    Q_INVOKABLE virtual bool exportDataCsv(const QUrl &fileUrl);
    Q_INVOKABLE virtual bool exportDataTsv(const QUrl &fileUrl);
    Q_INVOKABLE virtual bool exportResultsCsv(const QUrl &fileUrl);
    Q_INVOKABLE virtual bool exportResultsTsv(const QUrl &fileUrl);
    Q_INVOKABLE virtual QString exportGetMergeResultsCsv();
    Q_INVOKABLE virtual QString exportGetMergeResultsTsv();
    Q_INVOKABLE virtual bool exportMergeResultsCsv(const QUrl &fileUrl, QString mergedData);
    Q_INVOKABLE virtual bool exportMergeResultsTsv(const QUrl &fileUrl, QString mergedData);
    // Builds the report's field map and starts the report generator; the
    // outcome arrives as exportReportComplete.
    Q_INVOKABLE virtual bool exportReport(const QUrl &fileUrl);

    // The pieces every document shares: the sixteen general labels and
    // values (each cell followed by the separator, no line end) and the
    // footer (version, device serial number, export time).
    virtual QString exportGetHeaderGeneral(char separator);
    virtual QString exportGetResultsGeneral(char separator);
    virtual QString exportGetFooter();
    // The report field map's general part, as exportReport builds it.
    void fillReportGeneral(QMap<QString, QVariant> &fields);

    virtual QString exportGetHeaderDocument(char separator);
    virtual QString exportGetResultsDocument(char separator);
    virtual QString exportGetDataDocument(char separator);
    virtual QString getReportTemplateLocation();
    virtual QString getReportStyleLocation();
    virtual QString getReportImgLocation();
    virtual bool fillReport(QMap<QString, QVariant> &fields, const QDir &tempDir);

    int studyId() const { return m_studyId; }
    int creatorId() const { return m_creatorId; }
    int lastModifierId() const { return m_lastModifierId; }
    QVariant picture() const { return m_picture; }
    QString notes() const { return m_notes; }
    bool selected() const { return m_selected; }
    void setCreatorId(int v);
    void setLastModifierId(int v);
    void setPicture(QVariant v);
    void resetPicture();
    void setNotes(const QString &v);
    void setSelected(bool v);

    StudyEntity *study();
    void setStudy(StudyEntity *study);
    User *creator();
    User *lastModifier();

    QVariantList files() const;
    QList<StudyFile *> fileList() const;
    Q_INVOKABLE StudyFile *getFile(int iFile = 0) const;
    Q_INVOKABLE void addFile(StudyFile *file);
    Q_INVOKABLE bool removeFile(StudyFile *file);
    Q_INVOKABLE QString filePath(QString filename);
    Q_INVOKABLE QUrl fileUrl(QString fname);
    Q_INVOKABLE QUrl fileUrl();

    Q_INVOKABLE QString getTags();
    Q_INVOKABLE QString getProtocols();
    QVariantList getAssociatedTags();
    QList<Tag *> getDocTags();
    void addTag(Tag *tag);
    void associateTags();

    // Used by the study while it reads its document rows and file links.
    void setRowIdentity(int id, int studyId, const QString &idVdx, const QDateTime &created, const QDateTime &modified);
    void clearFilesSilently() { m_files.clear(); }
    void appendFileSilently(StudyFile *file);

    // The document file of this row, or an empty text while it has none.
    QString documentFilePath() const;

signals:
    void pictureChanged();
    void exportReportComplete(bool result);
    void filesChanged();
    void notesChanged();
    void selectedChanged();
    void creatorIdChanged();
    void lastModifierIdChanged();
    void creatorChanged();
    void lastModifierChanged();
    void documentLoaded(StudyDocument *doc);
    void documentSaved(StudyDocument *doc);
    // The asynchronous save could not store the row or the file; the caller
    // keeps its data and can tell the operator.
    void documentSaveFailed(StudyDocument *doc);

protected:
    bool exportData(const QUrl &fileUrl, char separator);
    bool exportResults(const QUrl &fileUrl, char separator);
    bool exportMergeResults(const QUrl &fileUrl, QString mergedData, char separator);

    QString computeIdDate() const override;
    const QString getTable() const override { return QStringLiteral("documents"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private slots:
    void manageReportComplete(bool result);

private:
    bool writeExport(const QUrl &fileUrl, char separator, bool withData);
    enum class SaveOutcome { Saved, RolledBack, CommittedWithoutFile };
    SaveOutcome writeRowAndFile(bool preserveDates);
    User *fetchedUser(QPointer<User> &cache, int id);

    int m_studyId = -1;
    QPointer<StudyEntity> m_study;
    QList<QPointer<StudyFile>> m_files;
    QList<Tag *> m_tags;
    int m_creatorId = -1;
    int m_lastModifierId = -1;
    QVariant m_picture;
    QString m_notes;
    bool m_selected = false;
    QPointer<User> m_creator;
    QPointer<User> m_lastModifier;
};

Q_DECLARE_INTERFACE(StudyDocument, StudyDocument_iid)
