// Pressure requests end to end: the real halvex on a free local port, spoken
// to over mutually authenticated TLS, with synthetic pressure signals.
#include "halvexlink.h"
#include "syntheticpressure.h"

#include "pressure/unscramble.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>
#include <cstring>

using namespace halvextest;

namespace {

// These are the request types on the wire; a reply repeats the type of its request, which record()
// checks.
const qint8 kPlain = 2;
const qint8 kScrambled = 5;

QSettings solverSettings()
{
    // QSettings cannot be copied, so it has to be returned directly from this expression. Format,
    // scope and both names together select the settings file, which must be the one the solver
    // reads.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vendrix"), QStringLiteral("Halvex"));
}

QJsonArray samples(double rate)
{
    double s[1000];
    vdxtest::syntheticPressure(rate, s);
    QJsonArray a;
    // The values are rounded because scrambled() reads them with toInt(), which yields 0 for a
    // number that is not whole.
    for (double v : s)
        a.append(std::round(v));
    return a;
}

QJsonObject request(const QJsonArray &signal)
{
    // All values are acceptable as they stand, so a test can replace a single one and know that
    // the refusal comes from it. The hr of 70 is deliberately independent of the rate in the
    // signal.
    return QJsonObject{{"sbp", 120},       {"dbp", 80},          {"map", 95},       {"hr", 70},
                       {"age", 50},        {"sex", 1},           {"height", 175},   {"weight", 75},
                       {"calibration", 0}, {"huckDetection", 0}, {"signal", signal}};
}

// Turns 1000 samples into 2033 values: 2000 masked bytes, the 32 salt bytes in clear and one
// closing value. The mask is the SHA-256 digest of salt followed by key, so the salt has to travel
// with the data. The key must hold at least 32 bytes.
QJsonArray scrambled(const QJsonArray &plain, const QByteArray &key)
{
    uint8_t msg[64];
    // The conversion wraps at 256: j = 7 gives 270, stored as 14.
    for (int j = 0; j < 32; ++j)
        msg[j] = uint8_t(j * 37 + 11); // the salt
    std::memcpy(msg + 32, key.constData(), 32);
    halvex::Sha256State st;
    halvex::sha256Init(&st);
    halvex::sha256Update(&st, msg, 64);
    uint8_t pad[32];
    halvex::sha256Final(&st, pad);
    QJsonArray out;
    for (int i = 0; i < 1000; ++i) {
        const int v = plain.at(i).toInt();
        // The low byte goes first: 300 becomes 44 and 1 before masking. The 32 mask bytes repeat
        // every 16 samples, so sample 16 uses mask bytes 0 and 1 again.
        out.append((v & 0xFF) ^ pad[(2 * i) & 31]);
        out.append(((v >> 8) & 0xFF) ^ pad[(2 * i + 1) & 31]);
    }
    for (int j = 0; j < 32; ++j)
        out.append(msg[j]);
    out.append(0);
    return out;
}

QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The solver's settings and the scrambling helper both take the key from here, so the two sides
// agree unless a test alters its copy.
QByteArray signalKey()
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(i * 7 + 100);
    return k;
}

} // namespace

// One solver process and one connection serve all the slots. Qt Test runs initTestCase first, and
// if it fails the remaining slots are not run.
class TstPressureService : public QObject
{
    Q_OBJECT

    HalvexProcess solver;
    // Declared after the process, so it is destroyed before it: the connection goes away before
    // the solver object does.
    HalvexLink link;

    // Checks the type and shape of a reply and returns its record. Failed replies go through it
    // too, since they carry the same 22 members and full-length curves.
    QJsonObject record(const Reply &r, qint8 type)
    {
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which does not
        // compile in one that returns a value. Inside the lambda they end only the lambda: the
        // test is marked failed, but record() carries on and still returns an object.
        [&] {
            QCOMPARE(r.type, type);
            QVERIFY(r.hasPayload);
        }();
        const QJsonObject o = QJsonDocument::fromJson(r.payload).object();
        [&] {
            QCOMPARE(o.size(), 22);
            for (const char *k : {"cCurve", "cForwardWave", "cCurveEnh"})
                QCOMPARE(o.value(QLatin1String(k)).toArray().size(), 150);
        }();
        return o;
    }

private slots:
    void initTestCase()
    {
        QSettings s = solverSettings();
        // All keys at this settings location are removed, so leftovers from an earlier run cannot
        // influence the solver.
        s.clear();
        s.setValue("pressure/signalKey", QString::fromLatin1(signalKey().toBase64()));
        // The solver is a separate process, so the key must be on disk before it starts; without
        // the sync it could still sit in this process's memory.
        s.sync();
        QVERIFY2(solver.start(), solver.standardError().constData());
        QVERIFY(link.open(solver.port()));
    }

