#pragma once

#include "timedlist.h"
#include "vdxgraphvalues.h"

#include <QMetaType>

// The two series travel by value inside QVariants (document properties and
// their streams); every translation unit that names them as a property or a
// variant type includes this one declaration.
Q_DECLARE_METATYPE(VDXGraphValues)
Q_DECLARE_METATYPE(TimedList)
