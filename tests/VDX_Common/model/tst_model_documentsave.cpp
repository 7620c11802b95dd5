/*
 * Runs the saving of a document with its study and analysed frame against a real archive, once
 * through to success and then with a fault planted at different steps. After a failure the tables,
 * the frame directory and the objects in memory must all be as they were before the run. Both
 * tests build a StudyWorld first and take the study from it; the data table decides how much is
 * already stored and which step is made to fail.
 */
#include "../studies/studiesfixture.h"

#include "model/documentsave.h"
#include "storage/datadirs.h"

#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;

namespace {

QImage frameImage()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    return image;
}

// Returns the number a query yields, so it also serves to read the id of a table's single row.
int count(const QString &sql)
{
    return StudyWorld::count(sql);
}

// A study that was never stored has a negative id and so no directory to look into; it counts as
// having no frames.
int framesOnDisk(int studyId)
{
    return studyId < 0
               ? 0
               : int(storage::getStudyStorageDir(studyId).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
}

} // namespace

class TestDocumentSave : public QObject
{
    Q_OBJECT
private slots:
    void storesFreshWithFrameAndReplacesFormerRow();
    void failureUndoesEveryStep_data();
    void failureUndoesEveryStep();
};

// Saves a document of a study that is itself not stored yet, then saves the same document again as
// a re-analysis. The first run therefore has to store the study, the frame's file row and the link
// as well as the document.
void TestDocumentSave::storesFreshWithFrameAndReplacesFormerRow()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *doc = new AlphaDocument();
    doc->m_value = 1;
    vdx::DocumentSaveRequest fresh;
    fresh.document = doc;
    fresh.frame = frameImage();
    fresh.frameName = QStringLiteral("grab1.jpg");
    fresh.frameCalibration = {{QStringLiteral("calLineValue"), 2.5}, {QStringLiteral("calLineLength"), 10.0}};
    const vdx::DocumentSaveResult first = vdx::DocumentSave(s, fresh).run();
    QVERIFY2(first.stored, qPrintable(first.error));
    QCOMPARE(first.error, QString());
    QVERIFY(s->id() >= 0);
    QCOMPARE(doc->creatorId(), w.op);
    QCOMPARE(s->documentList(), QList<StudyDocument *>{doc});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents_files")), 1);
    // The calibration given with the frame ends up in the columns of its file row.
    QCOMPARE(Archive::scalar(QStringLiteral("SELECT cal_line_value FROM files")).toDouble(), 2.5);
    QCOMPARE(framesOnDisk(s->id()), 1);

    // Analysed again: a new row, the former one gone, the frame still linked.
    const int former = doc->id();
    doc->m_value = 5;
    vdx::DocumentSaveRequest again;
    again.document = doc;
    again.reanalysis = true;
    // This request brings no frame. It names the file already linked to the document, and the link
    // count further down must stay at one.
    again.sourceFile = doc->getFile(0);
    const vdx::DocumentSaveResult second = vdx::DocumentSave(s, again).run();
    QVERIFY2(second.stored && second.error.isEmpty(), qPrintable(second.error));
    QVERIFY(doc->id() != former && doc->id() >= 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents")), 1);
    QCOMPARE(count(QStringLiteral("SELECT id FROM documents")), doc->id());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents_files")), 1);
    QCOMPARE(doc->fileList().size(), 1);
    // A second object reads the row back, so the value comes from the archive and not from the
    // document in memory.
    AlphaDocument reread;
    QVERIFY(reread.load(doc->id()));
    QCOMPARE(reread.m_value, 5.0);
    delete s;
}

// The first four columns describe the state before the save and the request, "fault" names what is
// made to fail, and "error" is the exact message expected. The fault words are compared literally
// in the test; a word it does not know plants nothing.
void TestDocumentSave::failureUndoesEveryStep_data()
{
    QTest::addColumn<bool>("storedStudy");
    QTest::addColumn<bool>("reanalysis");
    QTest::addColumn<bool>("sameRow");
    QTest::addColumn<bool>("withFrame");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");

    const QString study = QStringLiteral("The study cannot be saved");
    const QString frame = QStringLiteral("The analysed frame cannot be written");
    const QString document = QStringLiteral("The document cannot be saved");
    // The study is new here, so it is the insert that gets refused; in the next row the study is
    // already stored and its update is refused.
    QTest::newRow("new study refused before the frame") << false << false << false << true << "study" << study;
    QTest::newRow("study refused after the frame") << true << false << false << true << "study" << study;
    QTest::newRow("reader") << true << false << false << true << "reader" << study;
    QTest::newRow("frame not written") << true << false << false << true << "frame" << frame;
    QTest::newRow("document refused, frame written") << true << false << false << true << "document" << document;
    QTest::newRow("document refused, source linked") << true << false << false << false << "document" << document;
    QTest::newRow("re-analysis, new row refused") << true << true << false << true << "document" << document;
    QTest::newRow("re-analysis, study refused") << true << true << false << false << "study" << study;
    QTest::newRow("re-analysis in place refused") << true << true << true << false << "document" << document;
}

