#pragma once

// Internal to the storage functions; not part of the library's interface.

#include <QDir>
#include <QSqlDatabase>
#include <QString>

namespace storage {

QDir &logDirHandle();

// The pass phrase of the open archive, or the installation's one when no
// archive is open.
QString currentPassphrase();

// Opens `connectionName` on `path` with the pass phrase applied. `mayCreate`
// false refuses to make a missing file. False (with `error`) on failure; the
// connection is then already removed.
bool openKeyedConnection(const QString &connectionName, const QString &path, bool mayCreate,
                         QString *error);
void removeConnection(const QString &connectionName);

// Runs a statement script: split at ";", each non-empty piece prepared and
// executed in order, stopping at the first failure (logged with `context`).
// `opened` tells whether the resource could be read at all.
// Book-keeping of the start-up sequence: the pass phrase in force, and the
// archive opened as "vdxdb" on the calling thread.
void setArchivePassphrase(const QString &passphrase);
void markArchiveOpen(const QString &path, const QString &passphrase);

bool runScript(QSqlDatabase &db, const QString &resource, const QString &context, bool *opened);

} // namespace storage
