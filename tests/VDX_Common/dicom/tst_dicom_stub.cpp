// The DICOM archive client against a stand-in server, for replies a real one
// does not give: the single-request search with requested tags, hostile
// identifiers, broken bodies, silence, the HTTPS-to-HTTP retry, and HTTPS with
// a trusted and an untrusted certificate (made by the test with openssl).

#include "../storage/testsupport.h"
#include "dicom/dicommanager.h"
#include "stubarchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>

using vdxtest::StubArchive;

namespace {

const QString kId1 = QStringLiteral("0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d");
const QString kId2 = QStringLiteral("11111111-22222222-33333333-44444444-55555555");

QJsonObject row(const QString &id, const QString &study, const QString &sop, const QString &name = QStringLiteral("DOE^JOHN"))
{
    return QJsonObject{
        {QStringLiteral("ID"), id},
        {QStringLiteral("MainDicomTags"), QJsonObject{{QStringLiteral("SOPInstanceUID"), sop}}},
        {QStringLiteral("RequestedTags"),
         QJsonObject{{QStringLiteral("PatientName"), name},
                     {QStringLiteral("PatientID"), QStringLiteral("123")},
                     {QStringLiteral("StudyDate"), QStringLiteral("20240115")},
                     {QStringLiteral("StudyTime"), QStringLiteral("093015")},
                     {QStringLiteral("StudyDescription"), QStringLiteral("Carotid")},
                     {QStringLiteral("StudyInstanceUID"), study},
                     {QStringLiteral("ReferringPhysicianName"), QStringLiteral("SMITH")},
                     {QStringLiteral("Modality"), QStringLiteral("US")}}}};
}

QByteArray json(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QByteArray dicomBytes()
{
    return QByteArray(128, '\0') + "DICM" + QByteArray(64, 'x');
}

void point(DicomManager &m, const StubArchive &stub, const QString &scheme = QStringLiteral("http://"))
{
    m.setIpAddress(scheme + QStringLiteral("127.0.0.1"));
    m.setPort(stub.port());
}

bool search(DicomManager &m)
{
    m.fetchInstances();
    return QTest::qWaitFor([&m] { return !m.loading(); }, 15000);
}

} // namespace

class TestDicomStub : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<vdxtest::FreshDataRoot>(); }
    void cleanup() { m_root.reset(); }

    void searchWithRequestedTags()
    {
        StubArchive stub([](const QByteArray &, const QByteArray &, const QByteArray &) {
            return StubArchive::answer(200, json({row(kId1, QStringLiteral("1.2.3"), QStringLiteral("1.2.3.4")),
                                                  row(kId2, QStringLiteral("1.2.3"), QStringLiteral("1.2.3.5"))}));
        });
        DicomManager m;
        point(m, stub);
        QVERIFY(search(m));
        QCOMPARE(stub.requests, QList<QByteArray>{"POST /tools/find"});
        const QJsonObject find = QJsonDocument::fromJson(stub.bodies.first()).object();
        QCOMPARE(find.value(QStringLiteral("Level")).toString(), QStringLiteral("Instance"));
        QVERIFY(find.value(QStringLiteral("Expand")).toBool());
        QCOMPARE(find.value(QStringLiteral("RequestedTags")).toArray().size(), 8);
        QCOMPARE(m.model()->rowCount(), 2);
        QCOMPARE(m.patientModel()->rowCount(), 1);
        QCOMPARE(m.model()->instanceAt(0).studyTime, 93015);
        QCOMPARE(m.model()->instanceAt(0).referringPhysician, QStringLiteral("SMITH"));
        QVERIFY(m.connected());
        QVERIFY(!m.hasPendingReplies());
    }

    // Nothing a server sends builds a path outside "dicom" or a request
    // outside the instance's own; the rows stay listed.
    void hostileIdentifiers()
    {
        StubArchive stub([](const QByteArray &method, const QByteArray &, const QByteArray &) {
            if (method == "POST")
                return StubArchive::answer(
                    200, json({row(kId1, QStringLiteral("../../.."), QStringLiteral("1.2")),
                               row(kId2, QStringLiteral("1.2"), QStringLiteral("../evil")),
                               row(QStringLiteral("../../system"), QStringLiteral("1.2"), QStringLiteral("1.3"))}));
            return StubArchive::answer(200, dicomBytes());
        });
        DicomManager m;
        point(m, stub);
        QVERIFY(search(m));
        QCOMPARE(m.model()->rowCount(), 3);
        vdxtest::MessageCapture log;
        QSignalSpy ready(&m, &DicomManager::instanceReady);
        for (int row = 0; row < 3; ++row)
            m.downloadFile(row);
        QCOMPARE(ready.count(), 3);
        for (const auto &args : ready)
            QVERIFY(!args.at(1).toBool());
        QCOMPARE(log.count(QStringLiteral("Download refused:")), 3);
        QCOMPARE(stub.requests.size(), 1); // the search only
        const QDir home(m_root->home());
        QCOMPARE(home.entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
        QVERIFY(!QFile::exists(storage::getDataDirPath() + QStringLiteral("/evil.dcm")));
    }

    void brokenReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << StubArchive::answer(200, "[{\"ID\": ");
        QTest::newRow("not an array") << StubArchive::answer(200, "{\"ID\": \"x\"}");
        QTest::newRow("server error") << StubArchive::answer(500, "{}");
        QTest::newRow("truncated") << StubArchive::answer(200, "[{\"ID\":", 4000);
        QTest::newRow("never answers") << QByteArray();
    }
    void brokenReplies()
    {
        QFETCH(QByteArray, reply);
        StubArchive stub([reply](const QByteArray &, const QByteArray &, const QByteArray &) { return reply; });
        DicomManager m;
        m.setTransferTimeout(500);
        point(m, stub);
        vdxtest::MessageCapture log;
        QVERIFY(search(m));
        QCOMPARE(m.model()->rowCount(), 0);
        QVERIFY(!m.hasPendingReplies());
        QVERIFY(!m.connected());
        QCOMPARE(log.count(QStringLiteral("fetchAllInstancesFast error:")), 1);
    }

    void brokenDownloads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("truncated") << StubArchive::answer(200, dicomBytes().left(100), 4000);
        QTest::newRow("no DICOM file") << StubArchive::answer(200, QByteArray(300, 'a'));
        QTest::newRow("not found") << StubArchive::answer(404, "{}");
        QTest::newRow("never answers") << QByteArray();
    }
    void brokenDownloads()
    {
        QFETCH(QByteArray, reply);
        StubArchive stub([reply](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return method == "POST" ? StubArchive::answer(200, json({row(kId1, QStringLiteral("1.2"), QStringLiteral("1.3"))}))
                                    : reply;
        });
        DicomManager m;
        m.setTransferTimeout(500);
        point(m, stub);
        QVERIFY(search(m));
        QSignalSpy ready(&m, &DicomManager::instanceReady);
        m.downloadFile(0);
        QVERIFY(ready.wait(10000));
        QVERIFY(!ready.first().at(1).toBool());
        QVERIFY(!QFile::exists(ready.first().at(0).toString()));
        QVERIFY(!m.hasPendingReplies());
    }

    // Without a typed scheme and without credentials, a plain-HTTP server is
    // reached on the second attempt and the searches keep that scheme.
    void fallbackToHttp()
    {
        StubArchive stub([](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return StubArchive::answer(200, method == "GET" ? QByteArray("{}") : QByteArray("[]"));
        });
        DicomManager m;
        point(m, stub, QString());
        QSignalSpy ok(&m, &DicomManager::connectionSuccessful);
        QSignalSpy failed(&m, &DicomManager::connectionFailed);
        m.connectToServer();
        QVERIFY(ok.wait(10000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(stub.tlsAttempts, 1);
        QVERIFY(search(m));
        QCOMPARE(stub.requests, (QList<QByteArray>{"GET /system", "POST /tools/find"}));

        // With credentials set, never over plain HTTP unless typed.
        m.setUsername(QStringLiteral("op"));
        m.setPassword(QStringLiteral("pw"));
        m.connectToServer();
        QVERIFY(failed.wait(10000));
        QCOMPARE(stub.tlsAttempts, 2);
        QCOMPARE(stub.requests.size(), 2);
    }

    // A certificate the client does not trust ends the attempt: no retry,
    // over TLS or plain HTTP, whether or not credentials are set. A trusted
    // one carries the search and the download.
    void https_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("credentials");
        QTest::newRow("untrusted, no scheme") << false << QString() << false;
        QTest::newRow("untrusted, https, credentials") << false << QStringLiteral("https://") << true;
        QTest::newRow("trusted, no scheme") << true << QString() << false;
        QTest::newRow("trusted, https, credentials") << true << QStringLiteral("https://") << true;
    }
    void https()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, scheme);
        QFETCH(bool, credentials);
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a test certificate");
        QFile keyFile(key), certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(certificate);
        serverTls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
        QVERIFY(!serverTls.localCertificate().isNull() && !serverTls.privateKey().isNull());

        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        struct Restore {
            QSslConfiguration c;
            ~Restore() { QSslConfiguration::setDefaultConfiguration(c); }
        } restore{before};
        if (trusted) {
            QSslConfiguration client = before;
            client.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(client);
        }

        StubArchive stub(
            [](const QByteArray &method, const QByteArray &path, const QByteArray &) {
                if (method == "GET" && path == "/system")
                    return StubArchive::answer(200, "{}");
                if (method == "POST")
                    return StubArchive::answer(200, json({row(kId1, QStringLiteral("1.2"), QStringLiteral("1.3"))}));
                return StubArchive::answer(200, dicomBytes());
            },
            &serverTls);
        DicomManager m;
        point(m, stub, scheme);
        if (credentials) {
            m.setUsername(QStringLiteral("op"));
            m.setPassword(QStringLiteral("pw"));
        }
        vdxtest::MessageCapture log;
        QSignalSpy ok(&m, &DicomManager::connectionSuccessful);
        QSignalSpy failed(&m, &DicomManager::connectionFailed);
        m.connectToServer();
        QVERIFY(QTest::qWaitFor([&] { return ok.count() + failed.count() > 0; }, 10000));
        if (!trusted) {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(stub.connections, 1);
            QVERIFY(stub.requests.isEmpty());
            QVERIFY(!m.connected());
            QVERIFY(!log.contains(QStringLiteral("credentials sent in clear")));
            return;
        }
        QCOMPARE(ok.count(), 1);
        QVERIFY(search(m));
        QCOMPARE(m.model()->rowCount(), 1);
        QSignalSpy ready(&m, &DicomManager::instanceReady);
        m.downloadFile(0);
        QVERIFY(ready.wait(10000));
        QVERIFY(ready.first().at(1).toBool());
        QFile file(ready.first().at(0).toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), dicomBytes());
        QCOMPARE(stub.requests, (QList<QByteArray>{"GET /system", "POST /tools/find",
                                                   "GET /instances/" + kId1.toLatin1() + "/file"}));
        QVERIFY(!log.contains(QStringLiteral("credentials sent in clear")));
    }

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
};

QTEST_GUILESS_MAIN(TestDicomStub)
#include "tst_dicom_stub.moc"
