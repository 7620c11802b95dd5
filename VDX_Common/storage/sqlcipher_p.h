#pragma once

// Internal to the SQLCipher driver and its result.

#include <QMetaType>
#include <QString>

struct sqlite3;

namespace storage::detail {

// The connection's last error text; empty without a connection.
QString sqliteMessage(sqlite3 *db);
// The value type of a column declared as `declared`.
QMetaType metaTypeForDeclared(const QString &declared);

} // namespace storage::detail
