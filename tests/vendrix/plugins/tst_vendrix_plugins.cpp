#include "pluginmanager.h"

#include "../../VDX_Common/archivefixture/archivefixture.h"
#include "../../VDX_Common/fakes/qmlsingleton.h"
#include "../../VDX_Common/model/hostilerecords.h"
#include "model/stringsmanager.h"
#include "model/studyentity.h"
#include "plugin/vdxplugininterface.h"

#include <QApplication>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTamsel = QStringLiteral("{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}");
const QString kOrlin = QStringLiteral("{28bce87a-3526-4d5a-8524-e7fa3f0a763e}");

QString nameOf(VDXPluginInterface *p)
{
    return p ? p->getPluginName() : QStringLiteral("<null>");
}

} // namespace

// The plug-in manager over a folder holding both real plug-ins and three
// fixtures: a module that is no plug-in, a plug-in of another interface, and
// a plug-in that repeats the carotid plug-in's uuid.
class TestVendrixPlugins : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vdxtest::Archive> m_archive;
    std::unique_ptr<QQmlEngine> m_engine;

    void copyInto(const QString &from)
    {
        const QString to = m_dir.filePath(QFileInfo(from).fileName());
        QFile::remove(to);
        QVERIFY2(QFile::copy(from, to), qPrintable(from));
    }

    // Writes an exchange folder's "study" file holding `magic`, `version` and
    // the study's stored properties (without id_vdx for version 1).
    QUrl studyFolder(const QString &name, quint32 magic, quint32 version, const QString &uuid)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/study"));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QDataStream out(&f);
        out.setVersion(QDataStream::Qt_6_0);
        out << magic << version;
        StudyEntity study;
        study.setPluginUUID(uuid);
        study.setStudyType(QStringLiteral("Orlin"));
        const QMetaObject *meta = study.metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!p.isStored() || (version == 1 && qstrcmp(p.name(), "id_vdx") == 0))
                continue;
            out << p.read(&study);
        }
        return QUrl::fromLocalFile(folder);
    }

