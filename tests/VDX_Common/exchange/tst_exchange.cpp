// The study exchange folder: a study exported here and imported by a second
// installation (its own process and data root), older folder versions,
// replacing a stored study, hostile names, exports that fail half way, links
// planted where an export or the start's clean-up writes and removes, and
// exports cut short at each of their syncs.

#include "exchangeplugin.h"

#include "../model/hostilerecords.h"
#include "../studies/studiesfixture.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/studydocument.h"
#include "model/tag.h"
#include "model/user.h"
#include "storage/pendingwrites.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <sys/stat.h>

#ifdef __has_feature
#define VDX_HAS_FEATURE(x) __has_feature(x)
#else
#define VDX_HAS_FEATURE(x) 0
#endif

using vdxtest::Archive;
using vdxtest::StudyWorld;

namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every entry below `dir`, with the bytes of its files, for comparisons.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(dir).relativeFilePath(path), QFileInfo(path).isFile() ? readAll(path) : QByteArray("<dir>"));
    }
    return out;
}

// The second installation: a data root of its own, reached through the
// child program.
class Receiver
{
public:
    QJsonObject run(const QStringList &args, const QString &home = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.isEmpty() ? m_home.path() : home);
        // A reader that allocates without bound fails here instead of
        // taking the machine's memory.
#if defined(__SANITIZE_ADDRESS__) || VDX_HAS_FEATURE(address_sanitizer)
        // AddressSanitizer reserves terabytes of address space for its shadow
        // memory as the child starts, which no address-space limit admits: its
        // own limits bound the child instead.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":max_allocation_size_mb=4096:hard_rss_limit_mb=4096"));
        // A preloaded sync log comes before the sanitizer's run-time library.
        if (m_env.contains(QStringLiteral("LD_PRELOAD")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
#else
        p.setChildProcessModifier([] {
            const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
            setrlimit(RLIMIT_AS, &limit);
        });
#endif
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_exchange_child"), args);
        if (!p.waitForFinished(120000))
            return {};
        m_killed = p.exitStatus() == QProcess::CrashExit;
        m_log = QString::fromLocal8Bit(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    QJsonObject import(const QString &folder, bool overwrite = false)
    {
        QStringList args{QStringLiteral("import"), folder};
        if (overwrite)
            args << QStringLiteral("overwrite");
        return run(args);
    }
    QString home() const
    {
        return m_home.path();
    }
    QString log() const
    {
        return m_log;
    }
    // Whether the last run ended by a signal.
    bool killed() const
    {
        return m_killed;
    }
    // Every later run with the sync log preloaded (see synclog.cpp), with
    // `name` set to `value` (removed when empty).
    void setSyncLog(const char *name, const QString &value)
    {
        m_env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VDX_SYNC_LOG_LIBRARY));
        if (value.isEmpty())
            m_env.remove(QLatin1String(name));
        else
            m_env.insert(QLatin1String(name), value);
    }
    QString dataRoot() const
    {
        return m_home.filePath(QStringLiteral("Vendrix5"));
    }

private:
    QTemporaryDir m_home;
    QString m_log;
    bool m_killed = false;
    QMap<QString, QString> m_env;
};

// A study with one media file and `documents` documents, exported to `dest`.
bool exportPlainStudy(StudyWorld &w, int documents, const QString &dest)
{
    std::unique_ptr<StudyEntity> study(w.newStudy());
    if (!study->save())
        return false;
    StudyFile *clip = study->addStudyFile(QStringLiteral("clip.mp4"));
    QFile media(study->filePath(clip->computePath()));
    if (!media.open(QIODevice::WriteOnly) || media.write(randomBytes(100000, 3)) != 100000 || !study->save())
        return false;
    media.close();
    for (int i = 0; i < documents; ++i) {
        auto *d = new AlphaDocument();
        d->m_value = i + 0.25;
        study->addDocument(d);
        d->addFile(clip);
        if (!d->save())
            return false;
    }
    QSignalSpy exported(&w.plugin, &VDXPluginInterface::studyExportComplete);
    return w.plugin.exportStudy(QUrl::fromLocalFile(dest), study.get()) && exported.wait(60000)
           && exported.at(0).at(0).toBool();
}

// The media file and every document of the receiver's study load back.
void verifyWhole(const QJsonObject &got, int documents)
{
    const QJsonObject stored = got.value(QStringLiteral("stored")).toObject();
    QCOMPARE(stored.size(), documents + 1);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QVERIFY2(it.value().toDouble() != -999.0, qPrintable(it.key() + QStringLiteral(" does not load")));
}

// The paths synced between the child's marks around its import (or export),
// in order.
QStringList syncsOf(const QString &log, const QByteArray &job)
{
    QStringList paths;
    bool inside = false;
    for (const QByteArray &line : readAll(log).split('\n')) {
        if (line == "begin " + job)
            inside = true;
        else if (line == "end " + job)
            inside = false;
        else if (inside && line.contains(' '))
            paths << QFile::decodeName(line.mid(line.indexOf(' ') + 1));
    }
    return paths;
}

QJsonArray without(const QJsonArray &rows, const QString &column)
{
    QJsonArray out;
    for (const QJsonValue &v : rows) {
        QJsonObject o = v.toObject();
        o.remove(column);
        out.append(o);
    }
    return out;
}

// The rows an exchange must reproduce, row ids aside.
void compareTables(const QJsonObject &got, const QJsonObject &expected)
{
    for (const char *table : {"patients", "institutes", "protocols", "files", "documents", "links", "tags"})
        QCOMPARE(without(got.value(QLatin1String(table)).toArray(), QStringLiteral("study_row")),
                 without(expected.value(QLatin1String(table)).toArray(), QStringLiteral("study_row")));
    QCOMPARE(got.value(QStringLiteral("stored")), expected.value(QStringLiteral("stored")));
}

// A study with everything an exchange carries.
struct Source
{
    Source()
    {
        patient =
            Archive::addPatient(QStringLiteral("P42"), QStringLiteral("Ann"), QStringLiteral("Lee"), QDate(1970, 5, 4));
        Archive::exec(QStringLiteral("UPDATE patients SET sex = 'F' WHERE id = ?"), {patient});
        institute = Archive::addInstitute(QStringLiteral("Vascular Lab"));
        Archive::exec(QStringLiteral("UPDATE institutes SET address_city = 'Pisa' WHERE id = ?"), {institute});
        modifier = Archive::addOperator(QStringLiteral("mod"), QStringLiteral("Mo"), QStringLiteral("Dif"));
        study = w.newStudy();
        study->setPatientId(patient);
        study->setInstituteId(institute);
        study->setNotes(QStringLiteral("baseline"));
        study->setLastModifierId(modifier);
        QVERIFY(study->save(false, true));
        for (const char *name : {"CCA protocol", "FMD protocol"}) {
            const int p =
                Archive::insert(QStringLiteral("INSERT INTO protocols (id_vdx, name, creation_date, "
                                               "modification_date) VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                                {QStringLiteral("X%1").arg(qHash(QLatin1String(name)) % 100000), QLatin1String(name)});
            Archive::exec(QStringLiteral("INSERT INTO studies_protocols (protocol_id, study_id) VALUES (?, ?)"),
                          {p, study->id()});
        }
        clip = study->addStudyFile(QStringLiteral("clip.mp4"));
        still = study->addStudyFile(QStringLiteral("still.png"));
        writeAll(study->filePath(clip->computePath()), randomBytes(300000, 1));
        writeAll(study->filePath(still->computePath()), randomBytes(20000, 2));
        QVERIFY(study->save(false, true));
        clip->setCalLineLength(7);
        clip->setDopplerXValue(0.25);
        alpha = new AlphaDocument();
        alpha->m_value = 2.5;
        alpha->setNotes(QStringLiteral("left; CCA"));
        study->addDocument(alpha);
        alpha->addFile(clip);
        alpha->addFile(still);
        QVERIFY(alpha->save());
        beta = new BetaDocument();
        beta->m_label = QStringLiteral("b");
        study->addDocument(beta);
        beta->addFile(still);
        QVERIFY(beta->save());
        for (const char *name : {"plaque", "follow-up"}) {
            const int t =
                Archive::insert(QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, "
                                               "modification_date) VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                                {QStringLiteral("X%1").arg(qHash(QLatin1String(name)) % 100000), QLatin1String(name)});
            Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (?, ?)"),
                          {t, beta->id()});
        }
        // A system tag: its row id is -1.
        Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (-1, ?)"), {beta->id()});
    }
    ~Source() { delete study; }

    bool exportTo(const QString &dest)
    {
        QSignalSpy done(&w.plugin, &VDXPluginInterface::studyExportComplete);
        if (!w.plugin.exportStudy(QUrl::fromLocalFile(dest), study) || !done.wait(60000))
            return false;
        return done.at(0).at(0).toBool();
    }

    StudyWorld w;
    int patient = -1;
    int institute = -1;
    int modifier = -1;
    StudyEntity *study = nullptr;
    StudyFile *clip = nullptr;
    StudyFile *still = nullptr;
    AlphaDocument *alpha = nullptr;
    BetaDocument *beta = nullptr;
};

// A record of an older class version: magic, version, the stored properties
// except those named.
void writeOldRecord(QDataStream &out, const VDXModel *model, quint32 version, const QStringList &skipped)
{
    out << model->getClassMagic() << version;
    const QMetaObject *meta = model->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isStored() && !skipped.contains(QLatin1String(p.name())))
            out << p.read(model);
    }
}


// Copies the folder `from` (no links in it) as the new folder `to`.
void copyTree(const QString &from, const QString &to)
{
    QVERIFY(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QVERIFY(QDir().mkpath(target));
        else
            QVERIFY(QFile::copy(path, target));
    }
}

// Every entry of `before` is in `after` with the same bytes, and nothing else.
void verifyIntact(const QMap<QString, QByteArray> &after, const QMap<QString, QByteArray> &before, const QString &what)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.contains(it.key()) && after.value(it.key()) == it.value(),
                 qPrintable(what + QStringLiteral(" lost or changed ") + it.key()));
    QCOMPARE(after.keys(), before.keys());
}

