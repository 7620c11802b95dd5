// Study creation: chosen video, image and DICOM files become the media of a
// study. createStudy checks every source and adds the file entries on the
// caller's thread; one job on the global pool copies, converts or joins the
// media; its completion handler keeps one entry, or undoes everything.

#include "plugin/studycreation_p.h"

#include "dicom/qdicomdecoder.h"
#include "model/safename.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "plugin/leftoverkinds.h"
#include "services/authenticationmanager.h"
#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "video/encoder.h"
#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <atomic>

namespace vdx::creation {

namespace {

const QString kPartialSuffix = QStringLiteral(".partial");

CreationObserver &creationObserver()
{
    static CreationObserver observer;
    return observer;
}

void notifyStep(CreationStep step)
{
    if (creationObserver())
        creationObserver()(step);
}

// A medium under its temporary name: "<prefix>_<id_vdx>.<ext>.partial", a
// file in a study's storage folder.
class PartialMedia : public storage::LeftoverKind
{
public:
    bool hasItsName(const QString &fileName) const override
    {
        static const QRegularExpression name(QStringLiteral("^[^/]*_[^_/]+\\.[^./]+")
                                             + QRegularExpression::escape(kPartialSuffix) + QLatin1Char('$'));
        return name.match(fileName).hasMatch();
    }
    bool isInItsPlace(const QString &path, QString *why) const override
    {
        if (storage::studyOfStorageFolder(QFileInfo(path).absolutePath(), why) >= 0)
            return true;
        if (why->isEmpty())
            *why = QStringLiteral("not in a study's storage folder of the data root");
        return false;
    }
    Removal removeWhole(const QString &path, QString *why) const override
    {
        if (!QFileInfo(path).isFile()) {
            *why = QStringLiteral("not a file, where a creation writes one");
            return Removal::Refused;
        }
        QFile file(path);
        if (file.remove())
            return Removal::Removed;
        *why = file.errorString();
        return Removal::Failed;
    }
};

} // namespace

const storage::LeftoverKind &partialMedia()
{
    static const PartialMedia kind;
    return kind;
}

void setCreationObserver(CreationObserver observer)
{
    creationObserver() = std::move(observer);
}

QString Job::finalPath(const QString &extension) const
{
    return vdx::childPath(QDir(storageDir), prefix + QLatin1Char('_') + firstId + QLatin1Char('.') + extension);
}

QString Job::mediaPath(const QString &extension)
{
    const QString target = finalPath(extension);
    if (target.isEmpty())
        return QString();
    const QString partial = target + kPartialSuffix;
    notes.emplace_back(storage::PendingKind::Remove, partial);
    return partial;
}

bool isDicomName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive) || !fileName.contains(QLatin1Char('.'));
}

bool isAborted(bool *flag)
{
    return flag && std::atomic_ref<bool>(*flag).load();
}

void clearAbort(bool *flag)
{
    if (flag)
        std::atomic_ref<bool>(*flag).store(false);
}

bool cropImage(QImage &image, const QRect &rect)
{
    if (rect.width() < 2 || rect.height() < 2)
        return true;
    if (!image.rect().contains(rect)) {
        qDebug() << "The crop area" << rect << "lies outside the picture of" << image.width() << "x" << image.height();
        return false;
    }
    image = image.copy(rect);
    return true;
}

QImage fitWithinLimit(const QImage &image)
{
    if (image.width() <= kMaxImageSide && image.height() <= kMaxImageSide)
        return image;
    return image.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio, Qt::FastTransformation);
}

