#include "storage/version.h"

namespace vdx {

QString softwareVersion()
{
    return QStringLiteral(VDX_SOFTWARE_VERSION);
}

} // namespace vdx
