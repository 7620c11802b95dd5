#pragma once

#include "model/studydocumentfactory.h"
#include "plugin/framebgra.h"
#include "vdxcommon_global.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <functional>

class QQmlContext;
class QQmlEngine;
class StudyDocument;
class StudyEntity;
class StudyFile;
class VDXPluginInterface;

// The parameters of one study-creation job.
struct VDX_COMMON_EXPORT NewStudyData
{
    StudyEntity *study = nullptr;
    int fileKind = 0;
    QList<StudyFile *> files;
    QList<QString> fileNames;
    bool newStudy = false;
    QRect cropRect;
    bool supportsImages = false;
};

// Hands a probe frame to a plug-in on the thread that emits the frame.
class VDX_COMMON_EXPORT ComputationWorker : public QObject
{
    Q_OBJECT
public:
    explicit ComputationWorker(QObject *parent);
    VDXPluginInterface *plugin = nullptr;

public slots:
    void analyzeFrame(cv::Mat frame, double timestamp, bool bValid);
};

// Base of every analysis plug-in object; it is the model's factory of the
// plug-in's documents.
class VDX_COMMON_EXPORT VDXPluginInterface : public QObject, public vdx::StudyDocumentFactory
{
    Q_OBJECT
    Q_MOC_INCLUDE("model/studyentity.h")
    Q_MOC_INCLUDE("model/studyfile.h")
    Q_MOC_INCLUDE("model/studydocument.h")
    Q_PROPERTY(StudyEntity *currentStudy READ currentStudy WRITE setCurrentStudy NOTIFY currentStudyChanged)
    Q_PROPERTY(
        StudyFile *currentStudyFile READ currentStudyFile WRITE setCurrentStudyFile NOTIFY currentStudyFileChanged)
    Q_PROPERTY(
        int currentReviewDocId READ currentReviewDocId WRITE setCurrentReviewDocId NOTIFY currentReviewDocIdChanged)

public:
    VDXPluginInterface();
    ~VDXPluginInterface() override;

