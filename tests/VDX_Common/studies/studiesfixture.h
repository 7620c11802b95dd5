#pragma once

// A fresh archive with an operator who may read and write, the test plug-in
// and a few helpers shared by the study and document tests.

#include "../archivefixture/archivefixture.h"
#include "../fakes/testplugin.h"
#include "model/interruptedmedia.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "storage/datadirs.h"
#include "storage/pendingwrites.h"
#include "video/videopaths.h"

#include <functional>
#include <memory>

namespace vdxtest {

struct StudyWorld
{
    StudyWorld()
    {
        op = Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
        Archive::logAs(15, op);
    }
    StudyEntity *newStudy()
    {
        auto *s = new StudyEntity();
        s->setPluginUUID(plugin.getPluginUUID().toString());
        s->setStudyType(plugin.getPluginType());
        s->setCreatorId(op);
        return s;
    }
    // The id of a new stored study, -1 when it cannot be saved.
    int storedStudy()
    {
        std::unique_ptr<StudyEntity> study(newStudy());
        return study->save() ? study->id() : -1;
    }
    static int count(const QString &sql) { return Archive::scalar(sql).toInt(); }
    // What VDXCommon::init does with the archive at the next start.
    static bool nextStart()
    {
        storage::closeDatabase();
        if (!storage::initDatabase())
            return false;
        vdx::keepInterruptedMedia(vdx::holdsAPicture);
        return true;
    }
    // Every media row names a file that `whole` takes for whole (given the
    // row's name prefix and the file's path), no temporary file is left in
    // the storage folders and no note is left over.
    static bool mediaAreWhole(const std::function<bool(const QString &prefix, const QString &path)> &whole)
    {
        QSqlQuery q(storage::db());
        if (!q.exec(QStringLiteral("SELECT study_id, name_prefix, id_vdx, ext FROM files")))
            return false;
        const QDir storageDir = storage::getStorageDir();
        while (q.next()) {
            const QString path =
                storageDir.filePath(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('_')
                                    + q.value(2).toString() + QLatin1Char('.') + q.value(3).toString());
            if (!whole(q.value(1).toString(), path)) {
                qWarning() << "a media row names a file that is not whole:" << path;
                return false;
            }
        }
        for (const QString &study : storageDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &name : QDir(storageDir.filePath(study)).entryList(QDir::Files | QDir::Hidden))
                if (name.endsWith(QLatin1String(".partial"))) {
                    qWarning() << "left in storage:" << study + QLatin1Char('/') + name;
                    return false;
                }
        const QStringList notes = QDir(storage::pendingWritesDirPath()).entryList(QDir::Files | QDir::Hidden);
        if (!notes.isEmpty()) {
            qWarning() << "notes left:" << notes;
            return false;
        }
        return true;
    }

    Archive archive;
    TestPlugin plugin;
    int op = -1;
};

} // namespace vdxtest
