// The instance and patient lists of the DICOM archive client: roles, the
// local filters and sort, the patient picker's groups, and the filter
// properties of the client that drive them.

#include "dicom/dicommanager.h"
#include "dicom/dicommodels.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a record without a server. The id also serves as the patient name, so it is part of the
// searchable text as well.
DicomInstance record(const QString &id, const QString &key, int date, int time, const QString &modality,
                     const QString &physician = {})
{
    DicomInstance r;
    r.instanceId = id;
    r.patientKey = key;
    r.patientName = id;
    r.studyDate = date;
    r.studyTime = time;
    r.modality = modality;
    r.referringPhysician = physician;
    // Comes after the fields are set, because the text is put together from them; a field changed
    // later would not be found by the text filter.
    r.buildSearchableText();
    return r;
}

// Reads through data() and the role, as a view does, so the result reflects the filter and the
// sort order and not the order of insertion.
QStringList shownIds(const DicomInstanceModel &m)
{
    QStringList ids;
    for (int row = 0; row < m.rowCount(); ++row)
        ids << m.data(m.index(row), DicomInstanceModel::InstanceIdRole).toString();
    return ids;
}

QStringList shownFirstNames(const DicomPatientModel &m)
{
    QStringList names;
    for (int row = 0; row < m.rowCount(); ++row)
        names << m.data(m.index(row), DicomPatientModel::FirstNameRole).toString();
    return names;
}

// A (later date with time), B (earlier date, no time), C (time only), D (neither).
QList<DicomInstance> abcd()
{
    // Deliberately unsorted, so that the sort tests cannot pass by insertion order. A and B share
    // a patient, and C has its modality in lower case for the exact-case filter.
    return {record(QStringLiteral("D"), QStringLiteral("X|1"), 0, 0, QStringLiteral("OT")),
            record(QStringLiteral("B"), QStringLiteral("DOE^JOHN|123"), 20230301, 0, QStringLiteral("US")),
            record(QStringLiteral("A"), QStringLiteral("DOE^JOHN|123"), 20240115, 93015, QStringLiteral("US"),
                   QStringLiteral("Smith^Anna")),
            record(QStringLiteral("C"), QStringLiteral("Y|2"), 0, 120000, QStringLiteral("us"))};
}

} // namespace

// Checks the list models on their own, each test with a fresh one, and then through DicomManager.
// In most tests a QAbstractItemModelTester watches the model, so wrong row signals fail the test
// even where the visible rows are right.
class TestDicomModels : public QObject
{
    Q_OBJECT

private slots:
    void instanceRoles()
    {
        DicomInstanceModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.appendInstances(abcd());
        QCOMPARE(m.rowCount(), 4);
        // The roles are written as numbers here and below, so a shift in the role enum is noticed
        // and not followed silently.
        QCOMPARE(m.roleNames().value(260), QByteArray("patientKey"));
        QCOMPARE(m.roleNames().value(268), QByteArray("fileUrl"));
        QCOMPARE(m.roleNames().size(), 12);
        // Row 0 is A although it was added third: the list shows the newest study first by
        // default.
        QCOMPARE(m.data(m.index(0), 260).toString(), QStringLiteral("DOE^JOHN|123"));
        QCOMPARE(m.data(m.index(0), 261).toInt(), 20240115);
        // 269 lies just past the last role, and row 4 just past the last of four rows; both must
        // give an invalid value.
        QVERIFY(!m.data(m.index(0), 269).isValid());
        QVERIFY(!m.data(m.index(4), 257).isValid());
        m.appendInstances({});
        QCOMPARE(m.rowCount(), 4);
        m.clear();
        QCOMPARE(m.rowCount(), 0);
    }

    void searchableText()
    {
        const DicomInstance r = record(QStringLiteral("id"), QString(), 20240115, 93015, QStringLiteral("US"));
        // The integers are taken apart by digits: 20240115 becomes 15/01/2024, and 93015, which
        // has lost its leading zero, becomes 09:30:15.
        QVERIFY(r.searchableText.endsWith(QStringLiteral("15/01/2024 09:30:15")));
        // A missing date appears as a bare 0, while a missing time is indistinguishable from
        // midnight.
        QVERIFY(record(QString(), QString(), 0, 0, QString()).searchableText.endsWith(QStringLiteral(" 0 00:00:00")));
    }

    void sortOrder()
    {
        DicomInstanceModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.appendInstances(abcd());
        QCOMPARE(shownIds(m), (QStringList{"A", "B", "C", "D"}));
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setAscending(true);
        // Ascending is not the plain reverse. C has no date and comes before the dated records,
        // but D, with neither date nor time, stays last in both directions.
        QCOMPARE(shownIds(m), (QStringList{"C", "B", "A", "D"}));
        m.setAscending(true);
        // Setting the same direction again still resets the model, so the two calls give two
        // resets.
        QCOMPARE(reset.count(), 2);
    }

