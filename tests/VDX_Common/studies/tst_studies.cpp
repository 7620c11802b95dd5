/*
 * Stores studies with documents and media files in an archive, then checks what came out through
 * freshly loaded objects, direct SQL queries and the files on disk. Each test that touches the
 * archive builds its own world, so row counts and the first study id can be compared with fixed
 * numbers. A StoredStudy adds one linked document and one medium on disk for the tests of refusals
 * and double rows. The open database, the logged operator and the default locale are shared by the
 * whole process, so a test that lowers the rights or switches the locale sets them again before it
 * ends.
 */
#include "studiesfixture.h"

#include "model/interruptedmedia.h"
#include "model/studydocument.h"
#include "storage/passphrase.h"
#include "storage/pendingwrites.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

using vdxtest::Archive;
using vdxtest::StudyWorld;

namespace {

// Every row of the tables a study touches and every file of the storage
// folder with its size: what a refused write must leave as it was.
QStringList archiveState()
{
    // Each row becomes one line, such as "files: 1|1|clip", and each file another, its path and
    // size. ORDER BY 1 fixes the row order, so two snapshots can be compared as plain lists.
    QStringList out;
    for (const char *table : {"studies", "files", "documents", "documents_files", "documents_previews",
                              "documents_tags", "studies_protocols", "patients", "operators"}) {
        QSqlQuery q(storage::db());
        // A failed query leaves a line of its own, so a table that was readable in one snapshot
        // only makes the two differ.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))
            out << QStringLiteral("%1: <failed>").arg(QLatin1String(table));
        while (q.next()) {
            QStringList row;
            // The column count comes from the query's record, so a column added to a table enters
            // the comparison without a change here.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << QLatin1String(table) + QStringLiteral(": ") + row.join(QLatin1Char('|'));
        }
    }
    QDirIterator it(storage::getStorageDir().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path + QStringLiteral(": ") + QString::number(QFileInfo(path).size());
    }
    return out;
}

// A stored study with a media file on disk and a document linked to it.
struct StoredStudy
{
    // The document is linked to the file before either save, so the link belongs to the stored
    // state. Any step that fails leaves ok false, which a test has to check before it relies on
    // the rest.
    StoredStudy()
    {
        study = w.newStudy();
        file = study->addStudyFile(QStringLiteral("clip.mp4"));
        doc = new AlphaDocument();
        doc->m_value = 5;
        study->addDocument(doc);
        doc->addFile(file);
        // The study goes first and the document is saved only if that worked. The medium is
        // written after both, once the file's computed name and the study's folder are settled.
        if (!study->save() || !doc->save())
            return;
        QFile media(study->filePath(file->computePath()));
        // "frames" is 6 bytes, so a short write leaves ok false. The local QFile closes at the end
        // of the constructor, which puts the bytes on disk before a test takes sizes.
        ok = media.open(QIODevice::WriteOnly) && media.write("frames") == 6;
    }
    // The destructor's body runs before the members are destroyed, so the study is deleted while
    // the world w still exists.
    ~StoredStudy() { delete study; }

    StudyWorld w;
    StudyEntity *study = nullptr;
    StudyFile *file = nullptr;
    AlphaDocument *doc = nullptr;
    bool ok = false;
};

using WriteEntry = std::function<bool(StoredStudy &)>;

} // namespace

// Qt Test keeps the values of a data column by their meta type, so a column of functions needs
// this declaration. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(WriteEntry)

class TestStudies : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order of their declaration. A slot ending in _data is not a
    // test: it fills the rows for the slot of the same name, which then runs once for each row.
    void savedStudyReloadsThroughFactory();
    void savingNeverDropsDocumentsNotRemoved();
    void removedDocumentGoesWithNextSave();
    void removeTakesRowsAndFolder();
    void staleFolderIsMovedAside();
    void studiesLogLine();
    void fileNameSplit_data();
    void fileNameSplit();
    void hostileFileNameStaysInFolder();
    void missingIdsStayMissing();
    void readOnlyOperatorChangesNothing_data();
    void readOnlyOperatorChangesNothing();
    void interruptedMediaBeyondALinkStayUnlisted_data();
    void interruptedMediaBeyondALinkStayUnlisted();
    void secondRowForOneMediumIsRefused_data();
    void secondRowForOneMediumIsRefused();
    void archiveWithTwoRowsForOneMediumStillOpens();
};

