// DICOM sources of a study: all clips joined into one MP4 at the highest
// frame rate among them, or one picture stored as PNG; and the temporary
// preview of one DICOM file for the source pickers.

#include "plugin/studycreation_p.h"

#include "dicom/qdicomdecoder.h"
#include "video/encoder.h"
#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <cmath>
#include <memory>

namespace vdx::creation {

namespace {

const QString kPreviewVideo = QStringLiteral("dcmVideo.mp4");
const QString kPreviewImage = QStringLiteral("dcmImage.png");

// The first frame of an opened single-image file; null when it cannot be read.
QImage firstImage(QDicomDecoder &decoder)
{
    QImage image(int(decoder.imageWidth()), int(decoder.imageHeight()), QImage::Format_RGB32);
    decoder.nextFrame();
    if (decoder.currentImage(image))
        return QImage();
    return image;
}

struct Sources
{
    QList<double> rates;
    QList<int> counts;
    // The clips are joined at the fastest of their rates, exactly: the
    // clip of that rate then gives every one of its frames once.
    QDicomDecoder::FrameRate outputRate;
    double total = 0;
};

// A DICOM source the conversion refuses: number 41, with the decoder's words
// (which name the file) for the operator, or `fallback` after the file's name.
bool refuseSource(Job &job, const QDicomDecoder &decoder, const QString &file, const QString &fallback)
{
    job.error = 41;
    job.errorDetail = decoder.errorString();
    if (job.errorDetail.isEmpty())
        job.errorDetail = QFileInfo(file).fileName() + QStringLiteral(": ") + fallback;
    qDebug().noquote() << "DICOM source refused:" << job.errorDetail;
    return false;
}

// First pass: every file must open and give a picture; clips set the common
// rate. A file without a picture is refused for what it is, also among
// several sources, rather than taken for a single image.
bool surveySources(Job &job, Sources &sources)
{
    const QList<QString> &files = job.data.fileNames;
    for (const QString &file : files) {
        if (isAborted(job.abort)) {
            job.error = 45;
            return false;
        }
        QDicomDecoder decoder;
        if (!decoder.open(file))
            return refuseSource(job, decoder, file, QStringLiteral("the file cannot be opened"));
        if (decoder.imageWidth() == 0 || decoder.imageHeight() == 0)
            return refuseSource(job, decoder, file, QStringLiteral("the file gives no picture"));
        if (decoder.isSingleImage()) {
            if (files.size() > 1) {
                job.error = 46;
                return false;
            }
            continue;
        }
        sources.rates << decoder.frameRate();
        sources.counts << decoder.frameCount();
        sources.outputRate = QDicomDecoder::faster(sources.outputRate, decoder.exactFrameRate());
    }
    for (qsizetype i = 0; i < sources.rates.size(); ++i)
        sources.total += std::round(sources.counts[i] / sources.rates[i] * sources.outputRate.value());
    return true;
}

bool storeDicomImage(Job &job, QDicomDecoder &decoder)
{
    if (!job.data.supportsImages) {
        job.error = 42;
        return false;
    }
    job.ext = QStringLiteral("png");
    const QString target = job.mediaPath(job.ext);
    QImage image = firstImage(decoder);
    if (image.isNull() || target.isEmpty() || !cropImage(image, job.data.cropRect)
        || !fitWithinLimit(image).save(target, "PNG")) {
        qDebug() << "Unable to store the DICOM image in the study";
        QFile::remove(target);
        job.error = 41;
        job.errorDetail = decoder.errorString();
        return false;
    }
    job.written = target;
    return true;
}

struct Conversion
{
    Encoder encoder;
    QElapsedTimer timer;
    double total = 0;
    qint64 encoded = 0;
};

bool encodeClip(Job &job, QDicomDecoder &decoder, const QString &file, Conversion &run)
{
    bool end = decoder.nextFrame();
    while (!end) {
        if (isAborted(job.abort)) {
            qDebug() << "dicom conversion aborted";
            job.error = 45;
            return false;
        }
        QImage frame(int(decoder.imageWidth()), int(decoder.imageHeight()), QImage::Format_RGB32);
        if (decoder.currentImage(frame) || frame.isNull())
            return refuseSource(job, decoder, file, QStringLiteral("a frame could not be read"));
        if (run.encoded > 0 && !run.encoder.checkDicomFrameSize(frame)) {
            qDebug() << "dicom files have different image size";
            job.error = 47;
            return false;
        }
        run.encoder.processDicomFrame(frame);
        ++run.encoded;
        if (run.total > 0) {
            const qint64 j = run.encoded;
            const int progress = static_cast<int>(std::min<qint64>(j * 100 / qint64(run.total), 100));
            const double rest = std::max(0.0, run.total - double(j));
            job.progress(progress, static_cast<int>(double(run.timer.elapsed()) / double(j) * rest));
        }
        end = decoder.nextFrame();
    }
    return true;
}

} // namespace

bool convertDicom(Job &job)
{
    // A cancel pressed while the sources are still being opened counts too.
    clearAbort(job.abort);
    Conversion run;
    run.timer.start();
    const QString video = job.mediaPath(QStringLiteral("mp4"));
    if (video.isEmpty()) {
        job.error = 41;
        return false;
    }
    run.encoder.outputFile().setFileName(video);
    run.encoder.startRecording();

    Sources sources;
    if (!surveySources(job, sources))
        return false;
    run.total = sources.total;
    if (sources.outputRate.isValid())
        run.encoder.setFrameRate(sources.outputRate.value());

    bool ok = true;
    bool lastWasClip = false;
    for (const QString &file : job.data.fileNames) {
        QDicomDecoder decoder;
        if (sources.outputRate.isValid())
            decoder.setOutputFrameRate(sources.outputRate);
        if (!decoder.open(file)) {
            ok = refuseSource(job, decoder, file, QStringLiteral("the file cannot be opened"));
            break;
        }
        if (decoder.isSingleImage()) {
            lastWasClip = false;
            ok = storeDicomImage(job, decoder);
            break; // only ever the one source
        }
        job.ext = QStringLiteral("mp4");
        job.written = video;
        lastWasClip = true;
        if (!encodeClip(job, decoder, file, run)) {
            ok = false;
            break;
        }
    }
    run.encoder.stopRecording();
    if (ok && lastWasClip) {
        if (isAborted(job.abort)) {
            job.error = 45;
            ok = false;
        } else if (run.encoded == 0 || !QFileInfo(video).isFile()) {
            job.error = 43;
            ok = false;
        }
    }
    if (!ok && lastWasClip)
        QFile::remove(video);
    return ok;
}

QString renderPreview(QDicomDecoder &decoder, const QString &folder)
{
    const QDir dir(folder);
    if (decoder.isSingleImage()) {
        const QImage image = firstImage(decoder);
        const QString target = dir.filePath(kPreviewImage);
        if (image.isNull() || !fitWithinLimit(image).save(target, "PNG"))
            return QString();
        return target;
    }
    const QString target = dir.filePath(kPreviewVideo);
    QFile::remove(target);
    Encoder encoder;
    encoder.outputFile().setFileName(target);
    encoder.startRecording();
    encoder.setFrameRate(decoder.frameRate());
    qint64 encoded = 0;
    while (!decoder.nextFrame()) {
        QImage frame(int(decoder.imageWidth()), int(decoder.imageHeight()), QImage::Format_RGB32);
        if (decoder.currentImage(frame) || frame.isNull()) {
            encoder.stopRecording();
            QFile::remove(target);
            return QString();
        }
        encoder.processDicomFrame(frame);
        ++encoded;
    }
    encoder.stopRecording();
    return encoded > 0 && QFileInfo(target).isFile() ? target : QString();
}

} // namespace vdx::creation

