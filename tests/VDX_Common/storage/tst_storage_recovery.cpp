/*
 * Runs a separate child executable through start-ups on temporary data roots and judges them from
 * outside: by exit code, by printed text and by the files left on disk. The child itself builds
 * one template installation before the tests, and most cases spoil a copy of it. The usual path is
 * to note the expected markers, inject the fault, run the child, then compare its markers line, a
 * snapshot of the root and what remains in the work and "faulty" folders. Other cases start from
 * an empty root, race several processes, hold locks, or run the child in a mount namespace. The
 * template folder and the measured start times are the state that test functions share, so the
 * template has to be complete before the first copy.
 */
#include "storage/passphrase.h"
#include "storage/sqlcipherdriver.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

// Start-ups of the program on an installation with a few marker rows, each
// after one fault: every start afterwards either shows every marker that the
// newest sound archive or backup held, or stops with its message and leaves
// the files where the message says.
class TestStorageRecovery : public QObject
{
    Q_OBJECT

public:
    // Each value needs a row in faultTable_data and a case in the switch of faultTable. A value
    // without a case would run an ordinary start and call it a fault. The WithBackup values leave
    // the template's single backup in place, the NoBackup values remove it first.
    enum Fault {
        WrongPassphrase,
        DamagedWithBackup,
        GarbageWithBackup,
        GarbageWithJournal,
        DamagedNoBackup,
        GarbageNoBackup,
        MissingWithBackups,
        EmptyArchiveWithBackups,
        MissingWithJournal,
        MissingWrongPassphrase,
        EmptyKeyBesideArchive,
        MissingKeyBesideArchive,
        BackupFolderBlocked,
    };
    // Registers the enum with the meta-object system, so it can be the type of a test data column.
    Q_ENUM(Fault)

private:
    // The outcome of one child process as finish() fills it in. The default code of -1 matches
    // neither 0 (success) nor 1 (a reported stop), so a crash cannot pass for either.
    struct Run
    {
        int code = -1;
        bool killed = false;   // ended by a signal (code is then -1)
        int signal = 0;        // which one
        bool timedOut = false; // still running after a minute, killed here
        // Holds standard output and standard error together, because the tests set MergedChannels
        // before they start a child.
        QString out;
    };

