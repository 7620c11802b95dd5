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
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// makeInstance reads these names back from "RequestedTags", and requestedTagsFrom must offer the
// same names for servers without that field. A tag added here stays unused until makeInstance
// reads it too.
const char *const kTags[] = {"PatientName",
                             "PatientID",
                             "StudyDate",
                             "StudyTime",
                             "StudyDescription",
                             "StudyInstanceUID",
                             "ReferringPhysicianName",
                             "Modality"};

// The empty "Query" object sets no condition, so the server answers with everything it holds at
// the given level. The tag list is left out for the study and series searches, which read
// "MainDicomTags" instead.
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

// A missing key and a value that is no string both give an empty string, which number() then turns
// into 0, so callers need no check of their own.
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
        // "101530.25" is cut at position 6 and read as 101530. Text that starts with the dot is
        // not cut; it fails the conversion below and gives 0.
        const qsizetype dot = t.indexOf(u'.');
        if (dot > 0)
            t.truncate(dot);
    }
    bool ok = false;
    const qint32 n = t.toInt(&ok, 10);
    // 0 stands for "not known" from here on: the models treat a study date of 0 as no date. A
    // leading zero is lost, "093000" becoming 93000, and timeText() pads it back.
    return ok ? n : 0;
}

// Study and series attributes by the server's identifiers, for servers that
// do not know "RequestedTags": the instance joins them through ParentSeries
// and the series through ParentStudy.
struct Parents
{
    QHash<QString, QJsonObject> studies; // study id -> its tags and its patient's
    QHash<QString, QJsonObject> series;  // series id -> {"Modality", "ParentStudy"}
    // One count for each reply fetchParents waits for, the studies and the series. It must match
    // the number of levels requested there.
    int outstanding = 2;
    QString error;
};

// Walks from the instance to its series and from there to the study. An unknown parent gives an
// empty object, so the fields come out empty instead of failing the search.
QJsonObject requestedTagsFrom(const QJsonObject &instance, const Parents &p)
{
    const QJsonObject series = p.series.value(instance.value(QLatin1String("ParentSeries")).toString());
    const QJsonObject study = p.studies.value(series.value(QLatin1String("ParentStudy")).toString());
    QJsonObject tags = study;
    // The study's tags are the base and the modality comes from the series. When the series has
    // none, inserting the undefined value removes the key, and text() later reads it as empty.
    tags.insert(QStringLiteral("Modality"), series.value(QLatin1String("Modality")));
    return tags;
}

// Callers must test `error`, not the array: an empty array without an error is a proper answer
// that simply holds no rows.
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

// Groups of digits joined by single dots, 64 characters at most. "1.2.840" passes; "1..2", "1.2."
// and anything with a slash fail, so a UID used as a folder or file name cannot add a step to the
// path.
bool DicomManager::isDicomUid(const QString &uid)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return !uid.isEmpty() && uid.size() <= 64 && re.match(uid).hasMatch();
}

// Five groups of eight lowercase hexadecimal digits joined by dashes; uppercase digits fail.
// downloadFile puts the identifier into the request path and refuses the download when this check
// does not hold.
bool DicomManager::isServerId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{8}){4}$"));
    return re.match(id).hasMatch();
}

// The marker follows a 128-byte preamble, so 128 + 4 = 132 bytes are needed. With fewer the answer
// is false, which also covers an empty file or an empty reply.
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

// Gives the local path of the instance's file, or an empty string with the reason in `why`. `why`
// is written without a null check, so the caller has to pass a string.
QString DicomManager::instancePath(const DicomInstance &r, QString *why) const
{
    const QString url = instanceFileUrl(r.studyInstanceUID, r.sopInstanceUID);
    if (url.isEmpty()) {
        *why = QStringLiteral("Study or SOP Instance UID is not a DICOM UID");
        return {};
    }
    const QString path = QUrl(url).toLocalFile();
    // The slash is added after cleaning, as cleanPath strips a trailing one. Without it a sibling
    // folder such as "dicom2" would pass the prefix test below.
    const QString root = QDir::cleanPath(storage::getDataDirPath() + QStringLiteral("/dicom")) + u'/';
    if (!QDir::cleanPath(path).startsWith(root)) {
        *why = QStringLiteral("path outside the dicom folder");
        return {};
    }
    return path;
}

// ---- search ----------------------------------------------------------------

