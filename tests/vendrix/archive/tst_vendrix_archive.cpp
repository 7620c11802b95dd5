// Qt Quick Test runner for the archive and records screens, over the world
// of archiveworld.h; the desktop's folder opening is caught.
#include "archiveworld.h"

#include <QtQuickTest/quicktest.h>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        archivetest::setUp(engine, this, m_root);
        QQmlContext *context = engine->rootContext();
        auto *urls = new archivetest::UrlCatcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), urls, "open");
        context->setContextProperty(QStringLiteral("openedUrls"), urls);
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vendrix_archive, Setup)

#include "tst_vendrix_archive.moc"
