/*
 * Keeps one media file of a study as a row of the files table: the parts of its name, a
 * calibration line and the Doppler set-up. A new object is inserted, unless another row of the
 * study already names the same medium; a stored one is updated through the base class. Loading by
 * position is shared between a single object and the list a study loads, so the column order of
 * both queries must agree. With auto-save on, a changed set-up value is stored at once. The
 * medium's file name is put together from prefix, id_vdx and extension.
 */
#include "model/studyfile.h"

#include "model/currentoperator.h"
#include "model/studyentity.h"
#include "storage/database.h"

#include <QDebug>
#include <QMetaMethod>
#include <QSqlQuery>

namespace {

// The 17 set-up columns, in table order, after name_prefix and ext.
const char *const kSetupColumns[] = {
    "cal_line_start_point",  "cal_line_end_point",  "cal_line_length",  "cal_line_value",  "doppler_enabled",
    "doppler_x_start_point", "doppler_x_end_point", "doppler_x_length", "doppler_x_value", "doppler_y_start_point",
    "doppler_y_end_point",   "doppler_y_length",    "doppler_y_value",  "doppler_roi_pos", "doppler_roi_size",
    "doppler_sensitivity",   "doppler_zero_line"};

// Applies the pattern to each set-up column and joins the results with commas. "%1 = :%1" turns
// cal_line_length into "cal_line_length = :cal_line_length", as arg() replaces both marks.
QString setupColumns(const QString &pattern)
{
    QStringList parts;
    for (const char *c : kSetupColumns)
        parts << pattern.arg(QLatin1String(c));
    return parts.join(QStringLiteral(", "));
}

// No current operator means no right to write.
bool mayWrite()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canWriteArchives();
}

} // namespace

// Splits at the last dot: "scan.01.avi" gives the prefix "scan.01" and the extension "avi".
// Without a dot both parts take the whole name. The object starts with id -1, that is, without a
// row. The study goes only to the base class here; fileUrl() also needs setStudy().
StudyFile::StudyFile(StudyEntity *study, const QString &name) : VDXModel(study, -1)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        m_namePrefix = name;
        m_ext = name;
    } else {
        m_namePrefix = name.left(dot);
        m_ext = name.mid(dot + 1);
    }
}

bool StudyFile::save(bool preserveDates)
{
    if (!mayWrite())
        return false;
    // A pending medium gets no row yet. True is returned so that saving the study does not count
    // this as a failure.
    if (m_mediumPending)
        return true;
    // A first save takes the path that checks for a second row; an update does not repeat that
    // check.
    return id() == -1 ? insertOwnRow(preserveDates) : VDXModel::save(preserveDates);
}

// Only for an object without a row; one that already has an id gives false. The dates it carries
// are kept, and the pending mark is not looked at here.
bool StudyFile::saveFoundMedium()
{
    return id() == -1 && insertOwnRow(true);
}

// Counts the other rows of the study that lead to the same file name. The SQL puts the name
// together just as computePath() does, such as "scan_7.avi" from "scan", "7" and "avi", so the two
// must be changed together. -1 means that the count failed, which is not the same as 0.
int StudyFile::rowsNamingMedium(int studyId, const QString &fileName, int exceptId)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = :study_id AND id <> :id "
                             "AND name_prefix || '_' || id_vdx || '.' || ext = :name"));
    q.bindValue(QStringLiteral(":study_id"), studyId);
    q.bindValue(QStringLiteral(":id"), exceptId);
    q.bindValue(QStringLiteral(":name"), fileName);
    if (!q.exec() || !q.next()) {
        storage::queryFailed(QStringLiteral("StudyFile::rowsNamingMedium()"), q);
        return -1;
    }
    return q.value(0).toInt();
}

// Looked for after the insert, in its transaction: the insert holds the
// archive's write lock from then to the commit, so no other run can store a
// row for the same medium in between. Archives that already hold two rows for
// one medium (from before) open and load as they are; only a new one is
// refused.
bool StudyFile::insertOwnRow(bool preserveDates)
{
    storage::TransactionGuard guard;
    if (!guard.isActive() || !VDXModel::save(preserveDates))
        return false;
    // Computed after the base save, when id() can tell this object's own new row from the others.
    const QString name = computePath();
    const int others = rowsNamingMedium(m_studyId, name, id());
    // A failed count (-1) refuses the row as well. Only a real duplicate is logged here, as
    // rowsNamingMedium() has already reported a failed query.
    if (others != 0) {
        if (others > 0)
            qDebug().noquote() << QStringLiteral("Refused a second row for the medium %1 of study %2: a row names "
                                                 "it already")
                                      .arg(name)
                                      .arg(m_studyId);
        // Back to -1 so that the object counts as not stored and a later save tries the insert
        // again. The guard is left without a commit.
        setId(-1);
        return false;
    }
    // Without the commit the row does not stay, so the id must not stay either.
    if (!guard.commit()) {
        setId(-1);
        return false;
    }
    return true;
}

