#pragma once

// A real DICOM archive server (Orthanc) for one test: its own temporary
// configuration and storage, on 127.0.0.1 at a free port, one registered user,
// no DICOM listener, no plug-ins. Stopped by its process when destroyed.

#include <QEventLoop>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace vdxtest {

class OrthancServer
{
public:
    static constexpr const char *kUser = "vdx";
    static constexpr const char *kPassword = "s3cret-pw";

    OrthancServer()
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
        probe.close();
        const QJsonObject config{
            {QStringLiteral("Name"), QStringLiteral("vdxtest")},
            {QStringLiteral("StorageDirectory"), m_dir.filePath(QStringLiteral("db"))},
            {QStringLiteral("IndexDirectory"), m_dir.filePath(QStringLiteral("db"))},
            {QStringLiteral("HttpPort"), m_port},
            {QStringLiteral("HttpServerEnabled"), true},
            {QStringLiteral("DicomServerEnabled"), false},
            {QStringLiteral("RemoteAccessAllowed"), false},
            {QStringLiteral("AuthenticationEnabled"), true},
            {QStringLiteral("RegisteredUsers"), QJsonObject{{QLatin1String(kUser), QLatin1String(kPassword)}}},
            {QStringLiteral("Plugins"), QJsonArray()},
            {QStringLiteral("StorageCompression"), false},
        };
        QFile f(m_dir.filePath(QStringLiteral("orthanc.json")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(config).toJson());
    }
    ~OrthancServer() { stop(); }

    static bool available() { return QFile::exists(QStringLiteral("/usr/sbin/Orthanc")); }
    int port() const { return m_port; }

    // Starts the server and waits until it answers (at most 20 s).
    bool start()
    {
        m_process.setProgram(QStringLiteral("/usr/sbin/Orthanc"));
        m_process.setArguments({m_dir.filePath(QStringLiteral("orthanc.json"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("orthanc.log")));
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 200; ++i) {
            if (request("GET", QStringLiteral("/system")).first == 200)
                return true;
            if (m_process.state() != QProcess::Running)
                return false;
            QThread::msleep(100);
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Uploads one DICOM file; the server's instance identifier, empty on failure.
    // The server is silent while it parses and stores a large clip, longer
    // on a busy machine than a plain request may be.
    QString upload(const QByteArray &file)
    {
        const auto [status, body] = request("POST", QStringLiteral("/instances"), file, 120000);
        return status == 200 ? QJsonDocument::fromJson(body).object().value(QStringLiteral("ID")).toString()
                             : QString();
    }

    // One authenticated request; the status (0 without answer) and the body.
    std::pair<int, QByteArray> request(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                                       int silenceMs = 5000)
    {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        r.setRawHeader("Authorization", "Basic " + QByteArray(QByteArray(kUser) + ':' + kPassword).toBase64());
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/dicom"));
        r.setTransferTimeout(silenceMs);
        QNetworkReply *reply = m_http.sendCustomRequest(r, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return {status, answer};
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QNetworkAccessManager m_http;
    int m_port = 0;
};

} // namespace vdxtest