// Loading with the plugin as factory has to bring each document back as its own class, which the
// casts to AlphaDocument and BetaDocument prove, and the link from the first document to the file
// with it.
void TestStudies::savedStudyReloadsThroughFactory()
{
    StudyWorld w;
    QVERIFY(w.archive.ok);
    StudyEntity *s = w.newStudy();
    StudyFile *f = s->addStudyFile(QStringLiteral("clip.mp4"));
    auto *a = new AlphaDocument();
    a->m_value = 4.5;
    auto *b = new BetaDocument();
    b->m_label = QStringLiteral("beta");
    s->addDocument(a);
    s->addDocument(b);
    a->addFile(f);
    QVERIFY(s->save());
    QVERIFY(a->save());
    QVERIFY(b->save());
    QCOMPARE(f->studyId(), s->id());

    StudyEntity loaded;
    QVERIFY(loaded.loadWithFactory(&w.plugin, s->id()));
    QCOMPARE(loaded.fileList().size(), 1);
    QCOMPARE(loaded.documentList().size(), 2);
    auto *la = qobject_cast<AlphaDocument *>(loaded.getDocumentFromId(a->id()));
    QVERIFY(la);
    QVERIFY(qobject_cast<BetaDocument *>(loaded.getDocumentFromId(b->id())));
    QCOMPARE(la->fileList().size(), 1);
    QCOMPARE(la->fileList().first()->computePath(), f->computePath());
    // The value is compared after an explicit load by id, so 4.5 has to come from the stored
    // document and not from the object that wrote it.
    QVERIFY(la->load(a->id()));
    QCOMPARE(la->m_value, 4.5);
    // A plain QObject cannot create documents, so a load with it as factory must fail. It is a
    // child of loaded and is freed with it.
    QVERIFY(!loaded.loadWithFactory(new QObject(&loaded), s->id()));
    delete s;
}

// A document missing from a study's list is no order to delete it. If save() took the list as
// complete, saving the bare study below would remove the row and the file of a document it never
// read.
void TestStudies::savingNeverDropsDocumentsNotRemoved()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    auto *a = new AlphaDocument();
    s->addDocument(a);
    QVERIFY(a->save());
    const QString docFile = a->documentFilePath();
    // A study read without its documents holds an empty list.
    StudyEntity bare;
    QVERIFY(bare.load(s->id()));
    QVERIFY(bare.documentList().isEmpty());
    QVERIFY(bare.save());
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents")), 1);
    QVERIFY(QFile::exists(docFile));
    delete s;
}

void TestStudies::removedDocumentGoesWithNextSave()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    StudyFile *f = s->addStudyFile(QStringLiteral("clip.mp4"));
    auto *a = new AlphaDocument();
    auto *b = new BetaDocument();
    s->addDocument(a);
    s->addDocument(b);
    a->addFile(f);
    QVERIFY(s->save() && a->save() && b->save());
    // Path and id are noted while the document still belongs to the study, because the checks
    // after the removal need both.
    const QString aFile = a->documentFilePath();
    const int aId = a->id();
    QVERIFY(s->removeDocument(a));
    // The document has left the list with the first call, so a second removal finds nothing and
    // returns false.
    QVERIFY(!s->removeDocument(a));
    // Until the save only the list changed.
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents WHERE id = %1").arg(aId)), 1);
    // This save carries out the removal: the row, its links in documents_files and the document's
    // file go together, while the other document keeps its row and file.
    QVERIFY(s->save());
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents WHERE id = %1").arg(aId)), 0);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents_files WHERE document_id = %1").arg(aId)),
             0);
    QVERIFY(!QFile::exists(aFile));
    QVERIFY(QFile::exists(b->documentFilePath()));
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents")), 1);
    // The study no longer holds the removed document, so it is deleted separately.
    delete a;
    delete s;
}

