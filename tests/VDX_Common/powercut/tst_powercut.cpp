#include "../video/mediatools.h"
#include "diskstates.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace powercut;

namespace {

// Mixed states per success beside the two fixed ones; VDX_POWERCUT_MIXED
// overrides it.
constexpr int kMixedStates = 6;

// Every write path the installation takes, in its order.
const QStringList kWritePaths = {
    QStringLiteral("first start"),
    QStringLiteral("patient"),
    QStringLiteral("institute"),
    QStringLiteral("protocol"),
    QStringLiteral("creation from a file"),
    QStringLiteral("creation from a recording"),
    QStringLiteral("document"),
    QStringLiteral("document again"),
    QStringLiteral("export"),
    QStringLiteral("document in place"),
    QStringLiteral("export over"),
    QStringLiteral("import"),
    QStringLiteral("backup"),
};

const QString kEmptyHash = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

QString childPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_powercut_child");
}

// What the next start found in one disk state.
struct Facts
{
    QString stopped; // why the start ended before the checks; empty when it ran
    QJsonObject found;
};

// What must be found after mark `m`: every row, file and exchange folder
// reported so far, as the last mark gave them, each with the mark that
// reported it so.
struct Expected
{
    QMap<QString, QMap<QString, QJsonValue>> rows;
    QJsonObject files;
    QJsonObject folders;
    QHash<QString, int> origin;
};

Expected expectedAt(const QList<Mark> &marks, int m)
{
    Expected e;
    QHash<QString, QJsonValue> last;
    const auto reported = [&](const QString &key, const QJsonValue &value, int mark) {
        if (!last.contains(key) || last.value(key) != value)
            e.origin.insert(key, mark);
        last.insert(key, value);
    };
    for (int i = 0; i <= m; ++i) {
        const QJsonObject &text = marks.at(i).text;
        // A mark made with the archive closed carries no rows: they stay as
        // the mark before gave them.
        if (text.contains(QStringLiteral("rows"))) {
            e.rows.clear();
            const QJsonObject tables = text.value(QStringLiteral("rows")).toObject();
            for (auto t = tables.constBegin(); t != tables.constEnd(); ++t) {
                const QJsonObject rows = t.value().toObject();
                for (auto r = rows.constBegin(); r != rows.constEnd(); ++r) {
                    e.rows[t.key()].insert(r.key(), r.value());
                    reported(t.key() + QLatin1Char('/') + r.key(), r.value(), i);
                }
            }
        }
        e.files = text.value(QStringLiteral("files")).toObject();
        e.folders = text.value(QStringLiteral("folders")).toObject();
        for (const QJsonObject &named : {e.files, e.folders})
            for (auto it = named.constBegin(); it != named.constEnd(); ++it)
                reported(it.key(), it.value(), i);
    }
    return e;
}

QString singular(const QString &table)
{
    return table == QLatin1String("studies") ? QStringLiteral("study") : table.chopped(1);
}

// A thing not found as reported, and the mark that first reported it (-1
// for what no report names: the archive's checks, a row without its file).
struct Loss
{
    QString text;
    int origin = -1;
};

