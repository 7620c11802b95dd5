/*
 * Reads an XML property list into one flat table from key to value. A key's text is remembered
 * until the next string, real or integer text arrives, and the two are stored as a pair. Nesting
 * is not tracked, so keys of inner dictionaries land in the same table and a repeated name keeps
 * its last value.
 */
#include "model/vdxplist.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace VDXPLIST {

QHash<QString, QVariant> readPlist(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Unable to open " + path + ": " + QString::number(file.error());
        return {};
    }
    return parsePlist(file);
}

QHash<QString, QVariant> parsePlist(QIODevice &device)
{
    QHash<QString, QVariant> result;
    QXmlStreamReader xml(&device);
    QString element;
    QString pendingKey;
    bool inKey = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            element = xml.name().toString();
            if (element == QLatin1String("key"))
                inKey = true;
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("key"))
                inKey = false;
            element.clear();
        } else if (token == QXmlStreamReader::Characters) {
            // The line breaks between a key and its value arrive as text too; handling them would
            // clear the pending key before its value came.
            if (xml.isWhitespace())
                continue;
            const QString text = xml.text().toString();
            if (inKey) {
                pendingKey = text;
                inKey = false;
                continue;
            }
            // An empty string element produces no text token and therefore no entry.
            if (element == QLatin1String("string")) {
                result.insert(pendingKey, text);
            } else if (element == QLatin1String("real")) {
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (ok)
                    result.insert(pendingKey, value);
                else
                    qDebug().noquote() << "Invalid real value: " + text;
            } else if (element == QLatin1String("integer")) {
                bool ok = false;
                // Limited to the range of int: 3000000000 is logged and left out.
                const int value = text.toInt(&ok, 10);
                if (ok)
                    result.insert(pendingKey, value);
                else
                    qDebug().noquote() << "Invalid integer value: " + text;
            } else {
                qDebug().noquote() << "Unknown element " + element;
            }
            // Dropped even after an invalid value, so the key cannot attach itself to a later one.
            pendingKey.clear();
        }
    }
    // Pairs read before the error are still returned.
    if (xml.hasError())
        qDebug().noquote() << "Property list ends early: " + xml.errorString();
    return result;
}

} // namespace VDXPLIST
