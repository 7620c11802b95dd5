/*
 * Prepares the application's look, graphics back end, language, log and first QML types, and moves
 * slow work off the calling thread. The OpenGL trial and the splash decoding each start in a
 * constructor through std::async and hand over by a future; where no thread can be started a
 * deferred future takes its place, so the collecting code stays the same. Each future gives its
 * result once, which is why valid() is asked first. The result of systemLocale() feeds
 * installTranslation(), and addTagConversions() translates on the spot, so it has to come after
 * that.
 */
#include "startup.h"

#include "shellsingletons.h"

#include "model/stringsmanager.h"
#include "services/qmlmodules.h"
#include "services/settingsmanager.h"
#include "video/ffmpegondemand.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSysInfo>
#include <QThreadPool>
#include <QTranslator>

#include <chrono>
#include <system_error>

namespace startup {

void applyPalette()
{
    // setColor() without a colour group fills the active, inactive and disabled groups alike, so
    // disabled text is black too.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(230, 230, 230));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(220, 220, 220));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
}

void applyFontAndStyle()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app) {
        app->setStyleSheet(
            QStringLiteral("QToolTip { color: #000000; background-color: #57A6DD; border: 1px solid white; }"));
        // setStyleSheet() replaces the whole sheet, so the tool tip rule is read back and put in
        // front; setting the second rule alone would drop it.
        app->setStyleSheet(app->styleSheet() + QStringLiteral("QMessageBox { messagebox-text-interaction-flags: 5; }"));
    }
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; a later
    // call has no effect on it.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

namespace {

bool openGLContextCanBeMade()
{
    // The context is created but not made current, so the trial needs no surface. It is created
    // and destroyed on the same thread, whichever one calls.
    QOpenGLContext probe;
    return probe.create();
}

void selectGraphicsApi(bool openGL)
{
    if (openGL) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        return;
    }
    qDebug() << "No OpenGL context can be made here; Qt Quick uses its software renderer";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace

void selectGraphicsApi()
{
    // Lets Qt Quick log its scene graph set-up. Each call replaces the rules of an earlier
    // setFilterRules(), so further rules belong in the same string.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.scenegraph.general=true"));
    selectGraphicsApi(openGLContextCanBeMade());
}

GraphicsApiChoice::GraphicsApiChoice()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.scenegraph.general=true"));
    // Asking the platform whether it makes contexts on other threads would
    // load the driver right here; a refusal there is tried again below.
    try {
        // The explicit async policy throws when no thread can be started; the default policy could
        // put the trial off without telling.
        m_openGL = std::async(std::launch::async, &openGLContextCanBeMade);
    } catch (const std::system_error &) {
        // No thread to be had: the trial waits for apply().
        m_openGL = std::async(std::launch::deferred, [] { return false; });
    }
}

void GraphicsApiChoice::apply(const std::function<void()> &whileWaiting)
{
    if (!m_openGL.valid())
        return;
    // Wakes about every millisecond to run whileWaiting, which therefore must not be empty. A
    // deferred future answers "deferred" and not "timeout", so the loop ends at once in that case.
    while (m_openGL.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout)
        whileWaiting();
    selectGraphicsApi(m_openGL.get() || openGLContextCanBeMade());
}

void GraphicsApiChoice::finish()
{
    if (m_openGL.valid())
        m_openGL.wait();
}

namespace {

std::future<QImage> decodeAhead(const QString &path)
{
    // Decodes to QImage, which may be used on any thread; QPixmap belongs to the GUI thread, so
    // picture() converts there.
    const auto decode = [path] { return QImage(path); };
    try {
        return std::async(std::launch::async, decode);
    } catch (const std::system_error &) {
        // No thread to be had: the picture is decoded when it is asked for.
        return std::async(std::launch::deferred, decode);
    }
}

} // namespace

SplashPictures::SplashPictures()
    : m_maker(decodeAhead(QStringLiteral(":///images/splash_velan.png"))),
      m_coBrand(decodeAhead(QStringLiteral(":///images/splash_tovenna.png")))
{}

QPixmap SplashPictures::picture(bool coBrand)
{
    std::future<QImage> &chosen = coBrand ? m_coBrand : m_maker;
    // get() empties the chosen future: asking for the same picture again gives a null pixmap,
    // while the other picture can still be fetched.
    QPixmap picture = chosen.valid() ? QPixmap::fromImage(chosen.get()) : QPixmap();
    // Two image pixels per logical pixel: a picture 800 pixels wide is laid out 400 wide.
    picture.setDevicePixelRatio(2);
    return picture;
}

void SplashPictures::finish()
{
    for (std::future<QImage> *decoding : {&m_maker, &m_coBrand})
        if (decoding->valid())
            decoding->wait();
}

