// The import of an exchange folder (one study: a video of 10 MB or 100 MB and
// 20 documents) against the durable copy of the same folder by the system's
// own tools, `cp -r` followed by `sync`: what the import adds to the copy is
// what it takes to store the study with its files on disk. The two runs
// alternate, each after a `sync` of its own so that neither inherits the
// other's dirty pages, and the medians are compared; the load average stands
// beside them.
//
//   bench_import_sync [rounds] [megabytes ...]      (default: 7 rounds, 10 100)
//       each import removed again before the next one
//   bench_import_sync keep [imports] [series] [megabytes ...]
//                                                  (default: 10 imports, 3, 10 100)
//       the imports kept in one data root, and the copies beside it, each
//       import against the copy made just before it; the medians of each
//       import's place over the series
//   bench_import_sync syncs [megabytes]             (default: 10)
//       the fsyncs and fdatasyncs of one export, import, document saved with
//       its analysed frame and study made from a video file, counted by the
//       preloaded sync log in a run of its own
// VDX_BENCH_SMOKE=1: each of them once with a 1 MB video and 2 documents.

#include "exchangebench.h"

#include "../../../tests/VDX_Common/exchange/synclog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const bool kSmoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
const int kDocuments = kSmoke ? 2 : 20;
const char kMarkPrefix[] = "sync-mark-";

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

using exchangebench::loadAverage;
using exchangebench::median;
using World = exchangebench::BenchArchive;

bool writeRandomFile(const QString &path, int megabytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator gen{quint32(megabytes)};
    for (int i = 0; i < megabytes; ++i) {
        gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

// A new study of the archive's patient, not stored yet.
std::unique_ptr<StudyEntity> newStudy(const World &w)
{
    auto study = std::make_unique<StudyEntity>();
    study->setPluginUUID(w.plugin.getPluginUUID().toString());
    study->setStudyType(w.plugin.getPluginType());
    study->setCreatorId(w.op);
    study->setPatientId(w.patient);
    return study;
}

bool exportTo(World &w, StudyEntity &study, const QString &dest)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&w.plugin, &VDXPluginInterface::studyExportComplete, &loop, [&](bool r) {
        ok = r;
        loop.quit();
    });
    w.plugin.exportStudy(QUrl::fromLocalFile(dest), &study);
    loop.exec();
    QObject::disconnect(&w.plugin, &VDXPluginInterface::studyExportComplete, &loop, nullptr);
    return ok;
}

// The exchange folder of a study with a video of `megabytes` and the documents.
bool exportStudy(World &w, int megabytes, const QString &dest)
{
    const std::unique_ptr<StudyEntity> study = w.videoStudy(megabytes, kDocuments, quint32(megabytes));
    return study && exportTo(w, *study, dest);
}

// The new study's id, or -1, and the milliseconds it took.
int importFolder(TestPlugin &plugin, const QString &folder, double *ms)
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
    if (ms)
        *ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(&plugin, &VDXPluginInterface::studyImportComplete, &loop, nullptr);
    return result;
}

// Milliseconds of one import, -1 when it failed; the imported study goes
// again afterwards, with its folder.
double importOnce(TestPlugin &plugin, const QString &folder)
{
    double ms = -1;
    const int result = importFolder(plugin, folder, &ms);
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

// Milliseconds of `cp -r folder to && sync`, -1 when it failed; the copy
// stays when `keep`.
double copyOnce(const QString &folder, const QString &to, bool keep = false)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = shell(QStringLiteral("cp -r %1 %2 && sync").arg(quoted(folder), quoted(to)));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!keep)
        QDir(to).removeRecursively();
    return ok ? ms : -1;
}

// Beside the data root, on the same file system.
QString workPattern()
{
    return QFileInfo(storage::getDataDirPath()).absolutePath() + QStringLiteral("/bench-XXXXXX");
}

int alternate(int rounds, const QList<int> &sizes)
{
    World w;
    if (!w.ok())
        return 1;
    QTemporaryDir work(workPattern());
    int failures = 0;
    std::printf("load before: %s\n", qPrintable(loadAverage()));
    for (int mb : sizes) {
        const QString folder = work.filePath(QStringLiteral("study-%1.tst").arg(mb));
        if (!exportStudy(w, mb, folder)) {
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
            const double import = importOnce(w.plugin, folder);
            if (copy < 0 || import < 0) {
                std::printf("%d MB, round %d: %s FAILED\n", mb, r + 1, import < 0 ? "the import" : "the copy");
                ++failures;
                continue;
            }
            copies << copy;
            imports << import;
        }
        const double mi = median(imports);
        const double mc = median(copies);
        std::printf("%d MB, %d documents, %d rounds: import %.1f ms (%.1f-%.1f), cp -r && sync %.1f ms (%.1f-%.1f), "
                    "ratio %.2f; load %s\n",
                    mb, kDocuments, int(imports.size()), mi,
                    imports.isEmpty() ? 0 : *std::min_element(imports.begin(), imports.end()),
                    imports.isEmpty() ? 0 : *std::max_element(imports.begin(), imports.end()), mc,
                    copies.isEmpty() ? 0 : *std::min_element(copies.begin(), copies.end()),
                    copies.isEmpty() ? 0 : *std::max_element(copies.begin(), copies.end()), mc > 0 ? mi / mc : 0,
                    qPrintable(loadAverage()));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }
    return failures;
}

