#include "roadsetup.h"

#include "memoryrelease.h"
#include "pluginmanager.h"
#include "roadfixture.h"
#include "screenfit.h"
#include "shelltest.h"
#include "startup.h"

#include "services/authenticationmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "model/stringsmanager.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include <QtQuickTest/quicktest.h>
#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

#include <array>
#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace {

// The walks' rare crashes come on loaded CI machines only, in a child
// process whose core is gone with its data root: the crashing thread writes
// its stack to stderr, which the runner's log (and a kill check's output of
// its child) keeps, and the signal then ends the process as before.
void printCrashStack(int signal)
{
    static const char head[] = "\n*** road runner: fatal signal, the crashing thread's stack:\n";
    (void)::write(STDERR_FILENO, head, sizeof head - 1);
    std::array<void *, 64> frames;
    backtrace_symbols_fd(frames.data(), backtrace(frames.data(), int(frames.size())), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void printStacksOfCrashes()
{
    // The first call loads the unwinder, which a signal handler must not do.
    std::array<void *, 1> warm;
    backtrace(warm.data(), int(warm.size()));
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, printCrashStack);
}

} // namespace

RoadSetup::RoadSetup() : m_init(nullptr) {}

void RoadSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    const QString dataRoot = appDataDirPath();
    // A restart after a kill keeps what the killed run left.
    if (qEnvironmentVariableIsEmpty("VDX_ROAD_RESTART"))
        QDir(dataRoot).removeRecursively();
    if (!QDir(dataRoot).exists() && !storage::createDataRoot())
        qFatal("the data root %s cannot be made", qPrintable(dataRoot));
    storage::initLog();
    ScreenFit::recordQmlMessages(engine);
    startup::logIdentity();
    startup::applyFontAndStyle();
    startup::installTranslation(m_translator, startup::systemLocale());

    engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    QQmlContext *context = engine->rootContext();
    StringsManager::init(qApp);
    startup::addTagConversions();
    SettingsManager::init(qApp);
    settingsManager()->setHtmlManual(startup::manualUrl(startup::systemLocale().language));
    ProfilingManager::init(qApp);
    AuthenticationManager::init(qApp);
    m_init.initAllModules(context, nullptr);
    auto *plugins = new PluginManager(context, QStringLiteral(VDX_BIN_DIR));
    engine->addImageProvider(QStringLiteral("plugins"), plugins);
    new MemoryRelease(engine);

    context->setContextProperty(QStringLiteral("shellTest"), new ShellTest(engine));
    context->setContextProperty(QStringLiteral("roadHelper"),
                                new RoadFixture(context, qEnvironmentVariable("VDX_ROAD_WORK", QDir::tempPath())));
    context->setContextProperty(QStringLiteral("screenFit"), new ScreenFit(engine));
    context->setContextProperty(QStringLiteral("screensDir"), QUrl::fromLocalFile(QStringLiteral(VDX_SCREENS_DIR "/")));
    if (extra)
        extra(engine);
}

void RoadSetup::cleanupTestCase()
{
    m_init.uninitAllModules();
}

int runRoads(int argc, char **argv, const char *name, const char *sourceDir,
             const std::function<void(QQmlEngine *)> &publish)
{
    printStacksOfCrashes();
    MemoryRelease::tuneAllocator();
    RoadFixture::markStart();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    startup::applyPalette();
    startup::selectGraphicsApi();
    RoadSetup setup;
    setup.extra = publish;
    return quick_test_main_with_setup(argc, argv, name, sourceDir, &setup);
}
