// Latency of the solver link against the real halvex: an information request
// over an open connection, and setting up a connection (TLS with client
// certificate plus the version handshake), alone and beside a standing crowd
// of idle local connections (the argument: how many).
#include "halvexlink.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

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
    IdleCrowd crowd(solver->port(), int(state.range(0)));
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HalvexLink quit;
    if (quit.open(process.port()))
        quit.send(QByteArray(1, '\0'));
    process.process().waitForFinished(5000);
    return 0;
}
