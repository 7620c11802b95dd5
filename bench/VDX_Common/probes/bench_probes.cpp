// The Telemed frame path on the SDK's thread (B over PW with the overlay, the
// sheared B image), the processor's present() with recording, its recording
// paced at 30 fps (hand-over times, frames the file lacks), and frames lost
// by the whole live path at 30 fps. VDX_BENCH_SMOKE=1: small sizes, a moment.

#include "acquisition/probeprocessor.h"
#include "acquisition/telemedprobe.h"
#include "storage/configmap.h"
#include "../../../tests/VDX_Common/fakes/frameplugin.h"

#include "telemed/telemedsim.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

bool smoke()
{
    static const bool on = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    return on;
}

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

void switchSimulatorOn()
{
    const QString path = tempDir().filePath(QStringLiteral("config.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("{\"SIMULATED_PROBES\": true}");
    f.close();
    vdx::loadConfigFile(path);
}

// A driver at B size `side` x `side` on a scanner that delivers when asked.
std::unique_ptr<TelemedProbe> driver(int side, bool streaming = false)
{
    switchSimulatorOn();
    telemed::sim::Profile p;
    p.streaming = streaming;
    telemed::sim::setProfile(p);
    auto probe = std::make_unique<TelemedProbe>();
    if (!probe->initialize())
        return nullptr;
    if (side == 1024) {
        probe->setImageResolution(1);
        QElapsedTimer t;
        t.start();
        while (probe->getImageResolutionIdx() != 1 && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return probe;
}

std::vector<std::uint8_t> bFrame(int side)
{
    std::vector<std::uint8_t> b(std::size_t(side) * side);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint8_t(i * 31 % 251);
    return b;
}

void BM_BOverPwWithOverlay(benchmark::State &state)
{
    const int side = int(state.range(0));
    auto probe = driver(side);
    if (!probe) {
        state.SkipWithError("no simulated probe");
        return;
    }
    probe->setBPWDMode();
    auto b = bFrame(side);
    std::vector<std::uint8_t> pw(std::size_t(2 * side) * 512 * 4, 90);
    for (auto _ : state) {
        telemed::sim::deliverRaw(4, 2 * side, 512, 32, pw.data(), int(pw.size()));
        telemed::sim::deliverRaw(1, side, side, 8, b.data(), int(b.size()));
    }
    state.counters["canvas_px"] = double(probe->getCurrentImage().width()) * probe->getCurrentImage().height();
}
BENCHMARK(BM_BOverPwWithOverlay)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_BModeShear(benchmark::State &state)
{
    const int side = int(state.range(0));
    auto probe = driver(side);
    if (!probe) {
        state.SkipWithError("no simulated probe");
        return;
    }
    telemed::sim::setControlValue(telemed::ids::SteeringAngle, 1, 10);
    auto b = bFrame(side);
    for (auto _ : state)
        telemed::sim::deliverRaw(1, side, side, 8, b.data(), int(b.size()));
}
BENCHMARK(BM_BModeShear)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_PresentRecording(benchmark::State &state)
{
    const int w = smoke() ? 64 : int(state.range(0));
    const int h = smoke() ? 48 : int(state.range(1));
    ProbeProcessor processor;
    processor.componentComplete();
    FramePlugin plugin;
    processor.setPlugin(&plugin);
    processor.setFrameRate(30.0);
    processor.setKbitRate(1200);
    processor.setOutput(QUrl::fromLocalFile(tempDir().filePath(QStringLiteral("bench.mp4"))));
    double now = 0;
    processor.setClock([&now] { return now; });
    if (state.range(2)) {
        processor.initializeEncoder();
        processor.setRecording(true);
    }
    QImage frame(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame.scanLine(y)[x] = uchar((x * 3 + y * 5) & 0xFF);
    for (auto _ : state) {
        now += 1000.0 / 30;
        benchmark::DoNotOptimize(processor.present(frame));
    }
    processor.stopRecording();
}
// Third argument: with the recording (1) or the processor's own work only (0).
BENCHMARK(BM_PresentRecording)
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 1})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond);

// Frames that change like a live probe image: a speckle field, shifted a row
// a frame, so that the encoder has real work.
std::vector<QImage> liveImages(int width, int height, int count)
{
    std::vector<QImage> images;
    std::uint32_t seed = 7;
    std::vector<std::uint8_t> field(std::size_t(width) * (height + count));
    for (auto &v : field) {
        seed = seed * 1664525u + 1013904223u;
        v = std::uint8_t(60 + (seed >> 26) * 2);
    }
    for (int i = 0; i < count; ++i) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t *src = field.data() + std::size_t(y + i) * width;
            auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                dst[x] = qRgb(src[x], src[x], src[x]);
        }
        images.push_back(image);
    }
    return images;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Frames ffprobe decodes from a file and whether their time stamps run one
// frame slot apart; -1 when it cannot read the file.
int probedFrames(const QString &path, bool *evenlySpaced)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts", "-of", "csv=p=0", path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    *evenlySpaced = true;
    for (int i = 2; i < lines.size(); ++i)
        *evenlySpaced = *evenlySpaced
                        && lines.at(i).toLongLong() - lines.at(i - 1).toLongLong()
                               == lines.at(1).toLongLong() - lines.at(0).toLongLong();
    return int(lines.size());
}

// Why a recorded frame is missing: the queue dropped it (the encoder was
// behind), or the encoder refused its slot (the processor's frame clock was
// pulled back after the caller came late).
std::atomic<int> g_queueDrops{0};
std::atomic<int> g_slotRefusals{0};