private slots:
    void initTestCase()
    {
        for (const char *name : {"VDX_Tamsel.so", "VDX_Orlin.so"})
            copyInto(QStringLiteral(VDX_BIN_DIR "/") + QLatin1String(name));
        for (const char *name : {"VDX_NotAPlugin.so", "VDX_Other.so", "VDX_Twin.so"})
            copyInto(QStringLiteral(VDX_FIXTURE_DIR "/") + QLatin1String(name));
        // Neither a non-matching name nor a folder is looked at.
        QFile readme(m_dir.filePath(QStringLiteral("readme.so")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        QDir().mkpath(m_dir.filePath(QStringLiteral("VDX_Folder.so")));
        StringsManager::init(this);
    }

    void init()
    {
        m_archive = std::make_unique<vdxtest::Archive>();
        QVERIFY(m_archive->ok);
        m_engine = std::make_unique<QQmlEngine>();
    }

    void cleanup()
    {
        m_engine.reset();
        m_archive.reset();
    }

    void loadsRegistersAndLists()
    {
        // A row from an older build keeps its version text.
        QVERIFY(vdxtest::Archive::exec(
            QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, 'Orlin_5', '4.9')"), {kOrlin}));
        vdxtest::MessageCapture log;
        QQmlContext *context = m_engine->rootContext();
        PluginManager manager(context, m_dir.path());

        const QStringList lines = log.lines();
        QCOMPARE(lines.first(), QStringLiteral("plugins dir: %1").arg(m_dir.path()));
        QStringList outcome;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("QPluginLoader failed for ")))
                outcome << line.section(QLatin1Char(':'), 0, 0);
            else if (line.startsWith(QLatin1String("Plugin interface does not match"))
                     || line.startsWith(QLatin1String("loaded plugin")))
                outcome << line;
        }
        QCOMPARE(outcome, QStringList({QStringLiteral("QPluginLoader failed for VDX_NotAPlugin.so"),
                                       QStringLiteral("loaded plugin: VDX_Orlin.so"),
                                       QStringLiteral("Plugin interface does not match: VDX_Other.so"),
                                       QStringLiteral("loaded plugin: VDX_Tamsel.so"),
                                       QStringLiteral("loaded plugin: VDX_Twin.so")}));

        QCOMPARE(manager.pluginList().size(), 3);
        QCOMPARE(nameOf(manager.pluginList().at(0)), QStringLiteral("Orlin"));
        QCOMPARE(nameOf(manager.pluginList().at(1)), QStringLiteral("Tamsel"));
        QCOMPARE(nameOf(manager.pluginList().at(2)), QStringLiteral("Twin"));
        QCOMPARE(manager.plugins().at(1).value<VDXPluginInterface *>(), manager.pluginList().at(1));
        for (VDXPluginInterface *p : manager.pluginList())
            QCOMPARE(QQmlEngine::objectOwnership(p), QQmlEngine::CppOwnership);

        // One row per uuid; neither the twin nor the newer build changed a row.
        QCOMPARE(vdxtest::Archive::scalar(QStringLiteral("SELECT count(*) FROM plugins")).toInt(), 2);
        QCOMPARE(vdxtest::Archive::scalar(
                     QStringLiteral("SELECT name || ' ' || version FROM plugins WHERE uuid = '%1'").arg(kTamsel))
                     .toString(),
                 QStringLiteral("Tamsel_5 5.0"));
        QCOMPARE(vdxtest::Archive::scalar(QStringLiteral("SELECT version FROM plugins WHERE uuid = '%1'").arg(kOrlin))
                     .toString(),
                 QStringLiteral("4.9"));

        // Each plug-in published itself.
        // The screens of this engine read the manager and each real plug-in
        // as singletons; the library's document tools find the manager by
        // its former name.
        QString error;
        QCOMPARE(vdxtest::readSingleton(m_engine.get(), QStringLiteral("VendrixShell"), QStringLiteral("PluginManager"),
                                        &error),
                 &manager);
        QCOMPARE(context->contextProperty(QStringLiteral("pluginManager")).value<QObject *>(), &manager);
        QCOMPARE(vdxtest::readSingleton(m_engine.get(), QStringLiteral("VDX_Tamsel"), QStringLiteral("CAR"), &error),
                 manager.pluginList().at(1));
        QCOMPARE(vdxtest::readSingleton(m_engine.get(), QStringLiteral("VDX_Orlin"), QStringLiteral("FMD"), &error),
                 manager.pluginList().at(0));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(context->contextProperty(QStringLiteral("TWIN")).isValid());

        // Friendly names of the plug-in types and of the document types.
        QCOMPARE(stringsManager()->getFriendlyName(QStringLiteral("Tamsel")), QStringLiteral("Tamsel"));
        QCOMPARE(stringsManager()->getFriendlyName(QStringLiteral("StiffnessAndIMT")),
                 QStringLiteral("Stiffness and IMT"));
        QCOMPARE(stringsManager()->getFriendlyName(QStringLiteral("Vasodilation")), QStringLiteral("Vasodilation"));
        QCOMPARE(stringsManager()->getFriendlyName(QStringLiteral("TwinDoc")), QStringLiteral("Twin document"));

        // Look-ups: the first plug-in of a uuid wins, in either form.
        QCOMPARE(nameOf(manager.getPlugin(kTamsel)), QStringLiteral("Tamsel"));
        QCOMPARE(nameOf(manager.getPlugin(kTamsel.mid(1, 36))), QStringLiteral("Tamsel"));
        QCOMPARE(manager.getPlugin(QString()), nullptr);
        QCOMPARE(manager.getPlugin(QStringLiteral("not a uuid")), nullptr);
        QCOMPARE(manager.getPlugin(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), nullptr);
        QCOMPARE(nameOf(manager.getPluginByType(QStringLiteral("Orlin"))), QStringLiteral("Orlin"));
        QCOMPARE(manager.getPluginByType(QStringLiteral("orlin")), nullptr);

        QSignalSpy changed(&manager, &PluginManager::pluginsChanged);
        manager.unloadPlugins();
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager.plugins().isEmpty());
        QVERIFY(log.contains(QStringLiteral("unloadPlugins DONE")));
    }

    void refusedRowKeepsThePlugin()
    {
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("DROP TABLE plugins")));
        vdxtest::MessageCapture log;
        QQmlContext *context = m_engine->rootContext();
        PluginManager manager(context, m_dir.path());
        QCOMPARE(manager.pluginList().size(), 3);
        QVERIFY(log.contains(QStringLiteral("loadPlugin (SELECT)")));
        QVERIFY(!log.contains(QStringLiteral("loaded plugin")));
        // The screens of this engine get no plug-in object.
        QString error;
        QVERIFY(!vdxtest::readSingleton(m_engine.get(), QStringLiteral("VDX_Tamsel"), QStringLiteral("CAR"), &error));
        QVERIFY(!context->contextProperty(QStringLiteral("TWIN")).isValid());
    }

    void emptyFolderListsNothing()
    {
        QTemporaryDir empty;
        vdxtest::MessageCapture log;
        PluginManager manager(m_engine->rootContext(), empty.path());
        QVERIFY(manager.plugins().isEmpty());
        QCOMPARE(log.count(QStringLiteral("plugins dir:")), 1);
    }

    void icons()
    {
        PluginManager manager(nullptr, m_dir.path());
        QCOMPARE(manager.requestImage(QStringLiteral("0"), nullptr, QSize()).size(), QSize(250, 250));
        QCOMPARE(manager.requestImage(QStringLiteral("1"), nullptr, QSize(64, 64)).size(), QSize(64, 64));
        QVERIFY(manager.requestImage(QStringLiteral("7"), nullptr, QSize()).isNull());
        QVERIFY(manager.requestImage(QStringLiteral("-1"), nullptr, QSize()).isNull());
        QVERIFY(manager.requestImage(QStringLiteral("2"), nullptr, QSize()).isNull()); // the twin has none
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kOrlin));
        QCOMPARE(manager.requestImage(encoded, nullptr, QSize()), manager.pluginList().at(0)->getPluginDashboardIcon());
        QVERIFY(manager.requestImage(QStringLiteral("%7Bnope%7D"), nullptr, QSize()).isNull());
    }

    void scaling_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QRect>("drawn"); // where the icon's pixels lie; empty: no check

        QTest::newRow("square of a wide icon") << QSize(64, 64) << QSize(64, 64) << QRect(0, 16, 64, 32);
        QTest::newRow("exact aspect") << QSize(64, 32) << QSize(64, 32) << QRect(0, 0, 64, 32);
        QTest::newRow("width only") << QSize(64, 0) << QSize(64, 32) << QRect(0, 0, 64, 32);
        QTest::newRow("height only") << QSize(0, 16) << QSize(32, 16) << QRect(0, 0, 32, 16);
        QTest::newRow("null size") << QSize(0, 0) << QSize(128, 64) << QRect();
        QTest::newRow("invalid size") << QSize(-1, -1) << QSize(128, 64) << QRect();
        QTest::newRow("tall box") << QSize(40, 100) << QSize(40, 100) << QRect(0, 40, 40, 20);
    }

    void scaling()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, result);
        QFETCH(QRect, drawn);
        QImage icon(128, 64, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        const QImage out = PluginManager::scaleIconToSize(icon, requested);
        QCOMPARE(out.size(), result);
        if (drawn.isNull())
            return;
        for (int y = 0; y < out.height(); ++y) {
            const bool inside = y >= drawn.top() && y <= drawn.bottom();
            QCOMPARE(qAlpha(out.pixel(out.width() / 2, y)) > 128, inside);
        }
    }

    void studyImport()
    {
        PluginManager manager(nullptr, m_dir.path());
        const quint32 magic = StudyEntity().getClassMagic();
        const auto owner = [&](const QUrl &url) {
            return nameOf(manager.pluginForStudyImport(url).value<VDXPluginInterface *>());
        };

        QCOMPARE(owner(studyFolder(QStringLiteral("current"), magic, 3, kOrlin)), QStringLiteral("Orlin"));
        QCOMPARE(owner(studyFolder(QStringLiteral("version1"), magic, 1, kTamsel)), QStringLiteral("Tamsel"));
        QCOMPARE(owner(studyFolder(QStringLiteral("foreign"), magic + 1, 3, kOrlin)), QStringLiteral("<null>"));
        QCOMPARE(owner(studyFolder(QStringLiteral("unknown"), magic, 3,
                                   QStringLiteral("{00000000-0000-0000-0000-000000000009}"))),
                 QStringLiteral("<null>"));
        QCOMPARE(owner(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing")))), QStringLiteral("<null>"));
        // A file cut after the header names nobody.
        const QString cut = m_dir.filePath(QStringLiteral("cut"));
        QDir().mkpath(cut);
        QFile f(cut + QStringLiteral("/study"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream(&f) << magic << quint32(3);
        f.close();
        QCOMPARE(owner(QUrl::fromLocalFile(cut)), QStringLiteral("<null>"));
        // 33 bytes whose first value claims an outline of 2^32 - 1 points,
        // and a study file that is a link to another: both name nobody.
        for (const quint32 version : {1u, 3u}) {
            const QString hostileFolder = m_dir.filePath(QStringLiteral("hostile%1").arg(version));
            QDir().mkpath(hostileFolder);
            QFile h(hostileFolder + QStringLiteral("/study"));
            QVERIFY(h.open(QIODevice::WriteOnly));
            QCOMPARE(h.write(hostile::olderRecord(magic, version, hostile::endlessPolygon(QDataStream::Qt_6_0))), 33);
            h.close();
            QCOMPARE(owner(QUrl::fromLocalFile(hostileFolder)), QStringLiteral("<null>"));
        }
        const QString linked = m_dir.filePath(QStringLiteral("linked"));
        QDir().mkpath(linked);
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("current/study")), linked + QStringLiteral("/study")));
        QCOMPARE(owner(QUrl::fromLocalFile(linked)), QStringLiteral("<null>"));
        // The library's own exchange writer gives a folder the manager reads.
        StudyEntity study;
        study.setPluginUUID(kTamsel);
        const QString exported = m_dir.filePath(QStringLiteral("exported"));
        QDir().mkpath(exported);
        QVERIFY(VDXModel::exportObject(exported + QStringLiteral("/study"), &study));
        QCOMPARE(owner(QUrl::fromLocalFile(exported)), QStringLiteral("Tamsel"));
    }

    void pluginIdentity()
    {
        PluginManager manager(nullptr, m_dir.path());
        VDXPluginInterface *orlin = manager.getPlugin(kOrlin);
        VDXPluginInterface *tamsel = manager.pluginList().at(1);
        QVERIFY(orlin && tamsel);
        QCOMPARE(QStringList({tamsel->getPluginCode(), tamsel->getPluginType(), tamsel->getPluginColor(),
                              tamsel->getPluginVersionNumber(), tamsel->getPluginStudyExtension()}),
                 QStringList({"Tamsel_5", "Tamsel", "#FFB10000", "5.0", "car"}));
        QCOMPARE(QStringList({orlin->getPluginCode(), orlin->getPluginType(), orlin->getPluginColor(),
                              orlin->getPluginVersionNumber(), orlin->getPluginStudyExtension()}),
                 QStringList({"Orlin_5", "Orlin", "#FF004E82", "5.0", "fmd"}));
        QCOMPARE(tamsel->getPluginDocumentTypes(), QList<QString>({"StiffnessAndIMT", "IMT", "Plaque"}));
        QCOMPARE(tamsel->getPluginDocumentFriendlyTypes(), QList<QString>({"Stiffness and IMT", "IMT", "Plaque"}));
        QCOMPARE(orlin->getPluginDocumentFriendlyTypes(), QList<QString>({"FMD", "Vasodilation"}));
        QVERIFY(tamsel->pluginSupportsImages());
        QVERIFY(!orlin->pluginSupportsImages());

        const QList<QString> stiffness{"StiffnessAndIMT"};
        const QList<QString> still{"IMT", "Plaque"};
        const QList<QString> fmd{"FMD", "Vasodilation"};
        const QList<QString> none;
        const struct
        {
            const char *ext;
            QList<QString> car;
            QList<QString> orlin;
        } table[] = {{"png", still, none},    {"PnG", still, none},    {"jpeg", still, none},   {"tiff", still, none},
                     {"mp4", stiffness, fmd}, {"Mov", stiffness, fmd}, {"dcm", stiffness, fmd}, {"", stiffness, fmd},
                     {"gif", none, none},     {"mp4 ", none, none}};
        for (const auto &row : table) {
            QCOMPARE(tamsel->getPluginDocumentTypes(QLatin1String(row.ext)), row.car);
            QCOMPARE(orlin->getPluginDocumentTypes(QLatin1String(row.ext)), row.orlin);
        }

        QVERIFY(tamsel->getPluginReviewQMLFile(QStringLiteral("Plaque"))
                    .endsWith(QLatin1String("/qml/CAR_Review_Plaque.qml")));
        QCOMPARE(orlin->getPluginReviewQMLFile(QStringLiteral("FMD")),
                 QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Review_FMD.qml"));
        QCOMPARE(orlin->getPluginReviewQMLFile(QStringLiteral("Vasodilation")),
                 QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Review_Vasodilation.qml"));
        QCOMPARE(orlin->getPluginReviewQMLFile(QStringLiteral("fmd")), QString());
        QCOMPARE(tamsel->getPluginSettingsQMLFile(), QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Settings.qml"));
        QCOMPARE(orlin->getPluginSettingsQMLFile(), QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Settings.qml"));
        // The objects answer the host's interface cast and nothing that would let QML own them.
        QCOMPARE(tamsel->qt_metacast("VendrixSuite.VDXPlugin"), static_cast<void *>(tamsel));
    }
};

QTEST_MAIN(TestVendrixPlugins)
#include "tst_vendrix_plugins.moc"
