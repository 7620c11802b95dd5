#pragma once

#include "vdxcommon_global.h"

#include <QObject>

// Base of every persisted entity. This first cut only carries the missing-value
// marker shared with the measuring graphics; the archive operations follow.
class VDX_COMMON_EXPORT VDXModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The largest single-precision float, held as a double, marks a number that
    // was not measured. NaN counts as valid on purpose.
    static constexpr double kNullValue = 3.4028234663852886e38;
    Q_INVOKABLE static double nullValue() { return kNullValue; }
    Q_INVOKABLE static bool isValid(double value) { return value != kNullValue; }
};
