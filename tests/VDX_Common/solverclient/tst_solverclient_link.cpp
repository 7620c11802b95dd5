// The client side of the solver link against a scripted TLS stub of the
// solver: refusals, silence, wrong and short replies, a foreign certificate.
// The stub serves from its own thread because the client waits blocking.
#include "solverclient/halvexclient.h"

#include <QtTest>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>

#include <functional>

namespace {

const QString certDir = QStringLiteral(VDX_SOLVER_CERT_DIR);

QByteArray readFile(const QString &name)
{
    QFile f(certDir + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray be32(quint32 v)
{
    char raw[4];
    qToBigEndian(v, raw);
    return QByteArray(raw, 4);
}

QByteArray reply(qint8 type, qint8 status, const QByteArray &payload = {}, bool withPayload = true)
{
    QByteArray r;
    r.append(char(type)).append(char(status));
    if (withPayload)
        r.append(be32(quint32(payload.size()))).append(payload);
    return r;
}

const QByteArray kResult = QJsonDocument(QJsonObject{{"hr", 70}, {"errorCode", 0}}).toJson();
const QByteArray kInfo = QJsonDocument(QJsonObject{{"Serial_number", "9.9"}, {"Revision", "stub"}}).toJson();

// Answers the version with `verdict` (nothing when empty), the information
// request properly, and the n-th other request (from 0) with answer(n).
class Stub : public QObject
{
    Q_OBJECT
public:
    QByteArray verdict = QByteArray(1, 0);
    std::function<QByteArray(int)> answer = [](int) { return reply(3, 0, kResult); };
    bool foreign = false;

    quint16 port = 0;
    QMutex mutex;
    QList<QByteArray> received; // every request as framed on the wire

    void listen()
    {
        m_server = new QSslServer(this);
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        const QString name = foreign ? QStringLiteral("foreign") : QStringLiteral("halvex");
        c.setLocalCertificate(QSslCertificate(readFile(name + ".crt"), QSsl::Pem));
        c.setPrivateKey(QSslKey(readFile(name + ".key"), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey,
                                foreign ? QByteArrayLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE)
                                        : QByteArrayLiteral(VDX_SOLVER_KEY_PASSPHRASE)));
        c.setCaCertificates(QSslCertificate::fromData(readFile("halvexclient.crt"), QSsl::Pem));
        c.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_server->setSslConfiguration(c);
        connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (m_server->hasPendingConnections()) {
                auto *socket = static_cast<QSslSocket *>(m_server->nextPendingConnection());
                auto *buffer = new QByteArray;
                auto *versioned = new bool(false);
                connect(socket, &QSslSocket::readyRead, socket, [=, this] { serve(socket, buffer, versioned); });
                connect(socket, &QSslSocket::disconnected, socket, [=] {
                    delete buffer;
                    delete versioned;
                    socket->deleteLater();
                });
                serve(socket, buffer, versioned); // bytes that came with the handshake
            }
        });
        m_server->listen(QHostAddress::LocalHost, 0);
        port = m_server->serverPort();
    }

private:
    void serve(QSslSocket *socket, QByteArray *buffer, bool *versioned)
    {
        buffer->append(socket->readAll());
        if (!*versioned) {
            if (buffer->size() < 2)
                return;
            buffer->remove(0, 2);
            *versioned = true;
            socket->write(verdict);
        }
        while (buffer->size() >= 5) {
            const quint32 length = qFromBigEndian<quint32>(buffer->constData() + 1);
            if (buffer->size() < qsizetype(5 + length))
                return;
            const QByteArray request = buffer->left(5 + length);
            buffer->remove(0, 5 + length);
            int n = 0;
            {
                QMutexLocker lock(&mutex);
                received.append(request);
                for (const QByteArray &r : received)
                    n += r.at(0) != 1;
            }
            socket->write(request.at(0) == 1 ? reply(1, 0, kInfo) : answer(n - 1));
        }
    }

    QSslServer *m_server = nullptr;
};

