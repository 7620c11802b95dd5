#include "childruns.h"

#include "../exchange/synclog.h"
#include "../video/mediatools.h"
#include "dicomfixtures.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <fnmatch.h>

using vdxtest::StudyWorld;

namespace {

QString media(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QLatin1String(name));
}

} // namespace

// What a write that the suite reports stored has on disk at that moment:
// the bytes of each new file, then its name in its folder, a new study
// folder's name in the storage folder, and the archive's commit, final only
// once the folder of its journal is synced after the journal went. Each write
// runs in a child with the preloaded sync log (tests/VDX_Common/exchange/
// synclog.cpp), which logs every sync in order, kills the child right after
// the first sync of a path or makes that sync fail.
class TestDurableWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudyWorld> m_world;
    QTemporaryDir m_dir;
    QString m_root;

    struct Run
    {
        QString out;
        QString log;
        bool killed = false;
        QStringList syncs; // between the child's marks "begin" and "stored"
        bool stored = false;
    };

    // The sources a creation row names by file name, made once.
    QStringList sources(const QString &names) const
    {
        QStringList paths;
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            paths << m_dir.filePath(name);
        return paths;
    }

    // The child's arguments for `write` on `study` (-1: a new one).
    QStringList argsFor(const QString &write, int study, const QString &marks) const
    {
        const QString op = QString::number(m_world->op);
        const QString id = QString::number(study);
        if (write == QLatin1String("patient"))
            return {op, write, marks};
        if (write == QLatin1String("close"))
            return {op, write};
        if (write == QLatin1String("frame") || write == QLatin1String("resave"))
            return {op, write, id, marks};
        if (write == QLatin1String("record"))
            return {op, write, id, QStringLiteral("20"), marks};
        // "create <image> <sources>"
        const QStringList parts = write.split(QLatin1Char(' '));
        return QStringList{op, parts.at(0), id, parts.at(1), marks} + sources(parts.mid(2).join(QLatin1Char(' ')));
    }

    Run run(const QString &write, int study, const char *how = nullptr, const QString &pattern = QString())
    {
        Run r;
        QTemporaryDir marks;
        const QString log = marks.filePath(QStringLiteral("syncs.log"));
        QProcess child;
        QProcessEnvironment env = vdxtest::syncLogged(QStringLiteral(VDX_SYNC_LOG_LIBRARY), log);
        if (how)
            env.insert(QLatin1String(how), pattern);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_durable_child"),
                    argsFor(write, study, marks.path()));
        if (!child.waitForStarted(10000) || !child.waitForFinished(-1))
            return r;
        r.killed = child.exitStatus() == QProcess::CrashExit;
        r.out = QString::fromLocal8Bit(child.readAllStandardOutput());
        r.log = QString::fromLocal8Bit(child.readAllStandardError());
        r.stored = r.out.contains(QLatin1String("done 1"));
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return r;
        bool inside = false;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf(' ') + 1));
            if (path == marks.filePath(QStringLiteral("begin")))
                inside = true;
            else if (path == marks.filePath(QStringLiteral("stored")))
                inside = false;
            else if (inside && !line.isEmpty())
                r.syncs << path;
        }
        return r;
    }

    // `pattern` with the data root and the study's folder filled in.
    QString filled(QString pattern, int study) const
    {
        return pattern.replace(QLatin1String("%study"), QStringLiteral("%root/storage/%1").arg(study))
            .replace(QLatin1String("%root"), m_root);
    }

    // Every media row names a file that is whole: the copied source, or a
    // picture or a clip that decodes.
    bool archiveIsWhole() const
    {
        QFile source(m_dir.filePath(QStringLiteral("source.mp4")));
        const QByteArray sourceBytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        return vdxtest::mediaAreWhole([&sourceBytes](const QString &prefix, const QString &path) {
            QFile copied(path);
            return prefix == QLatin1String("source")
                       ? copied.open(QIODevice::ReadOnly) && copied.readAll() == sourceBytes
                       : vdx::holdsAPicture(path);
        });
    }


