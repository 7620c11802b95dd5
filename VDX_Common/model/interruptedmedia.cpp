#include "model/interruptedmedia.h"

#include "model/studyfile.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/pendingwrites.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace vdx {

namespace {

// A medium's place in the archive as its path tells it:
// "<storage>/<study id>/<name prefix>_<id_vdx>.<ext>".
struct StoredName
{
    int studyId = -1;
    QString prefix;
    QString idVdx;
    QString ext;
};

// False for a path outside the study storage folders, and, with `why`, for
// one in a folder that only takes the place of a study's (a link there).
bool parseStoredName(const QString &path, StoredName *name, QString *why)
{
    const QFileInfo info(path);
    name->studyId = storage::studyOfStorageFolder(info.absolutePath(), why);
    if (name->studyId < 0)
        return false;
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const qsizetype underscore = dot > 0 ? file.lastIndexOf(QLatin1Char('_'), dot) : -1;
    if (underscore <= 0 || dot - underscore < 2 || dot == file.size() - 1)
        return false;
    name->prefix = file.left(underscore);
    name->idVdx = file.mid(underscore + 1, dot - underscore - 1);
    name->ext = file.mid(dot + 1);
    return true;
}

bool studyExists(int studyId)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM studies WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), studyId);
    if (!q.exec() || !q.next()) {
        storage::queryFailed(QStringLiteral("vdx::keepInterruptedMedia"), q);
        return false;
    }
    return q.value(0).toInt() > 0;
}

// Answers false when the archive cannot tell: nothing is added then.
bool studyListsFile(const StoredName &name, bool *listed)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = :study_id AND name_prefix = :name_prefix "
                             "AND id_vdx = :id_vdx AND ext = :ext"));
    q.bindValue(QStringLiteral(":study_id"), name.studyId);
    q.bindValue(QStringLiteral(":name_prefix"), name.prefix);
    q.bindValue(QStringLiteral(":id_vdx"), name.idVdx);
    q.bindValue(QStringLiteral(":ext"), name.ext);
    if (!q.exec() || !q.next()) {
        storage::queryFailed(QStringLiteral("vdx::keepInterruptedMedia"), q);
        return false;
    }
    *listed = q.value(0).toInt() > 0;
    return true;
}

// A file's id_vdx is its creation time in UTC as "yyMMddhhmmsszzz".
QDateTime creationTime(const QString &idVdx, const QFileInfo &file)
{
    QDateTime time = QDateTime::fromString(idVdx, QStringLiteral("yyMMddhhmmsszzz"));
    if (!time.isValid())
        return file.lastModified().toUTC();
    time.setTimeSpec(Qt::UTC);
    return time.date().year() < 2000 ? time.addYears(100) : time;
}

bool addRow(const StoredName &name, const QFileInfo &file)
{
    StudyFile entry(nullptr, QString());
    entry.setAutoSave(false);
    entry.setNamePrefix(name.prefix);
    entry.setExt(name.ext);
    entry.setStudyId(name.studyId);
    entry.setRowIdentity(-1, name.idVdx, creationTime(name.idVdx, file), file.lastModified().toUTC());
    return entry.saveFoundMedium();
}

// True when the note is dealt with and can go.
bool keep(const storage::PendingNote &note, const std::function<bool(const QString &)> &holdsAFrame, int *added)
{
    StoredName name;
    const QFileInfo file(note.path);
    QString why;
    if (!parseStoredName(note.path, &name, &why)) {
        // Nothing outside the data root's own folders becomes a study's.
        if (!why.isEmpty())
            storage::refuseNote(note, why);
        return true;
    }
    if (!file.isFile() || file.isSymLink())
        return true;
    if (!studyExists(name.studyId)) {
        qDebug().noquote() << "The study of the interrupted write " + note.path + " is not in the archive";
        return true;
    }
    bool listed = false;
    if (!studyListsFile(name, &listed))
        return false;
    if (listed)
        return true;
    if (note.kind == storage::PendingKind::Recording && !(holdsAFrame && holdsAFrame(note.path))) {
        qDebug().noquote() << "The interrupted recording " + note.path + " holds no picture; left as it is";
        return true;
    }
    if (!addRow(name, file)) {
        qDebug().noquote() << "Unable to add the interrupted write " + note.path + " to its study";
        return false;
    }
    qDebug().noquote() << "Kept " + note.path + " as a media file of study " + QString::number(name.studyId);
    ++*added;
    return true;
}

} // namespace

int keepInterruptedMedia(const std::function<bool(const QString &path)> &holdsAFrame)
{
    int added = 0;
    for (storage::PendingKind kind : {storage::PendingKind::Medium, storage::PendingKind::Recording})
        for (const storage::PendingNote &note : storage::leftoverNotes(kind))
            if (keep(note, holdsAFrame, &added))
                storage::dropNote(note);
    return added;
}

} // namespace vdx
