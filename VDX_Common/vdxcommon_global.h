#pragma once

#include <QtCore/qglobal.h>

#if defined(VDX_COMMON_LIBRARY)
#define VDX_COMMON_EXPORT Q_DECL_EXPORT
#else
#define VDX_COMMON_EXPORT Q_DECL_IMPORT
#endif