// Removes `path` as it is now: a link itself, a folder of the test's with
// what it holds.
void clear(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        QVERIFY(QFile::remove(path));
    else if (info.isDir())
        QVERIFY(QDir(path).removeRecursively());
}

// The entries of `dir` whose names begin with `prefix`.
QStringList namesStarting(const QString &dir, const QString &prefix)
{
    return QDir(dir)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
}

void clearNotes()
{
    QDir dir(storage::pendingWritesDirPath());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY(dir.remove(name));
}

// `path` as a shell pattern that also matches the same folder of another
// export, whose staging folder bears another six letters.
QString stagingPattern(QString path)
{
    static const QRegularExpression suffix(QStringLiteral("\\.partial-[A-Za-z0-9]{6}(?=/|$)"));
    return path.replace(suffix, QStringLiteral(".partial-??????"));
}

// `path` with the staging folder's name made the destination's.
QString asDestination(QString path)
{
    static const QRegularExpression suffix(QStringLiteral("\\.partial-[A-Za-z0-9]{6}(?=/|$)"));
    return path.remove(suffix);
}

// An export of the user's, "kept" in a folder of its own that is named as
// the file system names it, and what it held when it was made.
struct KeptExport
{
    Source s;
    QTemporaryDir out;
    const QString parent = QFileInfo(out.path()).canonicalFilePath();
    const QString kept = parent + QStringLiteral("/kept");
    QMap<QString, QByteArray> before;

    bool make()
    {
        if (!s.exportTo(kept))
            return false;
        before = snapshot(kept);
        return true;
    }
};

// The two states an export's destination starts from.
void destinationRows()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("into a new folder") << false;
    QTest::newRow("over an earlier export") << true;
}

// A destination in a folder of its own, named as the file system names it
// (as the sync log names paths), and the installation that exports there.
struct ExportPlace
{
    QTemporaryDir out;
    QTemporaryDir aside; // logs and copies, away from the destination's folder
    const QString parent = QFileInfo(out.path()).canonicalFilePath();
    const QString dest = parent + QStringLiteral("/study.tst");
    Receiver exporter;

    // A new study of the exporter's with `documents` documents, exported to
    // the destination; whether the export reported success.
    bool exportNew(int documents = 2)
    {
        return exporter.run({QStringLiteral("export"), dest, QString::number(documents)})
            .value(QStringLiteral("exported"))
            .toBool();
    }
    QString syncLog() const { return aside.filePath(QStringLiteral("syncs.log")); }
    // What the exports since the sync log was set synced in the destination's
    // folder, in order.
    QStringList synced() const
    {
        QStringList paths;
        for (const QString &path : syncsOf(syncLog(), "export"))
            if (path == parent || path.startsWith(parent + QLatin1Char('/')))
                paths << path;
        return paths;
    }
    // What exports left beside the destination.
    QStringList beside() const { return namesStarting(parent, QStringLiteral("study.tst.")); }
};

} // namespace

class TestExchange : public QObject
{
    Q_OBJECT
private slots:
    void roundTripThroughSecondInstallation();
    void overwriteWithCorruptDocumentKeepsOld();
    void missingRecordsAndForeignPlugin();
    void version2Folder();
    void version1Folder();
    void hostileNames_data();
    void hostileNames();
    void failedReExportKeepsOld();
    void uniquenessCheck();
    void hostileEntries_data();
    void hostileEntries();
    void hostileOlderRecords_data();
    void hostileOlderRecords();
    void exportKeepsWhatTheSuiteDidNotWrite();
    void exportLeavesFolderOfTheUser_data();
    void exportLeavesFolderOfTheUser();
    void folderSwappedForALinkDuringImports();
    void importSyncsEachFileAndFolderOnceBeforeItsCommit_data();
    void importSyncsEachFileAndFolderOnceBeforeItsCommit();
    void importCutShortAtASyncLeavesNoStudy_data();
    void importCutShortAtASyncLeavesNoStudy();
    void linkPlantedAtTheDestinationDuringAnExport_data();
    void linkPlantedAtTheDestinationDuringAnExport();
    void stagingFolderTradingPlacesWithALinkAtStart();
    void stagingFolderHoldingWhatNoExportWrites_data();
    void stagingFolderHoldingWhatNoExportWrites();
    void exportSyncsEveryFileAndFolderBeforeItsSuccess_data();
    void exportSyncsEveryFileAndFolderBeforeItsSuccess();
    void exportKilledAtEachSyncLeavesOneWholeExport_data();
    void exportKilledAtEachSyncLeavesOneWholeExport();
    void exportFailingToSyncNamesThePath_data();
    void exportFailingToSyncNamesThePath();
};