    Q_INVOKABLE virtual QUuid getPluginUUID() const = 0;
    Q_INVOKABLE virtual QString getPluginCode() const = 0;
    Q_INVOKABLE virtual QString getPluginName() const = 0;
    Q_INVOKABLE virtual QString getPluginType() const = 0;
    Q_INVOKABLE virtual QString getPluginColor() const = 0;
    Q_INVOKABLE virtual QString getPluginVersionNumber() const = 0;
    Q_INVOKABLE virtual QImage getPluginDashboardIcon() const = 0;
    Q_INVOKABLE virtual QString getPluginStudyExtension() const = 0;
    Q_INVOKABLE virtual QString getPluginAnalysisQMLFile() const = 0;
    Q_INVOKABLE virtual QString getPluginReviewQMLFile(const QString &documentType = QString()) const = 0;
    Q_INVOKABLE virtual QString getPluginSettingsQMLFile() const = 0;
    Q_INVOKABLE virtual QList<QString> getPluginDocumentTypes(const QString &fileExt) const = 0;
    Q_INVOKABLE virtual QList<QString> getPluginDocumentTypes() const = 0;
    Q_INVOKABLE virtual QList<QString> getPluginDocumentFriendlyTypes() const = 0;
    Q_INVOKABLE virtual bool pluginSupportsImages() const;
    Q_INVOKABLE virtual QVariantMap getPluginSettings() const;
    Q_INVOKABLE virtual bool setPluginSettings(const QVariantMap &settings);
    Q_INVOKABLE virtual void resetPluginSettings();
    Q_INVOKABLE virtual void setLastFrameInvalid();
    // Lets go of what the last screen left with the plug-in once nothing
    // shows it: the current study (its documents, their series and
    // pictures) and file, and the last frame received. A job of the plug-in
    // or a document save of the study still under way keeps them, since it
    // writes into them; false then.
    Q_INVOKABLE bool releaseClosedWork();
    virtual void registerProperties(QQmlContext *context);
    // The plug-in object of class `Plugin` that the screens of `engine` read
    // as its module's singleton (publishToScreens); null when none was
    // published to them. The singleton's create() hands it to the engine.
    template<typename Plugin>
    static Plugin *publishedTo(const QQmlEngine *engine)
    {
        return qobject_cast<Plugin *>(publishedObject(engine, Plugin::staticMetaObject));
    }
    Q_INVOKABLE virtual StudyDocument *createPluginStudyDocument(const QString &type) const = 0;
    Q_INVOKABLE virtual StudyDocument *createPluginStudyDocument(quint32 classMagic) const = 0;
    Q_INVOKABLE virtual bool createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy,
                                         bool isImageFile, bool transcode = false,
                                         const QRect &cropRect = QRect(0, 0, 0, 0));
    Q_INVOKABLE virtual void resetProcessing() = 0;
    Q_INVOKABLE virtual void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) = 0;
    Q_INVOKABLE virtual bool exportStudyReport(StudyEntity *study, const QUrl &fileUrl);
    Q_INVOKABLE virtual bool exportStudyReportAvailable();

    // Study exchange folder (studyexchange.cpp): jobs on the global pool,
    // reported by studyExportComplete and studyImportComplete.
    Q_INVOKABLE virtual bool exportStudy(QUrl destDir, StudyEntity *study);
    Q_INVOKABLE virtual bool importStudy(QUrl path, bool overwrite = true);
    Q_INVOKABLE virtual bool checkImportStudyUnique(QUrl path);
    // What the import question shows, read without importing anything:
    // "imported" (the folder's study) and "stored" (the stored study it
    // collides with, empty when none), each with "study_id_vdx",
    // "patient_name", "patient_id_vdx" and "birthdate"; "error" is empty, or
    // names why the folder's study cannot be read (then nothing else is set).
    Q_INVOKABLE QVariantMap readImportStudyInfo(QUrl path);

    // Result files, merges and the studies log (resultexports.cpp). The
    // export types are "CSV", "TSV", "CSVinstant" and "TSVinstant" (the
    // latter two not for merges).
    Q_INVOKABLE virtual bool exportDocsStudy(QUrl destDir, StudyEntity *study, QString exportType);
    Q_INVOKABLE virtual bool mergeDocumentResults(StudyDocument *pDoc, QString exportType);
    Q_INVOKABLE virtual bool mergeDocsStudyResults(StudyEntity *study, QString exportType);
    Q_INVOKABLE bool exportStudiesLog(QUrl destDir, QString data, bool bSingle);

    // A whole-study report: the plug-in fills a folder from getTempReportDir
    // and hands it over; the outcome arrives as exportStudyReportComplete.
    QDir getTempReportDir() const;
    void generateReport(QString pdfPath, QString templatePath, QString stylePath, QString imgPath, QDir &tempDir,
                        const QMap<QString, QVariant> &fields);

    StudyEntity *currentStudy() const;
    void setCurrentStudy(StudyEntity *study);
    StudyFile *currentStudyFile() const;
    void setCurrentStudyFile(StudyFile *file);
    int currentReviewDocId() const { return m_currentReviewDocId; }
    void setCurrentReviewDocId(int id);

    Q_INVOKABLE int studyCreationErrorNumber() const { return m_creationError; }
    Q_INVOKABLE QString studyCreationErrorString() const;
    // The DICOM info map of a DICOM source (with "file_type" "DICOM"), else empty.
    Q_INVOKABLE QVariantMap preprocessFile(const QString &file);
    // The URL of a temporary MP4 or PNG preview of one DICOM file, empty on
    // failure; the caller's events are processed while it is made.
    Q_INVOKABLE QString processDicomFile(QString fileName);
    Q_INVOKABLE void removeDicomFile();
    Q_INVOKABLE bool videoConvert(QList<QString> inFiles, QString outFile);
    bool processVideoConvert(QList<QString> inputs, QString output);

    // A view of a 4-channel 8-bit matrix without copying; any other matrix
    // gives the empty view.
    static const ImageBGRA cvMatToImageBGRA(const cv::Mat &mat);

    // The frame the plug-in received last, copied under frameLock().
    VideoFrameBGRA lastFrameCopy() const;
    bool isAborted() const;

