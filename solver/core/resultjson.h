#pragma once

#include "solverresult.h"

#include <QByteArray>
#include <QJsonObject>

namespace halvex {

// The reply form of a result record: an object with the 22 field keys, each
// 150-sample curve an array, a value that is not finite written as null.
QJsonObject resultToJsonObject(const SolverResult &result);
// The same object as indented JSON text, as every reply body is written.
QByteArray resultToJson(const SolverResult &result);
// True when the record reports success: errorCode is exactly 0.
bool resultSucceeded(const SolverResult &result);

} // namespace halvex
