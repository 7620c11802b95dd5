// The start removes what killed runs left of the suite's own writes, and
// nothing else, whatever a note names. Each case puts one hostile note beside
// the notes of real leftovers (an export's folders cut short, a creation's
// medium under its temporary name) in a data root of its own, inside a home
// of its own, and lets a child process that can change nothing outside that
// home's sandbox run the start's removal: everything the suite did not make
// is still there afterwards, byte for byte, and the real leftovers are gone.

#include "studiesfixture.h"

#include "storage/pendingwrites.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using vdxtest::StudyWorld;

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Copies the folder `from` as `to`, `skipped` entries (relative paths) left
// out.
void copyFolder(const QString &from, const QString &to, const QStringList &skipped = {})
{
    QVERIFY(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(from).relativeFilePath(path);
        if (std::any_of(skipped.cbegin(), skipped.cend(), [&relative](const QString &s) {
                return relative == s || relative.startsWith(s + QLatin1Char('/'));
            }))
            continue;
        if (it.fileInfo().isDir())
            QVERIFY(QDir().mkpath(to + QLatin1Char('/') + relative));
        else
            QVERIFY(QFile::copy(path, to + QLatin1Char('/') + relative));
    }
}

// Every entry below `dir` as it is, links not followed: a file by its bytes,
// a link by what it points at.
QMap<QString, QByteArray> snapshot(const QString &dir, const QString &skipped)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skipped))
            continue;
        const QFileInfo info = it.fileInfo();
        QByteArray what = "<special>";
        if (info.isSymLink()) {
            what = "<link to " + info.symLinkTarget().toUtf8() + '>';
        } else if (info.isDir()) {
            what = "<dir>";
        } else if (info.isFile()) {
            QFile f(path);
            what = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        out.insert(QDir(dir).relativeFilePath(path), what);
    }
    return out;
}

