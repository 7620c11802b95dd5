/*
 * Checks two frame-based containers, VDXGraphValues for double samples and TimedList for QVariant
 * entries, mainly through their public calls and signals. Each test builds its own objects, so no
 * sample data passes from one test to another. A rate in frames per second turns seconds into
 * positions, which is why many tests use 1 fps, where second and frame number coincide. The
 * interval tests pin down which end frames count, and the stream tests pin down the leading bytes
 * and how a read is refused.
 */
#include "graphics/graphicstypes.h"
#include "graphics/rectext.h"
#include "graphics/timedlist.h"
#include "graphics/vdxgraphvalues.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

namespace {
// Stands for a missing sample, both in the input lists and as the expected answer when there is
// nothing to compute.
const double M = VDXGraphValues::nullValue();

// The result belongs to parent, so callers keep a QObject on the stack and never delete the
// series. The values go through append() one by one, so the extremes build up as they would in
// normal use.
VDXGraphValues *series(QObject *parent, double fps, const QList<double> &values)
{
    auto *s = new VDXGraphValues(parent);
    s->setFps(fps);
    for (double v : values)
        s->append(v);
    return s;
}

QByteArray streamed(const VDXGraphValues &v)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << v;
    return bytes;
}
} // namespace

// Qt Test runs the private slots in declaration order and calls a slot once per row of its
// matching _data slot. A new private slot therefore becomes a test without further registration.
class TestTimeSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void frameOfTime_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("secs");
        QTest::addColumn<int>("frame");
        QTest::newRow("half rounds away") << 25.0 << 0.02 << 1;
        QTest::newRow("below half") << 25.0 << 0.019 << 0;
        // 25 * 0.5 = 12.5 must give 13; rounding halves to even would give 12. The negative row
        // shows the same rule below zero, with -0.5 going to -1.
        QTest::newRow("12.5 -> 13") << 25.0 << 0.5 << 13;
        QTest::newRow("negative half") << 25.0 << -0.02 << -1;
        QTest::newRow("30 fps 10 min") << 30.0 << 600.0 << 18000;
    }
    void frameOfTime()
    {
        QFETCH(double, fps);
        QFETCH(double, secs);
        QFETCH(int, frame);
        VDXGraphValues v;
        v.setFps(fps);
        QCOMPARE(v.frameFromTime(secs), frame);
        // Both containers must convert with the same rounding, or one moment would land on
        // different frames in a series and in a list.
        TimedList l;
        l.setFps(fps);
        QCOMPARE(l.frameFromTime(secs), frame);
    }

    void newSeries()
    {
        VDXGraphValues v;
        QCOMPARE(v.fps(), 25.0);
        // An inverted range is the mark of a series that has no values yet.
        QVERIFY(v.min() > v.max());
        QCOMPARE(v.getFirstValidValue(), M);
        QCOMPARE(v.computeAverage(0, 10), M);
        QCOMPARE(v.computeStd(0, 10), M);
        QCOMPARE(v.computeMin(0, 10), M);
        QCOMPARE(v.countValidData(0, 10), 0);
        QCOMPARE(v.computeArea(0, 10), 0.0);
        QCOMPARE(v.valueAtPosition(0), M);
        // Reading outside the stored range gives the missing value, so callers need no bounds
        // check first.
        QCOMPARE(v.valueAtPosition(-1), M);
    }

    void statisticsOverIntervals_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<bool>("includeLast");
        QTest::addColumn<double>("expected");
        // The samples are 1, missing, 3 at frames 0 to 2. With the last frame the average is (1 +
        // 3) / 2 = 2; without it only the 1 is left. The missing sample counts neither in the sum
        // nor in the divisor.
        QTest::newRow("average incl") << "avg" << true << 2.0;
        QTest::newRow("average excl") << "avg" << false << 1.0;
        QTest::newRow("count incl") << "count" << true << 2.0;
        QTest::newRow("count excl") << "count" << false << 1.0;
        // Both deviations from the mean 2 are 1, so dividing by the count gives sqrt(2 / 2) = 1.
        // Dividing by count - 1 would give about 1.41.
        QTest::newRow("std (population)") << "std" << true << 1.0;
        QTest::newRow("min") << "min" << true << 1.0;
        QTest::newRow("max") << "max" << true << 3.0;
        // The gap at frame 1 is filled with the preceding 1, so the sum is 1 + 1 + 3 = 5 at one
        // second per frame.
        QTest::newRow("area repeats held value") << "area" << true << 5.0;
        QTest::newRow("max time") << "maxtime" << true << 2.0;
    }
    void statisticsOverIntervals()
    {
        QFETCH(QString, stat);
        QFETCH(bool, includeLast);
        QFETCH(double, expected);
        QObject owner;
        VDXGraphValues *v = series(&owner, 1.0, {1, M, 3});
        // No row expects 0, so a misspelled stat name that matches no branch fails instead of
        // passing unnoticed. The double also takes the count, which lets one column serve every
        // statistic.
        double got = 0;
        if (stat == "avg")
            got = v->computeAverage(0, 2, includeLast);
        else if (stat == "count")
            got = v->countValidData(0, 2, includeLast);
        else if (stat == "std")
            got = v->computeStd(0, 2, includeLast);
        else if (stat == "min")
            got = v->computeMin(0, 2);
        else if (stat == "max")
            got = v->computeMax(0, 2);
        else if (stat == "area")
            got = v->computeArea(0, 2);
        else if (stat == "maxtime")
            got = v->computeMaxTime(0, 2);
        QCOMPARE(got, expected);
    }

    void appendTracksExtremes()
    {
        VDXGraphValues v;
        v.setFps(1);
        QSignalSpy first(&v, &VDXGraphValues::firstValueInserted);
        QSignalSpy updated(&v, &VDXGraphValues::updated);
        v.append(1);
        v.append(M);
        v.append(3);
        QCOMPARE(first.count(), 1);
        QCOMPARE(first.at(0).at(0).toDouble(), 1.0);
        // The missing sample is announced through updated like the others, although it leaves the
        // extremes alone.
        QCOMPARE(updated.count(), 3);
        QCOMPARE(v.min(), 1.0);
        QCOMPARE(v.max(), 3.0);
    }

    void maxTimeOfNegatives()
    {
        QObject owner;
        VDXGraphValues *v = series(&owner, 2.0, {M, -5, -2});
        QCOMPARE(v->computeMaxTime(0.5, 1), 0.5);
    }

    void deleteAndRestore()
    {
        QObject owner;
        VDXGraphValues *v = series(&owner, 1.0, {1, 2, 3, 4});
        QVERIFY(!v->deleteInterval(1, 1));
        // Open on the right: frames 0 and 1 are cleared and frame 2 keeps its 3.
        QVERIFY(v->deleteIntervalOpenRight(0, 2));
        QCOMPARE(v->valueAtPosition(0), M);
        QCOMPARE(v->valueAtPosition(1), M);
        QCOMPARE(v->valueAtPosition(2), 3.0);
        QCOMPARE(v->min(), 1.0); // extremes keep the deleted values
        QVERIFY(v->restoreIntervalOpenRight(0, 2));
        QCOMPARE(v->valueAtPosition(0), 1.0);
        QCOMPARE(v->valueAtPosition(1), 2.0);
        QVERIFY(!v->restoreIntervalOpenRight(0, 2)); // nothing changes any more

        QVERIFY(v->deleteInterval(2, 3));
        QVERIFY(!v->deleteInterval(2, 3)); // already missing: saved as missing
        // The second delete stored the missing values over the saved 3 and 4, so there is nothing
        // left to bring back.
        QVERIFY(v->restoreIntervalOpenRight(2, 4) == false);
        QCOMPARE(v->valueAtPosition(2), M);
    }

    void insertPastEnd()
    {
        VDXGraphValues v;
        QSignalSpy first(&v, &VDXGraphValues::firstValueInserted);
        // The second argument is a position, not a time. Positions 0 to 4 are filled with missing
        // values, giving size 6.
        v.insert(7.0, 5);
        QCOMPARE(v.data()->size(), 6);
        QCOMPARE(v.valueAtPosition(4), M);
        QCOMPARE(v.valueAtPosition(5), 7.0);
        QCOMPARE(first.count(), 1);
        v.insert(2.0, 0);
        QCOMPARE(v.min(), 2.0);
        v.insert(3.0, 0); // replacing the minimum recomputes it
        QCOMPARE(v.min(), 3.0);
    }

    void trimToEnd_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("firstValue");
        // Trimming keeps the tail: 0 to 4 cut to three leaves 2, 3, 4. Growing pads at the front,
        // so the first value is missing. The result is the signed change in length, keep - count.
        QTest::newRow("shrink") << 5 << 3 << -2 << 2.0;
        QTest::newRow("grow") << 1 << 3 << 2 << M;
        QTest::newRow("same") << 2 << 2 << 0 << 0.0;
    }
    void trimToEnd()
    {
        QFETCH(int, count);
        QFETCH(int, keep);
        QFETCH(int, result);
        QFETCH(double, firstValue);
        VDXGraphValues v;
        for (int i = 0; i < count; ++i)
            v.append(i);
        QCOMPARE(v.trimToEnd(keep), result);
        QCOMPARE(v.data()->size(), keep);
        QCOMPARE(v.valueAtPosition(0), firstValue);
    }

    void copyFromIntervalExcludesStop()
    {
        QObject owner;
        QList<double> values;
        for (int i = 0; i < 100; ++i)
            values.append(i);
        VDXGraphValues *other = series(&owner, 10.0, values);
        VDXGraphValues v;
        // The bounds are given in reverse order and still mean seconds 1 to 2. The source's 10 fps
        // decides the frames, 10 to 19; the target's default 25 would select others. Each value
        // equals its index, so the checks read as frame numbers.
        v.copyFromInterval(other, 2, 1);
        QCOMPARE(v.data()->size(), 10);
        QCOMPARE(v.data()->first(), 10.0);
        QCOMPARE(v.data()->last(), 19.0);
        QCOMPARE(v.min(), 10.0);
    }

    void copiesAndComparison()
    {
        QObject owner;
        VDXGraphValues *a = series(&owner, 30.0, {1, 2});
        VDXGraphValues *b = a->clone();
        QCOMPARE(b->parent(), &owner);
        QVERIFY(!(*a != *b));
        // The extremes take no part in the comparison, so changing one keeps the series equal.
        b->setMin(-100);
        QVERIFY(!(*a != *b));
        b->append(3);
        QVERIFY(*a != *b);
        QSignalSpy fps(a, &VDXGraphValues::fpsChanged);
        a->copyFrom(b);
        QCOMPARE(fps.count(), 0);
        QVERIFY(!(*a != *b));
        // Series without samples, as a new document holds them.
        VDXGraphValues *empty = series(&owner, 30.0, {});
        QVERIFY(!(*empty != *series(&owner, 30.0, {})));
        QVERIFY(*empty != *a);
    }

    void streamRoundTrip()
    {
        QObject owner;
        VDXGraphValues *v = series(&owner, 29.97, {1.5, M, -3});
        const QByteArray bytes = streamed(*v);
        // The sum is 60 bytes. The missing sample takes eight bytes like the other two, so a gap
        // does not shorten the stream.
        QCOMPARE(bytes.size(), 4 + 4 + 8 * 3 + 4 + 3 * 8);
        QCOMPARE(bytes.left(8), QByteArray::fromHex("79B10A0D00000001"));
        VDXGraphValues back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(!(back != *v));
        QCOMPARE(back.min(), -3.0);
        QCOMPARE(back.max(), 1.5);
    }

    void streamRefusesOtherVersion()
    {
        QObject owner;
        VDXGraphValues *v = series(&owner, 10, {1});
        QByteArray bytes = streamed(*v);
        // QDataStream writes big-endian by default, so byte 7 is the low byte of the second 32-bit
        // word, and this turns 1 into 2.
        bytes[7] = 2;
        VDXGraphValues back;
        // Earlier content shows that a refused read leaves the target alone: it keeps 9 and 25
        // fps, not the stream's 1 and 10 fps.
        back.append(9);
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(back.fps(), 25.0);
        QCOMPARE(back.valueAtPosition(0), 9.0);
    }

    void timedListReads()
    {
        TimedList l;
        QVERIFY(!l.isValid(l.at(-1)));
        QVERIFY(!l.isValid(l.at(0)));
        // An int argument is a position. Compare timedListScriptValue, where a double is taken as
        // seconds; the literal's type changes the meaning.
        l.insert(QVariant(5), 3);
        QCOMPARE(l.listSize(), 4);
        QVERIFY(!l.isValid(l.at(2)));
        QCOMPARE(l.at(3).toInt(), 5);
        QVERIFY(!l.isValid(l.at(4)));
    }

    void timedListDelete()
    {
        TimedList l;
        l.setFps(1);
        for (int i = 0; i < 5; ++i)
            l.append(i);
        QVERIFY(!l.deleteInterval(1, 1));
        // Here the end frame is included, so 0, 1 and 2 go. Entries become invalid but stay in
        // place, which is why 3 is still at position 3.
        QVERIFY(l.deleteInterval(0, 2));
        QVERIFY(!l.isValid(l.at(2)));
        QCOMPARE(l.at(3).toInt(), 3);
        QVERIFY(!l.deleteInterval(0, 2));
    }

    void timedListCopyInterval_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("copied");
        QTest::addColumn<bool>("lastInvalid");
        QTest::newRow("inside") << 100 << 11 << false;
        // Frames 10 to 20 are asked for, stop included, unlike the series copy. With 15 entries,
        // 10 to 14 give five values and a single invalid one closes the list, so six in all.
        QTest::newRow("past end") << 15 << 6 << true;
    }
    void timedListCopyInterval()
    {
        QFETCH(int, count);
        QFETCH(int, copied);
        QFETCH(bool, lastInvalid);
        TimedList other;
        other.setFps(10);
        for (int i = 0; i < count; ++i)
            other.append(i);
        TimedList l;
        QSignalSpy fps(&l, &TimedList::fpsChanged);
        l.copyFromInterval(&other, 2, 1);
        QCOMPARE(l.listSize(), copied);
        QCOMPARE(l.at(0).toInt(), 10);
        QCOMPARE(!l.isValid(l.at(copied - 1)), lastInvalid);
        QCOMPARE(l.fps(), 10.0);
        // The rate moves from the default 25 to 10 without fpsChanged being emitted.
        QCOMPARE(fps.count(), 0);
    }

    void timedListScriptValue()
    {
        QJSEngine engine;
        const QJSValue obj = engine.evaluate(QStringLiteral("({a: 1, b: 'x'})"));
        TimedList l;
        // 0.5 is in seconds: at the default 25 fps it is 12.5, rounded to position 13, hence size
        // 14. The script object is expected back as a plain map, which does not depend on the
        // engine.
        l.insert(QVariant::fromValue(obj), 0.5);
        QCOMPARE(l.listSize(), 14);
        const QVariant v = l.at(13);
        QCOMPARE(v.metaType().id(), QMetaType::QVariantMap);
        QCOMPARE(v.toMap().value("b").toString(), QStringLiteral("x"));
    }

    void timedListStream()
    {
        TimedList l;
        l.setFps(30);
        // The three entries cover a custom type, an invalid entry and a built-in Qt type, since
        // each has to survive the QVariant stream.
        l.append(QVariant::fromValue(RectExt(1, 2, 3, 4, 5)));
        l.append(QVariant());
        l.append(QVariant(QPointF(3, 4)));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << l;
        }
        QCOMPARE(bytes.left(8), QByteArray::fromHex("43BFE8FC00000001"));
        TimedList back;
        {
            QDataStream in(bytes);
            in >> back;
            QCOMPARE(in.status(), QDataStream::Ok);
        }
        QVERIFY(!(back != l));
        QVERIFY(!back.isValid(back.at(1)));
        QVERIFY(!(back.at(0).value<RectExt>() != RectExt(1, 2, 3, 4, 5)));

        bytes[7] = 2;
        TimedList refused;
        refused.append(1);
        QDataStream in(bytes);
        in >> refused;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(refused.listSize(), 1);
        QCOMPARE(refused.fps(), 25.0);
    }

    void timedListTrims()
    {
        TimedList l;
        l.append(QVariant());
        l.append(1);
        l.append(QVariant());
        l.removeInvalidValuesFromTheBeggining();
        l.removeInvalidValuesFromTheEnd();
        QCOMPARE(l.listSize(), 1);
        l.removeAt(5); // out of range: ignored
        QCOMPARE(l.listSize(), 1);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestTimeSeries)
#include "tst_graphics_timeseries.moc"
