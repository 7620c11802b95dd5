#pragma once

#include "model/vdxmodel.h"
#include "streamonlyentity.h"

#include <QPolygonF>
#include <QSqlQuery>
#include <QVariant>

// A small entity of the shape the real ones have: table columns, a property
// added in a later class version, the excluded "selected", a FINAL column
// property, an unstored one and extra data after the properties.
class SampleEntity : public VDXModel
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name RESET resetName)
    Q_PROPERTY(double value MEMBER m_value)
    Q_PROPERTY(int count MEMBER m_count REVISION 3)
    Q_PROPERTY(bool selected MEMBER m_selected)
    Q_PROPERTY(int owner_id MEMBER m_ownerId FINAL)
    Q_PROPERTY(QString transient MEMBER m_transient STORED false)

public:
    static constexpr quint32 kMagic = 0xA11CE001;
    using VDXModel::VDXModel;

    quint32 getClassMagic() const override { return kMagic; }
    quint32 getClassVersion() const override { return 3; }

    void resetName() { m_name = QStringLiteral("<reset>"); }

    QString m_name;
    double m_value = 0;
    int m_count = 0;
    bool m_selected = false;
    int m_ownerId = 0;
    QString m_transient;
    QByteArray m_extra;

    using VDXModel::getAvailableID;
    using VDXModel::idVdx;
    using VDXModel::deserialize;

protected:
    const QString getTable() const override { return QStringLiteral("samples"); }
    const QString getInsertQuery() const override
    {
        return QStringLiteral("INSERT INTO samples (id_vdx, name, creation_date, modification_date) "
                              "VALUES (:id_vdx, :name, :creation_date, :modification_date)");
    }
    const QString getUpdateQuery() const override
    {
        return QStringLiteral("UPDATE samples SET name = :name, creation_date = :creation_date, "
                              "modification_date = :modification_date WHERE id = :id");
    }
    const QString getSelectQuery() const override
    {
        return QStringLiteral("SELECT id_vdx, creation_date, modification_date, name FROM samples WHERE id = :id");
    }
    const QString getDeleteQuery() const override { return QStringLiteral("DELETE FROM samples WHERE id = :id"); }
    void bindObjectValues(QSqlQuery &query) const override { query.bindValue(QStringLiteral(":name"), m_name); }
    void fillObjectValues(QSqlQuery &query) override { m_name = query.value(3).toString(); }
    QDataStream &CustomSave(QDataStream &out) const override { return out << m_extra; }
    QDataStream &CustomLoad(QDataStream &in) override { return in >> m_extra; }
};

// Another class sharing the magic, one version behind.
class SampleSibling : public SampleEntity
{
    Q_OBJECT
public:
    using SampleEntity::SampleEntity;
    quint32 getClassVersion() const override { return 1; }
};

// Only a bool "selected" is left out of the entity stream; an int one is not.
class IntSelectedEntity : public StreamOnlyEntity
{
    Q_OBJECT
    Q_PROPERTY(int selected MEMBER m_selected)
public:
    using StreamOnlyEntity::StreamOnlyEntity;
    quint32 getClassMagic() const override { return 0xB0B0B0B0; }
    quint32 getClassVersion() const override { return 1; }
    int m_selected = 0;
};

// An entity holding the containers and open variants the documents hold.
class ShapeEntity : public StreamOnlyEntity
{
    Q_OBJECT
    Q_PROPERTY(QString label MEMBER m_label)
    Q_PROPERTY(QPolygonF outline MEMBER m_outline)
    Q_PROPERTY(QVariantList items MEMBER m_items)
    Q_PROPERTY(QVariant picture MEMBER m_picture)
    Q_PROPERTY(QDateTime when MEMBER m_when)
    Q_PROPERTY(int count MEMBER m_count)

public:
    static constexpr quint32 kMagic = 0x5A4E0001;
    using StreamOnlyEntity::StreamOnlyEntity;

    quint32 getClassMagic() const override { return kMagic; }
    quint32 getClassVersion() const override { return 2; }

    QString m_label;
    QPolygonF m_outline;
    QVariantList m_items;
    QVariant m_picture;
    QDateTime m_when;
    int m_count = 0;

    using VDXModel::deserialize;
};
