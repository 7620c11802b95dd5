// The diameter request end to end: the real halvex on a free local port over
// mutually authenticated TLS, fed with synthetic diameter recordings.
#include "halvexlink.h"
#include "syntheticdiameter.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace halvextest;

namespace {

// Sends diameter recordings as JSON requests to a running halvex process and checks the answers.
// The process and the link are shared by the tests, so initTestCase has to start the one and open
// the other before a request can be made. request() builds a body that is accepted as it stands;
// the refusal tests change a copy of it. Accepted and refused requests are both answered with 22
// fields, and a refused one carries -1 in place of results.
QJsonObject request(const diametertest::Wave &w, double age = 50)
{
    QJsonArray d, t;
    for (size_t i = 0; i < w.diameter.size(); ++i) {
        d.append(w.diameter[i]);
        t.append(w.timesMs[i]);
    }
    return QJsonObject{{"sbp", 125},        {"dbp", 78},         {"age", age},       {"sex", 2},
                       {"height", 168},     {"weight", 64},      {"calibration", 2}, {"bpLocation", 1},
                       {"diameterWave", d}, {"tDiameterWave", t}};
}

} // namespace

class TstDiameterService : public QObject
{
    Q_OBJECT

    HalvexProcess solver;
    // Declared after the process, so it is destroyed first, while the process still exists.
    HalvexLink link;

private slots:
    void initTestCase()
    {
        // The port to connect to is asked for only after the process has started. If either check
        // fails, Qt Test runs none of the tests.
        QVERIFY2(solver.start(), solver.standardError().constData());
        QVERIFY(link.open(solver.port()));
    }

    void completeRecord_data()
    {
        QTest::addColumn<double>("heartRate");
        QTest::addColumn<double>("seconds");
        QTest::newRow("50/min, 10 s") << 50.0 << 10.0;
        QTest::newRow("60/min, 30 s") << 60.0 << 30.0;
        QTest::newRow("75/min, 60 s") << 75.0 << 60.0;
        QTest::newRow("90/min, 20 s") << 90.0 << 20.0;
    }
    void completeRecord()
    {
        QFETCH(double, heartRate);
        QFETCH(double, seconds);
        // 99 is neither the 0 of success nor the -1 of refusal, so a status that was never written
        // fails the comparison below.
        qint8 status = 99;
        const QJsonObject o =
            link.requestRecord(3, request(diametertest::syntheticDiameter(heartRate, seconds)), &status);
        QCOMPARE(o.size(), 22);
        QCOMPARE(o.value("errorCode").toDouble(), 0.0);
        QCOMPARE(status, qint8(0));
        const double q = o.value("quality").toDouble();
        QVERIFY(q >= 1 && q <= 3);
        QVERIFY2(std::fabs(o.value("hr").toDouble() - heartRate) <= 1.0,
                 qPrintable(QString::number(o.value("hr").toDouble())));
        for (const char *k : {"cCurve", "cForwardWave", "cCurveEnh"}) {
            const QJsonArray a = o.value(QLatin1String(k)).toArray();
            QCOMPARE(a.size(), 150);
            // Values above 0 also rule out the -1 that stands for a missing result.
            for (const QJsonValue &v : a)
                QVERIFY(v.isDouble() && v.toDouble() > 0);
        }
        for (const char *k : {"sv", "ca", "rp", "aix", "cDBP", "cSBP", "iBP", "refMag", "pf_amp", "pb_amp", "pwv"})
            QVERIFY2(o.value(QLatin1String(k)).isDouble() && o.value(QLatin1String(k)).toDouble() != -1, k);
        // The curve starts at the given diastolic pressure and rises above it.
        QVERIFY(std::fabs(o.value("cDBP").toDouble() - 78) < 1e-6);
        QVERIFY(o.value("cSBP").toDouble() > 90);
    }

    void refusedInput_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<double>("errorCode");
        const QJsonObject good = request(diametertest::syntheticDiameter(60, 10));
        // At 60/min a beat lasts 1 s, so 0.53 s cannot hold a complete one.
        QJsonObject shortWave = request(diametertest::syntheticDiameter(60, 0.53));
        QTest::newRow("53 samples") << shortWave << 3.0;
        QJsonObject repeated = good;
        // toArray() returns a copy, so the changed array has to be written back into the object.
        QJsonArray t = repeated.value("tDiameterWave").toArray();
        t[5] = t[4];
        repeated["tDiameterWave"] = t;
        QTest::newRow("repeated time stamp") << repeated << 3.0;
        // This and the next three rows keep the 10 s waveform and alter the other fields, which is
        // answered with code 4 instead of 3.
        QJsonObject age = good;
        age["age"] = 121;
        QTest::newRow("age 121") << age << 4.0;
        QJsonObject dbp = good;
        dbp["dbp"] = 0;
        QTest::newRow("dbp 0") << dbp << 4.0;
        QJsonObject cal = good;
        cal["calibration"] = 1;
        cal.remove("sbp");
        QTest::newRow("calibration 1 without sbp") << cal << 4.0;
        // At 20 samples per second six minutes come to about 7200 samples. The waveform itself is
        // regular; its duration is refused, with code 4.
        QTest::newRow("six minutes") << request(diametertest::syntheticDiameter(60, 360, 20)) << 4.0;
    }
    void refusedInput()
    {
        QFETCH(QJsonObject, body);
        QFETCH(double, errorCode);
        qint8 status = 99;
        const QJsonObject o = link.requestRecord(3, body, &status);
        QCOMPARE(status, qint8(-1));
        // A refusal has as many fields as a full result, so a client can read both in the same
        // way.
        QCOMPARE(o.size(), 22);
        QCOMPARE(o.value("errorCode").toDouble(), errorCode);
        QCOMPARE(o.value("quality").toDouble(), -1.0);
        QCOMPARE(o.value("hr").toDouble(), -1.0);
        for (const QJsonValue &v : o.value("cCurve").toArray())
            QCOMPARE(v.toDouble(), -1.0);
    }
};

QTEST_GUILESS_MAIN(TstDiameterService)
#include "tst_diameterservice.moc"
