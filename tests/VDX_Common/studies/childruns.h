#pragma once

// For the tests in which another run of the program (vdx_archive_child) works
// on the test's data root, and the start of a next run then runs here.

#include "studiesfixture.h"

#include "model/interruptedmedia.h"
#include "storage/pendingwrites.h"
#include "video/videopaths.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vdxtest {

inline QString archiveChildPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_archive_child");
}

// The child's next line that starts with `prefix`, without it; empty when the
// child ended first.
inline QString waitForLine(QProcess &child, const QByteArray &prefix)
{
    for (;;) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith(prefix))
                return QString::fromUtf8(line.mid(prefix.size())).trimmed();
        }
        // As long as the child takes on a busy machine; the suite's timeout
        // guards a hang.
        if (!child.waitForReadyRead(-1) && !child.canReadLine())
            return QString();
    }
}

// The child has ended (it may have before the call).
inline bool ended(QProcess &child)
{
    return child.state() == QProcess::NotRunning || child.waitForFinished(-1);
}

// What VDXCommon::init does with the archive at a start.
inline bool nextStart()
{
    storage::closeDatabase();
    if (!storage::initDatabase())
        return false;
    vdx::keepInterruptedMedia(vdx::holdsAPicture);
    return true;
}

// The media rows that name the file `path` of a study's storage folder.
inline int rowsNaming(const QString &path)
{
    const QFileInfo info(path);
    return StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1 AND "
                                            "name_prefix || '_' || id_vdx || '.' || ext = '%2'")
                                 .arg(info.dir().dirName(), info.fileName()));
}

inline QStringList notesLeft()
{
    return QDir(storage::pendingWritesDirPath()).entryList(QDir::Files | QDir::Hidden);
}

// Every media row names a file that `whole` takes for whole (given the row's
// name prefix and the file's path), no temporary file is left in the storage
// folders and no note is left over.
inline bool mediaAreWhole(const std::function<bool(const QString &prefix, const QString &path)> &whole)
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
    if (!notesLeft().isEmpty()) {
        qWarning() << "notes left:" << notesLeft();
        return false;
    }
    return true;
}

// The size of the source medium of the children's creations.
inline constexpr qint64 kSourceBytes = 16 << 20;

// A test with children that work on what it prepares: a stored study
// (`m_study`) and, for the cases that ask for them, a source medium in `m_dir`
// that a creation copies unchanged (so its bytes, each mebibyte different,
// need not be a video), and a study made from it to export (`m_exportStudy`).
// A case split off into a run of its own prepares only what it asks for.
class ChildRunsTest : public QObject
{
protected:
    // False when any of it could not be made.
    bool prepareChildRuns()
    {
        m_world = std::make_unique<StudyWorld>();
        m_study = m_world->storedStudy();
        return m_world->archive.ok && m_study >= 0;
    }

    // The source medium and the study made from it, made once.
    bool prepareSource()
    {
        if (m_exportStudy >= 0)
            return true;
        m_source = m_dir.filePath(QStringLiteral("source.mp4"));
        QFile file(m_source);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray chunk(1 << 20, '\0');
        for (int i = 0; i < int(kSourceBytes >> 20); ++i) {
            for (qsizetype j = 0; j < chunk.size(); j += 4)
                chunk[j] = char(i + j / 4096);
            if (file.write(chunk) != chunk.size())
                return false;
        }
        file.close();
        std::unique_ptr<StudyEntity> exported(m_world->newStudy());
        QSignalSpy done(&m_world->plugin, &VDXPluginInterface::studyCreateComplete);
        if (!m_world->plugin.createStudy(exported.get(), {QUrl::fromLocalFile(m_source).toString()}, true, false)
            || !done.wait(60000) || !done.at(0).at(0).toBool())
            return false;
        m_exportStudy = exported->id();
        return true;
    }

    std::unique_ptr<StudyWorld> m_world;
    int m_study = -1;
    int m_exportStudy = -1;
    QTemporaryDir m_dir;
    QString m_source;
};

} // namespace vdxtest
