// The export of a study (a video of 10 MB and 20 documents) into an exchange
// folder, once into a new folder and once over the study's earlier export,
// round after round: the time each takes and how many files and folders it
// has the system write to disk (fsync and fdatasync calls of the process
// while it runs), with the load average beside them. Each round starts after
// a `sync` of its own, so that no round inherits another's dirty pages.
//
//   bench_export_sync [rounds] [megabytes]      (default: 7 rounds, 10 MB)
// VDX_BENCH_SMOKE=1: one round of a 1 MB video and 2 documents.

#include "exchangebench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <dlfcn.h>

namespace {

std::atomic<int> g_syncs{0};

using SyncCall = int (*)(int);

int passOn(const char *name, int fd)
{
    g_syncs.fetch_add(1);
    const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    return real ? real(fd) : -1;
}

} // namespace

// The process's own: the library's calls come here first.
extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    return passOn("fsync", fd);
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int fd)
{
    return passOn("fdatasync", fd);
}

namespace {

const bool kSmoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
const int kDocuments = kSmoke ? 2 : 20;

void syncAll()
{
    QProcess p;
    p.start(QStringLiteral("sync"), {});
    p.waitForFinished(-1);
}

struct Run
{
    double ms = -1;
    int syncs = 0;
};

Run exportOnce(TestPlugin &plugin, StudyEntity *study, const QString &dest)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, [&](bool r) {
        ok = r;
        loop.quit();
    });
    const int before = g_syncs.load();
    QElapsedTimer timer;
    timer.start();
    plugin.exportStudy(QUrl::fromLocalFile(dest), study);
    loop.exec();
    Run run;
    run.ms = ok ? double(timer.nsecsElapsed()) / 1e6 : -1;
    run.syncs = g_syncs.load() - before;
    QObject::disconnect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, nullptr);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int rounds = kSmoke ? 1 : std::max(1, args.value(0, QStringLiteral("7")).toInt());
    const int megabytes = kSmoke ? 1 : std::max(1, args.value(1, QStringLiteral("10")).toInt());

    exchangebench::BenchArchive bench;
    if (!bench.ok())
        return 1;
    TestPlugin &plugin = bench.plugin;
    const std::unique_ptr<StudyEntity> study = bench.videoStudy(megabytes, kDocuments, quint32(megabytes));
    if (!study)
        return 1;
    // Beside the data root, on the same file system.
    QTemporaryDir work(QFileInfo(storage::getDataDirPath()).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    std::printf("load before: %s\n", qPrintable(exchangebench::loadAverage()));
    QList<double> fresh;
    QList<double> over;
    int freshSyncs = 0;
    int overSyncs = 0;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        const QString dest = work.filePath(QStringLiteral("study-%1.tst").arg(r));
        syncAll();
        const Run first = exportOnce(plugin, study.get(), dest);
        syncAll();
        const Run second = exportOnce(plugin, study.get(), dest);
        if (first.ms < 0 || second.ms < 0) {
            std::printf("round %d: the export FAILED\n", r + 1);
            ++failures;
            continue;
        }
        fresh << first.ms;
        over << second.ms;
        freshSyncs = first.syncs;
        overSyncs = second.syncs;
        QDir(dest).removeRecursively();
    }
    const auto range = [](const QList<double> &v) {
        return v.isEmpty() ? QString()
                           : QStringLiteral("%1-%2")
                                 .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
                                 .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1);
    };
    std::printf("%d MB, %d documents, %d rounds: into a new folder %.1f ms (%s), %d syncs; over the earlier export "
                "%.1f ms (%s), %d syncs; load %s\n",
                megabytes, kDocuments, int(fresh.size()), exchangebench::median(fresh), qPrintable(range(fresh)),
                freshSyncs, exchangebench::median(over), qPrintable(range(over)), overSyncs,
                qPrintable(exchangebench::loadAverage()));
    return failures == 0 ? 0 : 1;
}