// Everything of `e` that the next start did not find; where the archive was
// damaged, also a start that did not put the backup `restoreFrom` in its
// place.
QList<Loss> lossesOf(const Expected &e, const Facts &facts, const QList<Mark> &marks,
                     const QString &restoreFrom = QString())
{
    if (!facts.stopped.isEmpty())
        return {{QStringLiteral("the next start stopped: ") + facts.stopped, -1}};
    QList<Loss> losses;
    const QJsonObject &f = facts.found;
    if (const QString restored = f.value(QStringLiteral("restoredFrom")).toString();
        !restoreFrom.isEmpty() && restored != restoreFrom)
        losses << Loss{
            QStringLiteral("the damaged archive was restored from \"%1\" instead of %2").arg(restored, restoreFrom)};
    if (const QString integrity = f.value(QStringLiteral("integrity")).toString(); integrity != QLatin1String("ok"))
        losses << Loss{QStringLiteral("the archive fails its integrity check: ") + integrity};
    for (const QJsonValue &v : f.value(QStringLiteral("foreignKeys")).toArray())
        losses << Loss{QStringLiteral("a row names a missing row: ") + v.toString()};
    for (const QJsonValue &v : f.value(QStringLiteral("problems")).toArray())
        losses << Loss{v.toString()};
    const auto named = [&](const QString &what, const QString &key) {
        const int origin = e.origin.value(key, -1);
        const QString by =
            origin >= 0 ? marks.at(origin).text.value(QStringLiteral("what")).toString() : QStringLiteral("never");
        return qMakePair(QStringLiteral("%1 (%2)").arg(what, by), origin);
    };
    const QJsonObject rows = f.value(QStringLiteral("rows")).toObject();
    for (auto t = e.rows.cbegin(); t != e.rows.cend(); ++t) {
        const QJsonObject stored = rows.value(t.key()).toObject();
        for (auto r = t->cbegin(); r != t->cend(); ++r) {
            const auto [name, origin] =
                named(singular(t.key()) + QLatin1Char(' ') + r.key(), t.key() + QLatin1Char('/') + r.key());
            const QJsonValue now = stored.value(r.key());
            if (r.value().isNull()) {
                if (!now.isUndefined())
                    losses << Loss{name + QStringLiteral(" is back after its removal"), origin};
                continue;
            }
            if (now.isUndefined()) {
                losses << Loss{name + QStringLiteral(" missing"), origin};
                continue;
            }
            const QJsonObject want = r.value().toObject();
            const QJsonObject have = now.toObject();
            QStringList differing;
            for (auto c = want.constBegin(); c != want.constEnd(); ++c)
                if (have.value(c.key()) != c.value())
                    differing << QStringLiteral("%1 is \"%2\" instead of \"%3\"")
                                     .arg(c.key(), have.value(c.key()).toVariant().toString(),
                                          c.value().toVariant().toString());
            if (!differing.isEmpty())
                losses << Loss{name + QStringLiteral(" differs: ") + differing.join(QStringLiteral(", ")), origin};
        }
    }
    const QJsonObject hashes = f.value(QStringLiteral("hashes")).toObject();
    const auto compareFile = [&](const QString &path, const QString &want, const QPair<QString, int> &name) {
        const QJsonValue have = hashes.value(path);
        if (have.isUndefined())
            losses << Loss{name.first + QStringLiteral(" missing"), name.second};
        else if (have.toString() != want)
            losses << Loss{name.first
                               + (have.toString() == kEmptyHash ? QStringLiteral(" is empty")
                                                                : QStringLiteral(" holds other bytes")),
                           name.second};
    };
    for (auto it = e.files.constBegin(); it != e.files.constEnd(); ++it)
        compareFile(it.key(), it.value().toString(), named(it.key(), it.key()));
    const QJsonObject imports = f.value(QStringLiteral("imports")).toObject();
    for (auto it = e.folders.constBegin(); it != e.folders.constEnd(); ++it) {
        const QString folder = it.key();
        const QJsonObject want = it.value().toObject();
        const auto [name, origin] = named(folder, folder);
        for (auto w = want.constBegin(); w != want.constEnd(); ++w)
            compareFile(folder + QLatin1Char('/') + w.key(), w.value().toString(),
                        qMakePair(QStringLiteral("%1: its %2").arg(name, w.key()), origin));
        for (auto h = hashes.constBegin(); h != hashes.constEnd(); ++h)
            if (h.key().startsWith(folder + QLatin1Char('/')) && !want.contains(h.key().mid(folder.size() + 1)))
                losses << Loss{QStringLiteral("%1 holds %2, which the export did not write")
                                   .arg(name, h.key().mid(folder.size() + 1)),
                               origin};
        if (const int result = imports.value(folder).toInt(-1000); result <= 0)
            losses << Loss{QStringLiteral("%1 is refused by the importer (%2)").arg(name).arg(result), origin};
    }
    return losses;
}

QString listed(const QList<Loss> &losses)
{
    QStringList texts;
    for (const Loss &loss : losses)
        texts << loss.text;
    return texts.join(QStringLiteral("; "));
}

// One disk state checked after the next start.
struct CheckedState
{
    int mark = 0;
    QString path;
    int pathIndex = 0; // which success of its write path, from 1
    int number = 0;    // within its mark, from 1
    Fate fate = Fate::UnsyncedLost;
    quint32 seed = 0;
    bool damaged = false;
    QByteArray factsKey;

