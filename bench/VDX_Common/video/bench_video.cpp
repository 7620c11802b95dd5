// Encoding time per live frame against the 33 ms budget of a 30 fps source,
// the live recorder's hand-over time and dropped frames at a real 30 fps pace,
// and the conversion's speed against the ffmpeg program doing the same
// scaling and rate change. VDX_BENCH_SMOKE=1: tiny frames, a few of them.

#include "video/encoder.h"
#include "video/mdkencoder.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

bool smoke()
{
    static const bool on = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    return on;
}

// Picture size and frame count of a run; the smoke run takes a tenth of the
// size (kept even) and a few frames.
int scaled(int size)
{
    return smoke() ? std::max(16, size / 10) & ~1 : size;
}

int frameCount(int frames)
{
    return smoke() ? 6 : frames;
}

// Frames ffprobe decodes from a file, or -1 when it cannot read it.
int probedFrames(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                        "stream=nb_read_frames", "-of", "csv=p=0", path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const int frames = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? frames : -1;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Frames that change like a live image: a fixed speckle field, shifted.
std::vector<cv::Mat> liveFrames(int width, int height, int count)
{
    cv::Mat speckle(height + count, width, CV_8UC1);
    cv::RNG rng(11);
    rng.fill(speckle, cv::RNG::NORMAL, 90, 40);
    cv::GaussianBlur(speckle, speckle, cv::Size(5, 5), 1.2);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < count; ++i) {
        cv::Mat bgra;
        cv::cvtColor(speckle.rowRange(i, i + height), bgra, cv::COLOR_GRAY2BGRA);
        frames.push_back(bgra);
    }
    return frames;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BM_EncodeLiveFrame(benchmark::State &state)
{
    const int width = scaled(static_cast<int>(state.range(0)));
    const int height = scaled(static_cast<int>(state.range(1)));
    const uint kbit = static_cast<uint>(state.range(2));
    const std::vector<cv::Mat> frames = liveFrames(width, height, 60);
    std::vector<double> times;
    double wholeMs = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        Encoder encoder;
        encoder.setLiveRecording(state.range(3) != 0);
        encoder.setFrameRate(30.0);
        encoder.setBitRate(kbit * 1000u);
        encoder.outputFile().setFileName(workDir().filePath("live.mp4"));
        for (int i = 0; i < frameCount(300); ++i) {
            const auto start = std::chrono::steady_clock::now();
            encoder.processCvFrame(frames[i % frames.size()], i * 1000.0 / 30.0);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        encoder.stopRecording();
        wholeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    // Frames per second of the whole file, the codec's flush at the end
    // included: what a recording's own thread can sustain.
    state.counters["throughput_fps"] = wholeMs > 0.0 ? times.size() * 1000.0 / wholeMs : 0.0;
    // The first frame opens the file; it is counted like any other.
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["budget_ms"] = 1000.0 / 30.0;
    state.counters["over_budget"] =
        static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000.0 / 30.0; }));
}
// Width, height, kbit/s (0: the fixed quantizer), live-recording settings (1)
// or the codec's defaults (0).
BENCHMARK(BM_EncodeLiveFrame)
    ->Args({1280, 720, 0, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({1280, 720, 4000, 0})
    ->Args({1920, 1080, 8000, 0})
    ->Args({1280, 720, 0, 1})
    ->Args({1920, 1080, 0, 1})
    ->Args({1280, 720, 4000, 1})
    ->Args({1920, 1080, 8000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The live path: frames handed to the recorder at a real 30 fps pace, as the
// player does. The hand-over is what the live source waits for; frames the
// file lacks were dropped by the recorder's queue.
void BM_RecordLive(benchmark::State &state)
{
    const int width = scaled(static_cast<int>(state.range(0)));
    const int height = scaled(static_cast<int>(state.range(1)));
    const uint kbit = static_cast<uint>(state.range(2));
    const int count = frameCount(300);
    const std::vector<cv::Mat> frames = liveFrames(width, height, 60);
    const QString out = workDir().filePath("recorded.mp4");
    std::vector<double> times;
    int written = 0;
    for (auto _ : state) {
        {
            MdkEncoder recorder;
            recorder.setFrameRate(30.0);
            recorder.setKbitRate(kbit);
            recorder.setOutputFile(QUrl::fromLocalFile(out));
            recorder.initializeEncoder();
            recorder.startRecording();
            const auto start = std::chrono::steady_clock::now();
            const auto period = std::chrono::microseconds(1000000 / 30);
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(start + i * period);
                cv::Mat frame = frames[i % frames.size()];
                const auto t0 = std::chrono::steady_clock::now();
                recorder.receiveFrame(frame, 30.0, i * 1000.0 / 30.0);
                const auto t1 = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            recorder.stopRecording();
        } // the recorder's end waits for its queue: the file is complete
        written = probedFrames(out);
        if (written < 0)
            state.SkipWithError("ffprobe cannot read the recording");
    }
    state.counters["handover_median_ms"] = percentile(times, 0.5);
    state.counters["handover_p99_ms"] = percentile(times, 0.99);
    state.counters["handover_max_ms"] = percentile(times, 1.0);
    state.counters["frames_written"] = written;
    state.counters["frames_dropped"] = count - written;
}
BENCHMARK(BM_RecordLive)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 4000})
    ->Args({1920, 1080, 8000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

bool runFfmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    p.closeWriteChannel();
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

const QString &conversionInput()
{
    static const QString path = [] {
        const QString p = workDir().filePath("in1080p60.mp4");
        const QString size = QStringLiteral("%1x%2").arg(scaled(1920)).arg(scaled(1080));
        runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=60", "-frames:v",
                   QString::number(frameCount(300)), "-c:v", "libx264", "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

// 1920 x 1080 at 60 fps -> 1600 x 900 at 30 fps, 5 seconds of video.
void BM_ConvertEncoder(benchmark::State &state)
{
    const QString in = conversionInput();
    for (auto _ : state) {
        Encoder encoder;
        bool cancel = false;
        if (!encoder.convertVideo({in}, workDir().filePath("conv_ours.mp4"), &cancel))
            state.SkipWithError("conversion failed");
    }
    state.counters["input_fps"] = benchmark::Counter(300, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertEncoder)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ConvertFfmpegProgram(benchmark::State &state)
{
    const QString in = conversionInput();
    for (auto _ : state) {
        if (!runFfmpeg({"-v",
                        "error",
                        "-y",
                        "-i",
                        in,
                        "-vf",
                        QStringLiteral("scale=%1:%2:flags=bicubic").arg(scaled(1600)).arg(scaled(900)),
                        "-r",
                        "30",
                        "-c:v",
                        "libx264",
                        "-qmin",
                        "2",
                        "-qmax",
                        "2",
                        "-g",
                        "150",
                        "-pix_fmt",
                        "yuv420p",
                        workDir().filePath("conv_ffmpeg.mp4")}))
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["input_fps"] = benchmark::Counter(300, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertFfmpegProgram)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
