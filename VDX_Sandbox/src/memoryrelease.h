#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QTimer>

class QQmlEngine;
class QQuickWindow;

// Gives what a closed screen freed back to the system. The allocator keeps
// freed memory for its next requests, per thread: the decoding and analysis
// threads of each screen leave whole frames and series behind, and over a
// day of studies the program would keep the largest of every one of them.
// The main window asks for a release whenever a screen has replaced another;
// the script collector runs first, so that what only the closed screen's
// scripts held goes too. The engine's screens read it as the singleton
// MemoryRelease (module VendrixShell).
class MemoryRelease : public QObject
{
    Q_OBJECT
public:
    explicit MemoryRelease(QQmlEngine *engine);
    // The release of `engine`, made now if the engine has none yet.
    static MemoryRelease *of(QQmlEngine *engine);

    // Once the events queued so far have run (the closed screen's deletion
    // among them): collects the engine's garbage, then, once that is
    // deleted too, hands the allocator's free pages back. At rest (the
    // dashboard, where no per-use screen is left) the collector runs
    // kCollectionsAtRest times, each after the last one's deletions, and
    // the compiled screens that nothing shows any more go as well, and so
    // do the windows' drawing caches (see releaseDrawingCaches); the pages
    // are handed back once each shown window has drawn its next frame, in
    // which its scene graph deletes the textures of the images let go of.
    // The next opening compiles its screen and its shaders again.
    Q_INVOKABLE void releaseSoon(bool atRest = false);
    // Calls `then` from the event loop once `object`'s deletion is over;
    // without an object, once the events queued so far have run. A
    // screen made after the one it replaces is gone finds its room in what
    // that one freed; made beside it, its blocks would sit among the
    // closed screen's, and each one keeps a page of that freed memory in
    // the program for as long as the screen is shown.
    Q_INVOKABLE void whenDeleted(QObject *object, const QJSValue &then);
    // The allocator's free pages back to the system, at once.
    static void handBack();
    // The allocator's way with large blocks and threads, for a program that
    // runs all day: call first in main, before any thread starts. A setting
    // the user gave in the environment (GLIBC_TUNABLES) stays the user's.
    static void tuneAllocator();

signals:
    // A release asked for is done: what it could give back is back.
    void released();

private:
    // A closed screen's objects let go of one another in a chain: an
    // object the collector deletes frees the scripts' values it held (the
    // functions connected to its signals, what those captured), which only
    // the next collection finds. Each collection takes one link; a popup
    // made per use whose connected function holds a component it made is
    // two, and one more collection is cheap at rest.
    static constexpr int kCollectionsAtRest = 3;

    // A window's frame after the release of its caches comes at once;
    // one that does not come in this time (a window being hidden) is not
    // waited for.
    static constexpr int kFrameWaitMs = 2000;

    void collect();
    void trim();
    // The graphics pipelines, shader programs and unused images the
    // program's windows keep for screens that may come back; each shown
    // window is asked for a frame, awaited in m_frames.
    void releaseDrawingCaches();
    // The window's scene graph is made anew at its next frame, with a
    // renderer that holds only what the screen shown needs.
    static void rebuildSceneGraphAtNextSync(QQuickWindow *window);
    void windowDrawn();
    void windowsDrawn();

    QQmlEngine *m_engine;
    bool m_pending = false;
    bool m_atRest = false;
    // The release under way has trimmed: one asked for now runs after it.
    bool m_trimmed = false;
    bool m_again = false;
    int m_collections = 0;
    QList<QMetaObject::Connection> m_frames;
    QTimer m_frameWait;
};
