#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// The failed support-reset tries of each operator. The count is kept by the
// settings layer (it lives in the installation's advanced settings, beside
// the archive), which registers its reader and writer when the library is
// loaded. While none is registered no try can be recorded, and a reset that
// cannot record its try is refused.
using FailedResetTriesReader = int (*)(int operatorId);
using FailedResetTriesWriter = bool (*)(int operatorId, int tries);

VDX_COMMON_EXPORT void setFailedResetTriesStore(FailedResetTriesReader reader, FailedResetTriesWriter writer);

// The recorded count; 0 when none is recorded.
VDX_COMMON_EXPORT int failedResetTries(int operatorId);
// Records the count (0 clears it); false when it could not be recorded.
VDX_COMMON_EXPORT bool setFailedResetTries(int operatorId, int tries);

} // namespace vdx
