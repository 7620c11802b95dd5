// End-to-end tests of the solver program: the real halvex on a free local
// port, spoken to over mutually authenticated TLS.
#include "halvexlink.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace halvextest;

namespace {

QSettings solverSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vendrix"), QStringLiteral("Halvex"));
}

QJsonArray numbers(int n, double start = 1.0, double step = 1.0)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(start + i * step);
    return a;
}

QJsonObject diameterRequest()
{
    return QJsonObject{{"sbp", 120},
                       {"dbp", 80},
                       {"map", 95},
                       {"age", 50},
                       {"sex", 1},
                       {"height", 175},
                       {"weight", 70},
                       {"calibration", 1},
                       {"bpLocation", 1},
                       {"diameterWave", numbers(100, 3.0, 0.01)},
                       {"tDiameterWave", numbers(100, 0.0, 10.0)}};
}

QJsonObject pressureRequest(int signalSize)
{
    return QJsonObject{{"sbp", 120},
                       {"dbp", 80},
                       {"map", 95},
                       {"hr", 70},
                       {"age", 50},
                       {"sex", 1},
                       {"height", 175},
                       {"weight", 70},
                       {"calibration", 1},
                       {"huckDetection", 0},
                       {"signal", numbers(signalSize, 100.0, 0.0)}};
}

QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

template<typename F>
QByteArray edited(QJsonObject o, F f)
{
    f(o);
    return text(o);
}

} // namespace

class TstService : public QObject
{
    Q_OBJECT

    HalvexProcess solver;
    HalvexLink link; // one open connection shared by the request tests

    void checkRecordReply(const Reply &r, qint8 type)
    {
        QCOMPARE(r.type, type);
        QVERIFY(r.status == 0 || r.status == -1);
        QVERIFY(r.hasPayload);
        QJsonParseError err;
        const QJsonObject o = QJsonDocument::fromJson(r.payload, &err).object();
        QCOMPARE(err.error, QJsonParseError::NoError);
        QCOMPARE(o.size(), 22);
        for (const char *k : {"cCurve", "cForwardWave", "cCurveEnh"})
            QCOMPARE(o.value(QLatin1String(k)).toArray().size(), 150);
        // The status tells success exactly when the record does.
        QCOMPARE(r.status == 0, o.value("errorCode").isDouble() && o.value("errorCode").toDouble() == 0.0);
        QVERIFY(r.payload.startsWith("{\n    \""));
    }

private slots:
    void initTestCase()
    {
        QSettings s = solverSettings();
        s.clear();
        s.setValue("deviceInfo/Manufacturer", "Test maker, 1 Loop Road");
        s.sync();
        QVERIFY2(solver.start(), solver.standardError().constData());
        QVERIFY(link.open(solver.port()));
    }

    void handshake_data()
    {
        QTest::addColumn<qint16>("version");
        QTest::addColumn<qint8>("verdict");
        QTest::newRow("2 accepted") << qint16(2) << qint8(0);
        QTest::newRow("1 refused") << qint16(1) << qint8(-3);
        QTest::newRow("3 refused") << qint16(3) << qint8(-3);
        QTest::newRow("-1 refused") << qint16(-1) << qint8(-3);
    }
    void handshake()
    {
        QFETCH(qint16, version);
        QFETCH(qint8, verdict);
        const qsizetype from = solver.standardError().size();
        HalvexLink c;
        QVERIFY(c.connectTls(solver.port()));
        QVERIFY(c.sendVersion(version));
        const std::optional<qint8> got = c.readVerdict();
        QVERIFY(got.has_value());
        QCOMPARE(*got, verdict);
        if (verdict == 0) {
            Reply r;
            QVERIFY(c.request(1, R"({"format":"json"})", &r));
            QCOMPARE(r.status, qint8(0));
        } else {
            QVERIFY(solver.waitForLine(
                QStringLiteral("client sent streaming version %1, expected version is 2.").arg(version), from));
            QVERIFY(c.waitForClosed());
        }
    }

    void versionBytesInSeparateSegments()
    {
        HalvexLink c;
        QVERIFY(c.connectTls(solver.port()));
        QVERIFY(c.send(QByteArray(1, '\0')));
        QTest::qWait(200);
        QVERIFY(c.send(QByteArray(1, '\2')));
        const std::optional<qint8> got = c.readVerdict();
        QVERIFY(got.has_value());
        QCOMPARE(*got, qint8(0));
    }

