#pragma once

#include "vdxcommon_global.h"

#include <QDir>
#include <QString>

// Names that come from outside (preset names, imported media names, stored
// records) become file names only through these checks, so that no such name
// reaches a file outside its folder.
namespace vdx {

// A single path component: not empty, not "." or "..", no separator (either
// kind) and no control character.
VDX_COMMON_EXPORT bool isSafeFileName(const QString &name);

// The absolute path of `name` inside `dir`, or an empty text when the name is
// not a safe single component or the cleaned path would lie outside `dir`.
VDX_COMMON_EXPORT QString childPath(const QDir &dir, const QString &name);

} // namespace vdx
