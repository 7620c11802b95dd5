// The FMD document on a 30-minute recording at 50 frames per second (90,000
// samples in each of ten series): the three computations, the time-series
// export, and a save and load of its stream. VDX_BENCH_SMOKE=1 takes one
// minute instead.

#include "vdxfmddocumentfmd.h"
#include "fmdreport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// An unset or non-numeric variable reads as 0 and gives the full 30 minutes; any non-zero number
// gives one.
double minutes()
{
    return qEnvironmentVariableIntValue("VDX_BENCH_SMOKE") ? 1 : 30;
}

VDXFMDDocumentFMD &document()
{
    // Built on the first call and shared by the benchmarks, so what one of them computes stays in
    // the document for the next. It is never deleted, so no destructor runs after the application
    // object is gone.
    static VDXFMDDocumentFMD *doc = [] {
        fmdreport::registerStreamTypes();
        auto *d = new VDXFMDDocumentFMD();
        const double fps = 50;
        const int n = int(minutes() * 60 * fps);
        VDXGraphValues s;
        s.setFps(fps);
        // Each call clears and refills the same buffer and returns its address, so a pointer kept
        // from an earlier call would show the newest series.
        const auto make = [&](double base, double swing) {
            s.clear();
            // Nulls fall at 0, 997, 1994 and so on: 91 gaps in the full 90,000 samples, 4 in the
            // 3,000 of a smoke run.
            for (int i = 0; i < n; ++i)
                s.append(i % 997 == 0 ? VDXModel::kNullValue : base + swing * std::sin(i / 300.0));
            return &s;
        };
        d->setInstantDiameter(*make(4.0, 0.3));
        d->setMeanDiameter(*make(4.0, 0.28));
        d->setShearPositive(*make(150, 60));
        d->setShearNegative(*make(-30, 10));
        d->setVelocityPositive(*make(40, 15));
        d->setVelocityNegative(*make(-8, 3));
        d->setVelocityMax(*make(80, 20));
        d->setVelocityMin(*make(-20, 5));
        d->setVelocityEd(*make(10, 3));
        d->setPwVelBuffer(*make(30, 10));
        const double total = minutes() * 60;
        // The three shares add up to the whole recording: 180, 360 and 1260 s of 1800.
        d->setBaselineDuration(total * 0.1);
        d->setIschemiaDuration(total * 0.2);
        d->setVasodilationDuration(total * 0.7);
        d->setDopplerEnabled(true);
        return d;
    }();
    return *doc;
}

void BM_Computations(benchmark::State &state)
{
    VDXFMDDocumentFMD &d = document();
    // From the second pass on, the computations run on a document that already holds their
    // results.
    for (auto _ : state) {
        d.computeAlerts();
        d.computeImplicitValues();
        d.computeResults();
        benchmark::DoNotOptimize(d.fmd());
    }
}
BENCHMARK(BM_Computations)->Unit(benchmark::kMillisecond);

void BM_TimeSeriesExport(benchmark::State &state)
{
    VDXFMDDocumentFMD &d = document();
    for (auto _ : state) {
        const QString text = d.exportGetDataDocument(',');
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_TimeSeriesExport)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State &state)
{
    VDXFMDDocumentFMD &d = document();
    for (auto _ : state) {
        QTemporaryFile file;
        if (!file.open()) {
            state.SkipWithError("no temporary file");
            return;
        }
        {
            QDataStream out(&file);
            out << d;
        }
        file.flush();
        // Writing left the position at the end of the file; without the seek the load would find
        // nothing to read.
        file.seek(0);
        VDXFMDDocumentFMD back;
        QDataStream in(&file);
        in >> back;
        benchmark::DoNotOptimize(back.meanDiameter().data()->size());
    }
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