namespace {

// Previews show patient images: they go to a folder of this process that only
// its user can read, removed when the process ends.
QString previewFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vendrix-dicom-XXXXXX"));
    if (!folder.isValid()) {
        qDebug().noquote() << "No folder for the DICOM previews: " + folder.errorString();
        return QString();
    }
    return folder.path();
}

} // namespace

QString VDXPluginInterface::processDicomFile(QString fileName)
{
    auto decoder = std::make_shared<QDicomDecoder>();
    const bool opened = decoder->open(vdx::localPath(fileName));
    const QString folder = previewFolder();

    // The caller's events go on while the preview is made; the state outlives
    // this call should a quitting application end the wait early.
    struct Wait
    {
        QString result;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto wait = std::make_shared<Wait>();
    startJob<QString>(
        m_exportWatcher,
        [decoder, opened, folder]() {
            return opened && !folder.isEmpty() ? vdx::creation::renderPreview(*decoder, folder) : QString();
        },
        [wait](QString result) {
            wait->result = result;
            wait->done = true;
            if (wait->loop)
                wait->loop->quit();
        });
    if (!wait->done) {
        QEventLoop loop;
        wait->loop = &loop;
        loop.exec();
    }
    if (!wait->done)
        m_exportWatcher.waitForFinished();
    const QString path = wait->done ? wait->result : m_exportWatcher.result();
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

void VDXPluginInterface::removeDicomFile()
{
    const QString folder = previewFolder();
    if (folder.isEmpty())
        return;
    for (const QString &name : {vdx::creation::kPreviewVideo, vdx::creation::kPreviewImage}) {
        const QString path = QDir(folder).filePath(name);
        QTimer::singleShot(1000, this, [path]() { QFile::remove(path); });
    }
}
