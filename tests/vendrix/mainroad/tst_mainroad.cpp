// Qt Quick Test runner of the main-road walks. It brings the program up as
// `vendrix` does, step by step and in the same order (application object,
// palette, graphics back end, data root, log, fonts and style, translation,
// the library's singletons, the library's start-up, the plug-in manager over
// the program's own folder), over the data root of the test's own HOME,
// which it empties first (unless VDX_ROAD_RESTART is set): each walk starts
// on a machine that never ran the suite. The suites then open the program's main window and walk it. Only the
// single-instance lock is left out: it lives in a folder shared by every run
// on the machine.
#include "pluginmanager.h"
#include "roadfixture.h"
#include "screenfit.h"
#include "shelltest.h"
#include "startup.h"
#include "vdxinit.h"

#include "model/stringsmanager.h"
#include "services/authenticationmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include <QtQuickTest/quicktest.h>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() : m_init(nullptr) {}

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        const QString dataRoot = appDataDirPath();
        // A restart after a kill keeps what the killed run left.
        if (qEnvironmentVariableIsEmpty("VDX_ROAD_RESTART"))
            QDir(dataRoot).removeRecursively();
        if (!QDir(dataRoot).exists() && !storage::createDataRoot())
            qFatal("the data root %s cannot be made", qPrintable(dataRoot));
        storage::initLog();
        // After the log's own handler, so that both see every message.
        ScreenFit::recordQmlMessages();
        startup::logIdentity();
        startup::applyFontAndStyle();
        startup::installTranslation(m_translator, startup::systemLocale());

        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("htmlManual"), startup::manualUrl(startup::systemLocale().language));
        StringsManager::init(qApp, context);
        startup::addTagConversions();
        SettingsManager::init(qApp, context);
        ProfilingManager::init(qApp, context);
        AuthenticationManager::init(qApp, context);
        m_init.initAllModules(context, nullptr);
        auto *plugins = new PluginManager(context, QStringLiteral(VDX_BIN_DIR));
        engine->addImageProvider(QStringLiteral("plugins"), plugins);

        context->setContextProperty(QStringLiteral("shellTest"), new ShellTest(engine));
        context->setContextProperty(QStringLiteral("roadHelper"),
                                    new RoadFixture(context, qEnvironmentVariable("VDX_ROAD_WORK", QDir::tempPath())));
        context->setContextProperty(QStringLiteral("screenFit"), new ScreenFit(engine));
        context->setContextProperty(QStringLiteral("screensDir"), QUrl::fromLocalFile(QStringLiteral(VDX_SCREENS_DIR "/")));
    }

    void cleanupTestCase() { m_init.uninitAllModules(); }

private:
    VDXInit m_init;
    QTranslator m_translator;
};

} // namespace

int main(int argc, char **argv)
{
    RoadFixture::markStart();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    startup::applyPalette();
    startup::selectGraphicsApi();
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "vendrix_mainroad", nullptr, &setup);
}

#include "tst_mainroad.moc"
