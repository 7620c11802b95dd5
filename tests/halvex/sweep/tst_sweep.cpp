// The solver on realistic arterial waves: every heart rate from 45 to 140 per
// minute in steps of 5, three pressure levels, clean and noisy, sent to the
// real halvex over TLS. Single waves may fail (the share is what must hold),
// but a success must always be a plausible one, and a diameter wave faster
// than the beat detector can separate must never be answered at half its rate.
#include "halvexlink.h"
#include "realisticwaves.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace halvextest;

// Both sweeps share one solver process and one link, with a single request outstanding at a time.
// Rejected waves are collected and judged at the end, whereas a failed QCOMPARE leaves the sweep
// at once.
class TstSweep : public QObject
{
    Q_OBJECT

    HalvexProcess solver;
    // Declared after the solver, so it is destroyed first and the connection goes before the
    // process is killed.
    HalvexLink link;

private slots:
    void initTestCase()
    {
        QVERIFY2(solver.start(), solver.standardError().constData());
        // start() has already completed a handshake on a throwaway link; this connection is the
        // one the sweeps use. If this function fails, Qt Test runs neither of them.
        QVERIFY(link.open(solver.port()));
    }

    void pressureSweep()
    {
        // 20 rates, 3 levels and 2 noise settings make 120 waves.
        int total = 0, good = 0;
        QStringList failures, implausible;
        for (double rate : realwave::sweepRates())
            for (int level = 0; level < 3; ++level)
                for (bool noisy : {false, true}) {
                    const realwave::Level &L = realwave::kLevels[level];
                    QJsonArray signal;
                    for (double v : realwave::pressureSignal(rate, level, noisy))
                        signal.append(v);
                    // The mean pressure is a third of the way from diastolic to systolic: 150/90
                    // gives (150 + 180) / 3 = 110. The true rate is sent along as `hr`, unlike in
                    // the diameter sweep.
                    const QJsonObject body{{"sbp", L.sbp},       {"dbp", L.dbp},    {"map", (L.sbp + 2 * L.dbp) / 3},
                                           {"hr", rate},         {"age", L.age},    {"sex", 1},
                                           {"height", 175},      {"weight", 75},    {"calibration", 2},
                                           {"huckDetection", 0}, {"signal", signal}};
                    // Neither of the two statuses that carry a record, so it can't pass for an
                    // answer if none is written.
                    qint8 status = 99;
                    const QJsonObject o = link.requestRecord(2, body, &status);
                    // Failed analyses must return the full record too. A missing reply gives an
                    // empty object and stops the sweep here.
                    QCOMPARE(o.size(), 22);
                    ++total;
                    const double code = o.value("errorCode").toDouble(), hr = o.value("hr").toDouble();
                    const double aix = o.value("aix").toDouble(), cSBP = o.value("cSBP").toDouble();
                    // The status byte and the record's errorCode have to agree: 0 with code 0, and
                    // -1 with any other code.
                    QCOMPARE(status, qint8(code == 0 ? 0 : -1));
                    // The rate tolerance widens as beats get shorter. At 140 per minute a beat
                    // spans 35.7 grid steps; 35 and 36 steps give 142.9 and 138.9, so about 3.97
                    // is allowed, while at 60 it is 1.
                    const bool ok = code == 0 && std::fabs(hr - rate) <= realwave::rateTolerance(rate) && aix >= -0.2
                                    && aix <= 0.6 && cSBP < L.sbp;
                    if (ok)
                        ++good;
                    else
                        failures << QStringLiteral("%1/min %2/%3%4: code %5 hr %6 aix %7 cSBP %8")
                                        .arg(rate)
                                        .arg(L.sbp)
                                        .arg(L.dbp)
                                        .arg(noisy ? " noisy" : "")
                                        .arg(code)
                                        .arg(hr)
                                        .arg(aix, 0, 'f', 3)
                                        .arg(cSBP, 0, 'f', 1);
                    // A success is never implausible, whatever the share.
                    if (code == 0
                        && !(std::fabs(hr - rate) <= realwave::rateTolerance(rate) + 1.0 && cSBP < L.sbp
                             && cSBP > L.dbp))
                        implausible << failures.last();
                }
        // Printed ahead of the checks, so the share and the list of failures are in the log even
        // when the test fails.
        qInfo("pressure: %d of %d complete records (%.1f %%)", good, total, 100.0 * good / total);
        for (const QString &f : failures)
            qInfo("  %s", qPrintable(f));
        QVERIFY2(implausible.isEmpty(), qPrintable(implausible.join('\n')));
        // With all 120 waves counted, at least 114 must be good, which leaves room for six
        // failures.
        QVERIFY(good >= 0.95 * total);
    }

