// Latency of the solver link against the real halvex: an information request
// over an open connection, and setting up a connection (TLS with client
// certificate plus the version handshake).
#include "halvexlink.h"

#include <QCoreApplication>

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

void connectionSetUp(benchmark::State &state)
{
    for (auto _ : state) {
        HalvexLink link;
        if (!link.open(solver->port())) {
            state.SkipWithError("cannot connect to halvex");
            return;
        }
        state.PauseTiming();
        link.socket().disconnectFromHost();
        if (link.socket().state() != QAbstractSocket::UnconnectedState)
            link.socket().waitForDisconnected(5000);
        state.ResumeTiming();
    }
}
BENCHMARK(connectionSetUp)->Unit(benchmark::kMillisecond);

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
