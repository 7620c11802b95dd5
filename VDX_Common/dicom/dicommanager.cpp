/*
 * Keeps the connection settings of one DICOM server and sends its HTTP requests. Settings are
 * loaded from row 1 of dicom_server by refresh, edited through the property setters and written
 * back by save, which then reloads them. A connection attempt and the periodic check both ask for
 * /system: a scheme is picked from the address, the request is built from the current settings,
 * and a failed HTTPS try may be repeated over HTTP. The scheme that was settled on stays in
 * m_scheme for later requests. The filter setters gather their values with the patient selection
 * and hand them to the instance model together.
 */
#include "dicom/dicommanager.h"

#include "services/authenticationmanager.h"
#include "storage/database.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

namespace {

// Shorter than the default transfer time-out of 10000 ms, so several ticks can pass while one
// check still waits; m_checkRunning makes those ticks do nothing.
constexpr int kCheckIntervalMs = 3000;
// Names of dynamic properties set on a reply, so that what happened to it travels with it to
// failureOf and mayFallBack without a separate table.
const char *const kSawSslErrors = "vdxSawSslErrors";
const char *const kDeadlineMs = "vdxDeadlineMs";

// The address as typed, compared without the white space around it and
// without regard to letter case (host names and schemes have none).
bool sameAddress(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString hostOf(const QString &address)
{
    QString host = address.trimmed();
    host.remove(QLatin1String("http://"), Qt::CaseInsensitive);
    host.remove(QLatin1String("https://"), Qt::CaseInsensitive);
    return host.toLower();
}

// Three significant digits without trailing zeros: 10000 gives "10", 1500 gives "1.5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

bool startsWithScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Gives 0 when no HTTP answer arrived, as after a refused connection, because the attribute is
// then an invalid QVariant.
int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QPointer<DicomManager> g_qmlManager;

} // namespace

void DicomManager::setQmlInstance(DicomManager *manager)
{
    g_qmlManager = manager;
}

DicomManager *DicomManager::qmlInstance()
{
    return g_qmlManager;
}

DicomManager::DicomManager(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &DicomManager::checkConnectionStatus);
    m_model = new DicomInstanceModel(this);
    m_patientModel = new DicomPatientModel(this);
    // Made without a parent, so the destructor has to delete it.
    m_http = new QNetworkAccessManager;
    // A finished reply deletes itself once control is back in the event loop: handlers may read it
    // while they run but must not keep the pointer.
    m_http->setAutoDeleteReplies(true);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, [this] {
        // Loops over a copy because abort() emits finished() before it returns, and a handler that
        // changes m_searchReplies would otherwise upset the loop.
        const QList<QNetworkReply *> replies = m_searchReplies;
        for (QNetworkReply *reply : replies)
            abortAtDeadline(reply, m_searchDeadline);
    });
    // Reads the database, so the archive must be open before a manager is constructed.
    refresh();
}

DicomManager::~DicomManager()
{
    // Deleted in the destructor's body, while the members are still alive; the replies it owns go
    // with it.
    delete m_http;
}

// ---- properties ------------------------------------------------------------

#define VDX_SET(member, signal) \
    if (member == v)            \
        return;                 \
    member = v;                 \
    emit signal()

// VDX_SET returns from the setter itself when the value is unchanged. In the setters that do more,
// whatever follows the macro therefore runs only after a real change.
void DicomManager::setIpAddress(const QString &v)
{
    VDX_SET(m_ipAddress, ipAddressChanged);
}
void DicomManager::setPort(int v)
{
    VDX_SET(m_port, portChanged);
}
void DicomManager::setUsername(const QString &v)
{
    VDX_SET(m_username, usernameChanged);
}
void DicomManager::setPassword(const QString &v)
{
    VDX_SET(m_password, passwordChanged);
}
void DicomManager::setConnected(bool v)
{
    VDX_SET(m_connected, connectedChanged);
}
void DicomManager::setLoading(bool v)
{
    VDX_SET(m_loading, loadingChanged);
}

void DicomManager::setCheckConnection(bool v)
{
    VDX_SET(m_checkConnection, checkConnectionChanged);
    // The first check comes one interval after the start, not at once.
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
    // Without the equality test of the other setters: setting the same text again still notifies
    // and filters the patient model anew.
    m_patientFilter = v;
    emit patientFilterChanged();
    m_patientModel->setFilterText(v);
}