// Changes the object only. The update statement has no study_id, so calling this on a stored file
// does not move its row to another study.
void StudyFile::setStudyId(int id)
{
    m_studyId = id;
    emit studyIdChanged();
}

QString StudyFile::computeIdDate() const
{
    return getIdDateNumericPart();
}

// Not a plain getter: without an id_vdx it sets both dates to the present time and has one made,
// so the first call can change the object.
QString StudyFile::computePath()
{
    if (idVdx().isEmpty()) {
        qDebug() << "StudyFile::computePath(): id_vdx is void";
        const QDateTime now = QDateTime::currentDateTimeUtc();
        set_creation_date(now);
        set_modification_date(now);
        // The result is dropped; the call is made for the id_vdx it leaves behind, which is read
        // below. The dates must be set before it.
        getIdDate();
        emit idVdxChanged();
    }
    // For example "scan", "7" and "avi" give "scan_7.avi".
    return m_namePrefix + QLatin1Char('_') + idVdx() + QLatin1Char('.') + m_ext;
}

// Gives an empty URL as long as no study is set. Because it uses computePath(), asking for the URL
// can also create the id_vdx.
QUrl StudyFile::fileUrl()
{
    if (!m_study)
        return QUrl();
    return m_study->fileUrl(computePath());
}

// QFile::copy() does not overwrite, so an existing target gives false. A URL that is not a local
// file becomes an empty path, and the copy fails too.
bool StudyFile::exportTo(QUrl srcUrl, QUrl dstUrl)
{
    const QString src = srcUrl.toLocalFile();
    const QString dst = dstUrl.toLocalFile();
    qDebug().noquote() << "copying = " + src + " to " + dst;
    return QFile::copy(src, dst);
}

// 0 means that no document uses the file. -1 means that the number is unknown: no right to read, a
// failed query or an unreadable value. Callers must not take it for "unused".
int StudyFile::countDocuments() const
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    if (!auth || !auth->canReadArchives())
        return -1;
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM documents_files WHERE file_id = :file_id"));
    q.bindValue(QStringLiteral(":file_id"), id());
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("StudyFile::countDocuments()"), q);
        return -1;
    }
    if (!q.next())
        return -1;
    bool ok = false;
    // ok tells a real 0 from a value that could not be converted, which would also come out as 0.
    const int n = q.value(0).toInt(&ok);
    return ok ? n : -1;
}

// Column names and placeholders come from the same list in the same order, so they can't drift
// apart. Both lists are put in by one arg() call.
const QString StudyFile::getInsertQuery() const
{
    return QStringLiteral(
               "INSERT INTO files (study_id, id_vdx, name_prefix, ext, creation_date, modification_date, %1) "
               "VALUES (:study_id, :id_vdx, :name_prefix, :ext, :creation_date, :modification_date, %2)")
        .arg(setupColumns(QStringLiteral("%1")), setupColumns(QStringLiteral(":%1")));
}

// study_id is left out on purpose of the statement's scope: an update keeps the file in the study
// it was inserted for.
const QString StudyFile::getUpdateQuery() const
{
    return QStringLiteral("UPDATE files SET id_vdx = :id_vdx, name_prefix = :name_prefix, ext = :ext, "
                          "creation_date = :creation_date, modification_date = :modification_date, %1 WHERE id = :id")
        .arg(setupColumns(QStringLiteral("%1 = :%1")));
}

// The order matters: fillObjectValues() takes study_id from column 3 and the file's own values
// from column 4 on. A new column has to be added here, in the study's query for its files and in
// fillFromRow() at the same place.
const QString StudyFile::getSelectQuery() const
{
    return QStringLiteral(
        "SELECT id_vdx, creation_date, modification_date, study_id, name_prefix, ext, "
        "cal_line_start_point, cal_line_end_point, cal_line_length, cal_line_value, doppler_enabled, "
        "doppler_x_start_point, doppler_x_end_point, doppler_x_length, doppler_x_value, "
        "doppler_y_start_point, doppler_y_end_point, doppler_y_length, doppler_y_value, "
        "doppler_roi_pos, doppler_roi_size, doppler_sensitivity, doppler_zero_line FROM files WHERE id = :id");
}

const QString StudyFile::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM files WHERE id = :id");
}