// A home of its own with a data root in it, the user's files around it and
// what killed runs left.
struct Sandbox
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString home() const { return path() + QStringLiteral("/home"); }
    QString xdg() const { return home() + QStringLiteral("/.local/share"); }
    QString root() const { return xdg() + QStringLiteral("/Vendrix5"); }
    QString exports() const { return path() + QStringLiteral("/exports"); }
    QString pending() const { return root() + QStringLiteral("/pending"); }

    // `{sb}`, `{home}`, `{xdg}`, `{root}`, `{exports}` filled in.
    QString expand(QString text) const
    {
        return text.replace(QLatin1String("{sb}"), path())
            .replace(QLatin1String("{home}"), home())
            .replace(QLatin1String("{xdg}"), xdg())
            .replace(QLatin1String("{root}"), root())
            .replace(QLatin1String("{exports}"), exports());
    }
    void note(const QString &name, const QString &path, const QByteArray &padding = {}) const
    {
        QByteArray text = "{\"kind\":\"remove\",\"path\":\"" + path.toUtf8() + "\"}";
        writeAll(pending() + QLatin1Char('/') + name, text + padding);
    }
};

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudyWorld> m_world;
    QTemporaryDir m_out;
    QString m_exchange; // a study's exchange folder, as an export writes it

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<StudyWorld>();
        std::unique_ptr<StudyEntity> study(m_world->newStudy());
        StudyFile *clip = study->addStudyFile(QStringLiteral("clip.mp4"));
        QVERIFY(study->save());
        writeAll(study->filePath(clip->computePath()), "frames of the clip");
        m_exchange = m_out.filePath(QStringLiteral("study"));
        QSignalSpy done(&m_world->plugin, &VDXPluginInterface::studyExportComplete);
        QVERIFY(m_world->plugin.exportStudy(QUrl::fromLocalFile(m_exchange), study.get()));
        QVERIFY(done.wait(60000));
        QVERIFY(done.at(0).at(0).toBool());
    }
    void cleanupTestCase() { m_world.reset(); }

    void hostileNotes_data()
    {
        QTest::addColumn<QString>("path");   // what the hostile note names ({...} filled in)
        QTest::addColumn<QString>("setup");  // what else is there for it
        QTest::addColumn<QString>("gone");   // what may go besides the real leftovers
        QTest::addColumn<QString>("logged"); // the start's line about it
        QTest::addColumn<bool>("confined");  // only in a sandbox the system enforces

        QTest::newRow("a user's folder beside the data root")
            << "{xdg}/mine"
            << ""
            << ""
            << "{xdg}/mine is left as it is, not a name the suite writes" << false;
        QTest::newRow("the home folder, which holds the data root")
            << "{home}"
            << ""
            << ""
            << "{home} is left as it is, the data root or a folder holding it" << false;
        QTest::newRow("the data root") << "{root}"
                                       << ""
                                       << ""
                                       << "{root} is left as it is, the data root or a folder holding it" << false;
        QTest::newRow("the root of the file system") << "/"
                                                     << ""
                                                     << ""
                                                     << ": / is left as it is, the root of the file system" << true;
        QTest::newRow("a path climbing out of the report folder")
            << "{root}/report_temp/vdx_report_x/../../../mine"
            << ""
            << ""
            << "/../../../mine is left as it is, not a clean absolute path" << false;
        QTest::newRow("the archive") << "{root}/vdx5.db"
                                     << ""
                                     << ""
                                     << "{root}/vdx5.db is left as it is, the archive" << false;
        QTest::newRow("the storage folder") << "{root}/storage"
                                            << ""
                                            << ""
                                            << "{root}/storage is left as it is, the storage folder" << false;
        QTest::newRow("a study's storage folder")
            << "{root}/storage/7"
            << ""
            << ""
            << "{root}/storage/7 is left as it is, a folder of the storage folder" << false;
        QTest::newRow("an export's folder reached through a link")
            << "{sb}/linked/study.partial-Qq1Ww2"
            << "linked"
            << ""
            << "is left as it is, reached through the symbolic link {sb}/linked" << false;
        QTest::newRow("a folder named like an export's, holding the user's files")
            << "{home}/Documents/taxes.partial-Tt5Rr4"
            << "taxes"
            << ""
            << "is left as it is, a folder holding what an export does not write (2024.pdf)" << false;
        QTest::newRow("a name like a creation's medium, outside the storage folders")
            << "{home}/Documents/scan_1.png.partial"
            << "scan"
            << ""
            << "is left as it is, not in a study's storage folder of the data root" << false;
        QTest::newRow("a link named like an export's folder, to the user's")
            << "{exports}/old.partial-Zz9Yy8"
            << "named link"
            << "exports/old.partial-Zz9Yy8"
            << "Removed the leftover of an interrupted write: {exports}/old.partial-Zz9Yy8 (a symbolic link; what it "
               "points at stays)"
            << false;
        QTest::newRow("a note that is a link to a note of the user's")
            << ""
            << "note link"
            << ""
            << "Dropped the note {root}/pending/00000000000002-1-0.note: a symbolic link, not a note the suite writes"
            << false;
        QTest::newRow("a note that is a link to a pipe")
            << ""
            << "pipe link"
            << ""
            << "Dropped the note {root}/pending/00000000000002-1-0.note: a symbolic link, not a note the suite writes"
            << false;
        QTest::newRow("an oversized note") << "{xdg}/mine"
                                           << "oversized"
                                           << ""
                                           << "bytes, more than a note holds" << false;
    }

    void hostileNotes()
    {
        QFETCH(QString, path);
        QFETCH(QString, setup);
        QFETCH(QString, gone);
        QFETCH(QString, logged);
        QFETCH(bool, confined);
        Sandbox sb;
        // The user's, the data root's and what a study holds.
        writeAll(sb.root() + QStringLiteral("/vdx5.db"), "the archive");
        writeAll(sb.root() + QStringLiteral("/archive.key"), "its key");
        writeAll(sb.root() + QStringLiteral("/storage/7/clip_240101120000000.mp4"), "a study's medium");
        QVERIFY(QDir().mkpath(sb.root() + QStringLiteral("/report_temp")));
        writeAll(sb.home() + QStringLiteral("/Documents/letter.txt"), "Dear Ann");
        writeAll(sb.xdg() + QStringLiteral("/mine/notes.txt"), "my notes");
        writeAll(sb.exports() + QStringLiteral("/letter.txt"), "beside the export");
        copyFolder(m_exchange, sb.exports() + QStringLiteral("/study"));
        // What the hostile note stands on.
        const QString documents = sb.home() + QStringLiteral("/Documents");
        if (setup == QLatin1String("linked")) {
            copyFolder(m_exchange, documents + QStringLiteral("/study.partial-Qq1Ww2"));
            QVERIFY(QFile::link(documents, sb.path() + QStringLiteral("/linked")));
        } else if (setup == QLatin1String("taxes")) {
            writeAll(documents + QStringLiteral("/taxes.partial-Tt5Rr4/2024.pdf"), "my taxes");
        } else if (setup == QLatin1String("scan")) {
            writeAll(documents + QStringLiteral("/scan_1.png.partial"), "a scan of mine");
        } else if (setup == QLatin1String("named link")) {
            QVERIFY(QFile::link(documents, sb.exports() + QStringLiteral("/old.partial-Zz9Yy8")));
        } else if (setup == QLatin1String("note link")) {
            copyFolder(m_exchange, documents + QStringLiteral("/old.partial-Ee5Rr6"));
            writeAll(documents + QStringLiteral("/remove.note"),
                     "{\"kind\":\"remove\",\"path\":\"" + documents.toUtf8() + "/old.partial-Ee5Rr6\"}");
        } else if (setup == QLatin1String("pipe link")) {
            QCOMPARE(::mkfifo(QFile::encodeName(sb.path() + QStringLiteral("/pipe")).constData(), 0600), 0);
        }
        QMap<QString, QByteArray> expected = snapshot(sb.path(), sb.pending());
        expected.remove(gone);

        // The real leftovers: an export killed before it put its folder in
        // place, one killed while copying its media, a creation's medium.
        copyFolder(m_exchange, sb.exports() + QStringLiteral("/study.partial-Ab12Cd"));
        copyFolder(m_exchange, sb.exports() + QStringLiteral("/study.partial-Xy34Zw"),
                   {QStringLiteral("documents"), QStringLiteral("clip_")});
        writeAll(sb.root() + QStringLiteral("/storage/7/clip_240101120000001.mp4.partial"), "half a medium");
        sb.note(QStringLiteral("00000000000001-1-0.note"), sb.exports() + QStringLiteral("/study.partial-Ab12Cd"));
        sb.note(QStringLiteral("00000000000001-1-1.note"), sb.exports() + QStringLiteral("/study.partial-Xy34Zw"));
        sb.note(QStringLiteral("00000000000001-1-2.note"),
                sb.root() + QStringLiteral("/storage/7/clip_240101120000001.mp4.partial"));
        // The hostile note, after them.
        const QString hostile = sb.pending() + QStringLiteral("/00000000000002-1-0.note");
        if (setup == QLatin1String("note link")) {
            QVERIFY(QFile::link(documents + QStringLiteral("/remove.note"), hostile));
        } else if (setup == QLatin1String("pipe link")) {
            QVERIFY(QFile::link(sb.path() + QStringLiteral("/pipe"), hostile));
        } else if (setup == QLatin1String("oversized")) {
            // Whole at its start: a reader that stops at a bound reads it.
            sb.note(QFileInfo(hostile).fileName(), sb.expand(path), QByteArray(1 << 20, ' '));
        } else {
            sb.note(QFileInfo(hostile).fileName(), sb.expand(path));
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), sb.home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), sb.xdg());
        env.insert(QStringLiteral("TMPDIR"), sb.path());
        child.setProcessEnvironment(env);
        QStringList args{sb.path()};
        if (confined)
            args << QStringLiteral("confined");
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_leftovers_child"), args);
        QVERIFY(child.waitForStarted(30000));
        // The start ends, whatever a note is; a start that waits for ever is
        // ended here.
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the start did not end");
        }
        const QString log = QString::fromLocal8Bit(child.readAllStandardError());
        if (child.exitCode() == 3)
            QSKIP("This system cannot confine a process to a folder: a note naming / is not tried");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        // Nothing the suite did not make is gone or changed, and the real
        // leftovers are.
        const QMap<QString, QByteArray> after = snapshot(sb.path(), sb.pending());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(QStringLiteral("lost: ") + it.key()));
        QCOMPARE(after.keys(), expected.keys());
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("removed %1").arg(gone.isEmpty() ? 3 : 4));
        QVERIFY2(log.contains(sb.expand(logged)), qPrintable(log));
        // Every note is dealt with, the hostile one in one line of the log.
        QCOMPARE(QDir(sb.pending()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());
        const int lines =
            log.count(QStringLiteral("Refused the note ")) + log.count(QStringLiteral("Dropped the note "));
        QCOMPARE(lines, setup == QLatin1String("named link") ? 0 : 1);
        QCOMPARE(log.count(QStringLiteral(" the note ") + hostile + QStringLiteral(": ")), lines);
    }
};

QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"