    void bytesSentWithTheVersionAreAnsweredAtOnce()
    {
        HalvexLink c;
        QVERIFY(c.connectTls(solver.port()));
        // Version and a complete request in one write, before the verdict is read.
        QVERIFY(c.send(QByteArray("\0\2", 2) + frame(1, R"({"format":"json"})")));
        QCOMPARE(c.readVerdict().value_or(99), qint8(0));
        Reply r;
        // Answered without waiting for more data from the client.
        QVERIFY(c.readReply(&r));
        QCOMPARE(r.payload.left(1), QByteArray("{"));
        QVERIFY(c.request(1, R"({"format":"image"})", &r));
        QVERIFY(r.payload.startsWith("\x89PNG"));
    }

    void refusedClients_data()
    {
        QTest::addColumn<int>("identity");
        QTest::newRow("no certificate") << int(Identity::None);
        QTest::newRow("foreign certificate") << int(Identity::Foreign);
        // Both made with the client's own key: only the pinned certificate itself passes.
        QTest::newRow("issued by the client certificate") << int(Identity::ForgedIssued);
        QTest::newRow("self-signed with the client key") << int(Identity::ForgedSelf);
    }
    void refusedClients()
    {
        QFETCH(int, identity);
        const qsizetype from = solver.standardError().size();
        HalvexLink c;
        // With TLS 1.3 the client may believe the handshake done before the
        // solver has judged its certificate; either way no verdict arrives.
        if (c.connectTls(solver.port(), Identity(identity), 10000)) {
            c.sendVersion(2);
            QVERIFY(!c.readVerdict(5000).has_value());
        }
        QVERIFY(c.waitForClosed());
        QVERIFY(!solver.waitForAnyLine(from).isEmpty()); // the TLS error string
        // The solver goes on serving.
        Reply r;
        QVERIFY(link.request(1, R"({"format":"json"})", &r));
        QCOMPARE(r.status, qint8(0));
    }

    void onlyForwardSecretAeadSuites_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QStringList>("ciphers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("TLS 1.3") << int(QSsl::TlsV1_3) << QStringList() << true;
        QTest::newRow("1.2 ECDHE AES-GCM") << int(QSsl::TlsV1_2) << QStringList{"ECDHE-RSA-AES128-GCM-SHA256"} << true;
        QTest::newRow("1.2 ECDHE ChaCha20") << int(QSsl::TlsV1_2) << QStringList{"ECDHE-RSA-CHACHA20-POLY1305"} << true;
        QTest::newRow("1.2 RSA key exchange") << int(QSsl::TlsV1_2) << QStringList{"AES256-GCM-SHA384"} << false;
        QTest::newRow("1.2 ECDHE CBC") << int(QSsl::TlsV1_2) << QStringList{"ECDHE-RSA-AES256-SHA384"} << false;
        QTest::newRow("1.2 DHE AES-GCM") << int(QSsl::TlsV1_2) << QStringList{"DHE-RSA-AES256-GCM-SHA384"} << false;
    }
    void onlyForwardSecretAeadSuites()
    {
        QFETCH(int, protocol);
        QFETCH(QStringList, ciphers);
        QFETCH(bool, accepted);
        const qsizetype from = solver.standardError().size();
        HalvexLink c;
        c.limitTls(QSsl::SslProtocol(protocol), ciphers);
        const bool encrypted = c.connectTls(solver.port(), Identity::Client, 10000);
        QCOMPARE(encrypted, accepted);
        if (!accepted) {
            QVERIFY(solver.waitForAnyLine(from).contains("no shared cipher"));
        } else {
            QVERIFY(c.sendVersion(2));
            QCOMPARE(c.readVerdict().value_or(99), qint8(0));
            QCOMPARE(c.socket().sessionProtocol(), QSsl::SslProtocol(protocol));
        }
    }