QString DicomManager::effectivePassword() const
{
    if (!m_password.isEmpty())
        return m_password;
    // With the password field empty, editing the address, port or user name is enough to withhold
    // the stored password. Typing the stored values back makes it available again.
    return pointsAtStoredServer() ? m_storedPassword : QString();
}

bool DicomManager::pointsAtStoredServer() const
{
    return m_hasConfiguration && sameAddress(m_ipAddress, m_storedAddress) && m_port == m_storedPort
           && m_username == m_storedUsername;
}

bool DicomManager::mayChangeConfiguration(const char *what)
{
    const AuthenticationManager *auth = AuthenticationManager::instance();
    // With no authentication manager at all the change is refused too.
    if (auth && auth->canEditSettings())
        return true;
    qWarning() << what << "refused: the logged operator may not change the settings";
    setLastError(tr("Only an operator who may change the settings can change the server configuration"));
    return false;
}

void DicomManager::setLastError(const QString &text)
{
    // The periodic check reports its result every few seconds; an unchanged text raises no signal.
    if (m_lastError == text)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

void DicomManager::abortAtDeadline(QNetworkReply *reply, int ms)
{
    if (!reply || reply->isFinished())
        return;
    // Set before abort(), which emits finished() synchronously: the handler calls failureOf at
    // once and must already find the deadline there.
    reply->setProperty(kDeadlineMs, ms);
    reply->abort();
}

QString DicomManager::failureOf(QNetworkReply *reply) const
{
    // Tested first because an aborted reply carries OperationCanceledError, which the switch below
    // would report as a silent server. An unset property reads as 0.
    const int deadline = reply->property(kDeadlineMs).toInt();
    if (deadline > 0)
        return tr("The server did not finish within %1 s").arg(seconds(deadline));
    const int status = statusOf(reply);
    if (status == 401)
        return hasCredentials() ? tr("The server refused the user name and password (HTTP 401)")
                                : tr("The server asks for a user name and password (HTTP 401)");
    // The HTTP status goes before the Qt error code, so a 404 reads "The server answered HTTP 404
    // Not Found" when the server sends that reason phrase.
    if (status >= 300) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return tr("The server answered HTTP %1").arg(status) + (reason.isEmpty() ? QString() : u' ' + reason);
    }
    switch (reply->error()) {
    case QNetworkReply::NoError: return QString();
    case QNetworkReply::OperationCanceledError: // the transfer time-out ends a silent reply so
    case QNetworkReply::TimeoutError:
        return tr("The server stopped answering (nothing came for %1 s)").arg(seconds(m_transferTimeout));
    case QNetworkReply::ConnectionRefusedError: return tr("Connection refused");
    case QNetworkReply::HostNotFoundError: return tr("Host not found");
    case QNetworkReply::SslHandshakeFailedError:
        // A certificate problem is told as the TLS back end words it; a
        // server that does not speak TLS at all only gives its codes.
        if (reply->property(kSawSslErrors).toBool())
            return reply->errorString();
        return tr("SSL handshake failed: no HTTPS on this port");
    default: return reply->errorString();
    }
}

bool DicomManager::hasCredentials() const
{
    // Both parts are needed: a user name alone sends no Authorization header and counts as no
    // credentials in the HTTP fallback and in the choice between the two 401 signals.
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
        // A failed query leaves the current settings untouched, whereas a missing row goes on with
        // empty values and so clears them.
        return;
    }
    if (q.next()) {
        address = q.value(1).toString();
        port = q.value(2).toInt();
        username = q.value(3).toString();
        password = q.value(4).toString();
    }
    m_storedAddress = address;
    m_storedPort = port;
    m_storedUsername = username;
    setIpAddress(address);
    setPort(port);
    setUsername(username);
    // Taken before the stored password is replaced, since hasPassword() reads that member; the
    // signal then goes out only when the answer changes.
    const bool hadPassword = hasPassword();
    m_storedPassword = password;
    setPassword(QString());
    if (hadPassword != hasPassword())
        emit hasPasswordChanged();
    // A row with an empty address counts as no configuration, which also keeps the periodic check
    // from sending anything.
    const bool has = !m_ipAddress.isEmpty();
    if (has != m_hasConfiguration) {
        m_hasConfiguration = has;
        emit hasConfigurationChanged();
    }
}

