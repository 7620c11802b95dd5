// The carotid reference model: the cIMT and distensibility ladders by age and
// sex, the percentile of a value between them and the arterial age.

#include "carotidnorms.h"

#include <QtTest>

#include <cmath>

using carotidnorms::Ladder;

Q_DECLARE_METATYPE(Ladder)

class TestTamselNorms : public QObject
{
    Q_OBJECT

private slots:
    void ladders_data();
    void ladders();
    void percentile_data();
    void percentile();
    void onTheCurves();
    void arterialAge_data();
    void arterialAge();
};

void TestTamselNorms::ladders_data()
{
    QTest::addColumn<bool>("imt");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<Ladder>("expected");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("cIMT, man of 50") << true << 50 << "M"
                                     << Ladder{0.784f, 0.7145f, 0.6525f, 0.5835f, 0.5145f, 0.4525f, 0.383f} << 1e-6;
    QTest::newRow("cIMT, woman of 50") << true << 50 << "F"
                                       << Ladder{0.758f, 0.693f, 0.6345f, 0.570f, 0.5055f, 0.448f, 0.3825f} << 1e-6;
    QTest::newRow("cIMT, no sex at 15") << true << 15 << ""
                                        << Ladder{0.5335f, 0.487f, 0.445f, 0.3985f, 0.3525f, 0.311f, 0.264f} << 1e-6;
    QTest::newRow("cIMT, man of 15") << true << 15 << "M"
                                     << Ladder{0.540f, 0.492f, 0.449f, 0.401f, 0.354f, 0.311f, 0.263f} << 1e-6;
    // Outside the measured ages the same lines go on.
    QTest::newRow("cIMT, man of 92") << true << 92 << "M"
                                     << Ladder{1.0768f, 0.9815f, 0.8967f, 0.8025f, 0.7071f, 0.6223f, 0.527f} << 1e-4;
    QTest::newRow("distensibility, man of 50")
        << false << 50 << "M" << Ladder{29.803f, 25.998f, 22.584f, 18.835f, 15.086f, 11.672f, 7.867f} << 1e-3;
    QTest::newRow("distensibility, woman of 50")
        << false << 50 << "F" << Ladder{30.769f, 26.707f, 23.063f, 19.061f, 15.059f, 11.415f, 7.353f} << 1e-3;
    QTest::newRow("distensibility, no sex at 50")
        << false << 50 << "X" << Ladder{30.2862f, 26.3526f, 22.8239f, 18.9481f, 15.0723f, 11.5437f, 7.61f} << 2e-3;
}

void TestTamselNorms::ladders()
{
    QFETCH(bool, imt);
    QFETCH(int, age);
    QFETCH(QString, sex);
    QFETCH(Ladder, expected);
    QFETCH(double, tolerance);
    const Ladder got = imt ? carotidnorms::imtLadder(age, sex) : carotidnorms::distensibilityLadder(age, sex);
    for (int j = 0; j < 7; ++j)
        QVERIFY2(std::abs(got[j] - expected[j]) <= tolerance,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(j).arg(got[j], 0, 'g', 9).arg(expected[j])));
}

void TestTamselNorms::percentile_data()
{
    QTest::addColumn<bool>("imt");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("expected");

    QTest::newRow("0.70 mm, man of 50") << true << 50 << "M" << 0.70f << 86.5f;
    QTest::newRow("0.50 mm, man of 50") << true << 50 << "M" << 0.50f << 21.5f;
    QTest::newRow("0.70 mm, woman of 50") << true << 50 << "F" << 0.70f << 90.8f;
    QTest::newRow("on the 75th curve") << true << 50 << "M" << 0.6525f << 75.f;
    QTest::newRow("on the 97.5th curve") << true << 50 << "M" << 0.784f << 97.5f;
    QTest::newRow("above the 97.5th") << true << 50 << "M" << 0.9f << 98.f;
    QTest::newRow("below the 2.5th") << true << 50 << "M" << 0.2f << 2.f;
    QTest::newRow("not a number") << true << 50 << "M" << std::nanf("") << 0.f;
    QTest::newRow("distensibility 20, man of 50") << false << 50 << "M" << 20.f << 57.8f;
    QTest::newRow("distensibility 20, woman of 50") << false << 50 << "F" << 20.f << 55.9f;
    QTest::newRow("distensibility 0") << false << 50 << "M" << 0.f << 2.f;
    QTest::newRow("distensibility 40") << false << 50 << "M" << 40.f << 98.f;
    QTest::newRow("distensibility not a number") << false << 50 << "M" << std::nanf("") << 0.f;
}

void TestTamselNorms::percentile()
{
    QFETCH(bool, imt);
    QFETCH(int, age);
    QFETCH(QString, sex);
    QFETCH(float, value);
    QFETCH(float, expected);
    const float got = imt ? carotidnorms::imtPercentile(value, carotidnorms::imtLadder(age, sex))
                          : carotidnorms::distensibilityPercentile(value, carotidnorms::distensibilityLadder(age, sex));
    QVERIFY2(std::abs(got - expected) <= 0.05f, qPrintable(QString::number(got, 'g', 9)));
}

void TestTamselNorms::onTheCurves()
{
    // A value on a curve (below the top one) is exactly that percentile.
    for (const char *sex : {"M", "F", ""}) {
        const Ladder r = carotidnorms::imtLadder(50, QString::fromLatin1(sex));
        const Ladder d = carotidnorms::distensibilityLadder(50, QString::fromLatin1(sex));
        for (int i = 1; i < 7; ++i) {
            QCOMPARE(carotidnorms::imtPercentile(r[i], r), carotidnorms::percentiles()[i]);
            QCOMPARE(carotidnorms::distensibilityPercentile(d[i], d), carotidnorms::percentiles()[i]);
        }
    }
}

void TestTamselNorms::arterialAge_data()
{
    QTest::addColumn<float>("imt");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("age");
    QTest::newRow("0.70 mm, man") << 0.70f << "M" << 72;
    QTest::newRow("0.70 mm, woman") << 0.70f << "F" << 76;
    QTest::newRow("0.70 mm, no sex") << 0.70f << "" << 74;
    QTest::newRow("0.30 mm, man") << 0.30f << "M" << -5;
    QTest::newRow("median of a man of 15") << 0.401f << "M" << 15;
    QTest::newRow("1.2 mm, man") << 1.2f << "M" << 169;
}

void TestTamselNorms::arterialAge()
{
    QFETCH(float, imt);
    QFETCH(QString, sex);
    QFETCH(int, age);
    QCOMPARE(carotidnorms::arterialAge(imt, sex), age);
}

QTEST_APPLESS_MAIN(TestTamselNorms)
#include "tst_tamsel_norms.moc"
