/*
 * Runs the library's life in one process, from an empty data folder to shut-down, and checks the
 * state in between from C++ and from QML. Qt Test calls the slots in the order they are declared,
 * and the tests build on that: initOpensTheArchiveAndPublishes() makes m_engine and the services,
 * the tests after it read the same objects, and uninitBacksUpAndClosesTheLog() takes them down. A
 * new test that needs the engine therefore belongs between those two.
 */
#include "core/vdx_common.h"
#include "acquisition/grabbermanager.h"
#include "dicom/dicommanager.h"
#include "model/archivelists.h"
#include "model/stringsmanager.h"
#include "services/profilingmanager.h"
#include "solverclient/halvexclient.h"
#include "storage/version.h"
#include "reports/pictureprovider.h"
#include "services/authenticationmanager.h"
#include "services/presetmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include "../fakes/qmlsingleton.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

// The library's identity, and its start-up and shut-down inside a host:
// what init publishes and registers, and what uninit leaves behind.
class TestCore : public QObject
{
    Q_OBJECT

private:
    // Becomes XDG_DATA_HOME for the run; the folder goes away with the test object, after the last
    // test.
    QTemporaryDir m_home;
    // Null until the init test makes it and again once the uninit test has deleted it; the tests
    // in between share it.
    QQmlEngine *m_engine = nullptr;

    // One of the archive's lists as the screens read it (ArchiveLists.<name>).
    static QObject *list(const char *name)
    {
        // Null comes back both when no lists are set up and when the property is missing or holds
        // no object, so a renamed property shows up as a null list.
        ArchiveLists *lists = ArchiveLists::qmlInstance();
        return lists ? lists->property(name).value<QObject *>() : nullptr;
    }

    // What a screen of `engine` reads under the singleton `type` of VDXCommon.
    static QObject *singleton(QQmlEngine *engine, const QString &type, QString *error)
    {
        return vdxtest::readSingleton(engine, QStringLiteral("VDXCommon"), type, error);
    }

private slots:
    void versionTextStartsWithDataRootDigit()
    {
        const QString v = vdx::softwareVersion();
        QCOMPARE(v, QStringLiteral("5.0.2.130"));
        QCOMPARE(v.left(1), QStringLiteral("5"));
    }

