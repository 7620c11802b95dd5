// Figures of the player item's frame path, in a real window (run it under
// xvfb-run): files and a generated live source played to a plug-in that only
// notes each frame, with and without recording.
//
//   real time   playing time of the frames / their media time
//   dropped     frames of the media that never reached the plug-in
//   late p99    how far behind its media time a frame reached the plug-in,
//               the first frame taken as the start (decode to plug-in)
//   first       from the load to the first frame at the plug-in
//   hand-over   one call of the frame callback (conversion to BGRA, the
//               last-image copy, the plug-in call), fed decoded frames

#include "../../../tests/VDX_Common/acquisition/playertools.h"
#include "../../../tests/VDX_Common/fakes/frameplugin.h"
#include "acquisition/acquisitionregistration.h"
#include "acquisition/mdkplayer.h"
#include "video/mdkencoder.h"
#include "video/videoregistration.h"

#include "mediakit/mediakit.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool makeVideo(const QString &path, QSize size, int fps, int seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(fps), "-t",
             QString::number(seconds), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

struct Window
{
    explicit Window(QSize size)
    {
        window.resize(size);
        player = new MdkPlayer(window.contentItem());
        player->setSize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "window not shown\n");
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        swapped.wait(5000);
    }
    QQuickWindow window;
    MdkPlayer *player = nullptr;
};

void report(const char *name, const FramePlugin &plugin, int expected, double mediaSeconds, double firstMs)
{
    const std::vector<SeenFrame> seen = plugin.seen();
    if (seen.size() < 2) {
        std::printf("%-34s no frames\n", name);
        return;
    }
    std::vector<double> late;
    for (const SeenFrame &f : seen)
        late.push_back(std::max(0.0, double(f.arrivalNs - seen.front().arrivalNs) / 1e6
                                         - (f.seconds - seen.front().seconds) * 1000.0));
    const double played = double(seen.back().arrivalNs - seen.front().arrivalNs) / 1e9;
    const double media = seen.back().seconds - seen.front().seconds;
    std::printf("%-34s real time %.3f  frames %d/%d  dropped %d  late p99 %.1f ms max %.1f ms  first %.0f ms\n", name,
                media > 0 ? played / media : 0.0, int(seen.size()), expected, std::max(0, expected - int(seen.size())),
                percentile(late, 0.99), percentile(late, 1.0), firstMs);
    (void)mediaSeconds;
}

void playFile(const char *name, const QString &path, QSize size, int fps, int seconds)
{
    Window w(QSize(640, 360));
    FramePlugin plugin;
    w.player->setPlugin(&plugin);
    w.player->setSource(QUrl::fromLocalFile(path).toString());
    w.player->resetMdk();
    plugin.clock.start();
    w.player->loadSourceMdk();
    if (!waitUntil([&] { return plugin.count() == 1 && w.player->isPausedMdk(); }, 10000)) {
        std::printf("%-34s did not load\n", name);
        return;
    }
    const double firstMs = double(plugin.seen().front().arrivalNs) / 1e6;
    w.player->playMdk();
    const int expected = fps * seconds;
    waitUntil([&] { return plugin.count() >= expected; }, (seconds + 10) * 1000);
    report(name, plugin, expected, seconds, firstMs);
    (void)size;
}

void playLive(const char *name, QSize size, int seconds, bool record, const QString &dir)
{
    Window w(QSize(640, 360));
    FramePlugin plugin;
    PatternDevice device(QStringLiteral("testsrc2=size=%1x%2:rate=30,realtime").arg(size.width()).arg(size.height()));
    MdkEncoder encoder;
    encoder.setOutputFile(QUrl::fromLocalFile(dir + QStringLiteral("/live.mp4")));
    encoder.setFrameRate(30.0);
    encoder.initializeEncoder();
    w.player->setPlugin(&plugin);
    // With a recorder the plug-in gets the recording clock, which stands
    // still until recording starts: without one, the source's own clock.
    if (record)
        w.player->setMdkEncoder(&encoder);
    w.player->setDevice(&device);
    w.player->resetMdk();
    plugin.clock.start();
    w.player->loadSourceMdk();
    if (!waitUntil([&] { return plugin.count() >= 1; }, 10000)) {
        std::printf("%-34s did not start\n", name);
        return;
    }
    const double firstMs = double(plugin.seen().front().arrivalNs) / 1e6;
    if (record)
        encoder.startRecording();
    const int expected = 30 * seconds;
    QTest::qWait(seconds * 1000);
    if (record)
        encoder.stopRecording();
    w.player->stopMdk();
    const std::vector<SeenFrame> seen = plugin.seen();
    // Live frames carry the source's clock: expected = its span at 30 fps.
    const int span = seen.size() > 1 ? int((seen.back().arrivalNs - seen.front().arrivalNs) / 1e9 * 30.0 + 1.5) : 0;
    report(name, plugin, std::min(expected, span), seconds, firstMs);
}

