/*
 * Checks the two binary formats of SampleEntity, either by writing an entity prepared by fill()
 * and reading it into a fresh copy, or by putting header() in front of hand-written values to
 * imitate older, foreign or cut data. The entity stream carries stored, non-final properties
 * without the bool selected, followed by the extra bytes. The exchange format adds the final
 * properties and selected but leaves the extra bytes out. Values are matched by position, so
 * hand-written ones must follow the property order.
 */
#include "../storage/testsupport.h"
#include "sampleentity.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// The entity stream and the exchange format.
class TestModelStreams : public QObject
{
    Q_OBJECT

private:
    // Uses values that differ from the defaults, so a default found in a copy means that the value
    // did not travel. m_transient is set to show that it gets lost.
    static void fill(SampleEntity &e)
    {
        e.setObjectName(QStringLiteral("obj"));
        e.setProperty("id", 17);
        e.setProperty("id_vdx", QStringLiteral("X240101000000000"));
        e.set_creation_date(QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3), Qt::UTC));
        e.set_modification_date(QDateTime(QDate(2024, 2, 1), QTime(4, 5, 6), Qt::UTC));
        e.m_name = QStringLiteral("Ünïcode name");
        e.m_value = -2.75;
        e.m_count = 9;
        e.m_selected = true;
        e.m_ownerId = 5;
        e.m_transient = QStringLiteral("not stored");
        // Ten bytes: five letters, a zero and four letters. The explicit length keeps the part
        // after the zero.
        e.m_extra = QByteArray("extra\0data", 10);
    }

    // Two 32-bit numbers, eight bytes, the same in either stream format. Values appended by the
    // caller must be written in the format passed here.
    static QByteArray header(quint32 magic, quint32 version, QDataStream::Version format)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(format);
        out << magic << version;
        return bytes;
    }

