// The installation of the power-cut test, started as the program starts
// (data root, log, singletons, the archive's opening ahead, the library's
// start-up) on the data root of XDG_DATA_HOME:
//
//   vdx_powercut_child record <root> <source video>
//       runs every write path of the suite once, in order, under the root
//       (the data root and "exports" below it), and at each success the
//       suite reports marks what must be found then: every row and file
//       reported so far, as the archive and the disk hold them at that
//       moment (see mark()). Ends with the library's shut-down, whose backup
//       is the last mark.
//   vdx_powercut_child check <root> [<exchange folder> ...]
//       the program's next start on whatever the root holds, then prints as
//       one JSON object what an operator would find: the archive's checks,
//       every row, each row's file and whether it loads, every file's bytes,
//       and what the importer makes of each exchange folder named.
//
// The marks go to the preloaded file-system recorder (vdx_powercut_mark);
// without it they are not written.

#include "../fakes/testplugin.h"
#include "core/vdx_common.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/stringsmanager.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/vdxmodel.h"
#include "services/authenticationmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"
#include "storage/recovery.h"
#include "video/mdkencoder.h"
#include "video/videopaths.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QQmlEngine>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QUrl>

#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <cstdio>

namespace {

// The tables whose rows check() prints in full. The names are put straight into the SQL text, so
// they must stay plain identifiers, and each table needs an `id` column, by which check() keys its
// rows.
const QStringList kTables = {QStringLiteral("operators"), QStringLiteral("patients"), QStringLiteral("institutes"),
                             QStringLiteral("protocols"), QStringLiteral("studies"),  QStringLiteral("files"),
                             QStringLiteral("documents")};

// Reads the file through the device, so a large video is not held in memory whole. An empty string
// means the file could not be opened; a file of no bytes still gives a full hash, so the two can
// be told apart.
QString sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// A row as text, column by column; pictures by their hash.
QJsonObject rowObject(const QSqlQuery &q)
{
    // The query must stand on a row. NULL becomes JSON null while an empty text stays "", and
    // every other value that is not a byte array becomes text, numbers included: a permissions
    // value of 15 is printed as "15". Whoever reads a number back out of this object has to go
    // through toString() first, as check() does with study_id.
    QJsonObject row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = q.value(i);
        if (v.isNull())
            row.insert(r.fieldName(i), QJsonValue());
        else if (v.metaType().id() == QMetaType::QByteArray)
            row.insert(r.fieldName(i),
                       QStringLiteral("sha256:")
                           + QString::fromLatin1(
                               QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256).toHex()));
        else
            row.insert(r.fieldName(i), v.toString());
    }
    return row;
}

// A null value stands both for a row that is not there and for a query that failed; in a mark it
// reads as a removed row. The table's name is formatted in because SQL can bind values but not
// identifiers.
QJsonValue storedRow(const QString &table, int id)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QJsonValue();
    return rowObject(q);
}

// `sql` must hold exactly one placeholder, which takes `id`; the first column of each result row
// is returned. A query that fails gives the same empty list as one that finds nothing.
QList<int> ids(const QString &sql, int id)
{
    QList<int> out;
    QSqlQuery q(storage::db());
    q.prepare(sql);
    q.addBindValue(id);
    if (q.exec())
        while (q.next())
            out << q.value(0).toInt();
    return out;
}

// The program's start, in its order, as far as it concerns the data root.
bool startAsTheProgram(QObject *owner, QQmlEngine &engine)
{
    // The data root is made only when its folder is missing, so that check() starts on what the
    // root holds instead of setting up a new one.
    if (!QDir(storage::getDataDirPath()).exists() && !storage::createDataRoot())
        return false;
    storage::initLog();
    StringsManager::init(owner);
    SettingsManager::init(owner);
    ProfilingManager::init(owner);
    AuthenticationManager::init(owner);
    VDXCommon::openArchiveAhead();
    // Goes round until the opening begun on the line before is reported finished, so that
    // VDXCommon::init() does not run beside it. There is no limit on the wait.
    while (storage::openingAheadRuns(1)) {
    }
    VDXCommon::init(engine.rootContext());
    // The start counts as successful only if the archive ended up open; both modes give up with
    // status 2 otherwise.
    return storage::db().isOpen();
}

