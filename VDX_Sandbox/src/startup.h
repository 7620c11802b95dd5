#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <QList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class QObject;
class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QQuickWindow;
class QTranslator;
class SettingsManager;

// Steps of the program's start-up that main() runs in order.
namespace startup {

// The palette and the style sheet of the widget parts (message boxes, tool tips).
void applyPalette();
void applyFontAndStyle();

// OpenGL for Qt Quick; the software scene graph, logged, where no OpenGL
// context can be made (a headless machine).
void selectGraphicsApi();

// The same choice in two halves: the trial context is made on a worker
// thread from construction on, as finding out loads the OpenGL driver (a
// tenth of a second and more), while the start goes on with the archive;
// apply() waits for the answer, running `whileWaiting` now and then
// meanwhile, and selects the back end, before the first Qt Quick window
// exists. A start that ends before waits for the worker as the choice goes.
class GraphicsApiChoice
{
public:
    GraphicsApiChoice();
    void apply(const std::function<void()> &whileWaiting);
    // Waits for the trial's worker without choosing, for a start that stops.
    void finish();

private:
    std::future<bool> m_openGL;
};

// The splash's two pictures (the maker's and the co-brand's), decoded on
// worker threads from construction on, while the start goes on with the log
// and the settings: decoding one took some 20 ms the splash waited for, and
// which of them the installation shows is known only from its settings.
// picture() waits for the chosen one. A start that ends before waits for the
// workers as the pictures go.
class SplashPictures
{
public:
    SplashPictures();
    QPixmap picture(bool coBrand);
    // Waits for the workers still decoding, for a start that stops.
    void finish();

private:
    std::future<QImage> m_maker;
    std::future<QImage> m_coBrand;
};

// The version, platform and screen lines at the top of the log.
void logIdentity();

// The system locale's name ("it_IT") and language ("it"); a Japanese locale
// is not translated and gives "xx_XX" / "xx".
struct Locale
{
    QString name;
    QString language;
};
Locale systemLocale();

// Loads "languages/vdx_<name>", else "languages/vdx_<language>", relative to
// the working folder, and installs the translator either way.
void installTranslation(QTranslator &translator, const Locale &locale);

// "manual/<language>/index.html" in the program's folder, else the English one.
QUrl manualUrl(const QString &language);

// The display names of the system tag names.
void addTagConversions();

// Whether the installation logs operator 1 in by itself ("AUTO_LOGIN" true),
// so that the first screen is the dashboard rather than the login.
bool logsInByItself(const SettingsManager &settings);

// The QML types of the first screens (`files`, resources under ":/qml"), with
// every module and type they import, loaded on the engine's loader thread
// from construction on, while the start goes on with the splash and the
// archive; the window's loading then finds them ready instead of waiting
// for them. The modules of the library and of the program are registered
// first, so that the loader finds their types as the screens' own loading
// would. Kept until the window is loaded; errors are left to that loading,
// which reports them as before.
class ScreenTypesAhead
{
public:
    ScreenTypesAhead(QQmlEngine *engine, const QList<QUrl> &files);
    ~ScreenTypesAhead();
    ScreenTypesAhead(const ScreenTypesAhead &) = delete;
    ScreenTypesAhead &operator=(const ScreenTypesAhead &) = delete;

    // The loader hands each QML plug-in's set-up for the engine to the GUI
    // thread and waits until that thread runs it, which it otherwise does
    // only once the window's loading waits for the types: the loading ahead
    // stood still from the first plug-in on. Called on the GUI thread
    // wherever it would wait for something else, it goes on from there.
    void serve();

private:
    std::vector<std::unique_ptr<QQmlComponent>> m_components;
};

// Runs `work` on the GUI thread, once, after `window` has put its first frame
// on the screen; nothing when `receiver` is gone by then.
void afterFirstFrame(QQuickWindow *window, QObject *receiver, std::function<void()> work);

// Opens FFmpeg's libraries on a worker thread, so that the first video shown
// or recorded does not wait for them; a failure is logged.
void preloadMediaLibraries();

} // namespace startup
