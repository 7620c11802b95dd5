#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/passphrase.h"
#include "storage/sqlcipherdriver.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The search tables of the archive's lists: the upgrade scripts that make
// them (statements with triggers in them).
class TestStorageListSearch : public QObject
{
    Q_OBJECT

private:
    inline static const QString kPhrase = QStringLiteral("search key");

    // Works on `file` through a keyed connection of its own.
    static bool onArchive(const QString &file, const std::function<bool(QSqlQuery &)> &work)
    {
        storage::registerSqlCipherDriver();
        bool ok = false;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), QStringLiteral("raw"));
            c.setDatabaseName(file);
            if (c.open()) {
                QSqlQuery q(c);
                ok = q.exec(storage::keyStatement(kPhrase)) && work(q);
                if (!ok)
                    qWarning() << q.lastQuery() << q.lastError().text();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return ok;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vendrix")); }

    // A trigger's body is one statement with statements inside it; the
    // script runner runs it whole, and every other statement as before.
    void scriptStatementsMayHoldTriggers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.db"));
        const QString script = dir.filePath(QStringLiteral("script.sql"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("-- a comment of its own\n;\n"
                    "CREATE TABLE a (x TEXT);\nCREATE TABLE b (y TEXT);\n"
                    "CREATE TRIGGER a_to_b AFTER INSERT ON a BEGIN\n"
                    "    INSERT INTO b (y) VALUES (NEW.x || ';1');\n"
                    "    INSERT INTO b (y) VALUES ('two; ' || 'and END');\n"
                    "END;\n"
                    "INSERT INTO a (x) VALUES ('v');\n"
                    "INSERT INTO a (x) VALUES ('w')");
        }
        bool ran = false;
        QVERIFY(onArchive(file, [&](QSqlQuery &q) {
            QSqlDatabase c = QSqlDatabase::database(QStringLiteral("raw"));
            ran = storage::updateDB(c, script);
            return q.exec(QStringLiteral("SELECT group_concat(y, '|') FROM (SELECT y FROM b ORDER BY rowid)"))
                   && q.next() && (q.value(0).toString() == QStringLiteral("v;1|two; and END|w;1|two; and END"));
        }));
        QVERIFY(ran);
    }
};

QTEST_MAIN(TestStorageListSearch)
#include "tst_storage_listsearch.moc"
