/*
 * Runs the storage library's data folders, its notes of unfinished writes and its log against real
 * files, each test under a fresh data root. The folder tests make, move aside and clear study
 * folders; the note tests leave notes as a killed run would and then call the start-up cleaning,
 * which needs a registered kind of leftover before it removes anything. The log tests open the
 * log, send messages through Qt or straight to the handler, close it and read the file back. Data
 * root, leftover kinds and message handler are shared by the whole process, so a test that changes
 * one puts it back before it ends.
 */
#include "storage/datadirs.h"
#include "storage/log.h"
#include "storage/pendingwrites.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The storage functions know no leftover of their own: for these tests a
// leftover is anything named "*.partial" or "*.partial-<letters>", wherever
// it is, removed whole.
class AnyPartial : public storage::LeftoverKind
{
public:
    // The kind is known just as long as the object lives, so a test declares one as a local to
    // switch the removal of leftovers on from that line to the end of its scope.
    AnyPartial() { storage::addLeftoverKind(this); }
    // The library was handed a plain pointer to this object, so it must be withdrawn before the
    // object goes.
    ~AnyPartial() override { storage::withdrawLeftoverKind(this); }
    bool hasItsName(const QString &fileName) const override
    {
        // Only the end of the name counts: "link.partial" and "study.partial-ab12" match,
        // "theirs.txt" does not, and neither does "x.partial-", as the suffix needs at least one
        // letter or digit after its hyphen.
        static const QRegularExpression name(QStringLiteral("\\.partial(-[A-Za-z0-9]+)?$"));
        return name.match(fileName).hasMatch();
    }
    // Every folder will do, which leaves the name as the only test of what may be removed.
    bool isInItsPlace(const QString &, QString *) const override { return true; }
    Removal removeWhole(const QString &path, QString *) const override
    {
        // isDir() follows links. The link these tests leave points at a file, so it takes the
        // QFile::remove branch, which deletes the link and not its target.
        const bool gone = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        return gone ? Removal::Removed : Removal::Failed;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in "_data" supplies
// the rows for the slot of the same name without that ending.
class TestStorageLog : public QObject
{
    Q_OBJECT

private:
    // Empty parts are skipped, so the newline that ends a file adds no empty entry and last() is
    // the last line written. A file that cannot be opened gives an empty list; check the size
    // before using at() or last().
    static QStringList readLines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // Qt builds AppLocalDataLocation from the application's name, so the name must be set before
    // any test asks for a path.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vendrix")); }

    void dataRootEndsWithMajorDigit()
    {
        vdxtest::FreshDataRoot root;
        // The digit is joined straight to the folder's name, with no separator: a location ending
        // in "Vendrix" becomes "Vendrix5", a sibling of that folder and not a child.
        const QString expected =
            QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation).first() + QStringLiteral("5");
        QCOMPARE(storage::getDataDirPath(), expected);
        QVERIFY(storage::getDataDirPath().startsWith(root.home()));
        // Unlike the data root, this path is relative.
        QCOMPARE(storage::getCustomizationsDirPath(), QStringLiteral("customizations"));
    }

    void createsTheLibraryFolders()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        for (const char *name : {"storage", "backup", "faulty", "dicom"})
            QVERIFY2(QFileInfo(root.root() + QLatin1Char('/') + QLatin1String(name)).isDir(), name);
        QCOMPARE(storage::getBackupDir().absolutePath(), root.root() + QStringLiteral("/backup"));
    }