// Runs remove() on one object in three states: never stored, loaded under an operator who may only
// read, and loaded under one who may write. Only the last succeeds, and it has to clear the tables
// and the folder.
void TestStudies::removeTakesRowsAndFolder()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    StudyFile *f = s->addStudyFile(QStringLiteral("clip.mp4"));
    auto *a = new AlphaDocument();
    s->addDocument(a);
    a->addFile(f);
    QVERIFY(s->save() && a->save());
    const int id = s->id();
    // An empty medium is enough here: it puts a file into the study's folder that the saves did
    // not write, and the folder must still go as a whole.
    QFile media(s->filePath(f->computePath()));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.close();
    StudyEntity fresh;
    QVERIFY(fresh.remove() == false); // never stored
    QVERIFY(fresh.loadWithFactory(&w.plugin, id));
    // The refusal comes before the real removal and on the same object, so a refused remove() also
    // has to leave that object fit for the next try.
    Archive::logAs(AuthenticationManager::CanReadArchives, w.op);
    QVERIFY(!fresh.remove());
    Archive::logAs(15, w.op);
    QVERIFY(fresh.remove());
    // After the removal the object has the id -1 again, like a study that was never stored.
    QCOMPARE(fresh.id(), -1);
    for (const char *table : {"studies", "documents", "files", "documents_files", "documents_previews"})
        QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    QVERIFY(!QDir(storage::getStorageDir().filePath(QString::number(id))).exists());
    delete s;
}

