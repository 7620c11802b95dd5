#include "childruns.h"

#include "../video/mediatools.h"

#include <QCryptographicHash>

#include <cmath>
#include <QProcess>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::kSourceBytes;
using vdxtest::nextStart;
using vdxtest::notesLeft;
using vdxtest::rowsNaming;
using vdxtest::StudyWorld;
using vdxtest::waitForLine;

namespace {

// Frames a killed recording may lose once its encoder has caught up with the
// source: some 18 still in the codec (its look-ahead and threads), up to 6 of
// the fragment not yet complete (24 in all at 30 fps), and a little more for
// what the recorder's queue holds.
constexpr int kRecordingLoss = 45;

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

} // namespace

// A process writing media is killed (SIGKILL, or SIGXFSZ at a chosen byte of a
// write) at chosen points; the next start finds every recording playable up
// to its last fragments and offered with its study, only media rows whose
// file is whole, and nothing left of the interrupted write, not even beside
// a folder of the user's.
class TestMediaKill : public vdxtest::ChildRunsTest
{
    Q_OBJECT

private:
    // Every media row of the archive names a whole file; nothing temporary
    // is left in the storage folders and no note is left over.
    static bool archiveIsWhole(const QByteArray &sourceDigest)
    {
        return vdxtest::mediaAreWhole([&sourceDigest](const QString &prefix, const QString &path) {
            return prefix == QLatin1String("source") ? digest(path) == sourceDigest : vdx::holdsAPicture(path);
        });
    }

private slots:
    void initTestCase() { QVERIFY(prepareChildRuns()); }
    void cleanupTestCase() { m_world.reset(); }

