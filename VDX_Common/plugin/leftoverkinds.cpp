#include "plugin/leftoverkinds.h"

#include "storage/pendingwrites.h"

namespace vdx {

void registerLeftoverKinds()
{
    storage::addLeftoverKind(&exchange::stagingFolders());
    storage::addLeftoverKind(&creation::partialMedia());
}

} // namespace vdx
