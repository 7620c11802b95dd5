/*
 * Holds the steps that the record classes share: moving texts between queries and properties,
 * raising change signals, building list models, importing and counting. The property name is the
 * link, serving as placeholder, as property and as the way to the NOTIFY signal. A fill is
 * followed by emitChanged, since fillStrings keeps the signals back.
 */
#include "model/recordsupport.h"

#include "model/archiveaccess.h"
#include "model/vdxquerymodel.h"

#include <QDebug>
#include <QMetaProperty>

namespace vdx::records {

void bindStrings(QSqlQuery &query, const QObject *model, const QStringList &names)
{
    // The property "sex" is bound to ":sex", so the SQL must name its placeholders after the
    // properties.
    for (const QString &name : names)
        query.bindValue(QLatin1Char(':') + name, model->property(name.toLatin1().constData()).toString());
}

void fillStrings(QSqlQuery &query, QObject *model, const QStringList &names, int first)
{
    const QSignalBlocker blocker(model);
    for (int i = 0; i < names.size(); ++i) {
        // With first = 3, the second name reads column 4. NULL becomes a null string.
        const QVariant v = query.value(first + i);
        model->setProperty(names.at(i).toLatin1().constData(), v.isNull() ? QString() : v.toString());
    }
}

void emitChanged(QObject *model, const QStringList &names)
{
    const QMetaObject *meta = model->metaObject();
    for (const QString &name : names) {
        // An unknown name gives an invalid property, which has no signal and is skipped.
        const QMetaProperty p = meta->property(meta->indexOfProperty(name.toLatin1().constData()));
        // A direct call runs directly connected handlers before the next signal is raised.
        if (p.hasNotifySignal())
            p.notifySignal().invoke(model, Qt::DirectConnection);
    }
}

VDXQueryModel *dataModel(QObject *parent, const QString &baseQuery)
{
    auto *model = new VDXQueryModel(parent);
    if (!model->setBaseQuery(baseQuery)) {
        delete model;
        return nullptr;
    }
    return model;
}

bool importRecord(VDXModel *model, int found, const QString &className, const QString &what)
{
    // Set before save, so that the model does not carry an id from elsewhere into the insert.
    model->setProperty("id", found);
    if (found != -1) {
        qDebug().noquote() << QStringLiteral("%1::import: %2 already in db with id").arg(className, what) << found;
        return true;
    }
    qDebug().noquote() << QStringLiteral("%1::import: %2 not found in db, creating one").arg(className, what);
    return model->save(false);
}

int readCount(const QString &sql, int id, const QString &context)
{
    if (!archive::mayRead())
        return -1;
    return archive::scalarInt(sql, {{":id", id}}, context);
}

int idByName(const QString &sql, const QString &name, const QString &context)
{
    return archive::firstId(sql, {{":name", name}}, context);
}

} // namespace vdx::records
