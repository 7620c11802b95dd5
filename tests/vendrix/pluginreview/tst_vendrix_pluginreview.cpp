// Qt Quick Test runner for the review popup around one plug-in's own review
// screens: a fresh archive with a logged-in operator who may write, the
// library's context objects, the real plug-in object published by its own
// registerProperties, the popup walks' tools as "popupTools", and the
// plug-in's walk fixture: the carotid walks' as "carFixture" or the FMD
// review suites' as "fmdFixture". Two plug-ins cannot share one program
// (each is a Qt plug-in of its own), so this source makes one runner each.
#include "popuptools.h"

#if defined(VDX_REVIEW_CAROTID)
#include "walkfixture.h"
#else
#include "reviewfixture.h"
#endif

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<vdxtest::FreshDataRoot>();
        const int op = vdxtest::startWalkWorld(this, engine);
        QQmlContext *context = engine->rootContext();
        auto *tools = new PopupTools(this);
        tools->op = op;
        context->setContextProperty(QStringLiteral("popupTools"), tools);
#if defined(VDX_REVIEW_CAROTID)
        auto *car = new VDXTamsel;
        vdxtest::publishPlugin(this, engine, car);
        auto *fixture = new tamselwalk::Fixture(m_root->home() + QStringLiteral("/media"), car);
        fixture->setParent(this);
        fixture->op = op;
        context->setContextProperty(QStringLiteral("carFixture"), fixture);
#else
        auto *fmd = new VDXOrlin;
        vdxtest::publishPlugin(this, engine, fmd);
        auto *fixture = new orlinreview::Fixture(m_root->home(), fmd, op);
        fixture->setParent(this);
        context->setContextProperty(QStringLiteral("fmdFixture"), fixture);
#endif
    }

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vendrix_pluginreview, Setup)

#include "tst_vendrix_pluginreview.moc"