signals:
    void studyCreateComplete(bool result);
    void videoConversionComplete(bool result);
    void studyFileAdditionComplete(bool result);
    void studyProgress(int result, int estimation);
    void studyExportComplete(bool result);
    void studyDocsExportComplete(QString result);
    void studyDocsMergeComplete(QString result);
    void documentMergeComplete(QString result);
    void studyImportComplete(int result);
    void exportStudyReportComplete(bool result);
    void currentStudyChanged();
    void currentStudyFileChanged();
    void currentReviewDocIdChanged();

public slots:
    void processAborted();
    void manageReportComplete(bool result);

protected:
    // For registerProperties: from now on the screens of `context`'s engine
    // read this object as the plug-in's singleton (publishedTo). Nothing
    // without a context. GUI thread only.
    void publishToScreens(QQmlContext *context);

    // Runs `body` on the global pool after the watcher's earlier job has
    // finished; `done` gets the result on the watcher's thread.
    template<typename T>
    void startJob(QFutureWatcher<T> &watcher, std::function<T()> body, std::function<void(T)> done);

    // Copies the incoming matrix into lastFrameMat and points lastFrame at
    // it, under frameLock(); for the plug-ins' onFrameReceived.
    void storeLastFrame(const cv::Mat &img, double timestamp, bool bValid);
    QMutex &frameLock() const { return m_frameLock; }
    // Frees the last frame, under frameLock(). A plug-in whose processing
    // reads it under a lock of its own takes that lock first, around this.
    virtual void releaseLastFrame();

    QFutureWatcher<bool> m_boolWatcher;
    QFutureWatcher<int> m_intWatcher;
    QFutureWatcher<QString> m_exportWatcher;
    QFutureWatcher<QString> m_mergeWatcher;
    int m_creationError = 0;
    QString m_creationErrorDetail;
    bool m_abort = false;
    VideoFrameBGRA lastFrame;
    cv::Mat lastFrameMat;

private:
    static VDXPluginInterface *publishedObject(const QQmlEngine *engine, const QMetaObject &type);
    void finishPendingJob(QFutureWatcherBase *watcher);
    QString creationErrorText() const;
    bool processExportStudy(QUrl destDir, StudyEntity *study);
    int processImportStudy(QUrl path, int replacedStudyId = -1);
    QString processExportDocsStudy(QUrl destDir, StudyEntity *study, QString exportType);
    QString processMergeDocsStudy(StudyEntity *study, QString exportType);
    QString processMergeDocuments(StudyDocument *pDoc, QString exportType);

    QHash<QFutureWatcherBase *, std::function<void()>> m_pendingJobs;
    mutable QMutex m_frameLock;
    // Guarded: a study let go of is the QML side's again, and its collector
    // may delete it, and the current file with it; the plug-in then reads
    // null, never a freed object.
    QPointer<StudyEntity> m_currentStudy;
    QPointer<StudyFile> m_currentStudyFile;
    QMetaObject::Connection m_studyGone;
    QMetaObject::Connection m_fileGone;
    int m_currentReviewDocId = -1;
};

#define VDXPluginInterface_iid "VendrixSuite.VDXPlugin"
Q_DECLARE_INTERFACE(VDXPluginInterface, VDXPluginInterface_iid)

template<typename T>
void VDXPluginInterface::startJob(QFutureWatcher<T> &watcher, std::function<T()> body, std::function<void(T)> done)
{
    watcher.waitForFinished();
    // The earlier job has ended but its finished notice may still be queued;
    // a new future would drop it, so its completion is reported here.
    finishPendingJob(&watcher);
    watcher.disconnect();
    QFutureWatcher<T> *w = &watcher;
    m_pendingJobs.insert(w, [w, done]() {
        w->disconnect();
        done(w->future().resultCount() > 0 ? w->result() : T());
    });
    connect(w, &QFutureWatcherBase::finished, this, [this, w]() { finishPendingJob(w); });
    w->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(body)));
}
