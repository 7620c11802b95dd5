#pragma once

#include "vdxcommon_global.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QIODevice;

// Reader of flat XML property lists: key elements each followed by one
// "string", "real" or "integer" value element.
namespace VDXPLIST {

VDX_COMMON_EXPORT QHash<QString, QVariant> readPlist(const QString &path);
VDX_COMMON_EXPORT QHash<QString, QVariant> parsePlist(QIODevice &device);

} // namespace VDXPLIST
