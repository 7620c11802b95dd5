#pragma once

// Shared pieces of the record entities (not installed for other users).

#include "model/vdxmodel.h"

#include <QSqlQuery>
#include <QStringList>

class VDXQueryModel;

namespace vdx::records {

// Binds each listed string property to ":" + its name; `model` is read
// through its properties.
void bindStrings(QSqlQuery &query, const QObject *model, const QStringList &names);
// Writes the select's columns from `first` on into the listed properties
// without their signals (the caller emits them after the fill).
void fillStrings(QSqlQuery &query, QObject *model, const QStringList &names, int first);
// Emits the NOTIFY signal of every listed property.
void emitChanged(QObject *model, const QStringList &names);
// A new list model over `baseQuery`, or null when it cannot run.
VDXQueryModel *dataModel(QObject *parent, const QString &baseQuery);
// The find-or-create import of a record: `found` is the stored row's id or
// -1; `save` inserts the imported record.
bool importRecord(VDXModel *model, int found, const QString &className, const QString &what);
// A record count that needs the read-archives right.
int readCount(const QString &sql, int id, const QString &context);
// The first id of `sql` with `:name` bound to `name`, or -1.
int idByName(const QString &sql, const QString &name, const QString &context);

} // namespace vdx::records