    void initOpensTheArchiveAndPublishes()
    {
        // The environment and the application name are set before the first storage call, so that
        // no path is asked for while the user's own data folder is still in force.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        QDir().mkpath(storage::getDataDirPath());
        QVERIFY(storage::initLog());
        m_engine = new QQmlEngine;
        m_engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        // The services that the host sets up come before the library's init. They are given the
        // test object and not the engine, and the last test still finds the operator service once
        // the engine is gone.
        SettingsManager::init(this);
        ProfilingManager::init(this);
        StringsManager::init(this);
        AuthenticationManager::init(this);
        VDXCommon::init(m_engine->rootContext());

        for (const char *folder : {"storage", "backup", "faulty", "dicom"})
            QVERIFY2(QFileInfo(storage::getDataDirPath() + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
        QVERIFY(storage::db().isOpen());
        QVERIFY(ArchiveLists::qmlInstance());
        // The parent decides the lifetime: what hangs on the root context is destroyed together
        // with the engine.
        QCOMPARE(ArchiveLists::qmlInstance()->parent(), m_engine->rootContext());
        for (const char *name : {"userModel", "patientsModel", "instituteModel", "protocolsFilter", "docPreviewsFilter",
                                 "studyFilter", "documentFilter", "documentSingleStudyFilter", "patientFilter",
                                 "tagsFilter", "filesFilter", "lastImportFilter", "protocolModel", "tagModel"}) {
            // The name is passed as the failure text, so a missing list is reported by its
            // property name.
            QObject *object = list(name);
            QVERIFY2(object, name);
            QCOMPARE(object->parent(), ArchiveLists::qmlInstance());
        }
        // The casts give the three pointers one common type, which the braced list needs for the
        // loop.
        for (QObject *object :
             {static_cast<QObject *>(PresetManager::qmlInstance()), static_cast<QObject *>(DicomManager::qmlInstance()),
              static_cast<QObject *>(HalvexClient::qmlInstance())}) {
            QVERIFY(object);
            QCOMPARE(object->parent(), m_engine->rootContext());
        }
        // One object published under both names would pass the loop above, hence the direct
        // comparison.
        QVERIFY(list("documentFilter") != list("documentSingleStudyFilter"));
        QCOMPARE(m_engine->imageProvider(QStringLiteral("provider")), PictureProvider::pictureProvider());
    }

    // The screens read the service objects by type name: each engine gets the
    // very object the host set up, not one of its own.
    void servicesAreTheModulesSingletons_data()
    {
        QTest::addColumn<QString>("type");
        // The pointers are read when Qt Test calls this function, after the init test has run, so
        // they are the objects of the running library.
        QTest::addColumn<QObject *>("expected");
        QTest::newRow("AuthenticationManager")
            << "AuthenticationManager" << static_cast<QObject *>(AuthenticationManager::instance());
        QTest::newRow("PresetManager") << "PresetManager" << static_cast<QObject *>(PresetManager::qmlInstance());
        QTest::newRow("DicomManager") << "DicomManager" << static_cast<QObject *>(DicomManager::qmlInstance());
        QTest::newRow("SettingsManager") << "SettingsManager" << static_cast<QObject *>(SettingsManager::instance());
        QTest::newRow("ProfilingManager") << "ProfilingManager" << static_cast<QObject *>(profilingManager());
        QTest::newRow("StringsManager") << "StringsManager" << static_cast<QObject *>(stringsManager());
        QTest::newRow("GrabberManager") << "GrabberManager" << static_cast<QObject *>(vdx::grabberManager());
        QTest::newRow("Halvex") << "Halvex" << static_cast<QObject *>(HalvexClient::qmlInstance());
        QTest::newRow("ArchiveLists") << "ArchiveLists" << static_cast<QObject *>(ArchiveLists::qmlInstance());
    }

    void servicesAreTheModulesSingletons()
    {
        QFETCH(QString, type);
        QFETCH(QObject *, expected);
        // Without this check a service that was not set up would pass: a null expected value
        // equals the null that a failed look-up returns.
        QVERIFY(expected);
        QString error;
        QCOMPARE(singleton(m_engine, type, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A test's own object stands in for the program's; an engine that finds
    // none set up hands out none rather than one of its own.
    void serviceSingletonsTakeWhatWasSetUp()
    {
        // Kept so that the last line can put the program's object back for the tests that follow.
        PresetManager *program = PresetManager::qmlInstance();
        PresetManager own;
        QString error;
        {
            // A QML engine keeps the singleton it was first given, so the replacement is looked up
            // through a new engine. The object is declared outside the block and so outlives that
            // engine.
            PresetManager::setQmlInstance(&own);
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
            QCOMPARE(singleton(&engine, QStringLiteral("PresetManager"), &error), &own);
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        {
            // The text in error was checked before this block, because a look-up that finds
            // nothing may fill it.
            PresetManager::setQmlInstance(nullptr);
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
            QVERIFY(!singleton(&engine, QStringLiteral("PresetManager"), &error));
        }
        PresetManager::setQmlInstance(program);
    }

    void everyRegisteredTypeIsCreatable_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        for (const char *t : {"VDXQueryModel", "MdkEncoder", "GraphItem", "GraphValues", "TimedList", "StudyEntity",
                              "FileSaveDialog", "FolderSelectDialog", "ImageDataItem", "User", "Patient", "Institute",
                              "Protocol", "Tag", "InputCommandProcessor", "DepthScale", "MdkPlayer", "QwtGraphItem"})
            QTest::newRow(t) << "Velan" << t;
        for (const char *t : {"AbstractROI", "ROI_Rectangle", "ROI_Ellipse", "ROI_Polygon", "Roi_PolygonEditor",
                              "DataProcessor", "GraphicalElement", "CanvasManager"})
            QTest::newRow(t) << "ROIs" << t;
        QTest::newRow("VideoUtilities") << "VideoUtilities"
                                        << "VideoUtilities";
    }

    void everyRegisteredTypeIsCreatable()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QQmlComponent component(m_engine);
        // For the row ROI_Ellipse the source reads "import ROIs 1.0", then "ROI_Ellipse {}". A
        // type that is not registered, or cannot be created, makes create() return null, and
        // errorString() tells why.
        component.setData(QStringLiteral("import %1 1.0\n%2 {}\n").arg(module, type).toUtf8(), QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void listTypesTravelToQml()
    {
        QQmlComponent component(m_engine);
        component.setData(
            "import QtQml\nQtObject {\n"
            "  property var list\n"
            "  function sum() { var s = 0; for (var i = 0; i < list.length; ++i) s += list[i]; return s }\n"
            "}\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The list has to arrive as a sequence with a length and an index: 1.5 + 2.5 gives 4. As
        // an opaque value its length would be undefined, the loop would not run and the sum would
        // be 0.
        object->setProperty("list", QVariant::fromValue(QList<qreal>{1.5, 2.5}));
        QVariant sum;
        QMetaObject::invokeMethod(object.get(), "sum", Q_RETURN_ARG(QVariant, sum));
        QCOMPARE(sum.toDouble(), 4.0);
    }

    void uninitBacksUpAndClosesTheLog()
    {
        const QDir backups = storage::getBackupDir();
        // Counted before the shut-down, so that backups already in the folder do not matter: with
        // 0 before, exactly 1 is expected after.
        const int before = backups.entryList({QStringLiteral("*_vdx5.db")}).size();
        // As the host does: the engine and the objects it owns go first.
        delete m_engine;
        m_engine = nullptr;
        // The engine read the operator service as a singleton, and left it to
        // its owner.
        QVERIFY(AuthenticationManager::instance());
        QTest::qWait(1100); // a backup of its own second
        VDXCommon::uninit();
        QCOMPARE(backups.entryList({QStringLiteral("*_vdx5.db")}).size(), before + 1);
        QVERIFY(storage::currentLogFilePath().isEmpty());
        QVERIFY(!storage::db().isOpen());
        // The host's own services are shut down after the library.
        AuthenticationManager::uninit();
        SettingsManager::uninit();
    }
};

// The types created above include visual items, which need a GUI application and not just a core
// one.
QTEST_MAIN(TestCore)
#include "tst_core.moc"
