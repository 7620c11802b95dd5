#include "requests.h"

#include "analyses.h"
#include "diagnostics.h"
#include "protocol.h"
#include "resultjson.h"
#include "schema.h"
#include "settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>
#include <vector>

namespace halvex {

namespace {

JsonFieldSpec number(const char *name, bool optional = false)
{
    JsonFieldSpec f;
    f.name = QLatin1String(name);
    f.optional = optional;
    return f;
}

JsonFieldSpec array(const char *name, const char *sameSizeAs = "", int size = -1, bool nullable = false)
{
    JsonFieldSpec f;
    f.name = QLatin1String(name);
    f.sameSizeAs = QLatin1String(sameSizeAs);
    f.size = size;
    f.type = QJsonValue::Array;
    f.nullableElements = nullable;
    return f;
}

double optionalNumber(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() ? -1.0 : v.toDouble();
}

std::vector<double> readSamples(const QJsonArray &a)
{
    std::vector<double> out;
    out.reserve(size_t(a.size()));
    for (const QJsonValue &v : a)
        out.push_back(v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble());
    return out;
}

QByteArray finish(const SolverResult &result, qint8 &status)
{
    if (!resultSucceeded(result))
        status = ServerError::AlgorithmError;
    return resultToJson(result);
}

QByteArray replyToInfo(const QJsonDocument &doc)
{
    const QString format = doc.object().value(QLatin1String("format")).toString();
    JsonFieldSpec f;
    f.name = QStringLiteral("format");
    f.type = QJsonValue::String;
    if (!checkJsonSchema(doc, {f}) || (format != QLatin1String("json") && format != QLatin1String("image")))
        return buildReply(SolverRequestType::Info, ServerError::NoValidJson);
    if (format == QLatin1String("json"))
        return buildReply(SolverRequestType::Info, ServerError::NoError, deviceInfoJson());
    QFile image(QStringLiteral(":/file/version.png"));
    if (!image.open(QIODevice::ReadOnly)) {
        writeDiagnostic(QStringLiteral("can't load version png."));
        return buildReply(SolverRequestType::Info, ServerError::GeneralError);
    }
    return buildReply(SolverRequestType::Info, ServerError::NoError, image.readAll());
}

JsonSchema pressureSchema(int signalSize)
{
    return {number("sbp"),
            number("dbp"),
            number("map"),
            number("hr"),
            number("age"),
            number("sex"),
            number("height"),
            number("weight"),
            number("calibration"),
            number("huckDetection"),
            array("signal", "", signalSize)};
}

QByteArray runPressure(const QJsonDocument &doc, qint8 &status, int signalSize, const QByteArray &key)
{
    const QJsonObject o = doc.object();
    const std::vector<double> signal = readSamples(o.value(QLatin1String("signal")).toArray());
    auto d = [&o](const char *k) { return o.value(QLatin1String(k)).toDouble(); };
    auto i = [&o](const char *k) { return o.value(QLatin1String(k)).toInt(); };
    const bool scrambled = !key.isEmpty();
    SolverResult result;
    pressureAnalysis(d("sbp"), d("dbp"), signal.data(), signalSize, d("hr"), d("age"), i("sex"), d("height"),
                     d("weight"), i("calibration"), i("huckDetection"), d("map"), &result, scrambled,
                     scrambled ? reinterpret_cast<const uint8_t *>(key.constData()) : nullptr);
    return finish(result, status);
}

} // namespace

QByteArray deviceInfoJson()
{
    return QJsonDocument(settings::deviceInfo()).toJson(QJsonDocument::Indented);
}

QByteArray handleDiameterRequest(const QJsonDocument &doc, qint8 &status)
{
    const JsonSchema schema{number("sbp", true),
                            number("dbp", true),
                            number("map", true),
                            number("age"),
                            number("sex"),
                            number("height", true),
                            number("weight", true),
                            number("calibration"),
                            number("bpLocation"),
                            array("diameterWave", "", -1, true),
                            array("tDiameterWave", "diameterWave", -1, true)};
    if (!checkJsonSchema(doc, schema)) {
        status = ServerError::NoValidJson;
        return {};
    }
    const QJsonObject o = doc.object();
    const std::vector<double> wave = readSamples(o.value(QLatin1String("diameterWave")).toArray());
    const std::vector<double> times = readSamples(o.value(QLatin1String("tDiameterWave")).toArray());
    auto i = [&o](const char *k) { return double(o.value(QLatin1String(k)).toInt()); };
    SolverResult result;
    diameterAnalysis(wave.data(), times.data(), int32_t(wave.size()), nullptr, nullptr, 0, 0.0,
                     optionalNumber(o, "sbp"), optionalNumber(o, "dbp"), optionalNumber(o, "map"),
                     o.value(QLatin1String("age")).toDouble(), i("sex"), optionalNumber(o, "height"),
                     optionalNumber(o, "weight"), i("calibration"), i("bpLocation"), &result);
    return finish(result, status);
}

QByteArray handlePressureRequest(const QJsonDocument &doc, qint8 &status)
{
    if (!checkJsonSchema(doc, pressureSchema(1000))) {
        status = ServerError::NoValidJson;
        return {};
    }
    return runPressure(doc, status, 1000, {});
}

QByteArray handlePressureEncryptedRequest(const QJsonDocument &doc, qint8 &status)
{
    if (!checkJsonSchema(doc, pressureSchema(2033))) {
        status = ServerError::NoValidJson;
        return {};
    }
    const QByteArray key = QByteArray::fromBase64(settings::signalKey().toUtf8());
    if (key.size() != 32) {
        status = ServerError::EncryptionKeyError;
        return {};
    }
    return runPressure(doc, status, 2033, key);
}

QByteArray replyToRequest(qint8 type, const QJsonDocument &doc)
{
    qint8 status = ServerError::NoError;
    QByteArray body;
    switch (type) {
    case SolverRequestType::Info: return replyToInfo(doc);
    case SolverRequestType::Pressure: body = handlePressureRequest(doc, status); break;
    case SolverRequestType::Diameter: body = handleDiameterRequest(doc, status); break;
    case SolverRequestType::PressureEncrypted: body = handlePressureEncryptedRequest(doc, status); break;
    default: return {};
    }
    return body.isEmpty() ? buildReply(type, status) : buildReply(type, status, body);
}

} // namespace halvex
