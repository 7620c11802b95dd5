/*
 * Exercises the archive operations of the entity base through SampleEntity, on a database created
 * for this run. The tests share one samples table and the logged operator: the table is made once
 * before them, and the operator is set again before each. Rows pile up from test to test, so a
 * test looks for its own row by id instead of counting rows. Several checks read the log, as the
 * operations themselves answer only true or false.
 */
#include "../storage/testsupport.h"
#include "sampleentity.h"
#include "services/authenticationmanager.h"

#include <QSqlQuery>
#include <QTemporaryFile>
#include <QtTest>

#include <cmath>

// The archive operations of the entity base.
class TestModelEntity : public QObject
{
    Q_OBJECT

private:
    // Holds the data directory of the run. It has to exist before the directories and the database
    // are created and is given up only after the database is closed.
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;

    static AuthenticationManager *auth() { return AuthenticationManager::instance(); }

    // Returns the first column of the first row as text. A failed query or an empty result gives a
    // text no test expects, so neither can pass for a value.
    static QString scalar(const QString &sql)
    {
        QSqlQuery q(storage::db());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<failed>");
        return q.value(0).toString();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<vdxtest::FreshDataRoot>();
        QVERIFY(storage::createDataDirs());
        QVERIFY(storage::initDatabase());
        QSqlQuery q(storage::db());
        // The columns follow the queries in SampleEntity, plus the picture that saveImage() fills.
        // The picture may be null; identifier and dates may not, so every insert has to supply
        // them.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE samples (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "id_vdx CHAR(16) NOT NULL, name VARCHAR, picture BLOB, "
                                      "creation_date DATETIME NOT NULL, modification_date DATETIME NOT NULL)")));
        AuthenticationManager::init(nullptr);
    }

    // Takes things down in the reverse order of initTestCase(), with the database closed before
    // its directory goes.
    void cleanupTestCase()
    {
        AuthenticationManager::uninit();
        storage::closeDatabase();
        m_root.reset();
    }

    // Runs before each test and gives back both rights, since a test may have switched the
    // operator or logged out.
    void init()
    {
        auth()->setLoggedOperator(1, QStringLiteral("op"),
                                  AuthenticationManager::CanReadArchives | AuthenticationManager::CanWriteArchives);
    }

    // Missing numbers are marked by a value of their own. NaN and zero are not that marker and
    // count as valid.
    void missingValueMarker()
    {
        QVERIFY(!VDXModel::isValid(VDXModel::nullValue()));
        QVERIFY(VDXModel::isValid(std::nan("")));
        QVERIFY(VDXModel::isValid(0.0));
        QCOMPARE(VDXModel::nullValue(), 3.4028234663852886e38);
        QVERIFY(!VDXModel::getInvalidDate().isValid());
    }

    // The pointer is a plain QObject, so the cast depends on the type data at run time. The class
    // lies two levels below VDXModel, which shows that the interface is found through inheritance.
    void castByInterfaceIdentifier()
    {
        SampleSibling sibling;
        QObject *object = &sibling;
        QCOMPARE(qobject_cast<VDXModel *>(object), static_cast<VDXModel *>(&sibling));
        QVERIFY(object->qt_metacast(VDXModel_iid));
        QObject plain;
        QVERIFY(!qobject_cast<VDXModel *>(&plain));
    }

    // A first save assigns the id, announces it once and gives both dates the same moment in UTC.
    // The identifier is the prefix and the creation date down to milliseconds: 1 + 15 characters,
    // the width of the id_vdx column.
    void insertSetsIdDatesAndIdentifier()
    {
        SampleEntity e;
        e.m_name = QStringLiteral("first");
        QSignalSpy idSpy(&e, &VDXModel::idChanged);
        QVERIFY(e.save());
        QVERIFY(e.id() > 0);
        QCOMPARE(idSpy.count(), 1);
        QVERIFY(e.creation_date().isValid());
        QCOMPARE(e.creation_date(), e.modification_date());
        QCOMPARE(e.creation_date().timeSpec(), Qt::UTC);
        QCOMPARE(e.idVdx(), QStringLiteral("X") + e.creation_date().toString(QStringLiteral("yyMMddhhmmsszzz")));
        QCOMPARE(e.idVdx().size(), 16);

        SampleEntity loaded;
        QVERIFY(loaded.load(e.id()));
        QCOMPARE(loaded.m_name, QStringLiteral("first"));
        QCOMPARE(loaded.idVdx(), e.idVdx());
        QCOMPARE(loaded.creation_date(), e.creation_date());
        // The date has to come back from the database marked as UTC again, or the same digits
        // would mean another moment.
        QCOMPARE(loaded.creation_date().timeSpec(), Qt::UTC);
    }

    void preservedDates_data()
    {
        QTest::addColumn<bool>("bothValid");
        QTest::newRow("both valid") << true;
        QTest::newRow("one invalid") << false;
    }

    // save(true) keeps the dates of a new entity only if both are valid; then 2020-05-06
    // 07:08:09.123 becomes X200506070809123. With the modification date missing, both are replaced
    // by the current time, the valid one included.
    void preservedDates()
    {
        QFETCH(bool, bothValid);
        SampleEntity e;
        const QDateTime when(QDate(2020, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
        e.set_creation_date(when);
        if (bothValid)
            e.set_modification_date(when.addDays(1));
        QVERIFY(e.save(true));
        if (bothValid) {
            QCOMPARE(e.creation_date(), when);
            QCOMPARE(e.modification_date(), when.addDays(1));
            QCOMPARE(e.idVdx(), QStringLiteral("X200506070809123"));
        } else {
            QVERIFY(e.creation_date() > when);
            QCOMPARE(e.creation_date(), e.modification_date());
        }
    }

    // For a stored entity the argument decides about the modification date alone: true leaves it,
    // false moves it to the present. The creation date stays in either case.
    void updateKeepsOrRefreshesModification()
    {
        SampleEntity e;
        const QDateTime old(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
        e.set_creation_date(old);
        e.set_modification_date(old);
        QVERIFY(e.save(true));
        e.m_name = QStringLiteral("changed");
        QVERIFY(e.save(true));
        QCOMPARE(e.modification_date(), old);
        QVERIFY(e.save(false));
        QVERIFY(e.modification_date() > old);
        QCOMPARE(e.creation_date(), old);
        SampleEntity loaded;
        QVERIFY(loaded.load(e.id()));
        QCOMPARE(loaded.m_name, QStringLiteral("changed"));
        QCOMPARE(loaded.modification_date(), e.modification_date());
    }

    // Loading needs the read right and removing the write right; neither right stands in for the
    // other. loadInternal() works without the read right.
    void permissionsGateLoadAndRemove()
    {
        SampleEntity e;
        QVERIFY(e.save());
        SampleEntity other;
        auth()->setLoggedOperator(2, QStringLiteral("reader"), AuthenticationManager::CanWriteArchives);
        QVERIFY(!other.load(e.id()));
        QVERIFY(other.loadInternal(e.id()));
        auth()->setLoggedOperator(2, QStringLiteral("reader"), AuthenticationManager::CanReadArchives);
        QVERIFY(!e.remove());
        auth()->logout();
        QVERIFY(!other.load(e.id()));
        auth()->setLoggedOperator(2, QStringLiteral("w"), AuthenticationManager::CanWriteArchives);
        // Noted first, because a successful remove() sets the id back to -1.
        const int id = e.id();
        QVERIFY(e.remove());
        QCOMPARE(e.id(), -1);
        // Already gone: false, the id stays.
        other.setProperty("id", id);
        QVERIFY(!other.remove());
        QCOMPARE(other.id(), id);
        // With the read right back, load() gets past the permission check and fails on the missing
        // row, which is what the message has to say.
        auth()->setLoggedOperator(2, QStringLiteral("r"), AuthenticationManager::CanReadArchives);
        vdxtest::MessageCapture capture;
        QVERIFY(!other.load(id));
        QVERIFY(capture.contains(QStringLiteral("Object with id %1 not found").arg(id)));
    }

    void failedQueriesAreLogged()
    {
        SampleEntity e;
        e.setObjectName(QStringLiteral("x"));
        QSqlQuery q(storage::db());
        // With its table renamed, the insert cannot succeed. The log must then show the error and
        // the four bound values: identifier, name and the two dates.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE samples RENAME TO samples_away")));
        vdxtest::MessageCapture capture;
        QVERIFY(!e.save());
        QCOMPARE(e.id(), -1);
        QVERIFY(capture.contains(QStringLiteral("Error details: VDXModel::insert() - ")));
        QCOMPARE(capture.count(QStringLiteral("Bound value: ")), 4);
        // The tests that follow need the table under its usual name.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE samples_away RENAME TO samples")));
    }

    void availableIdentifier()
    {
        QSqlQuery q(storage::db());
        for (const char *idv : {"S240101120000000", "S240101120000001", ""}) {
            // The dates are mere filler to satisfy the NOT NULL columns.
            q.prepare(
                QStringLiteral("INSERT INTO samples (id_vdx, creation_date, modification_date) VALUES (:v, 'd', 'd')"));
            q.bindValue(QStringLiteral(":v"), QString::fromLatin1(idv));
            QVERIFY(q.exec());
        }
        // The identifiers ending in 0 and 1 are taken, so the search counts on to the one ending
        // in 2. One that is free, such as S5, comes back as it is.
        QCOMPARE(SampleEntity::getAvailableID(QStringLiteral("samples"), QStringLiteral("S240101120000000")),
                 QStringLiteral("S240101120000002"));
        QCOMPARE(SampleEntity::getAvailableID(QStringLiteral("samples"), QStringLiteral("S5")), QStringLiteral("S5"));
        QCOMPARE(SampleEntity::getAvailableID(QStringLiteral("samples"), QString()), QString());
        // A table name that is no plain name must never reach the SQL. The identifier comes back
        // unchanged although it is taken in samples, and the table still exists afterwards.
        QCOMPARE(SampleEntity::getAvailableID(QStringLiteral("samples; DROP TABLE samples"),
                                              QStringLiteral("S240101120000000")),
                 QStringLiteral("S240101120000000"));
        QVERIFY(storage::db().tables().contains(QStringLiteral("samples")));
    }

    // Stores a picture from a local file, clears it with an empty URL, and refuses a URL of
    // another scheme or a missing file.
    void pictures()
    {
        SampleEntity e;
        QVERIFY(e.save());
        QTemporaryFile image;
        QVERIFY(image.open());
        // The length is given because the bytes contain a zero, where a plain C string would end
        // after four. Nine bytes in the column show that nothing was cut off.
        image.write(QByteArray("\x89PNG\0fake", 9));
        // Closing writes the bytes out so that they can be read through the file name. The file
        // itself remains until the object is destroyed.
        image.close();
        QVERIFY(!e.saveImage(QUrl(QStringLiteral("image://provider/samples/1"))));
        QVERIFY(e.saveImage(QUrl::fromLocalFile(image.fileName())));
        QCOMPARE(scalar(QStringLiteral("SELECT length(picture) FROM samples WHERE id = %1").arg(e.id())),
                 QStringLiteral("9"));
        QVERIFY(e.saveImage(QUrl()));
        // Asks for the type, because scalar() would turn a NULL into an empty text.
        QCOMPARE(scalar(QStringLiteral("SELECT typeof(picture) FROM samples WHERE id = %1").arg(e.id())),
                 QStringLiteral("null"));
        QVERIFY(!e.saveImage(QUrl::fromLocalFile(image.fileName() + QStringLiteral(".missing"))));
    }

    // Asking for the identifier while there is no creation date gives the bare prefix, and the
    // save then keeps it. An entity that was not asked before its save gets the dated form.
    void identifierBeforeAnyDate()
    {
        SampleEntity e;
        QCOMPARE(e.getIdDate(), QStringLiteral("X"));
        QVERIFY(e.save());
        QCOMPARE(e.idVdx(), QStringLiteral("X"));
        SampleEntity dated;
        dated.set_creation_date(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
        QCOMPARE(dated.getIdDate(), QStringLiteral("X240102030405006"));
    }

    // Only properties declared with a RESET function are changed: name has one, value does not and
    // keeps its 4.
    void unloadResetsResettableProperties()
    {
        SampleEntity e;
        e.m_name = QStringLiteral("n");
        e.m_value = 4;
        e.unload();
        QCOMPARE(e.m_name, QStringLiteral("<reset>"));
        QCOMPARE(e.m_value, 4.0);
    }

    // The clock reading is kept and only relabelled: 10:00 local time becomes 10:00 UTC. Setting
    // the same local date again must not signal, so the comparison has to use the relabelled date;
    // outside UTC the original is a different moment.
    void datesAreMarkedUtcWithoutConversion()
    {
        SampleEntity e;
        QSignalSpy spy(&e, &VDXModel::creationDateChanged);
        const QDateTime local(QDate(2022, 2, 2), QTime(10, 0), Qt::LocalTime);
        e.set_creation_date(local);
        QCOMPARE(e.creation_date().timeSpec(), Qt::UTC);
        QCOMPARE(e.creation_date().time(), QTime(10, 0));
        e.set_creation_date(local);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestModelEntity)
#include "tst_model_entity.moc"
