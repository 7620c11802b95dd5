// The wireless and Interson drivers' frame work and the probe discovery:
// a Clarius image event with the 640 x 608 B + PW composition on the GUI
// thread, the Interson paste of a converted frame at 1000 x 800, the
// discovery over the USB device tree, and frames the Interson driver loses
// at its probe's rate. Then the simulated scanner's work per frame on its
// own thread: the B picture at the sizes the stand-ins render (Clarius
// 640 x 480, Telemed 512 x 512, the Interson read-out 512 lines x 1024
// samples), a whole Telemed frame with the driver's handling of it, and the
// share of its ticks the scanner's thread keeps at 30 fps on the machine as
// it is (run it beside a load to see what a busy machine takes away).
// VDX_BENCH_SMOKE=1: a moment of each.

#include "acquisition/clariusprobe.h"
#include "acquisition/intersonprobe.h"
#include "acquisition/probemanager.h"
#include "acquisition/telemedprobe.h"
#include "storage/configmap.h"

#include "clarius/castsim.h"
#include "interson/interson.h"
#include "interson/intersonsim.h"
#include "probesim/probesim.h"
#include "telemed/telemedsim.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool smoke()
{
    static const bool on = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    return on;
}

void switchSimulatorOn()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("{\"SIMULATED_PROBES\": true}");
    f.close();
    vdx::loadConfigFile(path);
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// One image event and one spectral packet from the library's thread, then
// the GUI thread's handling of them: the B + PW picture composed.
void BM_ClariusImageEventBPw(benchmark::State &state)
{
    switchSimulatorOn();
    clarius::sim::reset();
    ClariusProbe probe;
    bool connected = false;
    QObject::connect(&probe, &Probe::connectionStatusChanged, [&](bool ok) { connected = ok; });
    if (!probe.initialize()) {
        state.SkipWithError("no Cast stand-in");
        return;
    }
    probe.connectProbe(QStringLiteral("127.0.0.1"), QStringLiteral("5828"));
    if (!waitFor([&] { return connected; }, 3000) || !probe.scan()) {
        state.SkipWithError("no connection");
        return;
    }
    probe.setBPWDMode();
    if (!waitFor([&] { return probe.getCurrentImage().size() == QSize(640, 608); }, 5000)) {
        state.SkipWithError("no B + PW picture");
        return;
    }
    clarius::sim::Profile quiet = clarius::sim::profile();
    quiet.streaming = false;
    clarius::sim::setProfile(quiet);
    std::vector<std::uint8_t> bytes(640 * 480 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i % 4 == 3 ? 255 : (i * 7) % 251);
    CusProcessedImageInfo info{};
    info.width = 640;
    info.height = 480;
    info.bitsPerPixel = 32;
    info.imageSize = int(bytes.size());
    info.micronsPerPixel = 40000.0 / 480;
    info.fps = 20.0;
    std::vector<std::uint8_t> packet(9 * 128, 120);
    CusSpectralImageInfo spectrum{9, 128, 8, 1};
    int images = 0;
    QObject::connect(&probe, &Probe::imageChanged, [&] { ++images; });
    for (auto _ : state) {
        clarius::sim::deliverImage(info, bytes);
        clarius::sim::deliverSpectrum(spectrum, packet);
        QCoreApplication::sendPostedEvents();
    }
    state.counters["images"] = images;
    probe.freeze();
}
BENCHMARK(BM_ClariusImageEventBPw)->Unit(benchmark::kMillisecond);

// The Interson callback's work on the SDK's thread: the converted frame
// pasted into the 1000 x 800 ARGB32 image.
void BM_IntersonPaste(benchmark::State &state)
{
    const int w = smoke() ? 64 : int(state.range(0));
    const int h = smoke() ? 48 : int(state.range(1));
    interson::Container converter;
    if (converter.HardInitScanConverter(40, w, h, 0, 0) != 1) {
        state.SkipWithError("converter refused the size");
        return;
    }
    std::vector<unsigned char> raw(std::size_t(512) * 1024);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<unsigned char>((i * 31) % 251);
    QImage image(w, h, QImage::Format_ARGB32);
    for (auto _ : state)
        converter.GetImage(raw.data(), image.bits());
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_IntersonPaste)->Args({1000, 800})->Args({512, 512})->Unit(benchmark::kMillisecond);

