#pragma once

#include "graphics/graphicsmetatypes.h"
#include "../model/streamonlyentity.h"

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QVariant>

// An entity holding every kind of value the entities and documents store:
// numbers, texts, dates, points, lines, outlines, open lists and variants and
// the two series, with one property added in a later version.
class FuzzEntity : public StreamOnlyEntity
{
    Q_OBJECT
    Q_PROPERTY(QString label MEMBER m_label)
    Q_PROPERTY(double value MEMBER m_value)
    Q_PROPERTY(quint32 flags MEMBER m_flags)
    Q_PROPERTY(bool enabled MEMBER m_enabled)
    Q_PROPERTY(QDateTime when MEMBER m_when)
    Q_PROPERTY(QPointF point MEMBER m_point)
    Q_PROPERTY(QLineF line MEMBER m_line)
    Q_PROPERTY(QPolygonF outline MEMBER m_outline)
    Q_PROPERTY(QVariantList items MEMBER m_items)
    Q_PROPERTY(QVariant picture MEMBER m_picture)
    Q_PROPERTY(TimedList timed READ timed WRITE setTimed)
    Q_PROPERTY(VDXGraphValues graph READ graph WRITE setGraph)
    Q_PROPERTY(int later MEMBER m_later REVISION 2)
    Q_PROPERTY(int owner_id MEMBER m_ownerId FINAL)

public:
    static constexpr quint32 kMagic = 0xF0220001;
    using StreamOnlyEntity::StreamOnlyEntity;
    using VDXModel::deserialize;

    quint32 getClassMagic() const override { return kMagic; }
    quint32 getClassVersion() const override { return 2; }

    // As the documents declare their series: read by reference.
    TimedList &timed() { return m_timed; }
    void setTimed(TimedList v) { m_timed = v; }
    VDXGraphValues &graph() { return m_graph; }
    void setGraph(VDXGraphValues v) { m_graph = v; }

    QString m_label;
    double m_value = 0;
    quint32 m_flags = 0;
    bool m_enabled = false;
    QDateTime m_when;
    QPointF m_point;
    QLineF m_line;
    QPolygonF m_outline;
    QVariantList m_items;
    QVariant m_picture;
    TimedList m_timed;
    VDXGraphValues m_graph;
    int m_later = 0;
    int m_ownerId = 0;
};
