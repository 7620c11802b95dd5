// Qt Quick Test runner of the program's screens. Each suite gets the real
// surroundings of the main window: a fresh archive, the library's singletons
// and start-up, both plug-ins from the program's folder with their icon
// provider (or, for the suites that load them as the program does, the means
// to load them), and the helper "shellTest".
#include "pluginmanager.h"
#include "shelltest.h"

#include "core/vdx_common.h"
#include "model/stringsmanager.h"
#include "services/authenticationmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "storage/datadirs.h"

#include <QtQuickTest/quicktest.h>
#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// What the program does after its window's first frame: the plug-ins' loading.
class PluginLoading : public QObject
{
    Q_OBJECT
public:
    PluginLoading(PluginManager *plugins, QQmlContext *context) : m_plugins(plugins), m_context(context) {}
    Q_INVOKABLE void load() { m_plugins->loadPlugins(m_context); }

private:
    PluginManager *m_plugins;
    QQmlContext *m_context;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        // Every suite starts from an empty data root of its own.
        QDir(storage::getDataDirPath()).removeRecursively();
        QDir().mkpath(storage::getDataDirPath());
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        QQmlContext *context = engine->rootContext();
        StringsManager::init(engine);
        SettingsManager::init(engine);
        settingsManager()->setHtmlManual(QUrl::fromLocalFile(QStringLiteral("/nonexistent/manual/en/index.html")));
        ProfilingManager::init(engine);
        AuthenticationManager::init(engine);
        VDXCommon::init(context);
        // The suites of pluginslater/ start as the program does: the plug-ins
        // wait until the suite loads them through "pluginLoading".
        const bool later = qEnvironmentVariableIsSet("VDX_SCREENS_PLUGINS_LATER");
        auto *plugins = new PluginManager(context, QStringLiteral(VDX_BIN_DIR),
                                          later ? PluginManager::Loading::Later : PluginManager::Loading::Now);
        if (later)
            context->setContextProperty(QStringLiteral("pluginLoading"), new PluginLoading(plugins, context));
        engine->addImageProvider(QStringLiteral("plugins"), plugins);
        context->setContextProperty(QStringLiteral("shellTest"), new ShellTest(engine));
        context->setContextProperty(QStringLiteral("screensDir"),
                                    QUrl::fromLocalFile(QStringLiteral(VDX_SCREENS_DIR "/")));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_screens, Setup)

#include "tst_screens.moc"