void handOver(const char *name, QSize size, int calls)
{
    Window w(QSize(640, 360));
    FramePlugin plugin;
    w.player->setPlugin(&plugin);
    w.player->resetMdk();
    // A 4:2:0 picture as the decoder gives it.
    const int cw = size.width() / 2, ch = size.height() / 2;
    std::vector<uint8_t> y(size_t(size.width()) * size.height()), u(size_t(cw) * ch, 90), v(size_t(cw) * ch, 160);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = uint8_t((i * 7) % 220 + 16);
    const uint8_t *planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {size.width(), cw, cw};
    std::vector<double> ms;
    for (int i = 0; i <= calls; ++i) {
        mdk::VideoFrame frame(size.width(), size.height(), mdk::PixelFormat::YUV420P, planes, strides);
        frame.setTimestamp(i / 30.0);
        QElapsedTimer t;
        t.start();
        w.player->receiveFrame(frame, 0);
        if (i > 0) // the first one also initialises the item
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("%-34s hand-over p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", name, percentile(ms, 0.5),
                percentile(ms, 0.99), percentile(ms, 1.0));
}

} // namespace

// The full run: ten seconds of each source at the sizes the targets name.
// The smoke run (VDX_BENCH_SMOKE set) keeps every path, at thumbnail sizes
// for one second each, so that it proves the benchmark still works in seconds.
struct Plan
{
    QSize sd, hd;
    int seconds, handOverCalls;
};

QString label(const char *kind, QSize size, int fps, const char *tail = "")
{
    return QStringLiteral("%1 %2x%3@%4%5")
        .arg(QLatin1String(kind))
        .arg(size.width())
        .arg(size.height())
        .arg(fps)
        .arg(QLatin1String(tail));
}

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    vdx::registerAcquisitionTypes();
    vdx::registerVideoTypes();
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
    const Plan plan = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? Plan{QSize(160, 120), QSize(320, 180), 1, 10}
                                                                   : Plan{QSize(640, 480), QSize(1920, 1080), 10, 300};
    QTemporaryDir dir;
    const QString sd = dir.filePath(QStringLiteral("sd_30.mp4"));
    const QString hd = dir.filePath(QStringLiteral("hd_60.mp4"));
    if (!makeVideo(sd, plan.sd, 30, plan.seconds) || !makeVideo(hd, plan.hd, 60, plan.seconds)) {
        std::fprintf(stderr, "cannot make the test videos with ffmpeg\n");
        return 1;
    }
    const auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    handOver(qPrintable(size(plan.sd)), plan.sd, plan.handOverCalls);
    handOver(qPrintable(size(plan.hd)), plan.hd, plan.handOverCalls);
    playFile(qPrintable(label("file", plan.sd, 30)), sd, plan.sd, 30, plan.seconds);
    playFile(qPrintable(label("file", plan.hd, 60)), hd, plan.hd, 60, plan.seconds);
    playLive(qPrintable(label("live", plan.sd, 30)), plan.sd, plan.seconds, false, dir.path());
    playLive(qPrintable(label("live", plan.sd, 30, " recording")), plan.sd, plan.seconds, true, dir.path());
    playLive(qPrintable(label("live", plan.hd, 30)), plan.hd, plan.seconds, false, dir.path());
    playLive(qPrintable(label("live", plan.hd, 30, " recording")), plan.hd, plan.seconds, true, dir.path());
    return 0;
}
