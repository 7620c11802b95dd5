// The import of an exchange folder (one study: a video of 10 MB or 100 MB and
// 20 documents) against the durable copy of the same folder by the system's
// own tools, `cp -r` followed by `sync`: what the import adds to the copy is
// what it takes to store the study with its files on disk. The two runs
// alternate, each after a `sync` of its own so that neither inherits the
// other's dirty pages, and the medians are compared; the load average stands
// beside them.
//
//   bench_import_sync [rounds] [megabytes ...]      (default: 7 rounds, 10 100)
// VDX_BENCH_SMOKE=1: one round of a 1 MB video and 2 documents.

#include "exchangebench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const bool kSmoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
const int kDocuments = kSmoke ? 2 : 20;

bool shell(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The exchange folder of a study with a video of `megabytes` and the documents.
bool exportStudy(exchangebench::BenchArchive &bench, int megabytes, const QString &dest)
{
    const std::unique_ptr<StudyEntity> made = bench.videoStudy(megabytes, kDocuments, quint32(megabytes));
    if (!made)
        return false;
    StudyEntity &study = *made;
    TestPlugin &plugin = bench.plugin;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, [&](bool r) {
        ok = r;
        loop.quit();
    });
    plugin.exportStudy(QUrl::fromLocalFile(dest), &study);
    loop.exec();
    QObject::disconnect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, nullptr);
    return ok;
}

// Milliseconds of one import, -1 when it failed; the imported study goes
// again afterwards, with its folder.
double importOnce(TestPlugin &plugin, const QString &folder)
{
    QEventLoop loop;
    int result = -1;
    QObject::connect(&plugin, &VDXPluginInterface::studyImportComplete, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    if (plugin.importStudy(QUrl::fromLocalFile(folder), false))
        loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(&plugin, &VDXPluginInterface::studyImportComplete, &loop, nullptr);
    if (result <= 0)
        return -1;
    StudyEntity imported;
    if (imported.load(result)) {
        const QString dir = imported.getStorageDir().absolutePath();
        imported.remove();
        QDir(dir).removeRecursively();
    }
    return ms;
}

double copyOnce(const QString &folder, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = shell(QStringLiteral("cp -r %1 %2 && sync").arg(quoted(folder), quoted(to)));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QDir(to).removeRecursively();
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int rounds = kSmoke ? 1 : std::max(1, args.value(0, QStringLiteral("7")).toInt());
    QList<int> sizes;
    for (const QString &a : args.mid(1))
        if (a.toInt() > 0)
            sizes << a.toInt();
    if (kSmoke)
        sizes = {1};
    else if (sizes.isEmpty())
        sizes = {10, 100};

    exchangebench::BenchArchive bench;
    if (!bench.ok())
        return 1;
    TestPlugin &plugin = bench.plugin;
    // Beside the data root, on the same file system.
    QTemporaryDir work(QFileInfo(storage::getDataDirPath()).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    int failures = 0;
    std::printf("load before: %s\n", qPrintable(exchangebench::loadAverage()));
    for (int mb : sizes) {
        const QString folder = work.filePath(QStringLiteral("study-%1.tst").arg(mb));
        if (!exportStudy(bench, mb, folder)) {
            std::printf("%d MB: the export FAILED\n", mb);
            ++failures;
            continue;
        }
        QList<double> imports;
        QList<double> copies;
        for (int r = 0; r < rounds; ++r) {
            shell(QStringLiteral("sync"));
            const double copy = copyOnce(folder, work.filePath(QStringLiteral("copy")));
            shell(QStringLiteral("sync"));
            const double import = importOnce(plugin, folder);
            if (copy < 0 || import < 0) {
                std::printf("%d MB, round %d: %s FAILED\n", mb, r + 1, import < 0 ? "the import" : "the copy");
                ++failures;
                continue;
            }
            copies << copy;
            imports << import;
        }
        const double mi = exchangebench::median(imports);
        const double mc = exchangebench::median(copies);
        std::printf("%d MB, %d documents, %d rounds: import %.1f ms (%.1f-%.1f), cp -r && sync %.1f ms (%.1f-%.1f), "
                    "ratio %.2f; load %s\n",
                    mb, kDocuments, int(imports.size()), mi,
                    imports.isEmpty() ? 0 : *std::min_element(imports.begin(), imports.end()),
                    imports.isEmpty() ? 0 : *std::max_element(imports.begin(), imports.end()), mc,
                    copies.isEmpty() ? 0 : *std::min_element(copies.begin(), copies.end()),
                    copies.isEmpty() ? 0 : *std::max_element(copies.begin(), copies.end()), mc > 0 ? mi / mc : 0,
                    qPrintable(exchangebench::loadAverage()));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }
    return failures == 0 ? 0 : 1;
}