// A folder can already stand under the number a new study is about to get. Document files are
// named by their id inside the study's folder, so a leftover 1/7 would lie where document 7 of
// study 1 belongs. The folder is renamed, not deleted.
void TestStudies::staleFolderIsMovedAside()
{
    StudyWorld w;
    // The next study id of a fresh archive is 1.
    QDir storageDir = storage::getStorageDir();
    QVERIFY(storageDir.mkpath(QStringLiteral("1")));
    QFile stale(storageDir.filePath(QStringLiteral("1/7")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    StudyEntity *s = w.newStudy();
    StudyFile *f = s->addStudyFile(QStringLiteral("a.avi"));
    QVERIFY(s->save());
    QCOMPARE(s->id(), 1);
    QCOMPARE(f->studyId(), 1);
    QVERIFY(!QFile::exists(storageDir.filePath(QStringLiteral("1/7"))));
    // What follows "1_" is left open. There must be exactly one such folder, and the leftover 7
    // must be inside it.
    const QStringList moved = storageDir.entryList({QStringLiteral("1_*")}, QDir::Dirs);
    QCOMPARE(moved.size(), 1);
    QVERIFY(QFile::exists(storageDir.filePath(moved.first() + QStringLiteral("/7"))));
    delete s;
}

void TestStudies::studiesLogLine()
{
    StudyWorld w;
    // The separator of the log line depends on the default locale. The C locale gives commas,
    // which the splits below rely on.
    QLocale::setDefault(QLocale::c());
    const int patient =
        Archive::addPatient(QStringLiteral("P1"), QStringLiteral("Ann"), QStringLiteral("Lee"), QDate(2000, 3, 1));
    const int institute = Archive::addInstitute(QStringLiteral("Clinic"));
    StudyEntity *s = w.newStudy();
    s->setPatientId(patient);
    s->setInstituteId(institute);
    QVERIFY(s->save());
    // Two protocols on one study show how several values share one field: they are joined by a
    // tab, so the number of fields stays at 13.
    for (const QString &name : {QStringLiteral("Neck"), QStringLiteral("Arm")}) {
        const int p =
            Archive::insert(QStringLiteral("INSERT INTO protocols (id_vdx, name, creation_date, modification_date) "
                                           "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                            {QStringLiteral("X") + name, name});
        QVERIFY(Archive::exec(QStringLiteral("INSERT INTO studies_protocols (protocol_id, study_id) VALUES (?, ?)"),
                              {p, s->id()}));
    }
    // The last character is cut off before the split, otherwise it would stick to the last field
    // and the comparison with "Lee" further down would fail.
    const QStringList header = StudyEntity::exportLogGetHeader().chopped(1).split(QLatin1Char(','));
    QCOMPARE(header.size(), 13);
    QCOMPARE(header.first(), QStringLiteral("Study ID"));
    const QStringList fields = s->exportLogGetData().chopped(1).split(QLatin1Char(','));
    QCOMPARE(fields.size(), 13);
    QCOMPARE(fields.at(0), s->getIdDate());
    QCOMPARE(fields.at(4), QStringLiteral("Neck\tArm"));
    QCOMPARE(fields.at(5), QStringLiteral("Clinic"));
    QCOMPARE(fields.at(6), QStringLiteral("Tess"));
    QCOMPARE(fields.at(9), QStringLiteral("P1"));
    QCOMPARE(fields.at(12), QStringLiteral("Lee"));
    // A German locale writes decimals with a comma, and here the separator is a semicolon. The 13
    // columns give 12 of them.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(StudyEntity::exportLogGetHeader().count(QLatin1Char(';')), 12);
    // The default locale holds for the whole process, so the tests that follow get the C locale
    // again.
    QLocale::setDefault(QLocale::c());
    delete s;
}

void TestStudies::fileNameSplit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ext");
    // The split is at the last dot, so an earlier dot stays in the prefix.
    QTest::newRow("two dots") << "exam.final.avi"
                              << "exam.final"
                              << "avi";
    // Without a dot both parts are the whole name; the extension is not empty.
    QTest::newRow("no dot") << "README"
                            << "README"
                            << "README";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestStudies::fileNameSplit()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, ext);
    // The file has no study, since the split needs nothing but the name.
    StudyFile f(nullptr, name);
    QCOMPARE(f.namePrefix(), prefix);
    QCOMPARE(f.ext(), ext);
}

void TestStudies::hostileFileNameStaysInFolder()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    s->addStudyFile(QStringLiteral("clip.mp4"));
    QVERIFY(s->save());
    // A name that would lead out of the study's folder or into a subfolder gets an empty path.
    // Callers have to take an empty result as a refusal.
    QVERIFY(s->filePath(QStringLiteral("../../vdx5.db")).isEmpty());
    QVERIFY(s->filePath(QStringLiteral("a/b")).isEmpty());
    // No file of this name was written: the check looks at the name, not at the disk.
    QVERIFY(!s->filePath(QStringLiteral("clip_1.mp4")).isEmpty());
    delete s;
}

// Each row carries the write itself as a function, so one test body can try them all on a fresh
// StoredStudy. A further way to write is covered by adding a row here.
void TestStudies::readOnlyOperatorChangesNothing_data()
{
    QTest::addColumn<WriteEntry>("entry");
    // Empty for the writes that have always been refused without a word.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("remove a media file") << WriteEntry([](StoredStudy &s) { return s.study->removeStudyFile(s.file); })
                                         << "StudyEntity::removeStudyFile refused";
    QTest::newRow("duplicate a document")
        << WriteEntry([](StoredStudy &s) { return s.study->duplicateDoc(&s.w.plugin, s.doc->id()); })
        << "StudyEntity::duplicateDoc refused";
    QTest::newRow("import a study") << WriteEntry([](StoredStudy &s) {
        return s.w.plugin.importStudy(QUrl::fromLocalFile(s.study->getStorageDir().path()), false);
    }) << "Study import refused";
    QTest::newRow("save a study") << WriteEntry([](StoredStudy &s) { return s.study->save(); }) << QString();
    QTest::newRow("remove a study") << WriteEntry([](StoredStudy &s) { return s.study->remove(); }) << QString();
    QTest::newRow("save a media file") << WriteEntry([](StoredStudy &s) { return s.file->save(); }) << QString();
    QTest::newRow("save a document") << WriteEntry([](StoredStudy &s) { return s.doc->save(); }) << QString();
    QTest::newRow("replace a stored document") << WriteEntry([](StoredStudy &s) {
        auto *copy = new AlphaDocument();
        s.study->addDocument(copy);
        // The copy gets the identity of a stored row: the same study and an id one above the only
        // document's, which no row has. The replacement is then refused for the operator's rights
        // and not for want of an identity.
        copy->setRowIdentity(s.doc->id() + 1, s.study->id(), QStringLiteral("D1"), QDateTime::currentDateTimeUtc(),
                             QDateTime::currentDateTimeUtc());
        return s.study->replaceStoredDocument(s.doc->id(), copy);
    }) << QString();
}

void TestStudies::readOnlyOperatorChangesNothing()
{
    QFETCH(WriteEntry, entry);
    QFETCH(QString, refusal);
    StoredStudy s;
    QVERIFY(s.ok);
    // The snapshot is taken after the set-up, which needs the right to write, and before the
    // operator changes.
    const QStringList before = archiveState();
    Archive::logAs(AuthenticationManager::CanReadArchives, s.w.op);
    // ignoreMessage has to come before the call, and it makes the test fail if the message never
    // appears. It therefore also checks that the refusal is reported.
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(refusal)
                                                            + QStringLiteral(": the logged operator may not write")));
    QVERIFY(!entry(s));
    QCOMPARE(archiveState(), before);
    // A refused removal must leave the object in memory alone too, not just the archive.
    QVERIFY(s.study->fileList().contains(s.file));
    Archive::logAs(15, s.w.op);
}

