/*
 * Works on documents through Qt's meta-object system instead of naming their members.
 * ownStoredProperties picks the properties, fillAll writes a sampleValue with a running seed into
 * them, and differences reads the same list from two objects and compares the pairs with
 * sameValue. olderExchangeStream goes its own way: it walks the whole property table, inherited
 * entries included, and writes variants behind a header. Declaration order matters in both paths,
 * because it decides the seeds as well as the stream layout.
 */
#pragma once

// Test helpers for the carotid documents: every stored property set to a
// value of its own, properties compared value by value, and a writer of
// older exchange streams.

#include "graphics/graphicsmetatypes.h"
#include "graphics/plaquedata.h"
#include "graphics/rectext.h"
#include "model/studydocument.h"

#include <QLineF>
#include <QMetaProperty>
#include <QPolygonF>
#include <QSet>

namespace vdxtest {

inline VDXGraphValues series(const QList<double> &samples, double fps = 25.0)
{
    VDXGraphValues s;
    s.setFps(fps);
    for (double v : samples)
        s.append(v);
    return s;
}

// The interval, polygon and border are fixed, and stenosi and stenosi_circ stay as PlaqueData
// constructs them, so two plaques built here differ only through the six arguments.
inline PlaqueData plaque(double area, double perimeter, double mean, double stddev, double skewness, double kurtosis)
{
    PlaqueData p;
    p.t0 = 0.25f;
    p.t1 = 0.75f;
    p.polygon = QPolygonF({QPointF(1, 2), QPointF(3, 4), QPointF(5, 1)});
    p.border = QStringLiteral("border0");
    p.area = area;
    p.perimeter = perimeter;
    p.mean = mean;
    p.stddev = stddev;
    p.skewness = skewness;
    p.kurtosis = kurtosis;
    return p;
}

// A value of the property's type that differs from every start value and,
// through `seed`, from the other properties.
inline QVariant sampleValue(const QMetaProperty &p, int seed)
{
    const QByteArray type = p.typeName();
    // Seed 1 gives 2.25 and seed 2 gives 3.25. Such quarters are exact in binary, so they can be
    // compared without a tolerance.
    const double d = 1.25 + seed;
    if (type == "double")
        return d;
    if (type == "int")
        return 7 + seed;
    if (type == "bool")
        return true;
    if (type == "QString")
        return QStringLiteral("text %1").arg(seed);
    if (type == "QPointF")
        return QPointF(d, -d);
    if (type == "QLineF")
        return QLineF(QPointF(d, 1), QPointF(2, d));
    if (type == "QPolygonF")
        return QVariant::fromValue(QPolygonF({QPointF(d, 0), QPointF(0, d), QPointF(d, d)}));
    if (type == "RectExt") {
        RectExt r(d, 2, 30, 40, 5);
        r.points = {QPointF(1, 1), QPointF(d, 2)};
        return QVariant::fromValue(r);
    }
    // The null in the middle checks that a gap in a series survives storage, and 50 fps differs
    // from the default rate of series().
    if (type == "VDXGraphValues")
        return QVariant::fromValue(series({d, VDXModel::nullValue(), d + 1}, 50.0));
    if (type == "TimedList") {
        TimedList l;
        l.setFps(50.0);
        l.append(QVariantList{QPointF(d, 1)});
        l.append(QVariant());
        return QVariant::fromValue(l);
    }
    // A list property does not reveal its element type, so plaques is recognised by name. Other
    // lists get a nested list shaped like a pulse (three numbers and a flag) and a point, which
    // makes sameValue recurse.
    if (type == "QVariantList") {
        if (qstrcmp(p.name(), "plaques") == 0)
            return QVariantList{QVariant::fromValue(plaque(d, 2, 3, 4, 5, 6)),
                                QVariant::fromValue(plaque(1, d, 0, 0, 0, 0))};
        return QVariantList{QVariantList{d, d + 1.0, d + 2.0, true}, QVariant(QPointF(d, 2))};
    }
    if (type == "QVariant")
        return QVariant(QImage());
    return QVariant();
}

// Stored, writable properties of the document class itself (not its bases).
inline QList<QMetaProperty> ownStoredProperties(const QObject &doc)
{
    QList<QMetaProperty> list;
    const QMetaObject *meta = doc.metaObject();
    // Property indices run from the base class to the derived class, so starting at
    // StudyDocument's count skips what it declares or inherits. The object must therefore derive
    // from StudyDocument.
    for (int i = StudyDocument::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isStored() && !p.isFinal() && p.isWritable())
            list << p;
    }
    return list;
}

inline void fillAll(QObject &doc)
{
    int seed = 0;
    // The seed grows in property order, so two documents of one class get identical values.
    for (const QMetaProperty &p : ownStoredProperties(doc))
        p.write(&doc, sampleValue(p, ++seed));
}

inline bool samePlaque(const PlaqueData &a, const PlaqueData &b)
{
    return a.t0 == b.t0 && a.t1 == b.t1 && a.polygon == b.polygon && a.border == b.border && a.area == b.area
           && a.perimeter == b.perimeter && a.mean == b.mean && a.stddev == b.stddev && a.skewness == b.skewness
           && a.kurtosis == b.kurtosis && a.stenosi == b.stenosi && a.stenosi_circ == b.stenosi_circ;
}

inline bool sameValue(const QVariant &a, const QVariant &b)
{
    // Without this check a QVariant comparison could convert between types, and an int read back
    // as a double would pass as equal.
    if (a.metaType() != b.metaType())
        return false;
    // The custom types are unwrapped and compared by hand because QVariant's own == needs an
    // equality operator on the type and reports false without one.
    if (a.metaType() == QMetaType::fromType<VDXGraphValues>())
        return !(a.value<VDXGraphValues>() != b.value<VDXGraphValues>());
    if (a.metaType() == QMetaType::fromType<TimedList>())
        return !(a.value<TimedList>() != b.value<TimedList>());
    if (a.metaType() == QMetaType::fromType<PlaqueData>())
        return samePlaque(a.value<PlaqueData>(), b.value<PlaqueData>());
    if (a.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!sameValue(la.at(i), lb.at(i)))
                return false;
        return true;
    }
    return a == b;
}

// The names of the properties whose values differ.
inline QStringList differences(const QObject &a, const QObject &b)
{
    QStringList names;
    // The property list comes from the first object and is read on both, so both must be of the
    // same class.
    for (const QMetaProperty &p : ownStoredProperties(a))
        if (!sameValue(p.read(&a), p.read(&b)))
            names << QLatin1String(p.name());
    return names;
}

// An exchange stream of an older version: magic, version, then one variant
// per stored property of `source` in meta-object order except `absent`.
inline QByteArray olderExchangeStream(const QObject &source, quint32 magic, quint32 version,
                                      const QSet<QByteArray> &absent, QDataStream::Version format)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << magic << version;
    out.setVersion(format);
    const QMetaObject *meta = source.metaObject();
    // Starting at 0 includes the inherited properties such as notes. A name in `absent` must match
    // exactly, otherwise the property is still written and shifts what a reader finds after it.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isStored() && !absent.contains(p.name()))
            out << p.read(&source);
    }
    return bytes;
}

} // namespace vdxtest
