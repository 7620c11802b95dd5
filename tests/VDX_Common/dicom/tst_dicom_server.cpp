// The DICOM archive client against a real Orthanc: the stored configuration,
// the connection outcomes, the periodic check, the search with patient and
// study data, and the download into the data root's "dicom" folder.

#include "../archivefixture/archivefixture.h"
#include "dicom/dicommanager.h"
#include "dicomfixtures.h"
#include "orthancserver.h"

#include <QSignalSpy>
#include <QtTest>

using vdxtest::OrthancServer;

namespace {

// The names of the connection signals in the order they came.
QStringList recordOutcome(DicomManager &m)
{
    QStringList names;
    QEventLoop loop;
    // Makes one recording slot for each signal name. The slot refers to the local list, which is
    // why the connections have to be cut before this function returns.
    const auto add = [&](const char *n) { return [&names, n] { names << QLatin1String(n); }; };
    // Slots run in the order they were connected, so a name is recorded before the loop is told to
    // quit. The authentication and host signals do not end the loop, because connectionFailed
    // follows them.
    QList<QMetaObject::Connection> c{
        QObject::connect(&m, &DicomManager::connectionSuccessful, add("connectionSuccessful")),
        QObject::connect(&m, &DicomManager::authenticationRequired, add("authenticationRequired")),
        QObject::connect(&m, &DicomManager::authenticationFailed, add("authenticationFailed")),
        QObject::connect(&m, &DicomManager::hostNotFound, add("hostNotFound")),
        QObject::connect(&m, &DicomManager::connectionFailed, add("connectionFailed")),
        QObject::connect(&m, &DicomManager::connectionSuccessful, &loop, &QEventLoop::quit),
        QObject::connect(&m, &DicomManager::connectionFailed, &loop, &QEventLoop::quit),
    };
    // Ends the wait after 30 seconds if no final signal arrives; the list then lacks the expected
    // name and the caller's comparison fails.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    m.connectToServer();
    loop.exec();
    // The manager outlives this function, and the recording slots have no receiver whose end would
    // cut them. A later signal would otherwise write into a list that is gone.
    for (const auto &x : c)
        QObject::disconnect(x);
    return names;
}

// A manager pointed at the test's server, with its user.
void pointAt(DicomManager &m, const OrthancServer &server)
{
    // The scheme is spelled out because, with credentials set, an address without one is tried
    // over HTTPS only, and the test server speaks plain HTTP.
    m.setIpAddress(QStringLiteral("http://127.0.0.1"));
    m.setPort(server.port());
    m.setUsername(QLatin1String(OrthancServer::kUser));
    m.setPassword(QLatin1String(OrthancServer::kPassword));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a comparison with the uploaded bytes fails
    // without a separate check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// All tests share one server and one archive, and QtTest runs them in the order of declaration.
// That order matters: configuration() expects an archive without stored settings, and
// searchAndDownload() expects exactly its own three instances, so it has to run before
// downloadLargeClip() uploads another.
class TestDicomServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase() skips the whole test class, so a machine without Orthanc
        // reports a skip and not a row of failures.
        if (!OrthancServer::available())
            QSKIP("Orthanc is not installed (make deps)");
        QVERIFY(m_server.start());
        m_archive = std::make_unique<vdxtest::Archive>();
        QVERIFY(m_archive->ok);
        // The configuration is written by an operator who may change the settings.
        vdxtest::Archive::logAs(15);
    }
    void cleanupTestCase()
    {
        m_archive.reset();
        m_server.stop();
    }

