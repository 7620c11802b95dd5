/*
 * Puts one temporary archive behind the QML suites and gives them a helper object to fill and
 * empty it. setUp() opens the archive first, then registers the model types and publishes the
 * lists and the helper on the engine; tearDown() drops the archive. The rows go through
 * storage::db() and the archive fixture, so a suite and the components it tests see the same data.
 */
#include "archivehelper.h"

#include "model/archivelists.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/stringsmanager.h"
#include "model/studyentity.h"
#include "model/tag.h"
#include "model/user.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlQuery>
#include <QtQml>

#include <memory>

namespace {
// Owned here and not by the engine, so that tearDown() decides when it closes.
std::unique_ptr<vdxtest::Archive> g_archive;
int g_serial = 0;

// The counter runs on across prefixes and is not reset by clear(), so ids do not repeat within a
// run: the first tag gets "T000000000001", a protocol after it "R000000000002".
QString serialId(const char *prefix)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++g_serial, 12, 10, QLatin1Char('0'));
}
} // namespace

QVariantList ArchiveHelper::column(const QString &sql)
{
    QVariantList out;
    QSqlQuery q(storage::db());
    // A statement that fails gives an empty list, just like one without rows.
    if (q.exec(sql))
        while (q.next())
            out << q.value(0);
    return out;
}

int ArchiveHelper::addTag(const QString &name)
{
    return insert(QStringLiteral("INSERT INTO tags (id_vdx, name, description, creation_date, modification_date) "
                                 "VALUES (?, ?, '', '2024-01-01', '2024-01-01')"),
                  {serialId("T"), name});
}

int ArchiveHelper::addProtocol(const QString &name)
{
    return insert(QStringLiteral("INSERT INTO protocols (id_vdx, name, description, creation_date, modification_date) "
                                 "VALUES (?, ?, '', '2024-01-01', '2024-01-01')"),
                  {serialId("R"), name});
}

void ArchiveHelper::clear()
{
    // Link rows go first and patients last, so that no row is deleted while another still refers
    // to it.
    exec(QStringLiteral("DELETE FROM documents_tags"));
    exec(QStringLiteral("DELETE FROM studies_protocols"));
    // System tags have negative ids and stay.
    exec(QStringLiteral("DELETE FROM tags WHERE id > 0"));
    exec(QStringLiteral("DELETE FROM protocols"));
    exec(QStringLiteral("DELETE FROM documents"));
    exec(QStringLiteral("DELETE FROM studies"));
    exec(QStringLiteral("DELETE FROM patients"));
}

void ArchiveHelper::tearDown()
{
    g_archive.reset();
}

bool ArchiveHelper::setUp(QQmlEngine *engine)
{
    g_archive = std::make_unique<vdxtest::Archive>();
    if (!g_archive->ok)
        return false;
    // The types the library's start-up registers for these components.
    qmlRegisterType<Patient>("Velan", 1, 0, "Patient");
    qmlRegisterType<Institute>("Velan", 1, 0, "Institute");
    qmlRegisterType<Protocol>("Velan", 1, 0, "Protocol");
    qmlRegisterType<Tag>("Velan", 1, 0, "Tag");
    qmlRegisterType<User>("Velan", 1, 0, "User");
    qmlRegisterType<StudyEntity>("Velan", 1, 0, "StudyEntity");

    QQmlContext *root = engine->rootContext();
    StringsManager::init(engine);
    // As the main program does at start-up; the mark tells display names from stored ones.
    for (const char *name :
         {"Anterior Left", "Anterior Right", "Posterior Left", "Posterior Right", "Lateral Left", "Lateral Right"})
        stringsManager()->addConversionEntry(QLatin1String(name), QLatin1Char('~') + QLatin1String(name));
    // The engine is the parent of the lists and of the helper, which are destroyed with it.
    ArchiveLists::setQmlInstance(new ArchiveLists(engine));
    root->setContextProperty(QStringLiteral("testArchive"), new ArchiveHelper(engine));
    return true;
}
