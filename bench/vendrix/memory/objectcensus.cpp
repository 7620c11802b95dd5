#include "objectcensus.h"

#include <QtCore/private/qhooks_p.h>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

constexpr int stackDepth = 28;
using Stack = std::vector<void *>;

std::unordered_map<QObject *, Stack> &origins()
{
    static auto *map = new std::unordered_map<QObject *, Stack>;
    return *map;
}

std::atomic<bool> tracing{false};

QHooks::AddQObjectCallback previousAdd = nullptr;
QHooks::RemoveQObjectCallback previousRemove = nullptr;

void added(QObject *o)
{
    // The stack is taken outside the lock: the unwinder takes the dynamic
    // loader's, which a thread loading a library holds while it makes objects.
    Stack stack;
    if (tracing.load(std::memory_order_relaxed)) {
        std::array<void *, stackDepth> frames;
        stack.assign(frames.begin(), frames.begin() + backtrace(frames.data(), stackDepth));
    }
    {
        std::lock_guard guard(lock());
        live().insert(o);
        if (!stack.empty())
            origins()[o] = std::move(stack);
    }
    if (previousAdd)
        previousAdd(o);
}

void removed(QObject *o)
{
    {
        std::lock_guard guard(lock());
        live().erase(o);
        origins().erase(o);
    }
    if (previousRemove)
        previousRemove(o);
}

QString plainName(const char *className)
{
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_[0-9]+$"));
    return QString::fromLatin1(className).remove(generated);
}

QString className(QObject *o, QThread *here)
{
    // An object of another thread may be half destroyed: only its thread is
    // read, never its class.
    if (o->thread() != here)
        return QStringLiteral("(other threads)");
    return plainName(o->metaObject()->className());
}

} // namespace

void install()
{
    // The unwinder loads what it needs on its first use, not inside a hook.
    std::array<void *, 4> warm;
    backtrace(warm.data(), int(warm.size()));
    previousAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    previousRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

QString frameText(void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QStringLiteral("?? %1").arg(quintptr(address), 0, 16);
    const QString module = QString::fromLocal8Bit(info.dli_fname).section(QLatin1Char('/'), -1);
    const quintptr offset = quintptr(address) - quintptr(info.dli_fbase);
    QString symbol;
    if (info.dli_sname) {
        int status = 0;
        char *plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        symbol = QString::fromLatin1(status == 0 && plain ? plain : info.dli_sname).left(160);
        std::free(plain);
    }
    return QStringLiteral("%1+0x%2 %3").arg(module).arg(offset, 0, 16).arg(symbol);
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
    for (QObject *o : live())
        ++counts[className(o, here)];
    return counts;
}

void markOrigins()
{
    {
        std::lock_guard guard(lock());
        origins().clear();
    }
    tracing = true;
}

QString survivors(const QSet<QString> &only, int top)
{
    QThread *here = QThread::currentThread();
    struct Group
    {
        int count = 0;
        QString what;
        Stack stack;
    };
    std::map<std::pair<QString, Stack>, Group> groups;
    {
        std::lock_guard guard(lock());
        for (const auto &[o, stack] : origins()) {
            QString what = className(o, here);
            if (!only.contains(what))
                continue;
            if (o->thread() == here && o->parent())
                what += QStringLiteral(" in ") + plainName(o->parent()->metaObject()->className());
            Group &g = groups[{what, stack}];
            ++g.count;
            g.what = what;
            g.stack = stack;
        }
    }
    std::vector<Group> sorted;
    for (auto &[key, g] : groups)
        sorted.push_back(std::move(g));
    std::sort(sorted.begin(), sorted.end(), [](const Group &a, const Group &b) { return a.count > b.count; });
    QString text;
    for (int i = 0; i < int(sorted.size()) && i < top; ++i) {
        text += QStringLiteral("  %1 x %2\n").arg(sorted[i].count).arg(sorted[i].what);
        // The first frames are the hook itself and QObject's constructor.
        for (size_t f = 1; f < sorted[i].stack.size(); ++f)
            text += QStringLiteral("      ") + frameText(sorted[i].stack[f]) + QLatin1Char('\n');
    }
    return text;
}

} // namespace census
