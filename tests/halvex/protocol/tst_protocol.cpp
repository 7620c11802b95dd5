// The socket-free parts of the link: command line, request framing, replies.
#include "commandline.h"
#include "protocol.h"

#include <QtTest>

using namespace halvex;

namespace {
// Builds a request as it travels: the type byte, the body length as four bytes with the highest
// first, then the body. An empty body of type 3 gives 03 00 00 00 00.
QByteArray frame(qint8 type, const QByteArray &body)
{
    QByteArray out(5, char(0));
    out[0] = char(type);
    qToBigEndian<quint32>(quint32(body.size()), out.data() + 1);
    return out + body;
}
} // namespace

class TstProtocol : public QObject
{
    Q_OBJECT
private slots:
    void port_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("port");
        QTest::newRow("none") << QStringList{"halvex"} << 10255;
        QTest::newRow("10300") << QStringList{"halvex", "10300"} << 10300;
        QTest::newRow("abc") << QStringList{"halvex", "abc"} << 10255;
        // The largest port number is 65535, so 70000 falls back to the default just as text does.
        QTest::newRow("70000") << QStringList{"halvex", "70000"} << 10255;
        QTest::newRow("hex is not decimal") << QStringList{"halvex", "0x10"} << 10255;
        QTest::newRow("only the first counts") << QStringList{"halvex", "2000", "3000"} << 2000;
    }
    void port()
    {
        QFETCH(QStringList, args);
        QFETCH(int, port);
        // QCOMPARE wants both sides to have the same type, hence the conversion to int.
        QCOMPARE(int(portFromArguments(args)), port);
    }

    void framingAnyCut()
    {
        // Every way of cutting a stream of three requests in two gives the same requests.
        const QByteArray stream = frame(1, R"({"format":"json"})") + frame(3, "") + frame(5, "[1]");
        // The cut runs from 0 to the full length, so either half may be empty and every header
        // byte gets separated from its neighbour once.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            RequestFramer f;
            QByteArray buffer = stream.left(cut);
            QList<FrameEvent> events;
            f.feed(buffer, events);
            // The framer takes what it has understood out of the buffer and leaves the rest, so
            // new data is appended to the same buffer and never replaces it.
            buffer += stream.mid(cut);
            f.feed(buffer, events);
            QCOMPARE(events.size(), 3);
            QCOMPARE(events[0].type, qint8(1));
            QCOMPARE(events[0].body, QByteArray(R"({"format":"json"})"));
            QCOMPARE(events[1].type, qint8(3));
            QVERIFY(events[1].body.isEmpty());
            QCOMPARE(events[2].body, QByteArray("[1]"));
            QVERIFY(buffer.isEmpty());
            // Type 0 and length -1 are the idle values: nothing of a further request has been
            // taken in.
            QCOMPARE(f.pendingType(), qint8(0));
            QCOMPARE(f.expectedLength(), qint64(-1));
        }
    }

    void framingStates()
    {
        RequestFramer f;
        // The length is given explicitly because the data contains zero bytes, which would
        // otherwise end the string.
        QByteArray buffer("\x02\x00\x00", 3);
        QList<FrameEvent> events;
        f.feed(buffer, events);
        QCOMPARE(f.pendingType(), qint8(2)); // waiting for the length
        QCOMPARE(f.expectedLength(), qint64(-1));
        buffer.append(QByteArray("\x00\x04{}", 4));
        f.feed(buffer, events);
        QCOMPARE(f.expectedLength(), qint64(4)); // waiting for the body
        QVERIFY(events.isEmpty());
        // Type and length have been consumed, but the two body bytes stay in the buffer until all
        // four are there.
        QCOMPARE(buffer, QByteArray("{}"));
    }

    void lengthWithTopBitIsUnsignedAndRefused()
    {
        RequestFramer f;
        // The length is 0x80000000, or 2147483648. Read as a signed number it would be negative
        // and could slip under an upper limit.
        QByteArray buffer = QByteArray("\x03\x80\x00\x00\x00", 5) + "xyz";
        QList<FrameEvent> events;
        f.feed(buffer, events);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, FrameEvent::Oversized);
        QCOMPARE(events[0].type, qint8(3));
        QVERIFY(buffer.isEmpty()); // the refused body is dropped as it comes
    }

    void unknownTypeDropsTheRest()
    {
        RequestFramer f;
        // The byte 0x80 is -128 as a signed type. The well-formed request behind it is lost as
        // well, since everything left in the buffer is dropped.
        QByteArray buffer = frame(1, "{}") + QByteArray(1, char(0x80)) + frame(1, "{}");
        QList<FrameEvent> events;
        f.feed(buffer, events);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[1].kind, FrameEvent::Unknown);
        QCOMPARE(events[1].type, qint8(-128));
        QVERIFY(buffer.isEmpty());
        buffer = frame(1, "{}");
        f.feed(buffer, events);
        QCOMPARE(events.size(), 3); // later data is framed afresh
    }

    void quitStopsFraming()
    {
        RequestFramer f;
        // Quit is the single byte 0 with no length after it. The request behind it is not framed,
        // neither now nor on the next call.
        QByteArray buffer = QByteArray(1, '\0') + frame(1, "{}");
        QList<FrameEvent> events;
        f.feed(buffer, events);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, FrameEvent::Quit);
        QVERIFY(f.quitSeen());
        f.feed(buffer, events);
        QCOMPARE(events.size(), 1);
    }

    void replies()
    {
        // Without a payload argument the reply is just type and status; 0xfb is -5 as a signed
        // byte.
        QCOMPARE(buildReply(0, ServerError::BadRequest), QByteArray("\x00\xfb", 2));
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // written together, \x02ab would be read as one character.
        QCOMPARE(buildReply(1, 0, "ab"), QByteArray("\x01\x00\x00\x00\x00\x02"
                                                    "ab",
                                                    8));
        // A null payload is announced by the length ff ff ff ff, which is -1, and so remains
        // distinct from leaving the payload out.
        QCOMPARE(buildReply(1, 0, QByteArray()), QByteArray("\x01\x00\xff\xff\xff\xff", 6));
        QCOMPARE(buildReply(3, ServerError::AlgorithmError, "{}"), QByteArray("\x03\xff\x00\x00\x00\x02{}", 8));
    }
};

QTEST_GUILESS_MAIN(TstProtocol)
#include "tst_protocol.moc"