private slots:
    void initTestCase()
    {
        m_world = std::make_unique<StudyWorld>();
        QVERIFY(m_world->archive.ok);
        m_root = QDir::cleanPath(QFileInfo(storage::getDataDirPath()).canonicalFilePath());
        // Copied unchanged by a creation: its bytes need not be a video.
        QFile source(media(m_dir, "source.mp4"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        for (int i = 0; i < 256; ++i)
            source.write(QByteArray(4096, char(i)));
        source.close();
        QImage wide(2000, 1000, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        QVERIFY(wide.save(media(m_dir, "wide.png")));
        QVERIFY(mediatest::makeVideo(media(m_dir, "a.mp4"), 160, 120, "25", 10));
        QVERIFY(mediatest::makeVideo(media(m_dir, "b.mp4"), 160, 120, "25", 8));
        dicomtest::Spec clip;
        clip.width = 64;
        clip.height = 48;
        clip.frames = 10;
        clip.frameTime = "40";
        QVERIFY(dicomtest::write(media(m_dir, "clip.dcm"), clip));
    }
    void cleanupTestCase() { m_world.reset(); }

    void syncsComeInOrderBeforeTheWriteIsReported_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("newStudy");
        QTest::addColumn<QStringList>("inOrder");
        const QString commit = QStringLiteral("%root/vdx5.db");
        const QString root = QStringLiteral("%root");
        const QString storage = QStringLiteral("%root/storage");
        const QString study = QStringLiteral("%study");
        QTest::newRow("a patient: the journal's folder after the archive")
            << "patient" << false << QStringList{commit, root};
        QTest::newRow("a document with its analysed frame")
            << "frame" << false << QStringList{storage, study + "/grab_*.png.partial", study, commit, root};
        QTest::newRow("a document saved again: its commit before its file takes its place")
            << "resave" << false << QStringList{storage + "/.saving/*", commit, root, study};
        QTest::newRow("a new study from a video file")
            << "create 0 source.mp4" << true
            << QStringList{storage, study + "/source_*.mp4.partial", study, commit, root};
        QTest::newRow("a picture scaled down")
            << "create 1 wide.png" << false << QStringList{storage, study + "/wide_*.png.partial", study, commit, root};
        QTest::newRow("two videos joined")
            << "create 0 a.mp4 b.mp4" << false << QStringList{storage, study + "/a_*.mp4.partial", study, commit, root};
        QTest::newRow("a DICOM clip converted")
            << "create 0 clip.dcm" << false << QStringList{storage, study + "/clip_*.mp4.partial", study, commit, root};
        QTest::newRow("a live recording, then the study stored")
            << "record" << false << QStringList{storage, study + "/data_*.mp4", study, commit, root};
    }
    // The syncs made between the start of the write and its report hold the
    // expected ones in this order (each the first of its path after the one
    // before).
    void syncsComeInOrderBeforeTheWriteIsReported()
    {
        QFETCH(QString, write);
        QFETCH(bool, newStudy);
        QFETCH(QStringList, inOrder);
        const int given = newStudy ? -1 : m_world->storedStudy();
        const Run r = run(write, given);
        QVERIFY2(r.stored, qPrintable(r.out + r.log));
        QVERIFY(vdxtest::nextStart());
        const int study = newStudy ? StudyWorld::count(QStringLiteral("SELECT MAX(id) FROM studies")) : given;
        qsizetype at = 0;
        for (const QString &expected : std::as_const(inOrder)) {
            const QByteArray pattern = filled(expected, study).toLocal8Bit();
            while (at < r.syncs.size()
                   && fnmatch(pattern.constData(), r.syncs.at(at).toLocal8Bit().constData(), 0) != 0)
                ++at;
            if (at == r.syncs.size())
                qInfo().noquote() << "synced:" << r.syncs.join(QStringLiteral("\n  "));
            QVERIFY2(at < r.syncs.size(), qPrintable(QStringLiteral("no sync of %1 where expected").arg(expected)));
            ++at;
        }
        QVERIFY(archiveIsWhole());
    }

    void cutShortAtASyncLeavesNothingHalfStored_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("synced");
        const QString storage = QStringLiteral("%root/storage");
        const QString study = QStringLiteral("%study");
        const QString frame = study + QStringLiteral("/grab_*.png.partial");
        const QString copied = study + QStringLiteral("/source_*.mp4.partial");
        const QString scaled = study + QStringLiteral("/wide_*.png.partial");
        for (bool killed : {true, false}) {
            const char *how = killed ? "killed" : "failing";
            const auto row = [how](const char *what) { return QByteArray(how) + " " + what; };
            QTest::newRow(row("at the new study folder's name")) << "frame" << killed << storage;
            QTest::newRow(row("at the analysed frame's bytes")) << "frame" << killed << frame;
            QTest::newRow(row("at the analysed frame's name")) << "frame" << killed << study;
            QTest::newRow(row("at a copied video's bytes")) << "create 0 source.mp4" << killed << copied;
            QTest::newRow(row("at a copied video's name")) << "create 0 source.mp4" << killed << study;
            QTest::newRow(row("at a scaled picture's bytes")) << "create 1 wide.png" << killed << scaled;
        }
        QTest::newRow("killed at a recording's bytes") << "record" << true << study + QStringLiteral("/data_*.mp4");
        QTest::newRow("killed at a recording's name") << "record" << true << study;
    }
    // The write killed right after one of its syncs, as a power cut then
    // would find the disk, or the sync failing as a disk's error makes it:
    // a failed write says so and names that path. Either way the next start
    // finds no row naming a file that is not whole and nothing temporary,
    // and the write done again is stored.
    void cutShortAtASyncLeavesNothingHalfStored()
    {
        QFETCH(QString, write);
        QFETCH(bool, killed);
        QFETCH(QString, synced);
        const int study = m_world->storedStudy();
        const QString pattern = filled(synced, study);
        const Run r = run(write, study, killed ? "VDX_SYNC_KILL" : "VDX_SYNC_FAIL", pattern);
        if (killed) {
            QVERIFY2(r.killed, qPrintable(QStringLiteral("the write ran to its end: ") + r.out + r.log));
        } else {
            QVERIFY2(!r.killed && !r.stored && r.out.contains(QLatin1String("done 0")), qPrintable(r.out + r.log));
            // The path in a message of the write: "...: <path>: <reason>".
            bool named = false;
            static const QRegularExpression path(QStringLiteral("(/[^:\\s]+): "));
            for (auto it = path.globalMatch(r.log); it.hasNext() && !named;)
                named = fnmatch(qPrintable(pattern), qPrintable(it.next().captured(1)), 0) == 0;
            QVERIFY2(named, qPrintable(r.log));
        }
        QVERIFY(vdxtest::nextStart());
        QVERIFY(archiveIsWhole());
        const Run again = run(write, study);
        QVERIFY2(again.stored, qPrintable(again.out + again.log));
        QVERIFY(vdxtest::nextStart());
        QVERIFY(archiveIsWhole());
    }

    // A backup whose name the disk did not take is not reported taken.
    void backupWhoseNameCannotBeStoredFails()
    {
        const QString backups = storage::getBackupDir().absolutePath();
        const Run r = run(QStringLiteral("close"), -1, "VDX_SYNC_FAIL", QDir::cleanPath(m_root + "/backup"));
        QVERIFY2(r.out.contains(QLatin1String("backup 0")), qPrintable(r.out + r.log));
        QVERIFY2(r.log.contains(QStringLiteral("Archive backup failed: ")) && r.log.contains(backups + ": "),
                 qPrintable(r.log));
        const Run again = run(QStringLiteral("close"), -1);
        QVERIFY2(again.out.contains(QLatin1String("backup 1")), qPrintable(again.out + again.log));
    }
};

QTEST_GUILESS_MAIN(TestDurableWrites)
#include "tst_durable_writes.moc"