void TestExchange::roundTripThroughSecondInstallation()
{
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    const QDir folder(dest);
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList{s.clip->computePath(), s.still->computePath(), QStringLiteral("study")}));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("files"))).entryList(QDir::Files).size(), 2);
    QCOMPARE(QDir(folder.filePath(QStringLiteral("documents"))).entryList(QDir::Files, QDir::Name),
             (QStringList{QString::number(s.alpha->id()), QString::number(s.beta->id())}));
    QCOMPARE(readAll(folder.filePath(s.clip->computePath())), randomBytes(300000, 1));

    // Whatever mode the files came with, the archive keeps them for its owner.
    QVERIFY(QFile::setPermissions(folder.filePath(s.clip->computePath()), QFile::ReadOwner | QFile::WriteOwner
                                                                              | QFile::ReadGroup | QFile::WriteGroup
                                                                              | QFile::ReadOther | QFile::WriteOther));
    Receiver r;
    const QJsonObject source = r.run({QStringLiteral("dump")}, qEnvironmentVariable("XDG_DATA_HOME"));
    const QJsonObject got = r.import(dest);
    QVERIFY2(got.value(QStringLiteral("result")).toInt() > 0, qPrintable(r.log()));
    compareTables(got, source);
    for (const StudyFile *f : {s.clip, s.still}) {
        const QStringList stored = snapshot(r.home()).keys().filter(
            QRegularExpression(QStringLiteral("/\\d+/") + QRegularExpression::escape(f->namePrefix())));
        QCOMPARE(stored.size(), 1);
        struct stat st
        {};
        QCOMPARE(::stat(QFile::encodeName(QDir(r.home()).filePath(stored.first())).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }
    // Both links of the two-file document arrived.
    QCOMPARE(got.value(QStringLiteral("links")).toArray().size(), 3);
    QCOMPARE(got.value(QStringLiteral("stored")).toObject().size(), 4);
    QCOMPARE(without(got.value(QStringLiteral("studies")).toArray(), QStringLiteral("id")),
             without(source.value(QStringLiteral("studies")).toArray(), QStringLiteral("id")));
    // Operators made by the import are stored inactive.
    const QJsonArray ops = got.value(QStringLiteral("operators")).toArray();
    QCOMPARE(ops.size(), 3);
    for (int i = 1; i < 3; ++i)
        QCOMPARE(ops.at(i).toObject().value(QStringLiteral("active")).toVariant().toInt(), 0);
    QCOMPARE(ops.at(1).toObject().value(QStringLiteral("username")).toString(), QStringLiteral("tester"));
    QCOMPARE(ops.at(2).toObject().value(QStringLiteral("username")).toString(), QStringLiteral("mod"));

    // Importing the same folder with overwrite replaces the stored study and
    // keeps its identifiers.
    const QJsonObject again = r.import(dest, true);
    QVERIFY(again.value(QStringLiteral("result")).toInt() > got.value(QStringLiteral("result")).toInt());
    QCOMPARE(again.value(QStringLiteral("studies")).toArray().size(), 1);
    compareTables(again, source);
    QCOMPARE(again.value(QStringLiteral("operators")).toArray().size(), 3);
}

void TestExchange::overwriteWithCorruptDocumentKeepsOld()
{
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    Receiver r;
    const QJsonObject first = r.import(dest);
    const int oldId = first.value(QStringLiteral("result")).toInt();
    QVERIFY(oldId > 0);
    // The document file keeps its class word, the rest is cut short.
    const QString doc = dest + QStringLiteral("/documents/") + QString::number(s.alpha->id());
    writeAll(doc, readAll(doc).left(40));
    const QJsonObject second = r.import(dest, true);
    QVERIFY(second.value(QStringLiteral("result")).toInt() > 0);
    QVERIFY(r.log().contains(QStringLiteral("unable to import document")));
    const QJsonArray studies = second.value(QStringLiteral("studies")).toArray();
    QCOMPARE(studies.size(), 2);
    QCOMPARE(studies.at(0).toObject().value(QStringLiteral("id")).toInt(), oldId);
    int oldDocs = 0;
    for (const QJsonValue &d : second.value(QStringLiteral("documents")).toArray())
        oldDocs += d.toObject().value(QStringLiteral("study_row")).toInt() == oldId;
    QCOMPARE(oldDocs, 2);
    QCOMPARE(second.value(QStringLiteral("stored")).toObject().value(s.alpha->getIdDate()).toDouble(), 2.5);
}

void TestExchange::missingRecordsAndForeignPlugin()
{
    StudyWorld w;
    const int patient = Archive::addPatient(QStringLiteral("P5"), QStringLiteral("Bo"), QStringLiteral("Ek"));
    StudyEntity *study = w.newStudy();
    study->setPatientId(patient);
    study->setCreatorId(-1);
    QVERIFY(study->save(false, true));
    QTemporaryDir out;
    QSignalSpy done(&w.plugin, &VDXPluginInterface::studyExportComplete);
    QVERIFY(w.plugin.exportStudy(QUrl::fromLocalFile(out.filePath(QStringLiteral("a"))), study));
    QVERIFY(done.wait(60000));
    QVERIFY(done.at(0).at(0).toBool());
    Receiver r;
    const QJsonObject got = r.import(out.filePath(QStringLiteral("a")));
    QVERIFY2(got.value(QStringLiteral("result")).toInt() > 0, qPrintable(r.log()));
    const QJsonObject row = got.value(QStringLiteral("studies")).toArray().at(0).toObject();
    QVERIFY2(row.value(QStringLiteral("creator")).isNull(), QJsonDocument(row).toJson().constData());
    QVERIFY(row.value(QStringLiteral("institute")).isNull());
    QCOMPARE(row.value(QStringLiteral("patient")).toString(), QStringLiteral("P5"));
    QCOMPARE(got.value(QStringLiteral("operators")).toArray().size(), 1);
    QCOMPARE(got.value(QStringLiteral("institutes")).toArray().size(), 0);

    // A study of another plug-in is refused.
    study->setPluginUUID(QStringLiteral("{00000000-0000-4000-8000-00000000beef}"));
    QVERIFY(study->save(true, true));
    QVERIFY(w.plugin.exportStudy(QUrl::fromLocalFile(out.filePath(QStringLiteral("b"))), study));
    QVERIFY(done.wait(60000));
    Receiver other;
    QCOMPARE(other.import(out.filePath(QStringLiteral("b"))).value(QStringLiteral("result")).toInt(), -1);
    QVERIFY(other.log().contains(QStringLiteral("Plugin uuid mismatch")));
    QCOMPARE(other.run({QStringLiteral("dump")}).value(QStringLiteral("studies")).toArray().size(), 0);
    delete study;
}

void TestExchange::version2Folder()
{
    Source s;
    QTemporaryDir out;
    const QDir dir(out.path());
    QVERIFY(dir.mkdir(QStringLiteral("files")) && dir.mkdir(QStringLiteral("documents")));
    {
        QFile header(dir.filePath(QStringLiteral("study")));
        QVERIFY(header.open(QIODevice::WriteOnly));
        QDataStream o(&header);
        o.setVersion(QDataStream::Qt_5_12);
        writeOldRecord(o, s.study, 2, {QStringLiteral("measurements")});
        VDXModel::exportObject(o, s.study->patient());
        VDXModel::exportObject(o, s.study->creator());
        VDXModel::exportObject(o, s.study->lastModifier());
        VDXModel::exportObject(o, s.study->institute());
        // Version 2 kept one link per document, in Qt's map form.
        o << QMap<qint32, qint32>{{s.alpha->id(), s.clip->id()}, {s.beta->id(), s.still->id()}};
    }
    for (StudyFile *f : {s.clip, s.still}) {
        QString name = f->computePath();
        name.remove(name.lastIndexOf(QLatin1Char('_')), 1);
        QVERIFY(QFile::copy(s.study->filePath(f->computePath()), dir.filePath(name)));
        QVERIFY(VDXModel::exportObject(dir.filePath(QStringLiteral("files/%1").arg(f->id())), f));
    }
    for (StudyDocument *d : s.study->documentList()) {
        QFile file(dir.filePath(QStringLiteral("documents/%1").arg(d->id())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream o(&file);
        o.setVersion(QDataStream::Qt_5_12);
        VDXModel::exportObject(o, d);
        const QList<Tag *> tags = d->getDocTags();
        o << qint32(tags.size());
        for (Tag *t : tags)
            VDXModel::exportObject(o, t);
    }
    Receiver r;
    const QJsonObject got = r.import(out.path());
    QVERIFY2(got.value(QStringLiteral("result")).toInt() > 0, qPrintable(r.log()));
    QCOMPARE(got.value(QStringLiteral("files")).toArray().size(), 2);
    QCOMPARE(got.value(QStringLiteral("links")).toArray().size(), 2);
    QCOMPARE(got.value(QStringLiteral("tags")).toArray().size(), 3);
    const QJsonObject stored = got.value(QStringLiteral("stored")).toObject();
    QCOMPARE(stored.value(s.clip->computePath()).toString(),
             QString::fromLatin1(QCryptographicHash::hash(randomBytes(300000, 1), QCryptographicHash::Sha256).toHex()));
    QCOMPARE(stored.value(s.alpha->getIdDate()).toDouble(), 2.5);
    const QJsonArray docs = got.value(QStringLiteral("documents")).toArray();
    QCOMPARE(docs.size(), 2);
    QCOMPARE(docs.at(0).toObject().value(QStringLiteral("id_vdx")).toString(), s.alpha->getIdDate());
}

void TestExchange::version1Folder()
{
    StudyWorld w;
    QTemporaryDir out;
    const QDir dir(out.path());
    QVERIFY(dir.mkdir(QStringLiteral("documents")));
    Patient patient;
    patient.setProperty("id", 3);
    patient.setProperty("id_vdx", QStringLiteral("P77"));
    patient.setProperty("first_name", QStringLiteral("Old"));
    patient.setProperty("last_name", QStringLiteral("Timer"));
    User op;
    op.setProperty("id", 4);
    op.setFirst_name(QStringLiteral("Vera"));
    op.setLast_name(QStringLiteral("Oldham"));
    Institute inst;
    inst.setProperty("id", 5);
    inst.setProperty("name", QStringLiteral("Old Lab"));
    {
        QFile header(dir.filePath(QStringLiteral("study")));
        QVERIFY(header.open(QIODevice::WriteOnly));
        QDataStream o(&header);
        o.setVersion(QDataStream::Qt_5_12);
        const QDateTime when(QDate(2019, 2, 3), QTime(10, 0), Qt::UTC);
        o << quint32(0x692A1C72) << quint32(1) << QVariant(QString()) << QVariant(12) << QVariant(when)
          << QVariant(when) << QVariant(w.plugin.getPluginUUID().toString()) << QVariant(QStringLiteral("Carotid"))
          << QVariant(QStringLiteral("clip.mp4")) << QVariant(3) << QVariant(4) << QVariant(5);
        VDXModel::exportObject(o, &patient);
        VDXModel::exportObject(o, &op);
        VDXModel::exportObject(o, &inst);
    }
    writeAll(dir.filePath(QStringLiteral("clip.mp4")), randomBytes(5000, 9));
    LegacyCarotidDocument doc;
    doc.setProperty("id", 8);
    doc.setProperty("id_vdx", QStringLiteral("D190203100000000"));
    doc.m_value = 4.5;
    QVERIFY(VDXModel::exportObject(dir.filePath(QStringLiteral("documents/8")), &doc));

    Receiver r;
    const QJsonObject got = r.import(out.path());
    QVERIFY2(got.value(QStringLiteral("result")).toInt() > 0, qPrintable(r.log()));
    const QJsonObject row = got.value(QStringLiteral("studies")).toArray().at(0).toObject();
    QCOMPARE(row.value(QStringLiteral("study_type")).toString(), QStringLiteral("Tamsel"));
    QCOMPARE(row.value(QStringLiteral("patient")).toString(), QStringLiteral("P77"));
    QCOMPARE(row.value(QStringLiteral("institute")).toString(), QStringLiteral("Old Lab"));
    QCOMPARE(row.value(QStringLiteral("creator")).toString(), QStringLiteral("Oldham"));
    const QJsonArray files = got.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).toObject().value(QStringLiteral("name_prefix")).toString(), QStringLiteral("clip"));
    const QJsonArray docs = got.value(QStringLiteral("documents")).toArray();
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs.at(0).toObject().value(QStringLiteral("document_type")).toString(), QStringLiteral("Legacy"));
    QCOMPARE(docs.at(0).toObject().value(QStringLiteral("creator")).toString(), QStringLiteral("Oldham"));
    QCOMPARE(got.value(QStringLiteral("links")).toArray().size(), 1);
    const QJsonObject stored = got.value(QStringLiteral("stored")).toObject();
    QCOMPARE(stored.value(QStringLiteral("D190203100000000")).toDouble(), 4.5);
    QCOMPARE(stored.size(), 2);
}