    void filters_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("usOnly");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // A bound of 0 means no bound, and an empty key set or text means no filter.
        QTest::newRow("none") << QStringList() << false << 0 << 0 << "" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("patient") << QStringList{"DOE^JOHN|123"} << false << 0 << 0 << "" << QStringList{"A", "B"};
        QTest::newRow("patient is exact") << QStringList{"doe^john|123"} << false << 0 << 0 << "" << QStringList();
        // A lower bound drops the undated C and D, since their date of 0 lies below it; the upper
        // bound further down keeps them for the same reason.
        QTest::newRow("from") << QStringList() << false << 20240101 << 0 << "" << QStringList{"A"};
        QTest::newRow("to keeps no date")
            << QStringList() << false << 0 << 20231231 << "" << QStringList{"B", "C", "D"};
        QTest::newRow("from above to") << QStringList() << false << 20240101 << 20230101 << "" << QStringList();
        // C is left out because its modality is "us", not "US".
        QTest::newRow("US only, exact case") << QStringList() << true << 0 << 0 << "" << QStringList{"A", "B"};
        // The text filter ignores case: "SMITH" finds "Smith^Anna". The next two rows show that it
        // also covers the formatted date and time.
        QTest::newRow("physician") << QStringList() << false << 0 << 0 << "SMITH" << QStringList{"A"};
        QTest::newRow("date text") << QStringList() << false << 0 << 0 << "15/01/2024" << QStringList{"A"};
        QTest::newRow("time text") << QStringList() << false << 0 << 0 << "09:30" << QStringList{"A"};
    }
    void filters()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, usOnly);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        DicomInstanceModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.appendInstances(abcd());
        m.setFilters(QSet<QString>(keys.begin(), keys.end()), usOnly, from, to, text);
        QCOMPARE(shownIds(m), shown);
    }

    void patientPicker()
    {
        DicomPatientModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.addPatient(QStringLiteral("Mary"), QStringLiteral("Ann"), QStringLiteral("7"), QStringLiteral("k1"));
        m.addPatient(QStringLiteral("Bjorn"), QStringLiteral("Berg"), QStringLiteral("8"), QStringLiteral("k2"));
        m.addPatient(QStringLiteral("John"), QStringLiteral("Doe"), QStringLiteral("9"), QStringLiteral("k3"));
        m.addPatient(QStringLiteral("Other"), QString(), QString(), QStringLiteral("k3")); // known key
        m.addPatient(QString(), QString(), QString(), QStringLiteral("k4"));               // nothing to show
        QCOMPARE(m.rowCount(), 0); // not announced before the filter runs
        // Publishes what addPatient() gathered. Five calls give three rows: the repeated key k3
        // keeps its first entry, and the patient without any name or ID is not shown.
        m.applyFilter();
        QCOMPARE(shownFirstNames(m), (QStringList{"Mary", "Bjorn", "John"}));

        // The text is trimmed and compared without case. John comes before Bjorn, though added
        // later, since his name starts with "jo" while Bjorn has it inside.
        m.setFilterText(QStringLiteral("  JO "));
        QCOMPARE(shownFirstNames(m), (QStringList{"John", "Bjorn"}));
        // A selected patient leaves the visible list and is kept in selectedKeys(); deselecting
        // puts him back at his former place.
        m.selectPatient(QStringLiteral("k3"));
        QCOMPARE(shownFirstNames(m), QStringList{"Bjorn"});
        QCOMPARE(m.selectedKeys(), QSet<QString>{QStringLiteral("k3")});
        m.deselectPatient(QStringLiteral("k3"));
        QCOMPARE(shownFirstNames(m), (QStringList{"John", "Bjorn"}));
        m.selectPatient(QStringLiteral("k2"));
        m.clearSelection();
        // Two rows and not three, because clearing the selection leaves the text filter "jo" in
        // force.
        QCOMPARE(m.rowCount(), 2);

        QCOMPARE(m.get(0).value(QStringLiteral("key")).toString(), QStringLiteral("k3"));
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(m.rowCount()).isEmpty());
        QCOMPARE(m.rowCount(m.index(0)), 0);
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.selectedKeys().isEmpty());
    }

    // The client's filter properties reach the lists (no server needed).
    void managerFilters()
    {
        DicomManager m;
        m.model()->appendInstances(abcd());
        m.setUsOnly(true);
        QCOMPARE(shownIds(*m.model()), (QStringList{"A", "B"}));
        // The filters add up: US leaves A and B, the date leaves A, and the patient of D then
        // leaves nothing.
        m.setStudyDateFrom(20240101);
        QCOMPARE(shownIds(*m.model()), QStringList{"A"});
        m.selectPatient(QStringLiteral("X|1"));
        QCOMPARE(m.model()->rowCount(), 0);
        m.setSortAscending(true);

        // Both spies start after the filters are set, so they count what clearFilters() and
        // setPatientFilter() emit.
        QSignalSpy from(&m, &DicomManager::studyDateFromChanged);
        QSignalSpy filter(&m, &DicomManager::patientFilterChanged);
        m.clearFilters();
        QCOMPARE(m.studyDateFrom(), 0);
        QVERIFY(!m.usOnly());
        // clearFilters() resets the date without emitting its change signal, so code that shows
        // the date cannot rely on that signal here.
        QCOMPARE(from.count(), 0);
        // All four rows are back, still ascending: clearing the filters does not touch the sort
        // direction.
        QCOMPARE(shownIds(*m.model()), (QStringList{"C", "B", "A", "D"}));
        m.setPatientFilter(QString());
        QCOMPARE(filter.count(), 1); // emitted even when unchanged
    }
};

QTEST_GUILESS_MAIN(TestDicomModels)
#include "tst_dicom_models.moc"