QNetworkReply *DicomManager::postFind(const char *level, bool requestedTags)
{
    QNetworkRequest request = createRequest(QStringLiteral("/tools/find"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = m_http->post(request, findBody(level, requestedTags));
    watchTls(reply);
    m_searchReplies.append(reply);
    // Slots run in the order they were connected, and callers connect their own handler after this
    // returns. The reply has therefore left the list before that handler evaluates the result.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { m_searchReplies.removeAll(reply); });
    return reply;
}

// Starts a search and returns at once; the result arrives through finishSearch or failSearch. A
// call during a running search is ignored. Both models are emptied first, so a failed search
// leaves no rows of the previous one.
void DicomManager::fetchInstances()
{
    if (m_loading)
        return;
    setLoading(true);
    m_model->clear();
    m_patientModel->clear();

    // The transfer time-out restarts with every byte: a server that drips
    // its answer is stopped by the search's own deadline.
    m_searchTimer->start(m_searchDeadline);
    QNetworkReply *reply = postFind("Instance", true);
    // Matched by the one releasePending in finishSearch or failSearch. The fallback through
    // fetchParents adds none of its own, since it ends in the same two methods.
    addPending();
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError) {
            failSearch(failureOf(reply));
            return;
        }
        QString error;
        const QJsonArray instances = arrayOf(reply->readAll(), &error);
        if (!error.isEmpty()) {
            failSearch(error);
            return;
        }
        // One row without "RequestedTags" sends the whole list to the fallback. An empty list
        // counts as complete and ends the search with no rows.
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
        // The search is still open here: the loading state, the pending count and the deadline
        // timer carry over to the two further requests.
        fetchParents(instances);
    });
}

void DicomManager::fetchParents(const QJsonArray &instances)
{
    // Both reply handlers and `done` hold this object, so it lives until the later of the two
    // replies has been handled, in whichever order they arrive.
    auto parents = std::make_shared<Parents>();
    const auto done = [this, parents, instances] {
        // The first reply takes the count from 2 to 1 and returns; the second takes it to 0 and
        // joins the rows. Joining earlier would miss the studies or the series.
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
        QNetworkReply *reply = postFind(level, false);
        // The second letter tells the levels apart: 't' in "Study", 'e' in "Series". Another level
        // in this list would need a different test.
        const bool study = level[1] == 't';
        connect(reply, &QNetworkReply::finished, this, [this, reply, parents, done, study] {
            QString error = reply->error() != QNetworkReply::NoError ? failureOf(reply) : QString();
            const QJsonArray rows = error.isEmpty() ? arrayOf(reply->readAll(), &error) : QJsonArray();
            if (!error.isEmpty() && parents->error.isEmpty())
                parents->error = error;
            for (const QJsonValue &v : rows) {
                const QJsonObject o = v.toObject();
                const QString id = text(o, "ID");
                const QJsonObject tags = o.value(QLatin1String("MainDicomTags")).toObject();
                if (study) {
                    QJsonObject t = tags;
                    // The server keeps the patient's name and identifier apart from the study's
                    // own tags. They are merged here so that one lookup by study yields both.
                    const QJsonObject patient = o.value(QLatin1String("PatientMainDicomTags")).toObject();
                    t.insert(QStringLiteral("PatientName"), patient.value(QLatin1String("PatientName")));
                    t.insert(QStringLiteral("PatientID"), patient.value(QLatin1String("PatientID")));
                    parents->studies.insert(id, t);
                } else {
                    parents->series.insert(
                        id, QJsonObject{{QStringLiteral("Modality"), tags.value(QLatin1String("Modality"))},
                                        {QStringLiteral("ParentStudy"), o.value(QLatin1String("ParentStudy"))}});
                }
            }
            // Runs after a failed reply as well. Otherwise the count would not reach 0 and the
            // collected error would not get to failSearch.
            done();
        });
    }
}

// Besides building the record this adds its patient to the patient model, unannounced to views
// until finishSearch calls applyFilter.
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
    const QJsonValue size = o.value(QLatin1String("FileSize"));
    // Below 9.0e15 a double still holds each whole number exactly (the limit is 2^53, about
    // 9.007e15). A missing, negative or larger size leaves fileSize at -1, unknown.
    if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() < 9.0e15)
        r.fileSize = qint64(size.toDouble());

    QString first = rawName, last;
    // A caret puts the family name first, a space puts it last: "Roe^Ann" and "Ann Roe" both give
    // first "Ann", last "Roe". Without a separator the whole text is the first name. Parts after
    // the second remain only in patientKey.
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
    // Links the two models: the patient picker selects by this key and the instance filter
    // compares it. It uses the raw name, so one identifier under two spellings makes two patients.
    r.patientKey = rawName + u'|' + r.patientId;
    m_patientModel->addPatient(first, last, r.patientId, r.patientKey);
    r.fileUrl = instanceFileUrl(r.studyInstanceUID, r.sopInstanceUID);
    r.buildSearchableText();
    return r;
}

// Ends a search that brought no usable list, whether through the network or through a reply that
// could not be parsed; both count as disconnected. The loading flag falls last, since
// fetchInstances refuses to start while it is set.
void DicomManager::failSearch(const QString &error)
{
    qDebug().noquote() << "fetchAllInstancesFast error:" << error;
    m_searchTimer->stop();
    m_searchReplies.clear();
    setLastError(tr("The instance list could not be fetched: %1").arg(error));
    setConnected(false);
    releasePending();
    setLoading(false);
}

void DicomManager::finishSearch(const QList<DicomInstance> &batch)
{
    m_searchTimer->stop();
    setLastError(QString());
    // Publishes the patients that makeInstance added silently while the batch was built. An empty
    // batch passes through here too and still counts as a successful search.
    m_patientModel->applyFilter();
    m_model->appendInstances(batch);
    reapplyInstanceFilter();
    setConnected(true);
    releasePending();
    setLoading(false);
}