// Every import stays in the data root and every copy beside it, as on a day
// of imports: an import time that grows with the count shows a cost that
// grows with the archive or the storage. Each series starts from an empty
// data root; the medians over the series are compared import by import.
int keepImports(int imports, int series, const QList<int> &sizes)
{
    int failures = 0;
    std::printf("load before: %s\n", qPrintable(loadAverage()));
    for (int mb : sizes) {
        QList<QList<double>> importMs(imports);
        QList<QList<double>> copyMs(imports);
        for (int s = 0; s < series; ++s) {
            World w;
            if (!w.ok())
                return failures + 1;
            QTemporaryDir work(workPattern());
            const QString folder = work.filePath(QStringLiteral("study.tst"));
            if (!exportStudy(w, mb, folder)) {
                std::printf("%d MB: the export FAILED\n", mb);
                ++failures;
                continue;
            }
            for (int i = 0; i < imports; ++i) {
                shell(QStringLiteral("sync"));
                const double copy = copyOnce(folder, work.filePath(QStringLiteral("copy-%1").arg(i)), true);
                shell(QStringLiteral("sync"));
                double import = -1;
                if (importFolder(w.plugin, folder, &import) <= 0 || copy < 0) {
                    std::printf("%d MB, import %d: %s FAILED\n", mb, i + 1, copy < 0 ? "the copy" : "the import");
                    ++failures;
                    continue;
                }
                importMs[i] << import;
                copyMs[i] << copy;
            }
            std::printf("%d MB, series %d done: archive %lld KB; load %s\n", mb, s + 1,
                        QFileInfo(storage::getDatabaseFilePath()).size() / 1024, qPrintable(loadAverage()));
        }
        QList<double> early;
        QList<double> late;
        for (int i = 0; i < imports; ++i) {
            const double mi = median(importMs[i]);
            const double mc = median(copyMs[i]);
            const double ratio = mc > 0 ? mi / mc : 0;
            (i < 3 ? early : late) << ratio;
            std::printf("%d MB, import %2d, median of %d: import %.1f ms, cp -r && sync %.1f ms, ratio %.2f\n", mb,
                        i + 1, int(importMs[i].size()), mi, mc, ratio);
        }
        if (late.isEmpty())
            std::printf("%d MB, %d documents: median ratio %.2f over imports 1-%d; load %s\n", mb, kDocuments,
                        median(early), imports, qPrintable(loadAverage()));
        else
            std::printf("%d MB, %d documents: median ratio %.2f over imports 1-3, %.2f over imports 4-%d; load %s\n",
                        mb, kDocuments, median(early), median(late), imports, qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return failures;
}

// The preloaded sync log's line of a mark: the counting run syncs a file of
// that name between the operations.
void mark(const QDir &dir, const char *name)
{
    const QByteArray path = QFile::encodeName(dir.filePath(QLatin1String(kMarkPrefix) + QLatin1String(name)));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The counting run: each operation once, between marks.
int syncsChild(int mb, const QString &markDir)
{
    World w;
    if (!w.ok())
        return 1;
    const QDir marks(markDir);
    QTemporaryDir work(workPattern());
    const std::unique_ptr<StudyEntity> source = w.videoStudy(mb, kDocuments, quint32(mb));
    const QString folder = work.filePath(QStringLiteral("study.tst"));
    if (!source)
        return 2;
    mark(marks, "export");
    if (!exportTo(w, *source, folder))
        return 3;
    mark(marks, "import");
    const int imported = importFolder(w.plugin, folder, nullptr);
    if (imported <= 0)
        return 4;

    StudyEntity study;
    if (!study.loadWithFactory(&w.plugin, imported))
        return 5;
    QImage frame(800, 600, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    auto *doc = new AlphaDocument();
    doc->m_value = 1;
    mark(marks, "document saved with its analysed frame");
    const QVariantMap saved = study.storeDocument(
        doc, {{QStringLiteral("frame"), frame}, {QStringLiteral("frameName"), QStringLiteral("grab.png")}});
    if (!saved.value(QStringLiteral("stored")).toBool())
        return 6;

    const QString video = work.filePath(QStringLiteral("clip.mp4"));
    if (!writeRandomFile(video, mb))
        return 7;
    const std::unique_ptr<StudyEntity> created = newStudy(w);
    QEventLoop loop;
    bool made = false;
    QObject::connect(&w.plugin, &VDXPluginInterface::studyCreateComplete, &loop, [&](bool r) {
        made = r;
        loop.quit();
    });
    mark(marks, "study made from a video file");
    if (!w.plugin.createStudy(created.get(), {QUrl::fromLocalFile(video).toString()}, true, false))
        return 8;
    loop.exec();
    if (!made)
        return 9;
    mark(marks, "end");
    return 0;
}

// What each sync was for, by its path.
QString syncedKind(const QString &path, const QString &root)
{
    if (path == root)
        return QStringLiteral("data root");
    if (path.startsWith(root + QStringLiteral("/vdx5.db")))
        return QStringLiteral("archive");
    if (path == root + QStringLiteral("/storage"))
        return QStringLiteral("storage folder");
    // "<storage>/<study>" and "<storage>/.saving" are folders, what lies in
    // them files (the run's data root is gone by the time it is counted).
    if (path.startsWith(root + QStringLiteral("/storage/")))
        return path.mid(root.size() + int(qstrlen("/storage/"))).contains(QLatin1Char('/'))
                   ? QStringLiteral("study files")
                   : QStringLiteral("study folders");
    if (path.startsWith(root + QLatin1Char('/')))
        return QStringLiteral("other in the data root");
    return QStringLiteral("outside the data root");
}

int countSyncs(int mb)
{
    QTemporaryDir marks;
    const QString log = marks.filePath(QStringLiteral("syncs.log"));
    QProcess child;
    child.setProcessEnvironment(vdxtest::syncLogged(QStringLiteral(VDX_SYNC_LOG_LIBRARY), log));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("syncs-child"), QString::number(mb), marks.path()});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("%d MB: the counting run FAILED (%d)\n", mb, child.exitCode());
        return 1;
    }
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    // "<call> <path>" lines; the marks split them into the operations.
    QString operation;
    QString root;
    QMap<QString, QMap<QString, int>> calls; // operation -> call -> count
    QMap<QString, QMap<QString, int>> kinds; // operation -> kind -> count
    QStringList order;
    const QString markPath = marks.filePath(QLatin1String(kMarkPrefix));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString call = line.left(blank);
        const QString path = line.mid(blank + 1);
        if (path.startsWith(markPath)) {
            operation = path.mid(markPath.size());
            if (operation != QLatin1String("end"))
                order << operation;
            continue;
        }
        if (operation.isEmpty() || operation == QLatin1String("end"))
            continue;
        if (root.isEmpty() && path.endsWith(QLatin1String("/vdx5.db")))
            root = path.chopped(int(qstrlen("/vdx5.db")));
        ++calls[operation][call];
        // The kind is told once the data root is known, from the archive's
        // first sync.
        kinds[operation][path] += 1;
    }
    for (const QString &op : std::as_const(order)) {
        QMap<QString, int> byKind;
        for (auto it = kinds[op].cbegin(); it != kinds[op].cend(); ++it)
            byKind[syncedKind(it.key(), root)] += it.value();
        QStringList parts;
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("%d MB, %s: %d fsync, %d fdatasync (%s)\n", mb, qPrintable(op),
                    calls[op].value(QStringLiteral("fsync")), calls[op].value(QStringLiteral("fdatasync")),
                    qPrintable(parts.join(QStringLiteral(", "))));
    }
    std::fflush(stdout);
    return 0;
}

