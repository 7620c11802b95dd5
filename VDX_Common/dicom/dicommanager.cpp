#include "dicom/dicommanager.h"

#include "storage/database.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kCheckIntervalMs = 3000;
const char *const kSawSslErrors = "vdxSawSslErrors";

bool startsWithScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

DicomManager::DicomManager(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &DicomManager::checkConnectionStatus);
    m_model = new DicomInstanceModel(this);
    m_patientModel = new DicomPatientModel(this);
    m_http = new QNetworkAccessManager;
    m_http->setAutoDeleteReplies(true);
    refresh();
}

DicomManager::~DicomManager()
{
    delete m_http;
}

// ---- properties ------------------------------------------------------------

#define VDX_SET(member, signal) \
    if (member == v)            \
        return;                 \
    member = v;                 \
    emit signal()

void DicomManager::setIpAddress(const QString &v) { VDX_SET(m_ipAddress, ipAddressChanged); }
void DicomManager::setPort(int v) { VDX_SET(m_port, portChanged); }
void DicomManager::setUsername(const QString &v) { VDX_SET(m_username, usernameChanged); }
void DicomManager::setPassword(const QString &v) { VDX_SET(m_password, passwordChanged); }
void DicomManager::setConnected(bool v) { VDX_SET(m_connected, connectedChanged); }
void DicomManager::setLoading(bool v) { VDX_SET(m_loading, loadingChanged); }

void DicomManager::setCheckConnection(bool v)
{
    VDX_SET(m_checkConnection, checkConnectionChanged);
    if (v)
        m_timer->start(kCheckIntervalMs);
    else
        m_timer->stop();
}

void DicomManager::setSortAscending(bool v)
{
    VDX_SET(m_sortAscending, sortAscendingChanged);
    m_model->setAscending(v);
}

void DicomManager::setUsOnly(bool v)
{
    VDX_SET(m_usOnly, usOnlyChanged);
    reapplyInstanceFilter();
}

void DicomManager::setStudyDateFrom(int v)
{
    VDX_SET(m_studyDateFrom, studyDateFromChanged);
    reapplyInstanceFilter();
}

void DicomManager::setStudyDateTo(int v)
{
    VDX_SET(m_studyDateTo, studyDateToChanged);
    reapplyInstanceFilter();
}

void DicomManager::setSearchText(const QString &v)
{
    VDX_SET(m_searchText, searchTextChanged);
    reapplyInstanceFilter();
}

#undef VDX_SET

void DicomManager::setPatientFilter(const QString &v)
{
    m_patientFilter = v;
    emit patientFilterChanged();
    m_patientModel->setFilterText(v);
}

QString DicomManager::effectivePassword() const
{
    return m_password.isEmpty() ? m_storedPassword : m_password;
}

bool DicomManager::hasCredentials() const
{
    return !m_username.isEmpty() && !effectivePassword().isEmpty();
}

// ---- configuration ---------------------------------------------------------

void DicomManager::refresh()
{
    QString address, username, password;
    int port = 0;
    QSqlQuery q(storage::db());
    if (!q.exec(QStringLiteral("SELECT id, address, port, username, password FROM dicom_server WHERE id = 1"))) {
        qDebug().noquote() << "DicomManager::refresh query failed:" << q.lastError().text();
        return;
    }
    if (q.next()) {
        address = q.value(1).toString();
        port = q.value(2).toInt();
        username = q.value(3).toString();
        password = q.value(4).toString();
    }
    setIpAddress(address);
    setPort(port);
    setUsername(username);
    const bool hadPassword = hasPassword();
    m_storedPassword = password;
    setPassword(QString());
    if (hadPassword != hasPassword())
        emit hasPasswordChanged();
    const bool has = !m_ipAddress.isEmpty();
    if (has != m_hasConfiguration) {
        m_hasConfiguration = has;
        emit hasConfigurationChanged();
    }
}

void DicomManager::save()
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO dicom_server (id, address, port, username, password) "
                             "VALUES (:id, :address, :port, :username, :password)"));
    q.bindValue(QStringLiteral(":id"), 1);
    q.bindValue(QStringLiteral(":address"), m_ipAddress);
    q.bindValue(QStringLiteral(":port"), m_port);
    q.bindValue(QStringLiteral(":username"), m_username);
    q.bindValue(QStringLiteral(":password"), effectivePassword());
    if (!q.exec())
        qDebug().noquote() << "DicomManager::save query failed:" << q.lastError().text();
    refresh();
}

void DicomManager::deleteConfiguration()
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("DELETE FROM dicom_server WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), 1);
    if (!q.exec()) {
        qDebug().noquote() << "DicomManager::deleteConfiguration failed:" << q.lastError().text();
        return;
    }
    setIpAddress(QString());
    setPort(0);
    setUsername(QString());
    const bool hadPassword = hasPassword();
    m_storedPassword.clear();
    setPassword(QString());
    if (hadPassword)
        emit hasPasswordChanged();
    if (m_hasConfiguration) {
        m_hasConfiguration = false;
        emit hasConfigurationChanged();
    }
    setConnected(false);
}

// ---- requests --------------------------------------------------------------

