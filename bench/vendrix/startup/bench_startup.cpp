// Start of `vendrix` to the first frame of its login window, against a bare
// Qt Quick window (bench_barewindow) started the same way, the two run in
// turn so that both see the same load. Each round starts the bare window,
// then `vendrix` with a fresh home (the first start makes the archive), then
// `vendrix` again over that home.
//
// A preloaded probe (startupprobe.c) notes when `main` is entered and when
// the first OpenGL frame is swapped to the screen; the program's own log
// lines mark its phases, taken as they arrive. Every mark is counted from
// the moment the program was started. A start ends once its first frame is
// on the screen and every plug-in of the program's folder is loaded: the
// dashboard's tiles need them, so the figures show when they were ready.
//
// `bench_startup [rounds [vendrix...]]` (15 rounds of the build's own program
// unless given; programs of other builds are started in each round beside
// it), under a display, e.g. `xvfb-run -a -s "-screen 0 1366x768x24"
// bench_startup`. Prints, per program, kind of
// start and mark, the median and the range, the median ratio of the login
// frame to the bare window's frame over the rounds, and the machine's load
// before and after. Under the test suite's smoke run (VDX_BENCH_SMOKE) one
// round; offscreen there is no frame, and the login screen's loading ends
// the start.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at - start).count();
}

// The marks of one start, in milliseconds since the program was started
// (-1: not seen). The log lines' marks apply to `vendrix` only.
struct Marks
{
    double main = -1;
    double identity = -1;     // "VENDRIX VERSION": application object, lock, graphics, data root, log
    double library = -1;      // "VDXCommon::init()": fonts, translation, engine, singletons, splash
    double pluginsDir = -1;   // "plugins dir:": the plug-in loading begins
    double pluginsReady = -1; // the last plug-in's "loaded plugin:"
    double login = -1;        // "Screen loaded: Login.qml"
    double frame = -1;        // the first frame swapped
};

struct Mark
{
    const char *name;
    double Marks::*field;
};

const Mark kMarks[] = {
    {"main entered", &Marks::main},
    {"identity logged", &Marks::identity},
    {"library start-up", &Marks::library},
    {"plug-in loading begins", &Marks::pluginsDir},
    {"plug-ins loaded", &Marks::pluginsReady},
    {"login screen loaded", &Marks::login},
    {"first frame swapped", &Marks::frame},
};

// Nanoseconds of the monotonic clock as a time point of `Clock` (which is
// that clock on Linux).
Clock::time_point fromProbe(const QByteArray &ns)
{
    return Clock::time_point(std::chrono::nanoseconds(ns.toLongLong()));
}

class Start
{
public:
    Start(const QString &program, const QString &home, const QString &lockDir, int plugins, bool frame)
        : m_program(program), m_home(home), m_lockDir(lockDir), m_plugins(plugins), m_frame(frame)
    {}

    // The marks reached within a minute.
    Marks run(bool isVendrix)
    {
        QTemporaryDir probeDir;
        const QString probe = probeDir.filePath(QStringLiteral("marks"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("VDX_LOCK_DIR"), m_lockDir);
        env.insert(QStringLiteral("VDX_STARTUP_PROBE"), probe);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VDX_STARTUP_PROBE_LIB));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        Marks marks;
        const Clock::time_point started = Clock::now();
        p.start(m_program, {});
        if (!p.waitForStarted(10000))
            return marks;
        QByteArray pending;
        int loaded = 0;
        const auto note = [&](double &field) {
            if (field < 0)
                field = msSince(started, Clock::now());
        };
        while (p.state() == QProcess::Running && msSince(started, Clock::now()) < 60000) {
            p.waitForReadyRead(10);
            pending += p.readAll();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.contains("VENDRIX VERSION "))
                    note(marks.identity);
                else if (line.contains("VDXCommon::init()"))
                    note(marks.library);
                else if (line.contains("plugins dir:"))
                    note(marks.pluginsDir);
                else if (line.contains("loaded plugin:") && ++loaded == m_plugins)
                    note(marks.pluginsReady);
                else if (line.contains("Screen loaded: Login.qml"))
                    note(marks.login);
            }
            readProbe(probe, started, marks);
            const bool shown = m_frame ? marks.frame >= 0 : (!isVendrix || marks.login >= 0);
            if (shown && (!isVendrix || marks.pluginsReady >= 0))
                break;
        }
        readProbe(probe, started, marks);
        if (p.state() == QProcess::Running) {
            ::kill(pid_t(p.processId()), SIGTERM);
            if (!p.waitForFinished(60000))
                p.kill();
        }
        p.waitForFinished(10000);
        return marks;
    }