// Compact JSON holds no raw line breaks, as those inside texts are escaped, so the whole object is
// one line of output. The flush hands it over at once even when stdout is a pipe and therefore
// buffered in blocks.
void say(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// ---- record -----------------------------------------------------------------

class Recording
{
public:
    explicit Recording(const QString &root) : m_root(QDir(root))
    {
        // Looked up at run time, so the program also links and runs without the recorder
        // preloaded. The pointer is then null, and mark() does all its work but the last call.
        m_mark = reinterpret_cast<void (*)(const char *)>(dlsym(RTLD_DEFAULT, "vdx_powercut_mark"));
    }

    // The sets only grow: a row or file once tracked appears in the reckoning of every later mark,
    // and tracking it again changes nothing. That is how a later step that removes or alters
    // earlier work shows up.
    void trackRow(const QString &table, int id) { m_rows[table].insert(id); }
    // Kept relative to the root, like the recorder's own paths, so that a mark still applies when
    // the tree is rebuilt in another place.
    void trackFile(const QString &path) { m_files.insert(m_root.relativeFilePath(path)); }
    void trackFolder(const QString &path) { m_folders.insert(m_root.relativeFilePath(path)); }

    // What the suite has reported done so far, as it is now: each tracked
    // row (null: removed), each tracked file's bytes and each exchange
    // folder's files. With `archiveOpen` false the rows are those of the
    // previous mark.
    void mark(const QString &path, const QString &what, bool archiveOpen = true, const QJsonObject &extra = {})
    {
        // Nothing of the reported work may still be running.
        QThreadPool::globalInstance()->waitForDone();
        // Starts from `extra`, so "path", "what" and the other keys written below replace any of
        // the same name in it.
        QJsonObject mark = extra;
        mark.insert(QStringLiteral("path"), path);
        mark.insert(QStringLiteral("what"), what);
        // With the archive closed the key "rows" is left out altogether. An empty object would
        // instead say that no rows are expected.
        if (archiveOpen) {
            QJsonObject rows;
            for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
                QJsonObject table;
                for (int id : it.value())
                    table.insert(QString::number(id), storedRow(it.key(), id));
                rows.insert(it.key(), table);
            }
            mark.insert(QStringLiteral("rows"), rows);
        }
        // A tracked file that no longer exists is left out, unlike a removed row, which stays in
        // the mark as null.
        QJsonObject files;
        for (const QString &file : std::as_const(m_files))
            if (QFileInfo(m_root.filePath(file)).isFile())
                files.insert(file, sha256(m_root.filePath(file)));
        mark.insert(QStringLiteral("files"), files);
        QJsonObject folders;
        for (const QString &folder : std::as_const(m_folders)) {
            QJsonObject inside;
            // Hidden files are included, so a leftover whose name begins with a dot counts as part
            // of the exchange folder. A folder that is missing or empty gives an empty object.
            QDirIterator it(m_root.filePath(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                inside.insert(QDir(m_root.filePath(folder)).relativeFilePath(file), sha256(file));
            }
            folders.insert(folder, inside);
        }
        mark.insert(QStringLiteral("folders"), folders);
        // Comes last, after all the hashing: the recorder writes the text and then the tree as it
        // finds it, so nothing may change the root in between. The temporary byte array lives
        // until the call returns, which is as long as the pointer is needed.
        if (m_mark)
            m_mark(QJsonDocument(mark).toJson(QJsonDocument::Compact).constData());
    }

private:
    QDir m_root;
    void (*m_mark)(const char *) = nullptr;
    // Row ids by table name; the table names are used as they are in storedRow()'s SQL.
    QMap<QString, QSet<int>> m_rows;
    QSet<QString> m_files;
    QSet<QString> m_folders;
};

// Only fills in the entity; the caller stores it, through createStudy() or save(). The plug-in's
// UUID is written in the same text form as in the plugins row that record() inserts.
StudyEntity *newStudy(QObject *owner, const TestPlugin &plugin, int op, int patient, int institute)
{
    auto *study = new StudyEntity(owner);
    study->setPluginUUID(plugin.getPluginUUID().toString());
    study->setStudyType(plugin.getPluginType());
    study->setCreatorId(op);
    study->setPatientId(patient);
    study->setInstituteId(institute);
    return study;
}

// Starts a job and waits for the signal that reports it; the signal's value,
// or a default one when the job did not start.
template<typename Result, typename Signal, typename Start>
Result waitFor(VDXPluginInterface *sender, Signal signal, Start start)
{
    // The default value is false for a bool and 0 for an int, which is why callers treat 0 from an
    // import as a refusal, just like a negative result.
    Result result{};
    QEventLoop loop;
    // Connected before the job starts, so that its signal cannot be missed. The loop is the
    // connection's context: a signal sent from a worker thread is delivered in this thread, and
    // the connection ends with the loop, so the captured locals are not touched afterwards.
    QObject::connect(sender, signal, &loop, [&](Result r) {
        result = r;
        loop.quit();
    });
    // The loop is entered only for a job that did start; no signal would end it otherwise.
    if (start())
        loop.exec();
    return result;
}

// `shade` changes both the background and the place of the white bar, so two analyses store
// different bytes: 10 puts the bar at x = 18, 30 puts it at x = 38. The remainder is at most 39,
// so the bar ends at x = 59 at the latest, inside the 64 pixels.
QImage analysedFrame(int shade)
{
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(shade, 90, 160));
    // The painter is a temporary, gone at the end of this statement, so it no longer paints on the
    // image when the image is returned.
    QPainter(&frame).fillRect(8 + shade % 40, 8, 12, 30, Qt::white);
    return frame;
}

