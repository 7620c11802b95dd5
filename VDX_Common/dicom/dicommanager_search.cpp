// The instance search and the download of one instance.

#include "dicom/dicommanager.h"

#include "storage/datadirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

const char *const kTags[] = {"PatientName",      "PatientID",        "StudyDate",              "StudyTime",
                             "StudyDescription", "StudyInstanceUID", "ReferringPhysicianName", "Modality"};

QByteArray findBody(const char *level, bool requestedTags)
{
    QJsonObject o{{QStringLiteral("Expand"), true},
                  {QStringLiteral("Level"), QLatin1String(level)},
                  {QStringLiteral("Query"), QJsonObject()}};
    if (requestedTags) {
        QJsonArray tags;
        for (const char *t : kTags)
            tags.append(QLatin1String(t));
        o.insert(QStringLiteral("RequestedTags"), tags);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Whole numbers only; a time with fractional seconds keeps its whole part.
qint32 number(const QString &s, bool allowFraction)
{
    QString t = s.trimmed();
    if (allowFraction) {
        const qsizetype dot = t.indexOf(u'.');
        if (dot > 0)
            t.truncate(dot);
    }
    bool ok = false;
    const qint32 n = t.toInt(&ok, 10);
    return ok ? n : 0;
}

// Study and series attributes by the server's identifiers, for servers that
// do not know "RequestedTags": the instance joins them through ParentSeries
// and the series through ParentStudy.
struct Parents
{
    QHash<QString, QJsonObject> studies; // study id -> its tags and its patient's
    QHash<QString, QJsonObject> series;  // series id -> {"Modality", "ParentStudy"}
    int outstanding = 2;
    QString error;
};

QJsonObject requestedTagsFrom(const QJsonObject &instance, const Parents &p)
{
    const QJsonObject series = p.series.value(instance.value(QLatin1String("ParentSeries")).toString());
    const QJsonObject study = p.studies.value(series.value(QLatin1String("ParentStudy")).toString());
    QJsonObject tags = study;
    tags.insert(QStringLiteral("Modality"), series.value(QLatin1String("Modality")));
    return tags;
}

QJsonArray arrayOf(const QByteArray &body, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("reply is not JSON: ") + pe.errorString();
        return {};
    }
    if (!doc.isArray())
        *error = QStringLiteral("reply is not a JSON array");
    return doc.array();
}

} // namespace

bool DicomManager::isDicomUid(const QString &uid)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return !uid.isEmpty() && uid.size() <= 64 && re.match(uid).hasMatch();
}

bool DicomManager::isServerId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{8}){4}$"));
    return re.match(id).hasMatch();
}

bool DicomManager::looksLikeDicom(const QByteArray &head)
{
    return head.size() >= 132 && head.mid(128, 4) == "DICM";
}

QString DicomManager::instanceFileUrl(const QString &studyInstanceUID, const QString &sopInstanceUID) const
{
    // Server data never builds a path unchecked: a row with other UIDs has
    // no local file.
    if (!isDicomUid(studyInstanceUID) || !isDicomUid(sopInstanceUID))
        return {};
    return QUrl::fromLocalFile(storage::getDataDirPath() + QStringLiteral("/dicom/") + studyInstanceUID + u'/'
                               + sopInstanceUID + QStringLiteral(".dcm"))
        .toString();
}

QString DicomManager::instancePath(const DicomInstance &r, QString *why) const
{
    const QString url = instanceFileUrl(r.studyInstanceUID, r.sopInstanceUID);
    if (url.isEmpty()) {
        *why = QStringLiteral("Study or SOP Instance UID is not a DICOM UID");
        return {};
    }
    const QString path = QUrl(url).toLocalFile();
    const QString root = QDir::cleanPath(storage::getDataDirPath() + QStringLiteral("/dicom")) + u'/';
    if (!QDir::cleanPath(path).startsWith(root)) {
        *why = QStringLiteral("path outside the dicom folder");
        return {};
    }
    return path;
}

// ---- search ----------------------------------------------------------------

void DicomManager::fetchInstances()
{
    if (m_loading)
        return;
    setLoading(true);
    m_model->clear();
    m_patientModel->clear();

    QNetworkRequest request = createRequest(QStringLiteral("/tools/find"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = m_http->post(request, findBody("Instance", true));
    addPending();
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError) {
            failSearch(reply->errorString());
            return;
        }
        QString error;
        const QJsonArray instances = arrayOf(reply->readAll(), &error);
        if (!error.isEmpty()) {
            failSearch(error);
            return;
        }
        bool complete = true;
        for (const QJsonValue &v : instances)
            complete = complete && v.toObject().contains(QLatin1String("RequestedTags"));
        if (complete) {
            QList<DicomInstance> batch;
            batch.reserve(instances.size());
            for (const QJsonValue &v : instances) {
                const QJsonObject o = v.toObject();
                batch.append(makeInstance(o, o.value(QLatin1String("RequestedTags")).toObject()));
            }
            finishSearch(batch);
            return;
        }
        fetchParents(instances);
    });
}

