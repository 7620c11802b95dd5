/*
 * Writes and reads a plaque as a tagged binary record and prints it for debugging. The writer puts
 * a magic number and a version before the fields, and the reader takes them back in the same
 * order. A static initialiser passes the type to acceptStoredType() when the library loads, before
 * any document code runs.
 */
#include "plaquedata.h"

#include "model/storedvalue.h"

namespace {
// Plaque outlines travel inside document variants: their reader is bounded.
[[maybe_unused]] const bool kAccepted = (vdx::acceptStoredType(QMetaType::fromType<PlaqueData>()), true);
} // namespace

PlaqueData::PlaqueData() = default;
PlaqueData::PlaqueData(const PlaqueData &other) = default;
PlaqueData &PlaqueData::operator=(const PlaqueData &other) = default;
PlaqueData::~PlaqueData() = default;

QDataStream &operator<<(QDataStream &out, const PlaqueData &p)
{
    // The field order is the file format: the reader has no field names, so a change here must be
    // matched there and would misread records already stored.
    out << PlaqueData::kMagic << PlaqueData::kVersion << p.t0 << p.t1 << p.polygon << p.border << p.area << p.perimeter
        << p.mean << p.stddev << p.skewness << p.kurtosis << p.stenosi << p.stenosi_circ;
    return out;
}

QDataStream &operator>>(QDataStream &in, PlaqueData &p)
{
    qint32 magic = 0, version = 0;
    in >> magic >> version;
    // Checked before any field is read; on a mismatch the stream is marked corrupt and p keeps its
    // old value.
    if (magic != PlaqueData::kMagic) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // Read into a copy so a record cut short never leaves half a plaque behind.
    PlaqueData r;
    in >> r.t0 >> r.t1;
    vdx::readPolygon(in, r.polygon);
    vdx::readString(in, r.border);
    in >> r.area >> r.perimeter >> r.mean >> r.stddev >> r.skewness >> r.kurtosis >> r.stenosi >> r.stenosi_circ;
    if (in.status() == QDataStream::Ok)
        p = r;
    return in;
}

QDebug operator<<(QDebug dbg, const PlaqueData &p)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "PlaqueData - t0:[" << p.t0 << "] t1:[" << p.t1 << "] border:[" << p.border << "]"
                  << "polygon points" << p.polygon;
    return dbg;
}