void TestExchange::hostileNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ext");
    QTest::newRow("parent folders in the prefix") << "../../../../escaped"
                                                  << "mp4";
    QTest::newRow("absolute prefix") << "/tmp/escaped"
                                     << "mp4";
    QTest::newRow("separator in the extension") << "clip"
                                                << "mp4/../../../escaped";
}

void TestExchange::hostileNames()
{
    QFETCH(QString, prefix);
    QFETCH(QString, ext);
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("x/study.tst"));
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("x"))));
    QVERIFY(s.exportTo(dest));
    // A record whose name would lead out of the storage folder.
    StudyFile evil(nullptr, QString());
    evil.setAutoSave(false);
    QVERIFY(VDXModel::importObject(dest + QStringLiteral("/files/%1").arg(s.clip->id()), &evil));
    evil.setNamePrefix(prefix);
    evil.setExt(ext);
    QVERIFY(VDXModel::exportObject(dest + QStringLiteral("/files/%1").arg(s.clip->id()), &evil));
    Receiver r;
    const QMap<QString, QByteArray> before = snapshot(out.path());
    const QJsonObject got = r.import(dest);
    QCOMPARE(got.value(QStringLiteral("result")).toInt(), -1);
    QCOMPARE(got.value(QStringLiteral("studies")).toArray().size(), 0);
    QCOMPARE(got.value(QStringLiteral("files")).toArray().size(), 0);
    QCOMPARE(snapshot(out.path()), before);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escaped_") + evil.getIdDate() + QStringLiteral(".mp4")));
    for (const QString &name : snapshot(r.home()).keys())
        QVERIFY2(!name.contains(QStringLiteral("escaped")), qPrintable(name));
    QVERIFY(r.log().contains(QStringLiteral("Unable to copy study file")));
}

