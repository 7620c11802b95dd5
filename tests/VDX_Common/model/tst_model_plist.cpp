/*
 * Feeds small XML texts to the property list reader and compares the resulting hash in keys,
 * values and value types. Most cases go through a buffer in memory; one test reads from disk to
 * cover opening a file. Bad input is never fatal: the reader drops the value or stops, keeps what
 * it has, and reports the problem in the log, which the tests capture.
 */
#include "../storage/testsupport.h"
#include "model/vdxplist.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class TestModelPlist : public QObject
{
    Q_OBJECT

private:
    // The reader takes an open device, so the buffer has to be filled and opened before the call.
    static QHash<QString, QVariant> parse(const QByteArray &xml)
    {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        return VDXPLIST::parsePlist(buffer);
    }

private slots:
    void values_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QVariantHash>("expected");
        QTest::newRow("typed values") << QByteArray(
            "<plist><dict><key>Name</key><string>Probe A</string><key>Gain</key><real>1.5</real>"
            "<key>Depth</key><integer>-40</integer></dict></plist>")
                                      << QVariantHash{
                                             {"Name", QStringLiteral("Probe A")}, {"Gain", 1.5}, {"Depth", -40}};
        // A key is used up by the first value after it. The other two values land under the empty
        // key, where 3 replaces 2.5.
        QTest::newRow("one value per key")
            << QByteArray("<d><key>k</key><string>s</string><real>2.5</real><integer>3</integer></d>")
            << QVariantHash{{"k", QStringLiteral("s")}, {"", 3}};
        QTest::newRow("value without key")
            << QByteArray("<d><string>lonely</string></d>") << QVariantHash{{"", QStringLiteral("lonely")}};
        QTest::newRow("comma decimal refused") << QByteArray("<d><key>r</key><real>1,5</real></d>") << QVariantHash{};
        // 4294967296 is 2^32, one more than 32 bits can hold. The entry is left out, not wrapped
        // round to 0.
        QTest::newRow("integer beyond 32 bits refused")
            << QByteArray("<d><key>i</key><integer>4294967296</integer></d>") << QVariantHash{};
        // The line breaks and spaces between elements must not count as values. The true element
        // yields no entry, so b is missing from the result.
        QTest::newRow("indented") << QByteArray(
            "<d>\n  <key>a</key>\n  <integer>1</integer>\n  <key>b</key>\n  <true/>\n</d>\n")
                                  << QVariantHash{{"a", 1}};
        QTest::newRow("later value replaces")
            << QByteArray("<d><key>a</key><integer>1</integer><key>a</key><integer>2</integer></d>")
            << QVariantHash{{"a", 2}};
        QTest::newRow("broken XML keeps what was read")
            << QByteArray("<d><key>a</key><integer>1</integer><key>b</key><str") << QVariantHash{{"a", 1}};
    }

    void values()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QVariantHash, expected);
        const QHash<QString, QVariant> result = parse(xml);
        // Comparing the sizes first rules out extra entries, which the loop over the expected keys
        // would not notice.
        QCOMPARE(result.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(result.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(result.value(it.key()), it.value());
            // QVariant compares numbers across types, so an integer 3 equals a real 3.0; the type
            // needs a check of its own.
            QCOMPARE(result.value(it.key()).metaType(), it.value().metaType());
        }
    }

    // The message has to quote the refused text as it stood in the XML, or name the element that
    // is not known.
    void messagesNameTheBadValue()
    {
        vdxtest::MessageCapture capture;
        parse(
            "<d><key>r</key><real>1,5</real><key>i</key><integer>99999999999</integer><key>u</key><date>x</date></d>");
        QVERIFY(capture.contains(QStringLiteral("Invalid real value: 1,5")));
        QVERIFY(capture.contains(QStringLiteral("Invalid integer value: 99999999999")));
        QVERIFY(capture.contains(QStringLiteral("Unknown element date")));
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.plist"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><plist><dict><key>x</key><integer>7</integer></dict></plist>");
        // Closing writes the buffered text out before the reader opens the file by its path.
        f.close();
        QCOMPARE(VDXPLIST::readPlist(path).value(QStringLiteral("x")), QVariant(7));
        vdxtest::MessageCapture capture;
        // A file that cannot be opened gives an empty hash, the same as a list without entries;
        // only the log tells them apart.
        QVERIFY(VDXPLIST::readPlist(dir.filePath(QStringLiteral("none"))).isEmpty());
        QVERIFY(capture.contains(QStringLiteral("Unable to open ") + dir.filePath(QStringLiteral("none"))
                                 + QStringLiteral(": ")));
    }
};

QTEST_GUILESS_MAIN(TestModelPlist)
#include "tst_model_plist.moc"
