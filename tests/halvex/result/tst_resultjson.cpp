#include "resultjson.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace halvex;

class TstResultJson : public QObject
{
    Q_OBJECT
private slots:
    void clearedRecordHasAllKeysAtMinusOne()
    {
        SolverResult r;
        r.clear();
        r[ResultIndex::ErrorCode] = ErrorCode::InputParameters;
        const QJsonObject o = QJsonDocument::fromJson(resultToJson(r)).object();
        const QStringList keys{"hr",      "sv",     "ca",           "rp",       "aix",    "cDBP",
                               "cSBP",    "iBP",    "tCSBP",        "tIBP",     "cCurve", "errorCode",
                               "quality", "refMag", "cForwardWave", "tmaxpf",   "tmaxpb", "tbeginpb",
                               "pf_amp",  "pb_amp", "pwv",          "cCurveEnh"};
        QCOMPARE(o.size(), 22);
        for (const QString &k : keys) {
            QVERIFY2(o.contains(k), qPrintable(k));
            if (o.value(k).isArray()) {
                const QJsonArray a = o.value(k).toArray();
                QCOMPARE(a.size(), kCurveLength);
                for (const QJsonValue &v : a)
                    QCOMPARE(v.toDouble(), -1.0);
            } else if (k == "errorCode") {
                QCOMPARE(o.value(k).toDouble(), 4.0);
            } else {
                QCOMPARE(o.value(k).toDouble(), -1.0);
            }
        }
        QVERIFY(!resultSucceeded(r));
    }

    void fieldsLandAtTheirIndices_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("element");
        QTest::newRow("hr") << "hr" << 0 << -1;
        QTest::newRow("tIBP") << "tIBP" << 9 << -1;
        QTest::newRow("cCurve first") << "cCurve" << 10 << 0;
        QTest::newRow("cCurve last") << "cCurve" << 159 << 149;
        QTest::newRow("quality") << "quality" << 161 << -1;
        QTest::newRow("refMag") << "refMag" << 162 << -1;
        QTest::newRow("cForwardWave first") << "cForwardWave" << 163 << 0;
        QTest::newRow("cForwardWave last") << "cForwardWave" << 312 << 149;
        QTest::newRow("tmaxpf") << "tmaxpf" << 313 << -1;
        QTest::newRow("pb_amp") << "pb_amp" << 317 << -1;
        QTest::newRow("pwv") << "pwv" << 318 << -1;
        QTest::newRow("cCurveEnh last") << "cCurveEnh" << 468 << 149;
    }
    void fieldsLandAtTheirIndices()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(int, element);
        SolverResult r;
        r.clear();
        r[index] = 12.625;
        const QJsonObject o = resultToJsonObject(r);
        const QJsonValue v = element < 0 ? o.value(key) : o.value(key).toArray().at(element);
        QCOMPARE(v.toDouble(), 12.625);
    }

    void textForm()
    {
        SolverResult r;
        r.clear();
        r[ResultIndex::ErrorCode] = 0;
        r[ResultIndex::Hr] = 72;
        r[ResultIndex::Aix] = 0.1;
        r[ResultIndex::Sv] = std::numeric_limits<double>::quiet_NaN();
        r[ResultIndex::Ca] = std::numeric_limits<double>::infinity();
        r[ResultIndex::CCurve] = 1.0 / 3.0;
        const QByteArray text = resultToJson(r);
        QVERIFY(text.startsWith("{\n    \"aix\": 0.1,\n"));
        QVERIFY(text.endsWith("}\n"));
        QVERIFY(text.contains("\n    \"hr\": 72,\n"));
        QVERIFY(text.contains("\n    \"errorCode\": 0,\n"));
        QVERIFY(text.contains("\n    \"sv\": null,\n"));
        QVERIFY(text.contains("\n    \"ca\": null,\n"));
        QVERIFY(text.contains("\n    \"cCurve\": [\n        0.3333333333333333,\n        -1,\n"));
        // Upper-case keys sort before lower-case ones.
        QVERIFY(text.indexOf("\"cCurve\"") < text.indexOf("\"ca\""));
        QVERIFY(resultSucceeded(r));
    }

    void nanErrorCodeIsNoSuccess()
    {
        SolverResult r;
        r.clear();
        r[ResultIndex::ErrorCode] = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!resultSucceeded(r));
        QVERIFY(resultToJsonObject(r).value("errorCode").isNull());
    }
};

QTEST_GUILESS_MAIN(TstResultJson)
#include "tst_resultjson.moc"