void TestExchange::failedReExportKeepsOld()
{
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    const QMap<QString, QByteArray> first = snapshot(out.path());
    // Half way the second export finds a media file gone.
    QVERIFY(QFile::remove(s.study->filePath(s.still->computePath())));
    QVERIFY(!s.exportTo(dest));
    QCOMPARE(snapshot(out.path()), first);

    // Neither empty nor an exchange folder: left alone.
    const QString other = out.filePath(QStringLiteral("my documents"));
    QVERIFY(QDir().mkpath(other));
    writeAll(other + QStringLiteral("/letter.txt"), "keep me");
    QVERIFY(!s.exportTo(other));
    QCOMPARE(readAll(other + QStringLiteral("/letter.txt")), QByteArray("keep me"));
    QVERIFY(!s.exportTo(out.filePath(QStringLiteral("no/parent/study.tst"))));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

void TestExchange::uniquenessCheck()
{
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    QVERIFY(!s.w.plugin.checkImportStudyUnique(QUrl::fromLocalFile(dest)));
    QVERIFY(!s.w.plugin.checkImportStudyUnique(QUrl::fromLocalFile(out.filePath(QStringLiteral("none")))));
    QVERIFY(!s.w.plugin.importStudy(QUrl::fromLocalFile(out.filePath(QStringLiteral("none"))), true));
    QVERIFY(s.study->remove());
    QVERIFY(s.w.plugin.checkImportStudyUnique(QUrl::fromLocalFile(dest)));
}

void TestExchange::hostileEntries_data()
{
    QTest::addColumn<QString>("entry"); // media, document or study
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("imported");   // the study arrives, without that entry
    QTest::addColumn<QString>("refusal"); // what the log says about it
    QTest::addColumn<int>("documents");   // documents that arrive

    QTest::newRow("media file linked to a local file") << "media"
                                                       << "link" << false << "a symbolic link" << 0;
    QTest::newRow("media file that is a pipe") << "media"
                                               << "pipe" << false << "a pipe" << 0;
    QTest::newRow("document linked to /dev/zero") << "document"
                                                  << "zero" << true << "a symbolic link" << 1;
    QTest::newRow("document that is a pipe") << "document"
                                             << "pipe" << true << "a pipe" << 1;
    QTest::newRow("sparse document of 5 GiB") << "document"
                                              << "sparse" << true << "more than the" << 1;
    QTest::newRow("document of 64 MiB claiming a longer text") << "document"
                                                               << "64MiB" << true << "Refused stream data" << 1;
    QTest::newRow("documents folder linked to another") << "documents"
                                                        << "link" << true << "a symbolic link, not a folder" << 0;
    QTest::newRow("study record that is a pipe") << "study"
                                                 << "pipe" << false << "a pipe" << 0;
}

void TestExchange::hostileEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(bool, imported);
    QFETCH(QString, refusal);
    QFETCH(int, documents);
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    const QString path = entry == QLatin1String("media") ? dest + QLatin1Char('/') + s.clip->computePath()
                         : entry == QLatin1String("document")
                             ? dest + QStringLiteral("/documents/%1").arg(s.alpha->id())
                         : entry == QLatin1String("documents") ? dest + QStringLiteral("/documents")
                                                               : dest + QStringLiteral("/study");
    const QString secret = out.filePath(QStringLiteral("secret.txt"));
    writeAll(secret, "local patient list");
    if (entry == QLatin1String("documents")) {
        // The folder's documents, moved elsewhere and linked back.
        QVERIFY(QDir().rename(path, out.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(out.filePath(QStringLiteral("elsewhere")), path));
    } else if (kind == QLatin1String("sparse")) {
        QFile f(path);
        QVERIFY(f.resize(qint64(5) << 30));
    } else if (kind == QLatin1String("64MiB")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream o(&f);
        o.setVersion(QDataStream::Qt_6_0);
        // The document's own class word and version, then a name that claims
        // more text than the file holds.
        o << s.alpha->getClassMagic() << s.alpha->getClassVersion() << quint32(QMetaType::QString) << qint8(0)
          << quint32(0xFFFFFFF0);
        QVERIFY(f.resize(qint64(64) << 20));
    } else {
        QVERIFY(QFile::remove(path));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(secret, path));
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    Receiver r;
    const QJsonObject got = r.import(dest);
    QVERIFY2(!got.isEmpty(), "the import did not end");
    QCOMPARE(got.value(QStringLiteral("result")).toInt() > 0, imported);
    QVERIFY2(r.log().contains(refusal), qPrintable(r.log().right(3000)));
    // Nothing of the local file reached the archive.
    const QByteArray localBytes = QCryptographicHash::hash("local patient list", QCryptographicHash::Sha256).toHex();
    for (const QJsonValue &hash : got.value(QStringLiteral("stored")).toObject())
        QVERIFY(hash.toString().toLatin1() != localBytes);
    QCOMPARE(got.value(QStringLiteral("documents")).toArray().size(), documents);
    if (imported) {
        // Both media files arrived.
        QCOMPARE(got.value(QStringLiteral("files")).toArray().size(), 2);
    } else {
        QCOMPARE(got.value(QStringLiteral("studies")).toArray().size(), 0);
    }
    if (entry == QLatin1String("study")) {
        // Read on the caller's thread too, before any job starts.
        QVERIFY(!s.w.plugin.checkImportStudyUnique(QUrl::fromLocalFile(dest)));
        QVERIFY(!s.w.plugin.readImportStudyInfo(QUrl::fromLocalFile(dest))
                     .value(QStringLiteral("error"))
                     .toString()
                     .isEmpty());
    }
}

void TestExchange::hostileOlderRecords_data()
{
    QTest::addColumn<QString>("record"); // the header record that is hostile
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<quint32>("version");

    const QByteArray polygon = hostile::endlessPolygon(QDataStream::Qt_6_0);
    QTest::newRow("study of version 1, endless outline") << "study" << polygon << 1u;
    QTest::newRow("study of version 2, endless outline")
        << "study" << hostile::endlessPolygon(QDataStream::Qt_5_12) << 2u;
    QTest::newRow("patient of version 1, endless outline") << "patient" << polygon << 1u;
    QTest::newRow("operator of version 1, endless outline") << "creator" << polygon << 1u;
    QTest::newRow("institute of version 1, endless outline") << "institute" << polygon << 1u;
    QTest::newRow("institute of version 1, bit array of length -1")
        << "institute" << hostile::bitArrayOfLengthMinusOne(QDataStream::Qt_6_0) << 1u;
}

void TestExchange::hostileOlderRecords()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, value);
    QFETCH(quint32, version);
    StudyWorld w;
    StudyEntity *study = w.newStudy();
    Patient patient;
    User op;
    Institute inst;
    QTemporaryDir out;
    {
        QFile header(out.filePath(QStringLiteral("study")));
        QVERIFY(header.open(QIODevice::WriteOnly));
        QDataStream o(&header);
        o.setVersion(QDataStream::Qt_6_0);
        const auto write = [&](const char *name, const VDXModel *model) {
            if (record == QLatin1String(name))
                header.write(hostile::olderRecord(model->getClassMagic(), version, value));
            else
                VDXModel::exportObject(o, model);
            return record != QLatin1String(name);
        };
        // Everything after the hostile record is beside the point.
        write("study", study) && write("patient", &patient) && write("creator", &op) && write("modifier", &op)
            && write("institute", &inst);
    }
    QDir(out.path()).mkdir(QStringLiteral("files"));
    QDir(out.path()).mkdir(QStringLiteral("documents"));
    Receiver r;
    const QJsonObject got = r.import(out.path());
    QVERIFY2(!got.isEmpty(), "the import did not end");
    QCOMPARE(got.value(QStringLiteral("result")).toInt(), -1);
    QCOMPARE(got.value(QStringLiteral("studies")).toArray().size(), 0);
    QVERIFY2(r.log().contains(QStringLiteral("Refused older stream data")), qPrintable(r.log().right(3000)));
    if (record == QLatin1String("study")) {
        // The 33 bytes are read on the caller's thread too. A version-2 study
        // record is read up to its first bad value and counts as read.
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("study"))).size(), 33);
        QCOMPARE(w.plugin.checkImportStudyUnique(QUrl::fromLocalFile(out.path())), version == 2);
        QVERIFY(!w.plugin.readImportStudyInfo(QUrl::fromLocalFile(out.path()))
                     .value(QStringLiteral("error"))
                     .toString()
                     .isEmpty());
    }
    delete study;
}

void TestExchange::exportKeepsWhatTheSuiteDidNotWrite()
{
    Source s;
    QTemporaryDir out;
    // A folder of the user's that happens to hold a file named "study".
    const QString mine = out.filePath(QStringLiteral("my documents"));
    QVERIFY(QDir().mkpath(mine + QStringLiteral("/files")));
    writeAll(mine + QStringLiteral("/study"), "my study notes");
    writeAll(mine + QStringLiteral("/letter.txt"), "keep me");
    writeAll(mine + QStringLiteral("/files/7"), "my seventh file");
    const QMap<QString, QByteArray> before = snapshot(mine);
    QVERIFY(!s.exportTo(mine));
    QCOMPARE(snapshot(mine), before);

    // An earlier export the user put a file of their own into.
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    writeAll(dest + QStringLiteral("/notes.txt"), "reviewed on Monday");
    const QMap<QString, QByteArray> exported = snapshot(dest);
    QVERIFY(!s.exportTo(dest));
    QCOMPARE(snapshot(dest), exported);

    // Only what the suite wrote: replaced as before.
    QVERIFY(QFile::remove(dest + QStringLiteral("/notes.txt")));
    s.alpha->m_value = 7.5;
    QVERIFY(s.alpha->save());
    QVERIFY(s.exportTo(dest));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
    Receiver r;
    const QJsonObject got = r.import(dest);
    QCOMPARE(got.value(QStringLiteral("stored")).toObject().value(s.alpha->getIdDate()).toDouble(), 7.5);
}

// Entries of a folder below it, with their bytes; a name ending in "/" is a
// folder.
using Entries = QMap<QString, QByteArray>;

void TestExchange::exportLeavesFolderOfTheUser_data()
{
    // Entries of the user's folder; "<header>" stands for the study file of a
    // real export.
    QTest::addColumn<Entries>("entries");
    QTest::newRow("a text named study, alone") << Entries{{"study", "my study notes"}};
    QTest::newRow("a text named study, and folders of the export's names")
        << Entries{{"study", "notes"}, {"files/", ""}, {"documents/", ""}};
    QTest::newRow("a study file, and a numbered file that is no file record")
        << Entries{{"study", "<header>"}, {"files/7", "my seventh file"}};
}

void TestExchange::exportLeavesFolderOfTheUser()
{
    QFETCH(Entries, entries);
    Source s;
    QTemporaryDir out;
    const QString earlier = out.filePath(QStringLiteral("earlier"));
    QVERIFY(s.exportTo(earlier));
    const QString mine = out.filePath(QStringLiteral("mine"));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString path = mine + QLatin1Char('/') + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (!it.key().endsWith(QLatin1Char('/')))
            writeAll(path, it.value() == "<header>" ? readAll(earlier + QStringLiteral("/study")) : it.value());
    }
    const QMap<QString, QByteArray> before = snapshot(mine);
    QVERIFY(!s.exportTo(mine));
    QCOMPARE(snapshot(mine), before);
}

