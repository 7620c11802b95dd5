// Start of `vendrix` to the first frame of its login window: the program is
// started as a child with a fresh home (the first start makes the archive),
// then again over that home; the time runs to the first frame the scene graph
// renders after the login screen was loaded. Prints the median and the range
// of each kind of start. Under the test suite's smoke run (VDX_BENCH_SMOKE)
// one start, offscreen, to the loaded login screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds to the first frame (or, with `frame` false, to the loaded
// login screen); -1 when it never came.
double startOnce(const QString &home, const QString &lockDir, bool frame)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("VDX_LOCK_DIR"), lockDir);
    // One log line per rendered frame.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(VDX_BIN_DIR "/vendrix"), {});
    if (!p.waitForStarted(10000))
        return -1;
    QByteArray seen;
    double at = -1;
    while (p.state() == QProcess::Running && clock.elapsed() < 60000) {
        p.waitForReadyRead(20);
        seen += p.readAll();
        const qsizetype loaded = seen.indexOf("Screen loaded: Login.qml");
        if (loaded < 0)
            continue;
        if (!frame || seen.indexOf("rendered", loaded) >= 0 || seen.indexOf("Frame rendered", loaded) >= 0) {
            at = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (p.state() == QProcess::Running) {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(60000))
            p.kill();
    }
    p.waitForFinished(10000);
    return at;
}

void report(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.0f ms, min %.0f ms, max %.0f ms (%zu starts)\n", what, times[times.size() / 2],
                times.front(), times.back(), times.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir lock;
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int rounds = smoke ? 1 : 5;
    std::vector<double> first, again;
    for (int i = 0; i < rounds; ++i) {
        QTemporaryDir home;
        const QString lockDir = lock.path() + QStringLiteral("/.vendrix");
        const double a = startOnce(home.path(), lockDir, !smoke);
        if (a < 0) {
            std::fprintf(stderr, "vendrix did not show its login window\n");
            return 1;
        }
        first.push_back(a);
        if (smoke)
            break;
        const double b = startOnce(home.path(), lockDir, true);
        if (b < 0) {
            std::fprintf(stderr, "vendrix did not show its login window on a second start\n");
            return 1;
        }
        again.push_back(b);
    }
    report(smoke ? "first start to the login screen" : "first start (new archive) to the first login frame", first);
    if (!again.empty())
        report("later start to the first login frame", again);
    return 0;
}
