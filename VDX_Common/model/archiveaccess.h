#pragma once

#include "vdxcommon_global.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

class QSqlQuery;

// Small helpers shared by the entities and lists: the logged operator's
// archive rights, and one-statement operations whose values are all bound.
namespace vdx::archive {

// The logged operator's read-archives and write-archives rights.
VDX_COMMON_EXPORT bool mayRead();
VDX_COMMON_EXPORT bool mayWrite();
// The write-archives right for `operation`; a refusal is logged, naming it.
VDX_COMMON_EXPORT bool mayWrite(const QString &operation);

// A row id read from the archive: NULL, a missing value or anything that is
// no integer is -1, never 0.
VDX_COMMON_EXPORT int idFromVariant(const QVariant &value);

using Bindings = std::initializer_list<std::pair<const char *, QVariant>>;

// Prepares `sql`, binds each pair by name and executes it; a failure is
// reported under `context` and answers false.
VDX_COMMON_EXPORT bool run(QSqlQuery &query, const QString &sql, Bindings values, const QString &context);

// The first row's first column as an integer: -1 when the statement fails,
// gives no row or its value is no integer.
VDX_COMMON_EXPORT int scalarInt(const QString &sql, Bindings values, const QString &context);

// The first row's first column as an id (idFromVariant), -1 without a row.
VDX_COMMON_EXPORT int firstId(const QString &sql, Bindings values, const QString &context);

// The number of rows the statement changed, or -1 when it failed.
VDX_COMMON_EXPORT int changedRows(const QString &sql, Bindings values, const QString &context);

} // namespace vdx::archive