// The exchange folder and a link to a folder of the user's that holds the
// same names with the user's own bytes trade places over and over while the
// folder is imported again and again: an import either reads the exchange
// folder as it was when it began, whole, or is refused; it never stores a
// byte of the user's files.
void TestExchange::folderSwappedForALinkDuringImports()
{
    Source s;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(s.exportTo(dest));
    const QString mine = out.filePath(QStringLiteral("mine"));
    const QMap<QString, QByteArray> exported = snapshot(dest);
    QVERIFY(QDir().mkpath(mine));
    for (auto it = exported.cbegin(); it != exported.cend(); ++it) {
        const QString path = mine + QLatin1Char('/') + it.key();
        if (it.value() == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else
            writeAll(path, it.value());
    }
    const QByteArray users = "the user's own file, never a study's medium";
    for (const StudyFile *f : {s.clip, s.still})
        writeAll(mine + QLatin1Char('/') + const_cast<StudyFile *>(f)->computePath(), users);
    const QString alias = out.filePath(QStringLiteral("alias"));
    QVERIFY(QFile::link(mine, alias));

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const QByteArray a = QFile::encodeName(dest);
        const QByteArray b = QFile::encodeName(alias);
        while (!stop.load())
            if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    const auto stopSwapping = qScopeGuard([&] {
        stop = true;
        swapper.join();
    });
    QElapsedTimer clock;
    clock.start();
    int imported = 0;
    int refused = 0;
    while (clock.elapsed() < 20000 && imported < 100) {
        QSignalSpy done(&s.w.plugin, &VDXPluginInterface::studyImportComplete);
        QVERIFY(s.w.plugin.importStudy(QUrl::fromLocalFile(dest), false));
        QVERIFY(done.wait(60000));
        const int id = done.at(0).at(0).toInt();
        if (id <= 0) {
            ++refused;
            continue;
        }
        ++imported;
        StudyEntity study;
        QVERIFY(study.loadWithFactory(&s.w.plugin, id));
        QStringList names;
        for (StudyFile *f : study.fileList()) {
            const QByteArray stored = readAll(study.filePath(f->computePath()));
            QVERIFY2(stored != users, qPrintable(QStringLiteral("import %1 stored the user's file as %2")
                                                     .arg(imported + refused)
                                                     .arg(f->computePath())));
            QCOMPARE(stored, f->namePrefix() == QLatin1String("clip") ? randomBytes(300000, 1) : randomBytes(20000, 2));
            names << f->namePrefix();
        }
        // Every media file of the folder, none left out on the way.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("clip"), QStringLiteral("still")}));
    }
    qInfo() << imported << "imports read the exchange folder," << refused << "were refused," << swaps.load() << "swaps";
    // The race ran: the folder traded places while imports went through.
    QVERIFY(imported > 0);
    QVERIFY(swaps.load() > imported + refused);
}

void TestExchange::importSyncsEachFileAndFolderOnceBeforeItsCommit_data()
{
    QTest::addColumn<int>("documents");
    QTest::newRow("a media file alone") << 0;
    QTest::newRow("one document") << 1;
    QTest::newRow("twelve documents") << 12;
}

// What a committed import makes visible is on disk before the commit: the
// bytes of every file, then the names in the study's folder and the study's
// folder in the storage folder. Each is synced once, the files before the
// folders; nothing of the storage is synced after the commit.
void TestExchange::importSyncsEachFileAndFolderOnceBeforeItsCommit()
{
    QFETCH(int, documents);
    StudyWorld w;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(exportPlainStudy(w, documents, dest));

    Receiver r;
    const QString log = out.filePath(QStringLiteral("syncs.log"));
    r.setSyncLog("VDX_SYNC_LOG", log);
    const QJsonObject got = r.import(dest);
    const int studyId = got.value(QStringLiteral("result")).toInt();
    QVERIFY2(studyId > 0, qPrintable(r.log()));
    verifyWhole(got, documents);

    const QStringList syncs = syncsOf(log, "import");
    const qsizetype commit = syncs.lastIndexOf(QRegularExpression(QStringLiteral(".*/vdx5\\.db")));
    QVERIFY2(commit >= 0, qPrintable(QStringLiteral("no sync of the archive: ") + syncs.join(QLatin1Char(','))));
    const QString storage = syncs.at(commit).chopped(int(qstrlen("/vdx5.db"))) + QStringLiteral("/storage");
    const QString studyDir = storage + QLatin1Char('/') + QString::number(studyId);
    const QJsonObject file = got.value(QStringLiteral("files")).toArray().at(0).toObject();
    const QString media = studyDir + QLatin1Char('/') + file.value(QStringLiteral("name_prefix")).toString()
                          + QLatin1Char('_') + file.value(QStringLiteral("id_vdx")).toString() + QLatin1Char('.')
                          + file.value(QStringLiteral("ext")).toString();
    // A document's file is synced under its temporary name or its own.
    const QRegularExpression documentFile(
        QStringLiteral("^(?:%1/\\.saving/%2_(\\d+)_\\w+\\.\\w+|%3/(\\d+))$")
            .arg(QRegularExpression::escape(storage), QString::number(studyId), QRegularExpression::escape(studyDir)));
    QMap<QString, int> kinds;
    QMap<QString, int> perDocument;
    qsizetype lastFile = -1;
    qsizetype firstFolder = syncs.size();
    for (qsizetype i = 0; i < syncs.size(); ++i) {
        const QString &path = syncs.at(i);
        if (path != storage && !path.startsWith(storage + QLatin1Char('/')))
            continue;
        if (i > commit)
            ++kinds[QStringLiteral("after the commit")];
        const QRegularExpressionMatch doc = documentFile.match(path);
        QString kind = QStringLiteral("other");
        if (path == storage || path == studyDir || path == storage + QStringLiteral("/.saving")) {
            kind = path == storage    ? QStringLiteral("storage folder")
                   : path == studyDir ? QStringLiteral("study folder")
                                      : QStringLiteral("temporary folder");
            firstFolder = std::min(firstFolder, i);
        } else if (path == media || doc.hasMatch()) {
            kind = path == media ? QStringLiteral("media file") : QStringLiteral("document files");
            if (doc.hasMatch())
                ++perDocument[doc.captured(1) + doc.captured(2)];
            lastFile = i;
        }
        ++kinds[kind];
    }
    if (lastFile > firstFolder)
        ++kinds[QStringLiteral("a folder before a file")];
    int once = 0;
    for (int n : perDocument)
        once += n == 1;
    kinds[QStringLiteral("documents synced once")] = once;
    const auto text = [](const QMap<QString, int> &m) {
        QStringList parts;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (it.value() != 0)
                parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        return parts.join(QStringLiteral(", "));
    };
    const QMap<QString, int> expected{{QStringLiteral("storage folder"), 1},
                                      {QStringLiteral("study folder"), 1},
                                      {QStringLiteral("media file"), 1},
                                      {QStringLiteral("document files"), documents},
                                      {QStringLiteral("documents synced once"), documents}};
    if (text(kinds) != text(expected))
        qInfo().noquote() << "synced during the import:" << syncs.join(QStringLiteral("\n  "));
    QCOMPARE(text(kinds), text(expected));
}

void TestExchange::importCutShortAtASyncLeavesNoStudy_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QString>("synced");
    QTest::newRow("killed after the media file") << true << QStringLiteral("*/storage/*/clip_*.mp4");
    QTest::newRow("killed after a document's file") << true << QStringLiteral("*/storage/.saving/*");
    QTest::newRow("killed after the last folder, right before the commit") << true << QStringLiteral("*/storage");
    QTest::newRow("failing at the media file") << false << QStringLiteral("*/storage/*/clip_*.mp4");
    // The fourth and last of the study's documents: the receiver's new
    // archive numbers them from 1.
    QTest::newRow("failing at the last document's file") << false << QStringLiteral("*/storage/.saving/*_4_*");
    QTest::newRow("failing at the last folder") << false << QStringLiteral("*/storage");
}