namespace {

bool copyVideo(Job &job)
{
    const QString source = job.data.fileNames.first();
    job.ext = QFileInfo(source).suffix();
    const QString target = job.mediaPath(job.ext);
    QString error;
    if (target.isEmpty() || !storage::copyFileDurably(source, target, &error)) {
        qDebug().noquote() << "Unable to copy " + source + " into the study as " + target + ": " + error;
        job.error = 40;
        return false;
    }
    job.written = target;
    job.writtenSynced = true;
    return true;
}

bool storeImage(Job &job)
{
    if (job.data.fileNames.size() > 1) {
        job.error = 46;
        return false;
    }
    const QString source = job.data.fileNames.first();
    job.ext = QFileInfo(source).suffix();
    const QString target = job.mediaPath(job.ext);
    const QRect crop = job.data.cropRect;
    const bool cropped = crop.width() > 1 && crop.height() > 1;
    QImage image(source);
    bool stored = false;
    if (!target.isEmpty()) {
        if (cropped && !cropImage(image, crop)) {
            stored = false;
        } else if (!image.isNull() && (image.width() > kMaxImageSide || image.height() > kMaxImageSide)) {
            stored = fitWithinLimit(image).save(target, job.ext.toLower().toLatin1().constData());
        } else if (cropped) {
            stored = image.save(target, job.ext.toLower().toLatin1().constData());
        } else {
            // Unchanged pictures keep their bytes (and their metadata).
            stored = storage::copyFileDurably(source, target, nullptr);
            job.writtenSynced = stored;
        }
    }
    if (!stored) {
        qDebug().noquote() << "Unable to store the image " + source + " in the study";
        QFile::remove(target);
        job.error = 40;
        return false;
    }
    job.written = target;
    return true;
}

bool convertVideos(Job &job)
{
    Encoder encoder;
    QObject::connect(
        &encoder, &Encoder::encoderProgress, &encoder,
        [&job](int progress, int estimation) { job.progress(progress, estimation); }, Qt::DirectConnection);
    QObject::connect(
        &encoder, &Encoder::encoderVideosDifferentSize, &encoder, [&job]() { job.error = 47; }, Qt::DirectConnection);
    job.ext = QStringLiteral("mp4");
    const QString target = job.mediaPath(job.ext);
    if (target.isEmpty()) {
        job.error = 44;
        return false;
    }
    encoder.setCropRect(job.data.cropRect);
    encoder.outputFile().setFileName(target);
    clearAbort(job.abort);
    job.written = target;
    if (encoder.convertVideo(job.data.fileNames, job.abort))
        return true;
    if (job.error != 47)
        job.error = isAborted(job.abort) ? 45 : 44;
    return false;
}

// The whole medium takes the kept entry's name, with its bytes and then that
// name on disk before the row that names it commits; from here on the next
// start gives it its row should this run end before the completion does.
bool putInPlace(Job &job)
{
    notifyStep(CreationStep::MediumWritten);
    const QString target = job.finalPath(job.ext);
    job.notes.emplace_back(storage::PendingKind::Medium, target);
    QString why = QStringLiteral("no plain file name");
    if (target.isEmpty() || !storage::placeNewFile(job.written, target, job.writtenSynced, &why)) {
        qDebug().noquote() << "Unable to put the new medium in place as " + target + ": " + why;
        QFile::remove(job.written);
        job.written.clear();
        job.error = 40;
        job.errorDetail = why;
        return false;
    }
    job.written = target;
    notifyStep(CreationStep::MediumInPlace);
    return true;
}

bool writeMedium(Job &job)
{
    switch (job.data.fileKind) {
    case CopyVideo: return copyVideo(job);
    case StoreImage: return storeImage(job);
    case ConvertVideos: return convertVideos(job);
    case Dicom: return convertDicom(job);
    default: return false;
    }
}

} // namespace

bool run(Job &job)
{
    if (job.data.fileKind == Nothing)
        return true;
    job.prefix = QFileInfo(job.data.fileNames.first()).completeBaseName();
    return writeMedium(job) && putInPlace(job);
}

namespace {

int sourceKind(const QFileInfo &source, bool isImageFile, bool transcode, qsizetype sources)
{
    if (isDicomName(source.fileName()))
        return Dicom;
    if (isImageFile)
        return StoreImage;
    if (transcode || sources > 1)
        return ConvertVideos;
    return CopyVideo;
}

void deleteEntries(const QList<StudyFile *> &entries)
{
    for (StudyFile *entry : entries)
        entry->deleteLater();
}

// Takes the entries out of the study (rows and any medium at their paths) and
// removes the study itself when it was made for them, so that the same study
// object can be used for another attempt.
void undo(StudyEntity *study, const QList<StudyFile *> &entries, bool removeStudy)
{
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        study->removeStudyFile(entries[i]);
    deleteEntries(entries);
    if (removeStudy && study->id() >= 0 && !study->remove())
        qDebug() << "Unable to remove the study" << study->id() << "after a failed creation";
}

// Completion on the GUI thread: the kept entry takes its final name and is
// saved, the others go; after a failure every new entry, its medium and a
// new study go.
bool finish(Job &job, bool ok)
{
    StudyEntity *study = job.study.data();
    const QList<StudyFile *> &entries = job.data.files;
    if (!study || entries.isEmpty())
        return ok && study;
    if (ok) {
        StudyFile *kept = entries.first();
        kept->setNamePrefix(job.prefix);
        kept->setExt(job.ext);
        kept->setMediumPending(false);
        // The dates stay those of the name the medium carries.
        if (!kept->save(true)) {
            qDebug() << "Unable to save the new media file of study" << study->id();
            job.error = 22;
            ok = false;
        } else {
            notifyStep(CreationStep::RowCommitted);
        }
    }
    if (!ok) {
        if (!job.written.isEmpty())
            QFile::remove(job.written);
        undo(study, entries, job.data.newStudy);
        return false;
    }
    const QList<StudyFile *> extra = entries.mid(1);
    for (qsizetype i = extra.size() - 1; i >= 0; --i)
        study->removeStudyFile(extra[i]);
    deleteEntries(extra);
    return true;
}

} // namespace

} // namespace vdx::creation

using namespace vdx::creation;

