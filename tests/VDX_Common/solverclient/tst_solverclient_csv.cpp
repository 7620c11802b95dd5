// The solver result CSV built from fixed replies: row counts per heart rate,
// value formatting per locale, placeholders for values the solver did not compute.
#include "solverclient/halvexresultcsv.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray ramp(int n, double start, double step)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(start + step * i);
    return a;
}

QJsonObject fullReply(double hr)
{
    return QJsonObject{{"hr", hr},
                       {"sv", 71.26},
                       {"ca", 1.1},
                       {"rp", 1.2345},
                       {"aix", 0.123},
                       {"cDBP", 80.04},
                       {"cSBP", 112.34},
                       {"iBP", 101.006},
                       {"tCSBP", 0.2},
                       {"tIBP", 0.1},
                       {"cCurve", ramp(150, 80.0, 0.5)},
                       {"errorCode", 0},
                       {"quality", 2},
                       {"refMag", 0.5},
                       {"cForwardWave", ramp(150, 40.0, 0.25)},
                       {"tmaxpf", 0.1},
                       {"tmaxpb", 0.2},
                       {"tbeginpb", 0.05},
                       {"pf_amp", 20.126},
                       {"pb_amp", 10.5},
                       {"pwv", 7.6543}};
}

QStringList lines(const QString &text)
{
    QStringList l = text.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

const QString kBlank = QString(21, QLatin1Char(';'));

} // namespace

