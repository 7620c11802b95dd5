/*
 * Builds an archive with known contents and exposes it to QML, so that screens can be driven and
 * checked against it. setUp runs first: it creates the data root, initialises the managers, stores
 * the plug-in row and the operators, logs the first operator in and sets the context properties.
 * QML then calls seed on the "fixture" property to fill the tables, and uses the same object to
 * query the database, handle files and find objects. Fixture and PluginList share one TestPlugin,
 * which setUp parents to the owner together with both of them.
 */
#pragma once

// The world of the archive screens' tests and benchmark: a fresh archive of
// the real library with the library's context objects, the test plug-in
// (known to the archive, so its studies are listed), a plug-in list, three
// operators, and a fixture object that seeds patients, studies and documents.

#include "archivefixture/archivefixture.h"
#include "fakes/pluginlist.h"
#include "fakes/testplugin.h"

#include "core/vdx_common.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/stringsmanager.h"
#include "model/studyentity.h"
#include "model/tag.h"
#include "storage/database.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QDesktopServices>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace archivetest {


// What the screens need of the plug-in manager: the list and the look-up.
// `loaded` false stands for an installation without the plug-in.
class PluginList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList plugins READ plugins CONSTANT)
    Q_PROPERTY(bool loaded MEMBER m_loaded)
public:
    explicit PluginList(VDXPluginInterface *plugin) : m_plugin(plugin) {}
    QVariantList plugins() const { return {QVariant::fromValue<QObject *>(m_plugin)}; }
    Q_INVOKABLE QObject *getPlugin(const QString &uuid) const
    {
        // Comparing as QUuid rather than as text makes braces and letter case irrelevant. A
        // malformed string parses to the null UUID instead of raising an error.
        return m_loaded && !uuid.isEmpty() && QUuid(uuid) == m_plugin->getPluginUUID() ? m_plugin : nullptr;
    }
    Q_INVOKABLE QObject *pluginForStudyImport(const QUrl &) const { return m_loaded ? m_plugin : nullptr; }

private:
    // Borrowed, not owned: setUp gives both this list and the plug-in to the same owner.
    VDXPluginInterface *m_plugin;
    // Both look-ups read this on each call, so a change made from QML counts from the next call.
    // The property has no notify signal, so bindings on it do not re-evaluate.
    bool m_loaded = true;
};

// Catches the folders the screens ask the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened)
public:
    // There is no notify signal, so a test has to read the list again after an action instead of
    // waiting for a change.
    QStringList opened() const { return m_opened; }
    Q_INVOKABLE void reset() { m_opened.clear(); }
public slots:
    // Keeps call order and duplicates, so opening one folder twice gives two entries. The single
    // QUrl argument is the signature a QDesktopServices URL handler needs.
    void open(const QUrl &url) { m_opened.append(url.toString()); }

private:
    QStringList m_opened;
};

class Fixture : public QObject
{
    Q_OBJECT
public:
    explicit Fixture(TestPlugin *plugin) : m_plugin(plugin) {}