bool VDXPluginInterface::createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy,
                                     bool isImageFile, bool transcode, const QRect &cropRect)
{
    m_creationError = 0;
    m_creationErrorDetail.clear();
    const AuthenticationManager *auth = AuthenticationManager::instance();
    if (!auth || !auth->canWriteArchives())
        return false;
    if (!study) {
        m_creationError = 20;
        return false;
    }
    // Every source is checked before the study changes, so a refusal leaves
    // neither entries nor rows behind.
    QList<QString> paths;
    QList<int> kinds;
    for (const QString &name : fileNames) {
        const QFileInfo source(vdx::localPath(name));
        if (!source.isFile() || !source.isReadable()) {
            qDebug().noquote() << "Source file missing or unreadable: " + source.filePath();
            m_creationError = 21;
            return false;
        }
        paths << source.absoluteFilePath();
        kinds << sourceKind(source, isImageFile, transcode, fileNames.size());
    }

    const bool wasStored = study->id() >= 0;
    // The first entry of a new study replaces the study's entries, and with
    // them the object the current file may point at.
    if (bNewStudy && !paths.isEmpty() && currentStudyFile() && study->fileList().contains(currentStudyFile()))
        setCurrentStudyFile(nullptr);
    QList<StudyFile *> entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QFileInfo source(paths[i]);
        const bool keepsName = kinds[i] == CopyVideo || kinds[i] == StoreImage;
        const QString entryName = keepsName ? source.fileName() : source.completeBaseName() + QStringLiteral(".mp4");
        StudyFile *entry = bNewStudy && i == 0 ? study->setFirstFile(entryName) : study->addStudyFile(entryName);
        // The entries get their rows only once the medium is whole in place:
        // a creation that dies half way leaves no row naming a missing file.
        entry->setMediumPending(true);
        entries << entry;
    }
    // Fixes the name the medium is written under.
    if (!entries.isEmpty())
        entries.first()->computePath();
    if (!entries.isEmpty() && !study->save(false)) {
        qDebug() << "Unable to save the study with its new media files";
        m_creationError = 22;
        // Only a study stored by this very call goes; an earlier one keeps its rows.
        undo(study, entries, !wasStored);
        return false;
    }
    if (!entries.isEmpty())
        setCurrentStudyFile(entries.first());

    auto *job = new Job;
    job->data = NewStudyData{study,
                             kinds.isEmpty() ? int(Nothing) : kinds.last(),
                             entries,
                             paths,
                             bNewStudy,
                             cropRect,
                             pluginSupportsImages()};
    job->study = study;
    if (!entries.isEmpty()) {
        job->storageDir = study->getStorageDir().absolutePath();
        job->firstId = entries.first()->property("id_vdx").toString();
    }
    job->abort = &m_abort;
    job->progress = [this](int progress, int estimation) { emit studyProgress(progress, estimation); };

    startJob<bool>(
        m_boolWatcher, [job]() { return run(*job); },
        [this, job](bool result) {
            result = finish(*job, result);
            m_creationError = job->error;
            m_creationErrorDetail = job->errorDetail;
            if (!result && job->data.files.contains(currentStudyFile()))
                setCurrentStudyFile(nullptr);
            emit studyCreateComplete(result);
            delete job;
        });
    // Waiting for an earlier job may have reported its error number; this
    // creation has none so far.
    m_creationError = 0;
    m_creationErrorDetail.clear();
    return true;
}

QString VDXPluginInterface::studyCreationErrorString() const
{
    // The number's text, and on a line of its own what the job found (a
    // refused DICOM file's name and the reason).
    const QString text = creationErrorText();
    return m_creationErrorDetail.isEmpty() ? text : text + QLatin1Char('\n') + m_creationErrorDetail;
}

QString VDXPluginInterface::creationErrorText() const
{
    switch (m_creationError) {
    case 0: return tr("No error");
    case 20: return tr("Study not present");
    case 21: return tr("The file does not exist");
    case 22: return tr("Study save error");
    case 40: return tr("Error in video file copy");
    case 41: return tr("The DICOM file seems to be invalid");
    case 42:
        return tr("This DICOM file is one image only. A video sequence is expected for this kind of analysis. "
                  "Please select a video DICOM file");
    case 43: return tr("DICOM conversion error");
    case 44: return tr("Video conversion error");
    case 45: return tr("Video conversion canceled");
    case 46: return tr("Can not merge image files");
    case 47: return tr("Can not merge video files with different image size");
    default: return tr("Unknown error");
    }
}

QVariantMap VDXPluginInterface::preprocessFile(const QString &file)
{
    const QString path = vdx::localPath(file);
    if (!isDicomName(QFileInfo(path).fileName()))
        return QVariantMap();
    QDicomDecoder decoder;
    QVariantMap info = decoder.retrieveDicomInfos(path);
    info.insert(QStringLiteral("file_type"), QStringLiteral("DICOM"));
    return info;
}
