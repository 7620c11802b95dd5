#pragma once

#include "vdxcommon_global.h"

#include <QString>

// The archive's pass phrase is a setting of the installation: made at random at
// the first start and kept owner-only in the data root, or supplied by the
// environment variable VDX_ARCHIVE_PASSPHRASE for managed installations.
namespace storage {

// "<data root>/archive.key".
VDX_COMMON_EXPORT QString passphraseFilePath();

// The pass phrase to use. When neither the environment nor the key file holds
// one, a new one is made and stored, but only if `mayCreate` (no archive and
// no backup of one exists yet): an existing archive must never be met with a
// new key, which would make it look damaged. An empty or unreadable key file
// is replaced under the same condition and is an error otherwise. Empty with
// `error` set on failure.
VDX_COMMON_EXPORT QString resolvePassphrase(bool mayCreate, QString *error = nullptr);

// Where the pass phrase in force comes from, for messages: the environment
// variable or the key file.
VDX_COMMON_EXPORT QString passphraseSource();

// "PRAGMA key = '...';" with the pass phrase as a properly quoted SQL literal,
// so no character of it can change the statement.
VDX_COMMON_EXPORT QString keyStatement(const QString &passphrase);

} // namespace storage
