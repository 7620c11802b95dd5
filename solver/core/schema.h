#pragma once

#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace halvex {

// One entry of a request schema; entries are checked in list order and the
// first failing one decides the diagnostic line.
struct JsonFieldSpec
{
    QString name;
    QString sameSizeAs; // array this one must match in length, or empty
    int size = -1;      // exact array length, -1 for any
    QJsonValue::Type type = QJsonValue::Double;
    QJsonValue::Type elementType = QJsonValue::Double;
    bool optional = false;
    bool nullableElements = false;
};

using JsonSchema = QList<JsonFieldSpec>;

// True when the document satisfies every entry; otherwise false after one
// "received an ill formed json" line on the standard error stream.
bool checkJsonSchema(const QJsonDocument &doc, const JsonSchema &schema);

} // namespace halvex