void TestStudies::interruptedMediaBeyondALinkStayUnlisted_data()
{
    QTest::addColumn<QString>("link"); // what is a link to a folder of the user's
    QTest::newRow("nothing: a real study folder") << "";
    QTest::newRow("the study's storage folder") << "study";
    QTest::newRow("the storage folder") << "storage";
}

// A recording and a medium that earlier runs noted, in a study's storage
// folder that leads out of the data root through a link, never become media
// of the study (which a later removal of the study would delete); the same
// in a real study folder do.
void TestStudies::interruptedMediaBeyondALinkStayUnlisted()
{
    QFETCH(QString, link);
    StudyWorld w;
    const int study = w.storedStudy();
    QVERIFY(study >= 0);
    QTemporaryDir users;
    const QString storage = storage::getStorageDir().absolutePath();
    const QString folder = storage + QLatin1Char('/') + QString::number(study);
    // folder is the path as the archive sees it, theirs the place where the files really lie.
    // Without a link they are the same.
    QString theirs = folder;
    if (link == QLatin1String("study")) {
        theirs = users.path();
        // The real folder has to go first, as a link cannot be created under a name that exists.
        // Here only the last step of the path is a link.
        QVERIFY(QDir(folder).removeRecursively() && QFile::link(theirs, folder));
    } else if (link == QLatin1String("storage")) {
        theirs = users.filePath(QString::number(study));
        // Here the link is one level higher: the storage folder points to the user's folder, and
        // the study's folder inside it is a real one. A check of the study's folder alone would
        // miss this.
        QVERIFY(QDir().mkpath(theirs) && QDir(storage).removeRecursively() && QFile::link(users.path(), storage));
    }
    QVERIFY(QDir().mkpath(theirs));
    const QStringList names{QStringLiteral("rec_240101120000000.mp4"), QStringLiteral("clip_240101120000001.mp4")};
    for (const QString &name : names) {
        QFile f(theirs + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("frames") == 6);
    }
    // The notes name the path through the archive, so nothing in their text shows that the files
    // lie elsewhere.
    vdxtest::leaveNote(storage::PendingKind::Recording, folder + QLatin1Char('/') + names.at(0));
    vdxtest::leaveNote(storage::PendingKind::Medium, folder + QLatin1Char('/') + names.at(1));

    vdxtest::MessageCapture log;
    // The callback answers true for any path, so the difference between the data rows comes from
    // the link alone. Two notes give 2 added rows in a real folder and 0 beyond a link.
    const int added = vdx::keepInterruptedMedia([](const QString &) { return true; });
    QCOMPARE(added, link.isEmpty() ? 2 : 0);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1").arg(study)), added);
    // The files stay where they are in every case, and the notes are used up in every case, so a
    // refused note does not come back at the next start.
    for (const QString &name : names)
        QVERIFY(QFileInfo::exists(theirs + QLatin1Char('/') + name));
    QCOMPARE(storage::leftoverNotes(storage::PendingKind::Recording).size(), 0);
    QCOMPARE(storage::leftoverNotes(storage::PendingKind::Medium).size(), 0);
    if (!link.isEmpty()) {
        // The message must name the link itself, which is the study's folder in one case and the
        // storage folder in the other.
        const QString linked = link == QLatin1String("study") ? folder : storage;
        QCOMPARE(log.count(QStringLiteral("Refused the note ")), 2);
        QVERIFY2(log.contains(QStringLiteral(" is left as it is, ") + linked
                              + QStringLiteral(" is a symbolic link, not a folder of the data root's own")),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
}

// A medium is told apart by its study, name prefix, identifier and extension. The rows change one
// of these at a time, except the prefix, and only the full match is refused, whichever way it is
// stored.
void TestStudies::secondRowForOneMediumIsRefused_data()
{
    QTest::addColumn<bool>("sameStudy");
    QTest::addColumn<QString>("idVdx"); // empty: the stored row's
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("found"); // stored as the start stores a medium it found
    QTest::addColumn<bool>("refused");
    QTest::newRow("the same medium") << true << ""
                                     << "mp4" << false << true;
    QTest::newRow("the same medium, found at a start") << true << ""
                                                       << "mp4" << true << true;
    QTest::newRow("another identifier") << true << "240101120000999"
                                        << "mp4" << false << false;
    QTest::newRow("another extension") << true << ""
                                       << "png" << false << false;
    QTest::newRow("the same name in another study") << false << ""
                                                    << "mp4" << false << false;
}

// A row names a medium only once: the archive never stores a second row for
// the file of a row it holds (removing one of them would delete the file of
// the other).
void TestStudies::secondRowForOneMediumIsRefused()
{
    QFETCH(bool, sameStudy);
    QFETCH(QString, idVdx);
    QFETCH(QString, ext);
    QFETCH(bool, found);
    QFETCH(bool, refused);
    StoredStudy s;
    QVERIFY(s.ok);
    const int otherStudy = s.w.storedStudy();
    QVERIFY(otherStudy >= 0);
    const QString medium = s.file->computePath();

    StudyFile second(nullptr, QStringLiteral("clip.") + ext);
    // Auto-save is off before the study is set, so the first attempt to store the row is the call
    // under test.
    second.setAutoSave(false);
    second.setStudyId(sameStudy ? s.study->id() : otherStudy);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The id -1 marks a row not yet stored. An empty idVdx takes over the identifier of the stored
    // file, which makes both compute the same name.
    second.setRowIdentity(-1, idVdx.isEmpty() ? s.file->property("id_vdx").toString() : idVdx, now, now);
    vdxtest::MessageCapture log;
    QCOMPARE(found ? second.saveFoundMedium() : second.save(true), !refused);
    // A refused row keeps the id -1; a stored one has been given an id.
    QCOMPARE(second.id() == -1, refused);
    // The query puts the file name together as prefix, underscore, identifier, dot and extension.
    // Within the first study it must match one row in every case, the original.
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1 AND "
                                              "name_prefix || '_' || id_vdx || '.' || ext = '%2'")
                                   .arg(s.study->id())
                                   .arg(medium)),
             1);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files")), refused ? 1 : 2);
    QCOMPARE(log.count(QStringLiteral("Refused a second row for the medium ") + medium), refused ? 1 : 0);
}