// Discovery: the device list read and parsed on the pool, the answer back
// on the GUI thread.
void BM_Discovery(benchmark::State &state)
{
    switchSimulatorOn();
    ProbeManager manager;
    int answers = 0;
    QObject::connect(&manager, &ProbeManager::probesReady, [&](const QStringList &) { ++answers; });
    for (auto _ : state) {
        const int before = answers;
        manager.listConnectedProbes();
        waitFor([&] { return answers > before; }, 5000);
    }
}
BENCHMARK(BM_Discovery)->Unit(benchmark::kMillisecond);

// The Interson probe streaming at its rate: frames its read-out delivered
// against frames that reached the image, over some seconds.
void BM_IntersonFramesLost(benchmark::State &state)
{
    const int seconds = smoke() ? 1 : 10;
    switchSimulatorOn();
    for (auto _ : state) {
        interson::sim::reset();
        interson::sim::Profile p;
        p.frameRate = 30.0;
        interson::sim::setProfile(p);
        IntersonProbe probe;
        if (!probe.initialize()) {
            state.SkipWithError("no simulated probe");
            return;
        }
        probe.setImageResolution(4);
        std::atomic<int> pasted{0};
        QObject::connect(
            &probe, &Probe::imageChanged, &probe, [&] { ++pasted; }, Qt::DirectConnection);
        probe.scan();
        const long long before = interson::sim::deliveredFrames();
        pasted = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        probe.freeze();
        const long long delivered = interson::sim::deliveredFrames() - before;
        state.counters["delivered"] = double(delivered);
        state.counters["lost"] = double(delivered - pasted.load());
        state.counters["expected"] = 30.0 * seconds;
    }
}
BENCHMARK(BM_IntersonFramesLost)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RenderB(benchmark::State &state)
{
    const int w = smoke() ? 64 : int(state.range(0));
    const int h = smoke() ? 48 : int(state.range(1));
    std::vector<std::uint8_t> picture(std::size_t(w) * h);
    const probesim::Heart heart;
    const probesim::BScene scene;
    double seconds = 0.0;
    for (auto _ : state) {
        probesim::renderB(picture.data(), w, h, w, seconds, heart, scene);
        benchmark::DoNotOptimize(picture.data());
        seconds += 1.0 / 30;
    }
    state.counters["px"] = double(w) * h;
}
BENCHMARK(BM_RenderB)->Args({640, 480})->Args({512, 512})->Args({512, 1024})->Unit(benchmark::kMillisecond);

// One frame of the Telemed stand-in on the calling thread, as its scanner
// thread delivers it: the picture rendered and handed to the driver, which
// copies it and queues it for the screen.
void BM_TelemedFrame(benchmark::State &state)
{
    switchSimulatorOn();
    telemed::sim::Profile p;
    p.streaming = false;
    telemed::sim::setProfile(p);
    TelemedProbe probe;
    if (!probe.initialize() || !probe.scan()) {
        state.SkipWithError("no simulated probe");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        telemed::sim::deliverFrames(seconds);
        // The frames wait for a GUI thread that this benchmark does not run.
        benchmark::DoNotOptimize(probe.takeDeliveredFrames());
        seconds += 1.0 / 30;
    }
    state.counters["side"] = probe.getCurrentImage().width();
    probe.freeze();
}
BENCHMARK(BM_TelemedFrame)->Unit(benchmark::kMillisecond);

// The ticker at 30 fps for some seconds: the share of its ticks it kept,
// and the gaps (ticks more than 1.5 periods after the one before). The
// argument: 1 renders a 640 x 480 picture per tick, 0 does nothing, which
// shows what the scheduler alone takes away.
void BM_TickerPace(benchmark::State &state)
{
    const double seconds = smoke() ? 0.3 : 10.0;
    const double fps = 30.0;
    const bool render = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> picture(640 * 480);
        const probesim::Heart heart;
        const probesim::BScene scene;
        std::mutex lock;
        std::vector<double> times;
        probesim::Ticker ticker;
        ticker.start(fps, [&](double t) {
            if (render)
                probesim::renderB(picture.data(), 640, 480, 640, t, heart, scene);
            std::lock_guard<std::mutex> guard(lock);
            times.push_back(t);
        });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ticker.stop();
        int gaps = 0;
        double longest = 0.0;
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            gaps += gap > 1.5 / fps;
            longest = std::max(longest, gap);
        }
        state.counters["kept_pct"] = 100.0 * double(times.size()) / (seconds * fps);
        state.counters["gaps"] = gaps;
        state.counters["longest_gap_ms"] = longest * 1000.0;
    }
}
BENCHMARK(BM_TickerPace)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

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
