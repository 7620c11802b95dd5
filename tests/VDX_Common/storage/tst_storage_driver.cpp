/*
 * Drives the "QSQLCIPHER" Qt SQL driver through plain QSqlDatabase and QSqlQuery calls and checks
 * what comes back: bound values, nulls, blobs, transactions, errors and the reading of large
 * results. One keyed connection is opened before the first test and shared by the tests, and the
 * table t behind it is emptied before each of them. Tests that need a second party open their own
 * named connection and drop it again before they end. The later tests cover what the storage code
 * adds to Qt's interface: parking a half-read query, continuing it with other statements, and
 * logging a failed query without its values.
 */
#include "storage/database.h"
#include "storage/passphrase.h"
#include "storage/sqlcipherdriver.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The "QSQLCIPHER" driver on a plain file, without the archive around it.
class TestStorageDriver : public QObject
{
    Q_OBJECT

private:
    // Declared before m_db so that it is destroyed after it: the directory holding the database
    // file outlives the connection handle.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;

    // Inserts rows with n running from 0 to rows - 1, so in a result ordered by n the value equals
    // the row's position, which the callers rely on. A failing QVERIFY here returns from this
    // helper only; the calling test would run on.
    void fill(int rows)
    {
        // One transaction around the loop means one commit for thousands of inserts instead of one
        // per row.
        QVERIFY(m_db.transaction());
        QSqlQuery q(m_db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (n) VALUES (?)")));
        for (int i = 0; i < rows; ++i) {
            // Each exec() starts the positional binding over, so this value lands in the single
            // placeholder every time.
            q.addBindValue(i);
            QVERIFY(q.exec());
        }
        QVERIFY(m_db.commit());
    }

private slots:
    void initTestCase()
    {
        // Must come before addDatabase(), which looks the driver up by its name.
        storage::registerSqlCipherDriver();
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLCIPHER")));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("drv"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("t.db")));
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        // The key has to be given before the first statement that touches the file. Its apostrophe
        // checks that keyStatement() quotes it, since pasted in raw it would end the SQL string
        // early.
        QVERIFY(q.exec(storage::keyStatement(QStringLiteral("k'ey"))));
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR, "
                                       "value REAL, data BLOB, n INTEGER)")),
                 qPrintable(q.lastError().text()));
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Qt warns that a connection is still in use if a handle to it exists when
        // removeDatabase() is called, so the member is reset first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("drv"));
    }

    void init()
    {
        QSqlQuery q(m_db);
        // AUTOINCREMENT does not start over after a DELETE, so ids keep rising from test to test.
        // Tests may compare ids with each other but not with fixed numbers.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM t")));
    }

    void namedAndPositionalPlaceholders()
    {
        QSqlQuery q(m_db);
        // :name is also the beginning of :name_len, so a driver that matched placeholders by
        // prefix would mix up the two values.
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name, value, n) VALUES (:name, :value, :name_len)")));
        q.bindValue(QStringLiteral(":name"), QStringLiteral("Müller ' \"x\""));
        q.bindValue(QStringLiteral(":value"), 2.5);
        q.bindValue(QStringLiteral(":name_len"), 12);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        const int first = q.lastInsertId().toInt();
        QVERIFY(first > 0);
        QCOMPARE(q.numRowsAffected(), 1);

        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name, value) VALUES (?, ?)")));
        q.addBindValue(QStringLiteral("second"));
        q.addBindValue(-1.25);
        QVERIFY(q.exec());
        QCOMPARE(q.lastInsertId().toInt(), first + 1);

        // A placeholder used twice is bound once by name.
        QVERIFY(q.prepare(QStringLiteral("SELECT name, value, n FROM t WHERE name = :n OR :n = 'all' ORDER BY id")));
        // With 'all' bound, the second half of the condition is true for both rows, although
        // neither is named 'all'. That only works if the one value reaches both places.
        q.bindValue(QStringLiteral(":n"), QStringLiteral("all"));
        QVERIFY(q.exec());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Müller ' \"x\""));
        QCOMPARE(q.value(1).toDouble(), 2.5);
        QCOMPARE(q.value(2).toInt(), 12);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("second"));
        // The second row was inserted without n. The null must be visible as such, while its
        // conversion to int still gives 0.
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(2).toInt(), 0);
        QVERIFY(!q.next());
        QCOMPARE(q.record().fieldName(1), QStringLiteral("value"));
        // Rows stay reachable after the end was met.
        QVERIFY(q.first());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Müller ' \"x\""));
        QCOMPARE(q.size(), 2);
    }

    void blobsAndNulls()
    {
        // The length is given because the array starts with a zero byte and would otherwise be
        // taken as empty: 3 escaped bytes plus the 12 characters of " zero inside" make 15.
        QByteArray bytes("\x00\x01\xff zero inside", 15);
        QSqlQuery q(m_db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name, data, value) VALUES (:name, :data, :value)")));
        // A null that carries a type, whereas :value below gets a QVariant with no type at all.
        // Both have to be stored as SQL NULL; typeof(name) would say "text" if an empty string had
        // been written instead.
        q.bindValue(QStringLiteral(":name"), QVariant(QMetaType::fromType<QString>()));
        q.bindValue(QStringLiteral(":data"), bytes);
        q.bindValue(QStringLiteral(":value"), QVariant());
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("SELECT name, data, value, typeof(name), typeof(data) FROM t")));
        QVERIFY(q.next());
        QVERIFY(q.isNull(0));
        QCOMPARE(q.value(1).toByteArray(), bytes);
        QVERIFY(q.isNull(2));
        QCOMPARE(q.value(3).toString(), QStringLiteral("null"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("blob"));
    }

    void transactionsRollBackAndCommit()
    {
        QVERIFY(m_db.transaction());
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t (name) VALUES ('gone')")));
        QVERIFY(m_db.rollback());
        QVERIFY(m_db.transaction());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t (name) VALUES ('kept')")));
        QVERIFY(m_db.commit());
        // Had the rolled back row survived, the list would hold 'gone' as well.
        QVERIFY(q.exec(QStringLiteral("SELECT group_concat(name) FROM t")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QVERIFY(q.exec(QStringLiteral("UPDATE t SET n = 3")));
        QCOMPARE(q.numRowsAffected(), 1);
    }

    // A connection that could not yet be given its durable commits (here one
    // on a plain file, never keyed, whose transaction a statement began, so
    // that the setting can no longer change) writes nothing, and says which
    // file: a write it took could be lost to a power cut after its commit.
    void writeWhoseCommitCannotBeFinalIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.db"));
        {
            // The inner block ends the life of c and q before removeDatabase() is called on their
            // connection.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("plain"));
            c.setDatabaseName(path);
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(!q.exec(QStringLiteral("CREATE TABLE p (n INTEGER)")));
            QVERIFY2(q.lastError().databaseText().contains(QStringLiteral("cannot be made final on disk"))
                         && q.lastError().databaseText().contains(path),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            // Outside a transaction it gets the setting, and writes.
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE p (n INTEGER)")), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
            // SQLite reports its synchronous level as a number; 3 is EXTRA, the strictest one.
            QCOMPARE(q.value(0).toInt(), 3);
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }

    void errorsAreReported()
    {
        QSqlQuery q(m_db);
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM missing_table")));
        QVERIFY(q.lastError().databaseText().contains(QStringLiteral("no such table")));
        // The closing parenthesis is missing, so the error must show up at prepare() already,
        // without an exec().
        QVERIFY(!q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (:a")));
        QVERIFY(q.lastError().isValid());
        QVERIFY(m_db.tables().contains(QStringLiteral("t")));
        QCOMPARE(m_db.record(QStringLiteral("t")).count(), 5);
    }

    // A large result is read as it is asked for: its size stays unknown, its
    // rows can still be revisited, and a forward-only query keeps no rows.
    void largeResultsAreSteppedOnDemand_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("forwardOnly");
        // Exactly at the limit, which still counts as small. The two other cases need a row count
        // above kRowsReadAtOnce, or they would test the same path as this one.
        QTest::newRow("small, size known") << storage::SqlCipherResult::kRowsReadAtOnce << false;
        QTest::newRow("large, scrollable") << 3000 << false;
        QTest::newRow("large, forward-only") << 3000 << true;
    }

    void largeResultsAreSteppedOnDemand()
    {
        QFETCH(int, rows);
        QFETCH(bool, forwardOnly);
        fill(rows);
        QSqlQuery q(m_db);
        q.setForwardOnly(forwardOnly);
        QVERIFY(q.exec(QStringLiteral("SELECT n FROM t ORDER BY n")));
        const bool small = rows <= storage::SqlCipherResult::kRowsReadAtOnce;
        // Qt's convention for a size that is not known is -1.
        QCOMPARE(q.size(), small ? rows : -1);
        int seen = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), seen);
            ++seen;
        }
        QCOMPARE(seen, rows);
        // next() returns false on an error as well as at the end, so the end has to be told apart
        // from a failure here.
        QCOMPARE(q.lastError().type(), QSqlError::NoError);
        // Going back to the first row works only where rows were kept, hence not in the
        // forward-only case.
        QCOMPARE(q.first(), !forwardOnly);
        if (!forwardOnly) {
            QCOMPARE(q.value(0).toInt(), 0);
            QVERIFY(q.seek(rows - 1));
            QCOMPARE(q.value(0).toInt(), rows - 1);
            QCOMPARE(q.size(), rows); // known once the end was met
        }
    }

    // A partly read result holds the file's read lock, so no other
    // connection can commit; parked, it lets go, and reading on afterwards
    // continues where it stopped.
    void parkedResultLetsWritersCommit()
    {
        fill(2000);
        QSqlQuery reader(m_db);
        QVERIFY(reader.exec(QStringLiteral("SELECT n FROM t ORDER BY n")));
        // Leaves the reader in the middle, on the row with n = 700, with its statement unfinished
        // and the read lock held.
        QVERIFY(reader.seek(700));

        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("drv_writer"));
        other.setDatabaseName(m_db.databaseName());
        // A short wait, because the first insert below is meant to run into the lock and fail.
        other.setConnectOptions(QStringLiteral("BUSY_TIMEOUT=50"));
        QVERIFY(other.open());
        {
            QSqlQuery w(other);
            // The key belongs to a connection, not to the file handle of another, so the second
            // connection has to be given it too.
            QVERIFY(w.exec(storage::keyStatement(QStringLiteral("k'ey"))));
            // Outside a transaction the insert commits by itself, and that commit is what the
            // reader's lock prevents.
            QVERIFY(!w.exec(QStringLiteral("INSERT INTO t (n) VALUES (5000)")));
            storage::parkQuery(reader);
            QVERIFY2(w.exec(QStringLiteral("INSERT INTO t (n) VALUES (5000)")), qPrintable(w.lastError().text()));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("drv_writer"));

        // Parking keeps the position and the current row's values.
        QCOMPARE(reader.value(0).toInt(), 700);
        // Rows 0 to 700 are 701 rows already read. Still to come are 701 to 1999, which is 1299
        // rows, and the new 5000, so the count ends at 701 + 1300 = 2001.
        int last = 700, count = 701;
        while (reader.next()) {
            // Strictly rising values show that no row is delivered twice after the restart.
            QCOMPARE(reader.value(0).toInt() > last, true);
            last = reader.value(0).toInt();
            ++count;
        }
        QCOMPARE(count, 2001);
        QCOMPARE(last, 5000);
    }

    // A parked result with a continuation reads on with the continuation's
    // statements from the last row read, never from its start: a row written
    // before the position meanwhile is not read, nor a read row again; a
    // statement that runs dry hands over to the next one; one whose
    // placeholder got no value stops the result with an error.
    void continuationReadsOnFromTheLastRow_data()
    {
        QTest::addColumn<bool>("bindsAll");
        QTest::newRow("every value bound") << true;
        QTest::newRow("a value missing") << false;
    }

    void continuationReadsOnFromTheLastRow()
    {
        QFETCH(bool, bindsAll);
        struct After : storage::ResultContinuation
        {
            bool bindsAll = true;
            int statements = 0;
            // Supplies the statement to read on with, given the last row read and whether the
            // previous statement ran out. Here the first call gets row 700 and asks for n > 700;
            // once that runs dry, the second asks for n < 0; the third returns false, which ends
            // the result.
            bool next(const QVariantList &last, bool ranDry, Statement *out) override
            {
                if (ranDry && statements == 2)
                    return false;
                ++statements;
                out->text = ranDry ? QStringLiteral("SELECT n, name FROM t WHERE n < :floor ORDER BY n")
                                   : QStringLiteral("SELECT n, name FROM t WHERE n > :after ORDER BY n");
                out->values = {{ranDry ? QStringLiteral(":floor") : QStringLiteral(":after"),
                                ranDry ? QVariant(0) : last.value(0)}};
                if (!bindsAll)
                    out->values.clear();
                return true;
            }
        };
        fill(2000);
        QSqlQuery reader(m_db);
        QVERIFY(reader.exec(QStringLiteral("SELECT n, name FROM t ORDER BY n")));
        auto after = std::make_shared<After>();
        after->bindsAll = bindsAll;
        // Set before parking, so the rows up to 700 still come from the original SELECT. The test
        // keeps its own shared pointer to read the statement count afterwards.
        QVERIFY(storage::setQueryContinuation(reader, after));
        QVERIFY(reader.seek(700));
        storage::parkQuery(reader);
        QSqlQuery w(m_db);
        // -1 sorts before the position and 9000 behind it. Running the original SELECT again and
        // skipping to the old position would be off by one because of the -1.
        QVERIFY(w.exec(QStringLiteral("INSERT INTO t (n, name) VALUES (-1, 'before'), (9000, 'after')")));
        QStringList read;
        while (reader.next())
            read << reader.value(0).toString();
        // Both the regular end and a failed continuation leave the query here; only lastError()
        // tells them apart.
        QCOMPARE(reader.at(), int(QSql::AfterLastRow));
        if (!bindsAll) {
            QVERIFY(read.isEmpty());
            QVERIFY(reader.lastError().isValid());
            return;
        }
        // 1299 rows from 701 to 1999, then 9000 from the first statement and -1 from the second.
        QCOMPARE(read.size(), 1299 + 2);
        QCOMPARE(read.first(), QStringLiteral("701"));
        QCOMPARE(read.mid(read.size() - 2), QStringList({"9000", "-1"}));
        QCOMPARE(after->statements, 2);
        QCOMPARE(reader.size(), 701 + 1301);
        // Rows read before parking stay in place: position 0 still holds n = 0, not the -1 written
        // later, and its name is null because fill() sets only n.
        QVERIFY(reader.seek(0));
        QCOMPARE(reader.value(0).toInt(), 0);
        QVERIFY(reader.value(1).isNull());
    }

    void queryFailedNamesPlaceholdersNotValues()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name, data, n) VALUES (:name, :secret, :n)")));
        q.bindValue(QStringLiteral(":name"), QStringLiteral("Patient Rossi"));
        q.bindValue(QStringLiteral(":secret"), QByteArray("5f933566e6a228758725650790720349"));
        // A null with a type, so the log has to give both the type and the fact that it is null.
        q.bindValue(QStringLiteral(":n"), QVariant(QMetaType::fromType<int>()));
        // Has to exist before queryFailed() is called, to catch the messages it writes.
        vdxtest::MessageCapture capture;
        storage::queryFailed(QStringLiteral("Test::op()"), q);
        const QStringList lines = capture.lines();
        QCOMPARE(capture.count(QStringLiteral("Error executing query: ")), 1);
        QCOMPARE(capture.count(QStringLiteral("Error details: Test::op() - ")), 1);
        QCOMPARE(capture.count(QStringLiteral("Bound value: ")), 3);
        QVERIFY(capture.contains(QStringLiteral("Bound value: :name (QString)")));
        QVERIFY(capture.contains(QStringLiteral("Bound value: :secret (QByteArray)")));
        QVERIFY(capture.contains(QStringLiteral("Bound value: :n (int, null)")));
        // Looks through all captured lines, not just the "Bound value" ones, because a value could
        // also slip into the line with the statement or the error.
        for (const QString &line : lines) {
            QVERIFY(!line.contains(QStringLiteral("Rossi")));
            QVERIFY(!line.contains(QStringLiteral("5f4dcc3b")));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStorageDriver)
#include "tst_storage_driver.moc"
