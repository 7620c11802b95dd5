// What the dialogs call in the model: the patient's age at the study, the
// replacement of a document's tag links, and the look-up of a tag by name.

#include "../archivefixture/archivefixture.h"

#include "model/associationfilters.h"
#include "model/studyentity.h"

#include <QtTest>

using vdxtest::Archive;

// Works on one archive with a single document, made in initTestCase(); init() resets the operator,
// the links and the custom tags before each row, while patients, the study and the document stay.
class TestDialogModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<Archive> m_archive;
    int m_op = -1;
    // The document whose links the tests replace; -1 until initTestCase() has added it.
    int m_document = -1;

    // The tag ids linked to a document, in ascending order, which lets the tests compare whole
    // lists. A failed query reads as no links.
    static QList<int> links(int document)
    {
        QList<int> out;
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("SELECT tag_id FROM documents_tags WHERE document_id = ? ORDER BY tag_id"));
        q.addBindValue(document);
        if (q.exec())
            while (q.next())
                out << q.value(0).toInt();
        return out;
    }
    // Adds a custom tag and returns the id the archive gave it; those ids are positive, unlike the
    // system tags'.
    static int tag(const QString &name)
    {
        return Archive::insert(QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, modification_date) "
                                              "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                               {QStringLiteral("T") + name, name});
    }
    // A failing QVERIFY leaves just this helper, not the test that called it; the test is still
    // marked as failed.
    static void link(int tagId, int document)
    {
        QVERIFY(Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (?, ?)"),
                              {tagId, document}));
    }

