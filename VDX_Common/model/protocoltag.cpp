// Protocols and tags: the same two columns, the same save rules.

#include "model/protocol.h"
#include "model/tag.h"

#include "model/archiveaccess.h"
#include "model/recordsupport.h"
#include "storage/database.h"

#include <QDebug>

using namespace vdx;

namespace {

// Shared by both classes, so each must declare these two as properties and keep them side by side,
// in this order, in its select.
const QStringList &columns()
{
    static const QStringList c{QStringLiteral("name"), QStringLiteral("description")};
    return c;
}

} // namespace

Protocol::Protocol(QObject *parent) : VDXModel(parent) {}

const QString Protocol::getInsertQuery() const
{
    return QStringLiteral("INSERT INTO protocols (id_vdx, name, description, creation_date, modification_date) VALUES "
                          "(:id_vdx, :name, :description, :creation_date, :modification_date)");
}

const QString Protocol::getUpdateQuery() const
{
    // id_vdx is not in the SET list, so the identifier written by the insert stays when the record
    // is saved again.
    return QStringLiteral("UPDATE protocols SET name = :name, description = :description, creation_date = "
                          ":creation_date, modification_date = :modification_date WHERE id = :id");
}

const QString Protocol::getSelectQuery() const
{
    // name must stay at position 3 and description at 4, because the fill reads them by position.
    return QStringLiteral(
        "SELECT id_vdx, creation_date, modification_date, name, description FROM protocols WHERE id = :id");
}

const QString Protocol::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM protocols WHERE id = :id");
}

void Protocol::bindObjectValues(QSqlQuery &q) const
{
    records::bindStrings(q, this, columns());
}

void Protocol::fillObjectValues(QSqlQuery &q)
{
    // Starts at 3 to step over id_vdx and the two dates.
    records::fillStrings(q, this, columns(), 3);
    // fillStrings blocks the signals while it writes, so they are raised here, once both texts are
    // in place.
    records::emitChanged(this, columns());
}

bool Protocol::save(bool preserveDates)
{
    return archive::mayWrite() && VDXModel::save(preserveDates);
}

bool Protocol::saveImage(QUrl url)
{
    // The right is tested first; without it the base class is not called and nothing is stored.
    return archive::mayWrite() && VDXModel::saveImage(url);
}

int Protocol::countStudies() const
{
    // Counts rows of the link table, so the studies themselves are not read.
    return records::readCount(QStringLiteral("SELECT COUNT(*) FROM studies_protocols WHERE protocol_id = :id"), id(),
                              QStringLiteral("Protocol::countStudies()"));
}

int Protocol::search(const Protocol *protocol)
{
    // The name is the key here, while a patient is looked up by id_vdx. Protocols with the same
    // name but different descriptions count as the same one.
    return records::idByName(QStringLiteral("SELECT id FROM protocols WHERE name = :name"), protocol->m_name,
                             QStringLiteral("Protocol::search()"));
}

bool Protocol::import()
{
    // A match just gives this object the stored id; the stored description is not replaced by the
    // imported one.
    return records::importRecord(this, search(this), QStringLiteral("Protocol"), QStringLiteral("protocol"));
}

VDXQueryModel *Protocol::getDataModel(QObject *parent)
{
    return records::dataModel(parent, QStringLiteral("SELECT * from protocols"));
}

Tag::Tag(QObject *parent) : VDXModel(parent) {}

const QString Tag::getInsertQuery() const
{
    return QStringLiteral("INSERT INTO tags (id_vdx, name, description, creation_date, modification_date) VALUES "
                          "(:id_vdx, :name, :description, :creation_date, :modification_date)");
}

const QString Tag::getUpdateQuery() const
{
    // As with protocols, id_vdx is left out and keeps the value given at the insert.
    return QStringLiteral("UPDATE tags SET name = :name, description = :description, creation_date = :creation_date, "
                          "modification_date = :modification_date WHERE id = :id");
}

const QString Tag::getSelectQuery() const
{
    // id comes last, at position 5, so that name and description keep positions 3 and 4 as in the
    // protocol select. The fill needs it to recognise system tags.
    return QStringLiteral(
        "SELECT id_vdx, creation_date, modification_date, name, description, id FROM tags WHERE id = :id");
}

const QString Tag::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM tags WHERE id = :id");
}

void Tag::bindObjectValues(QSqlQuery &q) const
{
    records::bindStrings(q, this, columns());
}

void Tag::fillObjectValues(QSqlQuery &q)
{
    records::fillStrings(q, this, columns(), 3);
    // A negative id marks a system tag: -1 gives true, 7 gives false. It is set before the signals
    // go out, so a handler reading it sees the value of the new row.
    m_system = archive::idFromVariant(q.value(5)) < 0;
    records::emitChanged(this, columns());
}

bool Tag::save(bool preserveDates)
{
    return archive::mayWrite() && VDXModel::save(preserveDates);
}

bool Tag::saveImage(QUrl url)
{
    return archive::mayWrite() && VDXModel::saveImage(url);
}

int Tag::countDocuments() const
{
    // Counts the documents linked to this tag; readCount gives -1 without the read right.
    return records::readCount(QStringLiteral("SELECT COUNT(*) FROM documents_tags WHERE tag_id = :id"), id(),
                              QStringLiteral("Tag::countDocuments()"));
}

int Tag::search(const Tag *tag)
{
    // -1 may mean that no tag has the name or that the system tag -1 has it, which is why import()
    // does not rely on this result.
    return records::idByName(QStringLiteral("SELECT id FROM tags WHERE name = :name"), tag->m_name,
                             QStringLiteral("Tag::search()"));
}

bool Tag::import()
{
    // System tags have negative ids, -1 among them, so "found" cannot be read
    // from the id alone: the row's existence decides.
    QSqlQuery q(storage::db());
    // next() is asked just when the query ran; its answer alone tells that the row exists,
    // whatever its id.
    const bool found = archive::run(q, QStringLiteral("SELECT id FROM tags WHERE name = :name"), {{":name", m_name}},
                                    QStringLiteral("Tag::search()"))
                       && q.next();
    if (found) {
        // Takes the id even when it is negative. Passing a found -1 to importRecord would read as
        // "not found" and save the system tag a second time.
        setId(archive::idFromVariant(q.value(0)));
        qDebug().noquote() << QStringLiteral("Tag::import: tag already in db with id") << id();
        return true;
    }
    // -1 is a fixed "not found" here, so importRecord goes straight to saving.
    return records::importRecord(this, -1, QStringLiteral("Tag"), QStringLiteral("tag"));
}

VDXQueryModel *Tag::getDataModel(QObject *parent)
{
    return records::dataModel(parent, QStringLiteral("SELECT * from tags"));
}