void logIdentity()
{
    qDebug().noquote() << QStringLiteral("VENDRIX VERSION ") + SettingsManager::softwareVersion()
                              + QStringLiteral(" - RELEASED ON ")
                              + SettingsManager::softwareReleaseDate().toString(Qt::TextDate) + QStringLiteral(" - ");
    qDebug().noquote() << QStringLiteral("Running on") + QSysInfo::prettyProductName() + QStringLiteral("   OS code:")
                              + QSysInfo::productVersion() + QStringLiteral("   CPU:")
                              + QSysInfo::currentCpuArchitecture();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        qDebug() << "Screen:" << i << "  DPI:" << screen->logicalDotsPerInch() << "  Geometry:" << screen->geometry()
                 << "  Available geometry:" << screen->availableGeometry();
    }
}

Locale systemLocale()
{
    Locale locale;
    locale.name = QLocale::system().name();
    locale.language = locale.name.left(2);
    if (locale.language == QLatin1String("ja")) {
        qDebug() << "Skipped Japanese localization" << locale.name;
        // Both fields are replaced because installTranslation() tries the name and then the
        // language; "ja" left in either could still load a Japanese file.
        locale.name = QStringLiteral("xx_XX");
        locale.language = QStringLiteral("xx");
    }
    return locale;
}

void installTranslation(QTranslator &translator, const Locale &locale)
{
    const QString prefix = QStringLiteral("languages/vdx_");
    if (translator.load(prefix + locale.name) || translator.load(prefix + locale.language))
        qDebug() << "Localization found for" << locale.name;
    else
        qDebug() << "No localization found for" << locale.name;
    // The application does not take ownership: the caller keeps the translator alive for as long
    // as its texts are needed, since destroying it removes it.
    QCoreApplication::installTranslator(&translator);
}

QUrl manualUrl(const QString &language)
{
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString pattern = QStringLiteral("manual/%1/index.html");
    QString path = appDir.filePath(pattern.arg(language));
    if (!QFileInfo::exists(path))
        path = appDir.filePath(pattern.arg(QStringLiteral("en")));
    return QUrl::fromLocalFile(path);
}

void addTagConversions()
{
    StringsManager *strings = stringsManager();
    if (!strings)
        return;
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the lookup happens in the
    // loop below, with the same "main" context. A context differing between the two would leave
    // the names untranslated.
    const char *const names[] = {
        QT_TRANSLATE_NOOP("main", "Anterior Left"),  QT_TRANSLATE_NOOP("main", "Anterior Right"),
        QT_TRANSLATE_NOOP("main", "Posterior Left"), QT_TRANSLATE_NOOP("main", "Posterior Right"),
        QT_TRANSLATE_NOOP("main", "Lateral Left"),   QT_TRANSLATE_NOOP("main", "Lateral Right")};
    for (const char *name : names)
        strings->addConversionEntry(QLatin1String(name), QCoreApplication::translate("main", name));
}

bool logsInByItself(const SettingsManager &settings)
{
    // As the main window reads it: a boolean true, nothing that converts to one.
    const QVariant value = settings.getConfigSettingValue(QStringLiteral("AUTO_LOGIN"));
    // The type is tested first because toBool() would also accept the string "true" or a nonzero
    // number. A missing value is not a bool and gives false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

ScreenTypesAhead::ScreenTypesAhead(QQmlEngine *engine, const QList<QUrl> &files)
{
    vdx::registerQmlModules();
    registerShellQmlTypes();
    for (const QUrl &file : files)
        m_components.push_back(std::make_unique<QQmlComponent>(engine, file, QQmlComponent::Asynchronous));
}

// Defined here, where QQmlComponent is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete.
ScreenTypesAhead::~ScreenTypesAhead() = default;

// Delivers only the waiting events of one type, to whichever receiver; input, paint and timer
// events stay queued for the event loop.
void ScreenTypesAhead::serve()
{
    // The loader's requests to the GUI thread are the engine's events of this
    // type; nothing else of the program posts it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

void afterFirstFrame(QQuickWindow *window, QObject *receiver, std::function<void()> work)
{
    // The render thread swaps; the work is queued to the receiver's thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, receiver, std::move(work),
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void preloadMediaLibraries()
{
    // Returns at once; the outcome reaches the log only, so a caller cannot tell from here whether
    // the libraries were opened.
    QThreadPool::globalInstance()->start([] {
        QString error;
        if (!vdx::ffmpeg::loadLibraries(&error))
            qWarning().noquote() << "FFmpeg's libraries cannot be opened: " + error;
    });
}

} // namespace startup