    void killedRecordingPlaysAndIsOffered_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("rowFirst");
        QTest::addColumn<bool>("playable");
        QTest::newRow("3 s in, no row yet") << 90 << false << true;
        QTest::newRow("3 s in, row written first") << 90 << true << true;
        QTest::newRow("3.5 s in, past a fragment's start") << 105 << false << true;
        QTest::newRow("before its first fragment") << 2 << false << false;
    }
    void killedRecordingPlaysAndIsOffered()
    {
        QFETCH(int, frames);
        QFETCH(bool, rowFirst);
        QFETCH(bool, playable);
        QProcess child;
        child.start(vdxtest::archiveChildPath(),
                    {QStringLiteral("record"), QString::number(m_study), QString::number(m_world->op),
                     rowFirst ? QStringLiteral("1") : QStringLiteral("0"), QString::number(frames)});
        QVERIFY(child.waitForStarted(10000));
        const QString path = waitForLine(child, "path ");
        QVERIFY(!path.isEmpty());
        QCOMPARE(waitForLine(child, "handed "), QString::number(frames));
        // On a busy machine the encoder runs behind the source, and a kill
        // loses what is still queued in memory; the moment under test is the
        // one where the file holds what the encoder has caught up with.
        if (playable)
            QVERIFY(mediatest::eventually(
                [&path, frames] { return mediatest::probe(path).frames >= frames - kRecordingLoss; }));
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        const mediatest::Probe p = mediatest::probe(path);
        if (playable) {
            QVERIFY2(p.ok, qPrintable(path));
            QVERIFY2(p.frames >= frames - kRecordingLoss, qPrintable(QString::number(p.frames)));
            // From time 0 on the recording's frame grid (a frame the recorder
            // had to drop leaves a gap).
            QCOMPARE(p.times.first(), 0.0);
            for (int i = 0; i < p.frames; ++i) {
                const double slot = p.times.at(i) * 30.0;
                QVERIFY(qAbs(slot - std::round(slot)) < 1e-2);
                QVERIFY(i == 0 || p.times.at(i) > p.times.at(i - 1));
            }
            QVERIFY(p.keyFrames.first());
        }
        const bool written = QFileInfo::exists(path);

        QVERIFY(nextStart());
        QCOMPARE(rowsNaming(path), playable || rowFirst ? 1 : 0);
        // Offered with its study, once.
        StudyEntity study;
        QVERIFY(study.loadWithFactory(&m_world->plugin, m_study));
        int listed = 0;
        for (StudyFile *file : study.fileList())
            listed += study.filePath(file->computePath()) == path ? 1 : 0;
        QCOMPARE(listed, playable || rowFirst ? 1 : 0);
        QVERIFY(nextStart());
        QCOMPARE(rowsNaming(path), playable || rowFirst ? 1 : 0);
        QVERIFY(notesLeft().isEmpty());
        // A recording with no picture is left where it is, never removed.
        QCOMPARE(QFileInfo::exists(path), written);
    }

    void killedCreationLeavesOnlyWholeMedia_data()
    {
        QTest::addColumn<QString>("dieAt");
        QTest::addColumn<bool>("newStudy");
        QTest::addColumn<bool>("kept");
        QTest::newRow("copying, second megabyte") << "-1572864" << false << false;
        QTest::newRow("copying, half way") << QStringLiteral("-%1").arg(kSourceBytes / 2) << false << false;
        QTest::newRow("copying, last bytes") << QStringLiteral("-%1").arg(kSourceBytes - 100) << false << false;
        QTest::newRow("whole under its temporary name") << "MediumWritten" << false << false;
        QTest::newRow("in place, before its row") << "MediumInPlace" << false << true;
        QTest::newRow("after its row") << "RowCommitted" << false << true;
        QTest::newRow("new study, copying half way") << QStringLiteral("-%1").arg(kSourceBytes / 2) << true << false;
        QTest::newRow("new study, in place, before its row") << "MediumInPlace" << true << true;
    }
    void killedCreationLeavesOnlyWholeMedia()
    {
        QFETCH(QString, dieAt);
        QFETCH(bool, newStudy);
        QFETCH(bool, kept);
        QVERIFY(prepareSource());
        const auto sourceRows = [](int study) {
            return StudyWorld::count(
                QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1 AND name_prefix = 'source'").arg(study));
        };
        const int rowsBefore = StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files"));
        const int lastStudy = StudyWorld::count(QStringLiteral("SELECT MAX(id) FROM studies"));
        const int ownBefore = newStudy ? 0 : sourceRows(m_study);
        QProcess child;
        child.start(vdxtest::archiveChildPath(), {QStringLiteral("create"), QString::number(newStudy ? -1 : m_study),
                                                  QString::number(m_world->op), m_source, dieAt});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(nextStart());
        QVERIFY(archiveIsWhole(digest(m_source)));
        const int study = newStudy ? StudyWorld::count(QStringLiteral("SELECT MAX(id) FROM studies")) : m_study;
        QVERIFY(!newStudy || study > lastStudy);
        QCOMPARE(sourceRows(study), ownBefore + (kept ? 1 : 0));
        QCOMPARE(StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files")), rowsBefore + (kept ? 1 : 0));
    }

    void killedExportLeavesNothingBeside_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("copying the media") << kSourceBytes / 4;
        QTest::newRow("copying the media's last bytes") << kSourceBytes - 100;
    }
    void killedExportLeavesNothingBeside()
    {
        QFETCH(qint64, bytes);
        QVERIFY(prepareSource());
        const QDir parent(m_dir.filePath(QStringLiteral("exports/") + QString::number(bytes)));
        QVERIFY(QDir().mkpath(parent.path()));
        // What the user keeps there, look-alikes of the suite's names included.
        QFile mine(parent.filePath(QStringLiteral("notes.txt")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        QVERIFY(parent.mkpath(QStringLiteral("study.partial-mine")));
        const QString dest = parent.filePath(QStringLiteral("study"));

        QProcess child;
        child.start(vdxtest::archiveChildPath(), {QStringLiteral("export"), QString::number(m_exportStudy),
                                                  QString::number(m_world->op), dest, QString::number(bytes)});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList before = parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(before.size(), 3); // the interrupted export's folder is there

        QVERIFY(nextStart());
        QCOMPARE(parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({QStringLiteral("notes.txt"), QStringLiteral("study.partial-mine")}));
        QVERIFY(notesLeft().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMediaKill)
#include "tst_media_kill.moc"