    void keyPassPhraseIsAnOwnerOnlySetting()
    {
        // Not in the program, but in the owner-only settings file beside it.
        const QByteArray phrase = QByteArrayLiteral(VDX_SOLVER_KEY_PASSPHRASE);
        QFile program(QStringLiteral(VDX_HALVEX_PROGRAM));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(!program.readAll().contains(phrase));
        const QString ini = QFileInfo(program).absoluteDir().filePath("halvex.ini");
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("tls/keyPassPhrase").toByteArray(), phrase);
        QCOMPARE(QFile::permissions(ini) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    }

    void infoJson()
    {
        Reply r;
        QVERIFY(link.request(1, R"({"format":"json"})", &r));
        QCOMPARE(r.type, qint8(1));
        QCOMPARE(r.status, qint8(0));
        const QJsonObject o = QJsonDocument::fromJson(r.payload).object();
        const QStringList keys{"Date_of_manufacture",
                               "Manufacturer",
                               "Notes",
                               "Notified_Body",
                               "Notified_Body_ID",
                               "Revision",
                               "Serial_number",
                               "UDI-DI",
                               "UDI-PI",
                               "Use-by_date",
                               "eIFU"};
        QCOMPARE(o.keys(), keys);
        for (const QString &k : keys)
            QVERIFY(o.value(k).isString());
        QCOMPARE(o.value("Manufacturer").toString(), QStringLiteral("Test maker, 1 Loop Road"));
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(o.value("Serial_number").toString()).hasMatch());
        QVERIFY(o.value("Notes").toString().startsWith("Consult electronic instructions for use; "));
        QVERIFY(r.payload.endsWith("}\n"));