// Has to be called again after a step that adds rows or files to the study, as it takes up what
// the archive lists now. Ids that a step has replaced stay tracked from the earlier call.
void trackStudy(Recording &rec, StudyEntity &study)
{
    rec.trackRow(QStringLiteral("studies"), study.id());
    for (int id : ids(QStringLiteral("SELECT id FROM files WHERE study_id = ?"), study.id()))
        rec.trackRow(QStringLiteral("files"), id);
    for (int id : ids(QStringLiteral("SELECT id FROM documents WHERE study_id = ?"), study.id()))
        rec.trackRow(QStringLiteral("documents"), id);
    QSqlQuery q(storage::db());
    // Builds the medium's name as check() does: a prefix data_0, an id_vdx X1 and an ext mp4 give
    // data_0_X1.mp4. The two must stay in step, or the marks and the check look at different
    // files.
    q.prepare(QStringLiteral("SELECT name_prefix || '_' || id_vdx || '.' || ext FROM files WHERE study_id = ?"));
    q.addBindValue(study.id());
    if (q.exec())
        while (q.next())
            rec.trackFile(study.filePath(q.value(0).toString()));
    // A document's file lies in the study's storage folder under the bare row id, with no
    // extension: row 7 is the file "7".
    for (int id : ids(QStringLiteral("SELECT id FROM documents WHERE study_id = ?"), study.id()))
        rec.trackFile(study.getStorageDir().filePath(QString::number(id)));
}

