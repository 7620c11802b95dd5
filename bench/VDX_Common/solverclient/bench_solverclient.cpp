// The solver client against the real halvex: start() until the link is up
// (process start, readiness poll, TLS with client certificate, handshake,
// device information), and one diameter request of a 60 s wave through the
// client, beside the same analysis called directly, so that the link's own
// cost is the difference of the two.
#include "analyses.h"
#include "solverclientfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace solverclienttest;

namespace {

// The smoke run of the test suite takes a short wave and one iteration.
double waveSeconds()
{
    return qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 10.0 : 60.0;
}

bool waitForState(HalvexClient &client, HalvexClient::ServerState wanted, int ms)
{
    QElapsedTimer t;
    t.start();
    while (client.state() != wanted && t.elapsed() < ms) {
        if (client.state() == HalvexClient::Failed)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return client.state() == wanted;
}

void startToRunning(benchmark::State &state)
{
    for (auto _ : state) {
        ClientFixture f;
        QElapsedTimer t;
        t.start();
        f.client->start();
        if (!waitForState(*f.client, HalvexClient::Running, 20000)) {
            state.SkipWithError("halvex did not reach Running");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        f.client->stop();
    }
}
BENCHMARK(startToRunning)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void diameterRoundTrip(benchmark::State &state)
{
    ClientFixture f;
    f.client->start();
    if (!waitForState(*f.client, HalvexClient::Running, 20000)) {
        state.SkipWithError("halvex did not reach Running");
        return;
    }
    const QVariantMap request = diameterRequest(waveSeconds()).toVariantMap();
    for (auto _ : state) {
        const QVariant reply = f.client->calculateDiameterResults(request);
        if (!reply.isValid()) {
            state.SkipWithError("the request failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    f.client->stop();
}
BENCHMARK(diameterRoundTrip)->Unit(benchmark::kMillisecond);

// The same request's analysis without the link, as the solver runs it.
void diameterAnalysisAlone(benchmark::State &state)
{
    const diametertest::Wave w = diametertest::syntheticDiameter(72, waveSeconds());
    halvex::SolverResult r;
    for (auto _ : state) {
        halvex::diameterAnalysis(w.diameter.data(), w.timesMs.data(), int(w.diameter.size()), nullptr, nullptr, 0, 0,
                                 125, 78, -1, 50, 2, 168, 64, 2, 1, &r);
        benchmark::DoNotOptimize(r.values);
    }
}
BENCHMARK(diameterAnalysisAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
