// Qt Quick Test runner for the QML component library. It gives the engine the
// suite's QML import path, a stand-in for the main window's "plugins" image
// provider, which the plug-in icon tile asks for its icon, and the library's
// settings over the test's own data root, which the information cards read.
#include "services/settingsmanager.h"

#include <QtCore/QCoreApplication>
#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickImageProvider>
#include <QtGui/QImage>
#include <QtCore/QUrl>

namespace {

// Answers the two test plug-ins' UUIDs with a square in a colour of their own;
// any other id gives an empty image, as the real provider does.
class TestPluginIcons : public QQuickImageProvider
{
public:
    TestPluginIcons() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &rawId, QSize *size, const QSize &requested) override
    {
        const QString id = QUrl::fromPercentEncoding(rawId.toUtf8());
        QColor colour;
        if (id == QLatin1String("{11111111-1111-1111-1111-111111111111}"))
            colour = QColor(0x2f, 0xa0, 0xf7);
        else if (id == QLatin1String("{22222222-2222-2222-2222-222222222222}"))
            colour = QColor(0xcc, 0x00, 0x00);
        else
            return {};
        const QSize out = requested.isValid() && !requested.isEmpty() ? requested : QSize(64, 64);
        QImage image(out, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        if (size)
            *size = out;
        return image;
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { SettingsManager::init(qApp); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        engine->addImageProvider(QStringLiteral("plugins"), new TestPluginIcons);
        // Where the gallery suite writes its picture (empty: it writes none).
        engine->rootContext()->setContextProperty(QStringLiteral("vdxGalleryOut"),
                                                  QString::fromLocal8Bit(qgetenv("VDX_GALLERY_OUT")));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_qmlcontrols, Setup)

#include "tst_qmlcontrols.moc"