class TstSolverClientCsv : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void curveRowsCoverOneBeat_data()
    {
        QTest::addColumn<QJsonValue>("hr");
        QTest::addColumn<int>("rows");
        QTest::newRow("hr 75") << QJsonValue(75) << 80;
        QTest::newRow("hr 40") << QJsonValue(40) << 150;
        QTest::newRow("hr 0") << QJsonValue(0) << 150;
        QTest::newRow("hr not computed") << QJsonValue(-1) << 150;
        QTest::newRow("hr missing") << QJsonValue(QJsonValue::Undefined) << 150;
        QTest::newRow("hr 41") << QJsonValue(41) << 147;
    }
    void curveRowsCoverOneBeat()
    {
        QFETCH(QJsonValue, hr);
        QFETCH(int, rows);
        QJsonObject reply = fullReply(75);
        if (hr.isUndefined())
            reply.remove(QStringLiteral("hr"));
        else
            reply.insert(QStringLiteral("hr"), hr);
        const QString text = halvexcsv::curveRows({QJsonDocument(reply), {}, {}, {}}, halvexcsv::blankRow(), ';');
        const QStringList l = lines(text);
        QCOMPARE(l.size(), rows);
        QCOMPARE(l.at(0), QStringLiteral("0;80.00;40.00;40.00;") + kBlank);
        QCOMPARE(l.at(rows - 1).section(QLatin1Char(';'), 0, 0), QString::number((rows - 1) * 10));
    }

    void wholeFile_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("dataRow");
        QTest::addColumn<QString>("firstCurveRow");
        QTest::newRow("C")
            << QStringLiteral("C")
            << QStringLiteral(
                   "\"7\";\"Ann; \"\"Jo\"\"\";112.3;80.0;71.3;75;7.654;12.300;;50.000;20.13;10.50;101.01;1.23;")
            << QStringLiteral("10;80.50;40.25;40.25;");
        QTest::newRow("de_DE")
            << QStringLiteral("de_DE")
            << QStringLiteral(
                   "\"7\";\"Ann; \"\"Jo\"\"\";112,3;80,0;71,3;75;7,654;12,300;;50,000;20,13;10,50;101,01;1,23;")
            << QStringLiteral("10;80,50;40,25;40,25;");
    }
    void wholeFile()
    {
        QFETCH(QString, locale);
        QFETCH(QString, dataRow);
        QFETCH(QString, firstCurveRow);
        QLocale::setDefault(QLocale(locale));
        const halvexcsv::Input in{QJsonDocument(fullReply(75)), QStringLiteral("\"7\";\"Ann; \"\"Jo\"\"\";"),
                                  QStringLiteral("2.5.1"), QStringLiteral("abc1234")};
        const QDateTime when(QDate(2026, 3, 5), QTime(9, 7, 3));
        const QStringList l = lines(halvexcsv::text(in, when));
        // header, data, 3 blank rows, curve header, 80 curve rows, 2 blank rows, version, date
        QCOMPARE(l.size(), 1 + 1 + 3 + 1 + 80 + 2 + 1 + 1);
        QCOMPARE(l.at(0).count(QLatin1Char(';')), 28);
        QVERIFY(l.at(0).startsWith(QStringLiteral("Document ID;Document Type;")));
        QVERIFY(l.at(0).endsWith(QStringLiteral("Inflection Point BP [mmHg];Peripheral Resistance [s*mmHg/ml];")));
        QCOMPARE(l.at(1), dataRow);
        for (int i = 2; i < 5; ++i)
            QCOMPARE(l.at(i), kBlank);
        QCOMPARE(l.at(5),
                 QStringLiteral(
                     "Time [ms];Central Mean Wave [mmHg];Central Forward Wave [mmHg];Central Backward Wave [mmHg];")
                     + kBlank);
        QCOMPARE(l.at(7), firstCurveRow + kBlank);
        QVERIFY(l.at(85).startsWith(QStringLiteral("790;")));
        QCOMPARE(l.at(86), kBlank);
        QCOMPARE(l.at(87), kBlank);
        QCOMPARE(l.at(88), QStringLiteral("Halvex version 2.5.1 Revision abc1234") + kBlank);
        QCOMPARE(l.at(89), QStringLiteral("Exported on 5 March 2026 9:07:03 ") + when.timeZoneAbbreviation() + kBlank);
    }

    void placeholdersForValuesNotComputed()
    {
        QJsonObject reply = fullReply(75);
        reply.insert(QStringLiteral("cSBP"), -1);
        reply.insert(QStringLiteral("sv"), QStringLiteral("71"));
        reply.remove(QStringLiteral("pwv"));
        QJsonArray mean = reply.value(QStringLiteral("cCurve")).toArray();
        mean[1] = QJsonValue(QJsonValue::Null);
        reply.insert(QStringLiteral("cCurve"), mean);
        const halvexcsv::Input in{QJsonDocument(reply), QStringLiteral("d;"), {}, {}};
        const QStringList data = lines(halvexcsv::headerData(in, halvexcsv::blankRow(), ';'));
        QCOMPARE(data.at(0), QStringLiteral("d;;80.0;;75;;12.300;;50.000;20.13;10.50;101.01;1.23;"));
        const QStringList rows = lines(halvexcsv::curveRows(in, halvexcsv::blankRow(), ';'));
        QCOMPARE(rows.at(1), QStringLiteral("10;;40.25;;") + kBlank);
    }

    void noReplyKeepsHeaderDataAndFooter()
    {
        const halvexcsv::Input in{QJsonDocument(), QStringLiteral("\"7\";"), QStringLiteral("1"), QStringLiteral("r")};
        const QStringList l = lines(halvexcsv::text(in, QDateTime::currentDateTime()));
        QCOMPARE(l.size(), 1 + 1 + 3 + 1 + 2 + 1 + 1);
        QCOMPARE(l.at(1), QStringLiteral("\"7\";"));
        QCOMPARE(l.at(8), QStringLiteral("Halvex version 1 Revision r") + kBlank);
        // The solver's texts cannot add a column to the version line.
        const halvexcsv::Input odd{QJsonDocument(), QString(), QStringLiteral("1;2"), QStringLiteral("r\"x")};
        QCOMPARE(lines(halvexcsv::text(odd, QDateTime::currentDateTime())).at(8),
                 QStringLiteral("\"Halvex version 1;2 Revision r\"\"x\"") + kBlank);

        // Curves without the forward wave: values, no rows.
        QJsonObject reply = fullReply(75);
        reply.remove(QStringLiteral("cForwardWave"));
        const halvexcsv::Input partial{QJsonDocument(reply), {}, {}, {}};
        QVERIFY(halvexcsv::curveRows(partial, halvexcsv::blankRow(), ';').isEmpty());
        QCOMPARE(lines(halvexcsv::headerData(partial, halvexcsv::blankRow(), ';')).at(0).count(QLatin1Char(';')), 12);
    }
};

QTEST_GUILESS_MAIN(TstSolverClientCsv)
#include "tst_solverclient_csv.moc"