    // The permissions travel separately from the id: setUp pairs 15 with m_admin, the value that
    // operator was stored with, and 4 is the one stored for reader().
    Q_INVOKABLE void logAs(int permissions, int id) { vdxtest::Archive::logAs(quint32(permissions), id); }
    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    Q_INVOKABLE bool exec(const QString &sql) const { return vdxtest::Archive::exec(sql); }
    Q_INVOKABLE QString tempDir(const QString &name) const
    {
        // A second call with the same name deletes what the first one left there. An empty name
        // resolves to the "out" folder itself and clears all of it.
        const QString path = QDir::homePath() + QStringLiteral("/out/") + name;
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }
    Q_INVOKABLE QStringList files(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    Q_INVOKABLE QString readFile(const QString &path) const
    {
        QFile f(path);
        // An unreadable file and an empty one both give an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Q_INVOKABLE bool writeFile(const QString &path, const QString &text) const
    {
        QFile f(path);
        // The size is compared in UTF-8 bytes, which is what write() returns; one accented letter
        // is one character but two bytes.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
    }
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &name) const
    {
        // The search is recursive and follows QObject parents, not visual ones, and it does not
        // consider root itself.
        return root ? root->findChild<QObject *>(name) : nullptr;
    }
    Q_INVOKABLE QString shotsDir() const
    {
        // With the variable unset the result is empty and no folder is made, so callers can take
        // an empty string as "no pictures wanted".
        const QString dir = qEnvironmentVariable("VDX_SHOTS_DIR");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }
    // The plug-in's next merge result text, empty by default.
    Q_INVOKABLE int admin() const { return m_admin; }
    Q_INVOKABLE int user() const { return m_user; }
    Q_INVOKABLE int reader() const { return m_reader; }

    // Three patients, an institute, a protocol, a custom tag, four studies
    // and six documents with fixed, distinct dates. Returns the ids.
    Q_INVOKABLE QVariantMap seed()
    {
        QVariantMap ids;
        // Operators and the plug-in row are left alone, so m_admin stays valid and seed can be
        // called again for a fresh start. Callers take the new ids from the returned map.
        vdxtest::Archive::exec(QStringLiteral("DELETE FROM documents"));
        vdxtest::Archive::exec(QStringLiteral("DELETE FROM studies"));
        vdxtest::Archive::exec(QStringLiteral("DELETE FROM patients"));
        vdxtest::Archive::exec(QStringLiteral("DELETE FROM institutes"));
        vdxtest::Archive::exec(QStringLiteral("DELETE FROM lastimport"));
        const int institute = addInstitute(QStringLiteral("North Clinic"));
        const int p1 = addPatient(QStringLiteral("P000000000000001"), QStringLiteral("Mario"), QStringLiteral("Rossi"),
                                  QStringLiteral("M"), QDate(1950, 3, 1));
        const int p2 = addPatient(QStringLiteral("P000000000000002"), QStringLiteral("Anna"), QStringLiteral("Bianchi"),
                                  QStringLiteral("F"), QDate(1980, 6, 15));
        const int p3 = addPatient(QStringLiteral("P000000000000003"), QStringLiteral("Luca"), QStringLiteral("Verdi"),
                                  QStringLiteral("M"), QDate(2000, 1, 20));
        ids[QStringLiteral("p1")] = p1;
        ids[QStringLiteral("p2")] = p2;
        ids[QStringLiteral("p3")] = p3;
        ids[QStringLiteral("institute")] = institute;
        // Study patient and the document types of its documents.
        const QList<QPair<int, QStringList>> plan = {
            {p1, {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
            {p1, {QStringLiteral("Alpha")}},
            {p2, {QStringLiteral("Alpha"), QStringLiteral("Alpha")}},
            {p3, {QStringLiteral("Beta")}},
        };
        QVariantList studies, documents;
        // n counts studies and d counts documents across all studies. The dates below are computed
        // from them, which limits the plan to six documents (7 - d must stay a valid day) and
        // eight studies (9 - n must stay a valid month).
        int n = 0, d = 0;
        for (const auto &[patient, types] : plan) {
            StudyEntity study;
            study.setPluginUUID(m_plugin->getPluginUUID().toString());
            study.setStudyType(m_plugin->getPluginType());
            study.setPatientId(patient);
            study.setInstituteId(institute);
            study.setCreatorId(m_admin);
            if (!study.save())
                qWarning() << "study not stored";
            ++n;
            studies.append(study.id());
            for (const QString &type : types) {
                StudyDocument *doc = m_plugin->createPluginStudyDocument(type);
                // d advances in both branches, so an Alpha value equals the document's overall
                // position: with this plan the Alphas get 1, 3, 4 and 5, while the Betas take 2
                // and 6.
                if (auto *alpha = qobject_cast<AlphaDocument *>(doc))
                    alpha->m_value = ++d;
                else
                    ++d;
                doc->setCreatorId(m_admin);
                study.addDocument(doc);
                if (!doc->save())
                    qWarning() << "document not stored";
                documents.append(doc->id());
                // Written by SQL after save(), because the row is matched by its id. Creation
                // dates rise while modification dates fall: document 1 gets 2026-01-01 and
                // 2026-02-06, document 6 gets 2026-01-06 and 2026-02-01. Sorting by one column
                // therefore gives the reverse of the other, and a test can tell which was used.
                vdxtest::Archive::exec(
                    QStringLiteral("UPDATE documents SET creation_date = ?, modification_date = ? WHERE id = ?"),
                    {QStringLiteral("2026-01-%1T10:00:00.000Z").arg(d, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2026-02-%1T10:00:00.000Z").arg(7 - d, 2, 10, QLatin1Char('0')), doc->id()});
            }
            // Same opposed order for the studies: the first gets January and August 2025, the
            // fourth April and May. It runs after the document loop, so nothing done there can
            // overwrite these dates.
            vdxtest::Archive::exec(
                QStringLiteral("UPDATE studies SET creation_date = ?, modification_date = ? WHERE id = ?"),
                {QStringLiteral("2025-0%1-01T09:00:00.000Z").arg(n),
                 QStringLiteral("2025-0%1-01T09:00:00.000Z").arg(9 - n), study.id()});
        }
        ids[QStringLiteral("studies")] = studies;
        // One flat list in plan order: indexes 0 and 1 belong to the first study, 2 to the second,
        // 3 and 4 to the third, 5 to the fourth.
        ids[QStringLiteral("documents")] = documents;
        return ids;
    }

    Q_INVOKABLE int addPatient(const QString &idVdx, const QString &first, const QString &last, const QString &sex,
                               const QDate &birth)
    {
        Patient p;
        // setProperty looks names up at run time; one that Patient does not declare would become a
        // dynamic property without any error.
        p.setProperty("id_vdx", idVdx);
        p.setProperty("first_name", first);
        p.setProperty("last_name", last);
        p.setProperty("sex", sex);
        // Noon UTC keeps the calendar date when converted to local time for offsets from -12 hours
        // up to just under +12; midnight would slip to the day before anywhere west of Greenwich.
        p.setProperty("birthdate", QDateTime(birth, QTime(12, 0), Qt::UTC));
        return p.save() ? p.id() : -1;
    }
    Q_INVOKABLE int addInstitute(const QString &name)
    {
        Institute i;
        i.setProperty("name", name);
        return i.save() ? i.id() : -1;
    }
    Q_INVOKABLE int addTag(const QString &name)
    {
        Tag t;
        t.setProperty("name", name);
        return t.save() ? t.id() : -1;
    }
    Q_INVOKABLE bool tagDocument(int tag, int document)
    {
        return vdxtest::Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (?, ?)"),
                                      {tag, document});
    }

    // Operator ids, -1 until setUp fills them in. seed uses m_admin as the creator of its studies
    // and documents, so it has to run after that.
    int m_admin = -1, m_user = -1, m_reader = -1;

private:
    TestPlugin *m_plugin;
};


// Publishes everything on the engine's root context; the caller keeps the
// data root alive as long as the engine.
inline Fixture *setUp(QQmlEngine *engine, QObject *owner, std::unique_ptr<vdxtest::FreshDataRoot> &root)
{
    // Qt builds its per-application folders and default settings location from this name, so it is
    // set before anything below can ask for them.
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    root = std::make_unique<vdxtest::FreshDataRoot>();
    QQmlContext *context = engine->rootContext();
    engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    // The engine takes ownership of the provider, so it gets no parent here.
    engine->addImageProvider(QStringLiteral("plugins"), new PluginIcons);
    SettingsManager::init(owner);
    AuthenticationManager::init(owner);
    StringsManager::init(owner);
    VDXCommon::init(context);

    auto *plugin = new TestPlugin;
    plugin->setParent(owner);
    // getPlugin returns this object to QML, and the engine may garbage-collect a returned object
    // that has neither a parent nor an explicit ownership. CppOwnership rules that out even if the
    // parent changes.
    QQmlEngine::setObjectOwnership(plugin, QQmlEngine::CppOwnership);
    QSqlQuery known(storage::db());
    known.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
    // The braced form is also what toString() yields by default in seed, so the plug-in row and
    // the studies are given the same text.
    known.addBindValue(plugin->getPluginUUID().toString(QUuid::WithBraces));
    known.addBindValue(plugin->getPluginCode());
    known.addBindValue(plugin->getPluginVersionNumber());
    if (!known.exec())
        qWarning() << "plug-in row not written:" << known.lastError().text();

    auto *fixture = new Fixture(plugin);
    fixture->setParent(owner);
    fixture->m_admin =
        vdxtest::Archive::addOperator(QStringLiteral("admin"), QStringLiteral("Ada"), QStringLiteral("Admin"), 15);
    fixture->m_user =
        vdxtest::Archive::addOperator(QStringLiteral("user1"), QStringLiteral("Ugo"), QStringLiteral("User"), 14);
    fixture->m_reader =
        vdxtest::Archive::addOperator(QStringLiteral("reader"), QStringLiteral("Rita"), QStringLiteral("Reader"), 4);
    vdxtest::Archive::logAs(15, fixture->m_admin);
    context->setContextProperty(QStringLiteral("testPlugin"), plugin);
    auto *plugins = new PluginList(plugin);
    plugins->setParent(owner);
    vdxtest::standInShell(context, plugins);
    context->setContextProperty(QStringLiteral("fixture"), fixture);
    return fixture;
}

} // namespace archivetest
