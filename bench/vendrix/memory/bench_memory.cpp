// Memory over a day's work in the program's real window: rounds of opening
// a stored study, reviewing its document and closing it; a carotid study
// made from a clip on the dashboard, acquired, saved, home; the same for
// FMD from a DICOM clip (the walk is tst_memory_walk.qml, over the main-road
// walks' steps). After each round it prints the resident size (VmRSS), what
// the allocator holds in use and free, what the script engine's heap holds,
// the number of live QObjects, of threads and of open archive connections,
// once the program's release on arriving at the dashboard is done; at the
// end the growth from round 10 on, with the classes whose objects grew,
// and the dashboard after the walk against before it. Run it under Xvfb at
// the window's default size without a window manager:
//   xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb bench_memory
// 50 rounds (VDX_BENCH_ROUNDS sets another number; VDX_BENCH_SMOKE, 2).
// VDX_BENCH_ORIGINS=N also prints where the objects made after the mark and
// still alive at the end were made (the N largest groups); VDX_BENCH_HEAP=N
// the same for the heap blocks they hold (see heapcensus.h), of at least
// VDX_BENCH_HEAP_MIN bytes (64 unless set);
// VDX_BENCH_SCRIPTS=N the N kinds of script values that grew since the
// mark, with the script heap's chunks (see scriptcensus.h);
// VDX_BENCH_MAPS=<folder> keeps the memory map at each figure;
// VDX_BENCH_LATE=1 names the objects still going when a figure was taken.
// The same walk under the leak checker, from a build tree of its own:
//   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVDX_SANITIZE=address
//   cmake --build build-asan --target bench_memory
//   xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb VDX_BENCH_ROUNDS=2
//     ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=bench/vendrix/memory/lsan.supp
//     build-asan/bench/bin/bench_memory   (one command line)
// lsan.supp lists what the libraries below the suite keep for the process;
// under the leak checker the walk keeps every module mapped to the end.
#include "heapcensus.h"
#include "objectcensus.h"
#include "scriptcensus.h"
#include "roadsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmapCache>
#include <QSqlDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>
#include <QtQuick/private/qquickpixmapcache_p.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace {

// A line of /proc/self/status in kB ("VmRSS", "RssAnon", "RssFile").
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = field + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The process's threads (/proc/self/task): a thread kept holds its stack,
// its share of the allocator and, if it worked on the archive, its keyed
// connection.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker every module loaded so far stays mapped to the
// end. The GL client library unloads the software driver while the
// application closes, before the check at exit: the check could then
// neither read the driver's data, which points at the driver's blocks, nor
// name its code, and it told those blocks as leaks of whichever module had
// lain next to it.
void keepModulesMapped()
{
    QList<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QList<QByteArray> *>(found)->append(info->dlpi_name);
            return 0;
        },
        &names);
    // Outside the walk over the modules, which holds the loader's lock.
    for (const QByteArray &name : std::as_const(names))
        dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keepModulesMapped() {}
#endif

