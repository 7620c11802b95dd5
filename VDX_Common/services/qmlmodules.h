#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Registers the library's QML modules, Velan, ROIs and VideoUtilities, all
// version 1.0, with every type their headers declare (QML_ELEMENT and its
// kin); the build reads the same declarations into the modules' type
// information under <bin>/qml, which the tools read. Once per process: the
// later calls do nothing, so that a stand-in a test registers after the
// first call keeps its place. The plug-ins add their document types to Velan
// themselves.
VDX_COMMON_EXPORT void registerQmlModules();

} // namespace vdx
