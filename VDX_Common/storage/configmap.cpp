/*
 * Keeps one process-wide map of settings that starts from built-in defaults and is overridden by a
 * JSON object read from disk. Lookups read the same function-local map that loading rewrites, and
 * neither side takes a lock, so loading has to be finished before other threads read. Each load
 * begins again from the defaults, so nothing from an earlier file survives. A lookup made before
 * any load sees the plain defaults.
 */
#include "storage/configmap.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vdx {

namespace {

// C++ runs the static's initialiser once even when threads race for the first call; that covers
// the construction only, not the later writes through the returned reference.
QMap<QString, QVariant> &configMap()
{
    static QMap<QString, QVariant> map = defaultConfigMap();
    return map;
}

} // namespace

QMap<QString, QVariant> defaultConfigMap()
{
    QMap<QString, QVariant> m;
    const char *const offSwitches[] = {"TOVENNA_LOGO",
                                       "TOVENNA_UI_CONNECT",
                                       "ORLIN_PRESSURE_IN_FMD",
                                       "AUTO_LOGIN",
                                       "TOVENNA_FMD_REPORT",
                                       "HIDE_CAR_ZEROLINE_ADJ",
                                       "HIDE_FMD_ZEROLINE_ADJ",
                                       "HIDE_FMD_FLOW_VELOCITY",
                                       "ENABLE_ALL_GRABBERS",
                                       "ENABLE_TEST_PLAYERS",
                                       "ENABLE_TEST_AREAS",
                                       "ENABLE_VIDEO_DEBUG_DATA",
                                       "TESTING_BUILD",
                                       "ENABLE_PROFILING",
                                       "ENABLE_PROBES",
                                       "ENABLE_DICOMSERVER",
                                       "ENABLE_HALVEX",
                                       "HIDE_WINDOW_TITLE_BAR",
                                       "ENABLE_PDF_REPORT_PREVIEW",
                                       "DEBUG_HTM_PDF_REPORT",
                                       "SUCCESSFUL_EXPORT_DIALOG",
                                       "DEBUG_ON_VIDEO",
                                       "EXPORT_CAR_UNF_DIAM",
                                       "DOPPLER_UPDATE_POSITION",
                                       "COMPUTE_DOPPLER_ENVELOPE",
                                       "EXPORT_DOPPLER_ENVELOPE",
                                       "SHOW_DOPPLER_INST_RESULTS",
                                       "TRANSPARENT_OVERLAY"};
    for (const char *key : offSwitches)
        m.insert(QLatin1String(key), false);
    const char *const onSwitches[] = {"ENABLE_ACCESSIBILITY", "USE_CUSTOM_TAGS", "CHECK_DATABASE_VERSION",
                                      "DOPPLER_PEAKS"};
    for (const char *key : onSwitches)
        m.insert(QLatin1String(key), true);
    m.insert(QStringLiteral("GRAB_EPIPHAVIO_WSIZE_X"), 1280);
    m.insert(QStringLiteral("GRAB_EPIPHAVIO_WSIZE_Y"), 720);
    m.insert(QStringLiteral("GRAB_EPIPHAVIO_FPS"), 30);
    m.insert(QStringLiteral("GRAB_EPIPHAVIO_PFORMAT"), QStringLiteral("yuyv422"));
    m.insert(QStringLiteral("GRAB_MAGEWELL_SIZE_X"), 1024);
    m.insert(QStringLiteral("GRAB_MAGEWELL_SIZE_Y"), 768);
    m.insert(QStringLiteral("GRAB_MAGEWELL_WSIZE_X"), 1280);
    m.insert(QStringLiteral("GRAB_MAGEWELL_WSIZE_Y"), 720);
    m.insert(QStringLiteral("GRAB_MAGEWELL_FPS"), 30);
    m.insert(QStringLiteral("GRAB_MAGEWELL_PFORMAT"), QStringLiteral("yuyv422"));
    m.insert(QStringLiteral("GRAB_HDMIVC_SIZE_X"), 1280);
    m.insert(QStringLiteral("GRAB_HDMIVC_SIZE_Y"), 720);
    m.insert(QStringLiteral("GRAB_HDMIVC_FPS"), 30);
    m.insert(QStringLiteral("GRAB_HDMIVC_PFORMAT"), QStringLiteral("nv12"));
    // The certificate the Clarius scanner expects when the driver connects.
    m.insert(QStringLiteral("CLARIUS_CERTIFICATE_SECRET"), QStringLiteral("quindlet"));
    return m;
}

// value() returns a default-constructed variant for a missing key without inserting it, unlike
// operator[]. A lookup thus leaves the map untouched, which unlocked readers depend on.
QVariant configSettingValue(const QString &key)
{
    return configMap().value(key);
}

void loadConfigFile(const QString &path)
{
    QMap<QString, QVariant> &map = configMap();
    // Reset ahead of the early returns below, so that a file that is missing, unreadable or
    // malformed gives the defaults and not the values of a previous load.
    map = defaultConfigMap();
    if (!QFileInfo::exists(path)) {
        qDebug() << "Config file not found:" << path;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open config file";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A syntax error or an empty file yields a null document, so this one test rejects those as
    // well as valid JSON whose root is an array.
    if (!doc.isObject()) {
        qDebug() << "Invalid JSON format in" << QStringLiteral("config.json");
        return;
    }
    const QJsonObject object = doc.object();
    // With "GRAB_EPIPHAVIO_FPS": 25 and "USE_CUSTOM_TAGS": true in the file, the first replaces
    // the default 30 and is logged, while the second equals its default and is skipped silently.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = it.value().toVariant();
        // Secrets shared with the support side never reach the log.
        const QVariant shown =
            it.key().endsWith(QLatin1String("_SECRET")) ? QVariant(QStringLiteral("<hidden>")) : value;
        const auto found = map.constFind(it.key());
        if (found != map.constEnd()) {
            if (found.value() == value)
                continue;
            qDebug() << "Updating config setting:" << it.key() << "->" << shown;
        } else {
            // Unknown keys are accepted, so a misspelt name shows up here as an addition while the
            // setting that was meant keeps its default.
            qDebug() << "Adding new config setting:" << it.key() << "->" << shown;
        }
        // The stored variant takes its type from the JSON value, so a number need not be an int as
        // in the defaults; readers should convert it, not test its type. A nested object replaces
        // the old value whole.
        map.insert(it.key(), value);
    }
}

} // namespace vdx
