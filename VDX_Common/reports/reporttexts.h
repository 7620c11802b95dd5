#pragma once

#include "vdxcommon_global.h"

#include <QString>
#include <QStringList>

namespace vdx::report {

// The parts that are not empty (after trimming), joined by `separator`: an
// address without a street or a zip code reads "Bergstadt", never
// ", Bergstadt" or "/ - /". Nested calls build lines of several separators.
VDX_COMMON_EXPORT QString joinPresent(const QStringList &parts, const QString &separator);

} // namespace vdx::report
