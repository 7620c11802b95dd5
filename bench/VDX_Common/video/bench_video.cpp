// Encoding time per live frame against the 33 ms budget of a 30 fps source,
// and the conversion's speed against the ffmpeg program doing the same
// scaling and rate change.

#include "video/encoder.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QTemporaryDir& workDir()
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

void BM_EncodeLiveFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const uint kbit = static_cast<uint>(state.range(2));
    const std::vector<cv::Mat> frames = liveFrames(width, height, 60);
    std::vector<double> times;
    for (auto _ : state) {
        Encoder encoder;
        encoder.setFrameRate(30.0);
        encoder.setBitRate(kbit * 1000u);
        encoder.outputFile().setFileName(workDir().filePath("live.mp4"));
        for (int i = 0; i < 300; ++i) {
            const auto start = std::chrono::steady_clock::now();
            encoder.processCvFrame(frames[i % frames.size()], i * 1000.0 / 30.0);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        encoder.stopRecording();
    }
    // The first frame opens the file; it is counted like any other.
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["budget_ms"] = 1000.0 / 30.0;
    state.counters["over_budget"] = static_cast<double>(
        std::count_if(times.begin(), times.end(), [](double t) { return t > 1000.0 / 30.0; }));
}
BENCHMARK(BM_EncodeLiveFrame)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 4000})
    ->Args({1920, 1080, 8000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    p.closeWriteChannel();
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

const QString& conversionInput()
{
    static const QString path = [] {
        const QString p = workDir().filePath("in1080p60.mp4");
        runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60",
                   "-frames:v", "300", "-c:v", "libx264", "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

// 1920 x 1080 at 60 fps -> 1600 x 900 at 30 fps, 5 seconds of video.
void BM_ConvertEncoder(benchmark::State& state)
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

void BM_ConvertFfmpegProgram(benchmark::State& state)
{
    const QString in = conversionInput();
    for (auto _ : state) {
        if (!runFfmpeg({"-v", "error", "-y", "-i", in, "-vf", "scale=1600:900:flags=bicubic", "-r",
                        "30", "-c:v", "libx264", "-qmin", "2", "-qmax", "2", "-g", "150",
                        "-pix_fmt", "yuv420p", workDir().filePath("conv_ffmpeg.mp4")}))
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["input_fps"] = benchmark::Counter(300, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertFfmpegProgram)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
