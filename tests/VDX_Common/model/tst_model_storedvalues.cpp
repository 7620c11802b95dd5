/*
 * Builds ShapeEntity streams value by value in property order and feeds them to the entity-stream
 * operator and the exchange import. The refusal test swaps one property for crafted bytes, then
 * checks the logged message, the stream status and that the target still holds its earlier values.
 * The round trip writes good values the same way and compares the entity read back, and the last
 * test calls the polygon reader directly. The crafted bytes are laid out in the Qt 6.0 stream
 * format, so the stream around them has to use it too.
 */
#include "../storage/testsupport.h"
#include "sampleentity.h"

#include "graphics/plaquedata.h"
#include "graphics/rectext.h"
#include "model/storedvalue.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QMetaProperty>
#include <QRectF>
#include <QtTest>

#include <functional>

// Stored values of entity streams and exchange files: what the readers accept
// and what crafted or damaged files they refuse, whole and with a reason.
class TestModelStoredValues : public QObject
{
    Q_OBJECT

private:
    // Gives each property a value of its declared type, because a mismatch would be refused before
    // the crafted value is reached. Names not listed get the int 7, so a new ShapeEntity property
    // of another type needs its own branch.
    static QVariant sample(const char *name)
    {
        const QByteArray n(name);
        if (n == "objectName")
            return QStringLiteral("obj");
        if (n == "id")
            return 4;
        if (n == "id_vdx")
            return QStringLiteral("X1");
        if (n == "creation_date" || n == "modification_date" || n == "when")
            return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
        if (n == "label")
            return QStringLiteral("lbl");
        if (n == "outline")
            return QVariant::fromValue(QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
        if (n == "items")
            return QVariantList({1, QStringLiteral("two")});
        if (n == "picture")
            return QVariant();
        return 7;
    }

    // A stream of ShapeEntity whose value of `bad` is replaced by `raw`; a cut
    // stream ends right after it.
    static QByteArray shapeStream(bool exchange, const QByteArray &bad, const QByteArray &raw, bool cut)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << ShapeEntity::kMagic << quint32(2);
        const QMetaObject &meta = ShapeEntity::staticMetaObject;
        // The stream carries no property names. Values are matched by position, so this has to
        // follow the meta-object order, base class properties first.
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty p = meta.property(i);
            // Final properties travel only in the exchange format. Left in an entity stream, they
            // would shift the later values onto the wrong properties.
            if (!p.isStored() || (!exchange && p.isFinal()))
                continue;
            if (bad == p.name()) {
                out.writeRawData(raw.constData(), int(raw.size()));
                if (cut)
                    break;
            } else {
                out << sample(p.name());
            }
        }
        return bytes;
    }

    // Collects what the callback writes. The version must match the one in shapeStream(), which
    // pastes these bytes in unchanged.
    static QByteArray raw(const std::function<void(QDataStream &)> &write)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        write(out);
        return bytes;
    }

    // Starts a variant of a registered type the way QVariant does: type id 65536, a null flag of
    // 0, then the name with its length and closing zero byte. The value's own bytes must follow.
    static void userTypeHeader(QDataStream &out, const char *name)
    {
        out << quint32(QMetaType::User) << qint8(0) << name;
    }

    // Each level is a list header with a count of 1, so a depth of 2 gives list, list, int.
    static QByteArray nested(int depth)
    {
        return raw([depth](QDataStream &out) {
            for (int i = 0; i < depth; ++i)
                out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
            out << QVariant(1);
        });
    }