private:
    static void readProbe(const QString &path, Clock::time_point started, Marks &marks)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            double *field = parts.at(0) == "main" ? &marks.main : parts.at(0) == "swap" ? &marks.frame : nullptr;
            if (field && *field < 0)
                *field = msSince(started, fromProbe(parts.at(1)));
        }
    }

    QString m_program;
    QString m_home;
    QString m_lockDir;
    int m_plugins;
    bool m_frame;
};

struct Spread
{
    double median = -1, min = -1, max = -1;
    size_t n = 0;
};

Spread spread(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    Spread s;
    s.n = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

void report(const char *what, const std::vector<Marks> &starts)
{
    std::printf("%s (%zu starts), ms since the program was started: median [min-max]\n", what, starts.size());
    for (const Mark &mark : kMarks) {
        std::vector<double> values;
        for (const Marks &m : starts)
            values.push_back(m.*mark.field);
        const Spread s = spread(values);
        if (s.n)
            std::printf("  %-24s %7.0f [%.0f-%.0f]\n", mark.name, s.median, s.min, s.max);
    }
}

void reportRatio(const char *what, const std::vector<Marks> &starts, const std::vector<Marks> &bare, bool frame)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < starts.size() && i < bare.size(); ++i) {
        const double a = frame ? starts[i].frame : starts[i].login;
        const double b = frame ? bare[i].frame : bare[i].main;
        if (a > 0 && b > 0)
            ratios.push_back(a / b);
    }
    const Spread s = spread(ratios);
    if (s.n)
        std::printf("%s: %.2fx the bare window [%.2f-%.2f]\n", what, s.median, s.min, s.max);
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const bool frame = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    const int rounds = smoke ? 1 : (argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
    // Builds to compare, each started in every round beside the others.
    QStringList programs;
    for (int i = 2; i < argc; ++i)
        programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty())
        programs << QStringLiteral(VDX_BIN_DIR "/vendrix");
    const QString bareWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_barewindow");
    QTemporaryDir lock;
    const QString lockDir = lock.path() + QStringLiteral("/.vendrix");
    std::printf("load before: %s\n", loadAverage().constData());
    std::vector<Marks> bare;
    std::vector<std::vector<Marks>> first(programs.size()), again(programs.size());
    for (int i = 0; i < rounds; ++i) {
        {
            QTemporaryDir home;
            const Marks b = Start(bareWindow, home.path(), lockDir, 0, frame).run(false);
            if ((frame ? b.frame : b.main) < 0) {
                std::fprintf(stderr, "the bare window did not show\n");
                return 1;
            }
            bare.push_back(b);
        }
        for (qsizetype k = 0; k < programs.size(); ++k) {
            const QString &program = programs.at(k);
            const int plugins =
                int(QFileInfo(program).dir().entryList({QStringLiteral("VDX_*.so")}, QDir::Files).size());
            QTemporaryDir home;
            for (std::vector<Marks> *kind : {&first[k], &again[k]}) {
                const Marks m = Start(program, home.path(), lockDir, plugins, frame).run(true);
                if ((frame ? m.frame : m.login) < 0 || (plugins > 0 && m.pluginsReady < 0)) {
                    std::fprintf(stderr, "%s did not show its login window with its %d plug-ins loaded\n",
                                 qPrintable(program), plugins);
                    return 1;
                }
                kind->push_back(m);
            }
        }
    }
    report("bare Qt Quick window", bare);
    for (qsizetype k = 0; k < programs.size(); ++k) {
        const QByteArray name = programs.at(k).toLocal8Bit();
        std::printf("%s\n", name.constData());
        report("first start (new archive)", first[k]);
        report("later start", again[k]);
        reportRatio("first start to the login frame", first[k], bare, frame);
        reportRatio("later start to the login frame", again[k], bare, frame);
    }
    std::printf("load after: %s\n", loadAverage().constData());
    return 0;
}
