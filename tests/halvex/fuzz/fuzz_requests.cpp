// libFuzzer target: arbitrary bytes as they could arrive on a connection after
// the handshake, through the request framer and the request handlers (schema
// checks, reading, analyses, reply building). No socket is involved.
#include "protocol.h"
#include "requests.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray frame(qint8 type, const QByteArray &body)
{
    QByteArray out(5, char(0));
    out[0] = char(type);
    const quint32 n = quint32(body.size());
    out[1] = char(n >> 24), out[2] = char(n >> 16), out[3] = char(n >> 8), out[4] = char(n);
    return out + body;
}

QByteArray seedArray(int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(i % 7 == 3 ? QJsonValue() : QJsonValue(100.0 + i % 13));
    return QJsonDocument(QJsonObject{{"a", a}}).toJson(QJsonDocument::Compact).mid(5).chopped(1);
}

// Starting points that pass the framing and the schemas, written to the folder
// named by HALVEX_FUZZ_SEEDS before the corpus is read.
void writeSeeds()
{
    const QByteArray dir = qgetenv("HALVEX_FUZZ_SEEDS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QByteArray diameter = R"({"age":50,"sex":1,"calibration":1,"bpLocation":1,"sbp":120,"dbp":80,"diameterWave":)"
        + seedArray(60) + R"(,"tDiameterWave":)" + seedArray(60) + "}";
    const QByteArray pressure = R"({"sbp":120,"dbp":80,"map":95,"hr":70,"age":50,"sex":1,"height":170,"weight":70,)"
                                R"("calibration":1,"huckDetection":0,"signal":)";
    const QList<QByteArray> seeds{
        frame(1, R"({"format":"json"})"),
        frame(1, R"({"format":"image"})") + frame(1, "{}"),
        frame(3, diameter),
        frame(2, pressure + seedArray(1000) + "}"),
        frame(5, pressure + seedArray(2033) + "}"),
        QByteArray("\x04\x01", 2) + frame(3, "[]"),
        frame(3, "") + QByteArray(1, '\0'),
    };
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        QFile f(QString::fromLocal8Bit(dir) + QStringLiteral("/seed%1").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(seeds.at(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    writeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte chooses where the stream is cut in two reads, so requests
    // split across reads are covered as well.
    if (size == 0)
        return 0;
    const size_t cut = size > 1 ? 1 + data[0] % size : 1;
    halvex::RequestFramer framer;
    QByteArray buffer;
    QList<halvex::FrameEvent> events;
    const QByteArray all(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    for (const QByteArray &piece : {all.left(qsizetype(cut) - 1), all.mid(qsizetype(cut) - 1)}) {
        buffer.append(piece);
        framer.feed(buffer, events);
        if (buffer.size() > halvex::kMaxBodyLength + 5)
            std::abort(); // the framer must never hold more than one bounded request
    }
    for (const halvex::FrameEvent &e : events) {
        if (e.kind != halvex::FrameEvent::Request)
            continue;
        const QByteArray reply = halvex::replyToRequest(e.type, QJsonDocument::fromJson(e.body));
        if (reply.size() < 2 || qint8(reply.at(0)) != e.type)
            std::abort(); // every body request gets a reply echoing its type
    }
    return 0;
}
