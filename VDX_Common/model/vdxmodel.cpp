/*
 * Keeps an object and its archive row in step: each entity supplies its SQL texts and binds or
 * fills its own columns, while the code here runs the statements and looks after the row id, the
 * text identifier and the two dates. An id of -1 stands for an object without a row, and save()
 * chooses between insert and update by it. A successful insert stores the new id and remove() puts
 * -1 back. The text identifier is derived from the creation date, so that date has to be settled
 * first.
 */
#include "model/vdxmodel.h"

#include "model/currentoperator.h"
#include "model/storedvalue.h"
#include "storage/database.h"

#include <QDebug>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

bool mayRead()
{
    // Without a current operator the pointer is null and the answer is no.
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canReadArchives();
}

bool mayWrite()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canWriteArchives();
}

// Relabels the clock reading instead of converting it: 14:07 marked as local time becomes 14:07
// UTC, a different instant. Callers must pass readings that are already in UTC.
QDateTime markedUtc(QDateTime value)
{
    value.setTimeSpec(Qt::UTC);
    return value;
}

} // namespace

VDXModel::VDXModel(QObject *parent, int id) : QObject(parent), m_id(id) {}

VDXModel::~VDXModel() = default;

void VDXModel::setId(int id)
{
    m_id = id;
    emit idChanged();
}

void VDXModel::setIdVdx(const QString &idVdx)
{
    if (m_idVdx == idVdx)
        return;
    m_idVdx = idVdx;
    emit idVdxChanged();
}

void VDXModel::set_creation_date(QDateTime value)
{
    value = markedUtc(value);
    // Validity is compared as well, so a change between an unset and a set date is always
    // announced.
    if (value == m_creationDate && value.isValid() == m_creationDate.isValid())
        return;
    m_creationDate = value;
    emit creationDateChanged();
}

void VDXModel::set_modification_date(QDateTime value)
{
    value = markedUtc(value);
    if (value == m_modificationDate && value.isValid() == m_modificationDate.isValid())
        return;
    m_modificationDate = value;
    emit modificationDateChanged();
}

QString VDXModel::getIdDateNumericPart() const
{
    if (!m_creationDate.isValid())
        return QString();
    // Fifteen digits down to the millisecond: 2024-03-05 14:07:09.042 UTC gives 240305140709042,
    // and computeIdDate() puts the X in front.
    return m_creationDate.toUTC().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

QString VDXModel::computeIdDate() const
{
    return QStringLiteral("X") + getIdDateNumericPart();
}

// saveImage() builds its statement from this name, so a class that stores pictures has to override
// it.
const QString VDXModel::getTable() const
{
    return QString();
}

// Fills the identifier on first use and keeps it afterwards, even if the creation date changes.
// Set the creation date before calling, because an invalid one contributes no digits.
QString VDXModel::getIdDate()
{
    if (m_idVdx.isEmpty())
        m_idVdx = computeIdDate();
    return m_idVdx;
}

bool VDXModel::load(int id)
{
    if (!mayRead())
        return false;
    return loadInternal(id);
}

bool VDXModel::loadInternal(int id)
{
    // Passing -1 reloads the row the object already stands for.
    const int rowId = id == -1 ? m_id : id;
    QSqlQuery q(storage::db());
    q.prepare(getSelectQuery());
    q.bindValue(QStringLiteral(":id"), rowId);
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXModel::load()"), q);
        return false;
    }
    if (!q.next()) {
        qDebug() << "Object with id" << rowId << "not found";
        return false;
    }
    // The select text must return id_vdx, creation date and modification date as its first three
    // columns. The fields are set directly and their signals held back until fillObjectValues() is
    // done, so those listeners see the complete row.
    setId(rowId);
    m_idVdx = q.value(0).toString();
    m_creationDate = markedUtc(q.value(1).toDateTime());
    m_modificationDate = markedUtc(q.value(2).toDateTime());
    fillObjectValues(q);
    emit idVdxChanged();
    emit creationDateChanged();
    emit modificationDateChanged();
    return true;
}

void VDXModel::unload()
{
    // Only properties declared with a RESET function are touched. The id, the identifier and the
    // dates have none, so they survive an unload.
    const QMetaObject *meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isResettable())
            p.reset(this);
    }
}

bool VDXModel::save(bool preserveDates)
{
    return m_id == -1 ? insertRow(preserveDates) : updateRow(preserveDates);
}

