// Qt Quick Test runner of the program's screens. Each suite gets the real
// surroundings of the main window: a fresh archive, the library's singletons
// and start-up, both plug-ins from the program's folder with their icon
// provider, and the helper "shellTest".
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
        auto *plugins = new PluginManager(context, QStringLiteral(VDX_BIN_DIR));
        engine->addImageProvider(QStringLiteral("plugins"), plugins);
        context->setContextProperty(QStringLiteral("shellTest"), new ShellTest(engine));
        context->setContextProperty(QStringLiteral("screensDir"),
                                    QUrl::fromLocalFile(QStringLiteral(VDX_SCREENS_DIR "/")));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_screens, Setup)

#include "tst_screens.moc"
