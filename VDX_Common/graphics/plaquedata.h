/*
 * Declares a plain value type for one plaque, with public fields, stream operators and a meta-type
 * declaration that lets it travel inside a QVariant. Numeric fields start at zero and the outline
 * and border name start empty, so a default plaque is fully defined.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QDebug>
#include <QMetaType>
#include <QPolygonF>
#include <QString>

// One plaque as documents store it: where it sits on its border, its outline
// and its results.
class VDX_COMMON_EXPORT PlaqueData
{
public:
    // First value of each record; the reader refuses a stream that does not start with it.
    static constexpr qint32 kMagic = 123457089;
    static constexpr qint32 kVersion = 1;

    PlaqueData();
    PlaqueData(const PlaqueData &other);
    PlaqueData &operator=(const PlaqueData &other);
    ~PlaqueData();

    float t0 = 0.0f;
    float t1 = 0.0f;
    QPolygonF polygon;
    QString border;
    double area = 0.0;
    double perimeter = 0.0;
    double mean = 0.0;
    double stddev = 0.0;
    double skewness = 0.0;
    double kurtosis = 0.0;
    double stenosi = 0.0;
    double stenosi_circ = 0.0;
};

Q_DECLARE_METATYPE(PlaqueData)

VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const PlaqueData &p);
VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, PlaqueData &p);
VDX_COMMON_EXPORT QDebug operator<<(QDebug dbg, const PlaqueData &p);
