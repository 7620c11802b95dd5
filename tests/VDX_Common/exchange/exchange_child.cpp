// A second installation for the exchange tests: opens the archive of its own
// data root (XDG_DATA_HOME from the caller), as the program starts (what
// killed runs left is removed), optionally imports one exchange folder or
// exports a new study, and prints what the archive holds as one JSON object.
//
//   vdx_exchange_child import <folder> [overwrite]
//   vdx_exchange_child export <folder> [documents]
//   vdx_exchange_child dump
//
// The exported study is a new one: a clip of 100 000 bytes and `documents`
// documents (2 unless told), each linked to the clip. With VDX_SYNC_LOG set
// (the tests' preloaded sync log), the lines "begin import" and "end import"
// ("begin export", "end export") enclose what the import (export) synced.

#include "exchangeplugin.h"

#include "model/studydocument.h"
#include "plugin/leftoverkinds.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <cstdio>

namespace {

// Gives one JSON object per result row, keyed by column name or alias. Two columns of the same
// name would overwrite each other, which is why the queries in main rename the joined ones with
// AS. A query that fails gives an empty array, the same as a table without rows.
QJsonArray rows(const QString &sql)
{
    QJsonArray out;
    QSqlQuery q(storage::db());
    if (!q.exec(sql))
        return out;
    while (q.next()) {
        QJsonObject row;
        const QSqlRecord r = q.record();
        // NULL becomes a JSON null rather than an empty string or 0, so a test can tell a study
        // without a creator from one whose creator has an empty name.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i).isNull() ? QJsonValue() : QJsonValue::fromVariant(q.value(i)));
        out.append(row);
    }
    return out;
}

// Media files by stored name with the SHA-256 of their bytes, and each
// document's own value as it loads back from its document file.
QJsonObject storedFiles(ExchangePlugin &plugin)
{
    QJsonObject out;
    QSqlQuery q(storage::db());
    q.exec(QStringLiteral("SELECT id FROM studies ORDER BY id"));
    // The ids are collected first, so the query has been read to its end before studies are loaded
    // from the same database.
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    for (int id : ids) {
        StudyEntity study;
        // A study that does not load adds no entries; the tests see that as a smaller "stored"
        // object.
        if (!study.loadWithFactory(&plugin, id))
            continue;
        for (StudyFile *f : study.fileList()) {
            QFile file(study.filePath(f->computePath()));
            // A file that cannot be opened still gets an entry, with the hash of zero bytes. It
            // then differs from the hash in the source's dump instead of going missing.
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            out.insert(f->computePath(),
                       QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
        // Documents are keyed by their identifier, which an import keeps, and not by row id, which
        // differs between installations. The value -999.0 marks a document that failed to load,
        // and verifyWhole looks for exactly that number.
        for (StudyDocument *d : study.documentList())
            out.insert(d->getIdDate(), d->load(-1) ? d->property("value").toDouble() : -999.0);
    }
    return out;
}

// Appends one line to the file that the preloaded library also appends to, so marks and syncs
// stand in the order they happened. The file is closed on return, which puts the mark on record
// before the next sync is logged. Without VDX_SYNC_LOG nothing is written.
void markSyncLog(const char *line)
{
    const QString log = qEnvironmentVariable("VDX_SYNC_LOG");
    QFile f(log);
    if (!log.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QByteArray(line) + '\n');
}

// A new study with its clip and documents, exported to `dest`; false when
// any step fails.
bool exportNewStudy(ExchangePlugin &plugin, int op, const QString &dest, int documents, QString *idVdx)
{
    StudyEntity study;
    study.setPluginUUID(plugin.getPluginUUID().toString());
    study.setStudyType(plugin.getPluginType());
    study.setCreatorId(op);
    if (!study.save())
        return false;
    *idVdx = study.getIdDate();
    StudyFile *clip = study.addStudyFile(QStringLiteral("clip.mp4"));
    QByteArray bytes(100000, Qt::Uninitialized);
    // The seed comes from the study's identifier, so clips of different studies normally differ in
    // their bytes.
    QRandomGenerator gen(quint32(qHash(*idVdx)));
    for (char &c : bytes)
        c = char(gen.bounded(256));
    QFile media(study.filePath(clip->computePath()));
    if (!media.open(QIODevice::WriteOnly) || media.write(bytes) != bytes.size() || !study.save())
        return false;
    // Closing hands over what QFile may still buffer before the export reads the clip.
    media.close();
    for (int i = 0; i < documents; ++i) {
        auto *d = new AlphaDocument();
        // Each document gets its own value, 0.5 and 1.5 for two, so mixed-up documents show in the
        // dump.
        d->m_value = i + 0.5;
        study.addDocument(d);
        d->addFile(clip);
        if (!d->save())
            return false;
    }
    bool result = false;
    // The result arrives as a signal while the loop runs. With the loop as context object, the
    // connection ends with it, so the lambda cannot run once the locals it refers to are gone.
    // After 60 seconds the timer ends the wait and the result stays false; that is less than the
    // 120 seconds the tests give the whole process.
    QEventLoop loop;
    QObject::connect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, [&](bool r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The mark comes after the study's own saves, so their syncs are not counted as the export's.
    markSyncLog("begin export");
    if (plugin.exportStudy(QUrl::fromLocalFile(dest), &study))
        loop.exec();
    markSyncLog("end export");
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QStringList args = app.arguments();
    QDir().mkpath(storage::getDataDirPath());
    SettingsManager::init(nullptr);
    AuthenticationManager::init(nullptr);
    // As the library's start-up: the opening removes what killed runs left.
    vdx::registerLeftoverKinds();
    // Nothing is printed on this path, so the calling test reads an empty JSON object.
    if (!storage::createDataDirs() || !storage::initDatabase())
        return 2;
    {
        QSqlQuery q(storage::db());
        q.exec(QStringLiteral("SELECT id FROM operators WHERE username = 'receiver'"));
        // A second run on the same data root finds the operator of the first, so repeated imports
        // do not add to the operators. Even "dump" adds this row to an archive that lacks it.
        int id = q.next() ? q.value(0).toInt() : -1;
        if (id == -1) {
            q.exec(
                QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, active, "
                               "creation_date, modification_date) VALUES ('X9', 'receiver', 'Rece', 'Iver', 15, 1, "
                               "'2024-01-01', '2024-01-01')"));
            id = q.lastInsertId().toInt();
        }
        AuthenticationManager::instance()->setLoggedOperator(id, QStringLiteral("receiver"), 15);
    }
    ExchangePlugin plugin;
    QJsonObject out;
    if (args.value(1) == QLatin1String("import")) {
        // -100 remains when no completion signal came in time, and -200 means the import did not
        // start. Other values are the plug-in's own: a positive one is the new study's row id.
        int result = -100;
        QEventLoop loop;
        QObject::connect(&plugin, &VDXPluginInterface::studyImportComplete, &loop, [&](int r) {
            result = r;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        markSyncLog("begin import");
        if (plugin.importStudy(QUrl::fromLocalFile(args.value(2)), args.value(3) == QLatin1String("overwrite")))
            loop.exec();
        else
            result = -200;
        markSyncLog("end import");
        out.insert(QStringLiteral("result"), result);
    } else if (args.value(1) == QLatin1String("export")) {
        QString idVdx;
        // A count that is not a number becomes 0, giving a study with a clip and no documents.
        const bool exported = exportNewStudy(plugin, AuthenticationManager::instance()->loggedOperatorId(),
                                             args.value(2), args.size() > 3 ? args.value(3).toInt() : 2, &idVdx);
        out.insert(QStringLiteral("exported"), exported);
        out.insert(QStringLiteral("exported_study"), idVdx);
    }
    // The left joins keep studies that lack a patient, institute or operator, with null in that
    // column.
    out.insert(
        QStringLiteral("studies"),
        rows(QStringLiteral(
            "SELECT s.id, s.id_vdx, s.plugin_uuid, s.study_type, s.creation_date, s.notes, p.id_vdx AS patient, "
            "i.name AS institute, c.username AS creator, m.username AS modifier FROM studies s LEFT JOIN patients p ON "
            "p.id = s.patient_id LEFT JOIN institutes i ON i.id = s.institute_id LEFT JOIN operators c ON c.id = "
            "s.creator_id LEFT JOIN operators m ON m.id = s.last_modifier_id ORDER BY s.id")));
    out.insert(QStringLiteral("patients"),
               rows(QStringLiteral("SELECT id_vdx, first_name, last_name, sex, birthdate FROM patients ORDER BY id")));
    out.insert(QStringLiteral("operators"),
               rows(QStringLiteral("SELECT username, first_name, last_name, active FROM operators ORDER BY id")));
    out.insert(QStringLiteral("institutes"),
               rows(QStringLiteral("SELECT name, address_city FROM institutes ORDER BY id")));
    out.insert(
        QStringLiteral("protocols"),
        rows(QStringLiteral(
            "SELECT s.id_vdx AS study, p.name FROM studies_protocols sp JOIN protocols p ON p.id = sp.protocol_id JOIN "
            "studies s ON s.id = sp.study_id ORDER BY s.id, p.name")));
    out.insert(
        QStringLiteral("files"),
        rows(QStringLiteral(
            "SELECT s.id_vdx AS study, f.id_vdx, f.name_prefix, f.ext, f.cal_line_length, f.doppler_x_value FROM files f "
            "JOIN studies s ON s.id = f.study_id ORDER BY f.id_vdx")));
    // "study_row" tells apart documents of two stored studies that share identifiers, as after an
    // overwrite that kept the old study. Comparisons between installations drop it.
    out.insert(
        QStringLiteral("documents"),
        rows(QStringLiteral(
            "SELECT s.id_vdx AS study, s.id AS study_row, d.id_vdx, d.document_type, d.notes, c.username AS creator, m.username AS modifier "
            "FROM documents d JOIN studies s ON s.id = d.study_id LEFT JOIN operators c ON c.id = d.creator_id LEFT JOIN "
            "operators m ON m.id = d.last_modifier_id ORDER BY s.id, d.id_vdx")));
    // One row per pair: a document with two files and another with one give three rows.
    out.insert(QStringLiteral("links"),
               rows(QStringLiteral(
                   "SELECT d.id_vdx AS document, f.id_vdx AS file FROM documents_files df JOIN documents d ON d.id = "
                   "df.document_id JOIN files f ON f.id = df.file_id ORDER BY d.id, f.id_vdx")));
    out.insert(
        QStringLiteral("tags"),
        rows(QStringLiteral(
            "SELECT d.id_vdx AS document, t.name FROM documents_tags dt JOIN documents d ON d.id = dt.document_id JOIN "
            "tags t ON t.id = dt.tag_id ORDER BY d.id, t.name")));
    out.insert(QStringLiteral("stored"), storedFiles(plugin));
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    storage::closeDatabase();
    AuthenticationManager::uninit();
    SettingsManager::uninit();
    // A failed import or export also exits with 0; the outcome is in "result" or "exported".
    return 0;
}