// The receiving installation killed right after one of the import's syncs,
// as a power loss then would find the disk, or the sync failing as a disk's
// error makes it, whichever file or folder it was for: the import fails with
// that path named. Either way the archive (started again after a kill) holds
// no part of the study and nothing of the documents' temporary files, and
// the import done again stores the study whole.
void TestExchange::importCutShortAtASyncLeavesNoStudy()
{
    QFETCH(bool, killed);
    QFETCH(QString, synced);
    constexpr int documents = 4;
    StudyWorld w;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QVERIFY(exportPlainStudy(w, documents, dest));

    Receiver r;
    const char *how = killed ? "VDX_SYNC_KILL" : "VDX_SYNC_FAIL";
    r.setSyncLog(how, synced);
    const QJsonObject got = r.import(dest);
    if (killed) {
        QVERIFY2(r.killed(), qPrintable(QStringLiteral("the import ran to its end: ") + r.log()));
    } else {
        QVERIFY2(got.value(QStringLiteral("result")).toInt() <= 0, qPrintable(r.log()));
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("Unable to store the imported study: (.*): ")).match(r.log());
        QVERIFY2(told.hasMatch(), qPrintable(r.log()));
        QVERIFY2(fnmatch(qPrintable(synced), qPrintable(told.captured(1)), 0) == 0, qPrintable(told.captured(1)));
    }
    r.setSyncLog(how, QString());
    const QJsonObject after = r.run({QStringLiteral("dump")});
    for (const char *table : {"studies", "files", "documents", "links"})
        QVERIFY2(after.value(QLatin1String(table)).toArray().isEmpty(), table);
    QCOMPARE(QDir(r.dataRoot() + QStringLiteral("/storage/.saving")).entryList(QDir::Files | QDir::Hidden),
             QStringList());

    const QJsonObject again = r.import(dest);
    QVERIFY2(again.value(QStringLiteral("result")).toInt() > 0, qPrintable(r.log()));
    QCOMPARE(again.value(QStringLiteral("studies")).toArray().size(), 1);
    verifyWhole(again, documents);
}

void TestExchange::linkPlantedAtTheDestinationDuringAnExport_data()
{
    destinationRows();
}

// Someone who may write the destination's folder (a shared or network
// folder) puts a link to another export of the user's in the destination's
// place as soon as the export's own folder shows up beside it (moving the
// earlier export away first, where there is one). The user's exports stay
// whole, entry by entry, and the export either ends in a folder of its own
// or fails, naming the link.
void TestExchange::linkPlantedAtTheDestinationDuringAnExport()
{
    QFETCH(bool, earlier);
    KeptExport users;
    QVERIFY(users.make());
    Source &s = users.s;
    const QString &parent = users.parent;
    const QString &kept = users.kept;
    const QString dest = parent + QStringLiteral("/study.tst");
    const QString moved = parent + QStringLiteral("/moved");
    vdxtest::MessageCapture log;
    bool planted = false;
    for (int attempt = 0; attempt < 5 && !planted; ++attempt) {
        if (earlier)
            QVERIFY(s.exportTo(dest));
        const QMap<QString, QByteArray> earlierBefore = snapshot(dest);
        std::atomic<bool> stop{false};
        std::atomic<bool> linked{false};
        std::thread planter([&] {
            const QByteArray dir = QFile::encodeName(parent);
            const QByteArray prefix = "study.tst.partial-";
            for (int tries = 0; tries < 1000000 && !stop.load(); ++tries) {
                DIR *listing = ::opendir(dir.constData());
                bool staging = false;
                while (const dirent *e = listing ? ::readdir(listing) : nullptr)
                    staging = staging || qstrncmp(e->d_name, prefix.constData(), uint(prefix.size())) == 0;
                if (listing)
                    ::closedir(listing);
                if (!staging)
                    continue;
                if (earlier)
                    std::rename(QFile::encodeName(dest).constData(), QFile::encodeName(moved).constData());
                linked = QFile::link(kept, dest);
                return;
            }
        });
        const bool exported = s.exportTo(dest);
        stop = true;
        planter.join();
        planted = linked.load();
        verifyIntact(snapshot(kept), users.before, QStringLiteral("the user's other export"));
        if (QTest::currentTestFailed())
            return;
        if (exported) {
            // Where a link came too late, the new export is where it was
            // moved to; it is a folder of its own either way.
            const QString where = QFileInfo(dest).isSymLink() ? moved : dest;
            QVERIFY2(QFileInfo(where).isDir() && !QFileInfo(where).isSymLink(), qPrintable(where));
            QCOMPARE(QDir(where + QStringLiteral("/documents")).entryList(QDir::Files).size(), 2);
        } else {
            QVERIFY(planted);
            const QStringList told = log.lines().filter(dest).filter(QStringLiteral("symbolic link"));
            QVERIFY2(!told.isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
            if (earlier)
                verifyIntact(snapshot(moved), earlierBefore, QStringLiteral("the earlier export"));
        }
        QCOMPARE(namesStarting(parent, QStringLiteral("study.tst.")), QStringList());
        clear(dest);
        clear(moved);
    }
    QVERIFY2(planted, "the link never came while the export ran");
}

// A killed export's folder and a link to the user's export trade places over
// and over while the start removes what killed runs left: the user's export
// stays whole, start after start.
void TestExchange::stagingFolderTradingPlacesWithALinkAtStart()
{
    KeptExport users;
    QVERIFY(users.make());
    const QString &parent = users.parent;
    const QString &kept = users.kept;
    const QString staging = parent + QStringLiteral("/study.tst.partial-Ab12Cd");
    const QString alias = parent + QStringLiteral("/alias");
    std::atomic<int> swaps{0};
    int removed = 0;
    for (int start = 0; start < 24; ++start) {
        copyTree(kept, staging);
        QVERIFY(QFile::link(kept, alias));
        clearNotes();
        vdxtest::leaveNote(storage::PendingKind::Remove, staging);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray a = QFile::encodeName(staging);
            const QByteArray b = QFile::encodeName(alias);
            while (!stop.load())
                if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
        });
        removed += storage::removeInterruptedWrites();
        stop = true;
        swapper.join();
        verifyIntact(snapshot(kept), users.before, QStringLiteral("start %1: the user's export").arg(start + 1));
        if (QTest::currentTestFailed())
            return;
        clear(staging);
        clear(alias);
    }
    clearNotes();
    qInfo() << removed << "of 24 starts removed the folder," << swaps.load() << "swaps";
    QVERIFY(swaps.load() > 0);
}

void TestExchange::stagingFolderHoldingWhatNoExportWrites_data()
{
    // What the killed export's folder holds as one of its documents.
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a letter of the user's") << "letter" << false;
    QTest::newRow("a study record") << "study" << false;
    QTest::newRow("a media file's record") << "record" << false;
    QTest::newRow("the export's own document") << "document" << true;
    QTest::newRow("an empty document, the export cut short") << "empty" << true;
}

// A folder named as an export's staging folder, which a note names, holds a
// numbered file in "documents" that is no document of the suite: the start
// leaves the folder as it is and says why in one line.
void TestExchange::stagingFolderHoldingWhatNoExportWrites()
{
    QFETCH(QString, document);
    QFETCH(bool, removed);
    Source s;
    QTemporaryDir out;
    const QString parent = QFileInfo(out.path()).canonicalFilePath();
    const QString staging = parent + QStringLiteral("/study.tst.partial-Qw3Er4");
    QVERIFY(s.exportTo(staging));
    const QString entry = QStringLiteral("documents/%1").arg(s.alpha->id());
    const QString path = staging + QLatin1Char('/') + entry;
    if (document == QLatin1String("letter"))
        writeAll(path, "Dear Ann, the results of your scan are in the attached letter.");
    else if (document == QLatin1String("study"))
        writeAll(path, readAll(staging + QStringLiteral("/study")));
    else if (document == QLatin1String("record"))
        writeAll(path, readAll(staging + QStringLiteral("/files/%1").arg(s.clip->id())));
    else if (document == QLatin1String("empty"))
        writeAll(path, QByteArray());
    const QMap<QString, QByteArray> before = snapshot(staging);
    clearNotes();
    vdxtest::leaveNote(storage::PendingKind::Remove, staging);
    vdxtest::MessageCapture log;
    const int gone = storage::removeInterruptedWrites();
    if (removed) {
        QCOMPARE(gone, 1);
        QVERIFY(!QFileInfo::exists(staging));
        return;
    }
    QCOMPARE(gone, 0);
    verifyIntact(snapshot(staging), before, QStringLiteral("the folder"));
    const QStringList refusals = log.lines().filter(QStringLiteral("Refused the note "));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(staging + QStringLiteral(" is left as it is"))
                 && refusals.first().contains(entry),
             qPrintable(refusals.first()));
}

