#pragma once

// What a killed run of the plug-in base can leave behind, as the start
// recognises it before removing it: an export's folder beside its
// destination, and a creation's medium under its temporary name in the
// study's storage folder.

#include "vdxcommon_global.h"

namespace storage {
class LeftoverKind;
}

namespace vdx {

namespace exchange {
const storage::LeftoverKind &stagingFolders();
} // namespace exchange

namespace creation {
const storage::LeftoverKind &partialMedia();
} // namespace creation

// Registers both with the storage functions; once, at start-up, before the
// archive opens (whose opening removes what earlier runs left).
VDX_COMMON_EXPORT void registerLeftoverKinds();

} // namespace vdx
