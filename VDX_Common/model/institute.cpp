#include "model/institute.h"

#include "model/archiveaccess.h"
#include "model/recordsupport.h"
#include "model/storedvalue.h"

#include <QMetaProperty>

using namespace vdx;

namespace {

const QStringList &columns()
{
    static const QStringList c{QStringLiteral("name"),
                               QStringLiteral("address_street"),
                               QStringLiteral("address_number"),
                               QStringLiteral("address_city"),
                               QStringLiteral("address_zip"),
                               QStringLiteral("address_region"),
                               QStringLiteral("address_country"),
                               QStringLiteral("telephone_number"),
                               QStringLiteral("fax_number"),
                               QStringLiteral("email")};
    return c;
}

} // namespace

Institute::Institute(QObject *parent) : VDXModel(parent) {}

const QString Institute::getInsertQuery() const
{
    const QStringList all = QStringList{QStringLiteral("id_vdx")} + columns()
                            + QStringList{QStringLiteral("creation_date"), QStringLiteral("modification_date")};
    return QStringLiteral("INSERT INTO institutes (%1) VALUES (:%2)")
        .arg(all.join(QLatin1String(", ")), all.join(QLatin1String(", :")));
}

const QString Institute::getUpdateQuery() const
{
    QStringList sets;
    for (const QString &c :
         columns() + QStringList{QStringLiteral("creation_date"), QStringLiteral("modification_date")})
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE institutes SET %1 WHERE id = :id").arg(sets.join(QLatin1String(", ")));
}

const QString Institute::getSelectQuery() const
{
    return QStringLiteral("SELECT id_vdx, creation_date, modification_date, %1 FROM institutes WHERE id = :id")
        .arg(columns().join(QLatin1String(", ")));
}

const QString Institute::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM institutes WHERE id = :id");
}

void Institute::bindObjectValues(QSqlQuery &q) const
{
    records::bindStrings(q, this, columns());
}

void Institute::fillObjectValues(QSqlQuery &q)
{
    records::fillStrings(q, this, columns(), 3);
    records::emitChanged(this, columns());
}

bool Institute::save(bool preserveDates)
{
    return archive::mayWrite() && VDXModel::save(preserveDates);
}

bool Institute::saveImage(QUrl url)
{
    return archive::mayWrite() && VDXModel::saveImage(url);
}

int Institute::countStudies() const
{
    return records::readCount(QStringLiteral("SELECT COUNT(*) FROM studies WHERE institute_id = :id"), id(),
                              QStringLiteral("Institute::countStudies()"));
}

int Institute::searchByName(const QString &institute_name)
{
    return records::idByName(QStringLiteral("SELECT id FROM institutes WHERE name = :name"), institute_name,
                             QStringLiteral("Institute::search()"));
}

int Institute::search(const Institute *institute)
{
    return searchByName(institute->m_name);
}

bool Institute::import()
{
    return records::importRecord(this, search(this), QStringLiteral("Institute"), QStringLiteral("institute"));
}

VDXQueryModel *Institute::getDataModel(QObject *parent)
{
    return records::dataModel(parent, QStringLiteral("SELECT * from institutes"));
}

bool Institute::importVersion(QDataStream &in, int storedVersion)
{
    if (storedVersion != 1)
        return false;
    const QMetaObject *meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || qstrcmp(p.name(), "id_vdx") == 0)
            continue;
        QVariant value;
        if (!vdx::readOlderValue(in, value, *meta, p.name()))
            return false;
        p.write(this, value);
    }
    return true;
}
