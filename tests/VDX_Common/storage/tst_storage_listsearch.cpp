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
// them (statements with triggers in them), the filling of an archive that
// lacks them, the triggers that keep them in step with every writer, and the
// one schema of a new and an upgraded archive.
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

    static bool execAll(QSqlQuery &q, const QStringList &statements)
    {
        for (const QString &s : statements)
            if (!q.exec(s))
                return false;
        return true;
    }

    // The archive as the programs before the search tables left it.
    static bool dropSearchTables(QSqlQuery &q) { return vdxtest::dropSchemaEntries(q, vdxtest::listSearchEntries()); }

    // Rows the searches must read right: names missing, empty, outside
    // ASCII, with wildcards and longer than the pieces' positions reach;
    // identifiers of the suite and others, one of them long.
    static QStringList someRows()
    {
        const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral("Zorro");
        const QString longId = QStringLiteral("L") + QString(270, QLatin1Char('-')) + QStringLiteral("tail");
        return {
            QStringLiteral("INSERT INTO patients (id_vdx, first_name, last_name, creation_date, modification_date) "
                           "VALUES ('P1', 'Anna', 'Rossi', 'd', 'd'), ('P2', NULL, 'M\u00dcLLER', 'd', 'd'), "
                           "('P3', 'J\u00fcrgen', NULL, 'd', 'd'), ('P4', 'Bo', '', 'd', 'd'), "
                           "('P5', NULL, NULL, 'd', 'd'), ('P6', 'Ann_a', '100% Ok', 'd', 'd'), "
                           "('P7', 'X', '%1', 'd', 'd'), ('P8', 'Back\\slash', 'ZZ', 'd', 'd')")
                .arg(longName),
            QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, creation_date, "
                           "modification_date) VALUES ('S240101120000000', 'u', 'T', 1, 'd', 'd'), "
                           "('IMPORT/Quint-7', 'u', 'T', 2, 'd', 'd'), ('%1', 'u', 'T', 3, 'd', 'd'), "
                           "('s12x', 'u', 'T', 4, 'd', 'd')")
                .arg(longId),
            QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creation_date, "
                           "modification_date) VALUES ('D240101120000001', 1, 'IMT', 'd', 'd'), "
                           "('D\u00c9J\u00c0-VU', 2, 'IMT', 'd', 'd'), ('123', 3, 'IMT', 'd', 'd')"),
        };
    }

    // The search tables' rows and what the indexes of the identifiers of
    // another form than the suite's hold, in one text each.
    static QStringList searchRows(QSqlQuery &q)
    {
        QStringList out;
        const QString other = QStringLiteral("NOT (id_vdx GLOB '[A-Za-z0-9]*' AND NOT id_vdx GLOB '?*[^0-9]*')");
        for (const QString &sql :
             {QStringLiteral("SELECT 'p ' || patient_id || ' [' || gram || ']' FROM patient_name_grams"),
              QStringLiteral("SELECT 'n ' || n FROM search_positions"),
              QStringLiteral("SELECT 'o studies ' || id_vdx FROM studies INDEXED BY studies_other_id_index WHERE ")
                  + other,
              QStringLiteral("SELECT 'o documents ' || id_vdx FROM documents INDEXED BY documents_other_id_index "
                             "WHERE ")
                  + other})
            if (q.exec(sql))
                while (q.next())
                    out << q.value(0).toString();
        out.sort();
        return out;
    }

    static QStringList searchRowsOf(const QString &file)
    {
        QStringList rows;
        onArchive(file, [&rows](QSqlQuery &q) {
            rows = searchRows(q);
            return true;
        });
        return rows;
    }

    // Type, name, table and text of every schema entry.
    static QStringList schemaOf(const QString &file)
    {
        QStringList out;
        onArchive(file, [&out](QSqlQuery &q) {
            if (!q.exec(QStringLiteral("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') FROM "
                                       "sqlite_master")))
                return false;
            while (q.next())
                out << q.value(0).toString();
            return true;
        });
        out.sort();
        return out;
    }

    static QString integrityOf(const QString &file)
    {
        QString result;
        onArchive(file, [&result](QSqlQuery &q) {
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
                return false;
            result = q.value(0).toString();
            return true;
        });
        return result;
    }

    // A new archive at the data root, closed again.
    static bool makeArchive()
    {
        qputenv("VDX_ARCHIVE_PASSPHRASE", kPhrase.toUtf8());
        if (!storage::createDataDirs() || !storage::initDatabase())
            return false;
        storage::closeDatabase();
        return true;
    }

    static bool start()
    {
        const bool ok = storage::initDatabase();
        storage::closeDatabase();
        return ok;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vendrix")); }
    void cleanup() { qunsetenv("VDX_ARCHIVE_PASSPHRASE"); }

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

    // An archive of the programs before the search tables gets them, filled
    // as the triggers would have filled them, in the upgrade's transaction;
    // the file passes its check and stays of its version.
    void upgradeFillsWhatTheTriggersKeep()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(makeArchive());
        const QString file = storage::getDatabaseFilePath();
        QVERIFY(onArchive(file, [](QSqlQuery &q) { return execAll(q, someRows()); }));
        const QStringList kept = searchRowsOf(file);
        QVERIFY(kept.contains(QStringLiteral("p 2 [m\u00dcl]")));
        QVERIFY(kept.contains(QStringLiteral("p 7 []")));
        QVERIFY(!kept.contains(QStringLiteral("p 5 []")));
        QCOMPARE(
            kept.filter(QRegularExpression(QStringLiteral("^o "))),
            QStringList({QStringLiteral("o documents D\u00c9J\u00c0-VU"), QStringLiteral("o studies IMPORT/Quint-7"),
                         QStringLiteral("o studies L") + QString(270, QLatin1Char('-')) + QStringLiteral("tail"),
                         QStringLiteral("o studies s12x")}));

        QVERIFY(onArchive(file, [](QSqlQuery &q) { return dropSearchTables(q); }));
        QVERIFY(searchRowsOf(file).isEmpty());
        vdxtest::MessageCapture capture;
        QVERIFY(start());
        QVERIFY(capture.contains(QStringLiteral("Database indexes for the lists made")));
        QCOMPARE(searchRowsOf(file), kept);
        QCOMPARE(integrityOf(file), QStringLiteral("ok"));
        QString version;
        QVERIFY(onArchive(file, [&version](QSqlQuery &q) {
            const bool ok = q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
            version = q.value(0).toString();
            return ok;
        }));
        QCOMPARE(version, QStringLiteral("501"));
        // A second start finds nothing to do.
        vdxtest::MessageCapture again;
        QVERIFY(start());
        QVERIFY(!again.contains(QStringLiteral("Database indexes for the lists made")));
    }

    // Renames, deletions, new rows and new identifiers, written by another
    // program with nothing of ours loaded: the search tables and indexes
    // then hold what a new filling finds.
    void triggersKeepTheTablesInStep()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(makeArchive());
        const QString file = storage::getDatabaseFilePath();
        QVERIFY(onArchive(file, [](QSqlQuery &q) { return execAll(q, someRows()); }));
        int code = -1;
        const QString out = vdxtest::runSqlcipher(
            file,
            vdxtest::quotedKey(kPhrase)
                + QStringLiteral("UPDATE patients SET last_name = 'Bianchi' WHERE id_vdx = 'P1';\n"
                                 "UPDATE patients SET first_name = NULL WHERE id_vdx = 'P6';\n"
                                 "UPDATE patients SET first_name = first_name WHERE id_vdx = 'P3';\n"
                                 "UPDATE patients SET id = 70 WHERE id_vdx = 'P7';\n"
                                 "DELETE FROM patients WHERE id_vdx = 'P2';\n"
                                 "INSERT INTO patients (id_vdx, first_name, last_name, creation_date, "
                                 "modification_date) VALUES ('P9', 'Nina', 'Quinteros', 'd', 'd');\n"
                                 "INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, "
                                 "creation_date, modification_date) VALUES ('new#1', 'u', 'T', 9, 'd', 'd');\n"
                                 "UPDATE studies SET id_vdx = 'renamed~id' WHERE id_vdx = 's12x';\n"
                                 "UPDATE documents SET id_vdx = 'doc+x' WHERE id_vdx = '123';\n"),
            &code);
        QVERIFY2(code == 0 && !out.contains(QStringLiteral("Error")), qPrintable(out));
        const QStringList kept = searchRowsOf(file);
        QVERIFY(kept.contains(QStringLiteral("p 1 [bia]")));
        QVERIFY(!kept.contains(QStringLiteral("p 1 [ros]")));
        QVERIFY(kept.contains(QStringLiteral("p 70 []")));
        QVERIFY(!kept.contains(QStringLiteral("p 7 []")));
        QVERIFY(kept.contains(QStringLiteral("o studies renamed~id")));
        QVERIFY(kept.contains(QStringLiteral("o studies new#1")));
        QVERIFY(!kept.contains(QStringLiteral("o studies s12x")));
        QVERIFY(kept.contains(QStringLiteral("o documents doc+x")));

        QVERIFY(onArchive(file, [](QSqlQuery &q) { return dropSearchTables(q); }));
        QVERIFY(start());
        QCOMPARE(searchRowsOf(file), kept);
    }

    // A new archive and one upgraded from before the lists' indexes and
    // search tables have one schema, entry by entry.
    void newAndUpgradedArchivesHaveOneSchema()
    {
        vdxtest::FreshDataRoot root;
        QVERIFY(makeArchive());
        const QString file = storage::getDatabaseFilePath();
        const QStringList made = schemaOf(file);
        QVERIFY(made.size() > 30);
        QVERIFY(onArchive(file, [](QSqlQuery &q) {
            return vdxtest::dropSchemaEntries(q, QStringLiteral("(type = 'index' AND sql IS NOT NULL) OR ")
                                                     + vdxtest::listSearchEntries())
                   && execAll(q, someRows())
                   && execAll(q,
                              {QStringLiteral("DROP TABLE dicom_server"), QStringLiteral("PRAGMA user_version = 500")});
        }));
        QVERIFY(schemaOf(file).size() < made.size());
        vdxtest::MessageCapture capture;
        QVERIFY(start());
        QVERIFY(capture.contains(QStringLiteral("Database updated to version 501")));
        QCOMPARE(schemaOf(file), made);
        QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestStorageListSearch)
#include "tst_storage_listsearch.moc"