// Binds the values that belong to files alone; id, id_vdx and the dates are not bound here. The
// set-up placeholders must be spelled like the names in kSetupColumns, from which the statements
// are built.
void StudyFile::bindObjectValues(QSqlQuery &q) const
{
    q.bindValue(QStringLiteral(":study_id"), m_studyId);
    q.bindValue(QStringLiteral(":name_prefix"), m_namePrefix);
    q.bindValue(QStringLiteral(":ext"), m_ext);
    q.bindValue(QStringLiteral(":cal_line_start_point"), m_calLineStartPoint);
    q.bindValue(QStringLiteral(":cal_line_end_point"), m_calLineEndPoint);
    q.bindValue(QStringLiteral(":cal_line_length"), m_calLineLength);
    q.bindValue(QStringLiteral(":cal_line_value"), m_calLineValue);
    q.bindValue(QStringLiteral(":doppler_enabled"), m_dopplerEnabled);
    q.bindValue(QStringLiteral(":doppler_x_start_point"), m_dopplerXStartPoint);
    q.bindValue(QStringLiteral(":doppler_x_end_point"), m_dopplerXEndPoint);
    q.bindValue(QStringLiteral(":doppler_x_length"), m_dopplerXLength);
    q.bindValue(QStringLiteral(":doppler_x_value"), m_dopplerXValue);
    q.bindValue(QStringLiteral(":doppler_y_start_point"), m_dopplerYStartPoint);
    q.bindValue(QStringLiteral(":doppler_y_end_point"), m_dopplerYEndPoint);
    q.bindValue(QStringLiteral(":doppler_y_length"), m_dopplerYLength);
    q.bindValue(QStringLiteral(":doppler_y_value"), m_dopplerYValue);
    q.bindValue(QStringLiteral(":doppler_roi_pos"), m_dopplerRoiPos);
    q.bindValue(QStringLiteral(":doppler_roi_size"), m_dopplerRoiSize);
    q.bindValue(QStringLiteral(":doppler_sensitivity"), m_dopplerSensitivity);
    q.bindValue(QStringLiteral(":doppler_zero_line"), m_dopplerZeroLine);
}

// Reads 19 columns in a row from position c: prefix, extension and the 17 set-up values. With c =
// 4 the last one is column 22. Two neighbours swapped in a query would go unnoticed if their types
// agree. Null columns become empty text, 0 or false. Members are set directly, so neither a signal
// nor an auto-save follows.
void StudyFile::fillFromRow(const QSqlQuery &q, int c)
{
    m_namePrefix = q.value(c++).toString();
    m_ext = q.value(c++).toString();
    m_calLineStartPoint = q.value(c++).toString();
    m_calLineEndPoint = q.value(c++).toString();
    m_calLineLength = q.value(c++).toInt();
    m_calLineValue = q.value(c++).toDouble();
    m_dopplerEnabled = q.value(c++).toBool();
    m_dopplerXStartPoint = q.value(c++).toString();
    m_dopplerXEndPoint = q.value(c++).toString();
    m_dopplerXLength = q.value(c++).toInt();
    m_dopplerXValue = q.value(c++).toDouble();
    m_dopplerYStartPoint = q.value(c++).toString();
    m_dopplerYEndPoint = q.value(c++).toString();
    m_dopplerYLength = q.value(c++).toInt();
    m_dopplerYValue = q.value(c++).toDouble();
    m_dopplerRoiPos = q.value(c++).toString();
    m_dopplerRoiSize = q.value(c++).toString();
    m_dopplerSensitivity = q.value(c++).toInt();
    m_dopplerZeroLine = q.value(c++).toDouble();
}

// Signals are blocked because this gives the object the identity of an existing row and is not an
// edit.
void StudyFile::setRowIdentity(int rowId, const QString &idVdx, const QDateTime &created, const QDateTime &modified)
{
    const QSignalBlocker block(this);
    setId(rowId);
    setIdVdx(idVdx);
    set_creation_date(created);
    set_modification_date(modified);
}

// Fills all members first and announces them afterwards, so a listener that reads a second
// property already sees the new row.
void StudyFile::fillObjectValues(QSqlQuery &q)
{
    m_studyId = q.value(3).toInt();
    fillFromRow(q, 4);
    const QMetaObject *meta = metaObject();
    // The signals are named by text, which the compiler does not check; a renamed signal has to be
    // changed here by hand.
    for (const char *name : {"studyIdChanged()",
                             "namePrefixChanged()",
                             "extChanged()",
                             "calLineStartPointChanged()",
                             "calLineEndPointChanged()",
                             "calLineLengthChanged()",
                             "calLineValueChanged()",
                             "dopplerEnabledChanged()",
                             "dopplerXStartPointChanged()",
                             "dopplerXEndPointChanged()",
                             "dopplerXLengthChanged()",
                             "dopplerXValueChanged()",
                             "dopplerYStartPointChanged()",
                             "dopplerYEndPointChanged()",
                             "dopplerYLengthChanged()",
                             "dopplerYValueChanged()",
                             "dopplerRoiPosChanged()",
                             "dopplerRoiSizeChanged()",
                             "dopplerSensitivityChanged()",
                             "dopplerZeroLineChanged()"}) {
        const int index = meta->indexOfSignal(name);
        // A direct connection runs the signal at once, before the next name is looked up.
        if (index >= 0)
            meta->method(index).invoke(this, Qt::DirectConnection);
    }
}

