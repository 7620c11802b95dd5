#include "objectcensus.h"

#include <QtCore/private/qhooks_p.h>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <mutex>
#include <unordered_set>

namespace census {
namespace {

std::mutex &lock()
{
    static std::mutex m;
    return m;
}

// Never destroyed: objects are still removed while statics go at exit.
std::unordered_set<QObject *> &live()
{
    static auto *set = new std::unordered_set<QObject *>;
    return *set;
}

QHooks::AddQObjectCallback previousAdd = nullptr;
QHooks::RemoveQObjectCallback previousRemove = nullptr;

void added(QObject *o)
{
    {
        std::lock_guard guard(lock());
        live().insert(o);
    }
    if (previousAdd)
        previousAdd(o);
}

void removed(QObject *o)
{
    {
        std::lock_guard guard(lock());
        live().erase(o);
    }
    if (previousRemove)
        previousRemove(o);
}

QString plainName(const char *className)
{
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_[0-9]+$"));
    return QString::fromLatin1(className).remove(generated);
}

} // namespace

void install()
{
    previousAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    previousRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

qint64 liveObjects()
{
    std::lock_guard guard(lock());
    return qint64(live().size());
}

QHash<QString, qint64> byClass()
{
    QHash<QString, qint64> counts;
    QThread *here = QThread::currentThread();
    std::lock_guard guard(lock());
    for (QObject *o : live()) {
        // An object of another thread may be half destroyed: only its
        // thread is read, never its class.
        if (o->thread() != here)
            ++counts[QStringLiteral("(other threads)")];
        else
            ++counts[plainName(o->metaObject()->className())];
    }
    return counts;
}

} // namespace census