        // Texts are read at every request.
        QSettings s = solverSettings();
        s.setValue("deviceInfo/eIFU", "https://example.invalid/ifu");
        s.sync();
        QVERIFY(link.request(1, R"({"format":"json"})", &r));
        QCOMPARE(QJsonDocument::fromJson(r.payload).object().value("eIFU").toString(),
                 QStringLiteral("https://example.invalid/ifu"));
    }

    void infoImage()
    {
        Reply r;
        QVERIFY(link.request(1, R"({"format":"image"})", &r));
        QCOMPARE(r.status, qint8(0));
        QVERIFY(r.payload.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(qFromBigEndian<quint32>(r.payload.constData() + 16), 560u);
        QCOMPARE(qFromBigEndian<quint32>(r.payload.constData() + 20), 340u);
    }

    void infoUnknownFormat_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("capitals") << QByteArray(R"({"format":"JSON"})");
        QTest::newRow("other word") << QByteArray(R"({"format":"xml"})");
    }
    void infoUnknownFormat()
    {
        QFETCH(QByteArray, body);
        const qsizetype from = solver.standardError().size();
        Reply r;
        QVERIFY(link.request(1, body, &r));
        QCOMPARE(r.type, qint8(1));
        QCOMPARE(r.status, qint8(-4));
        // A well-formed request with an unknown format writes no line: the next
        // line comes from the next refusal.
        QVERIFY(link.request(1, "", &r));
        QCOMPARE(solver.waitForAnyLine(from), QStringLiteral("received an ill formed json."));
    }

    void unknownTypes_data()
    {
        QTest::addColumn<qint8>("type");
        QTest::newRow("4") << qint8(4);
        QTest::newRow("6") << qint8(6);
        QTest::newRow("127") << qint8(127);
        QTest::newRow("0x80") << qint8(-128);
        QTest::newRow("0xFF") << qint8(-1);
    }
    void unknownTypes()
    {
        QFETCH(qint8, type);
        const qsizetype from = solver.standardError().size();
        // A request buffered behind the unknown type is dropped with it.
        QVERIFY(link.send(QByteArray(1, char(type)) + frame(1, R"({"format":"json"})")));
        Reply r;
        QVERIFY(link.readReply(&r));
        QCOMPARE(r.type, qint8(0));
        QCOMPARE(r.status, qint8(-5));
        QVERIFY(solver.waitForLine(QStringLiteral("received the unkown request number %1.").arg(int(type)), from));
        // Later requests are served; the dropped one got no reply.
        QVERIFY(link.request(1, R"({"format":"image"})", &r));
        QCOMPARE(r.type, qint8(1));
        QVERIFY(r.payload.startsWith("\x89PNG"));
    }

    void schemaErrors_data()
    {
        QTest::addColumn<qint8>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        const QString ill = QStringLiteral("received an ill formed json: ");
        QTest::newRow("info empty body") << qint8(1) << QByteArray("") << "received an ill formed json.";
        QTest::newRow("info not json") << qint8(1) << QByteArray("format=json") << "received an ill formed json.";
        QTest::newRow("info array root") << qint8(1) << QByteArray("[1,2]") << "received an ill formed json.";
        QTest::newRow("info empty object") << qint8(1) << QByteArray("{}") << ill + "format is missing.";
        QTest::newRow("info missing format")
            << qint8(1) << QByteArray(R"({"formats":"json"})") << ill + "format is missing.";
        QTest::newRow("info format number")
            << qint8(1) << QByteArray(R"({"format":1})") << ill + "format has the wrong data type.";
        const QJsonObject d = diameterRequest();
        QTest::newRow("diameter empty body") << qint8(3) << QByteArray("") << "received an ill formed json.";
        QTest::newRow("diameter no wave") << qint8(3) << edited(d, [](QJsonObject &o) { o.remove("diameterWave"); })
                                          << ill + "diameterWave is missing.";
        QTest::newRow("diameter no times") << qint8(3) << edited(d, [](QJsonObject &o) { o.remove("tDiameterWave"); })
                                           << ill + "tDiameterWave is missing.";
        QTest::newRow("diameter no age") << qint8(3) << edited(d, [](QJsonObject &o) { o.remove("age"); })
                                         << ill + "age is missing.";
        QTest::newRow("diameter sbp null") << qint8(3) << edited(d, [](QJsonObject &o) { o["sbp"] = QJsonValue(); })
                                           << ill + "sbp has the wrong data type.";
        QTest::newRow("diameter sex text")
            << qint8(3) << edited(d, [](QJsonObject &o) { o["sex"] = "1"; }) << ill + "sex has the wrong data type.";
        QTest::newRow("diameter wave empty")
            << qint8(3) << edited(d, [](QJsonObject &o) { o["diameterWave"] = QJsonArray(); })
            << ill + "The array diameterWave has the wrong size.";
        QTest::newRow("diameter times shorter")
            << qint8(3) << edited(d, [](QJsonObject &o) { o["tDiameterWave"] = numbers(99); })
            << ill + "The array tDiameterWave does not have the same size as diameterWave.";
        QTest::newRow("diameter wave not array") << qint8(3) << edited(d, [](QJsonObject &o) { o["diameterWave"] = 5; })
                                                 << ill + "diameterWave has the wrong data type.";
        QTest::newRow("diameter element text") << qint8(3) << edited(d, [](QJsonObject &o) {
            QJsonArray a = numbers(100);
            a[2] = "x";
            o["diameterWave"] = a;
        }) << ill + "The element 2 in the array diameterWave has the wrong data type.";
        QTest::newRow("diameter time element array") << qint8(3) << edited(d, [](QJsonObject &o) {
            QJsonArray a = numbers(100);
            a[99] = QJsonArray();
            o["tDiameterWave"] = a;
        }) << ill + "The element 99 in the array tDiameterWave has the wrong data type.";
        const QJsonObject p = pressureRequest(1000);
        QTest::newRow("pressure 999") << qint8(2) << edited(p, [](QJsonObject &o) { o["signal"] = numbers(999); })
                                      << ill + "The array signal has the wrong size.";
        QTest::newRow("pressure 1001") << qint8(2) << edited(p, [](QJsonObject &o) { o["signal"] = numbers(1001); })
                                       << ill + "The array signal has the wrong size.";
        QTest::newRow("pressure sbp null") << qint8(2) << edited(p, [](QJsonObject &o) { o["sbp"] = QJsonValue(); })
                                           << ill + "sbp has the wrong data type.";
        QTest::newRow("pressure null sample") << qint8(2) << edited(p, [](QJsonObject &o) {
            QJsonArray a = numbers(1000);
            a[5] = QJsonValue();
            o["signal"] = a;
        }) << ill + "The element 5 in the array signal has the wrong data type.";
        QTest::newRow("pressure no huck") << qint8(2) << edited(p, [](QJsonObject &o) { o.remove("huckDetection"); })
                                          << ill + "huckDetection is missing.";
        QTest::newRow("scrambled with 1000") << qint8(5) << text(p) << ill + "The array signal has the wrong size.";
    }
    void schemaErrors()
    {
        QFETCH(qint8, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        const qsizetype from = solver.standardError().size();
        Reply r;
        QVERIFY(link.request(type, body, &r));
        QCOMPARE(r.type, type);
        QCOMPARE(r.status, qint8(-4));
        QVERIFY(!r.hasPayload);
        QCOMPARE(solver.waitForAnyLine(from), line);
        // Exactly one line per refusal.
        QVERIFY(link.request(1, R"({"format":"json"})", &r));
        QCOMPARE(r.status, qint8(0));
        QCOMPARE(solver.standardError().mid(from), line.toLocal8Bit() + '\n');
    }

    void diameterRequestAnswersARecord_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QJsonObject d = diameterRequest();
        QTest::newRow("complete") << text(d);
        QTest::newRow("optional keys absent") << edited(d, [](QJsonObject &o) {
            for (const char *k : {"sbp", "dbp", "map", "height", "weight"})
                o.remove(k);
        });
        QTest::newRow("nulls in the arrays") << edited(d, [](QJsonObject &o) {
            QJsonArray a = numbers(100);
            a[3] = QJsonValue();
            o["diameterWave"] = a;
            o["tDiameterWave"] = a;
        });
        QTest::newRow("unknown keys ignored") << edited(d, [](QJsonObject &o) {
            o.remove("weight");
            o["width"] = 70;
        });
    }
    void diameterRequestAnswersARecord()
    {
        QFETCH(QByteArray, body);
        Reply r;
        QVERIFY(link.request(3, body, &r));
        checkRecordReply(r, 3);
    }

    void outOfRangeArgumentIsAnAlgorithmError()
    {
        // sex 1.5 reads as 0, which no analysis accepts.
        Reply r;
        QVERIFY(link.request(3, edited(diameterRequest(), [](QJsonObject &o) { o["sex"] = 1.5; }), &r));
        checkRecordReply(r, 3);
        QCOMPARE(r.status, qint8(-1));
    }

    void pressureRequestAnswersARecord()
    {
        Reply r;
        QVERIFY(link.request(2, text(pressureRequest(1000)), &r));
        checkRecordReply(r, 2);
    }

    void scrambledNeedsAValidKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint8>("status");
        QTest::newRow("unset") << QString() << qint8(-7);
        QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'k').toBase64()) << qint8(-7);
        QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, 'k').toBase64()) << qint8(-7);
        QTest::newRow("32 bytes") << QString::fromLatin1(QByteArray(32, 'k').toBase64()) << qint8(0);
    }
    void scrambledNeedsAValidKey()
    {
        QFETCH(QString, key);
        QFETCH(qint8, status);
        QSettings s = solverSettings();
        if (key.isNull())
            s.remove("pressure/signalKey");
        else
            s.setValue("pressure/signalKey", key);
        s.sync();
        Reply r;
        QVERIFY(link.request(5, text(pressureRequest(2033)), &r));
        if (status == -7) {
            QCOMPARE(r.type, qint8(5));
            QCOMPARE(r.status, qint8(-7));
            QVERIFY(!r.hasPayload);
        } else {
            checkRecordReply(r, 5);
        }
    }

    void splitRequestIsAnsweredWhenComplete()
    {
        const QByteArray f = frame(1, R"({"format":"json"})");
        const QList<QByteArray> pieces{f.left(1), f.mid(1, 2), f.mid(3, 2), f.mid(5, 6), f.mid(11)};
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            QVERIFY(link.send(pieces.at(i)));
            QTest::qWait(60);
            link.socket().waitForReadyRead(0);
            QCOMPARE(link.socket().bytesAvailable(), qint64(0));
        }
        QVERIFY(link.send(pieces.last()));
        Reply r;
        QVERIFY(link.readReply(&r));
        QCOMPARE(r.status, qint8(0));
    }

    void threeRequestsInOneWrite()
    {
        QVERIFY(link.send(frame(1, R"({"format":"image"})") + frame(3, "{}") + frame(1, R"({"format":"json"})")));
        Reply a, b, c;
        QVERIFY(link.readReply(&a));
        QVERIFY(link.readReply(&b));
        QVERIFY(link.readReply(&c));
        QVERIFY(a.payload.startsWith("\x89PNG"));
        QCOMPARE(b.type, qint8(3));
        QCOMPARE(b.status, qint8(-4));
        QVERIFY(c.payload.startsWith("{"));
    }

    void oversizedBodyIsRefusedAndSkipped()
    {
        const qsizetype from = solver.standardError().size();
        const quint32 n = 5 * 1024 * 1024;
        QByteArray head(5, char(0));
        head[0] = 3;
        qToBigEndian<quint32>(n, head.data() + 1);
        QVERIFY(link.send(head));
        Reply r;
        QVERIFY(link.readReply(&r));
        QCOMPARE(r.type, qint8(3));
        QCOMPARE(r.status, qint8(-4));
        QVERIFY(solver.waitForLine(QStringLiteral("received an ill formed json."), from));
        // The refused body is dropped unread; the request behind it is served.
        QVERIFY(link.send(QByteArray(int(n), '[')));
        QVERIFY(link.request(1, R"({"format":"json"})", &r, 30000));
        QCOMPARE(r.type, qint8(1));
        QCOMPARE(r.status, qint8(0));
    }

    void twoClientsAtOnceAndOneLeaves()
    {
        HalvexLink a, b;
        QVERIFY(a.open(solver.port()));
        QVERIFY(b.open(solver.port()));
        Reply r;
        QVERIFY(b.request(1, R"({"format":"json"})", &r));
        QVERIFY(a.request(1, R"({"format":"json"})", &r));
        const qsizetype from = solver.standardError().size();
        a.socket().disconnectFromHost();
        QVERIFY(a.socket().state() == QAbstractSocket::UnconnectedState || a.socket().waitForDisconnected(5000));
        QVERIFY(b.request(1, R"({"format":"image"})", &r));
        QCOMPARE(r.status, qint8(0));
        // A peer that closes is not reported.
        QTest::qWait(200);
        QCOMPARE(solver.standardError().mid(from), QByteArray());
    }

    void keyMaterialComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("wrong pass phrase") << "tls/keyPassPhrase"
                                           << "not-the-phrase";
        QTest::newRow("missing key file") << "tls/keyFile"
                                          << "no-such.key";
    }
    void keyMaterialComesFromTheSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir config;
        {
            QSettings s(config.filePath("Vendrix/Halvex.ini"), QSettings::IniFormat);
            s.setValue(key, value);
        }
        HalvexProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        other.process().setProcessEnvironment(env);
        QVERIFY(other.start({}, false));
        // Without a usable key no client gets through the TLS set-up.
        QString line;
        for (int i = 0; i < 100 && line.isEmpty(); ++i) {
            HalvexLink c;
            if (c.connectTls(other.port(), Identity::Client, 2000)) {
                c.sendVersion(2);
                QVERIFY(!c.readVerdict(2000).has_value());
            }
            line = other.waitForAnyLine(0, 100);
        }
        QCOMPARE(line, QStringLiteral("can't load the ssl private key."));
    }

    void secondSolverOnTheSamePortFails()
    {
        HalvexProcess second;
        QVERIFY(second.start({QString::number(solver.port())}, false));
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 1);
        QCOMPARE(second.standardError(),
                 QStringLiteral(
                     "Cricital Error: Halvex cannot listen on local host port %1. The port might already be in use.")
                     .arg(solver.port())
                     .toLocal8Bit());
    }

    void quitEndsTheProgramWhileOthersAreOpen()
    {
        HalvexLink other;
        QVERIFY(other.open(solver.port()));
        // Bytes behind the quit request are not looked at: no reply comes back.
        QVERIFY(link.send(QByteArray(1, '\0') + frame(1, R"({"format":"json"})")));
        QVERIFY(solver.process().waitForFinished(20000));
        QCOMPARE(solver.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(solver.process().exitCode(), 0);
        QVERIFY(link.waitForClosed());
        QCOMPARE(link.socket().bytesAvailable(), qint64(0));
        QVERIFY(other.waitForClosed());
    }
};

QTEST_GUILESS_MAIN(TstService)
#include "tst_service.moc"
