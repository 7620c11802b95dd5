#include "studiesfixture.h"

#include "model/associationfilters.h"

#include <QSignalSpy>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;

class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    void saveWritesRowPreviewLinksAndFile();
    void failedSaveKeepsArchiveAndOldFile();
    void failedFirstSaveLeavesNoRow();
    void loadRefusesForeignOrCutFile();
    void asyncLoadAndSave();
    void tags();
    void storedAgainReplacesFormerRow();
};

void TestDocuments::saveWritesRowPreviewLinksAndFile()
{
    StudyWorld w;
    QVERIFY(w.archive.ok);
    StudyEntity *s = w.newStudy();
    StudyFile *f = s->addStudyFile(QStringLiteral("clip.mp4"));
    auto *a = new AlphaDocument();
    a->m_value = 2;
    s->addDocument(a);
    a->addFile(f);
    QVERIFY(a->save()); // saves the new study first
    QVERIFY(s->id() != -1);
    QCOMPARE(a->studyId(), s->id());
    QCOMPARE(a->lastModifierId(), w.op);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_files")), 1);
    QCOMPARE(Archive::scalar(QStringLiteral("SELECT preview FROM documents_previews")).toString(),
             QStringLiteral("alpha 2"));
    QCOMPARE(a->documentFilePath(),
             storage::getStorageDir().filePath(QStringLiteral("%1/%2").arg(s->id()).arg(a->id())));
    QVERIFY(QFile::exists(a->documentFilePath()));
    {
        // Saving again meets the preview row and the file link already there:
        // an ordinary save, so the log gets no failed statement.
        vdxtest::MessageCapture log;
        a->m_value = 3;
        QVERIFY(a->save());
        QCOMPARE(log.count(QStringLiteral("Error executing query")), 0);
        QVERIFY2(!log.contains(QStringLiteral("UNIQUE")), qPrintable(log.lines().join('\n')));
    }
    QCOMPARE(Archive::scalar(QStringLiteral("SELECT preview FROM documents_previews")).toString(),
             QStringLiteral("alpha 3"));
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_files")), 1);
    Archive::logAs(AuthenticationManager::CanReadArchives, w.op);
    QVERIFY(!a->save());
    delete s;
}

void TestDocuments::failedSaveKeepsArchiveAndOldFile()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    a->m_value = 1;
    a->setNotes(QStringLiteral("old"));
    s->addDocument(a);
    QVERIFY(a->save());
    QFile file(a->documentFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    a->m_value = 9;
    a->setNotes(QStringLiteral("new"));
    a->failWrite = true;
    QVERIFY(!a->save());
    QCOMPARE(Archive::scalar(QStringLiteral("SELECT notes FROM documents")).toString(), QStringLiteral("old"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // No temporary file is left beside the document file.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 1);

    AlphaDocument reread;
    QVERIFY(reread.load(a->id()));
    QCOMPARE(reread.m_value, 1.0);
    delete s;
}

void TestDocuments::failedFirstSaveLeavesNoRow()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    s->addDocument(a);
    a->failWrite = true;
    QVERIFY(!a->save());
    QCOMPARE(a->id(), -1);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents")), 0);
    a->failWrite = false;
    QVERIFY(a->save());
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents")), 1);
    delete s;
}

void TestDocuments::loadRefusesForeignOrCutFile()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    auto *b = new BetaDocument();
    s->addDocument(a);
    s->addDocument(b);
    a->setNotes(QStringLiteral("kept"));
    QVERIFY(a->save() && b->save());
    AlphaDocument probe;
    // Another class's stream in this document's file.
    QFile::remove(a->documentFilePath());
    QVERIFY(QFile::copy(b->documentFilePath(), a->documentFilePath()));
    QVERIFY(!probe.load(a->id()));
    // A cut file.
    QFile cut(a->documentFilePath());
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray::fromHex("A1FA0001"));
    cut.close();
    QVERIFY(!probe.load(a->id()));
    QFile::remove(a->documentFilePath());
    QVERIFY(!probe.load(a->id()));
    QCOMPARE(probe.notes(), QStringLiteral("kept"));
    delete s;
}

