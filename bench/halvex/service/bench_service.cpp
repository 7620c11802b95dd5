// Latency of the solver link against the real halvex: an information request
// over an open connection, and setting up a connection (TLS with client
// certificate plus the version handshake), alone and beside a standing crowd
// of idle local connections (the argument: how many). Then how many of a
// client's attempts, one a second, are answered beside a flood of local peers
// that take back every handshake the solver drops at once: peers dripping a
// hello a byte a second, idle peers, or both (the arguments: how many of each).
#include "halvexlink.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace halvextest;

namespace {

HalvexProcess *solver = nullptr;

void infoRoundTrip(benchmark::State &state)
{
    HalvexLink link;
    if (!link.open(solver->port())) {
        state.SkipWithError("cannot connect to halvex");
        return;
    }
    const QByteArray request = frame(1, R"({"format":"json"})");
    Reply reply;
    for (auto _ : state) {
        if (!link.send(request) || !link.readReply(&reply) || reply.status != 0) {
            state.SkipWithError("information request failed");
            return;
        }
        benchmark::DoNotOptimize(reply.payload.data());
    }
}
BENCHMARK(infoRoundTrip)->Unit(benchmark::kMicrosecond);

void closeLink(HalvexLink &link)
{
    link.socket().disconnectFromHost();
    if (link.socket().state() != QAbstractSocket::UnconnectedState)
        link.socket().waitForDisconnected(5000);
}

void connectionSetUp(benchmark::State &state)
{
    for (auto _ : state) {
        HalvexLink link;
        if (!link.open(solver->port())) {
            state.SkipWithError("cannot connect to halvex");
            return;
        }
        state.PauseTiming();
        closeLink(link);
        state.ResumeTiming();
    }
}
BENCHMARK(connectionSetUp)->Unit(benchmark::kMillisecond);

void connectionSetUpBesideIdlePeers(benchmark::State &state)
{
    LocalCrowd crowd(solver->port(), int(state.range(0)));
    QElapsedTimer t;
    t.start();
    while (crowd.connectedOnce() < state.range(0) && t.elapsed() < 20000)
        QThread::msleep(10);
    int refused = 0;
    for (auto _ : state) {
        HalvexLink link;
        if (!link.open(solver->port())) {
            ++refused;
            continue;
        }
        state.PauseTiming();
        closeLink(link);
        state.ResumeTiming();
    }
    state.counters["refused"] = refused;
}
BENCHMARK(connectionSetUpBesideIdlePeers)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the suite's client does to get its first answer, with its time-outs:
// TLS within 30 s, the verdict within 1.5 s, the device information within 30 s.
bool answeredAsTheClient(HalvexLink &link)
{
    Reply reply;
    if (!link.connectTls(solver->port(), Identity::Client, 30000) || !link.sendVersion(2))
        return false;
    const std::optional<qint8> verdict = link.readVerdict(1500);
    return verdict && *verdict == 0 && link.request(1, R"({"format":"json"})", &reply, 30000) && reply.status == 0;
}

void answersBesideAFlood(benchmark::State &state)
{
    const int drippers = int(state.range(0));
    const int idlers = int(state.range(1));
    std::unique_ptr<LocalCrowd> dripping, idle;
    if (drippers > 0)
        dripping = std::make_unique<LocalCrowd>(solver->port(), drippers, CrowdHabit{helloOpening(), 1000, 0});
    if (idlers > 0)
        idle = std::make_unique<LocalCrowd>(solver->port(), idlers, CrowdHabit{{}, 1000, 0});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000
           && (dripping ? dripping->connectedOnce() : 0) + (idle ? idle->connectedOnce() : 0) < drippers + idlers)
        QThread::msleep(10);
    int answered = 0;
    for (auto _ : state) {
        QElapsedTimer attempt;
        attempt.start();
        HalvexLink link;
        if (answeredAsTheClient(link))
            ++answered;
        state.PauseTiming();
        closeLink(link);
        if (attempt.elapsed() < 1000)
            QThread::msleep(ulong(1000 - attempt.elapsed()));
        // The solver notes each handshake that ran out of time: its pipe must not fill up.
        QCoreApplication::processEvents();
        solver->standardError();
        state.ResumeTiming();
    }
    state.counters["answered"] = answered;
    state.counters["dropped"] = (dripping ? dripping->dropped() : 0) + (idle ? idle->dropped() : 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HalvexProcess process;
    if (!process.start()) {
        fprintf(stderr, "halvex did not start\n");
        return 1;
    }
    solver = &process;
    // The smoke run of the test suite makes two attempts beside small crowds,
    // which leave the machine's port space to the tests running beside it.
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int drippers = smoke ? 20 : 300;
    const int idlers = smoke ? 20 : 512;
    benchmark::RegisterBenchmark("answersBesideAFlood", answersBesideAFlood)
        ->ArgNames({"drippers", "idlers"})
        ->Args({drippers, 0})
        ->Args({0, idlers})
        ->Args({drippers, idlers})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(smoke ? 2 : 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HalvexLink quit;
    if (quit.open(process.port()))
        quit.send(QByteArray(1, '\0'));
    process.process().waitForFinished(5000);
    return 0;
}
