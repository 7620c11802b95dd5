#include "schema.h"

#include "diagnostics.h"

#include <QJsonArray>
#include <QJsonObject>

namespace halvex {

namespace {
bool fail(const QString &detail)
{
    writeDiagnostic(QStringLiteral("received an ill formed json: ") + detail);
    return false;
}
} // namespace

bool checkJsonSchema(const QJsonDocument &doc, const JsonSchema &schema)
{
    if (doc.isEmpty() || !doc.isObject()) {
        writeDiagnostic(QStringLiteral("received an ill formed json."));
        return false;
    }
    const QJsonObject root = doc.object();
    for (const JsonFieldSpec &f : schema) {
        const QJsonValue v = root.value(f.name);
        if (v.isUndefined()) {
            if (!f.optional)
                return fail(f.name + QStringLiteral(" is missing."));
            continue;
        }
        if (v.type() != f.type)
            return fail(f.name + QStringLiteral(" has the wrong data type."));
        if (f.type != QJsonValue::Array)
            continue;
        const QJsonArray a = v.toArray();
        if (a.isEmpty() || (f.size != -1 && a.size() != f.size))
            return fail(QStringLiteral("The array ") + f.name + QStringLiteral(" has the wrong size."));
        if (!f.sameSizeAs.isEmpty()) {
            const QJsonValue other = root.value(f.sameSizeAs);
            if (!other.isArray() || other.toArray().size() != a.size())
                return fail(QStringLiteral("The array ") + f.name + QStringLiteral(" does not have the same size as ")
                            + f.sameSizeAs + QLatin1Char('.'));
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QJsonValue::Type t = a.at(i).type();
            if (t != f.elementType && !(f.nullableElements && t == QJsonValue::Null))
                return fail(QStringLiteral("The element ") + QString::number(i) + QStringLiteral(" in the array ")
                            + f.name + QStringLiteral(" has the wrong data type."));
        }
    }
    return true;
}

} // namespace halvex