private slots:
    // Plaque records are found by type name. Without the registration the plaque row would stop at
    // an unknown type and not get to its point count.
    void initTestCase()
    {
        // The graphics records register themselves with the readers.
        QVERIFY(QMetaType::fromName("PlaqueData").isValid());
    }

    void craftedValuesAreRefused_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("message");

        // The count asks for 4294967295 points of 16 bytes, about 64 GiB, while the value holds a
        // single point.
        const QByteArray hugePolygon = raw([](QDataStream &out) {
            out << quint32(QMetaType::QPolygonF) << qint8(0) << quint32(0xFFFFFFFF) << 1.0 << 2.0;
        });
        // The same count one level deeper, in a plaque record inside a list of one element, so the
        // check has to work within nested records too.
        const QByteArray hugePlaque = raw([](QDataStream &out) {
            out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
            userTypeHeader(out, "PlaqueData");
            out << qint32(123457089) << qint32(1) << 1.0f << 2.0f << quint32(0xFFFFFFFF) << 1.0;
        });
        // The expected message names type id 13 and not the length: the type is refused first.
        const QByteArray bitArray =
            raw([](QDataStream &out) { out << quint32(QMetaType::QBitArray) << qint8(0) << quint32(0xFFFFFFFF); });
        const QByteArray foreignId = raw([](QDataStream &out) { out << quint32(0xBEEF) << qint8(0) << quint32(0); });
        // Here the id is the general one for named types, so the name has to decide. The eight
        // bytes after it take the place of a pointer.
        const QByteArray foreignName = raw([](QDataStream &out) {
            userTypeHeader(out, "QObject*");
            out << quint64(0);
        });
        // A well-formed string that could be converted to the int 7. It must be refused all the
        // same, not converted.
        const QByteArray otherType = raw([](QDataStream &out) { out << QVariant(QStringLiteral("7")); });
        // The length counts bytes and is even, as UTF-16 needs, so it is the comparison with the
        // bytes left that has to refuse it.
        const QByteArray longString = raw([](QDataStream &out) {
            out << quint32(QMetaType::QString) << qint8(0) << quint32(0x7FFFFFFE) << quint32(0);
        });
        // A date starts with an eight-byte day number in this format. Only four bytes are given,
        // so the data runs out inside the value.
        const QByteArray cutDate =
            raw([](QDataStream &out) { out << quint32(QMetaType::QDateTime) << qint8(0) << quint32(0); });

        for (const bool exchange : {false, true}) {
            const char *format = exchange ? "exchange: " : "entity: ";
            // Starts a row with the exchange column filled; the caller adds the other four in the
            // order of the addColumn calls. The prefix keeps the row names of the two formats
            // apart.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow((QByteArray(format) + name).constData()) << exchange;
            };
            row("polygon of 0xFFFFFFFF points")
                << QByteArray("outline") << hugePolygon << false << "outline: QPolygonF: 4294967295 points where";
            row("plaque outline of 0xFFFFFFFF points") << QByteArray("items") << hugePlaque << false
                                                       << "items: QVariantList: PlaqueData: 4294967295 points where";
            // The property is declared as a QVariant, so a comparison with the declared type
            // cannot refuse this value; the set of types an entity holds has to.
            row("bit array of length -1")
                << QByteArray("picture") << bitArray << false << "picture: type id 13 is not one an entity holds";
            row("foreign type id") << QByteArray("when") << foreignId << false
                                   << "when: type id 48879 is not one an entity holds";
            row("foreign type name") << QByteArray("picture") << foreignName << false
                                     << "picture: type QObject* is not one an entity holds";
            row("value of another type") << QByteArray("count") << otherType << false
                                         << "count: a value of type QString where int is declared";
            row("string longer than the stream")
                << QByteArray("label") << longString << false << "label: QString: 2147483646 string bytes where";
            row("lists nested too deep") << QByteArray("items") << nested(40) << false
                                         << QStringLiteral("items: ") + QStringLiteral("QVariantList: ").repeated(32)
                                                + QStringLiteral("values nested more than 32 deep");
            // Running out of bytes is reported differently from a bad value: the entity reader
            // names the property in a sentence, the exchange import lists it as missing.
            row("cut stream") << QByteArray("when") << cutDate << true
                              << (exchange
                                      ? QStringLiteral("- when")
                                      : QStringLiteral("Truncated stream data for class ShapeEntity at property when"));
        }
    }
    void craftedValuesAreRefused()
    {
        QFETCH(bool, exchange);
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, bad);
        QFETCH(bool, cut);
        QFETCH(QString, message);
        ShapeEntity e;
        e.setObjectName(QStringLiteral("kept"));
        e.m_label = QStringLiteral("kept label");
        e.m_count = -1;
        vdxtest::MessageCapture capture;
        QDataStream in(shapeStream(exchange, property, bad, cut));
        in.setVersion(QDataStream::Qt_6_0);
        if (exchange) {
            quint32 magic = 0, version = 0;
            QVERIFY(!VDXModel::importObject(in, &e, magic, version));
        } else {
            in >> e;
        }
        QVERIFY(!e.hasValidData());
        QVERIFY(in.status() != QDataStream::Ok);
        const QString expected =
            cut ? message : QStringLiteral("Refused stream data for class ShapeEntity at property ") + message;
        QVERIFY2(capture.contains(expected), qPrintable(capture.lines().join(QLatin1Char('|'))));
        // Nothing of the refused file was applied, not even the values before the fault.
        QCOMPARE(e.objectName(), QStringLiteral("kept"));
        QCOMPARE(e.m_label, QStringLiteral("kept label"));
        QCOMPARE(e.m_count, -1);
        // sample() gives id 4 wherever the stream carries an id, so -1 means it was not applied.
        QCOMPARE(e.id(), -1);
    }

    // What the toolkit writes, in both stream formats the files use, reads
    // back equal through the bounded readers.
    void heldTypesRoundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("current format") << int(QDataStream::Qt_6_0);
        QTest::newRow("older files") << int(QDataStream::Qt_5_12);
    }
    void heldTypesRoundTrip()
    {
        QFETCH(int, format);
        PlaqueData plaque;
        plaque.t0 = 1.5f;
        plaque.t1 = 9.25f;
        plaque.polygon = QPolygonF({QPointF(1, 1), QPointF(2, 5), QPointF(4, 1)});
        plaque.border = QStringLiteral("border_1");
        plaque.area = 12.5;
        RectExt roi;
        roi.pos = QPointF(10, 20);
        roi.size = QPointF(30, 40);
        roi.rotation = 15;
        roi.points = {QPointF(1, 2), QPointF(3, 4)};
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30));
        const QVariantMap map{{"polygon", QVariant::fromValue(QPolygonF({QPointF(5, 6)}))},
                              {"list", QVariantList({true, 2.5, QStringList({"a", "b"})})}};
        // The explicit length keeps the leading zero byte, which would otherwise end the array at
        // once.
        const QVariantHash hash{{"bytes", QByteArray("\0\1\2", 3)}, {"none", QVariant()}};
        // The order matters: the checks below expect the plaque at index 15, the RectExt at 16 and
        // the null at 17. A value added in front shifts them.
        const QVariantList items{1, 2u, qint64(-3), 4.5, 5.5f, QStringLiteral("Ünï"), QString(), QPointF(1.5, 2.5),
                                 QLineF(0, 1, 2, 3), QRectF(1, 2, 3, 4), QSizeF(5, 6), QColor(1, 2, 3, 4),
                                 QDate(2020, 2, 29), map, hash, QVariant::fromValue(plaque), QVariant::fromValue(roi),
                                 // a script's null inside a list, as screens store it
                                 QVariant::fromValue(nullptr)};

        ShapeEntity source;
        source.setObjectName(QStringLiteral("shape"));
        source.m_label = QStringLiteral("label");
        source.m_outline = QPolygonF({QPointF(0.25, 0.5), QPointF(-1, 1e10)});
        source.m_items = items;
        source.m_picture = image;
        source.m_when = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
        source.m_count = 42;

        // An older file holds the older class version in the older format.
        const bool older = format == QDataStream::Qt_5_12;
        // Written by hand and not with the stream operator, so that class version and stream
        // format can be chosen per row.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Version(format));
            out << ShapeEntity::kMagic << quint32(older ? 1 : 2);
            const QMetaObject &meta = ShapeEntity::staticMetaObject;
            for (int i = 0; i < meta.propertyCount(); ++i)
                if (meta.property(i).isStored() && !meta.property(i).isFinal())
                    out << meta.property(i).read(&source);
        }
        ShapeEntity copy;
        QDataStream in(bytes);
        // Set to the current format in both rows, so for the older one the reader has to switch by
        // itself.
        in.setVersion(QDataStream::Qt_6_0);
        in >> copy;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(copy.hasValidData());
        QVERIFY(in.atEnd());
        QCOMPARE(copy.objectName(), source.objectName());
        QCOMPARE(copy.m_label, source.m_label);
        QCOMPARE(copy.m_outline, source.m_outline);
        QCOMPARE(copy.m_when, source.m_when);
        QCOMPARE(copy.m_count, 42);
        // The pixel format may change on the way through the stream, so the images are compared as
        // ARGB32.
        QCOMPARE(copy.m_picture.value<QImage>().convertToFormat(QImage::Format_ARGB32), image);
        QCOMPARE(copy.m_items.size(), items.size());
        // Types are checked apart from values, because QVariant compares numbers across types: an
        // int 1 equals a double 1.0.
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(copy.m_items.at(i).metaType(), items.at(i).metaType());
        for (qsizetype i = 0; i < 15; ++i)
            QCOMPARE(copy.m_items.at(i), items.at(i));
        const PlaqueData p = copy.m_items.at(15).value<PlaqueData>();
        QCOMPARE(p.polygon, plaque.polygon);
        QCOMPARE(p.border, plaque.border);
        QCOMPARE(p.t1, plaque.t1);
        QCOMPARE(p.area, plaque.area);
        QCOMPARE(copy.m_items.at(16).value<RectExt>(), roi);
        QVERIFY(copy.m_items.at(17).isNull());
    }

    // A count that the bytes left could hold is read as before; one more is refused
    // before anything is allocated.
    void countsAgainstBytesLeft()
    {
        // Four bytes of count and 32 bytes of doubles, exactly enough for two points of 16 bytes.
        QByteArray bytes = raw([](QDataStream &out) { out << quint32(2) << 1.0 << 2.0 << 3.0 << 4.0; });
        QPolygonF polygon;
        {
            QDataStream in(bytes);
            vdx::readPolygon(in, polygon);
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(polygon, QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
        }
        // The count is big-endian, so index 3 is its lowest byte and 2 becomes 3: 48 bytes wanted,
        // 32 there.
        bytes[3] = 3;
        QDataStream in(bytes);
        vdx::readPolygon(in, polygon);
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        // The first read left two points in polygon, so the failed read must have emptied it.
        QVERIFY(polygon.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModelStoredValues)
#include "tst_model_storedvalues.moc"