QNetworkRequest DicomManager::createRequest(const QString &path)
{
    // A search or download before any connection attempt picks its scheme
    // as an attempt would.
    if (m_scheme.isEmpty())
        applySchemeRule();
    QString host = m_ipAddress.trimmed();
    host.remove(QLatin1String("http://"), Qt::CaseInsensitive);
    host.remove(QLatin1String("https://"), Qt::CaseInsensitive);
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(host, QUrl::DecodedMode);
    if (m_port > 0)
        url.setPort(m_port);
    url.setPath(path, QUrl::DecodedMode);
    QNetworkRequest request(url);
    if (hasCredentials()) {
        const QByteArray pair = (m_username + u':' + effectivePassword()).toUtf8();
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    // A server that stops answering must not leave `loading` set for ever.
    request.setTransferTimeout(m_transferTimeout);
    return request;
}

bool DicomManager::applySchemeRule()
{
    const QString a = m_ipAddress.trimmed();
    const bool explicitScheme = startsWithScheme(a);
    m_scheme = explicitScheme ? QUrl(a).scheme().toLower() : QStringLiteral("https");
    return explicitScheme;
}

QNetworkReply *DicomManager::get(const QString &path)
{
    if (m_scheme == QLatin1String("http") && hasCredentials())
        qDebug().noquote() << "DicomManager: plain HTTP, credentials sent in clear to" << m_ipAddress.trimmed();
    QNetworkReply *reply = m_http->get(createRequest(path));
    connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->setProperty(kSawSslErrors, true); });
    return reply;
}

bool DicomManager::mayFallBack(QNetworkReply *reply, bool explicitScheme, bool firstAttempt) const
{
    // Credentials never go out over plain HTTP unless the operator typed
    // "http://", and a certificate problem is never answered by dropping TLS.
    return firstAttempt && !explicitScheme && m_scheme == QLatin1String("https") && reply->error() != QNetworkReply::NoError
           && !hasCredentials() && !reply->property(kSawSslErrors).toBool();
}

void DicomManager::connectToServer()
{
    if (m_loading)
        return;
    setConnected(false);
    setLoading(true);
    sendConnectionAttempt(applySchemeRule(), true);
}

void DicomManager::sendConnectionAttempt(bool explicitScheme, bool firstAttempt)
{
    QNetworkReply *reply = get(QStringLiteral("/system"));
    connect(reply, &QNetworkReply::finished, this, [this, reply, explicitScheme, firstAttempt] {
        const int status = statusOf(reply);
        if (status == 200 && reply->error() == QNetworkReply::NoError) {
            setLoading(false);
            setConnected(true);
            emit connectionSuccessful();
            return;
        }
        if (mayFallBack(reply, explicitScheme, firstAttempt)) {
            m_scheme = QStringLiteral("http");
            sendConnectionAttempt(explicitScheme, false);
            return;
        }
        setLoading(false);
        if (status == 401) {
            if (hasCredentials())
                emit authenticationFailed();
            else
                emit authenticationRequired();
        } else {
            if (reply->error() == QNetworkReply::HostNotFoundError)
                emit hostNotFound();
            qDebug().noquote() << "Network error:" << reply->errorString();
        }
        emit connectionFailed();
    });
}

void DicomManager::checkConnectionStatus()
{
    if (!m_hasConfiguration || !m_checkConnection || m_checkRunning || m_loading || hasPendingReplies())
        return;
    m_checkRunning = true;
    sendCheck(applySchemeRule(), true);
}

void DicomManager::sendCheck(bool explicitScheme, bool firstAttempt)
{
    QNetworkReply *reply = m_http->get(createRequest(QStringLiteral("/system")));
    connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->setProperty(kSawSslErrors, true); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, explicitScheme, firstAttempt] {
        const bool ok = reply->error() == QNetworkReply::NoError && statusOf(reply) == 200;
        if (!ok && mayFallBack(reply, explicitScheme, firstAttempt)) {
            m_scheme = QStringLiteral("http");
            sendCheck(explicitScheme, false);
            return;
        }
        m_checkRunning = false;
        // A configuration deleted meanwhile is not reported as reachable.
        if (!m_hasConfiguration)
            return;
        const bool was = m_connected;
        setConnected(ok);
        if (ok != was) {
            if (ok)
                emit connectionRestored();
            else
                emit connectionLost();
        }
    });
}

// ---- filters ---------------------------------------------------------------

void DicomManager::reapplyInstanceFilter()
{
    m_model->setFilters(m_patientModel->selectedKeys(), m_usOnly, m_studyDateFrom, m_studyDateTo, m_searchText);
}

void DicomManager::selectPatient(const QString &key)
{
    m_patientModel->selectPatient(key);
    reapplyInstanceFilter();
}

void DicomManager::deselectPatient(const QString &key)
{
    m_patientModel->deselectPatient(key);
    reapplyInstanceFilter();
}

void DicomManager::clearFilters()
{
    m_patientModel->clearSelection();
    m_studyDateFrom = 0;
    m_studyDateTo = 0;
    m_usOnly = false;
    m_searchText.clear();
    reapplyInstanceFilter();
}

void DicomManager::addPending()
{
    ++m_pendingReplies;
    emit hasPendingRepliesChanged();
}

void DicomManager::releasePending()
{
    if (m_pendingReplies > 0)
        --m_pendingReplies;
    emit hasPendingRepliesChanged();
}
