#include "graphics/graphicstypes.h"
#include "graphics/plaquedata.h"
#include "graphics/rectext.h"

#include <QBuffer>
#include <QTest>

class TestRecords : public QObject
{
    Q_OBJECT

private:
    static QByteArray write(const RectExt &r)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << r;
        return bytes;
    }

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void inequality_data()
    {
        QTest::addColumn<RectExt>("a");
        QTest::addColumn<RectExt>("b");
        QTest::addColumn<bool>("differ");
        const RectExt base(10, 20, 30, 40, 5);
        RectExt rot1 = base;
        rot1.rotation += 0.00001;
        RectExt rot2 = base;
        rot2.rotation += 0.0001;
        RectExt typed = base;
        typed.type = 1;
        RectExt pts = base;
        pts.points = {QVariant(QPointF(0, 0))};
        RectExt pts2 = pts;
        pts2.points.append(QVariant(QPointF(1, 1)));
        RectExt moved = base;
        moved.pos.rx() += 1e-6;
        QTest::newRow("same") << base << base << false;
        QTest::newRow("rotation within 1e-5") << base << rot1 << false;
        QTest::newRow("rotation 1e-4") << base << rot2 << true;
        QTest::newRow("type") << base << typed << true;
        QTest::newRow("point count") << pts << pts2 << true;
        QTest::newRow("no points vs one") << base << pts << true;
        QTest::newRow("centre moved") << base << moved << true;
    }
    void inequality()
    {
        QFETCH(RectExt, a);
        QFETCH(RectExt, b);
        QFETCH(bool, differ);
        QCOMPARE(a != b, differ);
    }

    void defaultStreamIs56Bytes()
    {
        const QByteArray bytes = write(RectExt());
        QCOMPARE(bytes.size(), 56);
        QCOMPARE(bytes.left(8), QByteArray::fromHex("075BCD1500000001"));
        RectExt back(1, 2, 3, 4, 5);
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(!(back != RectExt()));
        QVERIFY(in.atEnd());
    }

    void singlePrecisionStream()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << RectExt(1, 2, 3, 4, 5);
        QCOMPARE(bytes.size(), 4 + 4 + 4 + 8 + 8 + 4 + 4);
    }

    void polygonRoundTrip()
    {
        RectExt r(5, 6, 7, 8, -12.5);
        r.type = 2;
        r.points = {QVariant(QPointF(0.1, 0.2)), QVariant(QPointF(0.9, 0.3)), QVariant(QPointF(0.5, 0.8))};
        const QByteArray bytes = write(r);
        QVERIFY(bytes.size() > 56);
        RectExt back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(back.type, 2);
        QCOMPARE(back.points, r.points);
        QVERIFY(!(back != r));
    }

    void otherVersionReadAlike()
    {
        QByteArray bytes = write(RectExt(1, 2, 3, 4, 5));
        bytes[7] = 2;
        RectExt back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.pos, QPointF(1, 2));
    }

    void wrongMagicLeavesRecord()
    {
        QByteArray bytes = write(RectExt(1, 2, 3, 4, 5));
        bytes[0] = 0x7f;
        bytes.append(write(RectExt(9, 9, 9, 9, 9)));
        RectExt back(7, 7, 7, 7, 7);
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QVERIFY(!(back != RectExt(7, 7, 7, 7, 7)));
        QCOMPARE(in.device()->pos(), 8);
        in >> back; // the stream stays failed: nothing new is read
        QVERIFY(!(back != RectExt(7, 7, 7, 7, 7)));
    }

    void truncatedListIsEmpty()
    {
        RectExt r;
        r.points = {QVariant(QPointF(1, 2)), QVariant(QPointF(3, 4))};
        const QByteArray bytes = write(r).chopped(4);
        RectExt back;
        back.points = {QVariant(1)};
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
        QVERIFY(back.points.isEmpty());
    }

    void variantCarriesRecord()
    {
        RectExt r(1, 2, 3, 4, 30);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(r);
        }
        QVERIFY(bytes.contains("RectExt"));
        QVariant back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.metaType().name(), "RectExt");
        QVERIFY(!(back.value<RectExt>() != r));
    }

    void debugText()
    {
        RectExt r(1, 2, 3, 4, 5);
        QString text;
        QDebug(&text) << r;
        QCOMPARE(text, QStringLiteral("RectExt - pos:[QPointF(1,2)] size:[QPointF(3,4)] rot:[5]"
                                      "polygon pointsQList() "));
    }

    void plaqueRoundTrip()
    {
        PlaqueData p;
        p.t0 = 12.25f;
        p.t1 = 40.5f;
        p.polygon = QPolygonF({QPointF(1, 2), QPointF(3, 4), QPointF(5, 1)});
        p.border = QStringLiteral("border_1");
        p.area = 1;
        p.perimeter = 2;
        p.mean = 3;
        p.stddev = 4;
        p.skewness = 5;
        p.kurtosis = 6;
        p.stenosi = 7;
        p.stenosi_circ = 8;
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(p);
        }
        QVariant v;
        QDataStream in(bytes);
        in >> v;
        const PlaqueData b = v.value<PlaqueData>();
        QCOMPARE(b.t0, p.t0);
        QCOMPARE(b.t1, p.t1);
        QCOMPARE(b.polygon, p.polygon);
        QCOMPARE(b.border, p.border);
        QCOMPARE(b.stenosi_circ, 8.0);
        QCOMPARE(b.kurtosis, 6.0);
    }

    void plaqueLayout()
    {
        PlaqueData p;
        p.border = QStringLiteral("b");
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << p;
        // magic, version, two floats at double precision, empty polygon,
        // a one-letter string and eight doubles
        QCOMPARE(bytes.size(), 4 + 4 + 8 + 8 + 4 + (4 + 2) + 8 * 8);
        QCOMPARE(bytes.left(4), QByteArray::fromHex("075BCE41"));
    }

    void plaqueWrongMagicOrShort()
    {
        PlaqueData keep;
        keep.border = QStringLiteral("border_0");
        keep.t0 = 3;
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << PlaqueData();
        }
        QByteArray wrong = bytes;
        wrong[3] = 0;
        PlaqueData target = keep;
        QDataStream in(wrong);
        in >> target;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(target.border, keep.border);

        PlaqueData target2 = keep;
        QDataStream in2(bytes.left(30));
        in2 >> target2;
        QCOMPARE(in2.status(), QDataStream::ReadPastEnd);
        QCOMPARE(target2.t0, 3.0f);
    }

    void plaqueDebugText()
    {
        PlaqueData p;
        p.t0 = 1;
        p.t1 = 2;
        p.border = QStringLiteral("border_0");
        QString text;
        QDebug(&text) << p;
        QVERIFY2(text.startsWith(QStringLiteral("PlaqueData - t0:[1] t1:[2] border:[\"border_0\"]"
                                                "polygon points")),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_graphics_records.moc"
