// The DICOM archive client against a stand-in server, for replies a real one
// does not give: the single-request search with requested tags, hostile
// identifiers, broken bodies, silence, the HTTPS-to-HTTP retry, HTTPS with
// a trusted and an untrusted certificate (made by the test with openssl),
// bodies cut short, damaged local copies, servers that drip their answers,
// where the stored password goes, and who may change the configuration.

#include "../archivefixture/archivefixture.h"
#include "../storage/testsupport.h"
#include "dicom/dicommanager.h"
#include "dicomfixtures.h"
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

// Five groups of eight hex digits, the shape of identifier the client accepts for a download. The
// `../../system` row in `hostileIdentifiers` breaks this shape and is refused.
const QString kId1 = QStringLiteral("0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d");
const QString kId2 = QStringLiteral("11111111-22222222-33333333-44444444-55555555");

// One element of the array that answers `POST /tools/find`. The SOP UID sits under `MainDicomTags`
// and the other eight values under `RequestedTags`, so a test that reads a study time or physician
// from the model proves the client reads the second object. Unless a name is passed, rows differ
// only in their identifiers and so belong to one patient.
QJsonObject row(const QString &id, const QString &study, const QString &sop,
                const QString &name = QStringLiteral("DOE^JOHN"))
{
    return QJsonObject{{QStringLiteral("ID"), id},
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

// A listing of one instance, with the server's size of its file (-1: none).
QByteArray listing(qint64 fileSize)
{
    // A negative size leaves the `FileSize` key out altogether, so the client meets a server that
    // says nothing about size, not one that reports zero. JSON numbers are doubles, which hold a
    // size of a few kilobytes exactly.
    QJsonObject r = row(kId1, QStringLiteral("1.2"), QStringLiteral("1.3"));
    if (fileSize >= 0)
        r.insert(QStringLiteral("FileSize"), double(fileSize));
    return StubArchive::answer(200, QJsonDocument(QJsonArray{r}).toJson(QJsonDocument::Compact));
}

// A real DICOM clip of a few kilobytes.
QByteArray clipBytes()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        dicomtest::Spec spec;
        spec.width = 64;
        spec.height = 48;
        spec.frames = 6;
        const QString path = dir.filePath(QStringLiteral("clip.dcm"));
        if (!dicomtest::write(path, spec))
            return QByteArray();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

// A file that cannot be opened reads as empty, so comparing the result with the clip also fails
// when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray json(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// 128 zero bytes, the `DICM` mark and 64 bytes of filler, 196 in all. It carries the signature of
// a DICOM file but no usable data set, so it suits tests where the length of the reply is stated;
// those without any length use `clipBytes()`.
QByteArray dicomBytes()
{
    return QByteArray(128, '\0') + "DICM" + QByteArray(64, 'x');
}

// The scheme is spelled out by default, so the first attempt is already plain HTTP. Passing an
// empty scheme leaves the choice to the client, which then starts with TLS.
void point(DicomManager &m, const StubArchive &stub, const QString &scheme = QStringLiteral("http://"))
{
    m.setIpAddress(scheme + QStringLiteral("127.0.0.1"));
    m.setPort(stub.port());
}

// True means that the search ended, not that it succeeded: `brokenReplies` expects true for failed
// searches too. The wait checks its condition before it runs any events, so it depends on
// `fetchInstances()` having raised `loading` by the time it returns.
bool search(DicomManager &m)
{
    m.fetchInstances();
    return QTest::qWaitFor([&m] { return !m.loading(); }, 15000);
}

// Searches the stand-in and downloads its first row: the arguments of
// `instanceReady`, empty when it did not come.
QList<QVariant> downloadFirst(DicomManager &m, const StubArchive &stub)
{
    point(m, stub);
    if (!search(m) || m.model()->rowCount() == 0)
        return {};
    // The spy must exist before the download starts. `wait()` counts only signals that arrive
    // after it is called, so this helper suits downloads that finish through the event loop; one
    // answered inside `downloadFile()` would run into the timeout and give an empty list.
    QSignalSpy ready(&m, &DicomManager::instanceReady);
    m.downloadFile(0);
    return ready.wait(15000) ? ready.first() : QList<QVariant>();
}

} // namespace

class TestDicomStub : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, not just once per test. The rows reuse the same identifiers, so
    // a file left by one row would be found in place by the next and handed out without a request.
    void init() { m_root = std::make_unique<vdxtest::FreshDataRoot>(); }
    void cleanup() { m_root.reset(); }

    void searchWithRequestedTags()
    {
        StubArchive stub([](const QByteArray &, const QByteArray &, const QByteArray &) {
            // Two instances of the same study and patient: the instance model must show two rows
            // and the patient model one.
            return StubArchive::answer(200, json({row(kId1, QStringLiteral("1.2.3"), QStringLiteral("1.2.3.4")),
                                                  row(kId2, QStringLiteral("1.2.3"), QStringLiteral("1.2.3.5"))}));
        });
        DicomManager m;
        point(m, stub);
        QVERIFY(search(m));
        // Exactly one request: the tags came with the search, and no instance was asked for
        // separately.
        QCOMPARE(stub.requests, QList<QByteArray>{"POST /tools/find"});
        const QJsonObject find = QJsonDocument::fromJson(stub.bodies.first()).object();
        QCOMPARE(find.value(QStringLiteral("Level")).toString(), QStringLiteral("Instance"));
        QVERIFY(find.value(QStringLiteral("Expand")).toBool());
        // One entry for each value that `row()` puts under `RequestedTags`; a tag added to the
        // client's search must be counted here as well.
        QCOMPARE(find.value(QStringLiteral("RequestedTags")).toArray().size(), 8);
        QCOMPARE(m.model()->rowCount(), 2);
        QCOMPARE(m.patientModel()->rowCount(), 1);
        // The time is kept as a number, so "093015" becomes 93015 and loses its leading zero. Code
        // that formats it must pad to six digits.
        QCOMPARE(m.model()->instanceAt(0).studyTime, 93015);
        QCOMPARE(m.model()->instanceAt(0).referringPhysician, QStringLiteral("SMITH"));
        QVERIFY(m.connected());
        QVERIFY(!m.hasPendingReplies());
    }

    // Nothing a server sends builds a path outside "dicom" or a request
    // outside the instance's own; the rows stay listed.
    void hostileIdentifiers()
    {
        // Each row spoils a different part: the study UID, the SOP UID, then the server's own
        // identifier. Any GET would be answered with an acceptable file, so a download that
        // slipped past the checks would succeed and show up below.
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
        // No event loop runs between the calls and this count, so a refusal must be signalled from
        // inside `downloadFile()` itself.
        QCOMPARE(ready.count(), 3);
        for (const auto &args : ready)
            QVERIFY(!args.at(1).toBool());
        // Three refusals for three rows: each is logged once, and none is dropped silently.
        QCOMPARE(log.count(QStringLiteral("Download refused:")), 3);
        QCOMPARE(stub.requests.size(), 1); // the search only
        const QDir home(m_root->home());
        // Counts only files lying directly in the home directory; the filter leaves subdirectories
        // out.
        QCOMPARE(home.entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
        QVERIFY(!QFile::exists(storage::getDataDirPath() + QStringLiteral("/evil.dcm")));
    }

    void brokenReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not JSON") << StubArchive::answer(200, "[{\"ID\": ");
        QTest::newRow("not an array") << StubArchive::answer(200, "{\"ID\": \"x\"}");
        QTest::newRow("server error") << StubArchive::answer(500, "{}");
        // The third argument is the length announced in the header. Here 4000 bytes are promised
        // and 7 are sent.
        QTest::newRow("truncated") << StubArchive::answer(200, "[{\"ID\":", 4000);
        // No reply at all, so nothing but the transfer timeout can end this search.
        QTest::newRow("never answers") << QByteArray();
    }
    void brokenReplies()
    {
        QFETCH(QByteArray, reply);
        StubArchive stub([reply](const QByteArray &, const QByteArray &, const QByteArray &) { return reply; });
        DicomManager m;
        // Must be set before the search starts. Half a second keeps the silent row far below the
        // 15 seconds that `search()` allows.
        m.setTransferTimeout(500);
        point(m, stub);
        vdxtest::MessageCapture log;
        QVERIFY(search(m));
        // A reply that fails to parse leaves no partial rows behind.
        QCOMPARE(m.model()->rowCount(), 0);
        QVERIFY(!m.hasPendingReplies());
        QVERIFY(!m.connected());
        // One failure gives one log line, also when the transfer error and the unreadable body
        // come together, as in the truncated row.
        QCOMPARE(log.count(QStringLiteral("fetchAllInstancesFast error:")), 1);
    }

    void brokenDownloads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Only 100 of the 196 bytes, so the body stops inside the 128-byte preamble, while the
        // header promises 4000.
        QTest::newRow("truncated") << StubArchive::answer(200, dicomBytes().left(100), 4000);
        // 300 bytes are more than the 132 that preamble and mark take up, so this row is refused
        // for the missing `DICM` and not for being short.
        QTest::newRow("no DICOM file") << StubArchive::answer(200, QByteArray(300, 'a'));
        QTest::newRow("not found") << StubArchive::answer(404, "{}");
        QTest::newRow("never answers") << QByteArray();
    }
    void brokenDownloads()
    {
        QFETCH(QByteArray, reply);
        // The search gets a good answer in every row, since a download needs a listed instance;
        // the broken reply is kept for the GET.
        StubArchive stub([reply](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return method == "POST"
                       ? StubArchive::answer(200, json({row(kId1, QStringLiteral("1.2"), QStringLiteral("1.3"))}))
                       : reply;
        });
        DicomManager m;
        m.setTransferTimeout(500);
        const QList<QVariant> ready = downloadFirst(m, stub);
        // The signal carries the local path and the success flag. An empty list here would mean
        // that it never came, which is a different failure from a download reported as failed.
        QCOMPARE(ready.size(), 2);
        QVERIFY(!ready.at(1).toBool());
        QVERIFY(!QFile::exists(ready.at(0).toString()));
        QVERIFY(!m.hasPendingReplies());
    }

    // Without a typed scheme and without credentials, a plain-HTTP server is
    // reached on the second attempt and the searches keep that scheme.
    void fallbackToHttp()
    {
        // The connection test expects an object from `/system`, the search an array from
        // `/tools/find`.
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
        // The TLS attempt against the plain server is counted apart and never becomes an entry in
        // `requests`.
        QCOMPARE(stub.tlsAttempts, 1);
        QVERIFY(search(m));
        // The search went straight to plain HTTP. Had it tried TLS first, the count checked
        // further down would be 3 and not 2.
        QCOMPARE(stub.requests, (QList<QByteArray>{"GET /system", "POST /tools/find"}));

        // With credentials set, never over plain HTTP unless typed.
        m.setUsername(QStringLiteral("op"));
        m.setPassword(QStringLiteral("pw"));
        m.connectToServer();
        QVERIFY(failed.wait(10000));
        // One attempt from the first connection and one from this one. The unchanged number of
        // requests shows that the refused fallback sent nothing in clear.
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
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // `waitForFinished()` also returns false when the program could not be started, so a
        // machine without openssl skips the test and does not fail it.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a test certificate");
        QFile keyFile(key), certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(certificate);
        serverTls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
        // Qt gives a null certificate or key when the PEM cannot be read. Checking here keeps a
        // setup fault from looking like a rejected handshake.
        QVERIFY(!serverTls.localCertificate().isNull() && !serverTls.privateKey().isNull());

        // The default TLS configuration belongs to the whole process. A failed check returns from
        // the function early, so only a destructor puts the old value back on every way out;
        // otherwise the certificate would stay trusted in later rows.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        struct Restore
        {
            QSslConfiguration c;
            ~Restore() { QSslConfiguration::setDefaultConfiguration(c); }
        } restore{before};
        // The certificate is self-signed, so adding it as an authority is enough to make it
        // trusted. This happens before the manager exists, so its requests start from the changed
        // default.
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
        // Waits for either signal, so the wrong outcome fails at once in the comparisons below and
        // does not use up the timeout.
        QVERIFY(QTest::qWaitFor([&] { return ok.count() + failed.count() > 0; }, 10000));
        if (!trusted) {
            QCOMPARE(failed.count(), 1);
            // A second attempt, whether over TLS or plain HTTP, would have opened another
            // connection to the same port.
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
        // The complete traffic in order: one request each for the connection test, the search and
        // the download, whose path is built from the server's identifier and not from a UID.
        QCOMPARE(stub.requests,
                 (QList<QByteArray>{"GET /system", "POST /tools/find", "GET /instances/" + kId1.toLatin1() + "/file"}));
        QVERIFY(!log.contains(QStringLiteral("credentials sent in clear")));
    }

    // A download counts as whole only when it is as long as the server
    // said; otherwise nothing takes the instance's name.
    void cutDownloads_data()
    {
        QTest::addColumn<QByteArray>("reply"); // to the GET
        QTest::addColumn<qint64>("fileSize");  // in the listing, -1: none
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("why");
        const QByteArray clip = clipBytes();
        // Dropping 700 bytes from the end keeps the header and the start of the pixel data, so the
        // beginning of the file looks sound and only a check of its length or its end can tell.
        const QByteArray cut = clip.left(clip.size() - 700);
        QTest::newRow("closed before its Content-Length")
            << StubArchive::answer(200, cut, clip.size()) << qint64(clip.size()) << false << "";
        // Without a Content-Length the closing of the connection is the normal end of the body.
        // HTTP sees no error, and only the size from the listing gives the cut away.
        QTest::newRow("no Content-Length, closed early, the server's size given")
            << StubArchive::answerUntilClose(200, cut) << qint64(clip.size()) << false << "the server holds";
        // The header agrees with the short body, so the transfer itself succeeds; again the
        // listing is the only witness.
        QTest::newRow("Content-Length of a short body, the server's size larger")
            << StubArchive::answer(200, cut) << qint64(clip.size()) << false << "the server holds";
        // Neither the header nor the listing gives a length, so the client must find the gap in
        // the file's own contents.
        QTest::newRow("no length at all, closed inside the pixel data")
            << StubArchive::answerUntilClose(200, cut) << qint64(-1) << false << "not whole";
        // Checked before DCMTK parses it, which such a file ran off the end of the stack.
        QTest::newRow("no length at all, sequences nested 20000 levels deep")
            << StubArchive::answerUntilClose(200, dicomtest::deepNesting(20000, false)) << qint64(-1) << false
            << "sequences nested deeper than 64 levels";
        // The counterpart to the rows above: a missing length alone must not cause a refusal.
        QTest::newRow("whole, without any length")
            << StubArchive::answerUntilClose(200, clip) << qint64(-1) << true << "";
        QTest::newRow("whole, as long as said") << StubArchive::answer(200, clip) << qint64(clip.size()) << true << "";
    }
    void cutDownloads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, fileSize);
        QFETCH(bool, ready);
        QFETCH(QString, why);
        // The data rows are cut from the clip, so they mean nothing if it could not be made.
        QVERIFY(!clipBytes().isEmpty());
        StubArchive stub([reply, fileSize](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return method == "POST" ? listing(fileSize) : reply;
        });
        DicomManager m;
        m.setTransferTimeout(2000);
        const QList<QVariant> done = downloadFirst(m, stub);
        QCOMPARE(done.size(), 2);
        // The path is reported for failed downloads too, which lets the test check that nothing
        // lies there.
        const QString path = done.at(0).toString();
        QCOMPARE(done.at(1).toBool(), ready);
        QCOMPARE(QFile::exists(path), ready);
        if (ready)
            QCOMPARE(readAll(path), clipBytes());
        else
            QVERIFY2(m.lastError().contains(why), qPrintable(m.lastError()));
        // Nothing half-written stays beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 ready ? QStringList{QFileInfo(path).fileName()} : QStringList());
        QVERIFY(!m.hasPendingReplies());
    }

    // A copy in place that is not whole is fetched again, not handed out.
    void damagedCopyFetchedAgain_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<int>("keep"); // bytes of the clip the local copy holds
        // The first 600 bytes are in place while the listing gives the full size, so comparing the
        // two numbers is enough. The next row has no size to compare with, and the copy itself
        // must be examined.
        QTest::newRow("shorter than the server's size") << qint64(clipBytes().size()) << 600;
        QTest::newRow("cut inside its pixel data, no size given") << qint64(-1) << int(clipBytes().size() - 700);
    }
    void damagedCopyFetchedAgain()
    {
        QFETCH(qint64, fileSize);
        QFETCH(int, keep);
        StubArchive stub([fileSize](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return method == "POST" ? listing(fileSize) : StubArchive::answer(200, clipBytes());
        });
        DicomManager m;
        point(m, stub);
        QVERIFY(search(m));
        // The place of the local copy is taken from the model, so the test does not depend on how
        // the client lays out its directories. That needs a finished search first.
        const QString path = QUrl(m.model()->instanceAt(0).fileUrl).toLocalFile();
        // The data root is fresh, so the directory must be made before the damaged copy can be
        // written.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(dicomtest::writeRaw(path, clipBytes().left(keep)));
        QSignalSpy done(&m, &DicomManager::instanceReady);
        m.downloadFile(0);
        // Polls the count and does not use `wait()`, so it holds whether the signal comes during
        // the call or later.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
        QVERIFY(done.first().at(1).toBool());
        // The search and one GET: the damaged copy cost a single new download.
        QCOMPARE(stub.requests.size(), 2);
        QCOMPARE(readAll(path), clipBytes());
        // Whole now: the next call hands it out without asking the server.
        m.downloadFile(0);
        // Counted without running the event loop, so a copy found whole is handed out from inside
        // the call.
        QCOMPARE(done.count(), 2);
        QCOMPARE(stub.requests.size(), 2);
    }

    // A server that sends one byte a second keeps every transfer alive; the
    // search and each download still end by their deadline, and say so.
    void deadlines_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("search") << false;
        QTest::newRow("download") << true;
    }
    void deadlines()
    {
        QFETCH(bool, download);
        StubArchive stub([](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return method == "POST" ? listing(clipBytes().size()) : StubArchive::answer(200, clipBytes());
        });
        DicomManager m;
        // Both limits are set in both rows, so the fast search that comes before the download also
        // has to end within 1.5 seconds.
        m.setSearchDeadline(1500);
        m.setDownloadDeadline(1500);
        point(m, stub);
        vdxtest::MessageCapture log;
        if (download) {
            QVERIFY(search(m));
            QCOMPARE(m.model()->rowCount(), 1);
        }
        // Switched on only now, so that in the download row the search has already finished at
        // full speed. At one byte per 1000 ms, 1.5 seconds let through a byte or two of a far
        // longer reply.
        stub.dripMs = 1000;
        if (!download) {
            m.fetchInstances();
            QTRY_VERIFY_WITH_TIMEOUT(!m.loading(), 20000);
            QCOMPARE(m.model()->rowCount(), 0);
            QCOMPARE(log.count(QStringLiteral("fetchAllInstancesFast error:")), 1);
        } else {
            QSignalSpy done(&m, &DicomManager::instanceReady);
            m.downloadFile(0);
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
            QVERIFY(!done.first().at(1).toBool());
            QVERIFY(!QFile::exists(done.first().at(0).toString()));
        }
        // Shared by both branches: the error must name the deadline and not pass for a general
        // network failure.
        QVERIFY2(m.lastError().contains(QStringLiteral("did not finish within")), qPrintable(m.lastError()));
        QVERIFY(!m.hasPendingReplies());
    }

    // The stored password goes only to the stored address and port, with the
    // stored user name; a password typed since goes where the form points.
    void storedPasswordStaysWithItsServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("otherPort");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("authorization"); // empty: none
        // Basic authentication is the word `Basic` followed by the Base64 form of `user:password`,
        // so the header can be compared as a whole.
        const QByteArray stored = "Basic " + QByteArray("op:st0red-secret").toBase64();
        QTest::newRow("the stored server") << "http://127.0.0.1" << false << "op"
                                           << "" << stored;
        // Spaces around the address and the case of the scheme do not make it another server, so
        // the password still goes along.
        QTest::newRow("the stored address as typed otherwise") << " HTTP://127.0.0.1 " << false << "op"
                                                               << "" << stored;
        QTest::newRow("another port") << "http://127.0.0.1" << true << "op"
                                      << "" << QByteArray();
        QTest::newRow("the host without its scheme") << "127.0.0.1" << false << "op"
                                                     << "" << QByteArray();
        QTest::newRow("another user name") << "http://127.0.0.1" << false << "root"
                                           << "" << QByteArray();
        QTest::newRow("a typed password, another port") << "http://127.0.0.1" << true << "op"
                                                        << "typed-pw"
                                                        << "Basic " + QByteArray("op:typed-pw").toBase64();
    }
    void storedPasswordStaysWithItsServer()
    {
        QFETCH(QString, address);
        QFETCH(bool, otherPort);
        QFETCH(QString, username);
        QFETCH(QString, typed);
        QFETCH(QByteArray, authorization);
        vdxtest::Archive archive;
        QVERIFY(archive.ok);
        // Saving the configuration needs the right to change settings, so somebody with all rights
        // has to be logged in before the first manager saves.
        vdxtest::Archive::logAs(15);
        const auto answers = [](const QByteArray &, const QByteArray &, const QByteArray &) {
            return StubArchive::answer(200, "{}");
        };
        // Two servers on two ports, both listening, so a request to the other port is really
        // received and its headers can be read.
        StubArchive storedServer(answers);
        StubArchive listener(answers);
        {
            // The first manager lives only in this block. Once it is gone the password exists in
            // the stored row alone, and the second manager has to take it from there.
            DicomManager m;
            m.setIpAddress(QStringLiteral("http://127.0.0.1"));
            m.setPort(storedServer.port());
            m.setUsername(QStringLiteral("op"));
            m.setPassword(QStringLiteral("st0red-secret"));
            QVERIFY(m.save());
        }
        DicomManager m; // as an operator finds it: the stored row
        m.setIpAddress(address);
        m.setPort(otherPort ? listener.port() : storedServer.port());
        m.setUsername(username);
        // When nothing is typed the setter must not be called at all, because a call would count
        // as typing a password.
        if (!typed.isEmpty())
            m.setPassword(typed);
        QSignalSpy ok(&m, &DicomManager::connectionSuccessful);
        QSignalSpy failed(&m, &DicomManager::connectionFailed);
        m.connectToServer();
        QTRY_VERIFY_WITH_TIMEOUT(ok.count() + failed.count() > 0, 15000);
        const StubArchive &reached = otherPort ? listener : storedServer;
        // A TLS attempt before the fallback is not counted as a request, so every row, with or
        // without a scheme, ends with exactly one.
        QCOMPARE(reached.requests.size(), 1);
        QCOMPARE(reached.header(0, "Authorization"), authorization);
        QCOMPARE(reached.header(0, "Accept-Encoding"), QByteArray("identity"));
    }

    // Writing the server configuration needs the right to change the
    // settings; without it nothing is written and the manager says why.
    void writesNeedTheSettingsRight_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("all rights") << 15 << true;
        QTest::newRow("settings only") << int(AuthenticationManager::CanEditSettings) << true;
        QTest::newRow("read and write archives")
            << int(AuthenticationManager::CanReadArchives | AuthenticationManager::CanWriteArchives) << false;
        QTest::newRow("read only") << int(AuthenticationManager::CanReadArchives) << false;
        // -1 is no set of rights but a mark for this test: below it leads to `logout()` and not to
        // `logAs()`.
        QTest::newRow("nobody logged in") << -1 << false;
    }
    void writesNeedTheSettingsRight()
    {
        QFETCH(int, permissions);
        QFETCH(bool, allowed);
        vdxtest::Archive archive;
        QVERIFY(archive.ok);
        vdxtest::Archive::logAs(15);
        // Asks the database directly, so the check does not rest on what the manager believes it
        // has saved.
        const auto stored = [] {
            return vdxtest::Archive::scalar(
                       QStringLiteral("SELECT address || ':' || port FROM dicom_server WHERE id = 1"))
                .toString();
        };
        {
            DicomManager m;
            m.setIpAddress(QStringLiteral("archive.example"));
            m.setPort(8042);
            QVERIFY(m.save());
        }
        // The rights change only after the first save, so every row starts with a stored
        // configuration that a refused write must leave as it was.
        if (permissions < 0)
            AuthenticationManager::instance()->logout();
        else
            vdxtest::Archive::logAs(quint32(permissions));
        DicomManager m;
        m.setIpAddress(QStringLiteral("evil.example"));
        m.setPort(9000);
        QCOMPARE(m.save(), allowed);
        QCOMPARE(stored(), allowed ? QStringLiteral("evil.example:9000") : QStringLiteral("archive.example:8042"));
        // After a refused save the manager shows the stored address again, not the one just typed,
        // so the form cannot pass off unsaved values as the configuration.
        QCOMPARE(m.ipAddress(), allowed ? QStringLiteral("evil.example") : QStringLiteral("archive.example"));
        QCOMPARE(m.deleteConfiguration(), allowed);
        // An allowed row ends with an empty table, since the delete follows the save; a refused
        // one still holds its single row.
        QCOMPARE(vdxtest::Archive::scalar(QStringLiteral("SELECT COUNT(*) FROM dicom_server")).toInt(),
                 allowed ? 0 : 1);
        QCOMPARE(m.hasConfiguration(), !allowed);
        if (!allowed)
            QVERIFY(m.lastError().contains(QStringLiteral("may change the settings")));
    }

private:
    // A pointer, so that `init()` and `cleanup()` can make and remove the data root around each
    // data row while the test object itself lives on.
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
};

// Starts only a core application: the tests need an event loop for network and timers, but no
// display.
QTEST_GUILESS_MAIN(TestDicomStub)
#include "tst_dicom_stub.moc"