private slots:
    void initTestCase()
    {
        m_archive = std::make_unique<Archive>();
        // A failure here makes Qt Test skip the test functions, so they need not check the archive
        // again.
        QVERIFY(m_archive->ok);
        Archive::logReadWrite();
        m_op = Archive::addOperator(QStringLiteral("ada"), QStringLiteral("Ada"), QStringLiteral("Lovelace"));
        Archive::addPlugin();
        const int patient = Archive::addPatient(QStringLiteral("P1"), QStringLiteral("Ann"), QStringLiteral("B"));
        const int study = Archive::addStudy(QStringLiteral("S1"), patient, m_op, -1);
        m_document = Archive::addDocument(QStringLiteral("D1"), study, m_op);
        QVERIFY(m_document > 0);
    }
    void cleanupTestCase() { m_archive.reset(); }
    void init()
    {
        // failedReplaceKeepsOldLinks() ends with a read-only operator, so the rights are given
        // back here.
        Archive::logReadWrite();
        Archive::exec(QStringLiteral("DELETE FROM documents_tags"));
        // The condition spares the system tags, which the rows refer to by fixed negative ids.
        Archive::exec(QStringLiteral("DELETE FROM tags WHERE id > 0"));
    }

    void ageAtStudy_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDateTime>("studyTime");
        QTest::addColumn<int>("age");
        // The years differ by 24, but the birthday is still a day away, so the age is 23.
        QTest::newRow("day before the birthday")
            << QDate(2000, 3, 10) << QDateTime(QDate(2024, 3, 9), QTime(10, 0)) << 23;
        QTest::newRow("on the birthday") << QDate(2000, 3, 10) << QDateTime(QDate(2024, 3, 10), QTime(0, 5)) << 24;
        QTest::newRow("first year, day before")
            << QDate(2003, 3, 10) << QDateTime(QDate(2004, 3, 9), QTime(12, 0)) << 0;
        QTest::newRow("first birthday") << QDate(2003, 3, 10) << QDateTime(QDate(2004, 3, 10), QTime(12, 0)) << 1;
        // In a year without 29 February the year is complete on 1 March: on 28 February 2001 the
        // age is still 0, a day later 1.
        QTest::newRow("29 February, common year, 28th")
            << QDate(2000, 2, 29) << QDateTime(QDate(2001, 2, 28), QTime(9, 0)) << 0;
        QTest::newRow("29 February, common year, 1 March")
            << QDate(2000, 2, 29) << QDateTime(QDate(2001, 3, 1), QTime(9, 0)) << 1;
        // The time of day must not round up to the next day: 2020 - 1950 is 70, less one for the
        // birthday still to come.
        QTest::newRow("late evening of the day before")
            << QDate(1950, 12, 31) << QDateTime(QDate(2020, 12, 30), QTime(23, 59)) << 69;
        QTest::newRow("born on the study day") << QDate(2024, 5, 1) << QDateTime(QDate(2024, 5, 1), QTime(8, 0)) << 0;
    }
    void ageAtStudy()
    {
        QFETCH(QDate, birth);
        QFETCH(QDateTime, studyTime);
        QFETCH(int, age);
        // Patients are not cleared between rows, so the id is built from the row's tag to keep
        // them apart.
        const int patient = Archive::addPatient(QStringLiteral("PA") + QString::number(qHash(QTest::currentDataTag())),
                                                QStringLiteral("X"), QStringLiteral("Y"), birth);
        QVERIFY(patient > 0);
        StudyEntity study;
        study.setPatientId(patient);
        // The age is worked out against the study's creation date, not today's, so the expected
        // numbers do not go stale.
        study.set_creation_date(studyTime);
        QCOMPARE(study.patientAgeAtStudyTime(), age);
    }

    void replaceLinks_data()
    {
        // The numbers 1 to 3 are places in the list of tags that the test makes, not archive ids,
        // which are known only at run time.
        QTest::addColumn<QList<int>>("before"); // custom tags as 1, 2, 3 (made here); system tags negative
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<bool>("includeCustom");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("add to none") << QList<int>{} << QList<int>{-1, 1} << true << QList<int>{-1, 1};
        QTest::newRow("swap system tag, keep custom")
            << QList<int>{-2, 1} << QList<int>{-5, 1} << true << QList<int>{-5, 1};
        QTest::newRow("empty selection removes all") << QList<int>{-3, 1, 2} << QList<int>{} << true << QList<int>{};
        // With includeCustom off, the change is limited to system tags: -1 gives way to -4, and
        // the custom links 1 and 2 stay although the selection lacks them.
        QTest::newRow("custom tags off: custom links survive")
            << QList<int>{-1, 1, 2} << QList<int>{-4} << false << QList<int>{-4, 1, 2};
        QTest::newRow("custom tags off: wanted custom ignored")
            << QList<int>{} << QList<int>{-1, 3} << false << QList<int>{-1};
        // The selection names tag 2 twice; one link is expected, and -6 sorts before it.
        QTest::newRow("duplicates written once") << QList<int>{} << QList<int>{2, 2, -6} << true << QList<int>{-6, 2};
    }
    void replaceLinks()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, wanted);
        QFETCH(bool, includeCustom);
        QFETCH(QList<int>, after);
        // The leading 0 is a filler, so that places 1, 2 and 3 index the list directly.
        const QList<int> custom{0, tag(QStringLiteral("one")), tag(QStringLiteral("two")),
                                tag(QStringLiteral("three"))};
        // Turns a row's number into an archive id: 2 becomes the id of "two", while -5 passes
        // unchanged.
        const auto real = [&custom](int id) { return id > 0 ? custom[id] : id; };
        for (int id : before)
            link(real(id), m_document);
        QVariantList ids;
        for (int id : wanted)
            ids << real(id);
        TagsQueryFilter filter;
        QVERIFY(filter.replaceDocumentTags(QString::number(m_document), ids, includeCustom));
        QList<int> expected;
        for (int id : after)
            expected << real(id);
        // Sorted by real id to match the order in which links() reads them.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(links(m_document), expected);
    }

    // Three refusals in a row, by the database, by a malformed id and by missing rights; after
    // each one the links must be those set at the start.
    void failedReplaceKeepsOldLinks()
    {
        const int one = tag(QStringLiteral("one"));
        link(-1, m_document);
        link(one, m_document);
        TagsQueryFilter filter;
        vdxtest::MessageCapture messages;
        // The archive refuses the new link after the old one was deleted: the
        // delete is rolled back with it.
        QVERIFY(Archive::exec(QStringLiteral("CREATE TEMP TRIGGER refuse_link BEFORE INSERT ON documents_tags "
                                             "WHEN NEW.tag_id = -2 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // The selection would swap -1 for -2 and keep the custom tag. The trigger stops the insert
        // of -2, so -1 must be back afterwards.
        QVERIFY(!filter.replaceDocumentTags(QString::number(m_document), {-2, one}, true));
        QVERIFY(Archive::exec(QStringLiteral("DROP TRIGGER refuse_link")));
        QCOMPARE(links(m_document), (QList<int>{-1, one}));
        QVERIFY(messages.contains(QStringLiteral("TagsQueryFilter::replaceDocumentTags()")));
        // An id that is no number refuses the change before anything is written.
        QVERIFY(!filter.replaceDocumentTags(QString::number(m_document), {QStringLiteral("x")}, true));
        QCOMPARE(links(m_document), (QList<int>{-1, one}));
        // An empty selection would remove both links if it were carried out, so their survival
        // shows that the read-only operator was refused.
        Archive::logAs(AuthenticationManager::CanReadArchives);
        QVERIFY(!filter.replaceDocumentTags(QString::number(m_document), {}, true));
        QCOMPARE(links(m_document), (QList<int>{-1, one}));
    }

    void findTagByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // The answer carries the stored spelling, not the typed one.
        QTest::newRow("system tag in other capitals") << "ANTERIOR left"
                                                      << "Anterior Left";
        QTest::newRow("custom tag exact") << "plaque"
                                          << "plaque";
        QTest::newRow("custom tag in capitals") << "Plaque"
                                                << "plaque";
        QTest::newRow("unknown") << "nothing"
                                 << "";
        // The quote would end a string literal if the name were pasted into the SQL text.
        QTest::newRow("quote in the name") << "o'brien"
                                           << "o'brien";
        // Under LIKE a lone % would match any name; here it has to find nothing.
        QTest::newRow("no pattern matching") << "%"
                                             << "";
    }
    void findTagByName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        tag(QStringLiteral("plaque"));
        tag(QStringLiteral("o'brien"));
        TagsQueryFilter filter;
        const QVariantMap answer = filter.findTagByName(typed);
        QCOMPARE(answer.value(QStringLiteral("name")).toString(), found);
        // An unknown name gives id 0, as a missing value reads as 0. The test is for 0 and not for
        // "below 1", because system tags have negative ids.
        QCOMPARE(answer.value(QStringLiteral("id")).toInt() == 0, found.isEmpty());
    }
};

// Nothing here draws, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestDialogModel)
#include "tst_dialogmodel.moc"
