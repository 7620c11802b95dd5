// What a note of a write costs the write it covers (a recording's first
// frame, a creation's medium, an export): the note made, on disk and held,
// then forgotten. The data root lies on the file system of the working folder,
// so that the syncs reach a disk as they do in use (a temporary folder may be
// in memory).

#include "storage/datadirs.h"
#include "storage/pendingwrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void noteMadeAndForgotten(benchmark::State &state)
{
    const QString covered = storage::getDataDirPath() + QStringLiteral("/storage/1/clip_240101120000000.mp4.partial");
    for (auto _ : state) {
        storage::PendingWrite note(storage::PendingKind::Remove, covered);
        benchmark::DoNotOptimize(note.isNoted());
        note.forget();
    }
}
BENCHMARK(noteMadeAndForgotten)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start's look at notes: each one opened, claimed and read.
void startReadsNotes(benchmark::State &state)
{
    const QString pending = storage::pendingWritesDirPath();
    for (int i = 0; i < 20; ++i) {
        QFile note(QDir(pending).filePath(QStringLiteral("0000000000000%1-1-0.note").arg(i, 2, 10, QLatin1Char('0'))));
        if (note.open(QIODevice::WriteOnly))
            note.write("{\"kind\":\"recording\",\"path\":\"/nowhere/clip.mp4\"}");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::leftoverNotes(storage::PendingKind::Recording).size());
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(startReadsNotes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home(QDir::currentPath() + QStringLiteral("/bench_pendingwrites-XXXXXX"));
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    if (!QDir().mkpath(storage::pendingWritesDirPath()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
