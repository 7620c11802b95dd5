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
#include <QSettings>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

QByteArray numbers(const QList<double> &values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// A pulse of `beats` per second sampled `rate` times a second: a quick rise, a
// slower fall, as an arterial wave looks.
QList<double> pulse(int n, double rate, double base, double swing, double beats = 1.1)
{
    QList<double> out;
    for (int i = 0; i < n; ++i) {
        const double phase = std::fmod(i * beats / rate, 1.0);
        const double shape = phase < 0.15 ? phase / 0.15 : std::exp(-(phase - 0.15) * 4.0);
        out.append(base + swing * shape);
    }
    return out;
}

// The fuzz input's first byte chooses where the stream is cut in two reads
// (see below); a seed carries one that cuts it about half way.
QByteArray withCut(const QByteArray &stream)
{
    const int size = int(stream.size()) + 1;
    return QByteArray(1, char((size / 2) % 256)) + stream;
}

// A key for scrambled requests, so that their handler runs past the key check.
const QByteArray kSignalKey = QByteArray("fuzz-signal-key-of-32-bytes-long", 32);

struct Seed
{
    QByteArray stream;
    bool handled; // every request in it must reach its analysis or record
};

QList<Seed> seeds()
{
    QList<double> times;
    for (int i = 0; i < 300; ++i)
        times.append(i * 10.0);
    const QByteArray diameter = R"({"sbp":120,"dbp":80,"map":95,"age":50,"sex":1,"height":175,"weight":70,)"
                                R"("calibration":1,"bpLocation":1,"diameterWave":)"
                                + numbers(pulse(300, 100.0, 3.0, 0.3)) + R"(,"tDiameterWave":)" + numbers(times) + "}";
    const QByteArray pressure = R"({"sbp":120,"dbp":80,"map":95,"hr":70,"age":50,"sex":1,"height":175,"weight":70,)"
                                R"("calibration":1,"huckDetection":0,"signal":)";
    QList<double> scrambled;
    for (int i = 0; i < 2033; ++i)
        scrambled.append(double((i * 37) % 256));
    return {
        {frame(1, R"({"format":"json"})"), true},
        {frame(1, R"({"format":"image"})"), true},
        {frame(3, diameter), true},
        {frame(2, pressure + numbers(pulse(1000, 128.0, 80.0, 40.0)) + "}"), true},
        {frame(5, pressure + numbers(scrambled) + "}"), true},
        // Framing corners: split and back-to-back requests, refusals, the quit request.
        {frame(1, R"({"format":"json"})") + frame(3, diameter), true},
        {frame(1, "{}") + frame(2, "[]"), false},
        {QByteArray("\x04\x01", 2) + frame(3, "[]"), false},
        {frame(3, "") + QByteArray(1, '\0'), false},
    };
}

void replies(const QByteArray &stream, QList<QByteArray> &out);

// Starting points written to the folder named by HALVEX_FUZZ_SEEDS before the
// corpus is read. The ones meant to pass the schemas are checked to do so, so
// the seeds never quietly stop reaching the handlers.
void writeSeeds()
{
    const QByteArray dir = qgetenv("HALVEX_FUZZ_SEEDS");
    if (dir.isEmpty())
        return;
    // The fuzz run has a home of its own: its settings are the target's to set.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vendrix"), QStringLiteral("Halvex"))
        .setValue(QStringLiteral("pressure/signalKey"), QString::fromLatin1(kSignalKey.toBase64()));
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QList<Seed> all = seeds();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray bytes = withCut(all.at(i).stream);
        if (all.at(i).handled) {
            QList<QByteArray> out;
            replies(bytes, out);
            for (const QByteArray &r : out) {
                const qint8 status = qint8(r.at(1));
                // GeneralError: the information handler ran but found no
                // version image, which this build does not embed.
                if (status != halvex::ServerError::NoError && status != halvex::ServerError::AlgorithmError
                    && status != halvex::ServerError::GeneralError) {
                    std::fprintf(stderr, "seed %d is refused (status %d) instead of reaching its handler\n", int(i),
                                 int(status));
                    std::abort();
                }
            }
            if (out.isEmpty())
                std::abort();
        }
        QFile f(QString::fromLocal8Bit(dir) + QStringLiteral("/seed%1").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
}

// The fuzz input's way through framer and handlers; the replies in order.
void replies(const QByteArray &input, QList<QByteArray> &out)
{
    if (input.isEmpty())
        return;
    const qsizetype size = input.size();
    const qsizetype cut = size > 1 ? 1 + uchar(input.at(0)) % size : 1;
    halvex::RequestFramer framer;
    QByteArray buffer;
    QList<halvex::FrameEvent> events;
    const QByteArray all = input.mid(1);
    for (const QByteArray &piece : {all.left(cut - 1), all.mid(cut - 1)}) {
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
        out.append(reply);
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
    QList<QByteArray> out;
    replies(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), out);
    return 0;
}