    void configuration()
    {
        // Spans the whole test, both managers included, because the loop at the end searches every
        // captured line for the password.
        vdxtest::MessageCapture log;
        const QString secret = QStringLiteral("pa55-w0rd-xyz");
        {
            // The block ends this manager before the next one is made, so the second can know the
            // settings only from the stored row.
            DicomManager m;
            QVERIFY(!m.hasConfiguration());
            QSignalSpy has(&m, &DicomManager::hasConfigurationChanged);
            m.setIpAddress(QStringLiteral("https://archive.example"));
            m.setPort(8042);
            m.setUsername(QStringLiteral("op"));
            m.setPassword(secret);
            m.save();
            QVERIFY(m.hasConfiguration());
            // Four setters and one save() give a single change signal, as the configuration comes
            // into being once.
            QCOMPARE(has.count(), 1);
            // The stored password never comes back to the screens.
            QVERIFY(m.password().isEmpty());
            QVERIFY(m.hasPassword());
        }
        {
            DicomManager m; // reads the stored row
            QCOMPARE(m.ipAddress(), QStringLiteral("https://archive.example"));
            QCOMPARE(m.port(), 8042);
            QCOMPARE(m.username(), QStringLiteral("op"));
            QVERIFY(m.password().isEmpty());
            QVERIFY(m.hasPassword());
            // Saving with an empty password keeps the stored one.
            m.setPort(9000);
            // password() is empty on a manager that has loaded its settings, so saving a new port
            // must not overwrite the stored password with that empty text.
            m.save();
            // Read straight from the table, since the manager itself never gives the stored
            // password back.
            QCOMPARE(
                vdxtest::Archive::scalar(QStringLiteral("SELECT password FROM dicom_server WHERE id = 1")).toString(),
                secret);
            QCOMPARE(vdxtest::Archive::scalar(QStringLiteral("SELECT port FROM dicom_server WHERE id = 1")).toInt(),
                     9000);

            QSignalSpy connected(&m, &DicomManager::connectedChanged);
            // Clears the fields in memory as well as the row: the address is empty and the port 0
            // without making a new manager.
            m.deleteConfiguration();
            QVERIFY(!m.hasConfiguration());
            QVERIFY(!m.hasPassword());
            QVERIFY(m.ipAddress().isEmpty());
            QCOMPARE(m.port(), 0);
            QCOMPARE(vdxtest::Archive::scalar(QStringLiteral("SELECT COUNT(*) FROM dicom_server")).toInt(), 0);
        }
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    void connection_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port"); // -1: the server's, -2: a closed one
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("outcome");
        QTest::addColumn<QString>("reason"); // what `lastError` tells
        const QString pw = QLatin1String(OrthancServer::kPassword);
        const QStringList ok{QStringLiteral("connectionSuccessful")};
        const QStringList failed{QStringLiteral("connectionFailed")};
        QTest::newRow("answers") << "http://127.0.0.1" << -1 << pw << ok << "";
        // Blanks around the address and a scheme in capitals are accepted.
        QTest::newRow("capital prefix") << "  HTTP://127.0.0.1 " << -1 << pw << ok << "";
        // Two signals are expected, first the particular reason and then the general failure.
        QTest::newRow("wrong password") << "http://127.0.0.1" << -1 << "wrong"
                                        << QStringList{QStringLiteral("authenticationFailed"), failed.first()}
                                        << "The server refused the user name and password (HTTP 401)";
        // The server answers 401 here too. The empty password is what turns "failed" into
        // "required", so the user is asked for credentials and not told they are wrong.
        QTest::newRow("empty password") << "http://127.0.0.1" << -1 << ""
                                        << QStringList{QStringLiteral("authenticationRequired"), failed.first()}
                                        << "The server asks for a user name and password (HTTP 401)";
        // The port belongs in `port`: with it in the address the host is no host name.
        QTest::newRow("port in address") << "http://127.0.0.1:%1" << 0 << pw
                                         << QStringList{QStringLiteral("hostNotFound"), failed.first()}
                                         << "Host not found";
        // The top-level domain "invalid" is reserved and never resolves, so this row does not
        // depend on the network the test runs in.
        QTest::newRow("unknown host") << "http://no-such-host.invalid" << -1 << pw
                                      << QStringList{QStringLiteral("hostNotFound"), failed.first()}
                                      << "Host not found";
        QTest::newRow("closed port") << "http://127.0.0.1" << -2 << pw << failed << "Connection refused";
        // Without a typed scheme only HTTPS is tried while credentials are
        // set; this server speaks plain HTTP only.
        QTest::newRow("no scheme, credentials") << "127.0.0.1" << -1 << pw << failed << "tried over HTTPS only";
    }
    void connection()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QStringList, outcome);
        QFETCH(QString, reason);
        DicomManager m;
        // The server's port is known only at run time, so the row carries a "%1" that is filled in
        // here; the port field itself is then 0.
        m.setIpAddress(address.contains(QLatin1String("%1")) ? address.arg(m_server.port()) : address);
        int closed = 0;
        // Finds a port with nobody listening: port 0 lets the system choose a free one, and the
        // probe gives it up at the end of this block.
        if (port == -2) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = probe.serverPort();
        }
        // -1 stands for the running server's port and -2 for the closed one; other values, such as
        // the 0 of the "port in address" row, are passed on unchanged.
        m.setPort(port == -1 ? m_server.port() : port == -2 ? closed : port);
        m.setUsername(QLatin1String(OrthancServer::kUser));
        m.setPassword(password);
        QCOMPARE(recordOutcome(m), outcome);
        QVERIFY(!m.loading());
        // The first signal tells success from failure, because every failing row starts with a
        // different name.
        QCOMPARE(m.connected(), outcome.first() == QLatin1String("connectionSuccessful"));
        if (reason.isEmpty())
            QCOMPARE(m.lastError(), QString());
        else
            QVERIFY2(m.lastError().contains(reason), qPrintable(m.lastError()));
    }

    void periodicCheck()
    {
        DicomManager m;
        pointAt(m, m_server);
        // The periodic check needs a stored configuration; the end of this test shows that it does
        // nothing without one.
        m.save();
        m.setCheckConnection(true);
        QSignalSpy lost(&m, &DicomManager::connectionLost);
        QSignalSpy restored(&m, &DicomManager::connectionRestored);
        // Calls the slot by name through the meta-object, so the test sets the moment of each
        // check and need not wait for a timer.
        const auto check = [&m] { QMetaObject::invokeMethod(&m, "checkConnectionStatus"); };

        check();
        // A new manager starts out unconnected, so the first check that succeeds already counts as
        // a restored connection.
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 15000);
        QVERIFY(m.connected());
        m_server.stop();
        check();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 15000);
        QVERIFY(!m.connected());
        // The manager keeps the port it was given, so the server has to come back on the same one
        // for the next check to succeed.
        QVERIFY(m_server.start());
        check();
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 2, 15000);
        // Still one loss after the restart: the signals mark changes of state, not single checks.
        QCOMPARE(lost.count(), 1);

        // Without a configuration the check does nothing.
        m.deleteConfiguration();
        check();
        // There is no signal to wait for when nothing should happen, so a short time passes before
        // the counts are compared again.
        QTest::qWait(300);
        QCOMPARE(restored.count(), 2);
        QCOMPARE(lost.count(), 1);
    }

    void searchAndDownload()
    {
        dicomtest::Spec a;
        a.patientName = "DOE^JOHN^^^";
        a.patientId = "123";
        a.studyUid = "1.2.826.0.1.3680043.10.1.1";
        a.sopUid = "1.2.826.0.1.3680043.10.1.1.1";
        a.studyDate = "20240115";
        // The fraction of a second is there to be dropped: the list is expected to hold the
        // integer 93015.
        a.studyTime = "093015.25";
        a.studyDescription = "Carotid left";
        a.referringPhysician = "SMITH^ANNA";
        // Same patient and study as a, with its own instance UID and another modality. Three
        // instances thus belong to two patients, which the picker has to merge.
        dicomtest::Spec b = a;
        b.sopUid = "1.2.826.0.1.3680043.10.1.1.2";
        b.modality = "OT";
        dicomtest::Spec c;
        c.patientName = "Mary Ann Smith";
        c.patientId = "77";
        c.studyUid = "1.2.826.0.1.3680043.10.1.2";
        c.sopUid = "1.2.826.0.1.3680043.10.1.2.1";
        c.studyDate = "20231201";

        QTemporaryDir dir;
        QHash<QString, QByteArray> uploaded; // SOP Instance UID -> file bytes
        QHash<QString, QString> ids;
        // The bytes and the server's ID are kept by instance UID, so the listing and the downloads
        // can be compared with what was sent.
        for (const dicomtest::Spec *s : {&a, &b, &c}) {
            const QString path = dir.filePath(QString::fromLatin1(s->sopUid));
            QVERIFY(dicomtest::write(path, *s));
            const QByteArray bytes = readAll(path);
            const QString id = m_server.upload(bytes);
            QVERIFY(!id.isEmpty());
            uploaded.insert(QString::fromLatin1(s->sopUid), bytes);
            ids.insert(QString::fromLatin1(s->sopUid), id);
        }

        DicomManager m;
        pointAt(m, m_server);
        m.fetchInstances();
        // Checked before any event is processed, so the reply cannot have arrived and the manager
        // must still be loading.
        QVERIFY(m.loading());
        QVERIFY(m.hasPendingReplies());
        QTRY_VERIFY_WITH_TIMEOUT(!m.loading(), 15000);
        QVERIFY(!m.hasPendingReplies());
        QVERIFY(m.connected());

        DicomInstanceModel *model = m.model();
        QCOMPARE(model->rowCount(), 3);
        // Newest first; the two rows of 15 January share date and time.
        QCOMPARE(model->instanceAt(2).sopInstanceUID, QString::fromLatin1(c.sopUid));
        // a and b have the same date and time, so their order is not assumed; the modality tells
        // which of the first two rows is a.
        int us = -1;
        for (int row = 0; row < 2; ++row)
            if (model->instanceAt(row).modality == QLatin1String("US"))
                us = row;
        QVERIFY(us >= 0);
        const DicomInstance &r = model->instanceAt(us);
        QCOMPARE(r.instanceId, ids.value(QString::fromLatin1(a.sopUid)));
        // The shown name is given name first, from "DOE^JOHN^^^", while the patient key below
        // keeps the raw text, carets included, joined to the ID with "|".
        QCOMPARE(r.patientName, QStringLiteral("JOHN DOE"));
        QCOMPARE(r.patientId, QStringLiteral("123"));
        QCOMPARE(r.patientKey, QStringLiteral("DOE^JOHN^^^|123"));
        QCOMPARE(r.studyDate, 20240115);
        QCOMPARE(r.studyTime, 93015);
        QCOMPARE(r.studyDescription, QStringLiteral("Carotid left"));
        QCOMPARE(r.studyInstanceUID, QString::fromLatin1(a.studyUid));
        QCOMPARE(r.referringPhysician, QStringLiteral("SMITH^ANNA"));
        QCOMPARE(r.sopInstanceUID, QString::fromLatin1(a.sopUid));
        // The local place follows from the UIDs alone: the "dicom" folder of the data root, then
        // the study, then the instance. The listing gives this URL before anything is downloaded.
        const QString expected = storage::getDataDirPath() + QStringLiteral("/dicom/") + r.studyInstanceUID + u'/'
                                 + r.sopInstanceUID + QStringLiteral(".dcm");
        QCOMPARE(r.fileUrl, QUrl::fromLocalFile(expected).toString());
        // A name without carets is divided at the blanks, and the first two words are shown;
        // "Smith" does not appear.
        QCOMPARE(model->instanceAt(2).patientName, QStringLiteral("Mary Ann"));
        QCOMPARE(model->instanceAt(2).studyTime, 0);

        DicomPatientModel *patients = m.patientModel();
        QCOMPARE(patients->rowCount(), 2);
        QVariantMap john, mary;
        // The picker's order is not assumed either: the row with ID 123 is taken as John and the
        // remaining one as Mary.
        for (int row = 0; row < 2; ++row) {
            const QVariantMap p = patients->get(row);
            (p.value(QStringLiteral("id_vdx")) == QStringLiteral("123") ? john : mary) = p;
        }
        QCOMPARE(john.value(QStringLiteral("first_name")).toString(), QStringLiteral("JOHN"));
        QCOMPARE(john.value(QStringLiteral("last_name")).toString(), QStringLiteral("DOE"));
        QCOMPARE(john.value(QStringLiteral("key")).toString(), QStringLiteral("DOE^JOHN^^^|123"));
        QCOMPARE(mary.value(QStringLiteral("first_name")).toString(), QStringLiteral("Mary"));
        QCOMPARE(mary.value(QStringLiteral("id_vdx")).toString(), QStringLiteral("77"));

        // Download, byte for byte; a second call before the reply is refused.
        vdxtest::MessageCapture log;
        QSignalSpy ready(&m, &DicomManager::instanceReady);
        // No event is processed between the two calls, so the first download is certain to be
        // under way when the second is refused. One message and one instanceReady are expected in
        // all.
        m.downloadFile(us);
        m.downloadFile(us);
        QCOMPARE(log.count(QStringLiteral("Already downloading:")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 15000);
        // The signal carries the local path first and the success flag second.
        QCOMPARE(ready.at(0).at(0).toString(), expected);
        QVERIFY(ready.at(0).at(1).toBool());
        QCOMPARE(readAll(expected), uploaded.value(r.sopInstanceUID));
        QVERIFY(!m.hasPendingReplies());

        // Reuse: answered before the call returns, nothing sent.
        m.downloadFile(us);
        // Counted without waiting, so the signal must have come from within downloadFile() itself.
        QCOMPARE(ready.count(), 2);
        QVERIFY(ready.at(1).at(1).toBool());
        QCOMPARE(log.count(QStringLiteral("File already exists, reuse:")), 1);

        // A file that is no DICOM file is fetched again, not reused.
        {
            QFile f(expected);
            // Closing at the end of the block flushes the damaged content, so the manager finds it
            // on disk when it decides about reuse.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("short");
        }
        m.downloadFile(us);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 3, 15000);
        QVERIFY(ready.at(2).at(1).toBool());
        QCOMPARE(readAll(expected), uploaded.value(r.sopInstanceUID));

        // An instance the server no longer knows: refused, no file.
        const int other = 1 - us;
        // us is 0 or 1, so 1 - us is the row of b. It has not been downloaded yet, and no local
        // copy can be reused in place of the server's answer.
        const DicomInstance &gone = model->instanceAt(other);
        // Deleted behind the manager's back: the list still shows the row, so the failure comes
        // from the download request.
        QCOMPARE(m_server.request("DELETE", QStringLiteral("/instances/") + gone.instanceId).first, 200);
        m.downloadFile(other);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 4, 15000);
        QVERIFY(!ready.at(3).at(1).toBool());
        // A refused download still reports its target path, and nothing may be left there that a
        // later call could take for a finished file.
        QVERIFY(!QFile::exists(ready.at(3).at(0).toString()));
        QCOMPARE(log.count(QStringLiteral("Download error:")), 1);
        QVERIFY(!m.hasPendingReplies());

        // Rows out of range do nothing.
        m.downloadFile(-1);
        m.downloadFile(model->rowCount());
        QCOMPARE(ready.count(), 4);
    }

    // A clip of more than 20 MB, which the server would send compressed to a
    // client that accepts compression (beyond the HTTP client's limit on the
    // ratio), arrives whole, byte for byte.
    void downloadLargeClip()
    {
        // 640 × 480 × 70 is 21504000 pixels, above the 20971520 bytes demanded below even at one
        // byte a pixel.
        dicomtest::Spec clip;
        clip.width = 640;
        clip.height = 480;
        clip.frames = 70;
        clip.frameTime = QStringLiteral("33.3667");
        clip.patientName = "LARGE^CLIP";
        clip.patientId = "L-1";
        clip.studyUid = "1.2.826.0.1.3680043.10.1.9";
        clip.sopUid = "1.2.826.0.1.3680043.10.1.9.1";
        // A chequerboard of 40-pixel squares that swaps its two greys with every frame: the top
        // left pixel is 40 in frame 0 and 200 in frame 1. Such even areas compress very well,
        // which is what the test needs.
        clip.pixel = [](int frame, int x, int y) {
            const int v = (x / 40 + y / 40 + frame) % 2 ? 200 : 40;
            return qRgb(v, v, v);
        };
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("large.dcm"));
        QVERIFY(dicomtest::write(source, clip));
        const QByteArray bytes = readAll(source);
        // Guards the test itself: a smaller clip would pass without reaching the size this case is
        // about.
        QVERIFY(bytes.size() >= 20 * 1024 * 1024);
        QVERIFY(!m_server.upload(bytes).isEmpty());

        DicomManager m;
        pointAt(m, m_server);
        m.fetchInstances();
        QTRY_VERIFY_WITH_TIMEOUT(!m.loading(), 15000);
        int row = -1;
        // The server may still hold instances from earlier tests, so the row is looked up by its
        // UID.
        for (int i = 0; i < m.model()->rowCount(); ++i)
            if (m.model()->instanceAt(i).sopInstanceUID == QString::fromLatin1(clip.sopUid))
                row = i;
        QVERIFY(row >= 0);
        QSignalSpy ready(&m, &DicomManager::instanceReady);
        m.downloadFile(row);
        // Allows a minute, four times the wait of the small downloads, for the larger transfer.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 60000);
        QVERIFY2(ready.first().at(1).toBool(), qPrintable(m.lastError()));
        QVERIFY(readAll(ready.first().at(0).toString()) == bytes);
        // The listing gave the stored size the download was held to.
        QCOMPARE(m.model()->instanceAt(row).fileSize, qint64(bytes.size()));
    }

private:
    OrthancServer m_server;
    // Created in initTestCase() after the server has started, so it stays null when Orthanc is not
    // installed.
    std::unique_ptr<vdxtest::Archive> m_archive;
};

QTEST_GUILESS_MAIN(TestDicomServer)
#include "tst_dicom_server.moc"
