/*
 * Looks up the solver's key file, its pass phrase, the signal key and the device texts in the
 * user's INI file, with fallbacks in the code or, for the pass phrase, in a second INI file beside
 * the program. Each lookup goes through open(), so an edited file counts from the next call. The
 * two key getters resolve against the program's folder and so need a QCoreApplication to exist
 * first.
 */
#include "settings.h"

#include "buildinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace halvex::settings {

namespace {

// QSettings cannot be copied; returning the temporary directly works because it is built in the
// caller's place.
QSettings open()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vendrix"), QStringLiteral("Halvex"));
}

QString softwareVersion()
{
    // The first three numbers of the suite's version.
    return QString::fromLatin1(VDX_SOFTWARE_VERSION).section(QLatin1Char('.'), 0, 2);
}

QString revision()
{
    // Everything from the fourth number on: "1.2.3.4.5" gives "4.5", and "1.2.3" gives an empty
    // text.
    return QString::fromLatin1(VDX_SOFTWARE_VERSION).section(QLatin1Char('.'), 3);
}

} // namespace

QString keyFile()
{
    const QString path = open().value(QStringLiteral("tls/keyFile"), QStringLiteral("halvex.key")).toString();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path);
}

QString keyPassPhrase()
{
    const QString key = QStringLiteral("tls/keyPassPhrase");
    const QVariant own = open().value(key);
    // Only a missing key falls through to the deployed file; an empty value set by the user still
    // wins.
    if (own.isValid())
        return own.toString();
    const QSettings deployed(
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("halvex.ini")),
        QSettings::IniFormat);
    return deployed.value(key).toString();
}

QString signalKey()
{
    return open().value(QStringLiteral("pressure/signalKey")).toString();
}

QJsonObject deviceInfo()
{
    QSettings s = open();
    s.beginGroup(QStringLiteral("deviceInfo"));
    const QString bodyId = s.value(QStringLiteral("Notified_Body_ID")).toString();
    const QString version = softwareVersion();
    const QString rev = revision();
    const QString notes = QStringLiteral("Consult electronic instructions for use; ")
                          + (bodyId.isEmpty() ? QStringLiteral("CE marked; ") : QStringLiteral("CE %1; ").arg(bodyId))
                          + QStringLiteral("All rights reserved by the manufacturer.");
    const struct
    {
        const char *key;
        QString fallback;
    } fields[] = {
        {"Manufacturer", QStringLiteral("Vendrix")},
        {"Date_of_manufacture", QString::fromLatin1(buildinfo::buildYear())},
        {"Serial_number", version},
        {"Use-by_date", QString()},
        {"Notified_Body", QString()},
        {"Notified_Body_ID", bodyId},
        {"UDI-DI", QString()},
        {"UDI-PI", version + QLatin1Char('.') + rev},
        {"Revision", rev},
        {"eIFU", QString()},
        {"Notes", notes},
    };
    QJsonObject o;
    // A value in the user's "deviceInfo" group replaces the built-in fallback, the composed notes
    // included.
    for (const auto &f : fields)
        o.insert(QLatin1String(f.key), s.value(QLatin1String(f.key), f.fallback).toString());
    return o;
}

} // namespace halvex::settings
