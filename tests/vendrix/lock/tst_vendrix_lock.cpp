/*
 * Checks the rules for taking, refusing and giving up a lock file that names a user and a pid,
 * first through the lock functions and last through the built program. Each data row writes a
 * lock, calls the start decision and then reads back who owns the file. The environment set in
 * initTestCase() sends the functions and the started program to one temporary lock folder, and
 * init() clears that folder before each test and row.
 */
#include "instancelock.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The single-instance lock against real processes: a stand-in instance is a
// program started under the name "vendrix" (a link to sleep), so that its pid
// is alive while it runs and dead once it has been stopped.
class TestVendrixLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tools;
    QTemporaryDir m_lockDir;
    // Lies inside m_lockDir but is not made by initTestCase(), so that writeLockFile() also has to
    // cope with a folder that does not exist yet.
    QString m_lockFolder;

    QString lockFile() const { return m_lockFolder + QStringLiteral("/vendrix.lock"); }

    // A running process whose name is "vendrix"; stopped by the caller or at the end.
    QProcess *startStandIn()
    {
        auto *p = new QProcess(this);
        p->start(m_tools.filePath(QStringLiteral("vendrix")), {QStringLiteral("60")});
        return p->waitForStarted(5000) ? p : nullptr;
    }

    qint64 deadPid()
    {
        // Sleeping for 0 seconds ends at once, and the wait reaps the process. QProcess gives 0
        // where no process runs; a fallback number replaces it, because pid 0 is a case with
        // checks of its own.
        QProcess p;
        p.start(m_tools.filePath(QStringLiteral("vendrix")), {QStringLiteral("0")});
        p.waitForFinished(5000);
        return p.processId() ? p.processId() : 999999;
    }

    void writeLock(const QByteArray &content)
    {
        QDir().mkpath(m_lockFolder);
        QFile f(lockFile());
        // A failing check here only leaves this helper: the calling test is marked as failed but
        // runs on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // Builds the lock text by hand instead of with writeLockFile(), so that a test can name any
    // user and pid.
    static QByteArray lockOf(const QString &user, qint64 pid)
    {
        QJsonObject o;
        o.insert(QStringLiteral("user"), user);
        o.insert(QStringLiteral("pid"), pid);
        return QJsonDocument(o).toJson();
    }

    // An unreadable or missing file gives a default LockOwner, which then fails the comparisons
    // with alice and this pid.
    LockOwner owner() const
    {
        QFile f(lockFile());
        return f.open(QIODevice::ReadOnly) ? readLockOwner(f.readAll()) : LockOwner();
    }

private slots:
    void initTestCase()
    {
        // The link, not its target, gives the process its name, and isProcessRunning() goes by
        // that name as well as by the pid.
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), m_tools.filePath(QStringLiteral("vendrix"))));
        m_lockFolder = m_lockDir.filePath(QStringLiteral(".vendrix"));
        // Must be set before the first lock call. The program started in the last test inherits
        // both variables, so it looks at the same lock and also runs as alice.
        qputenv("VDX_LOCK_DIR", m_lockFolder.toLocal8Bit());
        qputenv("USERNAME", "alice");
    }

    // Runs before each test function and each data row. rmdir() takes only an empty folder, so a
    // test that puts other files there has to remove them itself.
    void init()
    {
        QFile::remove(lockFile());
        QDir().rmdir(m_lockFolder);
    }

    void processTable()
    {
        QProcess *alive = startStandIn();
        QVERIFY(alive);
        QVERIFY(isProcessRunning(alive->processId()));
        QVERIFY(!isProcessRunning(deadPid()));
        QVERIFY(!isProcessRunning(0));
        QVERIFY(!isProcessRunning(-5));
        // A running process with another name is no instance.
        QVERIFY(!isProcessRunning(QCoreApplication::applicationPid()));
        // The wait matters as much as the kill: until it is reaped, an ended child keeps its entry
        // in the process table.
        alive->kill();
        alive->waitForFinished();
    }

    // A start is blocked only if the lock names another user and a live instance. Rows with raw
    // text leave the user column empty, as it is read only for "alive", "dead" and blocked rows.
    void startDecision_data()
    {
        QTest::addColumn<QString>("content"); // "none", "alive", "dead", or the raw text
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("blocked");

        QTest::newRow("no file") << "none"
                                 << "" << false;
        QTest::newRow("same user, alive") << "alive"
                                          << "alice" << false;
        QTest::newRow("same user, dead") << "dead"
                                         << "alice" << false;
        QTest::newRow("other user, alive") << "alive"
                                           << "bob" << true;
        QTest::newRow("other user, dead") << "dead"
                                          << "bob" << false;
        QTest::newRow("letter case is another user") << "alive"
                                                     << "Alice" << true;
        // A lock whose pid cannot belong to a process must not shut everyone out: it is taken over
        // although it names bob.
        QTest::newRow("pid 0") << "{\"user\": \"bob\", \"pid\": 0}"
                               << "" << false;
        QTest::newRow("pid as text") << "{\"user\": \"bob\", \"pid\": \"42\"}"
                                     << "" << false;
        QTest::newRow("garbage") << "\x01\x02 not json"
                                 << "" << false;
        QTest::newRow("empty file") << ""
                                    << "" << false;
    }

    void startDecision()
    {
        QFETCH(QString, content);
        QFETCH(QString, user);
        QFETCH(bool, blocked);

        QProcess *alive = nullptr;
        if (content == QLatin1String("alive")) {
            alive = startStandIn();
            QVERIFY(alive);
            writeLock(lockOf(user, alive->processId()));
        } else if (content == QLatin1String("dead")) {
            writeLock(lockOf(user, deadPid()));
        } else if (content != QLatin1String("none")) {
            writeLock(content.toLatin1());
        }
        // Keeps the bytes as they were before the decision; a blocked start must leave them
        // exactly so, not merely with the same user and pid.
        const QByteArray before = QFileInfo::exists(lockFile()) ? [this] {
            QFile f(lockFile());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();

        QStringList warned;
        const bool result = isAlreadyRunning([&warned](const QString &u) { warned << u; });
        QCOMPARE(result, blocked);
        if (blocked) {
            // One warning and no more, with the name as it stands in the lock.
            QCOMPARE(warned, QStringList{user});
            QFile f(lockFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        } else {
            QVERIFY(warned.isEmpty());
            // A start that is let through has also taken the lock: a row that began with bob's
            // dead pid now holds alice and the pid of this test.
            QCOMPARE(owner().user, QStringLiteral("alice"));
            QCOMPARE(owner().pid, QCoreApplication::applicationPid());
        }
        if (alive) {
            alive->kill();
            alive->waitForFinished();
        }
    }

    void newFileIsOpenToEveryone()
    {
        QVERIFY(writeLockFile());
        const QFileDevice::Permissions rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
        // The mask adds two execute bits so that a file with either of them fails, and drops the
        // User flags that Qt reports besides the owner's.
        QCOMPARE(QFile(lockFile()).permissions() & (rw | QFileDevice::ExeOwner | QFileDevice::ExeOther), rw);
        // Other users need write access to the folder to create or remove a lock in it.
        QVERIFY(QFileInfo(m_lockFolder).permissions() & QFileDevice::WriteOther);
        // A lock that is taken over is rewritten in place: the file stays the one another user may own.
        QVERIFY(QFile(lockFile()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(writeLockFile());
        // Had the file been removed and made anew, it would be open to everyone again; the narrow
        // permissions show that it is the same file.
        QCOMPARE(QFile(lockFile()).permissions() & rw, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void plantedLinkIsNotFollowed()
    {
        QDir().mkpath(m_lockFolder);
        const QString victim = m_tools.filePath(QStringLiteral("victim.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("precious");
        v.close();
        QVERIFY(QFile::link(victim, lockFile()));
        // Refusing is not enough by itself: the target is read again below, since opening it for
        // writing could already have emptied it.
        QVERIFY(!writeLockFile());
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("precious"));
        QFile::remove(lockFile());
    }

    void removalKeepsAFolderInUse()
    {
        // Creates the folder along with the lock, so the second file can be put beside it.
        QVERIFY(writeLockFile());
        QFile other(m_lockFolder + QStringLiteral("/other"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        removeLockFile();
        QVERIFY(!QFileInfo::exists(lockFile()));
        QVERIFY(QFileInfo(m_lockFolder).isDir());
        QFile::remove(other.fileName());
        removeLockFile(); // a missing file is no error; the empty folder goes
        QVERIFY(!QFileInfo::exists(m_lockFolder));
    }

    // The real program against another user's live instance: the warning is
    // shown (and logged), the test closes it, the program ends with 0 and the
    // other user's lock stays as it was.
    void programStopsForAnotherUsersInstance()
    {
        QProcess *alive = startStandIn();
        QVERIFY(alive);
        const QByteArray theirs = lockOf(QStringLiteral("bob"), alive->processId());
        writeLock(theirs);
        QTemporaryDir home;
        QProcess vendrix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without XDG_DATA_HOME the data location follows HOME, which makes the check for the data
        // root below look in the right place.
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        vendrix.setProcessEnvironment(env);
        vendrix.setProcessChannelMode(QProcess::MergedChannels);
        vendrix.start(QStringLiteral(VDX_BIN_DIR "/vendrix"), {});
        QVERIFY(vendrix.waitForStarted(10000));
        QByteArray output;
        // readAll() empties the buffer, so the output is gathered over the tries; the message may
        // arrive in pieces.
        QTRY_VERIFY_WITH_TIMEOUT((output += vendrix.readAll()).contains("already used by bob"), 20000);
        ::kill(pid_t(vendrix.processId()), SIGTERM);
        // A process ended by the signal's default action would count as a crash, so a normal exit
        // with 0 shows that the program handled SIGTERM itself.
        QVERIFY(vendrix.waitForFinished(20000));
        QCOMPARE(vendrix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vendrix.exitCode(), 0);
        QFile f(lockFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), theirs);
        // Nothing else was set up: no data root.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".local/share/Vendrix5"))));
        alive->kill();
        alive->waitForFinished();
    }
};

QTEST_MAIN(TestVendrixLock)
#include "tst_vendrix_lock.moc"