class MemoryProbe : public QObject
{
    Q_OBJECT
public:
    explicit MemoryProbe(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    Q_INVOKABLE int rounds() const
    {
        if (qEnvironmentVariableIsSet("VDX_BENCH_SMOKE"))
            return 2;
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("VDX_BENCH_ROUNDS", &ok);
        return ok && n > 0 ? n : 50;
    }

    // What is gone once the event loop and the collector have run, then
    // the figures: the resident size, the live objects, and what the
    // allocator holds in use and free (kept for reuse, not handed back),
    // which tells memory still held from memory freed but kept.
    Q_INVOKABLE QVariantMap sample(const QString &label)
    {
        settle();
        keepModulesMapped();
        const qint64 rss = statusKb("VmRSS");
        // Pages of the program's and libraries' files (code first run,
        // fonts) against memory of its own: only the latter can leak.
        const qint64 anon = statusKb("RssAnon");
        const qint64 file = statusKb("RssFile");
        const qint64 objects = census::liveObjects();
        const struct mallinfo2 heap = mallinfo2();
        const double usedMb = double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
        const double freeMb = double(heap.fordblks) / (1024 * 1024);
        // The script engine's own heap, apart from malloc's: what its live
        // values take against the pages it holds for them.
        const QV4::MemoryManager *scripts = m_engine->handle()->memoryManager;
        const double scriptsUsedMb = double(scripts->getUsedMem() + scripts->getLargeItemsMem()) / (1024 * 1024);
        const double scriptsHeldMb = double(scripts->getAllocatedMem() + scripts->getLargeItemsMem()) / (1024 * 1024);
        std::printf("%-28s VmRSS %7.1f MB (anonymous %7.1f, files %6.1f)   malloc in use %7.1f MB, free kept %7.1f MB"
                    "   scripts' heap in use %5.1f MB of %5.1f MB   live QObjects %7lld   threads %3d   archive "
                    "connections %2lld\n",
                    qPrintable(label), rss / 1024.0, anon / 1024.0, file / 1024.0, usedMb, freeMb, scriptsUsedMb,
                    scriptsHeldMb, static_cast<long long>(objects), threadCount(),
                    static_cast<long long>(QSqlDatabase::connectionNames().size()));
        // After the mark, what the heap holds of it each round: a group
        // that grows from round to round is kept by every round.
        if (m_heapMarked)
            std::printf("heap held at %s:\n%s", qPrintable(label), qPrintable(heapcensus::survivors(heapGroups())));
        if (m_scriptsMarked)
            std::printf("script values grown at %s:\n%s", qPrintable(label),
                        qPrintable(scriptcensus::growth(m_scripts, scriptcensus::take(m_engine), scriptKinds())));
        keepMaps(label);
        printLateGoers();
        std::fflush(stdout);
        return {{QStringLiteral("rssKb"), rss},
                {QStringLiteral("anonKb"), anon},
                {QStringLiteral("usedMb"), usedMb},
                {QStringLiteral("objects"), objects}};
    }

    Q_INVOKABLE void markClasses()
    {
        settle();
        m_marked = census::byClass();
        if (originGroups() > 0)
            census::markOrigins();
        if (heapGroups() > 0 && heapcensus::available()) {
            heapcensus::mark(heapMinimum());
            m_heapMarked = true;
        }
        if (scriptKinds() > 0) {
            m_scripts = scriptcensus::take(m_engine);
            m_scriptsMarked = true;
        }
    }

    // The classes with more live objects than at markClasses(), most first.
    Q_INVOKABLE void printGrowth(int top)
    {
        settle();
        const QHash<QString, qint64> now = census::byClass();
        QList<QPair<qint64, QString>> grown;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const qint64 more = it.value() - m_marked.value(it.key());
            if (more > 0)
                grown.append({more, it.key()});
        }
        std::sort(grown.begin(), grown.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::printf("classes grown since the mark: %lld\n", static_cast<long long>(grown.size()));
        for (int i = 0; i < std::min<int>(top, grown.size()); ++i)
            std::printf("  %+6lld %s\n", static_cast<long long>(grown.at(i).first), qPrintable(grown.at(i).second));
        if (originGroups() > 0) {
            QSet<QString> classes;
            for (const auto &g : std::as_const(grown))
                classes.insert(g.second);
            std::printf("objects of those classes made since the mark and alive, by where they were made:\n%s",
                        qPrintable(census::survivors(classes, originGroups())));
        }
        if (heapGroups() > 0 && heapcensus::available())
            std::printf("heap blocks of %zu bytes or more made since the mark and held, by where they were made:\n%s",
                        heapMinimum(), qPrintable(heapcensus::survivors(heapGroups())));
        std::fflush(stdout);
    }

    // After the walk: how much of what stayed is free pages nobody handed
    // back since the program's last release, how much the engine's cache of
    // compiled screens that nothing shows any more, how much the images
    // kept for reuse and how much the painted pictures kept for reuse
    // (QPixmapCache, which Qt's own painting fills); each figure after
    // dropping one of them.
    Q_INVOKABLE void sampleWithoutCaches()
    {
        malloc_trim(0);
        sample(QStringLiteral("  free pages handed back"));
        m_engine->trimComponentCache();
        malloc_trim(0);
        sample(QStringLiteral("  without unused screens"));
        QQuickPixmap::purgeCache();
        malloc_trim(0);
        sample(QStringLiteral("  and without kept images"));
        QPixmapCache::clear();
        malloc_trim(0);
        sample(QStringLiteral("  and without kept pictures"));
    }

    Q_INVOKABLE void line(const QString &text) const
    {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    }

private:
    // VDX_BENCH_ORIGINS=N: the N largest groups of objects of the grown
    // classes made after the mark and still alive at the end, with the
    // stacks that made them.
    static int originGroups() { return qEnvironmentVariableIntValue("VDX_BENCH_ORIGINS"); }
    // VDX_BENCH_HEAP=N: likewise the N largest groups of heap blocks.
    static int heapGroups() { return qEnvironmentVariableIntValue("VDX_BENCH_HEAP"); }
    static std::size_t heapMinimum()
    {
        const int bytes = qEnvironmentVariableIntValue("VDX_BENCH_HEAP_MIN");
        return bytes > 0 ? std::size_t(bytes) : 64;
    }
    // VDX_BENCH_SCRIPTS=N: the N kinds of script values that grew most.
    static int scriptKinds() { return qEnvironmentVariableIntValue("VDX_BENCH_SCRIPTS"); }

    // VDX_BENCH_MAPS=<folder>: the process's memory map with each mapping's
    // resident size (/proc/self/smaps) at every figure, one file a figure,
    // so that two of them tell which mappings grew: the heap, the threads'
    // arenas, the script engine's pages, a library's.
    static void keepMaps(const QString &label)
    {
        const QString folder = qEnvironmentVariable("VDX_BENCH_MAPS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QString name = label.trimmed();
        name = name.left(name.indexOf(QLatin1String(" ("))).replace(u' ', u'_');
        QFile kept(folder + u'/' + name + QStringLiteral(".smaps"));
        if (maps.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
            kept.write(maps.readAll());
    }

    // VDX_BENCH_LATE=1: after each figure, the classes of the objects that
    // one more settling removes, which were still on their way out when
    // the figure was taken (a release of the program not yet done).
    void printLateGoers()
    {
        if (!qEnvironmentVariableIsSet("VDX_BENCH_LATE"))
            return;
        const QHash<QString, qint64> first = census::byClass();
        settle();
        const QHash<QString, qint64> second = census::byClass();
        QStringList gone;
        for (auto it = first.cbegin(); it != first.cend(); ++it) {
            if (second.value(it.key()) < it.value())
                gone << QStringLiteral("%1 %2").arg(it.value() - second.value(it.key())).arg(it.key());
        }
        std::printf("  gone at one more settling: %s\n", gone.isEmpty() ? "nothing" : qPrintable(gone.join(u", ")));
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            m_engine->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    QQmlEngine *m_engine;
    QHash<QString, qint64> m_marked;
    bool m_heapMarked = false;
    scriptcensus::Figures m_scripts;
    bool m_scriptsMarked = false;
};

// The walk empties the data root of its HOME: it gets one of its own under
// the build tree (or VDX_BENCH_HOME), never the user's.
void useOwnHome()
{
    const QByteArray home =
        qEnvironmentVariableIsSet("VDX_BENCH_HOME") ? qgetenv("VDX_BENCH_HOME") : QByteArray(VDX_BENCH_HOME);
    QDir().mkpath(QString::fromLocal8Bit(home + "/runtime"));
    QFile::setPermissions(QString::fromLocal8Bit(home + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    if (!qEnvironmentVariableIsSet("VDX_ROAD_WORK"))
        qputenv("VDX_ROAD_WORK", home + "/work");
}

} // namespace

int main(int argc, char **argv)
{
    useOwnHome();
    census::install();
    return runRoads(argc, argv, "bench_memory", VDX_BENCH_DIR, [](QQmlEngine *engine) {
        engine->rootContext()->setContextProperty(QStringLiteral("memoryProbe"), new MemoryProbe(engine));
    });
}

#include "bench_memory.moc"