private slots:
    void propertyRevisionIsTheClassVersion()
    {
        const QMetaObject &meta = SampleEntity::staticMetaObject;
        const QMetaProperty count = meta.property(meta.indexOfProperty("count"));
        QVERIFY(count.revision() != 0);
        // Written by a version-2 class (no count) and read by version 3: count untouched.
        QByteArray bytes = header(SampleEntity::kMagic, 2, QDataStream::Qt_5_12);
        {
            QDataStream out(&bytes, QIODevice::Append);
            out.setVersion(QDataStream::Qt_5_12);
            // objectName, name and value as variants, then the extra bytes as a plain QByteArray
            // without a variant header.
            out << QVariant(QStringLiteral("old obj")) << QVariant(QStringLiteral("old name")) << QVariant(1.5)
                << QByteArray("x");
        }
        SampleEntity e;
        // A marker that is not in the stream. A reader that expected count here would take the
        // extra bytes for its value.
        e.m_count = 77;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        in >> e;
        QVERIFY(e.hasValidData());
        QCOMPARE(in.status(), QDataStream::Ok);
        // The stream was set to Qt 6.0 before the read; the reader has to recognise the older
        // layout and leave the stream switched to it.
        QCOMPARE(in.version(), int(QDataStream::Qt_5_12));
        QCOMPARE(e.objectName(), QStringLiteral("old obj"));
        QCOMPARE(e.m_name, QStringLiteral("old name"));
        QCOMPARE(e.m_value, 1.5);
        QCOMPARE(e.m_count, 77);
        QCOMPARE(e.m_extra, QByteArray("x"));
    }

    void entityStreamRoundTrip()
    {
        SampleEntity source;
        fill(source);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << source;
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        // Magic and version lead, big-endian.
        QCOMPARE(bytes.left(8), QByteArray::fromHex("a11ce00100000003"));
        SampleEntity copy;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        in >> copy;
        QVERIFY(copy.hasValidData());
        QCOMPARE(copy.objectName(), source.objectName());
        QCOMPARE(copy.m_name, source.m_name);
        QCOMPARE(copy.m_value, source.m_value);
        QCOMPARE(copy.m_count, source.m_count);
        QCOMPARE(copy.m_extra, source.m_extra);
        // Final, unstored and the bool "selected" stay out of the entity stream.
        QCOMPARE(copy.id(), -1);
        QVERIFY(copy.idVdx().isEmpty());
        QVERIFY(!copy.creation_date().isValid());
        QCOMPARE(copy.m_ownerId, 0);
        QCOMPARE(copy.m_selected, false);
        QVERIFY(copy.m_transient.isEmpty());
        // The extra bytes come last, so this also shows that they were consumed.
        QVERIFY(in.atEnd());
    }

    void entityStreamRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("foreign magic") << header(0xDEADBEEF, 3, QDataStream::Qt_6_0)
                                       << QStringLiteral("Invalid stream data for class SampleEntity");
        // The class is at version 3, so 4 is the first version it must refuse.
        QTest::newRow("newer version")
            << header(SampleEntity::kMagic, 4, QDataStream::Qt_6_0)
            << QStringLiteral("Error: input data was generated with a more recent version of the software");
        QTest::newRow("cut header") << QByteArray::fromHex("a11ce001")
                                    << QStringLiteral("Truncated stream data for class SampleEntity");
        // The header is complete. The first value has type id 10, a QString, and its null flag,
        // but the length is missing.
        QTest::newRow("cut properties") << header(SampleEntity::kMagic, 3, QDataStream::Qt_6_0)
                                               + QByteArray::fromHex("0000000a00")
                                        << QStringLiteral("Truncated stream data for class SampleEntity");
    }

    // The stream operator gives no result of its own, so a refusal shows in hasValidData() and in
    // the log. The name set beforehand proves that nothing was overwritten.
    void entityStreamRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        SampleEntity e;
        e.m_name = QStringLiteral("kept");
        vdxtest::MessageCapture capture;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        in >> e;
        QVERIFY(!e.hasValidData());
        QVERIFY2(capture.contains(message), qPrintable(capture.lines().join(QLatin1Char('|'))));
        QCOMPARE(e.m_name, QStringLiteral("kept"));
    }

    void exchangeRoundTripThroughAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("entity"));
        SampleEntity source;
        fill(source);
        QVERIFY(VDXModel::exportObject(path, &source));
        SampleEntity copy;
        QVERIFY(VDXModel::importObject(path, &copy));
        QCOMPARE(copy.objectName(), source.objectName());
        QCOMPARE(copy.id(), 17);
        QCOMPARE(copy.idVdx(), source.idVdx());
        QCOMPARE(copy.creation_date(), source.creation_date());
        QCOMPARE(copy.modification_date(), source.modification_date());
        QCOMPARE(copy.m_name, source.m_name);
        QCOMPARE(copy.m_count, 9);
        QCOMPARE(copy.m_selected, true);
        QCOMPARE(copy.m_ownerId, 5);
        QVERIFY(copy.m_transient.isEmpty());
        QVERIFY(copy.m_extra.isEmpty());

        // The failing calls: a file that does not exist, a target folder that does not exist, and
        // a null target for a file that has just been imported successfully.
        SampleEntity missing;
        QVERIFY(!VDXModel::importObject(dir.filePath(QStringLiteral("none")), &missing));
        QVERIFY(!missing.hasValidData());
        QVERIFY(!VDXModel::exportObject(dir.filePath(QStringLiteral("no/such/folder/x")), &source));
        QVERIFY(!VDXModel::importObject(path, nullptr));
    }

    void exchangeOlderVersionPropertyByProperty()
    {
        // Version 2 of the class: every stored property but count (revision 3).
        QByteArray bytes = header(SampleEntity::kMagic, 2, QDataStream::Qt_6_0);
        {
            QDataStream out(&bytes, QIODevice::Append);
            out.setVersion(QDataStream::Qt_6_0);
            // In property order: objectName, id, id_vdx, both dates, name, value, selected,
            // owner_id. count would stand between value and selected, so expecting it here would
            // shift the last two values.
            out << QVariant(QStringLiteral("o")) << QVariant(3) << QVariant(QStringLiteral("X1"))
                << QVariant(QDateTime(QDate(2023, 3, 3), QTime(3, 3), Qt::UTC))
                << QVariant(QDateTime(QDate(2023, 4, 4), QTime(4, 4), Qt::UTC)) << QVariant(QStringLiteral("nm"))
                << QVariant(8.5) << QVariant(true) << QVariant(44);
        }
        SampleEntity e;
        e.m_count = 123;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0, version = 0;
        // Magic and version come back as read from the header, so the caller can tell which class
        // version wrote the data.
        QVERIFY(VDXModel::importObject(in, &e, magic, version));
        QCOMPARE(magic, SampleEntity::kMagic);
        QCOMPARE(version, 2u);
        QCOMPARE(e.id(), 3);
        QCOMPARE(e.m_name, QStringLiteral("nm"));
        QCOMPARE(e.m_value, 8.5);
        QCOMPARE(e.m_ownerId, 44);
        QCOMPARE(e.m_count, 123);
        QVERIFY(in.atEnd());
    }

    void exchangeRefusals()
    {
        SampleEntity source;
        fill(source);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            QVERIFY(VDXModel::exportObject(out, &source));
        }
        // Same magic, but the sibling class is one version behind: refused.
        SampleSibling sibling;
        {
            QDataStream in(bytes);
            in.setVersion(QDataStream::Qt_6_0);
            quint32 m = 0, v = 0;
            QVERIFY(!VDXModel::importObject(in, &sibling, m, v));
            QCOMPARE(v, 3u);
            // Data from a newer class version leaves hasValidData() true, while foreign magic
            // makes it false below. Callers therefore have to go by the return value.
            QVERIFY(sibling.hasValidData());
        }
        // Foreign magic.
        {
            QByteArray foreign = bytes;
            // Changes the highest byte of the big-endian magic from a1 to 01; the rest of the
            // stream stays good.
            foreign[0] = 0x01;
            QDataStream in(foreign);
            in.setVersion(QDataStream::Qt_6_0);
            quint32 m = 0, v = 0;
            SampleEntity e;
            QVERIFY(!VDXModel::importObject(in, &e, m, v));
            QVERIFY(!e.hasValidData());
        }
    }

    // The header announces version 3, but the data stops after objectName, id and id_vdx. The cut
    // falls between two values, so none is damaged and the reader has to notice the absent ones.
    void exchangeCutAfterThirdValueIsRefused()
    {
        QByteArray bytes = header(SampleEntity::kMagic, 3, QDataStream::Qt_6_0);
        {
            QDataStream out(&bytes, QIODevice::Append);
            out.setVersion(QDataStream::Qt_6_0);
            out << QVariant(QStringLiteral("o")) << QVariant(3) << QVariant(QStringLiteral("X1"));
        }
        SampleEntity e;
        vdxtest::MessageCapture capture;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        quint32 m = 0, v = 0;
        QVERIFY(!VDXModel::importObject(in, &e, m, v));
        QVERIFY(!e.hasValidData());
        // Refused whole: not even the values before the cut are applied.
        QCOMPARE(e.id(), -1);
        const QStringList lines = capture.lines();
        // The heading must match a whole line, and the list must be the last thing logged, since
        // everything after the heading is compared.
        const qsizetype start = lines.indexOf(QStringLiteral("missing properties in imported object:"));
        QVERIFY(start >= 0);
        // Starts at the fourth property and follows the property order. transient is listed
        // although it is not stored.
        QCOMPARE(lines.mid(start + 1), QStringList({"- creation_date", "- modification_date", "- name", "- value",
                                                    "- count", "- selected", "- owner_id", "- transient"}));
    }

    // The entity stream leaves selected out when it is a bool, as in SampleEntity. An int of that
    // name must travel, so the rule depends on the type and not on the name alone.
    void intSelectedIsAnOrdinaryProperty()
    {
        IntSelectedEntity source;
        source.m_selected = 6;
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << source;
        }
        IntSelectedEntity copy;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        in >> copy;
        QVERIFY(copy.hasValidData());
        QCOMPARE(copy.m_selected, 6);
    }

    // deserialize() reports by its return value. It expects selected after count, where this
    // stream goes on with the extra bytes.
    void strictReader()
    {
        SampleEntity source;
        fill(source);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << source;
        }
        SampleEntity copy;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        // The strict reader also reads "selected", so this stream is one value short.
        QVERIFY(!copy.deserialize(in));
        QDataStream foreign(header(1, 3, QDataStream::Qt_6_0));
        QVERIFY(!copy.deserialize(foreign));
    }

    // Writes a map entry whose value has a QJSValue header in front. The conversion must cut out
    // that wrapper and keep key and value, so that the result reads as a QVariantMap.
    void scriptValueMapsBecomePlainMaps()
    {
        QByteArray prefix;
        QByteArray plainValue;
        {
            QDataStream out(&prefix, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            // A map in a stream is its entry count followed by key and value pairs. This is one
            // entry with the value still to come.
            out << quint32(1) << QStringLiteral("key");
            QDataStream v(&plainValue, QIODevice::WriteOnly);
            v.setVersion(QDataStream::Qt_6_0);
            v << QVariant(QStringLiteral("value"));
        }
        QByteArray jsWrapper;
        {
            QDataStream out(&jsWrapper, QIODevice::WriteOnly);
            // Header of a variant of a registered type: id 0x10000 is QMetaType::User, then the
            // null flag, then the name length including the closing zero, 8 + 1 = 9.
            out << quint32(0x10000) << qint8(0) << quint32(9);
            out.writeRawData("QJSValue\0", 9);
            // These four bytes belong to the wrapper and must go too. In all, 4 + 1 + 4 + 9 + 4 =
            // 22 bytes are removed.
            out << quint32(0);
        }
        const QByteArray converted = VDXModel::convertJSValueToQVariantMap(prefix + jsWrapper + plainValue);
        QCOMPARE(converted, prefix + plainValue);
        QVariantMap map;
        QDataStream in(converted);
        in.setVersion(QDataStream::Qt_6_0);
        in >> map;
        QCOMPARE(map.value(QStringLiteral("key")).toString(), QStringLiteral("value"));
        // Without the marker nothing changes.
        QCOMPARE(VDXModel::convertJSValueToQVariantMap(prefix + plainValue), prefix + plainValue);
        // The bare name, without type id, length and closing zero, does not count as a wrapper and
        // comes back unchanged.
        QCOMPARE(VDXModel::convertJSValueToQVariantMap(QByteArray("QJSValue")), QByteArray("QJSValue"));
    }
};

QTEST_GUILESS_MAIN(TestModelStreams)
#include "tst_model_streams.moc"
