#include "studiesfixture.h"

#include "storage/documentfiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;

// A second program saving documents is killed (SIGKILL) at random moments
// and at each step of a document write; every start afterwards finds a sound
// archive whose every document row has a file that loads, and nothing left
// of the interrupted write.
class TestDocumentsKill : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudyWorld> m_world;
    int m_study = -1;

    static QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_archive_child"); }

    // Starts the child and waits until its archive is open.
    bool startChild(QProcess &child, const QStringList &args)
    {
        child.start(childPath(), args);
        if (!child.waitForStarted(10000))
            return false;
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(20000))
                return false;
        }
        return child.readLine().trimmed() == "ready";
    }

    // The last "first"/"resave" line the child printed before it died.
    static QStringList lastSave(QProcess &child)
    {
        QStringList last;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("first") || line.startsWith("resave"))
                last = QString::fromLatin1(line.trimmed()).split(QLatin1Char(' '));
        return last;
    }

    // The next start: the archive opens sound, every document loads, the
    // saving folder is empty. Answers the loaded values by document id.
    QHash<int, double> checkNextStart()
    {
        QHash<int, double> values;
        storage::closeDatabase();
        if (!storage::initDatabase()) {
            qWarning("the archive did not open");
            return {};
        }
        const QVariant integrity = Archive::scalar(QStringLiteral("PRAGMA integrity_check"));
        if (integrity.toString() != QLatin1String("ok")) {
            qWarning() << "integrity:" << integrity;
            return {};
        }
        StudyEntity study;
        if (!study.loadWithFactory(&m_world->plugin, m_study))
            return {};
        for (StudyDocument *doc : study.documentList()) {
            auto *alpha = qobject_cast<AlphaDocument *>(doc);
            if (!alpha || !QFile::exists(alpha->documentFilePath()) || !alpha->load(alpha->id())) {
                qWarning() << "document" << doc->id() << "does not load";
                return {};
            }
            values.insert(alpha->id(), alpha->m_value);
        }
        const QStringList left = QDir(storage::documentSavingDirPath()).entryList(QDir::Files);
        if (!left.isEmpty()) {
            qWarning() << "left in the saving folder:" << left;
            return {};
        }
        values.insert(0, 0); // marks a passed check, also with no document yet
        return values;
    }

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<StudyWorld>();
        QVERIFY(m_world->archive.ok);
        m_study = m_world->storedStudy();
        QVERIFY(m_study >= 0);
    }
    void cleanupTestCase() { m_world.reset(); }

    void killedAtRandomMoments()
    {
        int rounds = 0;
        for (; rounds < 20; ++rounds) {
            QProcess child;
            QVERIFY(startChild(child,
                               {QStringLiteral("save-loop"), QString::number(m_study), QString::number(m_world->op)}));
            QTest::qWait(QRandomGenerator::global()->bounded(5, 80));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            QVERIFY2(!checkNextStart().isEmpty(), qPrintable(QStringLiteral("round %1").arg(rounds)));
        }
        QCOMPARE(rounds, 20);
        QVERIFY(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM documents")) > 0);
    }

    void killedAtEachStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("newContentKept");
        QTest::newRow("first save, before the commit") << "Sealed"
                                                       << "first" << false;
        QTest::newRow("first save, after the commit") << "Publishing"
                                                      << "first" << true;
        QTest::newRow("first save, after the rename") << "Published"
                                                      << "first" << true;
        QTest::newRow("re-save, before the commit") << "Sealed"
                                                    << "resave" << false;
        QTest::newRow("re-save, after the commit") << "Publishing"
                                                   << "resave" << true;
        QTest::newRow("re-save, after the rename") << "Published"
                                                   << "resave" << true;
    }

    void killedAtEachStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, kind);
        QFETCH(bool, newContentKept);
        QProcess child;
        QVERIFY(startChild(
            child, {QStringLiteral("die"), step, kind, QString::number(m_study), QString::number(m_world->op)}));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList save = lastSave(child);
        QVERIFY(!save.isEmpty());
        QCOMPARE(save.first(), kind);
        const QHash<int, double> values = checkNextStart();
        QVERIFY(!values.isEmpty());
        if (kind == QLatin1String("first")) {
            const double value = save.at(1).toDouble();
            QCOMPARE(values.values().contains(value), newContentKept);
        } else {
            const int id = save.at(1).toInt();
            QVERIFY(values.contains(id));
            QCOMPARE(values.value(id) == save.at(2).toDouble(), newContentKept);
        }
    }
};

QTEST_GUILESS_MAIN(TestDocumentsKill)
#include "tst_documents_kill.moc"