    // One installation: XDG_DATA_HOME and the data root below it.
    struct Install
    {
        // Deletes the whole installation when the object goes out of scope, unless auto-removal is
        // switched off as initTestCase does.
        QTemporaryDir home;
        QString root() const { return home.path() + QStringLiteral("/Vendrix5"); }
        QString archive() const { return root() + QStringLiteral("/vdx5.db"); }
        QString key() const { return root() + QStringLiteral("/archive.key"); }
        QDir backups() const { return QDir(root() + QStringLiteral("/backup")); }
        QDir faulty() const { return QDir(root() + QStringLiteral("/faulty")); }
        // Reads the key file anew on each call, so the answer follows what lies on disk now and is
        // empty when the file cannot be opened. Tests that spoil the key therefore fetch the
        // phrase beforehand. Trimming drops a line end after the phrase.
        QString phrase() const
        {
            QFile f(key());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        }
        QString newestBackup() const
        {
            // Backup names begin with a fixed-width time stamp, so reversed name order puts the
            // newest first. 20200101000000_vdx5.db, the name given in initTestCase, sorts behind
            // any backup stamped with a later time.
            const QStringList names =
                backups().entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::Reversed);
            return names.isEmpty() ? QString() : backups().filePath(names.first());
        }
    };

    // How long the running program's statements wait for another's lock.
    static constexpr int storageBusyTimeoutMs = 5000;

    // The child is expected beside the test binary. The path comes from QCoreApplication, so the
    // application object must exist before this is called.
    static QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_storage_child"); }

    // Starts from the tester's environment but drops a pass phrase set there, so the
    // installation's key file decides unless `extra` sets the variable again.
    static QProcessEnvironment environment(const QString &home, const QStringList &extra)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home);
        // Splits at the first equals sign and keeps the rest whole: "A=b=c" sets A to "b=c".
        for (const QString &item : extra)
            env.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
        return env;
    }

    // Waits for the child and collects its result; used for children started by run() as well as
    // for those a test started itself.
    static Run finish(QProcess &p)
    {
        Run r;
        if (!p.waitForFinished(60000)) {
            r.timedOut = true;
            p.kill();
        }
        // After a kill this second wait lets QProcess collect the dead child, without which
        // exitStatus() and exitCode() would not be settled. It returns at once when the child has
        // already ended.
        p.waitForFinished(5000);
        r.killed = p.exitStatus() == QProcess::CrashExit;
        // On Unix, Qt hands out the signal number as the exit code of a crashed process. A child
        // ended by SIGKILL thus gives signal 9 and code -1.
        r.signal = r.killed ? p.exitCode() : 0;
        r.code = r.killed ? -1 : p.exitCode();
        // Yields what has not been read yet. A test that read from the process earlier has to put
        // that text in front itself, as anotherVendrixWriting does.
        r.out = QString::fromLocal8Bit(p.readAll());
        return r;
    }

    // Starts the child and blocks until it ends. The tests pass "start", with a marker to add if
    // wanted, or "die" with the name of the step at which it is to be killed.
    static Run run(const Install &in, const QStringList &args, const QStringList &env = {})
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(environment(in.home.path(), env));
        p.start(childPath(), args);
        return finish(p);
    }

    // Reads the child's own report: "markers=m1,m2" gives m1 and m2, and a bare "markers=" gives
    // an empty list. Without such a line the answer is a placeholder, so a start that reported
    // nothing cannot be taken for one with an empty archive.
    static QStringList markersOf(const Run &r)
    {
        for (const QString &line : r.out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("markers=")))
                return line.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        return {QStringLiteral("<no markers line>")};
    }

    // The markers of an archive file, read with the installation's pass phrase.
    static QStringList markersIn(const QString &file, const QString &phrase)
    {
        // The driver has to be registered before addDatabase asks for it by name.
        storage::registerSqlCipherDriver();
        // Stays as the answer when opening, keying or querying fails, which keeps an unreadable
        // file apart from a readable one without markers.
        QStringList found{QStringLiteral("<unreadable>")};
        {
            // The inner block ends the lifetime of the connection handle and its query before
            // removeDatabase. Qt warns about a connection still in use, and breaks its queries, if
            // they outlive the removal.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("peek"));
            c.setDatabaseName(file);
            c.setConnectOptions(QStringLiteral("OPEN_EXISTING=1"));
            if (c.open()) {
                QSqlQuery q(c);
                // The key must come before any other statement on an SQLCipher connection. A wrong
                // phrase typically shows at the first real read, so both statements have to
                // succeed. Sorting by uuid lets callers compare lists without regard to the order
                // of insertion.
                if (q.exec(storage::keyStatement(phrase))
                    && q.exec(QStringLiteral("SELECT uuid FROM plugins WHERE name = 'marker' ORDER BY uuid"))) {
                    found.clear();
                    while (q.next())
                        found << q.value(0).toString();
                }
            }
            c.close();
        }
        // Frees the name, so the next call can set up its own connection under it.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return found;
    }

    // Opens and keys an archive as markersIn does, then hands the ready query to `work`. False
    // means that opening, keying or the work itself failed, and `work` does not run on an archive
    // that was not keyed.
    static bool onArchive(const QString &file, const QString &phrase, const std::function<bool(QSqlQuery &)> &work)
    {
        storage::registerSqlCipherDriver();
        bool ok = false;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("schema"));
            c.setDatabaseName(file);
            c.setConnectOptions(QStringLiteral("OPEN_EXISTING=1"));
            if (c.open()) {
                QSqlQuery q(c);
                ok = q.exec(storage::keyStatement(phrase)) && work(q);
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
        return ok;
    }

    // The archive as the version before the lists' indexes left it: version
    // 500, without dicom_server, no index but those of its keys, no search
    // tables, views or triggers.
    static bool makeOld(const QString &file, const QString &phrase)
    {
        // Indexes that SQLite makes for PRIMARY KEY and UNIQUE have no SQL text in sqlite_master
        // and cannot be dropped, so the condition picks those made by CREATE INDEX. The chain
        // stops at the first failure, so the version becomes 500 after the entries and the table
        // are gone.
        return onArchive(file, phrase, [](QSqlQuery &q) {
            return vdxtest::dropSchemaEntries(q, QStringLiteral("(type = 'index' AND sql IS NOT NULL) OR ")
                                                     + vdxtest::listSearchEntries())
                   && q.exec(QStringLiteral("DROP TABLE dicom_server"))
                   && q.exec(QStringLiteral("PRAGMA user_version = 500"));
        });
    }

    // "<version>, <indexes made by statements> indexes, <triggers> triggers,
    // [no ]dicom_server".
    static QString schemaOf(const QString &file, const QString &phrase)
    {
        // Keeps its placeholder if either query fails, so a comparison with an expected schema
        // fails with a readable text.
        QString out = QStringLiteral("<unreadable>");
        onArchive(file, phrase, [&out](QSqlQuery &q) {
            if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
                return false;
            const QString version = q.value(0).toString();
            // One row carries three counts: column 0 the indexes, column 1 dicom_server, column 2
            // the triggers. The text below takes them in the order 0, 2, 1, so 18, 1 and 4 at
            // version 501 become "501, 18 indexes, 4 triggers, dicom_server".
            if (!q.exec(
                    QStringLiteral("SELECT count(*), (SELECT count(*) FROM sqlite_master WHERE name = 'dicom_server'), "
                                   "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger') "
                                   "FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
                || !q.next())
                return false;
            out = QStringLiteral("%1, %2 indexes, %3 triggers, %4dicom_server")
                      .arg(version, q.value(0).toString(), q.value(2).toString(),
                           q.value(1).toInt() ? QString() : QStringLiteral("no "));
            return true;
        });
        return out;
    }

    // Gives the same empty result for a missing, an unreadable and an empty file. Where that
    // difference matters, the caller has to test for existence separately.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Replaces the whole file, and empty content leaves a file of zero bytes. A failed check here
    // marks the test as failed but returns to the caller, which goes on. The file is closed on
    // return, so a child started afterwards sees the full content.
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }

    // Every file under the data root but the logs, by content: what "nothing
    // was moved or deleted" compares.
    static QStringList snapshot(const QString &root)
    {
        // Each entry is the relative path, a space and the SHA-1 of the content, so a file added,
        // removed, renamed or altered changes the list. Folders and file modes are not recorded,
        // so a newly made empty folder goes unnoticed.
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            // Logs may grow even in a start that leaves the data alone.
            if (relative.startsWith(QLatin1String("log/")))
                continue;
            files << relative + QLatin1Char(' ')
                         + QString::fromLatin1(QCryptographicHash::hash(bytes(path), QCryptographicHash::Sha1).toHex());
        }
        // QDirIterator promises no order, and two snapshots are compared entry by entry.
        files.sort();
        return files;
    }

    // The last page spoilt: the pass phrase still opens the archive, its check fails.
    static void damagePages(const QString &path)
    {
        // ReadWrite keeps the existing content, where WriteOnly alone would cut the file to
        // nothing. The file must hold at least 4096 bytes, or the seek goes below zero and fails.
        // In a file of 40960 bytes, bytes 36864 to 40959 are overwritten and the size stays the
        // same.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() - 4096));
        f.write(QByteArray(4096, char(0xa5)));
    }

    // Overwrites everything at unchanged size, the first page included, so unlike after
    // damagePages the pass phrase no longer opens the file.
    static void garble(const QString &path) { write(path, QByteArray(int(QFileInfo(path).size()), char(0x5a))); }

    // Looks for a file by its full content, since files moved to "faulty" carry a new name.
    // Subfolders are not searched.
    static bool anyFileHolds(const QDir &dir, const QByteArray &content)
    {
        for (const QString &name : dir.entryList(QDir::Files))
            if (bytes(dir.filePath(name)) == content)
                return true;
        return false;
    }

    // Lists work files that a finished start should have cleared away: temporary copies, the lock
    // and partial backups. The pattern vdx5.db.* matches neither vdx5.db nor vdx5.db-journal,
    // which is why the tests check for the journal separately.
    static QStringList leftovers(const Install &in)
    {
        return QDir(in.root()).entryList({QStringLiteral("vdx5.db.*"), QStringLiteral("archive.key.*"),
                                          QStringLiteral(".vdx5.*"), QStringLiteral("vdx5.lock*")},
                                         QDir::Files | QDir::Hidden)
               + in.backups().entryList({QStringLiteral("*.partial")});
    }

    // What a reader of a failed start needs: how it ended, what it printed,
    // the end of the newest log of the installation and what lies in its root.
    static QString story(const Install &in, const Run &r)
    {
        // The time-out comes first because a child killed after it also counts as ended by a
        // signal.
        const QString ended = r.timedOut ? QStringLiteral("still running after 60 s, killed by the test")
                              : r.killed ? QStringLiteral("ended by signal %1").arg(r.signal)
                                         : QStringLiteral("exit code %1").arg(r.code);
        const QDir logs(in.root() + QStringLiteral("/log"));
        // Sorted by name, the last entry is taken as the newest log.
        const QStringList names = logs.entryList({QStringLiteral("*log.txt")}, QDir::Files, QDir::Name);
        const QString newest = names.isEmpty() ? QString() : names.last();
        const QStringList lines = newest.isEmpty()
                                      ? QStringList()
                                      : QString::fromLocal8Bit(bytes(logs.filePath(newest))).split(QLatin1Char('\n'));
        // Keeps the last 40 lines: of 100 lines it starts at index 60, and of 10 lines the lower
        // bound of 0 keeps them all.
        const QStringList tail = lines.mid(std::max<qsizetype>(0, lines.size() - 40));
        QStringList files;
        for (const QFileInfo &f :
             QDir(in.root()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            files << (f.isDir() ? f.fileName() + QLatin1Char('/')
                                : QStringLiteral("%1 (%2 bytes)").arg(f.fileName()).arg(f.size()));
        // All values go into one arg() call, so a percent sign followed by a digit in the child's
        // output is not taken for another placeholder.
        return QStringLiteral(
                   "next start: %1\n--- its output:\n%2\n--- end of its log %3:\n%4\n--- in the data root: %5")
            .arg(ended, r.out, newest.isEmpty() ? QStringLiteral("(none)") : logs.filePath(newest),
                 tail.join(QLatin1Char('\n')), files.join(QLatin1Char(' ')));
    }

    // An installation whose archive holds m1 and m2, its one backup only m1,
    // so a restore shows in the markers. Made once, copied for each case.
    QTemporaryDir m_template;
    // Length in milliseconds of an undisturbed start, by kind of setup. killsDuringRecovery
    // measures it when first needed and uses it as the upper bound for its random kills.
    QHash<QString, int> m_startMs;

    // Copies the template into the empty home of `in`. A failed check leaves this function alone,
    // so callers that build on the copy ask QTest::currentTestFailed() afterwards.
    void makeInstallation(const Install &in)
    {
        const QDir from(m_template.path());
        // Visits files, not folders, so parents are made as needed and a folder without files is
        // not carried over.
        QDirIterator it(m_template.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = in.home.filePath(from.relativeFilePath(path));
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(path, target));
        }
        // These folders may have been empty in the template and would then be absent from the
        // copy.
        for (const char *folder : {"storage", "faulty", "dicom"})
            QVERIFY(QDir().mkpath(in.root() + QLatin1Char('/') + QLatin1String(folder)));
        // mkpath follows the umask, so the mode is set to 0700 by hand, the same mode that
        // filesAreOwnerOnly expects of a root made by the child.
        QFile::setPermissions(in.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Being root is not enough inside some containers, so a harmless command is really run in a
    // new namespace. QProcess::execute answers with a negative number when unshare cannot be
    // started, which counts as no.
    static bool canUseMountNamespace()
    {
        if (::geteuid() != 0)
            return false;
        return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                                             QStringLiteral("private"), QStringLiteral("true")})
               == 0;
    }

    // Runs `script` (sh) in a mount namespace of its own, so nothing it
    // mounts outlives it; answers what it printed.
    static QString inMountNamespace(const QString &script, const QStringList &env)
    {
        // The exit status of the shell is not handed back, so scripts print it themselves as
        // "exit=" and exitLine() picks it out.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"));
        for (const QString &item : env)
            e.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
        // Added after the caller's items, so a script can rely on CHILD naming the executable
        // under test.
        e.insert(QStringLiteral("CHILD"), childPath());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("sh"), QStringLiteral("-c"), script});
        p.waitForFinished(60000);
        return QString::fromLocal8Bit(p.readAll());
    }

    // Takes the last "exit=" because the child's own output comes before the one the script
    // prints. "exit=1" gives 1, and -1 means that the script did not get that far.
    static int exitLine(const QString &out)
    {
        const qsizetype at = out.lastIndexOf(QLatin1String("exit="));
        return at < 0 ? -1 : out.mid(at + 5).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }

private slots:
    // Runs once before the other tests and builds the template with real starts. Both starts leave
    // a backup behind; the first holds m1 and is kept, the second would hold m2 as well and is
    // removed.
    void initTestCase()
    {
        Install in;
        // The folder itself is renamed into the template's place below, so this object must not
        // delete it.
        in.home.setAutoRemove(false);
        QCOMPARE(run(in, {QStringLiteral("start"), QStringLiteral("m1")}).code, 0);
        // The old date gives the backup a name that the second start does not use, and sorts it
        // behind that start's own backup.
        QVERIFY(QFile::rename(in.newestBackup(), in.backups().filePath(QStringLiteral("20200101000000_vdx5.db"))));
        QCOMPARE(run(in, {QStringLiteral("start"), QStringLiteral("m2")}).code, 0);
        // The newest is now the backup of the second start, since the other one carries the 2020
        // name.
        QVERIFY(QFile::remove(in.newestBackup()));
        // The tests that follow tell a restore from an untouched archive by m2 alone, so this
        // difference is checked before anything relies on it.
        QCOMPARE(markersIn(in.archive(), in.phrase()), QStringList({"m1", "m2"}));
        QCOMPARE(markersIn(in.newestBackup(), in.phrase()), QStringList({"m1"}));
        // Without old logs, the log that story() quotes from a copy belongs to a start of that
        // test.
        QVERIFY(QDir(in.root() + QStringLiteral("/log")).removeRecursively());
        // A rename needs its target to be absent, so the empty folder that QTemporaryDir made goes
        // first. m_template keeps the path and deletes the renamed folder at the end.
        QVERIFY(QDir(m_template.path()).removeRecursively());
        QVERIFY(QDir().rename(in.home.path(), m_template.path()));
    }

    // One row per fault. `stops` describes the first start, while `fromBackup` describes the
    // archive once a start has succeeded, so both can be true in one row.
    void faultTable_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("stops");      // the start after the fault stops and moves nothing
        QTest::addColumn<QString>("message"); // part of what it says
        QTest::addColumn<bool>("fromBackup"); // the archive in place afterwards is the backup's
        QTest::addColumn<bool>("stopsAgain"); // nothing can be opened: every later start stops too

        QTest::newRow("wrong pass phrase") << WrongPassphrase << true << "VDX_ARCHIVE_PASSPHRASE" << false << false;
        QTest::newRow("damaged, with backup") << DamagedWithBackup << false << "was damaged" << true << false;
        QTest::newRow("garbage, with backup") << GarbageWithBackup << false << "was damaged" << true << false;
        QTest::newRow("garbage and journal, with backup")
            << GarbageWithJournal << false << "was damaged" << true << false;
        QTest::newRow("damaged, no backup")
            << DamagedNoBackup << true << "is damaged and there is no backup" << false << true;
        QTest::newRow("garbage, no backup") << GarbageNoBackup << true << "there is no backup" << false << true;
        QTest::newRow("missing, with backups") << MissingWithBackups << false << "was missing" << true << false;
        QTest::newRow("empty file, with backups") << EmptyArchiveWithBackups << false << "was missing" << true << false;
        QTest::newRow("missing with journal") << MissingWithJournal << false << "was missing" << true << false;
        // The first start stops and touches nothing. The next one, without the wrong phrase,
        // restores from the backup, so `stops` and `fromBackup` are both true.
        QTest::newRow("missing, wrong pass phrase")
            << MissingWrongPassphrase << true << "No new archive was made" << true << false;
        QTest::newRow("empty key file") << EmptyKeyBesideArchive << true << "archive.key is empty" << false << false;
        QTest::newRow("missing key file")
            << MissingKeyBesideArchive << true << "archive.key is missing" << false << false;
        // This start exits with 1 although `stops` is false: the archive opens and its markers are
        // shown, and faultTable gives the case a branch of its own.
        QTest::newRow("backup folder blocked")
            << BackupFolderBlocked << false << "Archive backup failed" << false << false;
    }

    // Applies one fault to a fresh copy and checks the first start, then a second one where the
    // first stopped or could not write its backup.
    void faultTable()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, stops);
        QFETCH(QString, message);
        QFETCH(bool, fromBackup);
        QFETCH(bool, stopsAgain);

        Install in;
        makeInstallation(in);
        if (QTest::currentTestFailed())
            return;
        const QString phrase = in.phrase();
        // Read before the fault, while both files are sound: m1 when the backup is to win, m1 and
        // m2 otherwise.
        const QStringList expected =
            fromBackup ? markersIn(in.newestBackup(), phrase) : markersIn(in.archive(), phrase);
        // Kept so that the two key faults can be undone before the second start.
        const QByteArray keyBytes = bytes(in.key());
        const QByteArray junk(8192, char(0x11));
        QStringList env;
        switch (fault) {
        case WrongPassphrase:
        case MissingWrongPassphrase:
            // The key file stays right; the variable hands a wrong phrase to this one start.
            env << QStringLiteral("VDX_ARCHIVE_PASSPHRASE=not the pass phrase");
            if (fault == MissingWrongPassphrase)
                QVERIFY(QFile::remove(in.archive()));
            break;
        // The template has one backup, so removing it leaves none. The case then falls through to
        // the same damage as the row with a backup.
        case DamagedNoBackup: QVERIFY(QFile::remove(in.newestBackup())); Q_FALLTHROUGH();
        case DamagedWithBackup: damagePages(in.archive()); break;
        case GarbageNoBackup: QVERIFY(QFile::remove(in.newestBackup())); Q_FALLTHROUGH();
        case GarbageWithBackup: garble(in.archive()); break;
        case GarbageWithJournal:
            garble(in.archive());
            // SQLite looks for a rollback journal under exactly this name, so a journal left
            // behind would lie beside the restored archive and seem to belong to it.
            write(in.archive() + QStringLiteral("-journal"), junk);
            break;
        case MissingWithBackups: QVERIFY(QFile::remove(in.archive())); break;
        case EmptyArchiveWithBackups: write(in.archive(), QByteArray()); break;
        case MissingWithJournal:
            QVERIFY(QFile::remove(in.archive()));
            write(in.archive() + QStringLiteral("-journal"), junk);
            break;
        case EmptyKeyBesideArchive: write(in.key(), QByteArray()); break;
        case MissingKeyBesideArchive: QVERIFY(QFile::remove(in.key())); break;
        case BackupFolderBlocked:
            // A plain file takes the folder's name, so no backup can be written below it.
            QVERIFY(in.backups().removeRecursively());
            write(in.root() + QStringLiteral("/backup"), "not a folder");
            break;
        }
        // Read after the fault and before the start: these are the bytes that must turn up again
        // in "faulty".
        const QByteArray damaged = bytes(in.archive());
        const QStringList before = snapshot(in.root());

        Run first = run(in, {QStringLiteral("start")}, env);
        QVERIFY2(first.out.contains(message), qPrintable(first.out));
        if (stops) {
            // Exactly 1, because a crash gives -1 and would mean that the stop was not a
            // deliberate one.
            QCOMPARE(first.code, 1);
            QCOMPARE(snapshot(in.root()), before);
        } else if (fault == BackupFolderBlocked) {
            // The archive opened; only its backup failed, and the exit says so.
            QCOMPARE(first.code, 1);
            QCOMPARE(markersOf(first), expected);
            // Clears the way, so the second start can make its folder and backup.
            QVERIFY(QFile::remove(in.root() + QStringLiteral("/backup")));
        } else {
            QCOMPARE(first.code, 0);
        }

        // A repeated start must stop in the same way. If the first had left something behind that
        // let the second make a new, empty archive, the snapshot or the exit code would show it.
        if (stopsAgain) {
            Run again = run(in, {QStringLiteral("start")});
            QCOMPARE(again.code, 1);
            QCOMPARE(snapshot(in.root()), before);
            QVERIFY(in.faulty().entryList(QDir::Files).isEmpty());
            return;
        }
        if (fault == EmptyKeyBesideArchive || fault == MissingKeyBesideArchive)
            write(in.key(), keyBytes);
        // After a restore the first run is judged itself, since it is the one that prints
        // "restored=". After a stop, or with the backup blocked, a second start without the fault
        // is needed.
        const Run normal = stops || fault == BackupFolderBlocked ? run(in, {QStringLiteral("start")}) : first;
        QVERIFY2(normal.code == 0, qPrintable(normal.out));
        QCOMPARE(markersOf(normal), expected);
        // Compared in both directions, so a restore that was not called for fails the test too.
        QCOMPARE(normal.out.contains(QLatin1String("restored=")), fromBackup);
        // The backups are encrypted with this phrase, so a recovery that made a new key would shut
        // them out.
        QCOMPARE(in.phrase(), phrase);
        QVERIFY(!QFile::exists(in.archive() + QStringLiteral("-journal")));
        QVERIFY(leftovers(in).isEmpty());
        if (fault == DamagedWithBackup || fault == GarbageWithBackup || fault == GarbageWithJournal) {
            // The damaged archive stays whole in "faulty", the message says where.
            QVERIFY(anyFileHolds(in.faulty(), damaged));
            const QString kept = in.faulty().entryList({QStringLiteral("*_vdx5.db")}).value(0);
            QVERIFY2(normal.out.contains(kept), qPrintable(normal.out));
        }
        // The stray journal is kept in "faulty" with its content unchanged, not deleted.
        if (fault == MissingWithJournal)
            QVERIFY(anyFileHolds(in.faulty(), junk));
        // The backup the restore took from is still there.
        if (fromBackup)
            QCOMPARE(markersIn(in.backups().filePath(QStringLiteral("20200101000000_vdx5.db")), phrase), expected);
    }

    // The counterpart of the empty key row in faultTable: beside an archive an empty key stops the
    // start, but with no archive there is nothing a new key could lock out.
    void emptyKeyFileBesideNoArchiveIsReplaced()
    {
        Install in;
        QVERIFY(QDir().mkpath(in.root()));
        write(in.key(), QByteArray());
        const Run r = run(in, {QStringLiteral("start"), QStringLiteral("m1")});
        QCOMPARE(r.code, 0);
        // A freshly made pass phrase has 64 characters.
        QCOMPARE(in.phrase().size(), 64);
        QCOMPARE(markersIn(in.archive(), in.phrase()), QStringList{"m1"});
    }

    void twoFirstStartsAtOnce()
    {
        // Two starts of one user on a new data root: one makes the archive,
        // the other opens it; never a table-less archive, never one lost row.
        // Two such pairs run at a time.
        QElapsedTimer clock;
        clock.start();
        // The step of 2 gives 25 rounds of two pairs each, so 50 pairs and 100 child processes in
        // all.
        for (int pair = 0; pair < 50; pair += 2) {
            Install in[2];
            QProcess p[4];
            for (int i = 0; i < 4; ++i) {
                p[i].setProcessChannelMode(QProcess::MergedChannels);
                // Integer division pairs the processes: 0 and 1 share the first home, 2 and 3 the
                // second. Within a pair the even one adds "a" and the odd one "b".
                p[i].setProcessEnvironment(environment(in[i / 2].home.path(), {}));
                p[i].start(childPath(), {QStringLiteral("start"), i % 2 ? QStringLiteral("b") : QStringLiteral("a")});
            }
            for (int i = 0; i < 4; ++i) {
                const Run r = finish(p[i]);
                QVERIFY2(r.code == 0, qPrintable(r.out));
            }
            for (const Install &one : in) {
                // Both rows must be there whichever process came first, and the sorted query makes
                // the order of the two irrelevant.
                QCOMPARE(markersIn(one.archive(), one.phrase()), QStringList({"a", "b"}));
                QVERIFY(leftovers(one).isEmpty());
            }
        }
        qDebug() << "50 pairs in" << clock.elapsed() << "ms";
    }

    // The steps are names that the child understands after "die". They follow the course of a
    // start, so a kill at each one leaves a different half-done state.
    void killsDuringRecovery_data()
    {
        QTest::addColumn<QString>("setup"); // "damaged", "missing" or "new"
        QTest::addColumn<QString>("step");  // a start-up step, or "random" for a kill from outside
        for (const char *step : {"DamagedKept", "JournalMoved", "RestoreCopied", "RestoreChecked", "RestoreInPlace"})
            QTest::addRow("damaged, at %s", step) << "damaged" << step;
        // There is no archive to keep and no journal to move in this setup, so its steps begin
        // with the copy from the backup.
        for (const char *step : {"RestoreCopied", "RestoreChecked", "RestoreInPlace"})
            QTest::addRow("missing, at %s", step) << "missing" << step;
        for (const char *step : {"KeyWritten", "ArchiveBuilt"})
            QTest::addRow("new, at %s", step) << "new" << step;
        // An archive of the version before, upgraded in one transaction.
        QTest::addRow("never upgraded, at UpgradeApplied") << "old"
                                                           << "UpgradeApplied";
        // Killed between making its lock file and writing its owner into it.
        for (const char *setup : {"damaged", "new"})
            QTest::addRow("%s, at LockMade", setup) << setup << "LockMade";
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("damaged, random %d", i) << "damaged"
                                                   << "random";
        for (int i = 1; i <= 4; ++i)
            QTest::addRow("missing, random %d", i) << "missing"
                                                   << "random";
    }

    // Kills a start midway, then demands that one ordinary start repairs whatever was left, with
    // the right markers and no work files.
    void killsDuringRecovery()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        Install in;
        QStringList expected;
        QByteArray damaged;
        if (setup != QLatin1String("new")) {
            makeInstallation(in);
            if (QTest::currentTestFailed())
                return;
            // Taken before the files are spoilt. An upgrade loses nothing, so m1 and m2 are
            // expected; a restore brings back m1 alone. For a new installation the list stays
            // empty.
            expected = markersIn(setup == QLatin1String("old") ? in.archive() : in.newestBackup(), in.phrase());
            if (setup == QLatin1String("old")) {
                QVERIFY(makeOld(in.archive(), in.phrase()));
                // Confirms that the archive really looks old, or the kill during the upgrade would
                // test nothing.
                QCOMPARE(schemaOf(in.archive(), in.phrase()),
                         QStringLiteral("500, 0 indexes, 0 triggers, no dicom_server"));
            } else if (setup == QLatin1String("damaged")) {
                damagePages(in.archive());
                // With a journal present the start has something to move, which the row for
                // JournalMoved depends on.
                write(in.archive() + QStringLiteral("-journal"), QByteArray(4096, char(0x22)));
                damaged = bytes(in.archive());
            } else {
                QVERIFY(QFile::remove(in.archive()));
            }
        }
        QString delay;
        if (step == QLatin1String("random")) {
            // The kill lands anywhere in a start of this kind, whose length
            // is taken from one that ran whole.
            if (!m_startMs.contains(setup)) {
                // The measurement uses an installation of its own, so the one under test is still
                // untouched when the kill comes.
                Install probe;
                makeInstallation(probe);
                if (setup == QLatin1String("damaged"))
                    damagePages(probe.archive());
                else
                    QFile::remove(probe.archive());
                QElapsedTimer clock;
                clock.start();
                QCOMPARE(run(probe, {QStringLiteral("start")}).code, 0);
                m_startMs.insert(setup, int(clock.elapsed()));
            }
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.setProcessEnvironment(environment(in.home.path(), {}));
            // The bound is exclusive, so the added 1 makes the full length possible. With a
            // measured 300 ms the kill comes 0 to 300 ms after the launch.
            const int ms = QRandomGenerator::global()->bounded(m_startMs.value(setup) + 1);
            delay = QStringLiteral("killed after %1 of %2 ms: ").arg(ms).arg(m_startMs.value(setup));
            p.start(childPath(), {QStringLiteral("start")});
            // The delay is to count from a running process, not from the request to start one.
            QVERIFY(p.waitForStarted());
            QThread::msleep(ms);
            p.kill();
            // The result is not checked, since a late kill may meet a child that has already ended
            // by itself.
            finish(p);
        } else {
            delay = QStringLiteral("killed at %1: ").arg(step);
            const Run killed = run(in, {QStringLiteral("die"), step});
            // A child that ended without a signal did not die at the named step, and the rest of
            // the case would prove nothing.
            QVERIFY2(killed.killed, qPrintable(killed.out));
        }
        if (setup == QLatin1String("old")) {
            // Killed before its commit, the upgrade left the archive as it was.
            QCOMPARE(schemaOf(in.archive(), in.phrase()),
                     QStringLiteral("500, 0 indexes, 0 triggers, no dicom_server"));
            QCOMPARE(markersIn(in.archive(), in.phrase()), expected);
        }
        // Adding a marker shows that the archive can be written again, not just read.
        const Run next = run(in, {QStringLiteral("start"), QStringLiteral("n")});
        QVERIFY2(next.code == 0, qPrintable(delay + story(in, next)));
        // "n" sorts after m1 and m2, so appending it keeps the expected list in order.
        expected << QStringLiteral("n");
        QVERIFY2(markersOf(next) == expected,
                 qPrintable(delay + QStringLiteral("markers ") + markersOf(next).join(QLatin1Char(','))
                            + QStringLiteral(", expected ") + expected.join(QLatin1Char(',')) + QLatin1Char('\n')
                            + story(in, next)));
        QVERIFY2(leftovers(in).isEmpty(), qPrintable(delay + leftovers(in).join(QLatin1Char(' '))));
        QVERIFY(!QFile::exists(in.archive() + QStringLiteral("-journal")));
        // Whichever of the two starts moved the damaged archive, it has to be in "faulty" complete
        // and not as a partial copy.
        if (!damaged.isEmpty())
            QVERIFY(anyFileHolds(in.faulty(), damaged));
        // A first start killed around the making of the key must not leave a shortened one in use.
        if (setup == QLatin1String("new"))
            QCOMPARE(in.phrase().size(), 64);
        if (setup == QLatin1String("old"))
            QCOMPARE(schemaOf(in.archive(), in.phrase()), QStringLiteral("501, 18 indexes, 4 triggers, dicom_server"));
    }

    void heldEmptyLockIsWaitedFor()
    {
        // An empty lock file that a running process holds (flock) is one
        // being taken at this moment, however old it looks: the start waits
        // for it and removes nothing.
        Install in;
        makeInstallation(in);
        const QByteArray lock = QFile::encodeName(in.root() + QStringLiteral("/vdx5.lock"));
        // O_EXCL makes sure that the file is new. O_CLOEXEC matters for the child started below: a
        // flock belongs to the open file, so an inherited descriptor would keep the lock held
        // after this process closes its own.
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // Puts both times 60 seconds back, so that age alone would suggest an abandoned lock.
        const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        QCOMPARE(::futimens(fd, old), 0);
        struct stat held
        {};
        // Notes the inode. A lock file deleted and made again under the same path would have
        // another one, since the old inode stays in use while this descriptor is open.
        QCOMPARE(::fstat(fd, &held), 0);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(environment(in.home.path(), {}));
        p.start(childPath(), {QStringLiteral("start"), QStringLiteral("n")});
        QVERIFY(p.waitForStarted());
        // Long enough for a start that takes such a file over to have done so.
        QThread::msleep(4000);
        struct stat now
        {};
        // Recorded now and checked after the child has ended, so a failed check does not leave the
        // lock held and the child waiting.
        const bool same = ::stat(lock.constData(), &now) == 0 && now.st_ino == held.st_ino && now.st_size == 0;
        const bool waiting = p.state() == QProcess::Running;
        ::unlink(lock.constData());
        ::close(fd);
        const Run r = finish(p);
        QVERIFY2(same && waiting, qPrintable(story(in, r)));
        QVERIFY2(r.code == 0, qPrintable(story(in, r)));
        // Once the lock is gone the same start carries on as usual, with the archive intact and
        // its own marker added.
        QCOMPARE(markersOf(r), QStringList({"m1", "m2", "n"}));
    }

    void anotherVendrixWriting_data()
    {
        QTest::addColumn<bool>("released");  // the writer finishes while the start waits
        QTest::addColumn<bool>("exclusive"); // it keeps readers out too, as while it commits
        QTest::newRow("released while waited for") << true << false;
        QTest::newRow("not released within the wait") << false << false;
        // The start's check waits too, and never takes the archive it could
        // not read for a damaged one.
        QTest::newRow("kept from reading, released while waited for") << true << true;
        QTest::newRow("kept from reading, not released within the wait") << false << true;
    }

    // Another Vendrix holds a write transaction (an import holds one for as
    // long as it runs) when a start comes: the start waits for it past the
    // running program's busy time-out and opens the archive once it is done;
    // one that waited in vain says who is writing, and changes nothing.
    void anotherVendrixWriting()
    {
        // The other writer is played by the sqlcipher command line tool, whose transaction stays
        // open until this test commits it or closes its input.
        QFETCH(bool, released);
        QFETCH(bool, exclusive);
        Install in;
        makeInstallation(in);
        if (QTest::currentTestFailed())
            return;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::MergedChannels);
        writer.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), in.archive()});
        QVERIFY(writer.waitForStarted());
        // The key comes first, then the transaction. "held" is printed after BEGIN has its lock,
        // so seeing it means the archive is blocked. IMMEDIATE keeps other writers out, EXCLUSIVE
        // readers as well.
        writer.write((vdxtest::quotedKey(in.phrase())
                      + QStringLiteral("BEGIN %1;\nSELECT 'held';\n")
                            .arg(exclusive ? QStringLiteral("EXCLUSIVE") : QStringLiteral("IMMEDIATE")))
                         .toUtf8());
        QByteArray said;
        // Gathers output over several calls, because the word may arrive late or in pieces.
        const auto holds = [&] {
            writer.waitForReadyRead(100);
            said += writer.readAll();
            return said.contains("held");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(holds(), said.constData(), 30000);
        const QStringList before = snapshot(in.root());

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = environment(in.home.path(), {});
        // finish() allows a child 60 seconds, while the message expected below speaks of 120, so
        // the wait in vain must pass faster than real time. The released case measures real time
        // and goes without the library.
        if (!released)
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VDX_QUICK_SLEEP_LIBRARY));
        p.setProcessEnvironment(env);
        p.start(childPath(), {QStringLiteral("start"), QStringLiteral("n")});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QElapsedTimer since;
        since.start();
        // Passes up to 100 ms while collecting output, so it serves both as the test for the
        // message and as the pause in the loop below.
        const auto waiting = [&] {
            p.waitForReadyRead(100);
            out += p.readAll();
            return out.contains("Another Vendrix is writing the archive");
        };
        // Kept from reading, the check waits without a word.
        if (!exclusive) {
            // Also ends when the child has exited, so an early failure shows at once with its
            // output instead of after the whole minute.
            QTRY_VERIFY2_WITH_TIMEOUT(waiting() || p.state() == QProcess::NotRunning, out.constData(), 60000);
            QVERIFY2(waiting(), out.constData());
            // From here the clock counts the announced wait, without the time the child took to
            // reach it.
            since.start();
        }
        if (released) {
            // Still waiting once the running program's own statements would
            // have given up.
            while (p.state() == QProcess::Running && since.elapsed() < storageBusyTimeoutMs + 1000)
                waiting();
            QVERIFY2(p.state() == QProcess::Running, out.constData());
            writer.write("COMMIT;\n");
            writer.closeWriteChannel();
            // waitForBytesWritten also returns false when nothing is left to write, so an empty
            // buffer counts as success.
            QVERIFY(writer.waitForBytesWritten(10000) || writer.bytesToWrite() == 0);
        }
        Run r = finish(p);
        // Puts the text already read in front of the rest, so the checks see the whole output.
        r.out = QString::fromLocal8Bit(out) + r.out;
        // In the case not released, the end of input makes the tool quit, and its open transaction
        // is rolled back without a change to the archive.
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        if (released) {
            QVERIFY2(r.code == 0, qPrintable(story(in, r)));
            QCOMPARE(markersOf(r), QStringList({"m1", "m2", "n"}));
        } else {
            QVERIFY2(r.code == 1, qPrintable(story(in, r)));
            QVERIFY2(r.out.contains(QLatin1String("Another Vendrix is writing the archive ") + in.archive()
                                    + QLatin1String(" and has not finished within 120 seconds")),
                     qPrintable(r.out));
            // Covers the archive, the key and the backups: a start that gave up may have written
            // to none of them.
            QCOMPARE(snapshot(in.root()), before);
            QVERIFY(leftovers(in).isEmpty());
        }
    }

    void filesAreOwnerOnly()
    {
        // The child inherits this umask, under which files commonly come out as 0644 and folders
        // as 0755. Modes of 0600 and 0700 must then come from the program itself. The old mask
        // returns before the checks, which may leave the function early.
        const mode_t previous = ::umask(022);
        Install in;
        const Run r = run(in, {QStringLiteral("start"), QStringLiteral("m1")});
        ::umask(previous);
        QCOMPARE(r.code, 0);
        // Compares permission bits alone, without the file type. A path that cannot be examined
        // gives -1, which equals no mode.
        const auto mode = [](const QString &path) {
            struct stat st
            {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(in.root()), 0700);
        for (const char *folder : {"log", "storage", "backup", "faulty", "dicom"})
            QVERIFY2(mode(in.root() + QLatin1Char('/') + QLatin1String(folder)) == 0700, folder);
        QCOMPARE(mode(in.archive()), 0600);
        QCOMPARE(mode(in.key()), 0600);
        QCOMPARE(mode(in.newestBackup()), 0600);
        const QDir logs(in.root() + QStringLiteral("/log"));
        QCOMPARE(mode(logs.filePath(logs.entryList(QDir::Files).value(0))), 0600);
        // A restored archive is owner-only too.
        QVERIFY(QFile::remove(in.archive()));
        // The restore writes a new archive file, whose mode does not follow from that of the one
        // removed.
        QCOMPARE(run(in, {QStringLiteral("start")}).code, 0);
        QCOMPARE(mode(in.archive()), 0600);
    }

    // Permission bits do not hold root back, so as root the folder is mounted read-only instead,
    // in a namespace of its own.
    void readOnlyDataRoot()
    {
        Install in;
        makeInstallation(in);
        const QStringList before = snapshot(in.root());
        QString out;
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(in.root(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const Run r = run(in, {QStringLiteral("start")});
            // Given back before any check, since a failure would otherwise leave a folder that
            // QTemporaryDir cannot empty.
            QFile::setPermissions(in.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QCOMPARE(r.code, 1);
            out = r.out;
        } else {
            if (!canUseMountNamespace())
                QSKIP("a read-only data root needs a mount namespace when the tests run as root");
            // Binding the folder onto itself turns it into a mount point, which can then be
            // remounted read-only by itself. The text after "exit=" is the status of the last
            // command that ran in the chain.
            out = inMountNamespace(
                QStringLiteral("mount --bind \"$ROOT\" \"$ROOT\" && mount -o remount,bind,ro \"$ROOT\" "
                               "&& XDG_DATA_HOME=\"$HOME_DIR\" \"$CHILD\" start; echo exit=$?"),
                {QStringLiteral("ROOT=") + in.root(), QStringLiteral("HOME_DIR=") + in.home.path()});
            QVERIFY2(exitLine(out) == 1, qPrintable(out));
        }
        QVERIFY2(out.contains(QLatin1String("cannot be written")), qPrintable(out));
        // The refused start must leave the data as it was, and the ordinary start below must then
        // succeed on it.
        QCOMPARE(snapshot(in.root()), before);
        const Run normal = run(in, {QStringLiteral("start")});
        QCOMPARE(normal.code, 0);
        QCOMPARE(markersOf(normal), QStringList({"m1", "m2"}));
    }

    void fullDisk_data()
    {
        QTest::addColumn<bool>("damaged"); // the start must restore; else only the shut-down backup needs room
        QTest::newRow("restore") << true;
        QTest::newRow("shut-down backup") << false;
    }

    // Lets the child run out of space during a restore or during its closing backup, then checks
    // that the files it worked from are unchanged.
    void fullDisk()
    {
        QFETCH(bool, damaged);
        if (!canUseMountNamespace())
            QSKIP("a full disk is a small tmpfs in a mount namespace, which needs root");
        Install in;
        makeInstallation(in);
        // A restore ends with the backup's m1; without damage the archive keeps both.
        const QStringList expected = damaged ? QStringList{"m1"} : QStringList{"m1", "m2"};
        if (damaged)
            damagePages(in.archive());
        // Read after the damage, so in the restore case it is the damaged content that must still
        // be in place.
        const QByteArray archiveBefore = bytes(in.archive());
        const QByteArray backupBefore = bytes(in.newestBackup());
        // `disk` is the mount point and `out` receives the result, because the tmpfs disappears
        // together with its namespace.
        QTemporaryDir disk;
        QTemporaryDir out;
        // The tmpfs gets a copy of the installation and is filled up but for
        // a few pages; afterwards its content is copied out to look at.
        const QString script = QStringLiteral("mount -t tmpfs -o size=4m tmpfs \"$DISK\" || exit 9\n"
                                              "cp -a \"$HOME_DIR/.\" \"$DISK/\"\n"
                                              "dd if=/dev/zero of=\"$DISK/fill\" bs=4k 2>/dev/null\n"
                                              "truncate -s -48K \"$DISK/fill\"\n"
                                              "XDG_DATA_HOME=\"$DISK\" \"$CHILD\" start\n"
                                              "echo exit=$?\n"
                                              "rm -f \"$DISK/fill\"\n"
                                              "cp -a \"$DISK/.\" \"$OUT/\"\n");
        // dd fills the 4 MB until it fails, and truncate then gives back 48 KiB, which is 12
        // blocks of 4 KiB. The filler is deleted before the copy out. If the mount fails, the
        // script ends without an "exit=" line and exitLine() gives -1.
        const QString printed = inMountNamespace(script, {QStringLiteral("DISK=") + disk.path(),
                                                          QStringLiteral("HOME_DIR=") + in.home.path(),
                                                          QStringLiteral("OUT=") + out.path()});
        QVERIFY2(exitLine(printed) == 1, qPrintable(printed));
        QVERIFY2(printed.contains(QLatin1String("No space left on device")), qPrintable(printed));
        const QString root = out.path() + QStringLiteral("/Vendrix5");
        // The archive is still the one the full disk met, its backup untouched.
        QCOMPARE(bytes(root + QStringLiteral("/vdx5.db")), archiveBefore);
        QCOMPARE(bytes(root + QStringLiteral("/backup/20200101000000_vdx5.db")), backupBefore);
        // A backup or a restore broken off for lack of space must also clear away its unfinished
        // copy.
        QVERIFY(QDir(root + QStringLiteral("/backup")).entryList({QStringLiteral("*.partial")}).isEmpty());
        QVERIFY(QDir(root).entryList({QStringLiteral("vdx5.db.*")}).isEmpty());

        // With room again the next start opens the data.
        QProcess p;
        // Started by hand because run() takes an Install, while the data to open now lies in the
        // folder copied out.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(environment(out.path(), {}));
        p.start(childPath(), {QStringLiteral("start")});
        const Run normal = finish(p);
        QVERIFY2(normal.code == 0, qPrintable(normal.out));
        QCOMPARE(markersOf(normal), expected);
    }
};

// Provides a main function with a QCoreApplication and no display, so the tests run without a
// screen. The included moc file is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestStorageRecovery)
#include "tst_storage_recovery.moc"
