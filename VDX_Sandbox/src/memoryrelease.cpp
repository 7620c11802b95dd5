#include "memoryrelease.h"

#include "shellsingletons.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuick/private/qquickwindow_p.h>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MemoryRelease::MemoryRelease(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    registerShellQmlTypes();
    m_frameWait.setSingleShot(true);
    m_frameWait.setInterval(kFrameWaitMs);
    connect(&m_frameWait, &QTimer::timeout, this, &MemoryRelease::windowsDrawn);
}

MemoryRelease *MemoryRelease::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    auto *release = engine->findChild<MemoryRelease *>(QString(), Qt::FindDirectChildrenOnly);
    return release ? release : new MemoryRelease(engine);
}

void MemoryRelease::releaseSoon(bool atRest)
{
    // Screens change in bursts (the dashboard is loaded anew on the way
    // home): one release serves them all. One asked for while the windows
    // draw their frame after the caches went (the user left the dashboard
    // at once) follows it, since its collection has not run.
    m_atRest = m_atRest || atRest;
    if (m_pending) {
        m_again = m_again || m_trimmed;
        return;
    }
    m_pending = true;
    m_trimmed = false;
    m_collections = 0;
    // Queued: the replaced screen goes by deferred deletion, and only what
    // is deleted can be collected, trimmed or handed back.
    QMetaObject::invokeMethod(this, &MemoryRelease::collect, Qt::QueuedConnection);
}

void MemoryRelease::collect()
{
    m_engine->collectGarbage();
    ++m_collections;
    // What the collector found goes by deferred deletion too, before the
    // next step runs. A deleted object may in turn let go of scripts'
    // values it kept (a connection's function, a callback and what they
    // captured): at rest the collector runs again after each deletion, so
    // that the objects those held, and the compiled screens they use, go
    // as well before the trim.
    const bool again = m_atRest && m_collections < kCollectionsAtRest;
    QMetaObject::invokeMethod(this, again ? &MemoryRelease::collect : &MemoryRelease::trim, Qt::QueuedConnection);
}

void MemoryRelease::trim()
{
    // Only components no object of theirs uses any more go.
    const bool atRest = m_atRest;
    m_atRest = false;
    m_trimmed = true;
    if (atRest) {
        m_engine->trimComponentCache();
        releaseDrawingCaches();
    }
    // Queued even without a window to wait for: what the caches let go of
    // by deferred deletion is freed before the pages go back.
    if (m_frames.isEmpty())
        QMetaObject::invokeMethod(this, &MemoryRelease::windowsDrawn, Qt::QueuedConnection);
    else
        m_frameWait.start();
}

void MemoryRelease::releaseDrawingCaches()
{
    // The scene graph keeps the pipelines and shader programs of every
    // material any screen drew, and the image cache the pictures of closed
    // screens for a reuse that may never come; with a software renderer the
    // compiled shaders are the program's own memory. The dashboard's own
    // are made again at its next frame.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick)
            continue;
        quick->releaseResources();
        // The images let go of are deleted later, and the textures made of
        // them only at the scene graph's next frame, which an idle window
        // does not draw by itself: each shown window draws one, and the
        // pages go back once it has.
        if (!quick->isExposed())
            continue;
        rebuildSceneGraphAtNextSync(quick);
        m_frames.append(connect(quick, &QQuickWindow::frameSwapped, this, &MemoryRelease::windowDrawn,
                                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection)));
        quick->update();
    }
}

void MemoryRelease::rebuildSceneGraphAtNextSync(QQuickWindow *window)
{
    // The scene graph's renderer keeps every batch it ever made in a pool,
    // each with the vertex and index buffers of the largest geometry it
    // held, and with a software renderer those buffers are the program's
    // own memory: the screens that drew them are gone, the pool stays. Its
    // release of cached resources leaves the pool, and only a window that
    // is not shown loses its renderer (Qt has no public call for a shown
    // one). So the window's nodes and renderer go at the start of its next
    // sync, on the render thread while the items wait, the way Qt wipes a
    // hidden window's scene graph; the same sync makes them again for what
    // is shown, so no frame goes without them. The render context's
    // textures, glyphs and shaders stay.
    const QSGRendererInterface *renderer = window->rendererInterface();
    if (!renderer || !QSGRendererInterface::isApiRhiBased(renderer->graphicsApi()))
        return;
    connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window] { QQuickWindowPrivate::get(window)->cleanupNodesOnShutdown(); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
}

void MemoryRelease::windowDrawn()
{
    // Each connection fires once and is gone.
    if (!m_frames.isEmpty())
        m_frames.removeLast();
    if (m_frames.isEmpty())
        windowsDrawn();
}

void MemoryRelease::windowsDrawn()
{
    // A window that did not draw in time (one being hidden) keeps what it
    // holds until the next release.
    m_frameWait.stop();
    for (const QMetaObject::Connection &frame : std::as_const(m_frames))
        disconnect(frame);
    m_frames.clear();
    m_pending = false;
    handBack();
    emit released();
    if (m_again) {
        m_again = false;
        releaseSoon(m_atRest);
    }
}

void MemoryRelease::whenDeleted(QObject *object, const QJSValue &then)
{
    if (!then.isCallable()) {
        qWarning("MemoryRelease.whenDeleted: nothing to call");
        return;
    }
    const auto call = [then]() mutable {
        const QJSValue result = then.call();
        if (result.isError())
            qWarning("MemoryRelease.whenDeleted: %s", qPrintable(result.toString()));
    };
    // Queued: the call comes after the deletion is over, never inside it.
    if (object)
        connect(object, &QObject::destroyed, this, call, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, call, Qt::QueuedConnection);
}

void MemoryRelease::handBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void MemoryRelease::tuneAllocator()
{
#if defined(__GLIBC__)
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    const auto userSet = [&tunables](const char *name, const char *variable) {
        return tunables.contains(name) || qEnvironmentVariableIsSet(variable);
    };
    // Every thread that allocates would otherwise get an arena of its own
    // (up to eight per core), and each arena keeps the most it ever held:
    // the decoding and analysis threads of every screen left their peaks
    // behind. A few arenas shared by all keep what is free where the next
    // screen reuses it.
    if (!userSet("glibc.malloc.arena_max", "MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
    // A decoded frame or a series buffer is mapped on its own and unmapped
    // when freed. Left to itself the allocator raises this threshold to the
    // largest block freed so far, after which every frame stays in the heap
    // and its pages in the program; a fixed threshold keeps it where it is.
    if (!userSet("glibc.malloc.mmap_threshold", "MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