QList<int> sizesFrom(const QStringList &args, const QList<int> &fallback)
{
    QList<int> sizes;
    for (const QString &a : args)
        if (a.toInt() > 0)
            sizes << a.toInt();
    if (kSmoke)
        return {1};
    return sizes.isEmpty() ? fallback : sizes;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("syncs-child"))
        return syncsChild(args.value(1).toInt(), args.value(2));
    if (mode == QLatin1String("keep")) {
        const int imports = kSmoke ? 2 : std::max(1, args.value(1, QStringLiteral("10")).toInt());
        const int series = kSmoke ? 1 : std::max(1, args.value(2, QStringLiteral("3")).toInt());
        return keepImports(imports, series, sizesFrom(args.mid(3), {10, 100})) == 0 ? 0 : 1;
    }
    if (mode == QLatin1String("syncs")) {
        int failures = 0;
        for (int mb : sizesFrom(args.mid(1), {10}))
            failures += countSyncs(mb);
        return failures == 0 ? 0 : 1;
    }
    const int rounds = kSmoke ? 1 : std::max(1, args.value(0, QStringLiteral("7")).toInt());
    int failures = alternate(rounds, sizesFrom(args.mid(1), {10, 100}));
    if (kSmoke) {
        // The smoke run passes through every mode once.
        failures += keepImports(2, 1, {1});
        failures += countSyncs(1);
    }
    return failures == 0 ? 0 : 1;
}
