// Qt Quick Test runner of the dialogs that work on the archive: each suite
// runs over a fresh temporary archive (see archivehelper.h).
#include "archivehelper.h"

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        if (!ArchiveHelper::setUp(engine))
            qFatal("the test archive could not be made");
        // Where the gallery suite writes its picture (empty: it writes none).
        engine->rootContext()->setContextProperty(QStringLiteral("vdxGalleryOut"),
                                                  QString::fromLocal8Bit(qgetenv("VDX_GALLERY_OUT")));
    }
    void cleanupTestCase() { ArchiveHelper::tearDown(); }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_dialogs_archive, Setup)

#include "tst_dialogs_qml.moc"
