#pragma once

#include "video/videoutilities.h"

#include <QtQml/qqmlregistration.h>

// VideoUtilities as the one type of its QML module. The declaration lives
// here rather than in the class: a declared class has moc describe every
// argument of its slots as a complete type, and two of them hand their lists
// back through references.
struct VideoUtilitiesQmlType
{
    Q_GADGET
    QML_FOREIGN(VideoUtilities)
    QML_NAMED_ELEMENT(VideoUtilities)
};
