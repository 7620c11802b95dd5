// libFuzzer target: arbitrary bytes as a damaged or crafted document stream
// or exchange file, through the entity-stream reader, the exchange reader
// (current and older versions), the strict reader and the reader of older
// records (values of any type, one after the other), with every kind of
// stored value the entities hold.
#include "fuzzentity.h"
#include "../model/hostilerecords.h"

#include "model/storedvalue.h"

#include "graphics/plaquedata.h"
#include "graphics/rectext.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaProperty>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void fill(FuzzEntity &e)
{
    e.setObjectName(QStringLiteral("doc"));
    e.m_label = QStringLiteral("Ünï");
    e.m_value = 2.5;
    e.m_flags = 7;
    e.m_enabled = true;
    e.m_when = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    e.m_point = QPointF(1, 2);
    e.m_line = QLineF(1, 2, 3, 4);
    e.m_outline = QPolygonF({QPointF(1, 1), QPointF(2, 3), QPointF(4, 1)});
    PlaqueData plaque;
    plaque.polygon = e.m_outline;
    plaque.border = QStringLiteral("border_0");
    RectExt roi;
    roi.points = {QPointF(1, 2)};
    e.m_items = {1,
                 QStringLiteral("two"),
                 QVariant::fromValue(plaque),
                 QVariant::fromValue(roi),
                 QVariantMap{{"k", QVariantList{QColor(1, 2, 3), QByteArray("b"), QStringList{"s"}}}},
                 QVariantHash{{"h", QRectF(1, 2, 3, 4)}}};
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    e.m_picture = image;
    e.m_timed.append(QVariant(1.5));
    e.m_graph.append(2.5);
    e.m_later = 3;
}

// The first input byte picks the reader and the stream format.
enum Mode { EntityStream, Exchange, Strict, Older, ModeCount };

// The most values one input of the older-record mode reads.
constexpr int kMaxOlderValues = 64;

QByteArray seed(Mode mode, bool older)
{
    FuzzEntity e;
    fill(e);
    QByteArray bytes(1, char(mode + ModeCount * int(older)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::Append);
    QDataStream out(&buffer);
    out.setVersion(older ? QDataStream::Qt_5_12 : QDataStream::Qt_6_0);
    if (mode == Exchange) {
        VDXModel::exportObject(out, &e);
    } else if (mode == Older) {
        // What the older records hold: plain values one after the other.
        out << QVariant(QString()) << QVariant(7) << QVariant(e.m_when) << QVariant(e.m_label)
            << QVariant(QDate(1970, 2, 3)) << QVariant::fromValue(e.m_outline);
    } else if (older) {
        // An older version: the properties up to that version, older format.
        out << FuzzEntity::kMagic << quint32(1);
        const QMetaObject *meta = e.metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.isStored() && !p.isFinal() && p.revision() == 0)
                out << p.read(&e);
        }
    } else {
        out << e;
    }
    return bytes;
}

// The hostile records an exchange folder may carry, behind the byte that
// picks the mode (their magic and version are read as values there too).
QList<QByteArray> hostileSeeds()
{
    QList<QByteArray> out;
    for (const bool older : {false, true}) {
        const QDataStream::Version v = older ? QDataStream::Qt_5_12 : QDataStream::Qt_6_0;
        const QByteArray mode(1, char(Older + ModeCount * int(older)));
        out << mode + hostile::endlessPolygon(v) << mode + hostile::bitArrayOfLengthMinusOne(v)
            << QByteArray(1, char(Exchange + ModeCount * int(older)))
                   + hostile::olderRecord(FuzzEntity::kMagic, 1, hostile::endlessPolygon(v));
    }
    return out;
}

void writeSeeds()
{
    const QByteArray dir = qgetenv("VDX_FUZZ_SEEDS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QList<QByteArray> seeds;
    for (int mode = 0; mode < ModeCount; ++mode)
        for (const bool older : {false, true})
            seeds << seed(Mode(mode), older);
    seeds << hostileSeeds();
    for (qsizetype n = 0; n < seeds.size(); ++n) {
        QFile f(QString::fromLocal8Bit(dir) + QStringLiteral("/seed%1").arg(n));
        if (f.open(QIODevice::WriteOnly))
            f.write(seeds.at(n));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    writeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % ModeCount;
    const bool older = (data[0] / ModeCount) % 2 == 1;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(older ? QDataStream::Qt_5_12 : QDataStream::Qt_6_0);
    FuzzEntity e;
    switch (mode) {
    case EntityStream: in >> e; break;
    case Exchange: {
        quint32 magic = 0, version = 0;
        VDXModel::importObject(in, &e, magic, version);
        break;
    }
    case Strict: e.deserialize(in); break;
    default: {
        QVariant value;
        for (int i = 0; i < kMaxOlderValues && vdx::readOlderValue(in, value, FuzzEntity::staticMetaObject, "value");
             ++i) {
        }
        break;
    }
    }
    return 0;
}

// Compiled here, after the series' type declarations, not with the other moc files.
#include "moc_fuzzentity.cpp"