void TestDocuments::asyncLoadAndSave()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    a->m_value = 7.25;
    s->addDocument(a);
    QSignalSpy saved(a, &StudyDocument::documentSaved);
    a->saveStudyDocumentAsync();
    QVERIFY(saved.wait(5000));
    QCOMPARE(saved.count(), 1);
    QVERIFY(a->id() != -1);

    AlphaDocument other;
    QSignalSpy loaded(&other, &StudyDocument::documentLoaded);
    other.loadStudyDocumentAsync(a->id());
    QVERIFY(loaded.wait(5000));
    QCOMPARE(other.m_value, 7.25);
    AlphaDocument missing;
    QSignalSpy loadedMissing(&missing, &StudyDocument::documentLoaded);
    missing.loadStudyDocumentAsync(999);
    QVERIFY(loadedMissing.wait(5000));

    // A refused save is reported, not only logged, and nothing is stored.
    auto *refused = new AlphaDocument();
    s->addDocument(refused);
    Archive::logAs(AuthenticationManager::CanReadArchives, w.op);
    QSignalSpy failed(refused, &StudyDocument::documentSaveFailed);
    QSignalSpy refusedSaved(refused, &StudyDocument::documentSaved);
    refused->saveStudyDocumentAsync();
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().value<StudyDocument *>(), refused);
    QCOMPARE(refusedSaved.count(), 0);
    QCOMPARE(refused->id(), -1);
    delete s;
}

void TestDocuments::tags()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    s->addDocument(a);
    QVERIFY(a->save());
    TagsQueryFilter filter;
    for (const QString &name : {QStringLiteral("left"), QStringLiteral("right")}) {
        const int t =
            Archive::insert(QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, modification_date) "
                                           "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                            {QStringLiteral("X") + name, name});
        QVERIFY(filter.associateTagToDocument(QString::number(t), QString::number(a->id())));
    }
    QCOMPARE(a->getTags(), QStringLiteral("left right"));
    QCOMPARE(a->getDocTags().size(), 2);
    // A removal whose save is refused keeps the document and its tag links
    // once the document is put back; they go only with a successful save.
    QVERIFY(s->removeDocument(a));
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_tags")), 2);
    QVERIFY(Archive::exec(QStringLiteral("CREATE TRIGGER keep_docs BEFORE DELETE ON documents "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!s->save());
    s->addDocument(a);
    QVERIFY(Archive::exec(QStringLiteral("DROP TRIGGER keep_docs")));
    QVERIFY(s->save());
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_tags")), 2);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents WHERE id = %1").arg(a->id())), 1);
    QVERIFY(s->removeDocument(a));
    QVERIFY(s->save());
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_tags")), 0);
    delete a;
    delete s;
}

// A document stored again under a new id (a re-analysis): the former row goes
// only once the new one is in, so a failed save keeps the former document, and
// the study ends with the one new document, in the archive and in its list.
void TestDocuments::storedAgainReplacesFormerRow()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *listed = new AlphaDocument();
    listed->m_value = 1;
    s->addDocument(listed);
    QVERIFY(listed->save());
    const int former = listed->id();
    const QString formerFile = listed->documentFilePath();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM documents");
    // The screen re-analyses its own copy read from the archive.
    AlphaDocument *a = new AlphaDocument();
    QVERIFY(a->load(former));

    a->m_value = 5;
    a->setProperty("id", -1);
    a->failWrite = true;
    QVERIFY(!a->save());
    QCOMPARE(a->id(), -1);
    QCOMPARE(StudyWorld::count(count), 1);
    AlphaDocument kept;
    QVERIFY(kept.load(former));
    QCOMPARE(kept.m_value, 1.0);

    a->failWrite = false;
    QVERIFY(a->save());
    QVERIFY(a->id() != former);
    // Refused: no document, its own id as the former one, no former id, a reader.
    QVERIFY(!s->replaceStoredDocument(former, nullptr));
    QVERIFY(!s->replaceStoredDocument(a->id(), a));
    QVERIFY(!s->replaceStoredDocument(-1, a));
    Archive::logAs(AuthenticationManager::CanReadArchives, w.op);
    QVERIFY(!s->replaceStoredDocument(former, a));
    Archive::logAs(15, w.op);
    QCOMPARE(StudyWorld::count(count), 2);
    QVERIFY(s->replaceStoredDocument(former, a));
    QCOMPARE(StudyWorld::count(count), 1);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT id FROM documents")), a->id());
    QVERIFY(!QFile::exists(formerFile));
    QCOMPARE(s->documentList(), QList<StudyDocument *>{a});
    AlphaDocument reread;
    QVERIFY(reread.load(a->id()));
    QCOMPARE(reread.m_value, 5.0);
    delete listed;

    // A delete that fails is kept for the study's next save.
    const int second = a->id();
    a->setProperty("id", -1);
    QVERIFY(a->save());
    QVERIFY(Archive::exec(QStringLiteral("CREATE TRIGGER keep_docs BEFORE DELETE ON documents "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!s->replaceStoredDocument(second, a));
    QCOMPARE(StudyWorld::count(count), 2);
    QVERIFY(Archive::exec(QStringLiteral("DROP TRIGGER keep_docs")));
    QVERIFY(s->save());
    QCOMPARE(StudyWorld::count(count), 1);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT id FROM documents")), a->id());
    QCOMPARE(s->documentList().size(), 1);
    delete s;
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
