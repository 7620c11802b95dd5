// Qt Quick Test runner for walks over the carotid analysis and review
// screens with the real plug-in object: a fresh archive with a logged-in
// operator who may write, the library's context objects, the plug-in
// published as "CAR" by its own registerProperties, and the fixture of
// walkfixture.h.
#include "walkfixture.h"

#include "archivefixture/pluginwalk.h"

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }
    void qmlEngineAvailable(QQmlEngine *engine) { m_world.setUp(this, engine); }

private:
    vdxtest::PluginWalkWorld<VDXTamsel, tamselwalk::Fixture> m_world;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(tamsel_walk, Setup)

#include "tst_tamsel_walk.moc"
