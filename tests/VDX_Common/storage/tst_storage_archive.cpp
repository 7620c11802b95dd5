#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/passphrase.h"
#include "storage/recovery.h"
#include "storage/sqlcipherdriver.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// The archive's life: creation, the pass phrase, per-thread connections,
// checks, recovery, upgrade, backups and their thinning.
class TestStorageArchive : public QObject
{
    Q_OBJECT

private:
    static QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_storage_child"); }

    // A keyed archive of the suite's own schema, marked as `version`, with or
    // without dicom_server, and a marker row telling files apart.
    static bool makeArchive(const QString &path, const QString &phrase, int version, bool withDicom,
                            const QString &marker)
    {
        const QByteArray previous = qgetenv("VDX_ARCHIVE_PASSPHRASE");
        qputenv("VDX_ARCHIVE_PASSPHRASE", phrase.toUtf8());
        QDir().mkpath(QFileInfo(path).absolutePath());
        bool ok = storage::createArchiveFile(path, QStringLiteral(":/sql/create.sql"));
        if (previous.isNull())
            qunsetenv("VDX_ARCHIVE_PASSPHRASE");
        else
            qputenv("VDX_ARCHIVE_PASSPHRASE", previous);
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("maker"));
            c.setDatabaseName(path);
            if (ok && c.open()) {
                QSqlQuery q(c);
                ok = q.exec(storage::keyStatement(phrase))
                     && q.exec(QStringLiteral("CREATE TABLE marker (text VARCHAR)"))
                     && q.exec(QStringLiteral("INSERT INTO marker VALUES ('%1')").arg(marker))
                     && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
                if (ok && !withDicom)
                    ok = q.exec(QStringLiteral("DROP TABLE dicom_server"));
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        return ok;
    }

    // The indexes the archive makes for its lists, by name.
    inline static const QString kListIndexes = QStringLiteral(
        "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
        "'sqlite_%' ORDER BY name)");
    inline static const QString kListIndexNames = QStringLiteral(
        "documents_creation_date_index,documents_id_vdx_index,documents_key_index,documents_list_index,documents_modification_date_index,"
        "documents_other_id_index,documents_study_id_index,documents_tags_tag_document_index,documents_tags_tag_id_index,files_study_id_index,"
        "studies_creation_date_index,studies_id_vdx_index,studies_key_index,studies_list_index,studies_modification_date_index,"
        "studies_other_id_index,studies_patient_id_index,studies_protocols_protocol_id_index");

    // An archive as the versions before the lists' indexes left it.
    static bool dropListIndexes(const QString &path, const QString &phrase)
    {
        bool ok = false;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("dropper"));
            c.setDatabaseName(path);
            if (c.open()) {
                QSqlQuery q(c);
                ok = q.exec(storage::keyStatement(phrase));
                for (const QString &name : kListIndexNames.split(QLatin1Char(',')))
                    ok = ok && q.exec(QStringLiteral("DROP INDEX ") + name);
                ok = ok && q.exec(kListIndexes) && q.next() && q.value(0).isNull();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
        return ok;
    }

    static QString scalar(const QString &sql)
    {
        QSqlQuery q(storage::db());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<failed: %1>").arg(q.lastError().text());
        return q.value(0).toString();
    }

    // The plugins' row count as a thread of its own (so its own connection) reads it.
    static QString countOnAnotherThread()
    {
        QString count;
        std::unique_ptr<QThread> reader(
            QThread::create([&count] { count = scalar(QStringLiteral("SELECT count(*) FROM plugins")); }));
        reader->start();
        reader->wait();
        return count;
    }

    static QString namesStored()
    {
        QStringList names;
        QSqlQuery q(storage::db());
        if (q.exec(QStringLiteral("SELECT name FROM plugins ORDER BY rowid")))
            while (q.next())
                names << q.value(0).toString();
        return names.join(QLatin1Char(','));
    }

    static void writeGarbage(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }

    static int runChild(const QString &scenario, QString *log = nullptr, QProcess::ExitStatus *status = nullptr)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(childPath(), {scenario});
        child.waitForFinished(60000);
        if (log)
            *log = QString::fromLocal8Bit(child.readAll());
        if (status)
            *status = child.exitStatus();
        return child.exitCode();
    }

    // An archive of version 502, newer than the program's, in the data root,
    // and a warning that notes the version it asks about and goes on.
    static void newerArchiveAsking(int &asked)
    {
        qputenv("VDX_ARCHIVE_PASSPHRASE", "k");
        QVERIFY(storage::createDataDirs());
        QVERIFY(makeArchive(storage::getDatabaseFilePath(), QStringLiteral("k"), 502, true, QStringLiteral("m")));
        storage::setVersionWarningHandler([&asked](int v) {
            asked = v;
            return true;
        });
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vendrix")); }
    void init() { qunsetenv("VDX_ARCHIVE_PASSPHRASE"); }

    void freshArchiveHasTheFullSchema_data()
    {
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("missing file") << false;
        QTest::newRow("empty file") << true;
    }

    void freshArchiveHasTheFullSchema()
    {
        QFETCH(bool, emptyFile);
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        if (emptyFile) {
            QFile f(storage::getDatabaseFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(storage::initDatabase());
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")), QStringLiteral("501"));
        // The twenty tables of the schema and the lists' two search tables.
        QCOMPARE(storage::db().tables().size(), 22);
        for (const char *search : {"search_positions", "patient_name_grams"})
            QVERIFY(storage::db().tables().contains(QLatin1String(search)));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tags WHERE id < 0")), QStringLiteral("6"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT group_concat(name, '|') FROM (SELECT name FROM tags ORDER BY id DESC)")),
            QStringLiteral("Anterior Left|Anterior Right|Posterior Left|Posterior Right|Lateral Left|Lateral Right"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM systemtags_doctypes")), QStringLiteral("18"));
        // The lists' indexes come with the new archive; they change no row.
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                       "type = 'index' AND name LIKE '%study_id_index' ORDER BY name)")),
                 QStringLiteral("documents_study_id_index,files_study_id_index"));
        QCOMPARE(scalar(kListIndexes), kListIndexNames);
        QCOMPARE(scalar(QStringLiteral("SELECT doctype || systag_id FROM systemtags_doctypes WHERE id = 13")),
                 QStringLiteral("StiffnessAndIMT-1"));
        // The one-row rule of dicom_server, and the replacing recent-use tables.
        QSqlQuery q(storage::db());
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO dicom_server (id, address) VALUES (2, 'h')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO dicom_server (id, address) VALUES (1, 'h')")));
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO dicom_server (id, address) VALUES (1, 'h')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO lastlog (username) VALUES ('a')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO lastlog (username) VALUES ('a')")));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM lastlog")), QStringLiteral("1"));
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, modification_date) "
                                       "VALUES ('X1', 'Lateral Left', 'd', 'd')")));
        storage::closeDatabase();
        QVERIFY(!storage::db().isValid());
        // Shut-down left exactly one backup.
        QCOMPARE(storage::getBackupDir().entryList({QStringLiteral("*_vdx5.db")}).size(), 1);
    }

    void passphraseIsAnOwnerOnlySetting()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        storage::closeDatabase();
        const QString keyFile = storage::passphraseFilePath();
        struct stat st
        {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QString phrase = storage::resolvePassphrase(false);
        QCOMPARE(phrase.size(), 64);
        // A second start reuses it.
        QVERIFY(storage::initDatabase());
        storage::closeDatabase();
        QCOMPARE(storage::resolvePassphrase(false), phrase);
    }

    void archiveOpensWithTheCommandLineToolOnlyWithTheKey()
    {
        vdxtest::FreshDataRoot root;
        const QString phrase = QStringLiteral("it's a \"key\"; DROP TABLE tags; --");
        qputenv("VDX_ARCHIVE_PASSPHRASE", phrase.toUtf8());
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        storage::closeDatabase();
        QVERIFY(!QFile::exists(storage::passphraseFilePath()));
        const QString file = storage::getDatabaseFilePath();
        const QString probe =
            QStringLiteral("PRAGMA user_version;\n"
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';\n");
        const QString withKey = vdxtest::runSqlcipher(file, vdxtest::quotedKey(phrase) + probe);
        QCOMPARE(withKey.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList({"501", "22"}));
        const QString withoutKey = vdxtest::runSqlcipher(file, probe);
        QVERIFY2(withoutKey.contains(QStringLiteral("file is encrypted or is not a database")), qPrintable(withoutKey));
        const QString wrongKey = vdxtest::runSqlcipher(file, vdxtest::quotedKey(QStringLiteral("it")) + probe);
        QVERIFY(!wrongKey.contains(QStringLiteral("501")));
        // The backup opens with the same pass phrase.
        const QStringList backups = storage::getBackupDir().entryList({QStringLiteral("*.db")});
        QCOMPARE(backups.size(), 1);
        const QString fromBackup = vdxtest::runSqlcipher(storage::getBackupDir().filePath(backups.first()),
                                                         vdxtest::quotedKey(phrase) + probe);
        QVERIFY(fromBackup.startsWith(QStringLiteral("501")));
    }

    void existingArchiveWithoutKeyIsNotTouched()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        storage::closeDatabase();
        QVERIFY(QFile::remove(storage::passphraseFilePath()));
        const QByteArray before = [&] {
            QFile f(storage::getDatabaseFilePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString log;
        QProcess::ExitStatus status;
        QCOMPARE(runChild(QStringLiteral("init"), &log, &status), 1);
        QCOMPARE(status, QProcess::NormalExit);
        QVERIFY2(log.contains(QStringLiteral("C-> No archive pass phrase: ") + storage::passphraseFilePath()
                              + QStringLiteral(" is missing and VDX_ARCHIVE_PASSPHRASE is not set")),
                 qPrintable(log));
        QFile f(storage::getDatabaseFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(QDir(root.root() + QStringLiteral("/faulty")).isEmpty());
    }

    void failedCreationLeavesNoArchive()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        qputenv("VDX_ARCHIVE_PASSPHRASE", "pp");
        const QString path = storage::getDatabaseFilePath();
        vdxtest::MessageCapture capture;
        QVERIFY(!storage::createArchiveFile(path, QStringLiteral(":/test/broken_create.sql")));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(root.root()).entryList({QStringLiteral("vdx5.db*")}).isEmpty());
        QCOMPARE(capture.count(QStringLiteral("Error details: storage::initDatabase - ")), 1);
        QVERIFY(storage::createArchiveFile(path, QStringLiteral(":/sql/create.sql")));
        QVERIFY(QFile::exists(path));
    }

    void eachThreadHasItsOwnConnection()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        QCOMPARE(storage::db().connectionName(), QStringLiteral("vdxdb"));
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QList<QFuture<QString>> jobs;
        for (int j = 0; j < 4; ++j) {
            jobs << QtConcurrent::run(&pool, [j] {
                for (int i = 0; i < 25; ++i) {
                    storage::TransactionGuard tx;
                    if (!tx.isActive())
                        return QStringLiteral("no transaction");
                    QSqlQuery q(storage::db());
                    q.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (:u, :n, :v)"));
                    q.bindValue(QStringLiteral(":u"), QStringLiteral("%1-%2").arg(j).arg(i));
                    q.bindValue(QStringLiteral(":n"), QStringLiteral("job"));
                    q.bindValue(QStringLiteral(":v"), QStringLiteral("1"));
                    if (!q.exec() || !tx.commit())
                        return QStringLiteral("failed: ") + q.lastError().text();
                }
                // A guard left without commit rolls back.
                {
                    storage::TransactionGuard tx;
                    QSqlQuery q(storage::db());
                    q.exec(
                        QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES ('lost%1', 'x', 'y')").arg(j));
                }
                return storage::db().connectionName();
            });
        }
        QSet<QString> names;
        for (auto &job : jobs) {
            const QString name = job.result();
            QVERIFY2(name.startsWith(QStringLiteral("vdxdb_")), qPrintable(name));
            names << name;
        }
        QCOMPARE(names.size(), 4);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM plugins")), QStringLiteral("100"));
        storage::closeDatabase();
        // After the close a job sees no archive at all.
        auto late = QtConcurrent::run(&pool, [] { return storage::db().isValid(); });
        QVERIFY(!late.result());
        pool.waitForDone();
    }

    // Whatever opens the archive, a commit it reports is final on disk: the
    // journal's removal is synced in its folder too (synchronous = EXTRA,
    // 3), and the commits stay in the archive file itself (no write-ahead
    // log), which is all a backup copies.
    void everyConnectionCommitsFinalOnDisk_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("the archive's own") << "own";
        QTest::newRow("a worker thread's") << "worker";
        QTest::newRow("a start's check, kept open") << "check";
        QTest::newRow("a helper's, through the driver") << "helper";
        QTest::newRow("a helper's, keyed wrong, then right") << "rekeyed";
        QTest::newRow("a helper's on a plain file, never keyed, once it wrote") << "plain";
    }
    void everyConnectionCommitsFinalOnDisk()
    {
        QFETCH(QString, connection);
        vdxtest::FreshDataRoot root;
        qputenv("VDX_ARCHIVE_PASSPHRASE", "durable");
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        const auto settings = [](const QSqlDatabase &db) {
            QSqlQuery q(db);
            QStringList found;
            for (const char *pragma : {"PRAGMA synchronous", "PRAGMA journal_mode"})
                found << (q.exec(QLatin1String(pragma)) && q.next() ? q.value(0).toString()
                                                                    : QStringLiteral("<%1>").arg(q.lastError().text()));
            return found.join(QLatin1Char(' '));
        };
        const QString archive = storage::getDatabaseFilePath();
        QString found;
        if (connection == QLatin1String("own")) {
            found = settings(storage::db());
        } else if (connection == QLatin1String("worker")) {
            std::unique_ptr<QThread> worker(QThread::create([&] { found = settings(storage::db()); }));
            worker->start();
            worker->wait();
        } else if (connection == QLatin1String("check")) {
            QCOMPARE(storage::checkArchiveOn(QStringLiteral("probe"), true, archive, false),
                     storage::ArchiveState::Sound);
            {
                QSqlDatabase probe = QSqlDatabase::database(QStringLiteral("probe"), false);
                found = settings(probe);
                probe.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        } else {
            const bool plain = connection == QLatin1String("plain");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("helper"));
                c.setDatabaseName(plain ? root.home() + QStringLiteral("/plain.db") : archive);
                QVERIFY(c.open());
                QSqlQuery q(c);
                if (connection == QLatin1String("rekeyed")) {
                    QVERIFY(q.exec(storage::keyStatement(QStringLiteral("wrong"))));
                    QVERIFY(!q.exec(QStringLiteral("SELECT count(*) FROM plugins")));
                }
                if (plain)
                    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE t (n INTEGER)")), qPrintable(q.lastError().text()));
                else
                    QVERIFY(q.exec(storage::keyStatement(QStringLiteral("durable"))));
                found = settings(c);
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("helper"));
        }
        QCOMPARE(found, QStringLiteral("3 delete"));
        storage::closeDatabase();
    }

    // A guard inside another is a savepoint: its rollback undoes only its
    // own rows, its commit stores nothing before the outer guard commits,
    // and the outer rollback undoes everything.
    void nestedGuardsAreOneTransaction_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QString>("stored");
        QTest::newRow("both commit") << true << true << QStringLiteral("outer,inner,after");
        QTest::newRow("inner rolled back") << false << true << QStringLiteral("outer,after");
        QTest::newRow("outer rolled back") << true << false << QString();
    }

    void nestedGuardsAreOneTransaction()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QString, stored);
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        const auto insert = [](const QString &name) {
            return QSqlQuery(storage::db())
                .exec(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES ('%1', '%1', '1')").arg(name));
        };
        {
            storage::TransactionGuard outer;
            QVERIFY(outer.isActive());
            QVERIFY(insert(QStringLiteral("outer")));
            {
                storage::TransactionGuard inner;
                QVERIFY(inner.isActive());
                QVERIFY(insert(QStringLiteral("inner")));
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            QVERIFY(insert(QStringLiteral("after")));
            // Another connection sees nothing before the outer commit.
            QCOMPARE(countOnAnotherThread(), QStringLiteral("0"));
            if (outerCommits)
                QVERIFY(outer.commit());
        }
        QCOMPARE(namesStored(), stored);
        {
            // The next guard is a transaction of its own again.
            storage::TransactionGuard next;
            QVERIFY(next.isActive());
            QVERIFY(insert(QStringLiteral("next")));
            QCOMPARE(countOnAnotherThread(),
                     QString::number(stored.isEmpty() ? 0 : stored.count(QLatin1Char(',')) + 1));
            QVERIFY(next.commit());
        }
        QVERIFY(namesStored().endsWith(QStringLiteral("next")));
        storage::closeDatabase();
    }

    void upgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<bool>("indexed"); // the archive already has the lists' indexes
        QTest::newRow("500") << 500 << true << true;
        QTest::newRow("400") << 400 << true << true;
        QTest::newRow("0") << 0 << true << true;
        QTest::newRow("501") << 501 << false << true;
        QTest::newRow("500 without the lists' indexes") << 500 << true << false;
        QTest::newRow("501 without the lists' indexes") << 501 << false << false;
    }

    void upgrade()
    {
        QFETCH(int, version);
        QFETCH(bool, upgraded);
        QFETCH(bool, indexed);
        vdxtest::FreshDataRoot root;
        qputenv("VDX_ARCHIVE_PASSPHRASE", "upgrade key");
        QVERIFY(storage::createDataDirs());
        QVERIFY(makeArchive(storage::getDatabaseFilePath(), QStringLiteral("upgrade key"), version, !upgraded,
                            QStringLiteral("mine")));
        if (!indexed)
            QVERIFY(dropListIndexes(storage::getDatabaseFilePath(), QStringLiteral("upgrade key")));
        vdxtest::MessageCapture capture;
        QVERIFY(storage::initDatabase());
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")), QString::number(upgraded ? 501 : version));
        QVERIFY(storage::db().tables().contains(QStringLiteral("dicom_server")));
        QCOMPARE(scalar(QStringLiteral("SELECT text FROM marker")), QStringLiteral("mine"));
        QCOMPARE(scalar(kListIndexes), kListIndexNames);
        QCOMPARE(capture.contains(QStringLiteral("Database updated to version 501")), upgraded);
        QCOMPARE(capture.contains(QStringLiteral("Database indexes for the lists made")), !upgraded && !indexed);
        QVERIFY(capture.contains(QStringLiteral("Database file is consistent")));
        storage::closeDatabase();
    }

    void upgradeThatFailsEndsTheStart()
    {
        vdxtest::FreshDataRoot root;
        qputenv("VDX_ARCHIVE_PASSPHRASE", "k");
        QVERIFY(storage::createDataDirs());
        QVERIFY(makeArchive(storage::getDatabaseFilePath(), QStringLiteral("k"), 500, true, QStringLiteral("m")));
        QString log;
        QProcess::ExitStatus status;
        runChild(QStringLiteral("init"), &log, &status);
        QCOMPARE(status, QProcess::CrashExit);
        QVERIFY(log.contains(QStringLiteral("Error details: DB Update - ")));
        QVERIFY(log.contains(QStringLiteral("F-> Updating DB Failed")));
        // Rolled back: the archive is still the untouched version 500.
        QCOMPARE(vdxtest::runSqlcipher(storage::getDatabaseFilePath(), vdxtest::quotedKey(QStringLiteral("k"))
                                                                           + QStringLiteral("PRAGMA user_version;\n"))
                     .trimmed(),
                 QStringLiteral("500"));
    }

    void newerArchive()
    {
        vdxtest::FreshDataRoot root;
        int asked = 0;
        newerArchiveAsking(asked);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(storage::initDatabase());
        QCOMPARE(asked, 502);
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")), QStringLiteral("502"));
        storage::closeDatabase();

        // Switched off by the configuration: no question.
        QFile config(storage::getDataDirPath() + QStringLiteral("/config.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\"CHECK_DATABASE_VERSION\": false}");
        config.close();
        vdx::loadConfigFile(config.fileName());
        asked = 0;
        QVERIFY(storage::initDatabase());
        QCOMPARE(asked, 0);
        storage::closeDatabase();
        vdx::loadConfigFile(QString());
        storage::setVersionWarningHandler(nullptr);

        // Cancel ends the process with code 0.
        QFile::remove(config.fileName());
        QProcess::ExitStatus status;
        QCOMPARE(runChild(QStringLiteral("newer-cancel"), nullptr, &status), 0);
        QCOMPARE(status, QProcess::NormalExit);
    }

    // Opened ahead, a newer archive's warning waits for the starting thread:
    // the wait for the opening that does other work meanwhile ends there,
    // and the opening's end on that thread asks the question.
    void newerArchiveOpenedAheadAsksOnceWaitedFor()
    {
        vdxtest::FreshDataRoot root;
        int asked = 0;
        newerArchiveAsking(asked);
        QVERIFY(!QTest::currentTestFailed());
        storage::openDatabaseAhead();
        for (int i = 0; i < 10000 && storage::openingAheadRuns(5); ++i) {
        }
        QVERIFY(!storage::openingAheadRuns(0));
        QCOMPARE(asked, 0);
        QVERIFY(storage::initDatabase());
        QCOMPARE(asked, 502);
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")), QStringLiteral("502"));
        QVERIFY(!storage::openingAheadRuns(0));
        storage::closeDatabase();
        storage::setVersionWarningHandler(nullptr);
    }

    void damagedArchiveIsReplacedByNewestSoundBackup()
    {
        vdxtest::FreshDataRoot root;
        qputenv("VDX_ARCHIVE_PASSPHRASE", "k");
        QVERIFY(storage::createDataDirs());
        const QDir backup = storage::getBackupDir();
        QVERIFY(makeArchive(backup.filePath(QStringLiteral("20240101120000_vdx5.db")), QStringLiteral("k"), 501, true,
                            QStringLiteral("older")));
        writeGarbage(backup.filePath(QStringLiteral("20240102120000_vdx5.db")));
        writeGarbage(storage::getDatabaseFilePath());
        vdxtest::MessageCapture capture;
        QVERIFY(storage::initDatabase());
        QCOMPARE(scalar(QStringLiteral("SELECT text FROM marker")), QStringLiteral("older"));
        storage::closeDatabase();
        QVERIFY(capture.contains(QStringLiteral("Database file is NOT consistent!")));
        QVERIFY(capture.contains(QStringLiteral("20240102120000_vdx5.db is inconsitent")));
        QVERIFY(capture.contains(QStringLiteral("20240101120000_vdx5.db is consistent, recovering")));
        const QStringList faulty = storage::getFaultyDir().entryList({QStringLiteral("*_vdx5.db")});
        QCOMPARE(faulty.size(), 1);
        QCOMPARE(QFileInfo(storage::getFaultyDir().filePath(faulty.first())).size(), 4096);
        QVERIFY(backup.exists(QStringLiteral("20240102120000_vdx5.db")));
        QVERIFY(backup.exists(QStringLiteral("20240101120000_vdx5.db")));
    }

    void damagedArchiveWithoutSoundBackupEndsTheStart()
    {
        vdxtest::FreshDataRoot root;
        qputenv("VDX_ARCHIVE_PASSPHRASE", "k");
        QVERIFY(storage::createDataDirs());
        const QString backup = storage::getBackupDir().filePath(QStringLiteral("20240102120000_vdx5.db"));
        QVERIFY(makeArchive(backup, QStringLiteral("k"), 501, true, QStringLiteral("m")));
        {
            // Readable with the key, but a table of the suite is gone.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("spoil"));
            c.setDatabaseName(backup);
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.exec(storage::keyStatement(QStringLiteral("k"))) && q.exec(QStringLiteral("DROP TABLE studies")));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
        writeGarbage(storage::getDatabaseFilePath());
        QString log;
        QProcess::ExitStatus status;
        QCOMPARE(runChild(QStringLiteral("init"), &log, &status), 1);
        QCOMPARE(status, QProcess::NormalExit);
        QVERIFY(log.contains(QStringLiteral("20240102120000_vdx5.db is inconsitent - tables missing: studies")));
        QVERIFY(log.contains(QStringLiteral("C-> DB was corrupted and no valid backup could be found")));
        QVERIFY(log.contains(QStringLiteral("none of the 1 backups")));
        // Nothing was moved: the next start meets the same files.
        QCOMPARE(QFileInfo(storage::getDatabaseFilePath()).size(), 4096);
        QVERIFY(storage::getFaultyDir().entryList(QDir::Files).isEmpty());
    }

    void consistencyNeedsTheRightKey()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        const QString path = storage::getBackupDir().filePath(QStringLiteral("x.db"));
        QVERIFY(makeArchive(path, QStringLiteral("right"), 501, true, QStringLiteral("m")));
        qputenv("VDX_ARCHIVE_PASSPHRASE", "right");
        QVERIFY(storage::isDBConsistent(QFile(path)));
        qputenv("VDX_ARCHIVE_PASSPHRASE", "wrong");
        QVERIFY(!storage::isDBConsistent(QFile(path)));
        // A missing file is not consistent and is not created by the check.
        QVERIFY(!storage::isDBConsistent(QFile(path + QStringLiteral(".none"))));
        QVERIFY(!QFile::exists(path + QStringLiteral(".none")));
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    void thinningTable()
    {
        const QDate today(2024, 3, 1);
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << QStringLiteral("20240301%1_vdx5.db").arg(235900 - i * 100, 6, 10, QLatin1Char('0'));
        const int ages[] = {0, 1, 1, 3, 3, 5, 9};
        QStringList beyond;
        int n = 0;
        for (int age : ages)
            beyond << today.addDays(-age).toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral("%1_vdx5.db").arg(120000 + (n++), 6, 10, QLatin1Char('0'));
        const QStringList doomed = storage::backupsToDelete(names + beyond, today);
        QCOMPARE(doomed, QStringList({beyond.at(0), beyond.at(2), beyond.at(4)}));
        QVERIFY(storage::backupsToDelete(names, today).isEmpty());
        // A name that is not a time stamp counts as 0 days old.
        QCOMPARE(storage::backupsToDelete(names + QStringList{QStringLiteral("copy.db")}, today),
                 QStringList{QStringLiteral("copy.db")});
        // At most ten thinned backups survive.
        QStringList old;
        for (int i = 0; i < 12; ++i)
            old << today.addDays(-(1 << i) - 1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000_vdx5.db");
        QCOMPARE(storage::backupsToDelete(names + old, today), QStringList({old.at(10), old.at(11)}));
    }

    void thinningKeepsTheNewestBackupThatOpens()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        const QDir backup = storage::getBackupDir();
        // Thirty newer names that are no archives push the new backup beyond
        // the thirty that always stay.
        for (int i = 0; i < 30; ++i)
            writeGarbage(backup.filePath(QStringLiteral("2099010100%1_vdx5.db").arg(i, 4, 10, QLatin1Char('0'))));
        vdxtest::MessageCapture capture;
        QVERIFY(storage::closeDatabase());
        const QStringList left = backup.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        QCOMPARE(left.size(), 31);
        QVERIFY(!left.first().startsWith(QLatin1String("2099")));
        QVERIFY(storage::isDBConsistent(QFile(backup.filePath(left.first()))));
        QVERIFY(capture.contains(QStringLiteral("(the newest backup that opens)")));
    }

    void backupRotationOnDisk()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        const QDir backup = storage::getBackupDir();
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        for (int i = 0; i < 32; ++i) {
            QFile f(backup.filePath(yesterday + QStringLiteral("00%1%1_vdx5.db").arg(i, 2, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        storage::closeDatabase();
        // Today's backup and 29 of yesterday's are the 30 newest; of the three
        // beyond them (one day old) only the first survives.
        const QStringList left = backup.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        QCOMPARE(left.size(), 31);
        QVERIFY(!left.contains(yesterday + QStringLiteral("000000_vdx5.db")));
        QVERIFY(!left.contains(yesterday + QStringLiteral("000101_vdx5.db")));
        QVERIFY(left.contains(yesterday + QStringLiteral("000202_vdx5.db")));
    }
};

QTEST_GUILESS_MAIN(TestStorageArchive)
#include "tst_storage_archive.moc"