bool DicomManager::save()
{
    if (!mayChangeConfiguration("DicomManager::save")) {
        // Puts the stored values back in place of the refused edits. lastError keeps the refusal,
        // as refresh does not touch it.
        refresh();
        return false;
    }
    // Left empty, the password field keeps the stored password while the
    // server stays on the stored host; a new host gets only a typed one.
    const QString password = !m_password.isEmpty()                            ? m_password
                             : hostOf(m_ipAddress) == hostOf(m_storedAddress) ? m_storedPassword
                                                                              : QString();
    QSqlQuery q(storage::db());
    // The fixed id 1 with OR REPLACE keeps a single server row, the one refresh reads.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO dicom_server (id, address, port, username, password) "
                             "VALUES (:id, :address, :port, :username, :password)"));
    q.bindValue(QStringLiteral(":id"), 1);
    q.bindValue(QStringLiteral(":address"), m_ipAddress);
    q.bindValue(QStringLiteral(":port"), m_port);
    q.bindValue(QStringLiteral(":username"), m_username);
    q.bindValue(QStringLiteral(":password"), password);
    const bool written = q.exec();
    if (!written)
        qDebug().noquote() << "DicomManager::save query failed:" << q.lastError().text();
    // Runs after a failed write as well: the typed values are then dropped and the stored ones
    // shown again. After a success it makes the new server the one the stored password belongs to.
    refresh();
    return written;
}

bool DicomManager::deleteConfiguration()
{
    if (!mayChangeConfiguration("DicomManager::deleteConfiguration"))
        return false;
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("DELETE FROM dicom_server WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), 1);
    if (!q.exec()) {
        qDebug().noquote() << "DicomManager::deleteConfiguration failed:" << q.lastError().text();
        return false;
    }
    m_storedAddress.clear();
    m_storedPort = 0;
    m_storedUsername.clear();
    setIpAddress(QString());
    setPort(0);
    setUsername(QString());
    const bool hadPassword = hasPassword();
    m_storedPassword.clear();
    setPassword(QString());
    if (hadPassword)
        emit hasPasswordChanged();
    if (m_hasConfiguration) {
        // A check still under way sees this flag when its reply arrives and ends without touching
        // `connected` or lastError.
        m_hasConfiguration = false;
        emit hasConfigurationChanged();
    }
    setConnected(false);
    return true;
}

// ---- requests --------------------------------------------------------------

QNetworkRequest DicomManager::createRequest(const QString &path)
{
    // A search or download before any connection attempt picks its scheme
    // as an attempt would.
    if (m_scheme.isEmpty())
        applySchemeRule();
    // Any scheme typed in the address is cut off here, because QUrl takes it separately from
    // m_scheme.
    QString host = m_ipAddress.trimmed();
    host.remove(QLatin1String("http://"), Qt::CaseInsensitive);
    host.remove(QLatin1String("https://"), Qt::CaseInsensitive);
    QUrl url;
    url.setScheme(m_scheme);
    // Decoded mode takes host and path literally, so a percent sign is not read as the start of an
    // escape.
    url.setHost(host, QUrl::DecodedMode);
    // With port 0 the URL names none and the scheme's default applies: 443 for https, 80 for http.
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
    // Bodies come as the server stores them: the client then knows how many
    // bytes make a whole file, and a compressed clip is not refused by the
    // decompression limit of the HTTP client.
    request.setRawHeader("Accept-Encoding", "identity");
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
    watchTls(reply);
    return reply;
}

void DicomManager::watchTls(QNetworkReply *reply)
{
    // The handler only takes a note and does not ignore the errors, so the handshake still fails.
    // Connecting after the request was started is early enough, as the signal comes later from the
    // event loop.
    connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->setProperty(kSawSslErrors, true); });
}

bool DicomManager::mayFallBack(QNetworkReply *reply, bool explicitScheme, bool firstAttempt) const
{
    // Credentials never go out over plain HTTP unless the operator typed
    // "http://", and a certificate problem is never answered by dropping TLS.
    return firstAttempt && !explicitScheme && m_scheme == QLatin1String("https")
           && reply->error() != QNetworkReply::NoError && !hasCredentials() && !reply->property(kSawSslErrors).toBool();
}

