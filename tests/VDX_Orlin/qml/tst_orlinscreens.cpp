// Qt Quick Test runner for the FMD plug-in's screens. The plug-in's QML
// resources are compiled in; the engine gets the library's import path and its
// graphics types, as the program has them, the library's settings over the
// test's own data root and the scripted stand-in of the plug-in object as the
// singleton FMD.
#include "mockfmd.h"

#include "acquisition/acquisitionregistration.h"
#include "graphics/graphicstypes.h"
#include "services/presetmanager.h"
#include "services/settingsmanager.h"
#include "storage/datadirs.h"
#include "video/videoregistration.h"

#include <QtCore/QCoreApplication>
#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        vdx::registerGraphicsTypes();
        vdx::registerAcquisitionTypes();
        vdx::registerVideoTypes();
        // The whole screen holds the player, which draws with OpenGL.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // The preset and settings services keep their files under the data
        // root, here the test's own home.
        storage::createDataRoot();
        SettingsManager::init(qApp);
        registerMockFmd();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        auto *presets = new PresetManager(engine);
        presets->loadPresets();
        PresetManager::setQmlInstance(presets);
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_orlinscreens, Setup)

#include "tst_orlinscreens.moc"