// Shared by the set-up setters: stores the value, announces it and, with auto-save on, writes the
// row.
template<typename T>
void StudyFile::setAndSave(T &member, const T &value, void (StudyFile::*signal)())
{
    // An unchanged value causes neither a signal nor a database write, which also ends loops
    // between bound properties.
    if (member == value)
        return;
    member = value;
    emit(this->*signal)();
    // Passes true for preserveDates. The whole row is written, not just this value, and an object
    // without a row is inserted by this call.
    if (m_autoSave)
        save(true);
}

// Unlike the set-up setters, this neither compares nor saves: the signal is sent each time, and
// the caller has to save. A new prefix changes the result of computePath(), but the medium on disk
// is not renamed here.
void StudyFile::setNamePrefix(QString prefix)
{
    m_namePrefix = prefix;
    emit namePrefixChanged();
}

// Same rules as for the prefix: no automatic save, and the computed file name changes with it.
void StudyFile::setExt(QString ext)
{
    m_ext = ext;
    emit extChanged();
}

// From here on, each set-up setter pairs a member with its own signal and leaves the rest to
// setAndSave(). A new one also needs its column in kSetupColumns, the queries, the binding and
// fillFromRow().
void StudyFile::setCalLineStartPoint(const QString &v)
{
    setAndSave(m_calLineStartPoint, v, &StudyFile::calLineStartPointChanged);
}
void StudyFile::setCalLineEndPoint(const QString &v)
{
    setAndSave(m_calLineEndPoint, v, &StudyFile::calLineEndPointChanged);
}
void StudyFile::setCalLineLength(int v)
{
    setAndSave(m_calLineLength, v, &StudyFile::calLineLengthChanged);
}
// Doubles are compared exactly, so even a tiny difference counts as a change and may write the
// row.
void StudyFile::setCalLineValue(double v)
{
    setAndSave(m_calLineValue, v, &StudyFile::calLineValueChanged);
}
void StudyFile::setDopplerEnabled(bool v)
{
    setAndSave(m_dopplerEnabled, v, &StudyFile::dopplerEnabledChanged);
}
void StudyFile::setDopplerXStartPoint(const QString &v)
{
    setAndSave(m_dopplerXStartPoint, v, &StudyFile::dopplerXStartPointChanged);
}
void StudyFile::setDopplerXEndPoint(const QString &v)
{
    setAndSave(m_dopplerXEndPoint, v, &StudyFile::dopplerXEndPointChanged);
}
void StudyFile::setDopplerXLength(int v)
{
    setAndSave(m_dopplerXLength, v, &StudyFile::dopplerXLengthChanged);
}
void StudyFile::setDopplerXValue(double v)
{
    setAndSave(m_dopplerXValue, v, &StudyFile::dopplerXValueChanged);
}
void StudyFile::setDopplerYStartPoint(const QString &v)
{
    setAndSave(m_dopplerYStartPoint, v, &StudyFile::dopplerYStartPointChanged);
}
void StudyFile::setDopplerYEndPoint(const QString &v)
{
    setAndSave(m_dopplerYEndPoint, v, &StudyFile::dopplerYEndPointChanged);
}
void StudyFile::setDopplerYLength(int v)
{
    setAndSave(m_dopplerYLength, v, &StudyFile::dopplerYLengthChanged);
}
void StudyFile::setDopplerYValue(double v)
{
    setAndSave(m_dopplerYValue, v, &StudyFile::dopplerYValueChanged);
}
void StudyFile::setDopplerRoiPos(const QString &v)
{
    setAndSave(m_dopplerRoiPos, v, &StudyFile::dopplerRoiPosChanged);
}
void StudyFile::setDopplerRoiSize(const QString &v)
{
    setAndSave(m_dopplerRoiSize, v, &StudyFile::dopplerRoiSizeChanged);
}
void StudyFile::setDopplerSensitivity(int v)
{
    setAndSave(m_dopplerSensitivity, v, &StudyFile::dopplerSensitivityChanged);
}
void StudyFile::setDopplerZeroLine(double v)
{
    setAndSave(m_dopplerZeroLine, v, &StudyFile::dopplerZeroLineChanged);
}

// Null until setStudy() has been given a study.
StudyEntity *StudyFile::study() const
{
    return m_study.data();
}

// Does not touch m_studyId; the pointer serves fileUrl(), the number serves the database, and
// loading a study sets both.
void StudyFile::setStudy(StudyEntity *study)
{
    m_study = study;
}