    // Runs each rate, level and noise setting at two frame rates, 240 waves in all. Neither heart
    // rate nor mean pressure is sent, so the reported rate has to come from the wave itself.
    void diameterSweep()
    {
        int total = 0, good = 0;
        QStringList failures, implausible;
        for (double rate : realwave::sweepRates())
            for (int level = 0; level < 3; ++level)
                for (bool noisy : {false, true})
                    for (double fps : {50.0, 30.0}) {
                        const realwave::Level &L = realwave::kLevels[level];
                        // The default 30 s gives 1500 samples at 50 fps and 900 at 30 fps.
                        const realwave::DiameterWave w = realwave::diameterSignal(rate, level, noisy, fps);
                        // Parallel arrays: entry i of `t` is the time in milliseconds of diameter
                        // i, so both must grow together.
                        QJsonArray d, t;
                        for (size_t i = 0; i < w.diameter.size(); ++i) {
                            d.append(w.diameter[i]);
                            t.append(w.timesMs[i]);
                        }
                        const QJsonObject body{{"sbp", L.sbp},      {"dbp", L.dbp},    {"age", L.age},
                                               {"sex", 2},          {"height", 168},   {"weight", 64},
                                               {"calibration", 2},  {"bpLocation", 1}, {"diameterWave", d},
                                               {"tDiameterWave", t}};
                        qint8 status = 99;
                        const QJsonObject o = link.requestRecord(3, body, &status);
                        QCOMPARE(o.size(), 22);
                        ++total;
                        const double code = o.value("errorCode").toDouble(), hr = o.value("hr").toDouble();
                        QCOMPARE(status, qint8(code == 0 ? 0 : -1));
                        // Flooring can take off almost 1 more. At 140 per minute this allows about
                        // 4.97, so an answer at half the rate, 70, is still far outside.
                        const double tol = realwave::rateTolerance(rate) + 1.0; // the estimate is floored
                        const bool ok = code == 0 && std::fabs(hr - rate) <= tol;
                        if (ok)
                            ++good;
                        else
                            failures << QStringLiteral("%1/min %2/%3%4 %5 fps: code %6 hr %7 aix %8")
                                            .arg(rate)
                                            .arg(L.sbp)
                                            .arg(L.dbp)
                                            .arg(noisy ? " noisy" : "")
                                            .arg(fps)
                                            .arg(code)
                                            .arg(hr)
                                            .arg(o.value("aix").toDouble(), 0, 'f', 3);
                        // Here `ok` tests nothing but the code and the rate, so a success that
                        // isn't ok reported a wrong rate. The branch above has just added this
                        // wave's text, which makes it the last entry.
                        if (code == 0 && !ok)
                            implausible << failures.last();
                    }
        qInfo("diameter: %d of %d complete records (%.1f %%)", good, total, 100.0 * good / total);
        for (const QString &f : failures)
            qInfo("  %s", qPrintable(f));
        QVERIFY2(implausible.isEmpty(), qPrintable(implausible.join('\n')));
        // Of 240 waves at least 228 must be good. This check comes after the one for wrong rates,
        // which tolerates none.
        QVERIFY(good >= 0.95 * total);
    }
};

QTEST_GUILESS_MAIN(TstSweep)
#include "tst_sweep.moc"