bool VDXModel::insertRow(bool preserveDates)
{
    QSqlQuery q(storage::db());
    q.prepare(getInsertQuery());
    // Given dates are kept only when both are valid; otherwise both take the same instant. This
    // has to precede computeIdDate(), which reads the creation date.
    if (!(preserveDates && m_creationDate.isValid() && m_modificationDate.isValid())) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_creationDate = now;
        m_modificationDate = now;
        emit creationDateChanged();
        emit modificationDateChanged();
    }
    bindObjectValues(q);
    if (m_idVdx.isEmpty())
        setIdVdx(computeIdDate());
    q.bindValue(QStringLiteral(":id_vdx"), m_idVdx);
    q.bindValue(QStringLiteral(":creation_date"), m_creationDate);
    q.bindValue(QStringLiteral(":modification_date"), m_modificationDate);
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXModel::insert()"), q);
        return false;
    }
    // Set only after success: a failed insert leaves -1, and the next save() tries to insert
    // again.
    setId(q.lastInsertId().toInt());
    return true;
}

bool VDXModel::updateRow(bool preserveDates)
{
    QSqlQuery q(storage::db());
    q.prepare(getUpdateQuery());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One missing date replaces both, even when preserveDates is set.
    if (!m_creationDate.isValid() || !m_modificationDate.isValid()) {
        m_creationDate = now;
        m_modificationDate = now;
        emit creationDateChanged();
        emit modificationDateChanged();
    } else if (!preserveDates) {
        m_modificationDate = now;
        emit modificationDateChanged();
    }
    q.bindValue(QStringLiteral(":id"), m_id);
    bindObjectValues(q);
    if (m_idVdx.isEmpty())
        setIdVdx(computeIdDate());
    q.bindValue(QStringLiteral(":id_vdx"), m_idVdx);
    q.bindValue(QStringLiteral(":creation_date"), m_creationDate);
    q.bindValue(QStringLiteral(":modification_date"), m_modificationDate);
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXModel::update()"), q);
        return false;
    }
    // A row removed meanwhile was not saved.
    if (q.numRowsAffected() != 1) {
        qDebug() << "Object with id" << m_id << "not found";
        return false;
    }
    return true;
}

bool VDXModel::remove()
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    q.prepare(getDeleteQuery());
    q.bindValue(QStringLiteral(":id"), m_id);
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXModel::remove()"), q);
        return false;
    }
    if (q.numRowsAffected() != 1)
        return false;
    // The other fields stay, so a later save() inserts the same data as a new row.
    setId(-1);
    return true;
}

bool VDXModel::saveImage(QUrl url)
{
    // Such a url has no local path and would otherwise reach the branch below that clears the
    // stored picture.
    if (url.scheme() == QLatin1String("image"))
        return false;
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("UPDATE %1 SET picture = :picture,modification_date = :modification_date WHERE id = :id")
                  .arg(getTable()));
    q.bindValue(QStringLiteral(":id"), m_id);
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug().noquote() << "Error opening image file: " + file.errorString();
            return false;
        }
        q.bindValue(QStringLiteral(":picture"), file.readAll());
    } else {
        // An empty url removes the picture: a null of byte array type is bound, so the column
        // becomes NULL.
        q.bindValue(QStringLiteral(":picture"), QVariant(QMetaType::fromType<QByteArray>()));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    q.bindValue(QStringLiteral(":modification_date"), now);
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXModel::saveImage()"), q);
        return false;
    }
    // The object takes the new date only once the row has it.
    m_modificationDate = now;
    emit modificationDateChanged();
    return true;
}

QString VDXModel::getAvailableID(const QString &table, const QString &id)
{
    if (id.isEmpty())
        return QString();
    const QString prefix = id.left(1);
    // The first character is the prefix and the rest the number. With X5 and X6 in the table,
    // asking for X5 gives X7. Prefixes of existing rows are ignored, so M5 also occupies 5.
    // Nothing is reserved; the result holds only until another row takes it.
    qint64 number = id.mid(1).toLongLong();
    QSet<qint64> used;
    // The table name is part of the statement text, so only a plain
    // identifier is accepted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSqlQuery q(storage::db());
    if (identifier.match(table).hasMatch() && q.exec(QStringLiteral("SELECT %1.id_vdx FROM %1").arg(table))) {
        while (q.next()) {
            const QString existing = q.value(0).toString();
            if (!existing.isEmpty())
                used.insert(existing.mid(1).toLongLong());
        }
    }
    while (used.contains(number))
        ++number;
    return prefix + QString::number(number);
}

QByteArray VDXModel::convertJSValueToQVariantMap(const QByteArray &bytes)
{
    // The unwrapping works in place, so it is given a copy and the caller's bytes stay as they
    // were.
    QByteArray out = bytes;
    vdx::unwrapScriptValues(out);
    return out;
}
