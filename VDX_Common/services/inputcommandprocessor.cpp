/*
 * Turns a two-line text file in the data folder into a name-to-value map and deletes the file once
 * it has been read in full.
 */
#include "services/inputcommandprocessor.h"

#include "storage/datadirs.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

InputCommandProcessor::InputCommandProcessor(QObject *parent) : QObject(parent) {}

QVariantMap InputCommandProcessor::processInputCommand()
{
    static const QString kFolder = QStringLiteral("UI_SHARE");
    static const QString kFile = QStringLiteral("input_command.txt");
    // ERROR stands until a "Command" column in the file replaces it: "Command, Id" over "OPEN, 7"
    // gives Command = OPEN and Id = 7.
    QVariantMap answer{{QStringLiteral("Command"), QStringLiteral("ERROR")}};
    QDir dir(storage::getDataDirPath());
    if (dir.exists() && !dir.cd(kFolder)) {
        answer.insert(QStringLiteral("ErrorString"), QObject::tr("cannot locate folder") + QLatin1Char(' ') + kFolder);
        return answer;
    }
    QFile file(dir.filePath(kFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        answer.insert(QStringLiteral("ErrorString"), QObject::tr("cannot open file") + QLatin1Char(' ') + kFile);
        return answer;
    }
    QTextStream in(&file);
    const QStringList names = in.readLine().split(QLatin1Char(','));
    const QStringList values = in.readLine().split(QLatin1Char(','));
    // Commas cannot be quoted, so one inside a value also ends here; the file then stays on disk.
    if (names.size() != values.size()) {
        answer.insert(QStringLiteral("ErrorString"), QObject::tr("input file error, values do not match headers"));
        return answer;
    }
    for (int i = 0; i < names.size(); ++i)
        answer.insert(names.at(i).trimmed(), values.at(i).trimmed());
    // Removing the file keeps the next call from answering the same command again.
    file.close();
    file.remove();
    return answer;
}