// An archive written before a row named a medium only once may hold two rows
// for one: it opens and loads as it is, each row's set-up is still stored,
// and the medium stays until the last row naming it is removed.
void TestStudies::archiveWithTwoRowsForOneMediumStillOpens()
{
    StoredStudy s;
    QVERIFY(s.ok);
    const QString path = s.study->filePath(s.file->computePath());
    // The second row is copied by SQL, past StudyFile and its refusal. It takes every column that
    // names the medium but gets an id of its own, which is the higher one.
    QVERIFY(Archive::insert(QStringLiteral("INSERT INTO files (study_id, id_vdx, name_prefix, ext, creation_date, "
                                           "modification_date) SELECT study_id, id_vdx, name_prefix, ext, "
                                           "creation_date, modification_date FROM files WHERE id = ?"),
                            {s.file->id()})
            > s.file->id());
    // Closing and opening again runs the archive's start with both rows present; it must neither
    // fail nor drop one.
    storage::closeDatabase();
    QVERIFY(storage::initDatabase());

    StudyEntity loaded;
    QVERIFY(loaded.loadWithFactory(&s.w.plugin, s.study->id()));
    QCOMPARE(loaded.fileList().size(), 2);
    StudyFile *first = loaded.fileList().at(0);
    StudyFile *second = loaded.fileList().at(1);
    QCOMPARE(loaded.filePath(second->computePath()), path);
    // The setter stores the value at once, without a save() call, and into the row of the second
    // file although both name the same medium.
    second->setCalLineLength(7);
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT cal_line_length FROM files WHERE id = %1").arg(second->id())), 7);

    // The first removal takes only its row, because the second row still names the medium. With
    // the second removal no row is left, and the file goes too.
    QVERIFY(loaded.removeStudyFile(first));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(loaded.removeStudyFile(second));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files")), 0);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStudies)
#include "tst_studies.moc"

// A study and a document without patient, institute, creator or modifier read
// those back as -1, and saving them again keeps NULL in the archive, as the
// sqlcipher program sees it.
void TestStudies::missingIdsStayMissing()
{
    StudyWorld w;
    StudyEntity *s = w.newStudy();
    // Clears the creator, so that the saves below have no operator to store there.
    s->setCreatorId(-1);
    auto *a = new AlphaDocument();
    s->addDocument(a);
    QVERIFY(s->save(false, true));
    QVERIFY(a->save(false, true));

    StudyEntity loaded;
    QVERIFY(loaded.loadWithFactory(&w.plugin, s->id()));
    QCOMPARE(loaded.patientId(), -1);
    QCOMPARE(loaded.instituteId(), -1);
    QCOMPARE(loaded.creatorId(), -1);
    QCOMPARE(loaded.lastModifierId(), -1);
    // A missing id also gives a null pointer from the matching getter, so callers must test it
    // before use.
    QVERIFY(!loaded.patient());
    QVERIFY(!loaded.creator());
    auto *la = qobject_cast<AlphaDocument *>(loaded.getDocumentFromId(a->id()));
    QVERIFY(la && la->load(a->id()));
    QCOMPARE(la->creatorId(), -1);
    QCOMPARE(la->lastModifierId(), -1);
    QVERIFY(!la->creator());

    // The second save starts from the -1 values just read back. They must be written as NULL
    // again, not as the number -1.
    QVERIFY(loaded.save(false, true));
    QVERIFY(la->save(false, true));
    const QString phrase = storage::resolvePassphrase(false);
    // The key has to be given before the first SELECT, as the file cannot be read without it.
    // typeof() tells a NULL from a stored -1, which would show as "integer".
    const QString out = vdxtest::runSqlcipher(
        storage::getDatabaseFilePath(),
        vdxtest::quotedKey(phrase)
            + QStringLiteral("SELECT typeof(patient_id), typeof(institute_id), typeof(creator_id), "
                             "typeof(last_modifier_id) FROM studies;\n"
                             "SELECT typeof(creator_id), typeof(last_modifier_id) FROM documents;\n"));
    // One study and one document give one line each, with the columns separated by "|": four for
    // the study, two for the document.
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({QStringLiteral("null|null|null|null"), QStringLiteral("null|null")}));
    delete s;
}