void DicomManager::fetchParents(const QJsonArray &instances)
{
    auto parents = std::make_shared<Parents>();
    const auto done = [this, parents, instances] {
        if (--parents->outstanding > 0)
            return;
        if (!parents->error.isEmpty()) {
            failSearch(parents->error);
            return;
        }
        QList<DicomInstance> batch;
        batch.reserve(instances.size());
        for (const QJsonValue &v : instances) {
            const QJsonObject o = v.toObject();
            batch.append(makeInstance(o, requestedTagsFrom(o, *parents)));
        }
        finishSearch(batch);
    };
    for (const char *level : {"Study", "Series"}) {
        QNetworkRequest request = createRequest(QStringLiteral("/tools/find"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_http->post(request, findBody(level, false));
        const bool study = level[1] == 't';
        connect(reply, &QNetworkReply::finished, this, [reply, parents, done, study] {
            QString error = reply->error() != QNetworkReply::NoError ? reply->errorString() : QString();
            const QJsonArray rows = error.isEmpty() ? arrayOf(reply->readAll(), &error) : QJsonArray();
            if (!error.isEmpty() && parents->error.isEmpty())
                parents->error = error;
            for (const QJsonValue &v : rows) {
                const QJsonObject o = v.toObject();
                const QString id = text(o, "ID");
                const QJsonObject tags = o.value(QLatin1String("MainDicomTags")).toObject();
                if (study) {
                    QJsonObject t = tags;
                    const QJsonObject patient = o.value(QLatin1String("PatientMainDicomTags")).toObject();
                    t.insert(QStringLiteral("PatientName"), patient.value(QLatin1String("PatientName")));
                    t.insert(QStringLiteral("PatientID"), patient.value(QLatin1String("PatientID")));
                    parents->studies.insert(id, t);
                } else {
                    parents->series.insert(id, QJsonObject{{QStringLiteral("Modality"), tags.value(QLatin1String("Modality"))},
                                                           {QStringLiteral("ParentStudy"), o.value(QLatin1String("ParentStudy"))}});
                }
            }
            done();
        });
    }
}

DicomInstance DicomManager::makeInstance(const QJsonObject &o, const QJsonObject &tags)
{
    DicomInstance r;
    r.instanceId = text(o, "ID");
    const QString rawName = text(tags, "PatientName");
    r.patientId = text(tags, "PatientID");
    r.studyDate = number(text(tags, "StudyDate"), false);
    r.studyTime = number(text(tags, "StudyTime"), true);
    r.studyDescription = text(tags, "StudyDescription");
    r.studyInstanceUID = text(tags, "StudyInstanceUID");
    r.referringPhysician = text(tags, "ReferringPhysicianName");
    r.modality = text(tags, "Modality");
    r.sopInstanceUID = text(o.value(QLatin1String("MainDicomTags")).toObject(), "SOPInstanceUID");

    QString first = rawName, last;
    const QChar sep = rawName.contains(u'^') ? u'^' : rawName.contains(u' ') ? u' ' : QChar();
    if (!sep.isNull()) {
        const QStringList parts = rawName.split(sep);
        if (sep == u'^') {
            last = parts.value(0);
            first = parts.value(1);
        } else {
            first = parts.value(0);
            last = parts.value(1);
        }
    }
    r.patientName = last.isEmpty() ? first : first + u' ' + last;
    r.patientKey = rawName + u'|' + r.patientId;
    m_patientModel->addPatient(first, last, r.patientId, r.patientKey);
    r.fileUrl = instanceFileUrl(r.studyInstanceUID, r.sopInstanceUID);
    r.buildSearchableText();
    return r;
}

void DicomManager::failSearch(const QString &error)
{
    qDebug().noquote() << "fetchAllInstancesFast error:" << error;
    setConnected(false);
    releasePending();
    setLoading(false);
}

void DicomManager::finishSearch(const QList<DicomInstance> &batch)
{
    m_patientModel->applyFilter();
    m_model->appendInstances(batch);
    reapplyInstanceFilter();
    setConnected(true);
    releasePending();
    setLoading(false);
}

// ---- download --------------------------------------------------------------

namespace {

bool isGoodDicomFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && DicomManager::looksLikeDicom(f.read(132));
}

} // namespace

void DicomManager::downloadFile(int index)
{
    if (index < 0 || index >= m_model->rowCount())
        return;
    const DicomInstance &r = m_model->instanceAt(index);
    QString why;
    const QString path = instancePath(r, &why);
    if (path.isEmpty()) {
        qDebug().noquote() << "Download refused:" << why << r.instanceId;
        emit instanceReady(path, false);
        return;
    }
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        if (isGoodDicomFile(path)) {
            qDebug().noquote() << "File already exists, reuse:" << path;
            emit instanceReady(path, true);
            return;
        }
        qDebug().noquote() << "Existing file is no DICOM file, fetching again:" << path;
    }
    if (!isServerId(r.instanceId)) {
        qDebug().noquote() << "Download refused: instance id of unexpected form:" << r.instanceId;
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
    addPending();
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, path] {
        m_runningDownloads.remove(id);
        if (reply->error() != QNetworkReply::NoError) {
            qDebug().noquote() << "Download error:" << reply->errorString();
            releasePending();
            emit instanceReady(path, false);
            return;
        }
        const QByteArray body = reply->readAll();
        if (!looksLikeDicom(body)) {
            qDebug().noquote() << "Download is no DICOM file:" << path;
            releasePending();
            emit instanceReady(path, false);
            return;
        }
        // Written beside the target and renamed, so a short write never
        // leaves a file that a later download would reuse.
        QSaveFile f(path);
        const bool saved = f.open(QIODevice::WriteOnly) && f.write(body) == body.size() && f.commit();
        releasePending();
        if (!saved) {
            qDebug().noquote() << "Failed to write file:" << path << f.errorString();
            emit instanceReady(path, false);
            return;
        }
        qDebug().noquote() << "Saved:" << path;
        emit instanceReady(path, true);
    });
}