// Every write path once; a step the suite refuses ends the run (status 3).
int record(const QString &root, const QString &source)
{
    // The folder the operator exports into was there long before.
    if (!QDir().mkpath(root + QStringLiteral("/exports")))
        return 2;
    // Nothing of the installation is there yet: its first start, and the
    // operator it sets up, are what a power cut may find first.
    if (auto settled = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "vdx_powercut_settled")))
        settled();
    // Declared before the engine, so the engine is destroyed first and the objects given to
    // `owner` outlive it.
    QObject owner;
    QQmlEngine engine;
    if (!startAsTheProgram(&owner, engine))
        return 2;
    Recording rec(root);
    TestPlugin plugin;
    int op = -1;
    {
        // The block ends the query before the steps that follow, so no statement of it is left
        // open on the archive.
        QSqlQuery q(storage::db());
        q.exec(QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, active, "
                              "creation_date, modification_date) VALUES ('U240101000000001', 'operator', 'Oper', "
                              "'Ator', 15, 1, '2024-01-01', '2024-01-01')"));
        // Read before the query is prepared again for the plug-in's row, whose insertion would
        // give another id.
        op = q.lastInsertId().toInt();
        // As the plug-in manager records each plug-in it loads.
        q.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
        q.addBindValue(plugin.getPluginUUID().toString());
        q.addBindValue(plugin.getPluginName());
        q.addBindValue(plugin.getPluginVersionNumber());
        q.exec();
    }
    AuthenticationManager::instance()->setLoggedOperator(op, QStringLiteral("operator"), 15);
    rec.trackRow(QStringLiteral("operators"), op);
    rec.mark(QStringLiteral("first start"), QStringLiteral("operator %1 set up").arg(op));
    // Names the refused step on stderr and gives the status 3, apart from the 2 of a wrong call or
    // a start that failed.
    const auto refused = [](const char *step) {
        std::fprintf(stderr, "refused: %s\n", step);
        return 3;
    };

    // The records' editors.
    const auto saveRecord = [&rec](VDXModel &record, const QString &table, const QVariantMap &values,
                                   const QString &path, const QString &what) {
        // Sets only the properties named in `values`, so the others keep what the object already
        // holds. This lets the second call with the same patient act as an edit.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record.setProperty(it.key().toUtf8().constData(), it.value());
        if (!record.save())
            return false;
        // The id is read after save(), as a new record gets its own there, and the row is tracked
        // before the mark so that this mark already covers it.
        rec.trackRow(table, record.id());
        rec.mark(path, what.arg(record.id()));
        return true;
    };
    Patient patient;
    Institute institute;
    Protocol protocol;
    // The chain stops at the first record that is not saved, so no later record is saved or marked
    // after a refusal.
    if (!saveRecord(patient, QStringLiteral("patients"),
                    {{QStringLiteral("id_vdx"), QStringLiteral("P240101000000001")},
                     {QStringLiteral("first_name"), QStringLiteral("Ada")},
                     {QStringLiteral("last_name"), QStringLiteral("Lovel")}},
                    QStringLiteral("patient"), QStringLiteral("patient %1 saved"))
        || !saveRecord(patient, QStringLiteral("patients"),
                       {{QStringLiteral("first_name"), QStringLiteral("Augusta")},
                        {QStringLiteral("notes"), QStringLiteral("edited")}},
                       QStringLiteral("patient"), QStringLiteral("patient %1 saved again"))
        || !saveRecord(institute, QStringLiteral("institutes"),
                       {{QStringLiteral("name"), QStringLiteral("Clinic")},
                        {QStringLiteral("address_city"), QStringLiteral("Pavia")}},
                       QStringLiteral("institute"), QStringLiteral("institute %1 saved"))
        || !saveRecord(protocol, QStringLiteral("protocols"),
                       {{QStringLiteral("name"), QStringLiteral("Carotid follow-up")},
                        {QStringLiteral("description"), QStringLiteral("every six months")}},
                       QStringLiteral("protocol"), QStringLiteral("protocol %1 saved")))
        return refused("records");

    // A study from a video file.
    StudyEntity *fromFile = newStudy(&owner, plugin, op, patient.id(), institute.id());
    if (!waitFor<bool>(&plugin, &VDXPluginInterface::studyCreateComplete, [&] {
            return plugin.createStudy(fromFile, {QUrl::fromLocalFile(source).toString()}, true, false);
        }))
        return refused("creation from a file");
    // The study's rows are looked up only after the completion signal; before it the archive need
    // not hold them yet.
    trackStudy(rec, *fromFile);
    rec.mark(QStringLiteral("creation from a file"), QStringLiteral("study %1 created").arg(fromFile->id()));

    // A study from a live recording, as the analysis screens make one.
    StudyEntity *recorded = newStudy(&owner, plugin, op, patient.id(), institute.id());
    if (!recorded->save())
        return refused("recorded study");
    StudyFile *clip = recorded->addStudyFile(QStringLiteral("data_0.mp4"));
    {
        // The encoder lives only in this block, so it is destroyed before the clip's row is saved.
        MdkEncoder recorder;
        recorder.setFrameRate(30.0);
        recorder.setOutputFile(QUrl::fromLocalFile(recorded->filePath(clip->computePath())));
        recorder.initializeEncoder();
        recorder.startRecording();
        // Twelve frames at 30 a second make a clip of 0.4 seconds, the last frame at about 366.7
        // ms. The bar moves 4 pixels a frame, from x = 0 to x = 44, and so stays within the 64
        // columns while each frame differs from the one before.
        for (int i = 0; i < 12; ++i) {
            cv::Mat frame(48, 64, CV_8UC4, cv::Scalar(40, 80, 120, 255));
            cv::rectangle(frame, cv::Rect(i * 4, 10, 8, 28), cv::Scalar(250, 250, 250, 255), cv::FILLED);
            recorder.receiveFrame(frame, 30.0, i * 1000.0 / 30.0);
        }
        QEventLoop loop;
        // Queued, so that a fileClosed sent while stopRecording() still runs is handled inside
        // exec(). Called directly, quit() would come before the loop runs, have no effect, and
        // leave exec() waiting.
        QObject::connect(&recorder, &MdkEncoder::fileClosed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        recorder.stopRecording();
        loop.exec();
    }
    // Saved only after the encoder has reported the file closed, so the row is written when the
    // video is complete.
    if (!clip->save())
        return refused("recording");
    trackStudy(rec, *recorded);
    rec.mark(QStringLiteral("creation from a recording"), QStringLiteral("study %1 recorded").arg(recorded->id()));

    // A document with its analysed frame, then analysed again.
    StudyFile *measured = fromFile->fileList().value(0);
    auto *document = new AlphaDocument();
    // The document takes the values 1.25, 2.5 and 3.75 in turn, each exact in binary, so its three
    // versions can be told apart without rounding.
    document->m_value = 1.25;
    QVariantMap stored =
        fromFile->storeDocument(document, {{QStringLiteral("frame"), analysedFrame(10)},
                                           {QStringLiteral("frameName"), QStringLiteral("frame.png")},
                                           {QStringLiteral("sourceFile"), QVariant::fromValue<QObject *>(measured)}});
    // Both answers are asked for: a result can say "stored" and still carry an error, and either
    // one ends the run.
    if (!stored.value(QStringLiteral("stored")).toBool() || !stored.value(QStringLiteral("error")).toString().isEmpty())
        return refused("document");
    trackStudy(rec, *fromFile);
    rec.mark(QStringLiteral("document"), QStringLiteral("document %1 saved").arg(document->id()));
    // Kept aside because the second analysis goes through the same object, whose id is then the
    // new one.
    const int former = document->id();
    document->m_value = 2.5;
    stored =
        fromFile->storeDocument(document, {{QStringLiteral("reanalysis"), true},
                                           {QStringLiteral("frame"), analysedFrame(30)},
                                           {QStringLiteral("frameName"), QStringLiteral("frame.png")},
                                           {QStringLiteral("sourceFile"), QVariant::fromValue<QObject *>(measured)}});
    // A second analysis must give a row of its own; an unchanged id means the first was
    // overwritten and counts as a refusal.
    if (!stored.value(QStringLiteral("stored")).toBool() || !stored.value(QStringLiteral("error")).toString().isEmpty()
        || document->id() == former)
        return refused("document again");
    // Adds the new document's row and file. The former id is still tracked, so the marks from here
    // on also tell what became of it.
    trackStudy(rec, *fromFile);
    rec.mark(QStringLiteral("document again"),
             QStringLiteral("document %1 analysed again as %2").arg(former).arg(document->id()));

    // An export, then the document saved in its place, then the export
    // written over the earlier one.
    const QString exported = root + QStringLiteral("/exports/study");
    if (!waitFor<bool>(&plugin, &VDXPluginInterface::studyExportComplete,
                       [&] { return plugin.exportStudy(QUrl::fromLocalFile(exported), fromFile); }))
        return refused("export");
    // Tracked as a folder, whose files are listed anew at each mark, so the second export needs no
    // tracking of its own.
    rec.trackFolder(exported);
    rec.mark(QStringLiteral("export"), QStringLiteral("study %1 exported").arg(fromFile->id()));
    document->m_value = 3.75;
    stored =
        fromFile->storeDocument(document, {{QStringLiteral("reanalysis"), true}, {QStringLiteral("sameRow"), true}});
    if (!stored.value(QStringLiteral("stored")).toBool() || !stored.value(QStringLiteral("error")).toString().isEmpty())
        return refused("document in place");
    // Nothing new to track, as the row and its file are known already; mark() reads both again.
    // The exchange folder in this mark still holds the export made before the change.
    rec.mark(QStringLiteral("document in place"), QStringLiteral("document %1 saved in place").arg(document->id()));
    if (!waitFor<bool>(&plugin, &VDXPluginInterface::studyExportComplete,
                       [&] { return plugin.exportStudy(QUrl::fromLocalFile(exported), fromFile); }))
        return refused("export over");
    rec.mark(QStringLiteral("export over"),
             QStringLiteral("study %1 exported over the earlier one").arg(fromFile->id()));

    // The exported folder imported beside its study.
    const int imported = waitFor<int>(&plugin, &VDXPluginInterface::studyImportComplete,
                                      [&] { return plugin.importStudy(QUrl::fromLocalFile(exported), false); });
    // Covers a job that did not start (0) and an importer's negative result; only a positive
    // number is used as the new study's id.
    if (imported <= 0)
        return refused("import");
    StudyEntity importedStudy;
    importedStudy.load(imported);
    trackStudy(rec, importedStudy);
    rec.mark(QStringLiteral("import"), QStringLiteral("study %1 imported").arg(imported));

    // The shut-down's backup holds every row reported so far.
    VDXCommon::uninit();
    if (storage::shutdownBackupFailed())
        return refused("backup");
    // Sorted by name backwards, so the first entry has the highest name. Taking it as the latest
    // backup relies on the names sorting in the order of their making.
    const QFileInfoList backups =
        storage::getBackupDir().entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::Reversed);
    if (backups.isEmpty())
        return refused("backup");
    rec.trackFile(backups.first().absoluteFilePath());
    // The archive is closed by now, so the mark is made without rows, and "restores" names the
    // backup that must hold those of the mark before.
    rec.mark(QStringLiteral("backup"), QStringLiteral("archive backed up as %1").arg(backups.first().fileName()), false,
             {{QStringLiteral("restores"), QDir(root).relativeFilePath(backups.first().absoluteFilePath())}});
    AuthenticationManager::uninit();
    SettingsManager::uninit();
    return 0;
}

