// Qt Quick Test runner for the carotid plug-in's screens. The plug-in's QML
// resources are compiled in; the engine gets the library's import path and its
// graphics types (time series, ROIs, plaque canvas), as the program has them,
// the scripted stand-in of the plug-in object as the singleton CAR, the
// library's settings over the test's own data root and, as "testConfig", the
// installation's switches.
#include "../../VDX_Common/fakes/configfile.h"

#include "graphics/graphicstypes.h"
#include "services/presetmanager.h"
#include "services/settingsmanager.h"
#include "storage/datadirs.h"

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtQml/QQmlComponent>
#include <QtCore/QUrl>

namespace {

// What a suite switches in "config.json": `set(values)` puts only these over
// the defaults, for the screens made from then on.
class ConfigSwitches : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE bool set(const QVariantMap &values) { return vdxtest::replaceConfig(values); }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        vdx::registerGraphicsTypes();
        // The preset and settings services keep their files under the data
        // root, here the test's own home.
        storage::createDataRoot();
        SettingsManager::init(qApp);
        // The screens read the plug-in object as the singleton CAR of module
        // VDX_Tamsel, which the plug-in's objects register; this runner has
        // the screens without them, and each engine gets the scripted
        // stand-in under that name instead, made by the engine and gone
        // with it.
        qmlRegisterSingletonType<QObject>("VDX_Tamsel", 1, 0, "CAR", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
            QQmlComponent car(engine, QUrl::fromLocalFile(QStringLiteral(VDX_TAMSEL_QML_TEST_DIR "/StandInCar.qml")));
            QObject *stand = car.create();
            if (!stand)
                qFatal("StandInCar.qml: %s", qPrintable(car.errorString()));
            return stand;
        });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        // Where the window walk writes its screenshots (empty: it writes none).
        const QString out = QString::fromLocal8Bit(qgetenv("VDX_WALK_OUT"));
        if (!out.isEmpty())
            QDir().mkpath(out);
        engine->rootContext()->setContextProperty(QStringLiteral("vdxWalkOut"), out);
        engine->rootContext()->setContextProperty(QStringLiteral("testConfig"), new ConfigSwitches(engine));
        auto *presets = new PresetManager(engine);
        presets->loadPresets();
        PresetManager::setQmlInstance(presets);
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_tamselscreens, Setup)

#include "tst_tamselscreens.moc"