    void studyFolderIsMadeAndMovedAside()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        // With no folder for study 7 yet there is nothing to move, and the call says so with
        // false.
        QVERIFY(!storage::renameExistingStudyStorageDir(7));
        // Asking for a study's folder also makes it. That is why the check after the move uses
        // this QDir again: a second call would bring the folder back, as the last line of the test
        // shows.
        const QDir study = storage::getStudyStorageDir(7);
        QVERIFY(study.exists());
        QVERIFY(storage::renameExistingStudyStorageDir(7));
        QVERIFY(!study.exists());
        const QStringList entries = storage::getStorageDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(entries.size(), 1);
        // The folder's new name is the study's number, an underscore and 14 digits, as in
        // "7_20240101120000".
        QVERIFY(QRegularExpression(QStringLiteral("^7_\\d{14}$")).match(entries.first()).hasMatch());
        QVERIFY(storage::getStudyStorageDir(7).exists());
    }

    void movedAsideFoldersGoAtTheNextStart_data()
    {
        QTest::addColumn<bool>("damagedKept");
        QTest::newRow("no damaged archive kept") << false;
        QTest::newRow("a damaged archive kept, whose studies may name them") << true;
    }
    void movedAsideFoldersGoAtTheNextStart()
    {
        QFETCH(bool, damagedKept);
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        // True only if all five bytes of "media" were written; the file is closed when f leaves
        // scope.
        const auto put = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("media") == 5;
        };
        // This file goes along when the folder is moved aside, while new_1.mp4 lands in the folder
        // made anew under the name 7. The cleaning may take the first and must keep the second.
        QVERIFY(put(storage::getStudyStorageDir(7).filePath(QStringLiteral("old_1.mp4"))));
        QVERIFY(storage::renameExistingStudyStorageDir(7));
        QVERIFY(put(storage::getStudyStorageDir(7).filePath(QStringLiteral("new_1.mp4"))));
        QDir storageDir = storage::getStorageDir();
        // Four digits after the underscore instead of 14: a name close to that of a moved-aside
        // folder, which must stay.
        QVERIFY(storageDir.mkdir(QStringLiteral("7_2024")));
        QTemporaryDir elsewhere;
        QVERIFY(put(elsewhere.filePath(QStringLiteral("theirs.mp4"))));
        // This entry has the exact form of a moved-aside name but is a link to a folder outside
        // the storage, so neither the link nor theirs.mp4 may go.
        QVERIFY(QFile::link(elsewhere.path(), storageDir.filePath(QStringLiteral("8_20240101120000"))));
        if (damagedKept)
            QVERIFY(put(storage::getFaultyDir().filePath(QStringLiteral("vdx5_20240101120000.db"))));

        // Only the folder "7_" with its 14 digits qualifies. A database in the faulty folder keeps
        // even that one, since its studies may still refer to the files in it.
        QCOMPARE(storage::removeMovedAsideStudyStorageDirs(), damagedKept ? 0 : 1);
        QStringList left = storageDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Four entries stood there: 7, the moved-aside 7, 7_2024 and the link, which counts as a
        // directory because its target is one. Less the one removed, three are left.
        QCOMPARE(left.size(), damagedKept ? 4 : 3);
        QVERIFY(left.contains(QStringLiteral("7")) && left.contains(QStringLiteral("7_2024"))
                && left.contains(QStringLiteral("8_20240101120000")));
        QVERIFY(QFileInfo::exists(storageDir.filePath(QStringLiteral("7/new_1.mp4"))));
        QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("theirs.mp4"))));
    }

    // Notes left as a killed run leaves them: the write never finished.
    void notedLeftoversGoAtTheNextStart()
    {
        vdxtest::FreshDataRoot root;
        const AnyPartial partials;
        using vdxtest::leaveNote;
        QTemporaryDir users;
        const QDir beside(users.path());
        // A leftover with a folder and a file inside, so removing it has to be recursive.
        QVERIFY(beside.mkpath(QStringLiteral("study.partial-ab12/files")));
        QFile media(beside.filePath(QStringLiteral("study.partial-ab12/files/a.mp4")));
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.close();
        leaveNote(storage::PendingKind::Remove, beside.filePath(QStringLiteral("study.partial-ab12")));
        // A link goes, never what it points at.
        QFile theirs(beside.filePath(QStringLiteral("theirs.txt")));
        QVERIFY(theirs.open(QIODevice::WriteOnly));
        theirs.close();
        QVERIFY(QFile::link(theirs.fileName(), beside.filePath(QStringLiteral("link.partial"))));
        leaveNote(storage::PendingKind::Remove, beside.filePath(QStringLiteral("link.partial")));
        // On a drive that is not there now: kept for a later start.
        leaveNote(storage::PendingKind::Remove, QStringLiteral("/no/such/drive/study.partial-cd34"));
        // Recordings are never removed.
        leaveNote(storage::PendingKind::Recording, beside.filePath(QStringLiteral("theirs.txt")));
        // A note cut short by a kill.
        QFile cut(QDir(storage::pendingWritesDirPath()).filePath(QStringLiteral("0-1-1.note")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The text stops within a key, so it is no valid JSON and names no path. Such a note is
        // dropped, as the end of the test checks, without being counted as a removal.
        cut.write("{\"kind\":\"remove\",\"pa");
        cut.close();

        // The two are the folder study.partial-ab12 and the link link.partial. The path on the
        // missing drive is not counted and its note stays.
        QCOMPARE(storage::removeInterruptedWrites(), 2);
        // QDir::System also lists links whose target is gone, so a link left behind would show up
        // here in any case.
        QCOMPARE(beside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("theirs.txt")});
        const QList<storage::PendingNote> removals = storage::leftoverNotes(storage::PendingKind::Remove);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals.first().path, QStringLiteral("/no/such/drive/study.partial-cd34"));
        QCOMPARE(storage::leftoverNotes(storage::PendingKind::Recording).size(), 1);
        QVERIFY(!cut.exists());
    }

    // A link in the place of the notes' folder leads to a folder of the
    // user's: nothing there is read as a note or removed, and the notes of
    // this run and the next go to a folder of the data root's own beside it.
    void pendingFolderThatIsALinkIsLeftAlone()
    {
        vdxtest::FreshDataRoot root;
        const AnyPartial partials;
        QTemporaryDir users;
        const QDir mine(users.path());
        const auto put = [&mine](const QString &name, const QByteArray &bytes) {
            QFile f(mine.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(QStringLiteral("letter.note"), "Dear Ann, ..."));
        QVERIFY(put(QStringLiteral("draft.partial"), "my draft"));
        // A complete, readable note whose path has a name that AnyPartial accepts. If the linked
        // folder were read, draft.partial would be removed and the comparison with the earlier
        // list would fail.
        QVERIFY(put(QStringLiteral("00000000000001-1-0.note"), QStringLiteral("{\"kind\":\"remove\",\"path\":\"%1\"}")
                                                                   .arg(mine.filePath(QStringLiteral("draft.partial")))
                                                                   .toUtf8()));
        const QStringList before = mine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The link must be in place before the first call that asks for the notes' folder, as that
        // call has to choose the other one.
        QVERIFY(QFile::link(users.path(), root.root() + QStringLiteral("/pending")));

        vdxtest::MessageCapture log;
        QCOMPARE(storage::removeInterruptedWrites(), 0);
        QCOMPARE(mine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        const QString beside = root.root() + QStringLiteral("/pending.1");
        QCOMPARE(storage::pendingWritesDirPath(), beside);
        // The folder has been asked for more than once by now, yet the message may appear only
        // once.
        QCOMPARE(log.count(root.root()
                           + QStringLiteral("/pending is a symbolic link, not a folder of the data root's "
                                            "own: left as it is, ")
                           + beside + QStringLiteral(" is used in its place")),
                 1);

        // A write of this run, cut short: the next start finds its note beside.
        QTemporaryDir elsewhere;
        const QString leftover = elsewhere.filePath(QStringLiteral("study.partial"));
        QVERIFY(QDir().mkpath(leftover));
        vdxtest::leaveNote(storage::PendingKind::Remove, leftover);
        QVERIFY(QFileInfo(beside).isDir() && !QFileInfo(beside).isSymLink());
        QCOMPARE(QDir(beside).entryList(QDir::Files).size(), 1);
        QCOMPARE(storage::removeInterruptedWrites(), 1);
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(mine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // The note goes together with the leftover it names, so a later start does not look for it
        // again.
        QCOMPARE(QDir(beside).entryList(QDir::Files), QStringList());
    }

    // While no kind of leftover is known (a process that does not start the
    // library as the program does), notes of removals wait for a start that
    // knows them.
    void notesOfRemovalsWaitForAKnownKind()
    {
        vdxtest::FreshDataRoot root;
        QTemporaryDir users;
        const QString leftover = users.filePath(QStringLiteral("study.partial"));
        QVERIFY(QDir().mkpath(leftover));
        vdxtest::leaveNote(storage::PendingKind::Remove, leftover);
        // No AnyPartial exists yet: the folder and its note both have to survive this call.
        QCOMPARE(storage::removeInterruptedWrites(), 0);
        QVERIFY(QFileInfo::exists(leftover));
        QCOMPARE(storage::leftoverNotes(storage::PendingKind::Remove).size(), 1);
        // From here on the kind is known, and the same note that was passed over above now leads
        // to the removal.
        const AnyPartial partials;
        QCOMPARE(storage::removeInterruptedWrites(), 1);
        QVERIFY(!QFileInfo::exists(leftover));
    }

    void logLinesHaveTheirFormat()
    {
        vdxtest::FreshDataRoot root;
        // This also puts the storage handler in place, so the qDebug() and qWarning() calls below
        // reach the file.
        QVERIFY(storage::initLog());
        const QString path = storage::currentLogFilePath();
        QVERIFY(QRegularExpression(QStringLiteral("/log/\\d{14}_log\\.txt$")).match(path).hasMatch());
        qDebug() << "debug" << 42;
        qWarning("plain warning");
        qInfo("an info");
        qCritical("a critical");
        // A context without file and line; its line in the log ends in "(:0)".
        QMessageLogContext none;
        storage::messageHandler(QtDebugMsg, none, QStringLiteral("no context"));
        QMessageLogContext slashes("dir/sub/file.cpp", 12, "f", "default");
        storage::messageHandler(QtWarningMsg, slashes, QStringLiteral("forward"));
        // A path with backslashes is cut down to "thing.cpp", while the one with forward slashes
        // above is logged in full.
        QMessageLogContext backslashes("C:\\src\\model\\thing.cpp", 34, "f", "default");
        storage::messageHandler(QtInfoMsg, backslashes, QStringLiteral("backward"));
        storage::closeLog();

        const QStringList lines = readLines(path);
        // The checks below read up to index 7: the starting line, four messages from Qt's macros
        // and three handed straight to the handler.
        QVERIFY(lines.size() >= 8);
        const QString stamp = QStringLiteral("\\d{4}-\\d{2}-\\d{2}  \\d{2}:\\d{2}:\\d{2}\\.\\d{3}");
        QVERIFY(QRegularExpression(QStringLiteral("^Software starter at: ") + stamp + QLatin1Char('$'))
                    .match(lines.at(0))
                    .hasMatch());
        const QString thisFile = QStringLiteral(__FILE__);
        // The text is escaped here, but where is taken as a regular expression, so callers escape
        // the dots in file names themselves.
        auto expectLine = [&](int index, const QString &letter, const QString &text, const QString &where) {
            const QRegularExpression re(QLatin1Char('^') + stamp + QLatin1Char(' ') + letter + QStringLiteral("-> ")
                                        + QRegularExpression::escape(text) + QStringLiteral(" \\(") + where
                                        + QStringLiteral("\\)$"));
            QVERIFY2(re.match(lines.at(index)).hasMatch(), qPrintable(lines.at(index)));
        };
        // The line number is left open because it moves with each edit of this file. In a release
        // build Qt fills in file and line only if QT_MESSAGELOGCONTEXT is defined.
        expectLine(1, QStringLiteral("D"), QStringLiteral("debug 42"),
                   QRegularExpression::escape(thisFile) + QStringLiteral(":\\d+"));
        expectLine(2, QStringLiteral("W"), QStringLiteral("plain warning"),
                   QRegularExpression::escape(thisFile) + QStringLiteral(":\\d+"));
        expectLine(3, QStringLiteral("I"), QStringLiteral("an info"),
                   QRegularExpression::escape(thisFile) + QStringLiteral(":\\d+"));
        expectLine(4, QStringLiteral("C"), QStringLiteral("a critical"),
                   QRegularExpression::escape(thisFile) + QStringLiteral(":\\d+"));
        expectLine(5, QStringLiteral("D"), QStringLiteral("no context"), QStringLiteral(":0"));
        expectLine(6, QStringLiteral("W"), QStringLiteral("forward"), QStringLiteral("dir/sub/file\\.cpp:12"));
        expectLine(7, QStringLiteral("I"), QStringLiteral("backward"), QStringLiteral("thing\\.cpp:34"));
        QVERIFY(lines.last().contains(QStringLiteral("D-> Closing log file")));
        for (const QString &line : lines)
            QVERIFY(!line.contains(QStringLiteral("Log file closed")));
        // Gives messages back to Qt's default handler, so later tests do not start with the
        // storage handler still installed.
        qInstallMessageHandler(nullptr);
    }

    void pruning_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("deleted");
        // Opening the log adds one file and then 200 may remain: 204 + 1 - 5 = 200. In the next
        // row 199 + 1 is exactly 200, so nothing goes.
        QTest::newRow("204 old + new") << 204 << 5;
        QTest::newRow("199 old + new") << 199 << 0;
        QTest::newRow("none") << 0 << 0;
    }

    void pruning()
    {
        QFETCH(int, existing);
        QFETCH(int, deleted);
        vdxtest::FreshDataRoot root;
        QDir logDir(root.root() + QStringLiteral("/log"));
        QVERIFY(logDir.mkpath(QStringLiteral(".")));
        QStringList old;
        for (int i = 0; i < existing; ++i) {
            // "2001" and ten padded digits give the 14 digits of a log's name: i = 3 makes
            // "20010000000003_log.txt". The names sort in the order of i and before the current
            // log's.
            const QString name = QStringLiteral("2001%1_log.txt").arg(i, 10, 10, QLatin1Char('0'));
            QFile f(logDir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            old << name;
        }
        // Not named like a log, so it must neither be counted nor deleted.
        QFile other(logDir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(storage::initLog());
        const QString current = QFileInfo(storage::currentLogFilePath()).fileName();
        storage::closeLog();
        qInstallMessageHandler(nullptr);
        const QStringList left = logDir.entryList({QStringLiteral("*log.txt")}, QDir::Files, QDir::Name);
        QCOMPARE(left.size(), existing + 1 - deleted);
        QVERIFY(left.contains(current));
        // The list old runs from the oldest name to the newest, so its first entries are the ones
        // that must be gone.
        for (int i = 0; i < deleted; ++i)
            QVERIFY(!left.contains(old.at(i)));
        QVERIFY(other.exists());
    }

    // A job's thread that still logs while the program closes and opens its
    // log (a creation still transcoding at shut-down): every line lands
    // whole in an open file, or only on stderr, and nothing writes into a
    // stream that was closed.
    void aThreadLogsWhileTheLogClosesAndOpens()
    {
        vdxtest::FreshDataRoot root;
        std::atomic<bool> done{false};
        std::thread job([&] {
            const QMessageLogContext context("job.cpp", 7, "run", "default");
            for (int i = 0; i < 20000; ++i)
                storage::messageHandler(QtDebugMsg, context, QStringLiteral("job line"));
            done.store(true);
        });
        QStringList paths;
        bool opened = true;
        // The log is opened and closed for as long as the job still logs, so its messages meet the
        // log in both states and during the change between them.
        while (opened && !done.load()) {
            opened = storage::initLog();
            paths << storage::currentLogFilePath();
            storage::closeLog();
        }
        // The join comes before the first QVERIFY: a failing QVERIFY returns from the function,
        // and destroying a std::thread that is still joinable ends the process. The result of
        // initLog() is therefore kept in opened until here.
        job.join();
        qInstallMessageHandler(nullptr);
        QVERIFY(opened);
        QVERIFY(!paths.isEmpty());
        // Anchored at both ends, so half a line, or two lines run together, fails unless it is a
        // starting or closing line, whose middle is left open.
        const QRegularExpression whole(
            QStringLiteral("^(Software starter at: .*|\\S+  \\S+ D-> (job line \\(job\\.cpp:7\\)|"
                           "Closing log file \\(.*\\)))$"));
        // Log names are exact only to the second, so many rounds of the loop share one file.
        paths.removeDuplicates();
        for (const QString &path : std::as_const(paths))
            for (const QString &line : readLines(path))
                QVERIFY2(whole.match(line).hasMatch(), qPrintable(path + QStringLiteral(": ") + line));
    }

    void sameSecondEmptiesTheEarlierFile()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::initLog());
        const QString first = storage::currentLogFilePath();
        qDebug("first run line");
        storage::closeLog();
        QVERIFY(storage::initLog());
        const QString second = storage::currentLogFilePath();
        storage::closeLog();
        qInstallMessageHandler(nullptr);
        // The case arises only when both openings get the same name; if the clock moved on to the
        // next second between them, the test is skipped and not failed.
        if (first != second)
            QSKIP("the two runs fell into different seconds");
        for (const QString &line : readLines(second))
            QVERIFY(!line.contains(QStringLiteral("first run line")));
    }

    void fatalEndsTheProcessAfterItsLine()
    {
        vdxtest::FreshDataRoot root;
        QProcess child;
        // The helper program must lie in the same folder as this test. It writes its log under the
        // same fresh data root, where the test then looks for it.
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_storage_child"),
                    {QStringLiteral("fatal")});
        QVERIFY(child.waitForFinished(30000));
        // A fatal message makes Qt abort the process, which QProcess reports as a crash and not as
        // a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QString::fromLocal8Bit(child.readAllStandardError())
                    .contains(QStringLiteral("F-> Deliberate end of the run")));
        const QStringList logs = QDir(root.root() + QStringLiteral("/log")).entryList({QStringLiteral("*_log.txt")});
        QCOMPARE(logs.size(), 1);
        const QStringList lines = readLines(root.root() + QStringLiteral("/log/") + logs.first());
        QVERIFY(!lines.isEmpty());
        // The fatal line must be the last in the file: it has to be written out before the abort,
        // and no closing line follows it.
        QVERIFY2(lines.last().contains(QStringLiteral(" F-> Deliberate end of the run (")), qPrintable(lines.last()));
        QVERIFY(lines.last().contains(QStringLiteral("storage_child.cpp:")));
    }
};

// Makes a QCoreApplication without any GUI, which is enough here and is needed for
// applicationDirPath() and QProcess.
QTEST_GUILESS_MAIN(TestStorageLog)
#include "tst_storage_log.moc"
