// The recently used values of the settings singleton, kept in the archive.

#include "services/settingsmanager.h"

#include "model/archiveaccess.h"
#include "storage/database.h"

#include <QDebug>
#include <QSqlQuery>

using namespace vdx::archive;

namespace {

// Returns false with nothing run when mayWrite() refuses. The public methods below drop the
// result, so a screen is not told of a save that failed.
bool write(const QString &sql, Bindings values, const QString &context)
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    return run(q, sql, values, context);
}

// Lays the rows end to end in one flat list, `columns` texts per row: two rows of two columns give
// four entries. A refused read, a failed query and no match all give the same empty list.
QStringList readTexts(const QString &sql, Bindings values, const QString &context, int columns)
{
    QStringList list;
    QSqlQuery q(storage::db());
    if (!mayRead() || !run(q, sql, values, context))
        return list;
    while (q.next())
        for (int i = 0; i < columns; ++i)
            list << q.value(i).toString();
    return list;
}

} // namespace

QVariant SettingsManager::retrieveLastInstitute() const
{
    // Newest first and at most ten; among equal lastlog values the higher id comes first.
    return readTexts(QStringLiteral("SELECT inst_id FROM lastinstitute ORDER BY lastlog DESC, id DESC LIMIT 10"), {},
                     QStringLiteral("SettingsManager::retrieveLastInstitute()"), 1);
}

void SettingsManager::saveLastInstitute(const QString &id)
{
    // Gives only the institute; lastlog, which orders the list on reading, is left to the table.
    write(QStringLiteral("INSERT INTO lastinstitute (inst_id) VALUES (:id)"), {{":id", id}},
          QStringLiteral("SettingsManager::saveLastInstitute()"));
}

void SettingsManager::deleteLastInstitute(const QString &id)
{
    // Removes every row of the institute, however often it was saved.
    write(QStringLiteral("DELETE FROM lastinstitute WHERE inst_id = :id"), {{":id", id}},
          QStringLiteral("SettingsManager::deleteLastInstitute()"));
}

QVariant SettingsManager::retrieveLastProtocols() const
{
    QVariantList list;
    QSqlQuery q(storage::db());
    // The join leaves out a remembered id that has no row in protocols. Without an ORDER BY the
    // order of the list is not fixed.
    if (!mayRead()
        || !run(q,
                QStringLiteral("SELECT protocol_id, name from (lastProtocols JOIN protocols) WHERE protocols.id = "
                               "lastProtocols.protocol_id"),
                {}, QStringLiteral("SettingsManager::retrieveLastProtocols()")))
        return list;
    while (q.next())
        list << QVariantMap{{QStringLiteral("id"), q.value(0).toString()},
                            {QStringLiteral("name"), q.value(1).toString()}};
    return list;
}

void SettingsManager::insertLastProtocol(const QString &id)
{
    // Names no column, so it works only while the table has exactly one. OR REPLACE keeps a
    // repeated id from failing on a uniqueness constraint.
    write(QStringLiteral("INSERT OR REPLACE INTO lastProtocols VALUES (:id)"), {{":id", id}},
          QStringLiteral("SettingsManager::addLastProtocol()"));
}

void SettingsManager::clearLastProtocols()
{
    write(QStringLiteral("DELETE FROM lastProtocols"), {}, QStringLiteral("SettingsManager::clearLastProtocols()"));
}

QVariantMap SettingsManager::retrieveLastImageCropInfos() const
{
    QVariantMap map;
    QSqlQuery q(storage::db());
    if (!mayRead()
        || !run(q,
                QStringLiteral("SELECT id, image_w, image_h, crop_x, crop_y, crop_w, crop_h FROM laststudydata ORDER "
                               "BY id DESC LIMIT 10"),
                {}, QStringLiteral("SettingsManager::retrieveLastImageCropInfos()")))
        return map;
    // Only the first row, the one with the highest id, is used. With no rows the map stays empty,
    // so callers have to allow for missing keys.
    if (q.next()) {
        const char *const keys[] = {"image_w", "image_h", "crop_x", "crop_y", "crop_w", "crop_h"};
        // Column 0 is the id, so the keys are shifted by one: image_w comes from column 1 and
        // crop_h from column 6. The numbers are handed on as text.
        for (int i = 0; i < 6; ++i)
            map.insert(QString::fromLatin1(keys[i]), q.value(i + 1).toString());
    }
    qDebug() << "resulting map = " << map;
    return map;
}

void SettingsManager::saveLastImageCropInfos(QSize img_size, QRect crop_rect)
{
    // Adds a row and leaves the earlier ones in place; they stay until deleteLastImageCropInfos()
    // clears the table.
    write(
        QStringLiteral("INSERT INTO laststudydata (image_w, image_h, crop_x, crop_y, crop_w, crop_h) VALUES (:image_w, "
                       ":image_h, :crop_x, :crop_y, :crop_w, :crop_h)"),
        {{":image_w", img_size.width()},
         {":image_h", img_size.height()},
         {":crop_x", crop_rect.x()},
         {":crop_y", crop_rect.y()},
         {":crop_w", crop_rect.width()},
         {":crop_h", crop_rect.height()}},
        QStringLiteral("SettingsManager::saveLastImageCropInfos()"));
}

void SettingsManager::deleteLastImageCropInfos()
{
    write(QStringLiteral("DELETE FROM laststudydata"), {},
          QStringLiteral("SettingsManager::deleteLastImageCropInfos()"));
}

QVariant SettingsManager::retrieveOperator(const QString &id) const
{
    // A match gives three entries, first, middle and last name; a null name becomes an empty text,
    // so the positions hold.
    return readTexts(QStringLiteral("SELECT first_name, middle_name, last_name FROM operators WHERE id = :id"),
                     {{":id", id}}, QStringLiteral("SettingsManager::retrieveOperator()"), 3);
}

QVariant SettingsManager::retrieveInstitute(const QString &id) const
{
    return readTexts(QStringLiteral("SELECT name, address_city FROM institutes WHERE id = :id"), {{":id", id}},
                     QStringLiteral("SettingsManager::retrieveInstitute()"), 2);
}

QVariant SettingsManager::retrieveStudyType(const QString &id) const
{
    const QStringList types = readTexts(QStringLiteral("SELECT study_type FROM studies WHERE id = :id"), {{":id", id}},
                                        QStringLiteral("SettingsManager::retrieveStudyType()"), 1);
    // Hands back a single text where the two methods above give a list; it is empty when the id is
    // unknown or the read is refused.
    return types.isEmpty() ? QString() : types.first();
}
