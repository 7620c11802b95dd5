#include "resultjson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace halvex {

namespace {

struct Field
{
    const char *key;
    int index;
    int count;
};

constexpr Field kFields[] = {
    {"hr", ResultIndex::Hr, 1},
    {"sv", ResultIndex::Sv, 1},
    {"ca", ResultIndex::Ca, 1},
    {"rp", ResultIndex::Rp, 1},
    {"aix", ResultIndex::Aix, 1},
    {"cDBP", ResultIndex::CDBP, 1},
    {"cSBP", ResultIndex::CSBP, 1},
    {"iBP", ResultIndex::IBP, 1},
    {"tCSBP", ResultIndex::TCSBP, 1},
    {"tIBP", ResultIndex::TIBP, 1},
    {"cCurve", ResultIndex::CCurve, kCurveLength},
    {"errorCode", ResultIndex::ErrorCode, 1},
    {"quality", ResultIndex::Quality, 1},
    {"refMag", ResultIndex::RefMag, 1},
    {"cForwardWave", ResultIndex::CForwardWave, kCurveLength},
    {"tmaxpf", ResultIndex::TMaxPf, 1},
    {"tmaxpb", ResultIndex::TMaxPb, 1},
    {"tbeginpb", ResultIndex::TBeginPb, 1},
    {"pf_amp", ResultIndex::PfAmp, 1},
    {"pb_amp", ResultIndex::PbAmp, 1},
    {"pwv", ResultIndex::Pwv, 1},
    {"cCurveEnh", ResultIndex::CCurveEnh, kCurveLength},
};

// JSON has no NaN or infinity; such a value is sent as null, not as text.
QJsonValue number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject resultToJsonObject(const SolverResult &result)
{
    QJsonObject o;
    for (const Field &f : kFields) {
        if (f.count == 1) {
            o.insert(QLatin1String(f.key), number(result[f.index]));
            continue;
        }
        QJsonArray a;
        for (int i = 0; i < f.count; ++i)
            a.append(number(result[f.index + i]));
        o.insert(QLatin1String(f.key), a);
    }
    return o;
}

QByteArray resultToJson(const SolverResult &result)
{
    return QJsonDocument(resultToJsonObject(result)).toJson(QJsonDocument::Indented);
}

bool resultSucceeded(const SolverResult &result)
{
    return result[ResultIndex::ErrorCode] == 0.0;
}

} // namespace halvex
