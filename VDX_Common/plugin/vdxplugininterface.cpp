#include "plugin/vdxplugininterface.h"

#include "model/studyentity.h"
#include "model/studyfile.h"
#include "video/encoder.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

#include <atomic>

namespace {

// How the model finds the document factory of a plug-in object it is handed.
const vdx::StudyDocumentFactory *pluginDocumentFactory(QObject *object)
{
    return static_cast<VDXPluginInterface *>(object->qt_metacast(StudyEntity::kPluginIid));
}

const bool kDocumentFactoryLookupSet = (vdx::setStudyDocumentFactoryLookup(&pluginDocumentFactory), true);

// Which plug-in object the screens of which engine read; an engine or a
// plug-in object gone takes its entries with it.
struct Publication
{
    QPointer<QQmlEngine> engine;
    QPointer<VDXPluginInterface> plugin;
};

QList<Publication> &publications()
{
    static QList<Publication> list;
    return list;
}

} // namespace

ComputationWorker::ComputationWorker(QObject *parent) : QObject(parent) {}

void ComputationWorker::analyzeFrame(cv::Mat frame, double timestamp, bool bValid)
{
    if (plugin)
        plugin->onFrameReceived(frame, timestamp, bValid);
}

VDXPluginInterface::VDXPluginInterface() : QObject(nullptr) {}

VDXPluginInterface::~VDXPluginInterface()
{
    // Jobs touch this object; none may outlive it.
    m_boolWatcher.waitForFinished();
    m_intWatcher.waitForFinished();
    m_exportWatcher.waitForFinished();
    m_mergeWatcher.waitForFinished();
}

void VDXPluginInterface::finishPendingJob(QFutureWatcherBase *watcher)
{
    const auto handler = m_pendingJobs.take(watcher);
    if (handler)
        handler();
}

bool VDXPluginInterface::pluginSupportsImages() const
{
    return false;
}
QVariantMap VDXPluginInterface::getPluginSettings() const
{
    return QVariantMap();
}
bool VDXPluginInterface::setPluginSettings(const QVariantMap &)
{
    return false;
}
void VDXPluginInterface::resetPluginSettings() {}
void VDXPluginInterface::registerProperties(QQmlContext *) {}

void VDXPluginInterface::publishToScreens(QQmlContext *context)
{
    if (!context || !context->engine())
        return;
    QList<Publication> &list = publications();
    list.removeIf([](const Publication &p) { return !p.engine || !p.plugin; });
    list.append({context->engine(), this});
}

VDXPluginInterface *VDXPluginInterface::publishedObject(const QQmlEngine *engine, const QMetaObject &type)
{
    const QList<Publication> &list = publications();
    // The latest publication to the engine counts.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (it->engine == engine && it->plugin && it->plugin->metaObject()->inherits(&type))
            return it->plugin;
    }
    return nullptr;
}
bool VDXPluginInterface::exportStudyReport(StudyEntity *, const QUrl &)
{
    return false;
}
bool VDXPluginInterface::exportStudyReportAvailable()
{
    return false;
}

void VDXPluginInterface::setLastFrameInvalid()
{
    QMutexLocker lock(&m_frameLock);
    lastFrame.setValid(false);
}

bool VDXPluginInterface::releaseClosedWork()
{
    if (!m_pendingJobs.isEmpty())
        return false;
    if (StudyEntity *study = m_currentStudy) {
        // A document save runs on the pool with a watcher of the study's.
        const auto watchers = study->findChildren<QFutureWatcherBase *>(Qt::FindDirectChildrenOnly);
        for (const QFutureWatcherBase *watcher : watchers)
            if (!watcher->isFinished())
                return false;
    }
    setCurrentStudyFile(nullptr);
    setCurrentStudy(nullptr);
    releaseLastFrame();
    return true;
}

void VDXPluginInterface::releaseLastFrame()
{
    QMutexLocker lock(&m_frameLock);
    lastFrame = VideoFrameBGRA();
    lastFrameMat.release();
}

void VDXPluginInterface::storeLastFrame(const cv::Mat &img, double timestamp, bool bValid)
{
    QMutexLocker lock(&m_frameLock);
    img.copyTo(lastFrameMat);
    lastFrame.setValid(bValid);
    lastFrame.setTimestamp(timestamp);
    lastFrame.image = cvMatToImageBGRA(lastFrameMat);
}

VideoFrameBGRA VDXPluginInterface::lastFrameCopy() const
{
    QMutexLocker lock(&m_frameLock);
    return lastFrame;
}

const ImageBGRA VDXPluginInterface::cvMatToImageBGRA(const cv::Mat &mat)
{
    if (mat.empty() || mat.type() != CV_8UC4 || mat.dims != 2)
        return ImageBGRA();
    return ImageBGRA(reinterpret_cast<int *>(mat.data), cv::Size(mat.cols, mat.rows), int(mat.step[0]));
}

StudyEntity *VDXPluginInterface::currentStudy() const
{
    return m_currentStudy;
}

StudyFile *VDXPluginInterface::currentStudyFile() const
{
    return m_currentStudyFile;
}

void VDXPluginInterface::setCurrentStudy(StudyEntity *study)
{
    if (study == m_currentStudy)
        return;
    if (m_currentStudy && m_currentStudy->parent() == this)
        m_currentStudy->setParent(nullptr);
    disconnect(m_studyGone);
    if (study) {
        study->setParent(this);
        m_studyGone = connect(study, &QObject::destroyed, this, &VDXPluginInterface::currentStudyChanged);
    }
    m_currentStudy = study;
    emit currentStudyChanged();
}

void VDXPluginInterface::setCurrentStudyFile(StudyFile *file)
{
    disconnect(m_fileGone);
    if (file)
        m_fileGone = connect(file, &QObject::destroyed, this, &VDXPluginInterface::currentStudyFileChanged);
    m_currentStudyFile = file;
    emit currentStudyFileChanged();
}

void VDXPluginInterface::setCurrentReviewDocId(int id)
{
    if (id == m_currentReviewDocId)
        return;
    m_currentReviewDocId = id;
    emit currentReviewDocIdChanged();
}

void VDXPluginInterface::processAborted()
{
    qDebug() << "VDXPluginInterface::processAborted()";
    std::atomic_ref<bool>(m_abort).store(true);
}

bool VDXPluginInterface::isAborted() const
{
    return std::atomic_ref<bool>(const_cast<bool &>(m_abort)).load();
}

bool VDXPluginInterface::videoConvert(QList<QString> inFiles, QString outFile)
{
    startJob<bool>(
        m_boolWatcher, [this, inFiles, outFile]() { return processVideoConvert(inFiles, outFile); },
        [this](bool result) { emit videoConversionComplete(result); });
    return true;
}

bool VDXPluginInterface::processVideoConvert(QList<QString> inputs, QString output)
{
    Encoder encoder;
    connect(&encoder, &Encoder::encoderProgress, this, &VDXPluginInterface::studyProgress, Qt::DirectConnection);
    return encoder.convertVideo(inputs, output, &m_abort);
}