// Prepares the archive without any fault, notes the row counts, plants the fault and runs the
// save. The fault has to come after the preparation, since the same triggers, rights or flag would
// refuse the saves made there.
void TestDocumentSave::failureUndoesEveryStep()
{
    QFETCH(bool, storedStudy);
    QFETCH(bool, reanalysis);
    QFETCH(bool, sameRow);
    QFETCH(bool, withFrame);
    QFETCH(QString, fault);
    QFETCH(QString, error);

    StudyWorld w;
    StudyEntity *s = w.newStudy();
    StudyFile *clip = s->addStudyFile(QStringLiteral("clip.mp4"));
    if (storedStudy)
        QVERIFY(s->save());
    auto *doc = new AlphaDocument();
    doc->m_value = 1;
    // An unstored document has the id -1 too, so the comparison with doc->id() at the end holds
    // with or without a re-analysis.
    int former = -1;
    if (reanalysis) {
        s->addDocument(doc);
        doc->addFile(clip);
        QVERIFY(doc->save());
        former = doc->id();
    }
    // Counted after the preparation because the clip and its link may already have rows, depending
    // on the data row.
    const int files = count(QStringLiteral("SELECT COUNT(*) FROM files"));
    const int links = count(QStringLiteral("SELECT COUNT(*) FROM documents_files"));

    vdx::DocumentSaveRequest r;
    r.document = doc;
    r.reanalysis = reanalysis;
    r.sameRow = sameRow;
    r.sourceFile = clip;
    if (withFrame) {
        // A null image stands for the frame that cannot be written.
        r.frame = fault == QLatin1String("frame") ? QImage() : frameImage();
        r.frameName = QStringLiteral("grab1.jpg");
    }
    if (fault == QLatin1String("study")) {
        // One trigger refuses a new study and the other a stored one. In SQLite, RAISE(ABORT)
        // takes back only the statement it stops and leaves an open transaction as it is, so
        // undoing the earlier steps remains the work of the save.
        QVERIFY(Archive::exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON studies "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(Archive::exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON studies "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    } else if (fault == QLatin1String("reader")) {
        // This operator may read the archive but not write to it.
        Archive::logAs(AuthenticationManager::CanReadArchives, w.op);
    } else if (fault == QLatin1String("document")) {
        doc->failWrite = true;
    }
    // Differs from the 1 stored for a re-analysis, so a former row that was overwritten would show
    // when it is read back.
    doc->m_value = 9;

    const vdx::DocumentSaveResult result = vdx::DocumentSave(s, r).run();
    QVERIFY(!result.stored);
    QCOMPARE(result.error, error);

    // The archive as it was: no new document, file or link row, no frame left on disk.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents")), reanalysis ? 1 : 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM files")), files);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents_files")), links);
    QCOMPARE(framesOnDisk(s->id()), 0);
    // The objects as they were.
    QCOMPARE(s->fileList(), QList<StudyFile *>{clip});
    // The link made during the failed save must be gone from the document, while the one a
    // re-analysis started with must remain.
    QCOMPARE(doc->fileList(), reanalysis ? QList<StudyFile *>{clip} : QList<StudyFile *>{});
    QCOMPARE(s->documentList().contains(doc), reanalysis);
    QCOMPARE(doc->id(), former);
    if (reanalysis) {
        AlphaDocument kept;
        QVERIFY(kept.load(former));
        QCOMPARE(kept.m_value, 1.0);
        // Once the fault is gone the same document is stored.
        Archive::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_update"));
        // Rights and flag are set back whatever the fault was. Of the triggers only the one on
        // updates had to go, because the study of a re-analysis is already stored and is updated,
        // not inserted.
        Archive::logAs(15, w.op);
        doc->failWrite = false;
        QVERIFY(vdx::DocumentSave(s, r).run().stored);
        // One row is right for both kinds of re-analysis: the new row replaces the former one, or
        // the same row is written again.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM documents")), 1);
    }
    // Without a re-analysis the failed save leaves the document out of the study's list, so it is
    // deleted here. In a re-analysis it is in that list and is not deleted separately.
    if (!reanalysis)
        delete doc;
    delete s;
}

QTEST_MAIN(TestDocumentSave)
#include "tst_model_documentsave.moc"
