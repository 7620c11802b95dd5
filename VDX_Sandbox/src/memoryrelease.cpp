#include "memoryrelease.h"

#include <QQmlContext>
#include <QQmlEngine>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MemoryRelease::MemoryRelease(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("memoryRelease"), this);
}

void MemoryRelease::releaseSoon()
{
    // Screens change in bursts (the dashboard is loaded anew on the way
    // home): one release serves them all.
    if (m_pending)
        return;
    m_pending = true;
    // Queued, and queued again after the collection: objects go by deferred
    // deletion, the replaced screen's as much as the collector's, and only
    // memory already freed can be handed back.
    QMetaObject::invokeMethod(this, [this]() {
        m_engine->collectGarbage();
        QMetaObject::invokeMethod(this, [this]() {
            m_pending = false;
            handBack();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void MemoryRelease::handBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