struct StubThread
{
    QThread thread;
    Stub stub;
    explicit StubThread(const std::function<void(Stub &)> &setup = {})
    {
        if (setup)
            setup(stub);
        stub.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(&stub, &Stub::listen, Qt::BlockingQueuedConnection);
    }
    ~StubThread()
    {
        QThread *home = QThread::currentThread();
        QMetaObject::invokeMethod(
            &stub, [this, home] { stub.moveToThread(home); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

std::unique_ptr<HalvexClient> clientFor(quint16 port)
{
    auto c = std::make_unique<HalvexClient>();
    c->setPort(port);
    HalvexClient::TlsSettings tls;
    tls.keyPassPhrase = QStringLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE);
    c->setTlsSettings(tls);
    c->setWaitTimeoutMs(700);
    return c;
}

const QVariantMap kRequest{{"age", 50}};

} // namespace

class TstSolverClientLink : public QObject
{
    Q_OBJECT

private slots:
    void versionAnswers_data()
    {
        QTest::addColumn<QByteArray>("verdict");
        QTest::addColumn<bool>("running");
        QTest::newRow("accepted") << QByteArray(1, 0) << true;
        QTest::newRow("wrong version") << QByteArray(1, char(-3)) << false;
        QTest::newRow("silence") << QByteArray() << false;
    }
    void versionAnswers()
    {
        QFETCH(QByteArray, verdict);
        QFETCH(bool, running);
        StubThread s([&](Stub &stub) { stub.verdict = verdict; });
        auto client = clientFor(s.stub.port);
        QCOMPARE(client->connectToServer(), running);
        QCOMPARE(client->state(), running ? HalvexClient::Running : HalvexClient::Failed);
        QCOMPARE(client->isConnected(), running);
        if (running) {
            QCOMPARE(client->serialNumber(), QStringLiteral("9.9"));
            QCOMPARE(client->revision(), QStringLiteral("stub"));
            QMutexLocker lock(&s.stub.mutex);
            QCOMPARE(s.stub.received.size(), 1);
        }
    }

    void foreignSolverCertificateIsRefused()
    {
        StubThread s([](Stub &stub) { stub.foreign = true; });
        auto client = clientFor(s.stub.port);
        QVERIFY(!client->connectToServer());
        QCOMPARE(client->state(), HalvexClient::Failed);
        QVERIFY(!client->isConnected());
    }

    void badReplies_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<int>("lastError");
        QTest::addColumn<bool>("linkKept");
        QTest::newRow("general error") << reply(3, -2, {}, false) << -2 << true;
        QTest::newRow("bad request") << reply(3, -5, {}, false) << -5 << true;
        QTest::newRow("key not set up") << reply(3, -7, {}, false) << -7 << true;
        QTest::newRow("wrong version status") << reply(3, -3, {}, false) << -3 << true;
        QTest::newRow("wrong type") << reply(2, 0, kResult) << 0 << false;
        QTest::newRow("silence") << QByteArray() << 0 << false;
        QTest::newRow("header only") << reply(3, 0, {}, false) << 0 << false;
        QTest::newRow("short payload") << reply(3, 0, kResult).left(20) << 0 << false;
        QTest::newRow("not json") << reply(3, 0, "{\"hr\": ") << 0 << true;
    }
    void badReplies()
    {
        QFETCH(QByteArray, bad);
        QFETCH(int, lastError);
        QFETCH(bool, linkKept);
        StubThread s([&](Stub &stub) { stub.answer = [bad](int n) { return n == 0 ? bad : reply(3, -1, kResult); }; });
        auto client = clientFor(s.stub.port);
        QVERIFY(client->connectToServer());
        QVERIFY(!client->calculateDiameterResults(kRequest).isValid());
        QVERIFY(client->lastReply().isEmpty());
        QCOMPARE(client->lastErrorCode(), lastError);
        QCOMPARE(client->isConnected(), linkKept);
        if (!linkKept) {
            QCOMPARE(client->state(), HalvexClient::Failed);
            QVERIFY(client->connectToServer());
        }
        // The next request reads its own reply, not what the bad one left behind;
        // status -1 is a result with an error code, not a refusal.
        const QVariantMap next = client->calculateDiameterResults(kRequest).toMap();
        QCOMPARE(next.value(QStringLiteral("hr")).toInt(), 70);
        QCOMPARE(client->lastErrorCode(), lastError);
        client->disconnect();
        QCOMPARE(client->lastErrorCode(), 0);
    }

    void requestsAreFramed()
    {
        StubThread s;
        auto client = clientFor(s.stub.port);
        QVERIFY(client->connectToServer());
        client->calculate(3, QByteArray());
        QVERIFY(client->calculateDiameterResults(kRequest).isValid());
        QMutexLocker lock(&s.stub.mutex);
        QCOMPARE(s.stub.received.size(), 3);
        QCOMPARE(s.stub.received.at(0).left(5),
                 QByteArray("\x01", 1) + be32(quint32(s.stub.received.at(0).size() - 5)));
        QCOMPARE(QJsonDocument::fromJson(s.stub.received.at(0).mid(5)).object(), (QJsonObject{{"format", "json"}}));
        QCOMPARE(s.stub.received.at(1), QByteArray("\x03\x00\x00\x00\x00", 5));
        const QByteArray body = s.stub.received.at(2).mid(5);
        QCOMPARE(body, QJsonDocument(QJsonObject{{"age", 50}}).toJson(QJsonDocument::Indented));
    }

    void timestampHasFifteenDigits()
    {
        HalvexClient client;
        const QString stamp = client.getCurrentTimestamp();
        QCOMPARE(stamp.size(), 15);
        QVERIFY(QDateTime::fromString(stamp, QStringLiteral("yyMMddhhmmsszzz")).isValid());
    }
};

QTEST_GUILESS_MAIN(TstSolverClientLink)
#include "tst_solverclient_link.moc"