void DicomManager::connectToServer()
{
    // One attempt at a time: `loading` stays set through the HTTP retry too.
    if (m_loading)
        return;
    setConnected(false);
    setLoading(true);
    setLastError(QString());
    // The scheme is worked out anew for each attempt, so an earlier fallback to HTTP does not
    // stick: "pacs.local" is tried over HTTPS again.
    sendConnectionAttempt(applySchemeRule(), true);
}

void DicomManager::sendConnectionAttempt(bool explicitScheme, bool firstAttempt)
{
    QNetworkReply *reply = get(QStringLiteral("/system"));
    connect(reply, &QNetworkReply::finished, this, [this, reply, explicitScheme, firstAttempt] {
        const int status = statusOf(reply);
        if (status == 200 && reply->error() == QNetworkReply::NoError) {
            setLastError(QString());
            // Cleared before the signals, so that a slot calling connectToServer from them is not
            // turned away.
            setLoading(false);
            setConnected(true);
            emit connectionSuccessful();
            return;
        }
        if (mayFallBack(reply, explicitScheme, firstAttempt)) {
            m_scheme = QStringLiteral("http");
            // Passing false for firstAttempt ends the chain after this second request. `loading`
            // stays set and no failure is told in between.
            sendConnectionAttempt(explicitScheme, false);
            return;
        }
        QString why = failureOf(reply);
        // Tells the operator why HTTP was not tried. A 401 is left out, since the server did
        // answer over HTTPS.
        if (!explicitScheme && m_scheme == QLatin1String("https") && hasCredentials() && status != 401)
            why += u' ' + tr("(tried over HTTPS only: type http:// to send the credentials over plain HTTP)");
        setLastError(why);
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
        // Comes after the more specific signal in every failed case, so a listener to both hears
        // the cause first.
        emit connectionFailed();
    });
}

void DicomManager::checkConnectionStatus()
{
    // The check gives way to a running check, connection attempt or pending reply; that tick is
    // skipped and the next one tries again.
    if (!m_hasConfiguration || !m_checkConnection || m_checkRunning || m_loading || hasPendingReplies())
        return;
    m_checkRunning = true;
    sendCheck(applySchemeRule(), true);
}

void DicomManager::sendCheck(bool explicitScheme, bool firstAttempt)
{
    // Goes straight to m_http instead of through get(), which would log the plain HTTP notice on
    // every check.
    QNetworkReply *reply = m_http->get(createRequest(QStringLiteral("/system")));
    watchTls(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, explicitScheme, firstAttempt] {
        const bool ok = reply->error() == QNetworkReply::NoError && statusOf(reply) == 200;
        if (!ok && mayFallBack(reply, explicitScheme, firstAttempt)) {
            m_scheme = QStringLiteral("http");
            sendCheck(explicitScheme, false);
            return;
        }
        // Must be reset on every final outcome, or no later check would start. The retry above
        // leaves it set because the same check goes on.
        m_checkRunning = false;
        // A configuration deleted meanwhile is not reported as reachable.
        if (!m_hasConfiguration)
            return;
        setLastError(ok ? QString() : failureOf(reply));
        // The old state is kept so that connectionLost and connectionRestored mark a change only;
        // repeated failures while disconnected emit neither.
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
    // All conditions go to the model in one call, so changing one of them keeps the others in
    // force.
    m_model->setFilters(m_patientModel->selectedKeys(), m_usOnly, m_studyDateFrom, m_studyDateTo, m_searchText);
}

void DicomManager::selectPatient(const QString &key)
{
    // The patient model changes first, because reapplyInstanceFilter reads the selected keys back
    // from it.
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
    // Must precede reapplyInstanceFilter, which would otherwise pass on the old selection. The
    // patient text filter and the sort order are left as they are.
    m_patientModel->clearSelection();
    m_studyDateFrom = 0;
    m_studyDateTo = 0;
    m_usOnly = false;
    m_searchText.clear();
    reapplyInstanceFilter();
}

void DicomManager::addPending()
{
    // While the count is above zero the periodic check holds back. Each call needs one
    // releasePending, or the checks stay suspended.
    ++m_pendingReplies;
    emit hasPendingRepliesChanged();
}

void DicomManager::releasePending()
{
    // Stops at zero: a count of -1 would make the next addPending arrive at 0, and
    // hasPendingReplies would read false with a reply under way.
    if (m_pendingReplies > 0)
        --m_pendingReplies;
    emit hasPendingRepliesChanged();
}
