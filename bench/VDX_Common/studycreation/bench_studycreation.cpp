// DICOM clips into a new study: a 60-frame 640 x 480 RLE clip at 30 fps (the
// whole creation, target below one second), and a 300-frame 800 x 600 JPEG
// clip, converted into a study, in frames per second; both clips also decoded
// alone, so that the decoder's share shows apart from the encoder's. And a
// 48 MB video copied unchanged into a new study, its bytes on the disk before
// its row is written.
// VDX_BENCH_SMOKE=1: a few frames of each clip, a 1 MB video, one pass each.

#include "studies/studiesfixture.h"
#include "dicom/dicomfixtures.h"
#include "dicom/qdicomdecoder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const bool kSmoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
const int kRleFrames = kSmoke ? 4 : 60;
const int kJpegFrames = kSmoke ? 6 : 300;
const qint64 kVideoBytes = qint64(kSmoke ? 1 : 48) << 20;

int passes(int full)
{
    return kSmoke ? 1 : full;
}

struct World
{
    World()
    {
        world = std::make_unique<vdxtest::StudyWorld>();
        dicomtest::Spec rle;
        rle.width = 640;
        rle.height = 480;
        rle.frames = kRleFrames;
        rle.cineRate = QStringLiteral("30");
        rle.codec = dicomtest::Codec::Rle;
        rle.pixel = [](int f, int x, int y) { return qRgb((x + f) & 0xff, y & 0xff, (x ^ y) & 0xff); };
        if (!dicomtest::write(dir.filePath("rle.dcm"), rle))
            qFatal("cannot write the RLE clip");
        dicomtest::Spec jpeg = rle;
        jpeg.width = 800;
        jpeg.height = 600;
        jpeg.frames = kJpegFrames;
        jpeg.codec = dicomtest::Codec::Jpeg;
        if (!dicomtest::write(dir.filePath("jpeg.dcm"), jpeg))
            qFatal("cannot write the JPEG clip");
        // Copied as it is: its bytes need not be a video.
        QFile video(dir.filePath("video.mp4"));
        if (!video.open(QIODevice::WriteOnly))
            qFatal("cannot write the video");
        QByteArray chunk(1 << 20, '\x5a');
        for (qint64 done = 0; done < kVideoBytes; done += chunk.size())
            video.write(chunk);
    }
    QTemporaryDir dir;
    std::unique_ptr<vdxtest::StudyWorld> world;
};

World &world()
{
    static World w;
    return w;
}

void createFrom(benchmark::State &state, const QString &file)
{
    World &w = world();
    TestPlugin &plugin = w.world->plugin;
    for (auto _ : state) {
        std::unique_ptr<StudyEntity> study(w.world->newStudy());
        QSignalSpy done(&plugin, &VDXPluginInterface::studyCreateComplete);
        if (!plugin.createStudy(study.get(), {QUrl::fromLocalFile(w.dir.filePath(file)).toString()}, true, false)
            || !done.wait(600000) || !done.first().first().toBool()) {
            state.SkipWithError("study creation failed");
            break;
        }
        state.PauseTiming();
        study->remove();
        state.ResumeTiming();
    }
}

void BM_RleClipIntoNewStudy(benchmark::State &state)
{
    createFrom(state, QStringLiteral("rle.dcm"));
    state.SetItemsProcessed(state.iterations() * kRleFrames);
}
BENCHMARK(BM_RleClipIntoNewStudy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes(5));

void BM_JpegClipIntoNewStudy(benchmark::State &state)
{
    createFrom(state, QStringLiteral("jpeg.dcm"));
    state.SetItemsProcessed(state.iterations() * kJpegFrames);
}
BENCHMARK(BM_JpegClipIntoNewStudy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes(2));

void BM_VideoCopyIntoNewStudy(benchmark::State &state)
{
    createFrom(state, QStringLiteral("video.mp4"));
    state.SetBytesProcessed(state.iterations() * kVideoBytes);
}
BENCHMARK(BM_VideoCopyIntoNewStudy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes(5));

void decodeAll(benchmark::State &state, const QString &name)
{
    const QString file = world().dir.filePath(name);
    qint64 frames = 0;
    for (auto _ : state) {
        QDicomDecoder decoder;
        if (!decoder.open(file)) {
            state.SkipWithError("cannot open the clip");
            break;
        }
        QImage image;
        while (!decoder.nextFrame()) {
            decoder.currentImage(image);
            ++frames;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(frames);
}

void BM_RleClipDecode(benchmark::State &state)
{
    decodeAll(state, QStringLiteral("rle.dcm"));
}
BENCHMARK(BM_RleClipDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes(5));

void BM_JpegClipDecode(benchmark::State &state)
{
    decodeAll(state, QStringLiteral("jpeg.dcm"));
}
BENCHMARK(BM_JpegClipDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes(3));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the figures: the per-frame debug lines of a conversion stay out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type >= QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
