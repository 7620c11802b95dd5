/*
 * Compares, stores and prints the geometry record of a region. The stream form is a magic number,
 * a version and then type, position, size, rotation and points, read back in the order written.
 * The type is made known to the stored-value reader by a static initialiser at load time.
 */
#include "rectext.h"

#include "streamutil.h"

#include <cmath>

namespace {
// ROI records travel inside document variants: their reader is bounded.
[[maybe_unused]] const bool kAccepted = (vdx::acceptStoredType(QMetaType::fromType<RectExt>()), true);
} // namespace

RectExt::RectExt() = default;

RectExt::RectExt(double x, double y, double w, double h, double rot) : pos(x, y), size(w, h), rotation(rot) {}

RectExt::RectExt(const RectExt &other) = default;
RectExt &RectExt::operator=(const RectExt &other) = default;
RectExt::~RectExt() = default;

bool RectExt::operator!=(const RectExt &other) const
{
    // Rotation alone has an explicit tolerance: 30 and 30.000005 count as equal, 30 and 30.001 do
    // not.
    const bool equal = type == other.type && pos == other.pos && size == other.size
                       && std::abs(rotation - other.rotation) <= 1e-5 && points == other.points;
    return !equal;
}

QDataStream &operator<<(QDataStream &out, const RectExt &r)
{
    // The cast fixes the type at 32 bits in the stream, matching the qint32 the reader uses.
    out << RectExt::kMagic << RectExt::kVersion << qint32(r.type) << r.pos << r.size << r.rotation << r.points;
    return out;
}

QDataStream &operator>>(QDataStream &in, RectExt &r)
{
    qint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    // A foreign record stops here with the stream marked corrupt and r unchanged.
    if (magic != RectExt::kMagic) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    qint32 type = 0;
    in >> type >> r.pos >> r.size >> r.rotation;
    r.type = type;
    vdx::readList(in, r.points);
    return in;
}

QDebug operator<<(QDebug dbg, const RectExt &r)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "RectExt - pos:[" << r.pos << "] size:[" << r.size << "] rot:[" << r.rotation << "]"
                  << "polygon points" << r.points;
    return dbg;
}