    void syntheticSignals_data()
    {
        QTest::addColumn<double>("rate");
        // The fixture's slow rates are no wave a clinic records (see the
        // analysis test); the sweep test sends realistic slow waves.
        for (double rate : {66.0, 80.0, 100.0, 115.0})
            QTest::addRow("%g per minute", rate) << rate;
    }
    void syntheticSignals()
    {
        QFETCH(double, rate);
        Reply r;
        QVERIFY(link.request(kPlain, text(request(samples(rate))), &r));
        QCOMPARE(r.status, qint8(0));
        const QJsonObject o = record(r, kPlain);
        QCOMPARE(o.value("errorCode").toDouble(), 0.0);
        const double q = o.value("quality").toDouble();
        QVERIFY(q == 1 || q == 2 || q == 3);
        // The request says 70 while the signals run at 66 to 115, all more than 1 away from it.
        // Echoing the requested rate would therefore fail; it has to come from the signal.
        QVERIFY(std::fabs(o.value("hr").toDouble() - rate) <= 1.0);
        QVERIFY(o.value("cSBP").toDouble() < 120.0);
        QVERIFY(o.value("cSBP").toDouble() > o.value("cDBP").toDouble());
        // JSON has no form for NaN or infinity, and Qt writes them as null. Requiring a number
        // everywhere thus catches a result that is not finite, inside the curves as well.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it->isArray()) {
                for (const QJsonValue &v : it->toArray())
                    QVERIFY2(v.isDouble(), qPrintable(it.key()));
            } else {
                QVERIFY2(it->isDouble(), qPrintable(it.key()));
            }
        }
    }

    void scrambledGivesThePlainRecord()
    {
        const QJsonArray plain = samples(72);
        Reply a, b;
        QVERIFY(link.request(kPlain, text(request(plain)), &a));
        QVERIFY(link.request(kScrambled, text(request(scrambled(plain, signalKey()))), &b));
        QCOMPARE(a.status, qint8(0));
        QCOMPARE(b.status, qint8(0));
        QCOMPARE(b.type, kScrambled);
        // The payloads are compared byte by byte, so unscrambling must restore the samples
        // exactly. The types differ, but they are not part of the payload.
        QCOMPARE(b.payload, a.payload);
    }

    void scrambledWithAnotherKeyFails()
    {
        QByteArray other = signalKey();
        // Changing one key byte changes the whole digest, so nearly all samples come out as noise
        // and not just those masked by one byte.
        other[5] = char(other[5] ^ 0x21);
        Reply r;
        QVERIFY(link.request(kScrambled, text(request(scrambled(samples(72), other))), &r));
        QCOMPARE(r.status, qint8(-1));
        const QJsonObject o = record(r, kScrambled);
        QVERIFY(o.value("errorCode").toDouble() != 0.0);
        // The key never shows in what the solver writes.
        QVERIFY(!solver.standardError().contains(signalKey().toBase64()));
    }

    void rangeChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::newRow("sbp 44.9") << "sbp" << 44.9;
        QTest::newRow("sbp 300.5") << "sbp" << 300.5;
        QTest::newRow("dbp 0") << "dbp" << 0.0;
        // 120 equals the sbp of the base request, so this row tests that dbp must lie strictly
        // below it.
        QTest::newRow("dbp = sbp") << "dbp" << 120.0;
        QTest::newRow("hr 39.9") << "hr" << 39.9;
        QTest::newRow("hr 140.1") << "hr" << 140.1;
        QTest::newRow("age 0") << "age" << 0.0;
        QTest::newRow("age 121") << "age" << 121.0;
        QTest::newRow("sex 3") << "sex" << 3.0;
        QTest::newRow("height 44") << "height" << 44.0;
        QTest::newRow("height 251") << "height" << 251.0;
        QTest::newRow("weight 10") << "weight" << 10.0;
        QTest::newRow("weight 301") << "weight" << 301.0;
        QTest::newRow("huckDetection 2") << "huckDetection" << 2.0;
        QTest::newRow("map 34, calibrated") << "map" << 34.0;
        QTest::newRow("map = sbp, calibrated") << "map" << 120.0;
        QTest::newRow("dbp 256") << "dbp" << 256.0;
    }
    void rangeChecks()
    {
        QFETCH(QString, key);
        QFETCH(double, value);
        QJsonObject o = request(samples(72));
        o.insert(key, value);
        // The two map rows are about calibrated requests, so calibration is switched on for them.
        if (key == "map")
            o.insert("calibration", 1);
        // With the usual sbp of 120, a dbp of 256 would already be refused for exceeding it.
        // Raising sbp to 290 leaves the limit on dbp itself as the reason.
        if (key == "dbp" && value > 250)
            o.insert("sbp", 290);
        for (qint8 type : {kPlain, kScrambled}) {
            QJsonObject req = o;
            // The scrambled type carries 2033 values instead of 1000, so the signal is rebuilt for
            // it and the changed value stays the one thing wrong.
            if (type == kScrambled)
                req.insert("signal", scrambled(o.value("signal").toArray(), signalKey()));
            Reply r;
            QVERIFY(link.request(type, text(req), &r));
            QCOMPARE(r.status, qint8(-1));
            const QJsonObject rec = record(r, type);
            // A refused value still yields a whole record: error code 4, quality -1 and curves
            // filled with -1, sampled here in the middle at index 75.
            QCOMPARE(rec.value("errorCode").toDouble(), 4.0);
            QCOMPARE(rec.value("quality").toDouble(), -1.0);
            QCOMPARE(rec.value("cCurve").toArray().at(75).toDouble(), -1.0);
        }
    }

    void wrongSignalSizeFailsTheSchema()
    {
        QJsonArray s = samples(72);
        s.removeLast();
        Reply r;
        QVERIFY(link.request(kPlain, text(request(s)), &r));
        // With 999 samples the request is turned away by its form, so there is a different status
        // and no record at all, unlike the range errors.
        QCOMPARE(r.status, qint8(-4));
        QVERIFY(!r.hasPayload);
    }
};

QTEST_GUILESS_MAIN(TstPressureService)
#include "tst_pressureservice.moc"