void TestExchange::exportSyncsEveryFileAndFolderBeforeItsSuccess_data()
{
    destinationRows();
}

// Before an export reports its success, every file it wrote is on disk, then
// "files" and "documents", then the export's folder, and last the folder that
// holds it, with the export in the destination's place.
void TestExchange::exportSyncsEveryFileAndFolderBeforeItsSuccess()
{
    QFETCH(bool, earlier);
    ExportPlace place;
    if (earlier)
        QVERIFY2(place.exportNew(), qPrintable(place.exporter.log()));
    place.exporter.setSyncLog("VDX_SYNC_LOG", place.syncLog());
    QVERIFY2(place.exportNew(3), qPrintable(place.exporter.log()));

    // Each path of the export, as its name is once it is in place.
    QStringList synced;
    for (const QString &path : place.synced())
        synced << asDestination(path);
    const QString all = QStringLiteral("synced during the export:\n  ") + synced.join(QStringLiteral("\n  "));
    QStringList files;
    const QMap<QString, QByteArray> written = snapshot(place.dest);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (it.value() != "<dir>")
            files << it.key();
    QCOMPARE(files.size(), 1 + 1 + 1 + 3); // header, clip, its record, three documents
    // Where the path was synced, once; -1 when it was not, or more often.
    const auto at = [&](const QString &relative) {
        const QString path = relative.isEmpty() ? place.dest : place.dest + QLatin1Char('/') + relative;
        return synced.count(path) == 1 ? synced.indexOf(path) : -1;
    };
    const qsizetype folder = at(QString());
    const qsizetype filesFolder = at(QStringLiteral("files"));
    const qsizetype documentsFolder = at(QStringLiteral("documents"));
    QVERIFY2(folder >= 0 && filesFolder >= 0 && documentsFolder >= 0, qPrintable(all));
    QVERIFY2(filesFolder < folder && documentsFolder < folder, qPrintable(all));
    for (const QString &file : std::as_const(files)) {
        const qsizetype i = at(file);
        QVERIFY2(i >= 0, qPrintable(file + QStringLiteral(" not synced once: ") + all));
        const qsizetype holder = file.startsWith(QLatin1String("files/"))       ? filesFolder
                                 : file.startsWith(QLatin1String("documents/")) ? documentsFolder
                                                                                : folder;
        QVERIFY2(i < holder, qPrintable(file + QStringLiteral(" synced after its folder: ") + all));
    }
    // The folder holding the destination, once the export is in its place,
    // and nothing of the export after it; the earlier export is gone.
    QCOMPARE(synced.count(place.parent), 1);
    QCOMPARE(synced.last(), place.parent);
    QCOMPARE(synced.size(), files.size() + 4);
    QCOMPARE(place.beside(), QStringList());
}

void TestExchange::exportKilledAtEachSyncLeavesOneWholeExport_data()
{
    destinationRows();
}

// The exporting installation killed right after each of the export's syncs
// in turn, as a power loss then would find the disk: the destination holds
// either the earlier export (or nothing, where there was none) or the new
// one, whole; the earlier one is gone from beside it only once the new one
// and its folder are on disk. The next start removes what the export left
// without refusing any of it, and the destination imports.
void TestExchange::exportKilledAtEachSyncLeavesOneWholeExport()
{
    QFETCH(bool, earlier);
    ExportPlace place;
    const QString &dest = place.dest;
    const QString reference = place.aside.filePath(QStringLiteral("earlier"));
    QMap<QString, QByteArray> earlierExport;
    if (earlier) {
        QVERIFY2(place.exportNew(), qPrintable(place.exporter.log()));
        copyTree(dest, reference);
        earlierExport = snapshot(dest);
    }
    place.exporter.setSyncLog("VDX_SYNC_LOG", place.syncLog());
    QVERIFY2(place.exportNew(), qPrintable(place.exporter.log()));
    place.exporter.setSyncLog("VDX_SYNC_LOG", QString());
    // Each kind of sync once: a later export's records, documents and media
    // bear the numbers of its own study.
    QStringList kills;
    static const QRegularExpression numbered(QStringLiteral("/(files|documents)/\\d+$|/clip_\\d+\\.mp4$"));
    for (const QString &path : place.synced()) {
        QString kill = stagingPattern(path);
        const QRegularExpressionMatch m = numbered.match(kill);
        if (m.hasMatch())
            kill.replace(m.capturedStart(), m.capturedLength(),
                         m.captured(1).isEmpty() ? QStringLiteral("/clip_*.mp4")
                                                 : QLatin1Char('/') + m.captured(1) + QStringLiteral("/*"));
        if (!kills.contains(kill))
            kills << kill;
    }
    // The header, a record, its medium, a document, both sub-folders, the
    // export's folder and the destination's.
    QVERIFY2(kills.size() == 8, qPrintable(kills.join(QLatin1Char(','))));

    for (const QString &kill : std::as_const(kills)) {
        clear(dest);
        if (earlier)
            copyTree(reference, dest);
        place.exporter.setSyncLog("VDX_SYNC_KILL", kill);
        place.exportNew();
        place.exporter.setSyncLog("VDX_SYNC_KILL", QString());
        QVERIFY2(place.exporter.killed(), qPrintable(kill + QStringLiteral(": the export ran to its end")));
        const QMap<QString, QByteArray> atKill = snapshot(dest);
        const bool old = earlier ? atKill == earlierExport : !QFileInfo::exists(dest);
        if (kill == place.parent && earlier) {
            // The earlier export is still whole beside the new one.
            const QStringList beside = place.beside();
            QCOMPARE(beside.size(), 1);
            verifyIntact(snapshot(place.parent + QLatin1Char('/') + beside.first()), earlierExport,
                         QStringLiteral("the earlier export"));
        }
        // The next start.
        place.exporter.run({QStringLiteral("dump")});
        QVERIFY2(!place.exporter.log().contains(QStringLiteral("Refused the note"))
                     && !place.exporter.log().contains(QStringLiteral("Unable to remove")),
                 qPrintable(kill + QStringLiteral(": ") + place.exporter.log()));
        QCOMPARE(place.beside(), QStringList());
        QVERIFY2(snapshot(dest) == atKill, qPrintable(kill + QStringLiteral(": the start changed the destination")));
        if (old)
            continue;
        QVERIFY2(QFileInfo::exists(dest), qPrintable(kill));
        Receiver r;
        const QJsonObject got = r.import(dest);
        QVERIFY2(got.value(QStringLiteral("result")).toInt() > 0, qPrintable(kill + QStringLiteral(": ") + r.log()));
        verifyWhole(got, 2);
    }
}

void TestExchange::exportFailingToSyncNamesThePath_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("failing"); // under the destination's folder
    QTest::newRow("a document's file") << true << "study.tst.partial-\?\?\?\?\?\?/documents/*";
    QTest::newRow("the media file") << false << "study.tst.partial-\?\?\?\?\?\?/clip_*";
    QTest::newRow("the export's folder") << true << "study.tst.partial-??????";
    QTest::newRow("the folder holding the destination, after the swap") << true << "";
}

// A sync that fails as a disk's error makes it fails the export, naming the
// path; the destination keeps what it held and nothing is left beside it.
void TestExchange::exportFailingToSyncNamesThePath()
{
    QFETCH(bool, earlier);
    QFETCH(QString, failing);
    ExportPlace place;
    const QString pattern = failing.isEmpty() ? place.parent : place.parent + QLatin1Char('/') + failing;
    if (earlier)
        QVERIFY2(place.exportNew(), qPrintable(place.exporter.log()));
    const QMap<QString, QByteArray> before = snapshot(place.dest);
    place.exporter.setSyncLog("VDX_SYNC_FAIL", pattern);
    QVERIFY2(!place.exportNew(), qPrintable(place.exporter.log()));
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("Unable to store the exported study: (.*): ")).match(place.exporter.log());
    QVERIFY2(told.hasMatch(), qPrintable(place.exporter.log()));
    QVERIFY2(fnmatch(qPrintable(pattern), qPrintable(told.captured(1)), 0) == 0, qPrintable(told.captured(1)));
    QCOMPARE(QFileInfo::exists(place.dest), earlier);
    QVERIFY(snapshot(place.dest) == before);
    QCOMPARE(place.beside(), QStringList());
}

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
