#include "memoryrelease.h"

#include "shellsingletons.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MemoryRelease::MemoryRelease(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    registerShellQmlTypes();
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
    // home): one release serves them all.
    m_atRest = m_atRest || atRest;
    if (m_pending)
        return;
    m_pending = true;
    // Queued, and queued again after the collection: objects go by deferred
    // deletion, the replaced screen's as much as the collector's, and only
    // memory already freed can be handed back.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_engine->collectGarbage();
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    m_pending = false;
                    // Only components no object of theirs uses any more go.
                    if (m_atRest) {
                        m_engine->trimComponentCache();
                        releaseDrawingCaches();
                    }
                    m_atRest = false;
                    handBack();
                    emit released();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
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
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            quick->releaseResources();
    }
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