    QString name() const
    {
        QString fate = fateName(this->fate);
        if (this->fate == Fate::Mixed)
            fate += QStringLiteral(" %1").arg(seed);
        if (damaged)
            fate += QStringLiteral(", archive damaged");
        return QStringLiteral("state %1 of %2 %3 (%4)").arg(number).arg(path).arg(pathIndex).arg(fate);
    }
};

// Overwrites the whole archive, as a disk whose sectors went bad would leave
// it: only a backup can bring its rows back.
bool damageArchive(const QString &root, const DiskState &state)
{
    for (auto it = state.tree.cbegin(); it != state.tree.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("/vdx5.db")) || it->kind != Kind::File)
            continue;
        QFile archive(QDir(root).filePath(it.key()));
        return archive.open(QIODevice::ReadWrite)
               && archive.write(QByteArray(int(archive.size()), char(0xA5))) == archive.size();
    }
    return true;
}

} // namespace

// An installation runs every write path once while a preloaded recorder logs
// each change of names and each sync under its folder. At every success the
// suite reports, the disk states a power loss could leave are built from that
// log (everything unsynced lost, a seeded sample of mixed ones, and nothing
// lost), and the program's next start runs on each, at the installation's own
// path; then the archive's checks, every row against its file, and every
// reported row, file and exchange folder by its bytes.
class TestPowerCut : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QString m_root;
    QString m_blocks;
    RecordedRun m_run;
    QList<CheckedState> m_states;
    // What the next start found, by disk state: states alike are checked once.
    QHash<QByteArray, Facts> m_facts;

    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/share"));
        env.remove(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"));
        return env;
    }

    // The installation's run with its file-system calls recorded.
    bool record(const QString &source, const QString &log, QString *error)
    {
        QProcess installation;
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VDX_FSRECORDER_LIBRARY));
        // A sanitized build would refuse a library loaded before its own.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("VDX_POWERCUT_ROOT"), m_root);
        env.insert(QStringLiteral("VDX_POWERCUT_LOG"), log);
        env.insert(QStringLiteral("VDX_POWERCUT_BLOCKS"), m_blocks);
        installation.setProcessEnvironment(env);
        installation.start(childPath(), {QStringLiteral("record"), m_root, source});
        // As long as the run takes on a busy machine; the suite's timeout
        // guards a hang.
        installation.waitForFinished(-1);
        if (installation.exitStatus() != QProcess::NormalExit || installation.exitCode() != 0) {
            *error = QString::fromUtf8(installation.readAllStandardError().right(2000));
            return false;
        }
        return m_run.read(log, error);
    }

    // The program's next start on what the root holds.
    Facts runNextStart(const QStringList &folders) const
    {
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(childPath(), QStringList{QStringLiteral("check"), m_root} + folders);
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput().trimmed();
        Facts facts;
        const QJsonDocument json = QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1));
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !json.isObject()) {
            const QList<QByteArray> err = child.readAllStandardError().trimmed().split('\n');
            facts.stopped = QStringLiteral("exit %1, %2")
                                .arg(child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1)
                                .arg(QString::fromUtf8(err.mid(qMax(0, int(err.size()) - 2)).join(" / ")));
            return facts;
        }
        facts.found = json.object();
        return facts;
    }

    // Each state is written at the installation's own path, where the notes
    // of its interrupted writes point, so the states are checked one after
    // the other. VDX_POWERCUT_KEEP names a folder that receives each state as
    // the next start left it, to look into a failure.
    bool checkStates(int mixed, int *started, QString *error)
    {
        const QString keep = qEnvironmentVariable("VDX_POWERCUT_KEEP");
        QHash<QString, int> perPath;
        for (int m = 0; m < m_run.marks().size(); ++m) {
            const QJsonObject &text = m_run.marks().at(m).text;
            const QString path = text.value(QStringLiteral("path")).toString();
            const int pathIndex = ++perPath[path];
            const QStringList folders = expectedAt(m_run.marks(), m).folders.keys();
            QList<QPair<Fate, quint32>> fates{{Fate::UnsyncedLost, 0}, {Fate::AsWritten, 0}};
            for (int seed = 1; seed <= mixed; ++seed)
                fates << qMakePair(Fate::Mixed, quint32(seed));
            // The shut-down's backup is there to restore from.
            const bool restores = text.contains(QStringLiteral("restores"));
            int number = 0;
            for (const auto &[fate, seed] : std::as_const(fates)) {
                const DiskState disk = m_run.state(m, fate, seed);
                for (bool damaged : {false, true}) {
                    if (damaged && !restores)
                        continue;
                    CheckedState state{m, path, pathIndex, ++number, fate, seed, damaged, {}};
                    state.factsKey = disk.fingerprint() + char(damaged) + folders.join(QLatin1Char(',')).toUtf8();
                    m_states << state;
                    if (m_facts.contains(state.factsKey))
                        continue;
                    if (!disk.writeTo(m_root, m_blocks, error) || (damaged && !damageArchive(m_root, disk)))
                        return false;
                    m_facts.insert(state.factsKey, runNextStart(folders));
                    ++*started;
                    if (!keep.isEmpty())
                        QProcess::execute(
                            QStringLiteral("cp"),
                            {QStringLiteral("-a"), m_root, QStringLiteral("%1/%2-%3").arg(keep).arg(m).arg(number)});
                    if (!QDir(m_root).removeRecursively()) {
                        *error = QStringLiteral("cannot remove %1").arg(m_root);
                        return false;
                    }
                }
            }
        }
        return true;
    }

    const Facts &factsOf(const CheckedState &state) const { return m_facts.find(state.factsKey).value(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        const QDir work(m_work.path());
        QVERIFY(work.mkpath(QStringLiteral("root")) && work.mkpath(QStringLiteral("blocks")));
        m_root = QFileInfo(work.filePath(QStringLiteral("root"))).canonicalFilePath();
        m_blocks = work.filePath(QStringLiteral("blocks"));
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(mediatest::makeVideo(source, 64, 48, QStringLiteral("25"), 6));

        QElapsedTimer clock;
        clock.start();
        QString error;
        QVERIFY2(record(source, work.filePath(QStringLiteral("operations.log")), &error), qPrintable(error));
        const qint64 recorded = clock.restart();
        QVERIFY(QDir(m_root).removeRecursively());

        bool given = false;
        const int mixed = qEnvironmentVariableIntValue("VDX_POWERCUT_MIXED", &given);
        int started = 0;
        QVERIFY2(checkStates(given ? mixed : kMixedStates, &started, &error), qPrintable(error));
        qInfo().noquote() << QStringLiteral("Recorded in %1 ms; %2 disk states at %3 successes, %4 of them "
                                            "different, checked in %5 ms")
                                 .arg(recorded)
                                 .arg(m_states.size())
                                 .arg(m_run.marks().size())
                                 .arg(started)
                                 .arg(clock.elapsed());
    }

    // The replay is the run: at every success its names are those on disk,
    // and every folder synced held what the replay says, so no call that
    // changes names went past the recorder. Every write path reported.
    void recordingSeesEveryChange()
    {
        QStringList unexplained = m_run.unexplainedSyncs();
        QStringList paths;
        for (const Mark &mark : m_run.marks()) {
            paths << mark.text.value(QStringLiteral("path")).toString();
            for (const QString &line : mark.unexplained)
                unexplained << mark.text.value(QStringLiteral("what")).toString() + QStringLiteral(": ") + line;
        }
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(QLatin1Char('\n'))));
        paths.removeDuplicates();
        QCOMPARE(paths, kWritePaths);
    }

    void nothingReportedIsLost_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : kWritePaths)
            QTest::newRow(qPrintable(path)) << path;
    }

    // Every state at each success of the write path: after the next start
    // the archive is sound, each row has its file, and everything reported
    // so far is there with its bytes.
    void nothingReportedIsLost()
    {
        QFETCH(QString, path);
        int states = 0;
        int own = 0;
        int earlier = 0;
        int unnamed = 0;
        for (const CheckedState &state : std::as_const(m_states)) {
            if (state.path != path)
                continue;
            ++states;
            const QString restoreFrom =
                state.damaged ? m_run.marks().at(state.mark).text.value(QStringLiteral("restores")).toString()
                              : QString();
            const QList<Loss> losses =
                lossesOf(expectedAt(m_run.marks(), state.mark), factsOf(state), m_run.marks(), restoreFrom);
            if (losses.isEmpty())
                continue;
            bool ownLost = false;
            bool earlierLost = false;
            bool unnamedLost = false;
            for (const Loss &loss : losses) {
                if (loss.origin < 0)
                    unnamedLost = true;
                else if (m_run.marks().at(loss.origin).text.value(QStringLiteral("path")) == path)
                    ownLost = true;
                else
                    earlierLost = true;
            }
            own += ownLost ? 1 : 0;
            earlier += earlierLost ? 1 : 0;
            unnamed += unnamedLost ? 1 : 0;
            qInfo().noquote() << state.name() + QStringLiteral(": ") + listed(losses);
        }
        QVERIFY(states > 0);
        QVERIFY2(own + earlier + unnamed == 0,
                 qPrintable(QStringLiteral("%1 in %2 states: what it reported lost in %3, what earlier writes "
                                           "reported lost in %4, the archive's checks or a row's file failing in %5 "
                                           "(each state's losses above)")
                                .arg(path)
                                .arg(states)
                                .arg(own)
                                .arg(earlier)
                                .arg(unnamed)));
    }

    void lossesAreFound_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("found");
        QTest::newRow("a study never imported") << QStringLiteral("never imported") << QStringLiteral("study 999 (");
        QTest::newRow("a document file of other bytes")
            << QStringLiteral("other bytes") << QStringLiteral("holds other bytes");
        QTest::newRow("a removed row still there") << QStringLiteral("removed") << QStringLiteral("after its removal");
        QTest::newRow("a record saved with other values")
            << QStringLiteral("other values") << QStringLiteral("differs");
        QTest::newRow("an export holding a file it never wrote")
            << QStringLiteral("unwritten") << QStringLiteral("which the export did not write");
        QTest::newRow("a restore from another backup")
            << QStringLiteral("other backup") << QStringLiteral("the damaged archive was restored from");
    }

    // The checks find what is not there: each change of what was reported
    // is found in every state the next start ran on (a study never imported),
    // or in every state of the last success of its kind where the reported
    // item itself is found.
    void lossesAreFound()
    {
        QFETCH(QString, change);
        QFETCH(QString, found);
        const QList<Mark> &marks = m_run.marks();
        QVERIFY(marks.size() >= 2);
        const bool everywhere = change == QLatin1String("never imported");
        const bool restores = change == QLatin1String("other backup");
        // The import's success: the archive's rows, its files and the export
        // are there; the backup's: the restores.
        const int mark = int(marks.size()) - (restores ? 1 : 2);
        Expected e = expectedAt(marks, mark);
        if (everywhere) {
            e.rows[QStringLiteral("studies")].insert(QStringLiteral("999"), QJsonObject{{QStringLiteral("id"), "999"}});
        } else if (change == QLatin1String("other bytes")) {
            e.files.insert(e.files.keys().constLast(), QString(kEmptyHash).replace(0, 4, QStringLiteral("0000")));
        } else if (change == QLatin1String("removed")) {
            e.rows[QStringLiteral("patients")].begin().value() = QJsonValue();
        } else if (change == QLatin1String("other values")) {
            QJsonObject row = e.rows[QStringLiteral("institutes")].begin().value().toObject();
            row.insert(QStringLiteral("address_city"), QStringLiteral("Elsewhere"));
            e.rows[QStringLiteral("institutes")].begin().value() = row;
        } else if (change == QLatin1String("unwritten")) {
            QJsonObject folder = e.folders.begin().value().toObject();
            folder.remove(folder.keys().constFirst());
            e.folders.begin().value() = folder;
        }
        int ran = 0;
        for (const CheckedState &state : std::as_const(m_states)) {
            const Facts &facts = factsOf(state);
            if (!facts.stopped.isEmpty() || (!everywhere && state.mark != mark) || state.damaged != restores)
                continue;
            const QString backup = marks.at(state.mark).text.value(QStringLiteral("restores")).toString();
            const QString restoreFrom = state.damaged ? backup : QString();
            // Where the reported item is lost too, the change cannot be told
            // apart from that loss.
            if (!everywhere && !lossesOf(expectedAt(marks, state.mark), facts, marks, restoreFrom).isEmpty())
                continue;
            ++ran;
            const QList<Loss> losses =
                lossesOf(e, facts, marks, restores ? backup + QStringLiteral(".other") : restoreFrom);
            bool told = false;
            for (const Loss &loss : losses)
                told = told || loss.text.contains(found);
            QVERIFY2(told, qPrintable(state.name() + QStringLiteral(": ") + listed(losses)));
        }
        QVERIFY(ran > 0);
    }
};

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_powercut.moc"