void countRecordingLosses(QtMsgType, const QMessageLogContext &, const QString &message)
{
    static const QRegularExpression lost(QStringLiteral("The recording lost (\\d+) frames"));
    const QRegularExpressionMatch m = lost.match(message);
    if (m.hasMatch())
        g_queueDrops += m.captured(1).toInt();
    if (message.contains(QLatin1String("falls on the slot")))
        ++g_slotRefusals;
}

// Page faults of the calling thread so far.
long threadFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The probe path's recording at the probe's 30 fps: what present() costs the
// caller (the GUI thread) while the queue's thread encodes, and the frames
// the file lacks, for probe images of `format`.
void recordLive(benchmark::State &state, QImage::Format format)
{
    const int w = smoke() ? 64 : int(state.range(0));
    const int h = smoke() ? 48 : int(state.range(1));
    const int count = smoke() ? 6 : 300;
    std::vector<QImage> images = liveImages(w, h, 60);
    for (QImage &image : images)
        image = image.convertToFormat(format);
    const QString out = tempDir().filePath(QStringLiteral("probe_live.mp4"));
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<double> faults;
    int written = 0;
    bool even = false;
    g_queueDrops = 0;
    g_slotRefusals = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countRecordingLosses);
    for (auto _ : state) {
        {
            ProbeProcessor processor;
            processor.componentComplete();
            FramePlugin plugin;
            processor.setPlugin(&plugin);
            processor.setFrameRate(30.0);
            processor.setKbitRate(int(state.range(2)));
            processor.setOutput(QUrl::fromLocalFile(out));
            processor.initializeEncoder();
            processor.setRecording(true);
            const auto start = std::chrono::steady_clock::now();
            const auto period = std::chrono::microseconds(1000000 / 30);
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(start + i * period);
                const long f0 = threadFaults();
                const double c0 = threadCpuMs();
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(processor.present(images[std::size_t(i) % images.size()]));
                const auto t1 = std::chrono::steady_clock::now();
                cpuTimes.push_back(threadCpuMs() - c0);
                faults.push_back(double(threadFaults() - f0));
                times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            const auto s0 = std::chrono::steady_clock::now();
            processor.stopRecording();
            state.counters["stop_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
        }
        written = probedFrames(out, &even);
        if (written < 0)
            state.SkipWithError("ffprobe cannot read the recording");
    }
    qInstallMessageHandler(previous);
    // The first hand-over opens the file; it is counted like any other. The
    // caller's own processor time beside its wall time shows what a loaded
    // machine's scheduler adds.
    state.counters["handover_median_ms"] = percentile(times, 0.5);
    state.counters["handover_p99_ms"] = percentile(times, 0.99);
    state.counters["handover_max_ms"] = percentile(times, 1.0);
    state.counters["handover_cpu_p99_ms"] = percentile(cpuTimes, 0.99);
    state.counters["handover_faults_p99"] = percentile(faults, 0.99);
    double faultTotal = 0;
    for (double f : faults)
        faultTotal += f;
    state.counters["handover_faults"] = faultTotal;
    state.counters["frames_written"] = written;
    state.counters["frames_dropped"] = count - written;
    state.counters["queue_drops"] = g_queueDrops.load();
    state.counters["slot_refusals"] = g_slotRefusals.load();
    state.counters["stamps_even"] = even ? 1 : 0;
}
// The 32-bit images of the Clarius and Interson drivers and of Telemed's
// Doppler canvas.
void BM_ProbeRecordLive(benchmark::State &state)
{
    recordLive(state, QImage::Format_ARGB32);
}
// Width, height, kbit/s (0: the fixed quantizer).
BENCHMARK(BM_ProbeRecordLive)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 4000})
    ->Args({1920, 1080, 8000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Telemed's 8-bit grey B image.
void BM_ProbeRecordLiveGrey(benchmark::State &state)
{
    recordLive(state, QImage::Format_Grayscale8);
}
BENCHMARK(BM_ProbeRecordLiveGrey)
    ->Args({1280, 720, 4000})
    ->Args({1920, 1080, 8000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The live path end to end at the scanner's 30 fps: scanner thread, driver,
// GUI thread, processor with recording and a plug-in. Counts the frames the
// processor's statistics call missing or dropped.
std::atomic<int> g_anomalies{0};

void countAnomalies(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("FRAMES MISSING")) || message.contains(QLatin1String("FRAMES DROPPED")))
        ++g_anomalies;
}

void BM_LiveFramesLostAt30Fps(benchmark::State &state)
{
    const int seconds = smoke() ? 1 : 10;
    const bool record = state.range(0) != 0;
    for (auto _ : state) {
        auto probe = driver(512, true);
        if (!probe) {
            state.SkipWithError("no simulated probe");
            return;
        }
        probe->setBPWDMode();
        ProbeProcessor processor;
        processor.componentComplete();
        FramePlugin plugin;
        processor.setPlugin(&plugin);
        processor.setFrameRate(30.0);
        processor.setOutput(QUrl::fromLocalFile(tempDir().filePath(QStringLiteral("live.mp4"))));
        int frames = 0;
        QObject::connect(
            probe.get(), &Probe::imageChanged, &processor,
            [&] {
                if (frames++ == 0) {
                    processor.initializeEncoder(); // the clock starts with the first frame
                    processor.setRecording(record);
                }
                processor.present(probe->getCurrentImage());
            },
            Qt::QueuedConnection);
        g_anomalies = 0;
        const QtMessageHandler previous = qInstallMessageHandler(countAnomalies);
        probe->scan();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        probe->freeze();
        processor.stopRecording();
        qInstallMessageHandler(previous);
        state.counters["frames"] = frames;
        state.counters["anomalies"] = g_anomalies.load();
        state.counters["seen_by_plugin"] = plugin.count();
    }
}
// Argument: with the recording (1) or without (0).
BENCHMARK(BM_LiveFramesLostAt30Fps)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
