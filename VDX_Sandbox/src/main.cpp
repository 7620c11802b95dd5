// The entry point of `vendrix`: brings the suite up in a fixed order, runs the
// event loop, and shuts down through the quit signal's slots in the order in
// which they were connected (lock, library, plug-in manager). What the first
// screen does not need waits for its first frame: the plug-ins (unless the
// dashboard comes first) and FFmpeg's libraries.

#include "instancelock.h"
#include "memoryrelease.h"
#include "pluginmanager.h"
#include "quitsignals.h"
#include "startup.h"
#include "vdxinit.h"

#include "core/vdx_common.h"
#include "model/stringsmanager.h"
#include "services/authenticationmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"
#include "storage/recovery.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSplashScreen>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    MemoryRelease::tuneAllocator();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    installQuitSignalHandlers();

    if (isAlreadyRunning())
        return 0;

    startup::SplashPictures splashPictures;
    startup::applyPalette();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &removeLockFile);
    startup::GraphicsApiChoice graphicsApi;

    VDXInit vdxInit(&app);

    const QString dataRoot = appDataDirPath();
    if (!QDir(dataRoot).exists()) {
        qDebug() << "Initializing application data...";
        // Owner-only: the data root holds patient data.
        if (!storage::createDataRoot()) {
            qDebug().noquote() << QStringLiteral("Unable to access application data directory: ") + dataRoot;
            return -1;
        }
    }
    storage::initLog();
    startup::logIdentity();
    startup::applyFontAndStyle();

    const startup::Locale locale = startup::systemLocale();
    QTranslator translator;
    startup::installTranslation(translator, locale);

    auto *engine = new QQmlApplicationEngine;
    QQmlContext *context = engine->rootContext();
    StringsManager::init(&app);
    startup::addTagConversions();
    SettingsManager::init(&app);
    ProfilingManager::init(&app);
    AuthenticationManager::init(&app);
    // Its check and key derivation run beside the window's making up to the
    // library's start-up, which waits for them.
    VDXCommon::openArchiveAhead();
    SettingsManager *settings = settingsManager();
    settings->setHtmlManual(startup::manualUrl(locale.language));
    settings->setSerialNumber(settings->getConfigSettingValue(QStringLiteral("SERIAL_NUMBER")).toString());
    qDebug().noquote() << QStringLiteral("UDI:") + settings->getSerialNumber();

    // The login screen needs none of the plug-ins: they are loaded once its
    // first frame is on the screen, and the dashboard waits for them (their
    // tiles). Logged in by itself, the program shows the dashboard first and
    // loads them before it.
    const bool loginFirst = !startup::logsInByItself(*settings);
    engine->addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/qml"));
    const QUrl mainWindowFile(QStringLiteral("qrc:///qml/main.qml"));
    QList<QUrl> firstScreens{mainWindowFile};
    if (loginFirst)
        firstScreens << QUrl(QStringLiteral("qrc:///qml/Login.qml"));
    auto screenTypes = std::make_unique<startup::ScreenTypesAhead>(engine, firstScreens);
    // A start that stops while the archive is opened (it cannot be opened, a
    // newer one is refused) ends the process from within: the loader must
    // not be loading the screens' types ahead, nor the graphics trial and the
    // splash's decoding running, while the libraries are torn down at exit.
    storage::setStartStopCleanup([&screenTypes, engine, &graphicsApi, &splashPictures] {
        screenTypes.reset();
        delete engine;
        graphicsApi.finish();
        splashPictures.finish();
    });

    const bool coBrand = settings->getConfigSettingValue(QStringLiteral("TOVENNA_LOGO")).toBool();
    QSplashScreen splash(splashPictures.picture(coBrand));
    splash.show();
    // Until the archive is open this thread would only wait for it; the
    // screens' types are loaded on meanwhile.
    screenTypes->serve();
    while (storage::openingAheadRuns(1))
        screenTypes->serve();

    vdxInit.initAllModules(context, engine);
    storage::setStartStopCleanup(nullptr);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &vdxInit, &VDXInit::uninitAllModules);

    auto *plugins =
        new PluginManager(context, QString(), loginFirst ? PluginManager::Loading::Later : PluginManager::Loading::Now);
    engine->addImageProvider(QStringLiteral("plugins"), plugins);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, plugins, &PluginManager::unloadPlugins);
    new MemoryRelease(engine);

    graphicsApi.apply([&screenTypes] { screenTypes->serve(); });
    engine->load(mainWindowFile);
    screenTypes.reset();
    splash.close();
    auto *window =
        engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    if (!window) {
        // Without its window the program would run on unseen; shut down in order instead.
        qCritical() << "The main window could not be loaded";
        removeLockFile();
        vdxInit.uninitAllModules();
        return -1;
    }
    startup::afterFirstFrame(window, plugins, [plugins, context] {
        if (!plugins->isReady())
            plugins->loadPlugins(context);
        startup::preloadMediaLibraries();
    });
    if (const storage::RestoreReport restored = storage::lastRestore(); restored.isValid()) {
        // The operator must learn at once that the archive was put back from a
        // backup and that later changes are not in it; the box does not hold up
        // the login behind it.
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("main", "Archive Restored"),
                                    restored.message(), QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    const int status = app.exec();
    // A backup that failed at shut-down is the operator's to know about.
    return status == 0 && storage::shutdownBackupFailed() ? 1 : status;
}
