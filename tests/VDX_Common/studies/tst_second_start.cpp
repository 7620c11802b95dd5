// A second run of the same user starts while the first one writes: its start
// takes up nothing that the first is still writing (a recording, a creation's
// medium, an export's folder, a document's sealed save), and once the first is
// killed, the next start does with what it left what it always did. The first
// run is a child process; the start of the second runs here.

#include "childruns.h"

#include "../exchange/synclog.h"
#include "../video/mediatools.h"
#include "storage/documentfiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

using namespace vdxtest;

// What the notes of the data root name.
QStringList notedPaths()
{
    QStringList paths;
    const QDir dir(storage::pendingWritesDirPath());
    for (const QString &name : notesLeft()) {
        QFile note(dir.filePath(name));
        if (note.open(QIODevice::ReadOnly))
            paths << QJsonDocument::fromJson(note.readAll()).object().value(QStringLiteral("path")).toString();
    }
    return paths;
}

QStringList savingFiles()
{
    return QDir(storage::documentSavingDirPath()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestSecondStart : public vdxtest::ChildRunsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepareChildRuns()); }
    void cleanupTestCase() { m_world.reset(); }

    // The first run records; the second run's start comes once the file holds
    // pictures, and adds no row for it. The first run then stops and stores
    // its row, or is killed, and the next start keeps the recording: either
    // way the file has exactly one row.
    void recordingInProgress_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("the first run stops") << true;
        QTest::newRow("the first run is killed") << false;
    }
    void recordingInProgress()
    {
        QFETCH(bool, stopped);
        QProcess child;
        child.start(vdxtest::archiveChildPath(),
                    {QStringLiteral("record"), QString::number(m_study), QString::number(m_world->op),
                     QStringLiteral("0"), QStringLiteral("30")});
        QVERIFY(child.waitForStarted(10000));
        const QString path = waitForLine(child, "path ");
        QVERIFY(!path.isEmpty());
        QCOMPARE(waitForLine(child, "handed "), QStringLiteral("30"));
        QVERIFY(mediatest::eventually([&path] { return vdx::holdsAPicture(path); }));

        QVERIFY(nextStart());
        QCOMPARE(rowsNaming(path), 0);
        QVERIFY(notedPaths().contains(path));

        if (stopped) {
            child.write("stop\n");
            QCOMPARE(waitForLine(child, "stored "), QStringLiteral("1"));
            QVERIFY(ended(child));
        } else {
            child.kill();
            QVERIFY(ended(child));
        }
        QVERIFY(nextStart());
        QCOMPARE(rowsNaming(path), 1);
        QVERIFY(notesLeft().isEmpty());
    }

    // The first run is held in the middle of a write; the second run's start
    // leaves what it writes (and its note) as it is. Once the first run is
    // killed, the next start removes it.
    void removalsInProgress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("an export's folder") << "export";
        QTest::newRow("a creation's medium under its temporary name") << "create";
    }
    void removalsInProgress()
    {
        QFETCH(QString, kind);
        QVERIFY(prepareSource());
        const QString half = QStringLiteral("%1").arg(kSourceBytes / 2);
        const QString dest = m_dir.filePath(QStringLiteral("exports/") + QString::fromLatin1(QTest::currentDataTag()))
                             + QStringLiteral("/study");
        QVERIFY(QDir().mkpath(QFileInfo(dest).absolutePath()));
        const QStringList args =
            kind == QLatin1String("export")
                ? QStringList{kind, QString::number(m_exportStudy), QString::number(m_world->op), dest,
                              half, QStringLiteral("hold")}
                : QStringList{kind,     QString::number(m_study),        QString::number(m_world->op),
                              m_source, QStringLiteral("MediumWritten"), QStringLiteral("hold")};
        const QStringList notesBefore = notesLeft();
        QProcess child;
        child.start(vdxtest::archiveChildPath(), args);
        QVERIFY(child.waitForStarted(10000));
        QCOMPARE(waitForLine(child, "held"), QString());
        QStringList noted = notedPaths();
        QCOMPARE(noted.size(), notesBefore.size() + 1);
        const QString written = noted.constLast();
        QVERIFY2(QFileInfo::exists(written), qPrintable(written));

        QVERIFY(nextStart());
        QVERIFY2(QFileInfo::exists(written), qPrintable(written));
        QVERIFY(notedPaths().contains(written));

        child.kill();
        QVERIFY(ended(child));
        QVERIFY(nextStart());
        QVERIFY2(!QFileInfo::exists(written), qPrintable(written));
        QVERIFY(notesLeft().isEmpty());
        QVERIFY(!QFileInfo::exists(dest));
    }

    // The first run's save of a document is held between its seal and its
    // commit; the second run's start leaves its sealed file, and the save,
    // once it goes on, gives the document its new content.
    void sealedSaveInProgress()
    {
        std::unique_ptr<StudyEntity> study(m_world->newStudy());
        auto *doc = new AlphaDocument();
        doc->m_value = 1.5;
        study->addDocument(doc);
        QVERIFY(doc->save());
        const int docId = doc->id();

        QProcess child;
        child.start(vdxtest::archiveChildPath(),
                    {QStringLiteral("resave"), QString::number(study->id()), QString::number(docId),
                     QString::number(m_world->op), QStringLiteral("2.5")});
        QVERIFY(child.waitForStarted(10000));
        QCOMPARE(waitForLine(child, "sealed"), QString());
        const QStringList sealed = savingFiles();
        QCOMPARE(sealed.size(), 1);
        QVERIFY(sealed.first().endsWith(QLatin1String(".ready")));

        // The save holds the archive's write lock until it commits: of the
        // start, only its document step runs meanwhile.
        storage::finishInterruptedDocumentWrites();
        QCOMPARE(savingFiles(), sealed);

        child.write("go\n");
        QCOMPARE(waitForLine(child, "saved "), QStringLiteral("1"));
        QVERIFY(ended(child));
        AlphaDocument reread;
        QVERIFY(reread.load(docId));
        QCOMPARE(reread.m_value, 2.5);
        QVERIFY(savingFiles().isEmpty());
    }

    // Whatever takes the sealed file away between the commit and its putting
    // in place: the save is done only when the document file is the content
    // it sealed.
    void publishNeedsItsSealedFile_data()
    {
        QTest::addColumn<bool>("putInPlace"); // else removed
        QTest::newRow("removed") << false;
        QTest::newRow("put in place by another") << true;
    }
    void publishNeedsItsSealedFile()
    {
        QFETCH(bool, putInPlace);
        std::unique_ptr<StudyEntity> study(m_world->newStudy());
        auto *doc = new AlphaDocument();
        doc->m_value = 1.5;
        study->addDocument(doc);
        QVERIFY(doc->save());
        const QString target = storage::getStudyStorageDir(study->id()).filePath(QString::number(doc->id()));
        storage::setDocumentWriteObserver([putInPlace, &target](storage::DocumentWriteStep step) {
            if (step != storage::DocumentWriteStep::Publishing)
                return;
            const QDir saving(storage::documentSavingDirPath());
            for (const QString &name : saving.entryList({QStringLiteral("*.ready")}, QDir::Files)) {
                if (putInPlace)
                    QVERIFY(std::rename(QFile::encodeName(saving.filePath(name)).constData(),
                                        QFile::encodeName(target).constData())
                            == 0);
                else
                    QVERIFY(QFile::remove(saving.filePath(name)));
            }
        });
        doc->m_value = 2.5;
        const bool saved = doc->save();
        storage::setDocumentWriteObserver({});
        QCOMPARE(saved, putInPlace);
        AlphaDocument reread;
        QVERIFY(reread.load(doc->id()));
        QCOMPARE(reread.m_value, putInPlace ? 2.5 : 1.5);
    }

    // A note is on disk, named in its folder on disk, before the write it
    // repairs begins: killed at the folder's sync, the first run has the note
    // and nothing of the write.
    void noteIsOnDiskBeforeItsWrite_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("a creation's medium") << "create";
        QTest::newRow("a recording") << "record";
    }
    void noteIsOnDiskBeforeItsWrite()
    {
        QFETCH(QString, mode);
        QVERIFY(prepareSource());
        QVERIFY(notesLeft().isEmpty());
        const QString pending = storage::pendingWritesDirPath();
        const QString log = m_dir.filePath(QStringLiteral("sync-") + mode + QStringLiteral(".log"));
        QProcess child;
        QProcessEnvironment env = vdxtest::syncLogged(QStringLiteral(VDX_SYNC_LOG_LIBRARY), log);
        env.insert(QStringLiteral("VDX_SYNC_KILL"), pending);
        child.setProcessEnvironment(env);
        if (mode == QLatin1String("create"))
            child.start(vdxtest::archiveChildPath(),
                        {mode, QString::number(m_study), QString::number(m_world->op), m_source});
        else
            child.start(vdxtest::archiveChildPath(), {mode, QString::number(m_study), QString::number(m_world->op),
                                                      QStringLiteral("0"), QStringLiteral("30")});
        QVERIFY(child.waitForStarted(10000));
        // A recording that got past its note goes on until it is stopped.
        if (mode == QLatin1String("record") && !waitForLine(child, "handed ").isEmpty())
            child.write("stop\n");
        QVERIFY(ended(child));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList noted = notedPaths();
        QCOMPARE(noted.size(), 1);
        QVERIFY2(!QFileInfo::exists(noted.first()), qPrintable(noted.first()));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 3);
        // The notes' folder in the data root, the note, the note's name.
        QCOMPARE(lines.at(lines.size() - 3), QStringLiteral("fsync ") + QFileInfo(pending).absolutePath());
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("fsync ") + QDir(pending).filePath(notesLeft().constFirst()));
        QCOMPARE(lines.constLast(), QStringLiteral("fsync ") + pending);

        QVERIFY(nextStart());
        QVERIFY(notesLeft().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_second_start.moc"
