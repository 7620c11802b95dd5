// The download of one instance into the data root's "dicom" folder. The body
// goes to a temporary file beside the target (".part") as it arrives and is
// renamed into place only when it is whole: a DICOM file as long as the
// server said (its Content-Length and the instance's stored size), or, when
// the server says neither, one that reads to its end. A copy found in place
// is reused only when it is whole in the same sense.

#include "dicom/dicommanager.h"
#include "dicom/qdicomdecoder.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr qint64 kDownloadBuffer = 1024 * 1024;

// What one download keeps beside its reply.
struct Download
{
    explicit Download(const QString &path) : file(path + QStringLiteral(".part")) {}
    QFile file;
    QByteArray head; // the first bytes, for the DICOM marker
    QString writeError;
    qint64 expected = -1; // the server's size of the instance
    QElapsedTimer clock;
};

// The deadline of a download of `bytes` (unknown: -1).
qint64 allowedMs(int baseMs, qint64 bytes)
{
    return baseMs + (bytes > 0 ? bytes * 1000 / DicomManager::kMinDownloadRate : 0);
}

} // namespace

bool DicomManager::isWholeCopy(const QString &path, qint64 fileSize, QString *why) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !looksLikeDicom(f.read(132))) {
        *why = tr("no DICOM file");
        return false;
    }
    f.close();
    if (fileSize >= 0) {
        const qint64 size = QFileInfo(path).size();
        if (size == fileSize)
            return true;
        *why = tr("%1 bytes, the server holds %2").arg(size).arg(fileSize);
        return false;
    }
    return QDicomDecoder::isWholeDicomFile(path, why);
}

void DicomManager::downloadFile(int index)
{
    if (index < 0 || index >= m_model->rowCount())
        return;
    const DicomInstance &r = m_model->instanceAt(index);
    QString why;
    const QString path = instancePath(r, &why);
    if (path.isEmpty()) {
        qDebug().noquote() << "Download refused:" << why << r.instanceId;
        setLastError(tr("The instance cannot be stored: %1").arg(why));
        emit instanceReady(path, false);
        return;
    }
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        QString damage;
        if (isWholeCopy(path, r.fileSize, &damage)) {
            qDebug().noquote() << "File already exists, reuse:" << path;
            emit instanceReady(path, true);
            return;
        }
        qDebug().noquote() << "Existing copy is not whole, fetching again:" << path << damage;
    }
    if (!isServerId(r.instanceId)) {
        qDebug().noquote() << "Download refused: instance id of unexpected form:" << r.instanceId;
        setLastError(tr("The server gave the instance an identifier of unexpected form"));
        emit instanceReady(path, false);
        return;
    }
    QDir().mkpath(info.absolutePath());
    const QString id = r.instanceId;
    if (m_runningDownloads.contains(id)) {
        qDebug().noquote() << "Already downloading:" << id;
        return;
    }
    m_runningDownloads.insert(id);
    QNetworkReply *reply = m_http->get(createRequest(QStringLiteral("/instances/") + id + QStringLiteral("/file")));
    // The body goes to disk as it comes; the client holds at most this much
    // of it, however fast the server sends.
    reply->setReadBufferSize(kDownloadBuffer);
    watchTls(reply);
    addPending();

    auto download = std::make_shared<Download>(path);
    download->expected = r.fileSize;
    download->clock.start();
    if (!download->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        download->writeError = download->file.errorString();

    // However steadily the server sends, a download ends by its deadline:
    // a base time and what its size needs at the lowest rate accepted.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    const int base = m_downloadDeadline;
    connect(deadline, &QTimer::timeout, reply,
            [reply, deadline] { abortAtDeadline(reply, deadline->property("allowedMs").toInt()); });
    const auto arm = [deadline, download, base](qint64 bytes) {
        const qint64 total = std::min<qint64>(allowedMs(base, bytes), INT_MAX);
        if (deadline->isActive() && total <= deadline->property("allowedMs").toLongLong())
            return;
        deadline->setProperty("allowedMs", int(total));
        deadline->start(int(std::max<qint64>(1, total - download->clock.elapsed())));
    };
    arm(r.fileSize);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, arm] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > 0)
            arm(length);
    });
    const auto take = [reply, download] {
        const QByteArray chunk = reply->readAll();
        if (download->head.size() < 132)
            download->head += chunk.left(132 - download->head.size());
        if (!download->writeError.isEmpty() || chunk.isEmpty())
            return;
        if (download->file.write(chunk) != chunk.size()) {
            download->writeError = download->file.errorString();
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, take);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, path, download, take] {
        m_runningDownloads.remove(id);
        take();
        QString problem;
        const qint64 written = download->file.pos();
        bool lengthOk = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthOk);
        if (reply->error() != QNetworkReply::NoError && download->writeError.isEmpty()) {
            qDebug().noquote() << "Download error:" << reply->errorString();
            problem = failureOf(reply);
        } else if (!download->writeError.isEmpty()) {
            problem = tr("the file cannot be written (%1)").arg(download->writeError);
        } else if (const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                   status != 200) {
            problem = tr("The server answered HTTP %1").arg(status);
        } else if (lengthOk && written != length) {
            // The connection closed before the end, which the HTTP client
            // does not always report as an error.
            problem = tr("the server sent %1 of %2 bytes").arg(written).arg(length);
        } else if (download->expected >= 0 && written != download->expected) {
            problem = tr("the file is %1 bytes, the server holds %2").arg(written).arg(download->expected);
        } else if (!looksLikeDicom(download->head)) {
            problem = tr("the server's answer is no DICOM file");
        } else if (!download->file.flush()) {
            problem = tr("the file cannot be written (%1)").arg(download->file.errorString());
        } else {
            download->file.close();
            QString why;
            // Without a length from the server, the file itself must read to its end.
            if (!lengthOk && download->expected < 0
                && !QDicomDecoder::isWholeDicomFile(download->file.fileName(), &why))
                problem = tr("the file is not whole (%1)").arg(why);
            else if ((QFile::exists(path) && !QFile::remove(path)) || !download->file.rename(path))
                problem = tr("the file cannot be put in place (%1)").arg(download->file.errorString());
        }
        releasePending();
        if (!problem.isEmpty()) {
            download->file.close();
            download->file.remove();
            qDebug().noquote() << "Download failed:" << path << problem;
            setLastError(tr("Download failed: %1").arg(problem));
            emit instanceReady(path, false);
            return;
        }
        qDebug().noquote() << "Saved:" << path;
        setLastError(QString());
        emit instanceReady(path, true);
    });
}