// ---- check ------------------------------------------------------------------

QString mediumProblem(const QString &path)
{
    // An empty answer means no problem. The cheap checks come first, so only a file with bytes in
    // it is decoded; anything at the path that is not a file, such as a folder, is reported as
    // "empty".
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing");
    if (!info.isFile() || info.size() == 0)
        return QStringLiteral("empty");
    return vdx::holdsAPicture(path) ? QString() : QStringLiteral("does not decode");
}

// Status 0 says only that the check ran to its end: damage found is told in the JSON, not in the
// status. The order matters, as the start may already restore a backup and the imports add rows,
// so the rows and hashes are taken between the two.
int check(const QString &root, const QStringList &folders)
{
    QObject owner;
    QQmlEngine engine;
    if (!startAsTheProgram(&owner, engine))
        return 2;
    AuthenticationManager::instance()->setLoggedOperator(1, QStringLiteral("checker"), 15);
    QJsonObject out;
    out.insert(QStringLiteral("restoredFrom"), QDir(root).relativeFilePath(storage::lastRestore().backupPath));
    {
        QSqlQuery q(storage::db());
        // SQLite answers a single row "ok" for a sound database and otherwise one row for each
        // fault, of which the first is printed.
        out.insert(QStringLiteral("integrity"), q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
                                                    ? q.value(0).toString()
                                                    : QStringLiteral("integrity check failed"));
        QJsonArray violations;
        // Each result row gives the table, the row id and the table referred to, so a file whose
        // study is gone reads "files row 4 -> studies".
        if (q.exec(QStringLiteral("PRAGMA foreign_key_check")))
            while (q.next())
                violations.append(QStringLiteral("%1 row %2 -> %3")
                                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
        out.insert(QStringLiteral("foreignKeys"), violations);
    }
    QJsonObject rows;
    for (const QString &table : kTables) {
        QJsonObject all;
        QSqlQuery q(storage::db());
        // A table that cannot be read gives an empty object, the same as one without rows.
        if (q.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
            while (q.next())
                all.insert(q.value(QStringLiteral("id")).toString(), rowObject(q));
        rows.insert(table, all);
    }
    out.insert(QStringLiteral("rows"), rows);

    // Each row that names a file: the file, whole and readable.
    QJsonArray problems;
    TestPlugin plugin;
    // Works on the rows just collected, so the problems listed belong to the very rows that are
    // printed.
    const QJsonObject files = rows.value(QStringLiteral("files")).toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QJsonObject f = it.value().toObject();
        // study_id is text here, as rowObject() made it, so it goes through toString() before
        // toInt(); toInt() on the JSON value itself would give 0.
        const QString path = storage::getStudyStorageDir(f.value(QStringLiteral("study_id")).toString().toInt())
                                 .filePath(f.value(QStringLiteral("name_prefix")).toString() + QLatin1Char('_')
                                           + f.value(QStringLiteral("id_vdx")).toString() + QLatin1Char('.')
                                           + f.value(QStringLiteral("ext")).toString());
        if (const QString problem = mediumProblem(path); !problem.isEmpty())
            problems.append(QStringLiteral("file row %1: its medium %2 %3")
                                .arg(it.key(), QDir(root).relativeFilePath(path), problem));
    }
    const QJsonObject studies = rows.value(QStringLiteral("studies")).toObject();
    for (auto it = studies.constBegin(); it != studies.constEnd(); ++it) {
        StudyEntity study;
        if (!study.loadWithFactory(&plugin, it.key().toInt())) {
            problems.append(QStringLiteral("study row %1 does not load").arg(it.key()));
            // The documents are reached through the loaded study, so a study that fails is
            // reported once and its documents are passed over.
            continue;
        }
        for (StudyDocument *d : study.documentList())
            if (!d->load(-1))
                problems.append(
                    QStringLiteral("document row %1: its file %2 does not load")
                        .arg(d->id())
                        .arg(QDir(root).relativeFilePath(study.getStorageDir().filePath(QString::number(d->id())))));
    }
    out.insert(QStringLiteral("problems"), problems);

    QJsonObject hashes;
    // Covers the whole root, hidden files and special entries too, so leftovers that no row names
    // appear as well. An entry that cannot be opened is listed with an empty hash. What this start
    // itself has written is included.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        hashes.insert(QDir(root).relativeFilePath(file), sha256(file));
    }
    out.insert(QStringLiteral("hashes"), hashes);

    // Last, as it adds to the archive: each exchange folder as the importer
    // takes it.
    QJsonObject imports;
    for (const QString &folder : folders) {
        const QString path = QDir(root).filePath(folder);
        // -300 stands for a folder that is not there, for which the importer is not called; 0 is
        // an import that did not start.
        const int result =
            !QFileInfo(path).isDir() ? -300 : waitFor<int>(&plugin, &VDXPluginInterface::studyImportComplete, [&] {
                return plugin.importStudy(QUrl::fromLocalFile(path), false);
            });
        imports.insert(folder, result);
    }
    out.insert(QStringLiteral("imports"), imports);
    // Lets background work begun by the imports finish before the result is printed and the locals
    // it may use go away.
    QThreadPool::globalInstance()->waitForDone();
    say(out);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to exist before either mode creates its QML engine and event loops.
    QGuiApplication app(argc, argv);
    // Set before either mode runs, as Qt's standard data location is built from this name.
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QStringList args = app.arguments().mid(1);
    // `record` takes exactly two arguments, while `check` takes the root and any number of
    // folders, none included. Any other call ends with status 2 and does not touch the data root.
    if (args.size() == 3 && args.at(0) == QLatin1String("record"))
        return record(args.at(1), args.at(2));
    if (args.size() >= 2 && args.at(0) == QLatin1String("check"))
        return check(args.at(1), args.mid(2));
    return 2;
}
