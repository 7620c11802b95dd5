#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QVariant>

// Geometry of one region of interest as handed between the ROI items, the
// presets, the per-frame lists and the documents. Its stream layout is stored
// in documents and presets, so it never changes shape.
class VDX_COMMON_EXPORT RectExt
{
public:
    static constexpr qint32 kMagic = 123456789;
    static constexpr qint32 kVersion = 1;

    RectExt();
    RectExt(double x, double y, double w, double h, double rotation);
    RectExt(const RectExt &other);
    RectExt &operator=(const RectExt &other);
    ~RectExt();

    bool operator!=(const RectExt &other) const;
    bool operator==(const RectExt &other) const { return !(*this != other); }

    int type = 0;
    QPointF pos;
    QPointF size;
    double rotation = 0.0;
    QList<QVariant> points;
};

Q_DECLARE_METATYPE(RectExt)

VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const RectExt &r);
VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, RectExt &r);
VDX_COMMON_EXPORT QDebug operator<<(QDebug dbg, const RectExt &r);
